/*
 * Runs raw bytes through the Paradox readers and turns a DataError into a refused outcome, while
 * other exceptions reach the caller. Table bytes go through a MemoryFile, since those readers open
 * a path; index and validity bytes are parsed from a string in memory.
 */
#include "ParadoxFuzzEntries.h"

#include "common/DataError.h"
#include "MemoryFile.h"
#include "paradox/internal/ParadoxIndex.h"
#include "paradox/internal/ParadoxIndexTableFile.h"
#include "paradox/ParadoxReader.h"
#include "paradox/internal/ParadoxValidity.h"

namespace eleve {

FuzzReadOutcome ReadTableBytes(const uint8_t* data, size_t size) {
  const MemoryFile file(data, size);
  FuzzReadOutcome outcome;
  try {
    const ParadoxReader reader(file.Path());
    size_t nameBytes = 0;
    for (const auto& name : reader.FieldNames()) nameBytes += name.size();
    (void)nameBytes;
    for (const auto& row : reader.ReadRows()) outcome.values += row.Values().size();
  } catch (const DataError& e) {
    outcome.error = e.what();
  }
  // Runs even when the first reader refused, so both see the bytes; the first error text is kept.
  // Counts add up: 3 rows of 2 values give 6, and blocks counting 3 records make it 9.
  try {
    const ParadoxIndexTableFile records = ParadoxIndexTableFile::Load(file.Path());
    for (const auto& block : records.IndexedBlocks()) outcome.values += block.recordCount;
  } catch (const DataError& e) {
    if (outcome.error.empty()) outcome.error = e.what();
  }
  outcome.accepted = outcome.error.empty();
  return outcome;
}

FuzzReadOutcome ReadIndexBytes(const uint8_t* data, size_t size) {
  FuzzReadOutcome outcome;
  try {
    const ParadoxPrimaryIndex index =
        ParadoxPrimaryIndex::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.PX");
    outcome.values = index.DataBlockEntries().size();
    outcome.accepted = true;
  } catch (const DataError& e) {
    outcome.error = e.what();
  }
  return outcome;
}

FuzzReadOutcome ReadValidityBytes(const uint8_t* data, size_t size) {
  FuzzReadOutcome outcome;
  try {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ParadoxValidity validity = ParadoxValidity::Parse(bytes, "fuzz.VAL");
    for (const auto& field : validity.fields) {
      // std::logic_error is not caught below, so a failed lookup ends the run instead of passing
      // as refused input.
      if (validity.Field(field.fieldName) == nullptr) throw std::logic_error("a field is not found by its own name");
      outcome.values += field.HasChecks() ? 2 : 1;
    }
    outcome.accepted = true;
  } catch (const DataError& e) {
    outcome.error = e.what();
  }
  return outcome;
}

}  // namespace eleve
