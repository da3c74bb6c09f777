/*
 * Turns rows already read from a table into plain text, one numbered block per record with an
 * empty line after it. One listing follows a fixed table of labels and looks its columns up by
 * name; the other goes through the caller's names and takes the values by position. Both return
 * the text and leave printing to the caller.
 */
#include "RecordListing.h"

#include <algorithm>
#include <cstddef>

namespace eleve {

namespace {

struct Shown {
  const char* label;
  // Values follow this order, so {"N1", "EX1"} gives the year's mark before the exam's.
  std::vector<const char*> columns;  // joined with " / "
};

// What a newcomer wants to see of a student record.
const std::vector<Shown> kMainColumns = {
    {"student code", {"CODE_E"}},
    {"name (Arabic)", {"nom", "prenom"}},
    {"name (French)", {"nom francais"}},
    {"sex (1 boy, 2 girl)", {"SEXE"}},
    {"class ordinal", {"class"}},
    {"born", {"date_nais", "lieu_nais"}},
    {"streams wished", {"v1", "afect_prof2"}},
    {"mathematics: year / exam", {"N1", "EX1"}},
    {"mathematics: trimesters", {"N2", "N3", "N4"}},
    {"Arabic: year / exam", {"N13", "EX4"}},
    {"Arabic: trimesters", {"N14", "N15", "N16"}},
    {"physical education: year / exam", {"NA5", "EX12"}},
};

// A column without a value and one with empty text both show as a dash, so joined values keep
// their places: "- / 12".
std::string Value(const ParadoxRow& row, const char* column) {
  const std::optional<std::string> text = row.Text(column);
  return text && !text->empty() ? *text : "-";
}

// Text already at or over the width comes back uncut, which also keeps the subtraction from
// wrapping below zero.
std::string Padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace

std::string ListMainColumns(const std::vector<ParadoxRow>& rows, int count) {
  std::string out;
  // A count above the number of rows stops at the last one; zero or a negative count skips the
  // loop and gives empty text.
  const int shown = std::min<int>(count, static_cast<int>(rows.size()));
  for (int i = 0; i < shown; ++i) {
    out += "Record " + std::to_string(i + 1) + " of " + std::to_string(rows.size()) + "\n";
    for (const Shown& item : kMainColumns) {
      std::string names;
      std::string values;
      for (const char* column : item.columns) {
        names += (names.empty() ? "" : ", ") + std::string(column);
        values += (values.empty() ? "" : " / ") + Value(rows[i], column);
      }
      // The longest label has 31 characters, which leaves three spaces before the bracket.
      out += "  " + Padded(item.label, 34) + Padded("[" + names + "]", 24) + values + "\n";
    }
    out += "\n";
  }
  return out;
}

std::string ListAllColumns(const std::vector<std::string>& names,
                           const std::vector<ParadoxRow>& rows, int count) {
  std::string out;
  const int shown = std::min<int>(count, static_cast<int>(rows.size()));
  for (int i = 0; i < shown; ++i) {
    out += "Record " + std::to_string(i + 1) + " of " + std::to_string(rows.size()) + "\n";
    for (std::size_t c = 0; c < names.size(); ++c) {
      // Names and values are matched by position alone, so each row must hold at least as many
      // values as there are names, in the same order.
      const std::optional<std::string>& value = rows[i].Values()[c];
      out += "  " + Padded(names[c], 14) + (value ? *value : "(blank)") + "\n";
    }
    out += "\n";
  }
  return out;
}

}  // namespace eleve
