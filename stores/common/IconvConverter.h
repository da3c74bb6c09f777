#pragma once
// One iconv conversion between two character sets, closed with its object:
// whole texts that must convert, or single characters that may be refused.

#include <iconv.h>

#include <string>
#include <string_view>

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
