#pragma once
// Text of the pedagogy database: turns the bytes of a text column into UTF-8
// by the column's character set.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/CodePageText.h"

namespace eleve {

// Firebird's numbers of the character sets handled specially.
inline constexpr unsigned kFirebirdCharsetNone = 0;
inline constexpr unsigned kFirebirdCharsetOctets = 1;
inline constexpr unsigned kFirebirdCharsetUnicodeFss = 3;
inline constexpr unsigned kFirebirdCharsetUtf8 = 4;

// Decodes column text by character set id. Columns in NONE (the legacy case,
// and OCTETS) hold windows-1256 bytes; UTF8 and UNICODE_FSS are UTF-8; other
// sets go through the system's code page of the same characters. Keeps one
// converter per set; windows-1256 bytes are turned into UTF-8 through a table
// made once from the system's own answers, since every student read decodes
// a dozen texts.
class FirebirdTextDecoder {
 public:
  std::string Decode(unsigned charsetId, std::string_view bytes);

 private:
  const platform::CodePageText& Converter(unsigned key, int codePage);
  std::string Convert(unsigned key, int codePage, std::string_view bytes);
  void MakeWindows1256Table();

  std::map<unsigned, std::unique_ptr<platform::CodePageText>> converters_;
  bool tableMade_ = false;
  std::array<std::string, 128> upperHalf_;  // UTF-8 of bytes 0x80..0xFF; empty: the page lacks the byte
};

// The code page (as Windows numbers them) of a Firebird character set id, or
// 0 when unknown.
int FirebirdCharsetCodePage(unsigned charsetId);

}  // namespace eleve
