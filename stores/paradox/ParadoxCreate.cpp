/*
 * Creates an empty Paradox table, as a header without data blocks, and for a keyed table the .PX
 * index beside it. Field sizes, names, block size and key are checked first, while one descriptor,
 * one converted name and one width are gathered per field. From these the offsets of the header's
 * variable part are computed, then the header is filled in memory and written in one go. The index
 * is built last, from the key's descriptors, the key length and the change count of the finished
 * table header.
 */
#include "paradox/ParadoxCreate.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "paradox/internal/CodePage.h"
#include "common/DataError.h"
#include "common/Utf8.h"
#include "paradox/ParadoxFormat.h"
#include "paradox/internal/ParadoxIndex.h"
#include "paradox/ParadoxReader.h"
#include "platform/FileSystem.h"

namespace eleve {

namespace {

// Bytes a field of the type takes in a record; 0 when the caller gives the size.
int FixedSizeOf(const ParadoxFieldSpec& field) {
  // There is no default label, so a value outside the listed types, for instance one cast from a
  // number, leaves the switch and reaches the throw.
  switch (field.type) {
    case ParadoxType::Alpha:
    case ParadoxType::Bytes:
    case ParadoxType::Memo:
    case ParadoxType::FormattedMemo:
    case ParadoxType::Blob:
    case ParadoxType::Ole:
    case ParadoxType::Graphic:
      return 0;
    case ParadoxType::Logical:
      return 1;
    case ParadoxType::Short:
      return 2;
    case ParadoxType::Date:
    case ParadoxType::Long:
    case ParadoxType::Time:
    case ParadoxType::AutoIncrement:
      return 4;
    case ParadoxType::Money:
    case ParadoxType::Number:
    case ParadoxType::Timestamp:
      return 8;
    // The width is the same for any number of decimals; the decimals go into the size byte
    // instead.
    case ParadoxType::Bcd:
      return 17;
  }
  throw DataError("Field '" + field.name + "' has an unknown type " + std::to_string(static_cast<int>(field.type)));
}

// Runtime pointers of the engine that wrote the header; any consistent values
// do, the engine replaces them when it loads the table.
constexpr uint32_t kPointerBase = 0x6BE0E000;

// Used to keep these types out of the key. CreateParadoxTable decides separately, by excluding
// Alpha and Bytes, which types get the 10-byte pointer; a new type of this kind must be known in
// both places.
bool IsBlobType(ParadoxType type) {
  return type == ParadoxType::Memo || type == ParadoxType::FormattedMemo || type == ParadoxType::Blob ||
         type == ParadoxType::Ole || type == ParadoxType::Graphic;
}

// The empty primary index of a new keyed table, laid out as the BDE lays out
// the .PX of a Paradox 7 table: a header block naming the key fields' types
// and the index file, then no block.
// A field as the header's field list holds it: its type and its size byte.
struct FieldDescriptor {
  ParadoxType type;
  // Not always the width in the record: a Bcd field with 4 decimals has 4 here but takes 17 bytes,
  // while a Memo of size 20 has 30 in both.
  uint8_t sizeByte;
};

// Writes the field list at the given offset of a header.
template <typename Bytes>
void WriteFieldList(Bytes& header, size_t at, const std::vector<FieldDescriptor>& fields) {
  // Two bytes per field, so the header must already reach at + 2 * fields.size().
  for (size_t i = 0; i < fields.size(); ++i) {
    header[at + 2 * i] = static_cast<uint8_t>(fields[i].type);
    header[at + 2 * i + 1] = fields[i].sizeByte;
  }
}

void CreatePrimaryIndex(const std::string& tablePath, const std::vector<FieldDescriptor>& keyDescriptors,
                        int keyLength, const ParadoxCreateOptions& options, uint8_t tableChangeCount) {
  namespace fs = std::filesystem;
  if (options.indexBlockSize < 1024 || options.indexBlockSize > 32768 || options.indexBlockSize % 1024 != 0)
    throw DataError("The index block size must be a multiple of 1024 from 1024 to 32768");
  const int numKeys = static_cast<int>(keyDescriptors.size());
  const size_t headerSize = 0x800;
  const size_t fieldInfoAt = ParadoxOffset::DataHeader;
  // The variable part follows the field list: with two key fields the list takes 4 bytes, the
  // pointer to the name the next 4, and the name area starts 8 bytes after fieldInfoAt.
  const size_t tableNamePointerAt = fieldInfoAt + 2 * numKeys;
  const size_t tableNameAt = tableNamePointerAt + 4;
  fs::path indexPath = platform::PathFromUtf8(tablePath);
  // Only the extension changes, so "orders.db" gets "orders.PX" in the same directory.
  indexPath.replace_extension(".PX");

  std::string h(headerSize, '\0');
  std::vector<uint8_t> words(headerSize, 0);
  // An index record is the key plus six bytes: a key of one Long field gives 4 + 6 = 10.
  WriteWord(&words[ParadoxOffset::RecordSize], static_cast<uint16_t>(keyLength + 6));
  WriteWord(&words[ParadoxOffset::HeaderSize], static_cast<uint16_t>(headerSize));
  words[ParadoxOffset::FileType] = 1;  // a primary index
  // Stored in units of 1024 bytes; the range checked above gives 1 to 32, which fits the byte.
  words[ParadoxOffset::MaxTableSize] = static_cast<uint8_t>(options.indexBlockSize / 1024);
  WriteWord(&words[ParadoxOffset::Reserved12], 5);
  WriteWord(&words[ParadoxOffset::IndexRootBlock], 1);  // the root, even while there is none
  WriteWord(&words[ParadoxOffset::NumFields], static_cast<uint16_t>(numKeys));
  words[ParadoxOffset::SortOrder] = static_cast<uint8_t>(options.sortOrderId);
  WriteLong(&words[ParadoxOffset::TableNamePointer], static_cast<int32_t>(kPointerBase + tableNamePointerAt));
  WriteLong(&words[ParadoxOffset::FieldInfoPointer], static_cast<int32_t>(kPointerBase + fieldInfoAt));
  words[ParadoxOffset::FileVersion] = 12;
  words[ParadoxOffset::AutoIncrement] = 2;
  // The name area is 261 bytes whatever the name's length: up to 260 bytes of name and a closing
  // zero.
  WriteWord(&words[ParadoxOffset::UsedHeaderEnd], static_cast<uint16_t>(tableNameAt + 261));
  WriteFieldList(words, fieldInfoAt, keyDescriptors);
  WriteLong(&words[tableNamePointerAt], static_cast<int32_t>(kPointerBase + tableNameAt));
  const std::string name = platform::Utf8FromPath(indexPath.filename()).substr(0, 260);
  std::copy(name.begin(), name.end(), &words[tableNameAt]);
  // The fields are set through unsigned bytes, but the index builder is given the header as a
  // string.
  std::copy(words.begin(), words.end(), h.begin());

  const std::string bytes = BuildParadoxPrimaryIndex(h, {}, tableChangeCount, static_cast<uint8_t>(options.sortOrderId));
  std::ofstream out(indexPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Tested after close, because buffered bytes may reach the disk only then; a failed open or
  // write leaves the stream failed too, so one test covers all three.
  if (!out) throw DataError("Cannot write the index " + platform::Utf8FromPath(indexPath));
}

}  // namespace

// Raises DataError for a specification that does not fit the format and for a failed write. An
// existing file at path is replaced.
void CreateParadoxTable(const std::string& path, const std::vector<ParadoxFieldSpec>& fields,
                        const ParadoxCreateOptions& options) {
  if (fields.empty() || fields.size() > 255) throw DataError("A table needs 1 to 255 fields");
  if (options.blockSize < 1024 || options.blockSize > 32768 || options.blockSize % 1024 != 0)
    throw DataError("The block size must be a multiple of 1024 from 1024 to 32768");
  const CodePage codePage(options.codePage, options.sortOrder);

  // Descriptors, names and widths run parallel to fields. Widths are kept apart from the size
  // bytes because the two differ for Bcd, and record and key lengths must add up widths.
  std::vector<FieldDescriptor> descriptors;
  std::vector<std::string> names;
  std::vector<int> widths;
  int recordSize = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    const ParadoxFieldSpec& field = fields[i];
    const int fixedSize = FixedSizeOf(field);
    // The limit counts characters, not bytes: "Größe" counts as 5 although it has 7 bytes in
    // UTF-8.
    if (field.name.empty() || Utf8CharacterCount(field.name) > 25) throw DataError("Field name '" + field.name + "' must have 1 to 25 characters");
    // Comparing with the earlier fields only is enough, since each pair meets once, when its later
    // field is reached.
    for (size_t j = 0; j < i; ++j)
      if (SameColumnName(fields[j].name, field.name)) throw DataError("Field name '" + field.name + "' appears twice");
    int sizeByte = fixedSize;
    int width = fixedSize;
    if (field.type == ParadoxType::Bcd) {
      if (field.size < 0 || field.size > 32) throw DataError("Field '" + field.name + "' needs 0 to 32 decimals");
      sizeByte = field.size;
    } else if (fixedSize == 0) {
      const bool blob = field.type != ParadoxType::Alpha && field.type != ParadoxType::Bytes;
      // With the 10 bytes added below, a blob's largest size byte is 240 + 10 = 250, so it still
      // fits in one byte.
      const int low = 1, high = blob ? 240 : 255;
      if (field.size < low || field.size > high) throw DataError("Field '" + field.name + "' has a bad size");
      sizeByte = blob ? field.size + 10 : field.size;  // blobs add their 10-byte pointer
      width = sizeByte;
    }
    descriptors.push_back({field.type, static_cast<uint8_t>(sizeByte)});
    names.push_back(codePage.FromUtf8(field.name));
    recordSize += width;
    widths.push_back(width);
  }
  // A record must fit whole into one block beside the block's own header.
  if (recordSize > options.blockSize - kParadoxBlockHeaderSize) throw DataError("The record is too long for the block size");
  if (options.keyFields < 0 || options.keyFields > static_cast<int>(fields.size()))
    throw DataError("The key must be made of the table's first fields");
  int keyLength = 0;
  // The key is the first keyFields fields in table order; a Long and an Alpha of 10 give a key
  // length of 14.
  for (int i = 0; i < options.keyFields; ++i) {
    if (IsBlobType(descriptors[i].type))
      throw DataError("Field '" + fields[i].name + "' cannot be part of the key");
    keyLength += widths[i];
  }

  const int numFields = static_cast<int>(fields.size());
  // The variable parts follow each other without gaps: field list, pointer to the table name,
  // pointers to the field names, table name, field names, field numbers, sort order name. Each
  // offset builds on the one before, so a change of one part's size moves all that follow.
  const size_t fieldInfoAt = ParadoxOffset::DataHeaderEnd;
  const size_t tableNamePointerAt = fieldInfoAt + 2 * numFields;
  const size_t namePointersAt = tableNamePointerAt + 4;
  const size_t tableNameAt = namePointersAt + 4 * numFields;
  const size_t fieldNamesAt = tableNameAt + 261;
  size_t fieldNumbersAt = fieldNamesAt;
  for (const auto& name : names) fieldNumbersAt += name.size() + 1;
  const size_t sortOrderAt = fieldNumbersAt + 2 * numFields;
  const size_t end = sortOrderAt + options.sortOrder.size() + 1;
  // Rounds up to a multiple of 0x800: an end of 0x800 stays 0x800, while 0x801 becomes 0x1000.
  const size_t headerSize = (end + 0x7FF) / 0x800 * 0x800;

  // Zero filling matters: bytes not set below stay 0, and the closing zeros of the names and the
  // sort order are never written explicitly.
  std::vector<uint8_t> h(headerSize, 0);
  WriteWord(&h[ParadoxOffset::RecordSize], static_cast<uint16_t>(recordSize));
  WriteWord(&h[ParadoxOffset::HeaderSize], static_cast<uint16_t>(headerSize));
  h[ParadoxOffset::FileType] = options.keyFields > 0 ? 0 : 2;
  WriteWord(&h[ParadoxOffset::PrimaryKeyFields], static_cast<uint16_t>(options.keyFields));
  h[ParadoxOffset::MaxTableSize] = static_cast<uint8_t>(options.blockSize / 1024);
  WriteWord(&h[ParadoxOffset::Reserved12], 3);
  WriteWord(&h[ParadoxOffset::NumFields], static_cast<uint16_t>(numFields));
  const uint8_t noPassword[4] = {0x00, 0xFF, 0x00, 0xFF};
  std::copy(noPassword, noPassword + 4, &h[ParadoxOffset::Encryption1]);
  h[ParadoxOffset::SortOrder] = static_cast<uint8_t>(options.sortOrderId);
  h[ParadoxOffset::ChangeCount1] = 1;
  // The 32-bit pointers are kPointerBase plus an offset from the start of the header, so their
  // distances match the layout.
  WriteLong(&h[ParadoxOffset::TableNamePointer], static_cast<int32_t>(kPointerBase + tableNamePointerAt));
  WriteLong(&h[ParadoxOffset::FieldInfoPointer], static_cast<int32_t>(kPointerBase + fieldInfoAt));
  h[ParadoxOffset::FileVersion] = 12;
  h[ParadoxOffset::Reserved3E] = 0x1F;
  h[ParadoxOffset::Reserved3E + 1] = 0x0F;
  WriteWord(&h[ParadoxOffset::UsedHeaderEnd], static_cast<uint16_t>(end));
  h[ParadoxOffset::Reserved56] = 0x20;
  WriteWord(&h[ParadoxOffset::FileVersion2], 0x010C);
  WriteWord(&h[ParadoxOffset::FileVersion3], 0x010C);
  WriteLong(&h[ParadoxOffset::UpdateTime], static_cast<int32_t>(std::time(nullptr)));
  // One more than the last number in the field number list: three fields are numbered 1 to 3 and
  // this holds 4.
  WriteWord(&h[ParadoxOffset::HighestFieldNumber], static_cast<uint16_t>(numFields + 1));
  // Unlike the 32-bit pointers, this one and the sort order pointer are 16-bit distances from
  // DataHeader, without kPointerBase.
  WriteWord(&h[ParadoxOffset::FieldNumbersPointer], static_cast<uint16_t>(fieldNumbersAt - ParadoxOffset::DataHeader));
  WriteWord(&h[ParadoxOffset::CodePage], static_cast<uint16_t>(options.codePage));
  WriteWord(&h[ParadoxOffset::Reserved6C], 0x0101);
  WriteWord(&h[ParadoxOffset::SortOrderPointer], static_cast<uint16_t>(sortOrderAt - ParadoxOffset::DataHeader));
  WriteWord(&h[ParadoxOffset::ChangeCount4], 1);

  WriteFieldList(h, fieldInfoAt, descriptors);
  WriteLong(&h[tableNamePointerAt], static_cast<int32_t>(kPointerBase + tableNameAt));
  // The file name alone, without its directory, in the table's code page; the cut at 260 bytes
  // leaves room for the closing zero.
  const std::string tableName = codePage.FromUtf8(platform::Utf8FromPath(platform::PathFromUtf8(path).filename())).substr(0, 260);
  std::copy(tableName.begin(), tableName.end(), &h[tableNameAt]);
  size_t at = fieldNamesAt;
  // Each step must advance by the name's length plus one, as in the sum for fieldNumbersAt: "Id"
  // and "Name" take 3 + 5 = 8 bytes, and the field numbers start right after them.
  for (int i = 0; i < numFields; ++i) {
    WriteLong(&h[namePointersAt + 4 * i], static_cast<int32_t>(kPointerBase + at));
    std::copy(names[i].begin(), names[i].end(), &h[at]);
    at += names[i].size() + 1;
  }
  for (int i = 0; i < numFields; ++i) WriteWord(&h[fieldNumbersAt + 2 * i], static_cast<uint16_t>(i + 1));
  std::copy(options.sortOrder.begin(), options.sortOrder.end(), &h[sortOrderAt]);

  std::ofstream out(platform::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
  out.close();
  if (!out) throw DataError("Cannot write the table " + path);
  // The index receives the same change count as the table header, so both files start out
  // agreeing.
  if (options.keyFields > 0)
    CreatePrimaryIndex(path, std::vector<FieldDescriptor>(descriptors.begin(), descriptors.begin() + options.keyFields),
                       keyLength, options, h[ParadoxOffset::ChangeCount1]);
}

}  // namespace eleve
