// eleve-sample: makes a sample pedagogy database (data.ib) and a sample
// orientation student table (ELEVE.DB) in a folder, to try a transfer on.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <string_view>

#include "common/DataError.h"
#include "SampleSource.h"
#include "SampleTarget.h"
#include "platform/FileSystem.h"
#include "platform/Console.h"

namespace eleve {

namespace {

constexpr const char* kUsage =
    "Usage: eleve-sample --out DIR [--students N] [--classes M] [--seed S] [--keyed]\n"
    "\n"
    "Makes DIR/data.ib, a pedagogy database with one level of M classes sharing\n"
    "N students (default 4 classes, 120 students), and DIR/ELEVE.DB, an orientation\n"
    "student table holding a few stale rows. Existing files are replaced.\n"
    "\n"
    "  --out DIR       folder of the two files (made when missing)\n"
    "  --students N    students of the level, 0 or more (default 120)\n"
    "  --classes M     classes of the level, 1 or more (default 4)\n"
    "  --seed S        seed of the generated names and marks (default 1)\n"
    "  --keyed         give ELEVE.DB a primary key on CODE_E (with its .PX)\n"
    "  --help          show this text\n";

struct Options {
  std::string out;
  SampleSourceOptions source;
  bool keyed = false;
};

// Accepts the text only when from_chars reads it to its very end: "12x" stops at the x, empty text
// or a leading plus sign gives an error code, and a number too large for long long fails the same
// way. The range is tested last, with both limits allowed.
bool ParseNumber(std::string_view text, long long low, long long high, long long& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= low && value <= high;
}

// Fills options from the arguments; returns an error text, or empty when fine.
std::string Parse(const std::vector<std::string>& arguments, Options& options, bool& help) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i];
    // Help ends the parsing at once, so nothing after it is checked and the folder isn't required;
    // a bad argument before it has already returned its error.
    if (arg == "--help" || arg == "-h") {
      help = true;
      return {};
    }
    if (arg == "--keyed") {
      options.keyed = true;
      continue;
    }
    // Names are checked before a value is looked for, so an unknown last argument is called
    // unknown rather than short of a value. This also leaves --seed as the one case for the final
    // else below.
    if (arg != "--out" && arg != "--students" && arg != "--classes" && arg != "--seed") {
      return "unknown argument " + std::string(arg);
    }
    if (i + 1 >= arguments.size()) return std::string(arg) + " needs a value";
    // Stepping i here keeps the loop from reading the value as an option of its own. The view
    // stays valid because the vector isn't changed while it is parsed.
    const std::string_view value = arguments[++i];
    long long n = 0;
    if (arg == "--out") {
      options.out = value;
    } else if (arg == "--students") {
      // The upper limit keeps the cast to int below from losing digits, here and for the classes.
      if (!ParseNumber(value, 0, 10'000'000, n)) return "--students takes a whole number from 0";
      options.source.students = static_cast<int>(n);
    } else if (arg == "--classes") {
      if (!ParseNumber(value, 1, 100'000, n)) return "--classes takes a whole number from 1";
      options.source.classes = static_cast<int>(n);
    } else {
      // The limit is the largest value of 32 unsigned bits, so the cast keeps the whole number.
      if (!ParseNumber(value, 0, 4294967295LL, n)) return "--seed takes a whole number from 0 to 4294967295";
      options.source.seed = static_cast<uint32_t>(n);
    }
  }
  // Tested after the loop because the options may come in any order.
  if (options.out.empty()) return "--out DIR is required";
  return {};
}

}  // namespace

int Main(int argc, char** argv) {
  Options options;
  bool help = false;
  const std::string error = Parse(platform::Utf8Arguments(argc, argv), options, help);
  // Help comes first: Parse gives no error text with it, and the empty options must not reach the
  // writing below.
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!error.empty()) {
    platform::WriteText(stderr, "eleve-sample: " + error + "\n\n" + kUsage);
    return 2;
  }
  try {
    // A folder that is already there is no error; one that can't be made throws and ends in the
    // handler below with exit code 1, apart from the 2 of a bad command line.
    std::filesystem::create_directories(platform::PathFromUtf8(options.out));
    const std::string folder = platform::Utf8FromPath(std::filesystem::absolute(platform::PathFromUtf8(options.out)));
    const SampleSourceSummary summary = WriteSampleSource(folder + "/data.ib", options.source);
    platform::WriteText(stdout, folder + "/data.ib: " + std::to_string(summary.classes) + " classes, " +
                                    std::to_string(summary.students) + " students, " +
                                    std::to_string(summary.trimesterRows) + " trimester rows\n");
    SampleTargetOptions target;
    target.keyed = options.keyed;
    // Both files get the same seed, so one --seed value governs the whole sample.
    target.seed = options.source.seed;
    WriteSampleTarget(folder + "/ELEVE.DB", target);
    platform::WriteText(stdout, folder + "/ELEVE.DB: " + std::to_string(target.staleRows) + " stale rows" +
                                    (options.keyed ? ", keyed on CODE_E" : "") + "\n");
    return 0;
  } catch (const std::exception& e) {
    platform::WriteText(stderr, std::string("eleve-sample: ") + e.what() + "\n");
    return 1;
  }
}

}  // namespace eleve

int main(int argc, char** argv) { return eleve::Main(argc, argv); }
