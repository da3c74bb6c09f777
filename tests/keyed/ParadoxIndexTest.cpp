/*
 * Checks that primary index files (.px) are read, rebuilt and refused correctly, using keyed
 * sample tables. Tests that open a sample work on a copy of its file family in a TempDir, so
 * overwriting an index leaves the sample alone. The read tests compare a parsed index with the
 * data file it covers, or patch single bytes in memory and expect a DataError. The write tests
 * pass an existing header and a list of data blocks to BuildParadoxPrimaryIndex, then judge the
 * result by its bytes, by parsing it again and through pxlib.
 */
#include "paradox/internal/ParadoxIndex.h"

#include <gtest/gtest.h>
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/DataError.h"
#include "KeyedSamples.h"
#include "paradox/internal/ParadoxIndexTableFile.h"

namespace eleve {

namespace {

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the platform
// from translating line endings, which would shift offsets.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncating matters when the new index is shorter than the old one, as no stale tail may remain.
// The stream closes on return, so a reader that opens the path afterwards sees all bytes.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Both as stored, with the room after each block's last entry zeroed.
std::string WithoutFreeSpace(const std::string& px) {
  const auto index = ParadoxPrimaryIndex::Parse(px, "index");
  std::string out = px;
  for (const auto& [number, block] : index.blocks) {
    // Blocks are numbered from 1 and follow the header: with a header and blocks of 2048 bytes,
    // block 3 starts at 2048 + 2 * 2048 = 6144. Its entries begin 6 bytes later, after the block's
    // own header.
    const size_t start = index.headerSize + (number - 1u) * index.blockSize;
    const size_t used = std::min(out.size(), start + 6 + block.entries.size() * index.recordSize);
    // Both bounds are clamped to the file size, so a file that ends inside its last block is not
    // written past its end.
    const size_t end = std::min(out.size(), start + index.blockSize);
    std::fill(out.begin() + used, out.begin() + end, '\0');
  }
  return out;
}

// Returns npos for equal strings. When one is a prefix of the other, the result is the shorter
// length, so a mere difference in size is still reported.
size_t FirstDifference(const std::string& a, const std::string& b) {
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return ia == a.end() && ib == b.end() ? std::string::npos : static_cast<size_t>(ia - a.begin());
}

TEST(KeyedSamples, AreThere) {
  SKIP_WITHOUT_SAMPLES();
  // The checks below loop over these; an empty list would make them pass vacuously.
  const auto tables = KeyedSampleTables();
  EXPECT_GE(tables.size(), 20u);
  EXPECT_NE(std::find(tables.begin(), tables.end(), "areas/ZIPCODES.DB"), tables.end());
}

// The index is checked against the data file alone: one entry per data block, in the order of the
// blocks, with the key of the block's first record. The entry counts must add up to the table's
// record count.
TEST(PrimaryIndexRead, EveryEntryNamesTheFirstKeyAndCountOfItsDataBlock) {
  SKIP_WITHOUT_SAMPLES();
  for (const auto& sample : KeyedSampleTables()) {
    SCOPED_TRACE(sample);
    TempDir dir;
    const std::string db = CopyFamily(sample, dir);
    const auto table = ParadoxIndexTableFile::Load(db);
    const auto index = ParadoxPrimaryIndex::Load(SiblingOf(db, ".px"));

    EXPECT_EQ(index.keyFieldCount, table.header.primaryKeyFields);
    EXPECT_EQ(index.KeyLength(), table.KeyLength());
    EXPECT_EQ(index.sortOrderCode, table.header.SortOrderCode());
    EXPECT_EQ(index.tableChangeTie, ParadoxIndexTableTie(table.header.ChangeCount(), table.header.SortOrderCode()));

    const auto entries = index.DataBlockEntries();
    // Fatal on purpose, because the loop uses the same position in both lists.
    ASSERT_EQ(entries.size(), table.blocks.size());
    uint32_t records = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto& block = table.blocks[i];
      EXPECT_EQ(entries[i].block, block.number) << "entry " << i;
      EXPECT_EQ(entries[i].count, block.records.size()) << "entry " << i;
      EXPECT_EQ(entries[i].key, table.KeyOf(block.records.front())) << "entry " << i;
      EXPECT_EQ(entries[i].spare, 0) << "entry " << i;
      records += entries[i].count;
    }
    EXPECT_EQ(records, table.header.numRecords);
  }
}

// Pins a layout in which the root is not the first block: the chain runs 1, 3, 2, 4, 5, with root
// 3 between the leaves. Code that takes block 1 for the root, or expects the leaves to be
// adjacent, fails here.
TEST(PrimaryIndexRead, TwoLevelIndexHasItsRootAndLeavesWhereTheBdePutThem) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const auto index = ParadoxPrimaryIndex::Load(SiblingOf(CopyFamily("areas/ZIPCODES.DB", dir), ".px"));
  EXPECT_EQ(index.levels, 2);
  EXPECT_EQ(index.rootBlock, 3);
  EXPECT_EQ(index.chain, (std::vector<uint16_t>{1, 3, 2, 4, 5}));
  const auto& root = index.blocks.at(3).entries;
  ASSERT_EQ(root.size(), 4u);
  EXPECT_EQ(root[0].key, "00401");
  EXPECT_EQ(root[1].block, 2);
  EXPECT_EQ(root[2].block, 4);
  EXPECT_EQ(root[3].block, 5);
  // The first leaf is filled completely before entries go on to the next one, with no room left
  // for later inserts.
  EXPECT_EQ(index.blocks.at(1).entries.size(),
            static_cast<size_t>(ParadoxIndexLeafCapacity(index.blockSize, index.recordSize)));
}

TEST(PrimaryIndexWrite, RebuildingEachSampleIndexFromItsDataGivesTheSameBytes) {
  SKIP_WITHOUT_SAMPLES();
  int identical = 0;
  for (const auto& sample : KeyedSampleTables()) {
    SCOPED_TRACE(sample);
    TempDir dir;
    const std::string db = CopyFamily(sample, dir);
    const std::string pxPath = SiblingOf(db, ".px");
    const auto table = ParadoxIndexTableFile::Load(db);
    const std::string original = ReadAll(pxPath);
    const auto originalIndex = ParadoxPrimaryIndex::Parse(original, pxPath);

    // Only the header comes from the old index. Entries, chain, root and levels must all follow
    // from the data file, so the comparisons below test the builder and not copied content.
    const std::string rebuilt =
        BuildParadoxPrimaryIndex(originalIndex.header, table.IndexedBlocks(), table.header.ChangeCount(), table.header.SortOrderCode());
    const auto rebuiltIndex = ParadoxPrimaryIndex::Parse(rebuilt, "rebuilt");
    EXPECT_EQ(rebuiltIndex.DataBlockEntries(), originalIndex.DataBlockEntries());
    EXPECT_EQ(rebuiltIndex.chain, originalIndex.chain);
    EXPECT_EQ(rebuiltIndex.rootBlock, originalIndex.rootBlock);
    EXPECT_EQ(rebuiltIndex.levels, originalIndex.levels);
    // Equal byte for byte, except that the room after a block's last entry,
    // where the BDE may leave stale bytes, is zeros in ours.
    EXPECT_EQ(rebuilt.size(), original.size());
    EXPECT_EQ(FirstDifference(rebuilt, WithoutFreeSpace(original)), std::string::npos);
    if (rebuilt == original) ++identical;
  }
  // Most BDE-made indexes have zeros there too, so those come out identical.
  EXPECT_GE(identical, 20);
}

// pxlib, an independent reader, accepts the rebuilt index as covering the
// table. It adds up the counts of every level, so it refuses any two-level
// index, the BDE's own as well; there it must judge ours as it judges theirs.
TEST(PrimaryIndexWrite, PxlibAcceptsTheRebuiltIndex) {
  SKIP_WITHOUT_SAMPLES();
  for (const auto& sample : KeyedSampleTables()) {
    SCOPED_TRACE(sample);
    TempDir dir;
    const std::string db = CopyFamily(sample, dir);
    const std::string pxPath = SiblingOf(db, ".px");
    const auto table = ParadoxIndexTableFile::Load(db);
    if (table.header.numRecords == 0) continue;  // pxlib reads no index without data
    const auto original = ParadoxPrimaryIndex::Load(pxPath);
    const bool originalAccepted = PxlibAcceptsIndex(db, pxPath);
    // States the level rule for the BDE's own index first, so the comparison after the rewrite
    // cannot hide a pxlib failure that has another cause.
    EXPECT_EQ(originalAccepted, original.levels == 1);
    // Replaces the index in the temporary folder; the header is still at hand because the original
    // was parsed before.
    WriteAll(pxPath, BuildParadoxPrimaryIndex(original.header, table.IndexedBlocks(), table.header.ChangeCount(),
                                              table.header.SortOrderCode()));
    EXPECT_EQ(PxlibAcceptsIndex(db, pxPath), originalAccepted);
  }
}

TEST(PrimaryIndexWrite, AnEmptiedTableGetsTheHeaderOnlyIndexTheBdeLeaves) {
  SKIP_WITHOUT_SAMPLES();
  // joins/primary.px is a BDE-made index of an empty keyed table.
  TempDir dir;
  const std::string db = CopyFamily("joins/primary.db", dir);
  const std::string original = ReadAll(SiblingOf(db, ".px"));
  const auto table = ParadoxIndexTableFile::Load(db);
  ASSERT_EQ(table.header.numRecords, 0u);
  // An empty block list must add nothing after the 2048 header bytes passed in, and must set the
  // header fields to what the BDE stored.
  EXPECT_EQ(BuildParadoxPrimaryIndex(original.substr(0, 2048), {}, table.header.ChangeCount(), table.header.SortOrderCode()), original);
}

TEST(PrimaryIndexWrite, ATableLargerThanTwoLevelsIsRefused) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const auto index = ParadoxPrimaryIndex::Load(SiblingOf(CopyFamily("db/ORDERS.DB", dir), ".px"));
  const int capacity = ParadoxIndexLeafCapacity(index.blockSize, index.recordSize);
  std::vector<ParadoxIndexedBlock> blocks;
  // One block more than two levels can hold: a full root points to capacity leaves of capacity
  // entries each. The number goes into the key high byte first, so keys ascend: 258 becomes bytes
  // 1 and 2. This holds while i fits in 16 bits.
  for (int i = 0; i < capacity * capacity + 1; ++i) {
    std::string key(static_cast<size_t>(index.KeyLength()), '\0');
    key[0] = static_cast<char>(i >> 8);
    key[1] = static_cast<char>(i & 0xFF);
    blocks.push_back({key, static_cast<uint16_t>(i + 1), 1});
  }
  EXPECT_THROW(BuildParadoxPrimaryIndex(index.header, blocks, 0, 0), DataError);
  // Dropping the one extra block gives the exact limit, which must still be accepted with every
  // entry present.
  blocks.resize(static_cast<size_t>(capacity) * capacity);
  const auto built = ParadoxPrimaryIndex::Parse(BuildParadoxPrimaryIndex(index.header, blocks, 0, 0), "built");
  EXPECT_EQ(built.levels, 2);
  EXPECT_EQ(built.DataBlockEntries().size(), blocks.size());
}

struct Damage {
  const char* what;
  size_t offset;
  uint8_t value;
};

TEST(PrimaryIndexRead, DamagedIndexIsRefused) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string pxPath = SiblingOf(CopyFamily("areas/ZIPCODES.DB", dir), ".px");
  const std::string original = ReadAll(pxPath);
  ASSERT_NO_THROW(ParadoxPrimaryIndex::Parse(original, pxPath));
  // Offsets assume this sample's 2048-byte header and blocks and its 5-byte key. The root
  // statistic, for instance, is at 2048 + 2 * 2048 + 6 + 5 + 3 = 6158: block 3, past its 6-byte
  // header, the key, the two bytes of the block number and the first byte of the count. The last
  // case changes the first leaf's first key, which the root repeats as 00401.
  const Damage cases[] = {
      {"record count", 0x06, 0x01},
      {"not an index file", 0x04, 0x00},
      {"block count", 0x0A, 0x04},
      {"root outside the chain", 0x1E, 0x09},
      {"chain loops back to block 1", 2048 + 4 * 2048, 0x01},  // next of block 5
      {"root statistic", 2048 + 2 * 2048 + 6 + 5 + 3, 0x00},        // count of the root's first entry
      {"leaf key differs from root key", 2048 + 6, 'X'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = original;
    // If the byte already held this value, the file would be undamaged and the case would test
    // nothing.
    ASSERT_NE(static_cast<uint8_t>(damaged[c.offset]), c.value);
    damaged[c.offset] = static_cast<char>(c.value);
    EXPECT_THROW(ParadoxPrimaryIndex::Parse(damaged, pxPath), DataError);
  }
}

}  // namespace

}  // namespace eleve
