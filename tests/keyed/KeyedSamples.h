#pragma once
// The real sample tables the keyed-table tests read: where they are, which of
// them are keyed or carry a validity file, and copying a table's family (every
// file of the same base name) into a temporary folder before it is read.

#include <string>
#include <vector>

#include "common/AsciiCase.h"
#include "paradox/internal/ParadoxIndexTableFile.h"
#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxTable.h"
#include "SampleTables.h"
#include "TempDir.h"

namespace eleve {

// The samples folder; fails the calling test with a clear message when missing.
std::string SamplesDir();

// Relative paths ("db/ORDERS.DB") of the data files with a primary index beside them.
std::vector<std::string> KeyedSampleTables();

// Relative paths of the record files of secondary indexes (.Xnn, .XGn).
std::vector<std::string> SecondaryIndexSampleFiles();

// Relative paths of the validity files (.VAL, any letter case).
std::vector<std::string> ValiditySampleFiles();

// The file beside a sample with the same base name and this extension in
// either letter case ("" when there is none).
std::string SiblingOf(const std::string& path, const std::string& extension);

// Copies the family of the sample table into dir; returns the copy's path.
std::string CopyFamily(const std::string& relativePath, const TempDir& dir);

// Holds the table at db and opens a new, empty family beside it for Posts,
// as a run does; CommitReplacement then puts it in the table's place.
void OpenNewFamily(ParadoxTable& table, const std::string& db);

// The whole file as bytes ("" when it cannot be read).
std::string FileText(const std::string& path);

// True when pxlib, an independent reader, opens the table and takes the
// primary index beside it as the table's (PX_read_primary_index and
// PX_add_primary_index both succeed).
bool PxlibAcceptsIndex(const std::string& db, const std::string& px);

// The place of a field in a raw table or record file, found without regard to
// case (-1 when there is none), and its offset in a record.
int FieldIndex(const ParadoxIndexTableFile& file, const std::string& name);
size_t FieldOffset(const ParadoxIndexTableFile& file, size_t index);

// Appends rows to the open table in an order shuffled by seed, setting every
// column of names that holds a value, and posts each.
void PostInShuffledOrder(ParadoxTable& table, const std::vector<std::string>& names,
                         const std::vector<ParadoxRow>& rows, unsigned seed);

}  // namespace eleve
