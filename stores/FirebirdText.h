#pragma once
// Text of the pedagogy database: turns the bytes of a text column into UTF-8
// by the column's character set, and UTF-8 into the legacy windows-1256 bytes.

#include <iconv.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

// Firebird's numbers of the character sets handled specially.
inline constexpr unsigned kFirebirdCharsetNone = 0;
inline constexpr unsigned kFirebirdCharsetOctets = 1;
inline constexpr unsigned kFirebirdCharsetUnicodeFss = 3;
inline constexpr unsigned kFirebirdCharsetUtf8 = 4;

// One iconv conversion, closed on destruction.
class IconvConverter {
 public:
  IconvConverter(const char* to, const char* from);  // raises DataError when unknown
  ~IconvConverter();
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;
  // Converts all of `in`; bytes that cannot be converted raise DataError
  // with `what` naming the value.
  std::string Convert(std::string_view in, std::string_view what);

 private:
  iconv_t cd_;
};

// Decodes column text by character set id. Columns in NONE (the legacy case,
// and OCTETS) hold windows-1256 bytes; UTF8 and UNICODE_FSS are UTF-8; other
// sets go through iconv under their usual names. Keeps one converter per set.
class FirebirdTextDecoder {
 public:
  std::string Decode(unsigned charsetId, std::string_view bytes);

 private:
  std::map<unsigned, std::unique_ptr<IconvConverter>> converters_;
};

// The iconv name of a Firebird character set id, or nullptr when unknown.
const char* FirebirdCharsetIconvName(unsigned charsetId);

// UTF-8 text as windows-1256 bytes; DataError for characters that code page lacks.
std::string Utf8ToWindows1256(std::string_view utf8);
