// The headless command's arguments and how it words an uncaught failure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "FailureText.h"

namespace eleve {

namespace {

struct ArgumentsCase {
  std::vector<std::string> arguments;
  std::string source, target, schoolCode;
};

TEST(ParseCommandLine, EachOptionFillsItsBoxAndTheOthersKeepTheirInitialText) {
  // Both "--name value" and "--name=value" are accepted, in any order. The last of a repeated
  // option wins, and the word after an option is its value even when it looks like an option, as
  // in the last row. A school code keeps its blanks but is cut to 15 characters: the 17 of
  // "1234567890ABCDEFG" lose "FG".
  const ArgumentsCase cases[] = {
      {{}, "C:\\KORVAN3\\data.ib", "C:\\BD_VUVO\\ELEVE.DB", "00000"},
      {{"--source", "/d/data.ib"}, "/d/data.ib", "C:\\BD_VUVO\\ELEVE.DB", "00000"},
      {{"--target=/t/ELEVE.DB"}, "C:\\KORVAN3\\data.ib", "/t/ELEVE.DB", "00000"},
      {{"--school-code", "12345", "--source=a", "--target", "b"}, "a", "b", "12345"},
      {{"--school-code", ""}, "C:\\KORVAN3\\data.ib", "C:\\BD_VUVO\\ELEVE.DB", ""},
      {{"--school-code", " 12 "}, "C:\\KORVAN3\\data.ib", "C:\\BD_VUVO\\ELEVE.DB", " 12 "},
      {{"--school-code", "1234567890ABCDEFG"}, "C:\\KORVAN3\\data.ib", "C:\\BD_VUVO\\ELEVE.DB",
       "1234567890ABCDE"},
      // Fifteen characters, not fifteen bytes: an Arabic letter takes two bytes.
      {{"--school-code", "ثانويةالأملالجديدة"}, "C:\\KORVAN3\\data.ib", "C:\\BD_VUVO\\ELEVE.DB",
       "ثانويةالأملالجد"},
      {{"--source", "x", "--source", "y"}, "y", "C:\\BD_VUVO\\ELEVE.DB", "00000"},
      {{"--source", "--target"}, "--target", "C:\\BD_VUVO\\ELEVE.DB", "00000"},
  };
  for (const ArgumentsCase& c : cases) {
    std::string error;
    const auto line = ParseCommandLine(c.arguments, error);
    // ASSERT rather than EXPECT, because the checks below dereference line.
    ASSERT_TRUE(line.has_value()) << error;
    EXPECT_EQ(line->source, c.source);
    EXPECT_EQ(line->target, c.target);
    EXPECT_EQ(line->schoolCode, c.schoolCode);
    EXPECT_FALSE(line->help);
    EXPECT_FALSE(line->version);
  }
}

TEST(ParseCommandLine, RefusesUnknownOptionsAndMissingValues) {
  // A misspelled name, a missing value, a stray word, a missing value after a good option, and a
  // short form: each must give no result and a message.
  const std::vector<std::vector<std::string>> wrong = {
      {"--sorce", "x"}, {"--target"}, {"extra"}, {"--source=a", "--school-code"}, {"-s", "x"}};
  for (const auto& arguments : wrong) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(arguments, error).has_value()) << arguments[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(ParseCommandLine, HelpAndVersionAreFlags) {
  std::string error;
  EXPECT_TRUE(ParseCommandLine({"--help"}, error)->help);
  EXPECT_TRUE(ParseCommandLine({"--version"}, error)->version);
  EXPECT_NE(UsageText().find("--school-code"), std::string::npos);
}

TEST(GeneralErrorText, AddsAFullStopUnlessTheTextEndsInOneOrBelowIt) {
  struct Case {
    std::string message, shown;
  };
  // The last character decides. '/' comes just after '.' in ASCII and gets a full stop; a blank
  // and a line feed come before it and get none. The Arabic row ends in a byte above 127, which
  // would count as below '.' if compared as a signed char. An empty message stays empty.
  const Case cases[] = {
      {"Table1: Field 'N44' not found", "Table1: Field 'N44' not found."},
      {"done.", "done."},
      {"list,", "list,"},  // comma, hyphen, quote and bracket all lie below '.'
      {"dash-", "dash-"},
      {"quote'", "quote'"},
      {"closing)", "closing)"},
      {"trailing blank ", "trailing blank "},
      {"line\n", "line\n"},
      {"slash/", "slash/."},
      {"رسالة", "رسالة."},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The brackets make a trailing blank or line end visible in a failure message.
    EXPECT_EQ(GeneralErrorText(c.message), c.shown) << "[" << c.message << "]";
  }
}

}  // namespace

}  // namespace eleve
