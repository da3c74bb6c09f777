#pragma once
// Text of the pedagogy database: turns the bytes of a text column into UTF-8
// by the column's character set.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "common/IconvConverter.h"

namespace eleve {

// Firebird's numbers of the character sets handled specially.
inline constexpr unsigned kFirebirdCharsetNone = 0;
inline constexpr unsigned kFirebirdCharsetOctets = 1;
inline constexpr unsigned kFirebirdCharsetUnicodeFss = 3;
inline constexpr unsigned kFirebirdCharsetUtf8 = 4;

// Decodes column text by character set id. Columns in NONE (the legacy case,
// and OCTETS) hold windows-1256 bytes; UTF8 and UNICODE_FSS are UTF-8; other
// sets go through iconv under their usual names. Keeps one converter per set;
// windows-1256 bytes are turned into UTF-8 through a table made once from
// iconv's own answers, since every student read decodes a dozen texts.
class FirebirdTextDecoder {
 public:
  std::string Decode(unsigned charsetId, std::string_view bytes);

 private:
  IconvConverter& Converter(unsigned key, const char* from);
  void MakeWindows1256Table();

  std::map<unsigned, std::unique_ptr<IconvConverter>> converters_;
  bool tableMade_ = false;
  std::array<std::string, 128> upperHalf_;  // UTF-8 of bytes 0x80..0xFF; empty: iconv refuses the byte
};

// The iconv name of a Firebird character set id, or nullptr when unknown.
const char* FirebirdCharsetIconvName(unsigned charsetId);

}  // namespace eleve
