/*
 * Checks the reading of validity files (.val), which hold per-field checks such as required,
 * picture, lookup table and default value, and the update of the table change count in them.
 * CopiedValidity puts a sample's table family into a temporary folder and returns the path of the
 * .val there. The tests then compare the parsed result with the table's header, with values read
 * by hand, or with lookups by name and number. Damaged bytes must end in a DataError, and setting
 * the change count may alter the first byte only.
 */
#include "paradox/internal/ParadoxValidity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/DataError.h"
#include "KeyedSamples.h"
#include "paradox/internal/ParadoxIndexTableFile.h"

namespace eleve {

namespace {

// Local to this file through the unnamed namespace, so it does not clash with functions of the
// same name in other tests. An unreadable path gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string CopiedValidity(const std::string& sample, const TempDir& dir) {
  // Goes from the .val to its .db first, because the copy is made starting from the table.
  // CopyFamily wants a path relative to the samples folder, so the folder and the slash after it
  // are cut off again. The result lies inside dir, which the caller has to keep for as long as it
  // uses the path.
  const std::string db = SiblingOf(SamplesDir() + "/" + sample, ".db");
  const std::string copy = CopyFamily(db.substr(SamplesDir().size() + 1), dir);
  return SiblingOf(copy, ".val");
}

TEST(ValidityRead, EverySampleMatchesItsTableOrIsRefusedAsAnUnknownKind) {
  SKIP_WITHOUT_SAMPLES();
  int read = 0;
  int refused = 0;
  std::vector<std::string> renamed;
  for (const auto& sample : ValiditySampleFiles()) {
    SCOPED_TRACE(sample);
    TempDir dir;
    const std::string valPath = CopiedValidity(sample, dir);
    const auto table = ParadoxIndexTableFile::Load(SiblingOf(valPath, ".db"));
    const std::string bytes = ReadAll(valPath);
    // Every kind carries the table's change count in its first byte.
    EXPECT_EQ(ParadoxValidity::TableChangeCount(bytes), table.header.bytes[ParadoxOffset::ChangeCount2]);
    // The change count was checked before this branch because it can be read from the raw bytes
    // even when Parse refuses the file.
    if (table.header.version < 5) {
      // Paradox 3 tables keep an older kind we do not decode.
      EXPECT_THROW(ParadoxValidity::Parse(bytes, valPath), DataError);
      ++refused;
      continue;
    }
    const auto validity = ParadoxValidity::Parse(bytes, valPath);
    EXPECT_EQ(validity.tableChangeCount, table.header.bytes[ParadoxOffset::ChangeCount2]);
    EXPECT_EQ(validity.keyFieldCount, table.header.primaryKeyFields);
    // Fatal on purpose: the loop indexes both field lists by the same position. Entry i must carry
    // field number i + 1.
    ASSERT_EQ(validity.fields.size(), table.header.fields.size());
    for (size_t i = 0; i < table.header.fields.size(); ++i) {
      EXPECT_EQ(validity.fields[i].fieldNumber, static_cast<int>(i + 1));
      // Differing names are collected instead of failing at once. The exact list is compared after
      // the loop, so a new mismatch and the loss of the known one both fail.
      if (validity.fields[i].fieldName != table.header.fields[i].name)
        renamed.push_back(sample + ": " + validity.fields[i].fieldName + " -> " + table.header.fields[i].name);
      EXPECT_EQ(validity.fields[i].fieldType, table.header.fields[i].type);
      EXPECT_EQ(validity.fields[i].fieldSize, table.header.fields[i].size);
    }
    ++read;
  }
  EXPECT_GE(read, 15);
  // The BDE does not rewrite the names in the validity file when a field is
  // renamed, so checks belong to fields by number; names agree otherwise.
  EXPECT_EQ(renamed, std::vector<std::string>{"joins/fk4.val: B -> B1"});
  // Lower bounds on both counters keep the test from passing when one of the two branches is
  // hardly ever taken.
  EXPECT_GE(refused, 9);
}

// Expected checks read by hand from the files' bytes.
struct ExpectedChecks {
  const char* sample;
  const char* field;
  bool required;
  const char* picture;
  const char* lookupTable;
  const char* defaultValue;  // stored bytes, nullptr when none
};

TEST(ValidityRead, ChecksOfSamplesAreTheOnesInTheirBytes) {
  SKIP_WITHOUT_SAMPLES();
  const ExpectedChecks cases[] = {
      {"areas/ZIPCODES.VAL", "Zip", false, "#####", "", nullptr},
      {"areas/ZIPCODES.VAL", "State", false, "&&", "", nullptr},
      {"areas/ZIPCODES.VAL", "City", false, "", "", nullptr},
      {"db/AREACODE.VAL", "Area Code", false, "###", "", nullptr},
      {"db/AREACODE.VAL", "Country", false, "", "", nullptr},
      {"db/AREACODE.VAL", "State", false, "&&", "", nullptr},
      {"fields/logical.val", "BOOL", true, "", "", "\x81"},
      {"joins/C.VAL", "C", true, "", "", nullptr},
      {"joins/C.VAL", "A", true, "", "", nullptr},
      {"joins/C.VAL", "B", false, "", "", nullptr},
      {"joins/multiple.val", "ID", false, "", "", nullptr},
      {"joins/multiple.val", "FK", true, "", "", nullptr},
      {"joins/multiple.val", "A", false, "[(*3{#}) ]*3{#}-*4{#}", "", nullptr},
      {"joins/joinb.val", "Id", false, "", "joina.db", nullptr},
      {"joins/origin.val", "FK", false, "", "destination.db", nullptr},
      {"joins/origin.val", "ID", false, "", "", nullptr},
      {"joins/paradox-ascii.val", "A", true, "", "", nullptr},
      {"joins/primary.val", "Name", false, "", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sample) + " " + c.field);
    TempDir dir;
    const auto validity = ParadoxValidity::Load(CopiedValidity(c.sample, dir));
    const auto* f = validity.Field(c.field);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->required, c.required);
    EXPECT_EQ(f->picture, c.picture);
    EXPECT_EQ(f->lookupTable, c.lookupTable);
    // Presence is compared first, and the bytes only when both sides have a default, so a missing
    // one is reported as a failure and never dereferenced. The expected value is a C string and
    // therefore ends at its first zero byte.
    EXPECT_EQ(f->defaultValue.has_value(), c.defaultValue != nullptr);
    if (c.defaultValue && f->defaultValue) {
      EXPECT_EQ(*f->defaultValue, c.defaultValue);
    }
    EXPECT_FALSE(f->minimum.has_value());
    EXPECT_FALSE(f->maximum.has_value());
    // Looking the field up by its number must give the very same object as looking it up by name,
    // not just an equal one.
    EXPECT_EQ(validity.Field(f->fieldNumber), f);
  }
}

TEST(ValidityRead, FieldsAreFoundByNameWithoutRegardToCase) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const auto validity = ParadoxValidity::Load(CopiedValidity("db/AREACODE.VAL", dir));
  // Case is ignored but the whole name must match: "Area" is only the start of "Area Code" and
  // finds nothing.
  const struct {
    const char* name;
    int number;  // 0: not found
  } cases[] = {{"area code", 1}, {"AREA CODE", 1}, {"Full State", 3}, {"state", 4}, {"Area", 0}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* f = validity.Field(c.name);
    EXPECT_EQ(f ? f->fieldNumber : 0, c.number);
  }
  // Field numbers start at 1, so 0 is below the range; 5 is above it for this table. Both must
  // give a null pointer.
  EXPECT_EQ(validity.Field(0), nullptr);
  EXPECT_EQ(validity.Field(5), nullptr);
}

TEST(ValidityRead, DamagedFileIsRefused) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string original = ReadAll(CopiedValidity("joins/multiple.val", dir));
  ASSERT_NO_THROW(ParadoxValidity::Parse(original, "multiple.val"));
  const struct {
    const char* what;
    size_t offset;
    uint8_t value;
  } cases[] = {
      {"unknown kind", 0x01, 0x0C},
      {"more entries than stored", 0x02, 0x03},
      {"entry for a field past the last", 0x35, 0x09},
      {"footer past the end", 0x0A, 0x40},
      {"picture longer than stored", 0x52, 0x40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = original;
    // Makes sure the patch really changes the byte; otherwise an intact file would be parsed.
    ASSERT_NE(static_cast<uint8_t>(damaged[c.offset]), c.value);
    damaged[c.offset] = static_cast<char>(c.value);
    EXPECT_THROW(ParadoxValidity::Parse(damaged, "multiple.val"), DataError);
  }
  // Cuts the file to 48 bytes, which ends it before the entry byte at 0x35 and the picture byte at
  // 0x52 that the cases above patch.
  EXPECT_THROW(ParadoxValidity::Parse(original.substr(0, 0x30), "multiple.val"), DataError);
}

TEST(ValidityWrite, ChangeCountIsSetWithoutTouchingTheRest) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  std::string bytes = ReadAll(CopiedValidity("fields/logical.val", dir));
  const std::string before = bytes;
  // Adding one in 8 bits always gives a different value, with 0xFF wrapping to 0, so a setter that
  // does nothing cannot pass.
  const uint8_t next = static_cast<uint8_t>(ParadoxValidity::TableChangeCount(bytes) + 1);
  ParadoxValidity::SetTableChangeCount(bytes, next);
  EXPECT_EQ(ParadoxValidity::Parse(bytes, "logical.val").tableChangeCount, next);
  // The setter works in place, hence the copy taken beforehand. The count is the first byte, so
  // everything from offset 1 on, length included, must be unchanged.
  EXPECT_EQ(bytes.substr(1), before.substr(1));
}

}  // namespace

}  // namespace eleve
