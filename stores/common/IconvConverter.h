#pragma once
// One iconv conversion between two character sets, closed with its object:
// whole texts that must convert, or single characters that may be refused.

#include <iconv.h>

#include <array>
#include <string>
#include <string_view>

namespace eleve {

class IconvConverter {
 public:
  // Opens the conversion; DataError when iconv knows no conversion between them.
  IconvConverter(const std::string& to, const std::string& from);
  ~IconvConverter();
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  // Converts all of `in`; bytes that cannot be converted raise DataError
  // with `what` naming the value.
  std::string Convert(std::string_view in, std::string_view what);

  // Appends the conversion of one short piece (a character, at most 16 bytes
  // converted) to out; false, out unchanged, when iconv refuses the piece.
  bool ConvertPiece(std::string_view in, std::string& out);

 private:
  iconv_t cd_;
};

// UTF-8 of each byte 0x80..0xFF of a single-byte character set, asked of iconv
// once (toUtf8 converts from that set into UTF-8); empty where iconv refuses
// the byte. With it a text decodes without an iconv call per character.
std::array<std::string, 128> SingleByteUpperHalf(IconvConverter& toUtf8);

}  // namespace eleve
