#pragma once
// The level report as Arabic text for a person: grouped, the counts first
// and the details after. The short form, printed after a real run, keeps
// the counts of what calls for a fix and the names to correct.

#include <string>

#include "LevelReport.h"

namespace eleve {

// detailsPerGroup: at most this many detail lines per group (0: all).
std::string ReportText(const LevelReport& report, std::size_t detailsPerGroup = 20);

// Empty text when the report has nothing to fix and no column of the table
// holds a value the run does not write.
std::string ShortReportText(const LevelReport& report);

}  // namespace eleve
