#pragma once
// The headless command's arguments: one option for each box of the window,
// defaulting to the box's initial text, plus --check, --json,
// --restore-previous, --help and --version.

#include <optional>
#include <string>
#include <vector>

namespace eleve {

struct CommandLine {
  std::string source = "C:\\KORVAN3\\data.ib";
  std::string target = "C:\\BD_VUVO\\ELEVE.DB";
  std::string schoolCode = "00000";  // already cut to the box's 15 characters
  bool check = false;  // read the whole level and report, writing nothing
  bool json = false;   // the report as JSON on standard output
  bool restorePrevious = false;  // exchange the table and its previous generation
  bool help = false;
  bool version = false;
};

// Reads the arguments after the program name ("--source PATH" or
// "--source=PATH"); on a wrong argument returns nothing and sets error.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error);

// The text --help prints.
std::string UsageText();

}  // namespace eleve
