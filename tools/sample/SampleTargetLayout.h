#pragma once
// The columns of the sample student table ELEVE.DB: the 87 the transfer writes,
// in realistic Paradox types, and a few it leaves alone.

#include <string>
#include <vector>

#include "paradox/ParadoxCreate.h"

namespace eleve {

std::vector<ParadoxFieldSpec> EleveFieldSpecs();

// The names of the 87 columns the transfer writes, spelled as the transfer spells them.
std::vector<std::string> EleveTransferColumns();

}  // namespace eleve
