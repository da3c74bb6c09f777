/*
 * Suggests accepted subject names close to one that was not recognised. FoldedArabic reduces a
 * name to comparable characters, and NearestVariants folds both sides, measures their edit
 * distance and keeps the closest few. The folded form serves only for measuring; hints carry the
 * variant's own spelling.
 */
#include "ArabicFold.h"

#include <algorithm>

#include "SubjectNames.h"
#include "Utf8Text.h"

namespace eleve {

namespace {

// Characters dropped by the folding: tatweel, the harakat with shadda and
// sukun, the small alef above.
bool IsDropped(std::string_view c) {
  if (c == "ـ" || c == "\u0670") return true;
  return c.size() == 2 && static_cast<unsigned char>(c[0]) == 0xD9 && static_cast<unsigned char>(c[1]) >= 0x8B &&
         static_cast<unsigned char>(c[1]) <= 0x92;  // U+064B..U+0652
}

bool IsBlank(std::string_view c) { return c == " " || c == "\t" || c == "\u00A0"; }

std::string_view Folded(std::string_view c) {
  if (c == "أ" || c == "إ" || c == "آ" || c == "ٱ") return "ا";
  if (c == "ة") return "ه";
  if (c == "ى") return "ي";
  return c;
}

// Characters to insert, delete or replace to turn a into b.
int EditDistance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // One row of the distance table is enough: diagonal keeps the value up and to the left before it
  // is overwritten. For "ab" against "ac" the row goes 0 1 2, then 1 0 1, then 2 1 1, so the
  // distance is 1.
  std::vector<int> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      const int above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> FoldedArabic(std::string_view name) {
  std::vector<std::string> folded;
  bool blankPending = false;
  for (std::string_view c : Characters(name)) {
    if (IsDropped(c)) continue;
    if (IsBlank(c)) {
      // A blank is written only once another character follows, so trailing blanks vanish; leading
      // ones are not even noted. " ab  c " gives four entries: a, b, blank, c.
      blankPending = !folded.empty();
      continue;
    }
    if (blankPending) folded.emplace_back(" ");
    blankPending = false;
    folded.emplace_back(Folded(c));
  }
  return folded;
}

std::vector<SubjectHint> NearestVariants(std::string_view name, const std::vector<uint8_t>& subjects) {
  const std::vector<std::string> folded = FoldedArabic(name);
  std::vector<SubjectHint> all;
  for (uint8_t k : subjects) {
    // Subject numbers start at 1, so 0 must not be passed in.
    for (std::string_view variant : SubjectNames[k - 1]) {
      const int distance = EditDistance(folded, FoldedArabic(variant));
      all.push_back({k, std::string(variant), distance});
    }
  }
  // Stable, so equal distances keep the order of subjects and their variants.
  std::stable_sort(all.begin(), all.end(),
                   [](const SubjectHint& a, const SubjectHint& b) { return a.distance < b.distance; });
  // Far off: more than a quarter of the name's characters (at least two) to change.
  const int limit = std::max<int>(2, static_cast<int>(folded.size()) / 4);
  std::vector<SubjectHint> nearest;
  for (const SubjectHint& hint : all) {
    // The list is sorted, so the first hint beyond the limit ends the search.
    if (hint.distance > limit || nearest.size() == 3) break;
    const bool known = std::any_of(nearest.begin(), nearest.end(), [&](const SubjectHint& h) {
      return h.variant == hint.variant && h.subject == hint.subject;
    });
    if (!known) nearest.push_back(hint);
  }
  return nearest;
}

}  // namespace eleve
