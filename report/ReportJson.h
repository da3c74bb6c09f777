#pragma once
// The level report as JSON for scripts, with the keys the README documents.

#include <string>

#include "LevelReport.h"

namespace eleve {

std::string ReportJson(const LevelReport& report);

}  // namespace eleve
