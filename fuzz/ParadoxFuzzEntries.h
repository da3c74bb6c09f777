#pragma once
// The entry points the fuzz targets and their replay test share: each reads
// one kind of Paradox file given as bytes through the product's own readers.

#include <cstddef>
#include <cstdint>
#include <string>

namespace eleve {

// How a read of hostile bytes ended. Anything but a DataError (another
// exception, a crash, a sanitizer report) escapes and is a fault.
struct FuzzReadOutcome {
  bool accepted = false;  // read to the end
  std::string error;      // the DataError's text when refused
  size_t values = 0;      // values read: record fields, index entries or validity fields
};

// A data table (.DB), or a secondary index's record file: the header, the
// field list, the block chain and every field of every record as text, as
// ParadoxReader reads it; then the same bytes as the index keeper reads a
// data file (ParadoxIndexTableFile). accepted only when both read to the end.
FuzzReadOutcome ReadTableBytes(const uint8_t* data, size_t size);

// A primary index (.PX, .Ynn, .YGn): header, block chain and tree.
FuzzReadOutcome ReadIndexBytes(const uint8_t* data, size_t size);

// A validity file (.VAL): entries and the field list.
FuzzReadOutcome ReadValidityBytes(const uint8_t* data, size_t size);

}  // namespace eleve
