#pragma once
// A table's family (the table and every file beside it with its base name) as
// bytes, the two states a replacement may leave it in, and a read-only check
// that a family is one whole table as both readers and our index checks see it.

#include <map>
#include <string>
#include <vector>

#include "TargetCheck.h"

namespace eleve {

// File name (no folder) -> bytes, for every file of the table's family.
using FamilyFiles = std::map<std::string, std::string>;

FamilyFiles ReadFamily(const std::string& tablePath);

// Makes the family at tablePath exactly files: each written, every other
// file of the family removed.
void RestoreFamily(const std::string& tablePath, const FamilyFiles& files);

// Which of two states the family is in, file by file: all as before, all as
// after, each file whole as one or the other while a commit record lies
// beside them (a kill between two renames: the next start finishes them), or
// anything else.
enum class FamilyMatch { Old, New, Renaming, Neither };
FamilyMatch MatchFamily(const FamilyFiles& now, const FamilyFiles& before, const FamilyFiles& after,
                        bool commitRecordBeside);

// For a failure text: each file of now and whether it is as before, as
// after, or neither (with its size).
std::string DescribeFamily(const FamilyFiles& now, const FamilyFiles& before, const FamilyFiles& after);

// Empty when the table at path, with all its records, is exactly expected as
// both readers give it, its header counters agree with its block chain, its
// primary index names its blocks (pxlib's index check too, on a one-level
// index: pxlib refuses every two-level one), and every secondary index holds
// one entry per record with the block holding it, its index naming its
// blocks; otherwise the faults found. Reads only.
std::string WholeTableProblems(const std::string& path, const TableSnapshot& expected);

// The names in folder that are not in names (leftovers of a run), the
// previous generation a run keeps beside the table left out.
std::vector<std::string> OtherFiles(const std::string& folder, const FamilyFiles& names);

}  // namespace eleve
