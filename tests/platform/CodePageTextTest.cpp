// The system's code pages as the table engine and the source store use them:
// every page keeps ASCII, reads back what it writes, never writes a
// look-alike, and gives the answers we chose where Windows and glibc differ.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "TableCodePages.h"
#include "platform/CodePageText.h"

namespace eleve {

namespace {

std::optional<std::string> Decode(int page, unsigned char byte) {
  const auto text = platform::CodePageText::Open(page);
  std::string out;
  const char c = static_cast<char>(byte);
  if (!text || !text->ToUtf8(std::string_view(&c, 1), out)) return std::nullopt;
  return out;
}

std::optional<std::string> Encode(int page, const std::string& utf8) {
  const auto text = platform::CodePageText::Open(page);
  std::string out;
  if (!text || !text->FromUtf8(utf8, out)) return std::nullopt;
  return out;
}

TEST(CodePageText, EveryTablePageIsKnown) {
  for (int page : kTableCodePages) EXPECT_NE(platform::CodePageText::Open(page), nullptr) << page;
}

TEST(CodePageText, EveryTablePageKeepsAscii) {
  for (int page : kTableCodePages) {
    for (int byte = 0; byte < 0x80; ++byte)
      EXPECT_EQ(Decode(page, static_cast<unsigned char>(byte)), std::string(1, static_cast<char>(byte)))
          << "code page " << page << " byte " << byte;
  }
}

// Whatever a page reads a byte as, it writes back as that byte.
TEST(CodePageText, EveryDefinedByteComesBack) {
  for (int page : kTableCodePages) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      const auto utf8 = Decode(page, static_cast<unsigned char>(byte));
      if (!utf8) continue;
      EXPECT_EQ(Encode(page, *utf8), std::string(1, static_cast<char>(byte))) << "code page " << page << " byte " << byte;
    }
  }
}

struct ByteCase {
  int page;
  unsigned char byte;
  std::optional<std::string> utf8;  // nothing: the page leaves the byte undefined
};

class ChosenBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(ChosenBytes, ReadAsChosen) {
  const ByteCase& c = GetParam();
  EXPECT_EQ(Decode(c.page, c.byte), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    BothSystems, ChosenBytes,
    ::testing::Values(
        // Where the systems disagree: DOS 864 keeps '%' (glibc reads the Arabic
        // percent sign); windows-1255's 0xCA is the holam haser for vav (glibc
        // leaves it undefined); windows-1252's five holes stay holes (Windows
        // reads C1 controls).
        ByteCase{864, 0x25, "%"}, ByteCase{1255, 0xCA, "\u05BA"}, ByteCase{1252, 0x81, std::nullopt}, ByteCase{1252, 0x8D, std::nullopt},
        ByteCase{1252, 0x8F, std::nullopt}, ByteCase{1252, 0x90, std::nullopt}, ByteCase{1252, 0x9D, std::nullopt},
        // Where they agree, a few of each page the school's tables carry.
        ByteCase{1256, 0xC7, "\u0627"}, ByteCase{1256, 0x81, "\u067E"}, ByteCase{1256, 0xE1, "\u0644"},
        ByteCase{1252, 0x80, "\u20AC"}, ByteCase{1252, 0xE9, "\u00E9"}, ByteCase{437, 0x80, "\u00C7"},
        ByteCase{864, 0xF1, "\u0651"}, ByteCase{850, 0x9D, "\u00D8"}));

struct TextCase {
  int page;
  std::string utf8;
  std::optional<std::string> bytes;  // nothing: the page lacks a character
};

class WrittenText : public ::testing::TestWithParam<TextCase> {};

TEST_P(WrittenText, NeverALookAlike) {
  const TextCase& c = GetParam();
  EXPECT_EQ(Encode(c.page, c.utf8), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    BothSystems, WrittenText,
    ::testing::Values(TextCase{1256, "\u0645\u062F\u0631\u0633\u0629", "\xE3\xCF\xD1\xD3\xC9"},
                      TextCase{1252, "\u0100", std::nullopt},         // A with macron: no 'A'
                      TextCase{1252, "\u0634", std::nullopt},         // an Arabic letter
                      TextCase{1256, "\u221E", std::nullopt},         // infinity: no '8'
                      TextCase{864, "\u066A", std::nullopt},          // the Arabic percent sign
                      TextCase{1252, "\xC2\x81", std::nullopt},       // U+0081: a hole, not a byte
                      TextCase{65001, "\u0645 ok", "\u0645 ok"}));

}  // namespace

}  // namespace eleve
