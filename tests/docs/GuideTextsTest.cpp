// The administrator's guide (docs/guide/index.html) quotes the window's texts
// exactly as the program shows them. A quoted text is the content of a <q>
// element; the texts are taken from the program's own definitions (the form
// descriptions, and the run's messages in its source), so that a text changed
// in the program and not in the guide fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "DialogForm.h"
#include "DocFiles.h"
#include "LoginForm.h"
#include "MainForm.h"
#include "ReportForm.h"

namespace eleve::test {
namespace {

namespace fs = std::filesystem;

fs::path GuidePath() { return SourceRoot() / "docs" / "guide" / "index.html"; }

// Turns the inside of a source literal into the text it stands for: a backslash before n or t
// gives a newline or tab, before any other character that character itself, so an escaped quote
// becomes a plain one. A backslash at the very end has nothing to escape and is kept.
std::string Unescape(const std::string& literal) {
  std::string text;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '\\' || i + 1 == literal.size()) {
      text += literal[i];
      continue;
    }
    const char next = literal[++i];
    text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
  }
  return text;
}

std::string HtmlText(std::string text) {
  // The ampersand entity comes last: "&amp;lt;" must end as the visible text "&lt;", and decoding
  // the ampersand first would turn it into "<".
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    // The search resumes one past the replaced character, so a decoded ampersand is not read again
    // as the start of another entity: "&amp;amp;" gives "&amp;".
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, std::char_traits<char>::length(entity), character);
    }
  }
  return text;
}

// The texts of the guide's <q> elements, as a reader sees them.
std::vector<std::string> GuideQuotes() {
  // Matches only a quote of plain text, with no tag inside it; line breaks and spaces are kept as
  // written, so they count in the comparison.
  static const std::regex quote(R"(<q>([^<]*)</q>)");
  const auto html = ReadText(GuidePath());
  std::vector<std::string> quotes;
  for (std::sregex_iterator it(html.begin(), html.end(), quote), end; it != end; ++it) {
    quotes.push_back(HtmlText((*it)[1].str()));
  }
  return quotes;
}

// Every string the program's sources and its Windows installer spell,
// adjacent literals joined as the compiler joins them.
std::set<std::string> ProgramStrings() {
  // Matches a whole run of literals with only white space between them. A repeated group keeps
  // just its last repetition, so the pieces cannot be read from the groups here; the second
  // pattern walks the run again to get each one.
  static const std::regex literals(R"re("((?:[^"\\\n]|\\.)*)"(?:\s*"((?:[^"\\\n]|\\.)*)")*)re");
  static const std::regex one(R"re("((?:[^"\\\n]|\\.)*)")re");
  std::set<std::string> strings;
  // A folder missing from this list's place in the source tree makes the iterator throw, which
  // fails the test instead of quietly shrinking the set.
  for (const char* folder : {"ui", "transfer", "main", "cli", "report", "packaging"}) {
    for (const auto& entry : fs::recursive_directory_iterator(SourceRoot() / folder)) {
      const auto ext = entry.path().extension();
      if (ext != ".h" && ext != ".cpp" && ext != ".nsi") continue;
      const auto source = ReadText(entry.path());
      for (std::sregex_iterator it(source.begin(), source.end(), literals), end; it != end; ++it) {
        // For a run "ab" "cd" the inner loop appends ab, then cd, and the set receives abcd alone;
        // a guide quoting just ab would need that string spelled by itself somewhere.
        std::string joined;
        const std::string run = (*it)[0].str();
        for (std::sregex_iterator part(run.begin(), run.end(), one); part != end; ++part) {
          joined += Unescape((*part)[1].str());
        }
        strings.insert(joined);
      }
    }
  }
  return strings;
}

// The fields stand in the order of the pattern's four groups, since StartMessages fills them by
// position.
struct StartMessageTexts {
  std::string letter, title, caption, info;
};

// Messages A to D as the run defines them (transfer/TransferRun.cpp).
std::vector<StartMessageTexts> StartMessages() {
  // Expects three single literals separated by commas and then the closing brace. A definition
  // written in another shape is not found, which the caller notices by the number of messages.
  static const std::regex message(
      R"re(StartMessage\s+kMessage([A-D])\s*\{\s*"((?:[^"\\]|\\.)*)"\s*,\s*"((?:[^"\\]|\\.)*)"\s*,\s*"((?:[^"\\]|\\.)*)"\s*\})re");
  const auto source = ReadText(SourceRoot() / "transfer" / "TransferRun.cpp");
  std::vector<StartMessageTexts> messages;
  for (std::sregex_iterator it(source.begin(), source.end(), message), end; it != end; ++it) {
    messages.push_back({(*it)[1].str(), Unescape((*it)[2].str()), Unescape((*it)[3].str()), Unescape((*it)[4].str())});
  }
  return messages;
}

// Gives the first literal assigned to the named constant, or an empty string when there is none;
// the caller must treat empty as not found. The name goes into the pattern as it is, so it must
// hold no regex characters.
std::string RunConstant(const std::string& name) {
  const std::regex constant("const char\\* const " + name + R"re(\s*=\s*"((?:[^"\\]|\\.)*)")re");
  const auto source = ReadText(SourceRoot() / "transfer" / "TransferRun.cpp");
  std::smatch match;
  if (!std::regex_search(source, match, constant)) return {};
  return Unescape(match[1].str());
}

// The whole text must be equal, case, spaces and punctuation included; a quote that merely
// contains it does not count.
bool Quoted(const std::vector<std::string>& quotes, const std::string& text) {
  return std::find(quotes.begin(), quotes.end(), text) != quotes.end();
}

TEST(GuideTexts, QuotesEachStartMessageWhole) {
  const auto messages = StartMessages();
  // Without this stop, messages that were no longer found would leave the loop with nothing to
  // check and the test would pass.
  ASSERT_EQ(messages.size(), 4u) << "messages A to D not found in transfer/TransferRun.cpp";
  const auto quotes = GuideQuotes();
  for (const auto& message : messages) {
    SCOPED_TRACE("message " + message.letter);
    EXPECT_TRUE(Quoted(quotes, message.title)) << message.title;
    EXPECT_TRUE(Quoted(quotes, message.caption)) << message.caption;
    EXPECT_TRUE(Quoted(quotes, message.info)) << message.info;
  }
}

TEST(GuideTexts, QuotesTheWindowsTexts) {
  // The form texts are the compiled values themselves; the two statuses are read from the run's
  // source by RunConstant. The first member of each pair only names the text in a failure.
  const std::vector<std::pair<const char*, std::string>> texts{
      {"main window caption", kMainForm.caption},
      {"title", kMainForm.Label1.text},
      {"introduction", kMainForm.Label2.text},
      {"school code label", kMainForm.Label5.text},
      {"school code default", kMainForm.EdtEtbCode.text},
      {"source label", kMainForm.Label3.text},
      {"source default", kMainForm.EdtPed.text},
      {"target label", kMainForm.Label4.text},
      {"target default", kMainForm.EdtOrient.text},
      {"initial status", kMainForm.LabProgress.text},
      {"Start", kMainForm.RzBitBtn1.text},
      {"Close", kMainForm.RzBitBtn2.text},
      {"message dialog's close", kDialogForm.BtnNo.text},
      {"class status", RunConstant("kClassStatus")},
      {"finished status", RunConstant("kRunFinished")},
      {"report caption", kReportForm.caption},
      {"report title", kReportForm.title.text},
      {"report hint", kReportForm.info.text},
      {"report save", kReportForm.save.text},
      {"report close", kReportForm.close.text},
      {"report file name", kReportForm.saveFileName},
      {"login caption", kLoginForm.caption},
      {"login line", kLoginForm.info.text},
      {"login user", kLoginForm.userLabel.text},
      {"login password", kLoginForm.passwordLabel.text},
      {"login remember", kLoginForm.remember.text},
      {"login ok", kLoginForm.ok.text},
      {"login cancel", kLoginForm.cancel.text},
  };
  const auto quotes = GuideQuotes();
  for (const auto& [what, text] : texts) {
    // Catches a constant RunConstant did not find, and keeps an empty text from being matched by
    // an empty quote.
    ASSERT_FALSE(text.empty()) << what;
    EXPECT_TRUE(Quoted(quotes, text)) << what << ": " << text;
  }
}

// The reverse of the two tests above: here each quote must be a complete program string, so an
// outdated or invented one fails even when every required text is present.
TEST(GuideTexts, QuotesNothingTheProgramDoesNotSay) {
  const auto strings = ProgramStrings();
  const auto quotes = GuideQuotes();
  ASSERT_FALSE(quotes.empty());
  for (const auto& quote : quotes) EXPECT_TRUE(strings.contains(quote)) << quote;
}

// A PNG file's width and height, from its header.
std::pair<std::uint32_t, std::uint32_t> PngSize(const fs::path& file) {
  const auto bytes = ReadText(file);
  // The signature takes 8 bytes, the first chunk's length and type 8 more, then width and height 4
  // each: 24 in all. Anything shorter or with another signature gives 0 by 0.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto word = [&](std::size_t at) {
    // Most significant byte first: 00 00 03 20 gives 3 * 256 + 32 = 800. The cast to an unsigned
    // byte comes first because char may be signed, and a byte of 80 hex or more would otherwise
    // spread its sign over the higher bits.
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[at + 3]));
  };
  return {word(16), word(20)};
}

TEST(GuidePage, EachPictureIsThereAtItsSize) {
  // Wants src first, and width directly followed by height; other attributes may stand between src
  // and width, but the match cannot run past the end of the tag.
  static const std::regex image(R"re(<img\s+src="([^"]+)"[^>]*\bwidth="(\d+)"\s+height="(\d+)")re");
  const auto html = ReadText(GuidePath());
  int pictures = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), image), end; it != end; ++it, ++pictures) {
    // A picture's path is relative to the guide's own folder, as a browser resolves it.
    const auto file = (GuidePath().parent_path() / (*it)[1].str()).lexically_normal();
    SCOPED_TRACE(file.string());
    // Checked before the size is read, because ReadText throws on a file it cannot open.
    ASSERT_TRUE(fs::is_regular_file(file));
    const auto [width, height] = PngSize(file);
    EXPECT_EQ(std::to_string(width), (*it)[2].str());
    EXPECT_EQ(std::to_string(height), (*it)[3].str());
  }
  // Counts the tags again by plain search, so that an image the pattern does not match shows up as
  // a difference instead of going unchecked.
  int images = 0;
  for (auto at = html.find("<img"); at != std::string::npos; at = html.find("<img", at + 1)) ++images;
  EXPECT_EQ(pictures, images) << "every <img> gives src, width and height in that order";
  EXPECT_GE(pictures, 1);
}

TEST(GuidePage, ReadsRightToLeftOfflineWithoutScript) {
  const auto html = ReadText(GuidePath());
  // Searched as exact text: the same attributes in another order or with other quotes would fail.
  EXPECT_NE(html.find(R"(<html lang="ar" dir="rtl">)"), std::string::npos);
  EXPECT_NE(html.find(R"(<meta charset="utf-8">)"), std::string::npos);
  // The whole page is searched, visible text included, so even an ordinary web link fails. The
  // last entry catches a font host addressed without a scheme.
  for (const char* absent : {"<script", "@font-face", "@import", "http://", "https://", "//fonts."}) {
    EXPECT_EQ(html.find(absent), std::string::npos) << absent;
  }
}

}  // namespace
}  // namespace eleve::test
