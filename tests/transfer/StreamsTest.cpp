// Stream codes, ordinals and character positions used by the identity columns.

#include <gtest/gtest.h>

#include <string>

#include "Streams.h"
#include "Utf8Text.h"

namespace eleve {

namespace {

// Each of the three tables feeds its rows one by one to a function on UTF-8 text and compares the
// result with the string in the row. StreamOfCode turns a code into a stream name, while
// CharacterAt and FirstCharacters count in whole characters. Where there is nothing to give, the
// expected result is an empty string, not an exception.
struct StreamCase {
  const char* code;
  const char* stream;
};

// Leading blanks, a plus sign and leading zeros are accepted, so "   0001" counts as 1, but a
// trailing blank voids the code.
const StreamCase kStreamCases[] = {
    {"1", "علوم وتكنولوجيا"},
    {"2", "آداب"},
    {"3", "تعليم مهني"},
    {"4", "تكوين مهني"},
    {"04", "تكوين مهني"},
    {"+2", "آداب"},
    {" 2", "آداب"},
    {"   0001", "علوم وتكنولوجيا"},
    {"2 ", ""},
    {"0", ""},
    {"5", ""},
    {"13", ""},
    {"-1", ""},
    {"", ""},
    {" ", ""},
    {"أ", ""},
    {"x", ""},
    {"1.0", ""},
    {"2147483649", ""},   // beyond the 32-bit range: no whole number
    {"4294967297", ""},   // would wrap to 1 if the range were not checked
    {"-4294967295", ""},
};

TEST(StreamOfCode, NamesTheStreamOfEachCode) {
  for (const StreamCase& c : kStreamCases) {
    SCOPED_TRACE(std::string("[") + c.code + "]");
    EXPECT_EQ(StreamOfCode(c.code), c.stream);
  }
}

struct CharacterCase {
  const char* text;
  std::size_t index;
  const char* character;
};

// 𝟙 takes four bytes, or two UTF-16 units, yet counts as one character, so index 1 is the 2.
const CharacterCase kCharacterCases[] = {
    {"12", 0, "1"},   {"12", 1, "2"},  {"3", 1, ""},    {"", 0, ""},
    {"أب", 0, "أ"},   {"أب", 1, "ب"},  {"5أ", 1, "أ"},  {"𝟙2", 1, "2"},
};

TEST(CharacterAt, TakesWholeCharactersNotBytes) {
  for (const CharacterCase& c : kCharacterCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CharacterAt(c.text, c.index), c.character);
  }
}

struct CutCase {
  const char* text;
  std::size_t count;
  const char* cut;
};

// Each Arabic letter here takes two bytes, so a cut at byte 15 would split the eighth letter.
const CutCase kCutCases[] = {
    {"00000", 15, "00000"},
    {"123456789012345678", 15, "123456789012345"},
    {"مدرسةالأملالجديدةرقم", 15, "مدرسةالأملالجدي"},
    {"ab", 0, ""},
};

TEST(FirstCharacters, CutsAtCharacterBoundaries) {
  for (const CutCase& c : kCutCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FirstCharacters(c.text, c.count), c.cut);
  }
}

}  // namespace

}  // namespace eleve
