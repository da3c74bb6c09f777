#pragma once
// The files of a table's family: the files beside the table (index, validity
// and secondary index files) that share its base name, in any letter case.

#include <filesystem>
#include <string>
#include <vector>

namespace eleve {

// Every file in the table's folder whose base name is the table's, the table
// itself among them, in the folder's order; none when the folder cannot be read.
std::vector<std::filesystem::path> TableFamily(const std::string& tablePath);

// True for the index files the engine keeps in step with a keyed table:
// .PX, .Xnn, .Ynn, .XGn and .YGn, in any letter case.
bool IsIndexExtension(const std::string& extension);

}  // namespace eleve
