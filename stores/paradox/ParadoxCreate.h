#pragma once
// Makes a new, empty Paradox 7 data table (.DB), with a header laid out as the
// BDE lays out the Paradox 7 tables it creates: code page, sort-order name,
// block size, field list and the counters of an empty table; with a primary
// key, also its empty primary index (.PX) beside it.

#include <string>
#include <vector>

#include "paradox/ParadoxFormat.h"

namespace eleve {

struct ParadoxFieldSpec {
  std::string name;  // UTF-8, at most 25 characters, unique without regard to case
  ParadoxType type = ParadoxType::Alpha;
  int size = 0;  // width of Alpha and Bytes (1..255), in-record part of blobs (1..240), decimals of Bcd
};

struct ParadoxCreateOptions {
  int codePage = 1252;                // stored in the header; alpha text is written in it
  std::string sortOrder = "ANSII850";  // the language driver's sort-order name
  int sortOrderId = 0x11;             // its one-byte identifier in the header
  int blockSize = 2048;               // 1024 to 32768, a multiple of 1024
  int keyFields = 0;                  // the first keyFields fields make the primary key (a .PX beside)
  int indexBlockSize = 2048;          // blocks of the .PX, as the BDE makes them
};

// Creates (or replaces) the table file at path (and its .PX when keyed);
// DataError on a bad field list or key, or when a file cannot be written.
void CreateParadoxTable(const std::string& path, const std::vector<ParadoxFieldSpec>& fields,
                        const ParadoxCreateOptions& options = {});

}  // namespace eleve
