// The bad inputs the fuzzers found, each re-made from a table of our own
// engine with a few bytes changed, read through the fuzzers' entry functions:
// each must end in a DataError with a clear text, never a crash, an overread
// or a read without end (the sanitizer build checks the first two).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <random>

#include "EngineTables.h"
#include "common/Coding.h"
#include "paradox/ParadoxFormat.h"
#include "ParadoxFuzzEntries.h"
#include "TempDir.h"

namespace eleve {

namespace {

class EngineTablesFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempDir>();
    for (auto& table : MakeEngineTables(folder_->Path())) tables_.emplace(table.name, std::move(table));
  }
  static void TearDownTestSuite() {
    tables_.clear();
    folder_.reset();
  }
  static const EngineTable& Table(const std::string& name) { return tables_.at(name); }
  static const std::map<std::string, EngineTable>& Tables() { return tables_; }

 private:
  static inline std::unique_ptr<TempDir> folder_;
  static inline std::map<std::string, EngineTable> tables_;
};

FuzzReadOutcome ReadTable(const std::string& bytes) {
  return ReadTableBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
FuzzReadOutcome ReadIndex(const std::string& bytes) {
  return ReadIndexBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
FuzzReadOutcome ReadValidity(const std::string& bytes) {
  return ReadValidityBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Offset in a Paradox 7 header of field i's type byte (its size byte follows).
constexpr size_t FieldDescriptor(int i) { return 0x78 + 2 * static_cast<size_t>(i); }

using ::testing::HasSubstr;

TEST_F(EngineTablesFixture, EveryTableOfOurEngineReadsWhole) {
  for (const auto& [name, table] : Tables()) {
    SCOPED_TRACE(name);
    const FuzzReadOutcome outcome = ReadTable(table.bytes);
    EXPECT_TRUE(outcome.accepted) << outcome.error;
    // Every field of every record, then every record once more as raw records.
    EXPECT_EQ(outcome.values, static_cast<size_t>(table.records) * (table.fields + 1));
    if (!table.index.empty()) {
      const FuzzReadOutcome index = ReadIndex(table.index);
      EXPECT_TRUE(index.accepted) << index.error;
      EXPECT_GT(index.values, 0u);
    }
  }
}

// Each kept case: a table of ours, bytes written over it, and what the refusal says.
struct TablePatch {
  const char* what;
  const char* table;
  std::vector<std::pair<size_t, std::string>> patches;
  const char* refusal;
};

class KeptTableCases : public EngineTablesFixture, public ::testing::WithParamInterface<TablePatch> {};

TEST_P(KeptTableCases, AreRefusedWithAClearText) {
  const TablePatch& c = GetParam();
  std::string bytes = Table(c.table).bytes;
  for (const auto& [at, with] : c.patches) {
    ASSERT_LE(at + with.size(), bytes.size());
    bytes.replace(at, with.size(), with);
  }
  const FuzzReadOutcome outcome = ReadTable(bytes);
  EXPECT_FALSE(outcome.accepted);
  EXPECT_THAT(outcome.error, HasSubstr(c.refusal));
}

INSTANTIATE_TEST_SUITE_P(
    Fuzz, KeptTableCases,
    ::testing::Values(
        // A memo whose record part is shorter than its blob pointer, the
        // record still adding up: the leading text would be read with a
        // negative length, past the record.
        TablePatch{"memo shorter than its pointer", "types.db",
                   {{FieldDescriptor(0) + 1, std::string(1, char(12 + 17))}, {FieldDescriptor(12) + 1, std::string(1, char(5))}},
                   "field 13 has an unknown type or size"},
        // A Paradox 7 header that ends before its code page: the code page
        // and the second encryption word would be read past the header.
        TablePatch{"version 7 header shorter than its fixed part", "types.db",
                   {{ParadoxOffset::HeaderSize, std::string("\x60\x00", 2)}}, "the header is too short"}),
    [](const auto& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// An index made by hand over the header of one of ours: blocks numbered from
// 1 in the order given and chained in that order, entries of (key, block
// below, count).
struct HandEntry {
  std::string key;
  uint16_t block;
  uint16_t count;
};

std::string HandMadeIndex(const std::string& engineIndex, const std::vector<std::vector<HandEntry>>& blocks,
                          uint16_t root, uint8_t levels) {
  std::string header = engineIndex.substr(0, ReadWord(engineIndex, 0x02));
  const size_t recordSize = ReadWord(header, 0x00);
  const size_t blockSize = static_cast<uint8_t>(header[0x05]) * 1024u;
  std::string out = header + std::string(blocks.size() * blockSize, '\0');
  uint32_t entries = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const size_t at = header.size() + i * blockSize;
    WriteWord(out, at, i + 1 < blocks.size() ? static_cast<uint16_t>(i + 2) : 0);
    WriteWord(out, at + 2, static_cast<uint16_t>(i));
    WriteWord(out, at + 4, static_cast<uint16_t>((blocks[i].size() - 1) * recordSize));
    for (size_t r = 0; r < blocks[i].size(); ++r) {
      const HandEntry& e = blocks[i][r];
      const size_t record = at + 6 + r * recordSize;
      out.replace(record, e.key.size(), e.key);
      // Numbers of an index record: high byte first, sign bit flipped.
      for (const auto& [offset, value] : {std::pair{0, e.block}, std::pair{2, e.count}, std::pair{4, uint16_t{0}}}) {
        out[record + e.key.size() + offset] = static_cast<char>((value ^ 0x8000) >> 8);
        out[record + e.key.size() + offset + 1] = static_cast<char>(value & 0xFF);
      }
    }
    entries += static_cast<uint32_t>(blocks[i].size());
  }
  WriteLong(out, 0x06, entries);
  WriteWord(out, 0x0A, static_cast<uint16_t>(blocks.size()));
  WriteWord(out, 0x0C, static_cast<uint16_t>(blocks.size()));
  WriteWord(out, 0x0E, 1);
  WriteWord(out, 0x10, static_cast<uint16_t>(blocks.size()));
  WriteWord(out, 0x1E, root);
  out[0x20] = static_cast<char>(levels);
  return out;
}

TEST_F(EngineTablesFixture, HandMadeIndexOverOurHeaderReads) {
  const std::string& engine = Table("chain.db").index;
  const std::string key = Table("chain.db").bytes.substr(ReadWord(Table("chain.db").bytes, 0x02) + 6, 8);
  const FuzzReadOutcome outcome = ReadIndex(HandMadeIndex(engine, {{{key, 1, 63}, {key, 2, 40}}}, 1, 1));
  EXPECT_TRUE(outcome.accepted) << outcome.error;
  EXPECT_EQ(outcome.values, 2u);
}

// Index blocks above the lowest level whose every entry points to the same
// block below, with counts of 0 so that the counts agree: walked as a tree,
// twenty entries on each of nine levels are 20^8 paths, a read without end.
TEST_F(EngineTablesFixture, IndexTreeReachingABlockTwiceIsRefused) {
  const std::string& engine = Table("chain.db").index;
  const std::string key(8, 'K');
  std::vector<std::vector<HandEntry>> blocks = {{{key, 1, 0}}};
  for (uint16_t level = 2; level <= 9; ++level) blocks.push_back(std::vector<HandEntry>(20, {key, uint16_t(level - 1), 0}));
  const FuzzReadOutcome outcome = ReadIndex(HandMadeIndex(engine, blocks, 9, 9));
  EXPECT_FALSE(outcome.accepted);
  EXPECT_THAT(outcome.error, HasSubstr("an index block is reached twice from the root"));
}

// Values at the ends of what a record can hold read as text, the read going
// on to the end: day numbers near the ends of 32 bits, a negative time of
// day, a timestamp of minus infinity (the table fuzzer's first findings).
TEST_F(EngineTablesFixture, ValuesAtTheEndsOfTheirRangeReadAsText) {
  const EngineTable& table = Table("types.db");
  std::string bytes = table.bytes;
  const size_t headerSize = ReadWord(bytes, ParadoxOffset::HeaderSize);
  const size_t recordSize = ReadWord(bytes, ParadoxOffset::RecordSize);
  // Places in the record of "Born" (date), "At" (time) and "Stamp" (timestamp).
  constexpr size_t kBorn = 12, kAt = 39, kStamp = 43;
  const auto put = [&](int record, size_t field, const std::string& value) {
    bytes.replace(headerSize + kParadoxBlockHeaderSize + record * recordSize + field, value.size(), value);
  };
  put(0, kBorn, std::string("\xFF\xFF\xFF\xFF", 4));
  put(1, kBorn, std::string("\x00\x00\x00\x01", 4));
  put(0, kAt, std::string("\x7F\xFF\xFF\x85", 4));
  put(1, kStamp, std::string("\x00\x0F\xFF\xFF\xFF\xFF\xFF\xFF", 8));
  const FuzzReadOutcome outcome = ReadTable(bytes);
  EXPECT_TRUE(outcome.accepted) << outcome.error;
  EXPECT_EQ(outcome.values, static_cast<size_t>(table.records) * (table.fields + 1));
}

// Every cut of a table ends in a clean refusal or, past the counted blocks,
// in a whole read.
TEST_F(EngineTablesFixture, EveryCutTableIsRefusedCleanly) {
  for (const auto& [name, table] : Tables()) {
    SCOPED_TRACE(name);
    const size_t headerSize = ReadWord(reinterpret_cast<const uint8_t*>(table.bytes.data()) + ParadoxOffset::HeaderSize);
    for (size_t length = 0; length < table.bytes.size(); length += length < 0x80 ? 1 : length < headerSize + 8 ? 7 : 61) {
      const FuzzReadOutcome outcome = ReadTable(table.bytes.substr(0, length));
      ASSERT_TRUE(outcome.accepted || !outcome.error.empty()) << length;
    }
    if (!table.index.empty())
      for (size_t length = 0; length < table.index.size(); length += 7) {
        const FuzzReadOutcome outcome = ReadIndex(table.index.substr(0, length));
        ASSERT_TRUE(outcome.accepted || !outcome.error.empty()) << length;
      }
  }
}

// Random bytes changed in the header and the block headers (a fixed seed, so
// every run tries the same tables): each read either succeeds or gives a
// DataError; anything else escapes the entry function and fails the test.
// The values inside records are left to the fuzzers.
TEST_F(EngineTablesFixture, MutatedTablesAreReadOrRefusedCleanly) {
  std::mt19937 random(20261217);
  for (const auto& [name, table] : Tables()) {
    SCOPED_TRACE(name);
    const size_t headerSize = ReadWord(table.bytes, ParadoxOffset::HeaderSize);
    const size_t blockSize = static_cast<uint8_t>(table.bytes[ParadoxOffset::MaxTableSize]) * 1024u;
    const size_t blocks = (table.bytes.size() - headerSize) / blockSize;
    for (int trial = 0; trial < 400; ++trial) {
      std::string bytes = table.bytes;
      const int changes = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < changes; ++i) {
        const size_t at = random() % 2 == 0 ? random() % headerSize
                                            : headerSize + random() % blocks * blockSize + random() % kParadoxBlockHeaderSize;
        bytes[at] = static_cast<char>(random());
      }
      const FuzzReadOutcome outcome = ReadTable(bytes);
      ASSERT_TRUE(outcome.accepted || !outcome.error.empty()) << "trial " << trial;
    }
    if (!table.index.empty())
      for (int trial = 0; trial < 400; ++trial) {
        std::string bytes = table.index;
        bytes[random() % bytes.size()] = static_cast<char>(random());
        const FuzzReadOutcome outcome = ReadIndex(bytes);
        ASSERT_TRUE(outcome.accepted || !outcome.error.empty()) << "trial " << trial;
      }
  }
}

// A validity file laid out as Paradox 7 writes one (kind 9): no check on
// "Name" (alpha, 12), "Mark" (number) required and between two values.
std::string HandMadeValidity() {
  std::string body(0x1C, '\0');
  body[0] = 1;     // the second field
  body[2] = 1;     // required
  body[0x0C] = 1;  // a minimum follows
  body[0x10] = 1;  // a maximum follows
  body += std::string("\xC0\x24\0\0\0\0\0\0", 8) + std::string("\xC0\x34\0\0\0\0\0\0", 8);  // 10 and 20
  std::string footer(6, '\0');
  WriteWord(footer, 0, 2);
  footer += std::string("\x01\x00\x02\x00", 4);          // field numbers
  footer += std::string("\x01\x0C\x06\x08", 4);          // types and sizes
  footer += "MARKS" + std::string(79 - 5, '\0');          // the table's name
  footer += std::string("Name\0Mark\0", 10);
  std::string out(0x35, '\0');
  out[0] = 3;
  out[1] = 9;
  out[2] = 1;  // one entry
  WriteLong(out, 0x09, static_cast<uint32_t>(0x35 + body.size()));
  return out + body + footer;
}

TEST(ValidityBytes, HandMadeFileReadsAndEveryCutOrChangeIsHandledCleanly) {
  const std::string whole = HandMadeValidity();
  const FuzzReadOutcome outcome = ReadValidity(whole);
  ASSERT_TRUE(outcome.accepted) << outcome.error;
  EXPECT_EQ(outcome.values, 3u);  // "Name" without checks, "Mark" with
  for (size_t length = 0; length < whole.size(); ++length) {
    const FuzzReadOutcome cut = ReadValidity(whole.substr(0, length));
    ASSERT_FALSE(cut.accepted) << length;
    ASSERT_FALSE(cut.error.empty()) << length;
  }
  std::mt19937 random(17);
  for (int trial = 0; trial < 2000; ++trial) {
    std::string bytes = whole;
    bytes[random() % bytes.size()] = static_cast<char>(random());
    const FuzzReadOutcome changed = ReadValidity(bytes);
    ASSERT_TRUE(changed.accepted || !changed.error.empty()) << "trial " << trial;
  }
}

}  // namespace

}  // namespace eleve
