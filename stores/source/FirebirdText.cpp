/*
 * Turns column bytes into UTF-8, choosing the way by character set number. Pure ASCII is returned
 * as it is, sets 0 and 1 go byte by byte through a table built on first use, and other sets go
 * through a converter for their code page. Converters and table are filled in lazily by Decode
 * without a lock, so one decoder must not be shared between threads unguarded.
 */
#include "source/FirebirdText.h"

#include <memory>

#include "common/DataError.h"

namespace eleve {

// Several sets share a page, such as 50 and 52 on 1251. Sets 0 and 1 are not listed and give 0;
// Decode handles them before it asks here.
int FirebirdCharsetCodePage(unsigned id) {
  switch (id) {
    case 2: return 20127;
    case 3: return 65001;
    case 4: return 65001;
    case 5: return 932;
    case 6: return 20932;
    case 9: return 737;
    case 10: return 437;
    case 11: return 850;
    case 12: return 865;
    case 13: return 860;
    case 14: return 863;
    case 15: return 775;
    case 16: return 858;
    case 17: return 862;
    case 18: return 864;
    case 21: return 28591;
    case 22: return 28592;
    case 23: return 28593;
    case 34: return 28594;
    case 35: return 28595;
    case 36: return 28596;
    case 37: return 28597;
    case 38: return 28598;
    case 39: return 28599;
    case 40: return 28603;
    case 44: return 51949;
    case 45: return 852;
    case 46: return 857;
    case 47: return 861;
    case 48: return 866;
    case 49: return 869;
    case 50: return 1251;
    case 51: return 1250;
    case 52: return 1251;
    case 53: return 1252;
    case 54: return 1253;
    case 55: return 1254;
    case 56: return 950;
    case 57: return 936;
    case 58: return 1255;
    case 59: return 1256;
    case 60: return 1257;
    case 63: return 20866;
    case 64: return 21866;
    case 65: return 1258;
    case 66: return 874;
    case 67: return 936;
    case 68: return 932;
    case 69: return 54936;
    default: return 0;
  }
}

namespace {
constexpr int kWindows1256 = 1256;
}  // namespace

// The page matters only when a key is first opened, so a key must come with the same page each
// time. If opening fails the entry stays empty, and the next call tries again.
const platform::CodePageText& FirebirdTextDecoder::Converter(unsigned key, int codePage) {
  auto& converter = converters_[key];
  if (!converter) converter = platform::CodePageText::Open(codePage);
  if (!converter) throw DataError("No text conversion from code page " + std::to_string(codePage) + " to UTF-8");
  return *converter;
}

std::string FirebirdTextDecoder::Convert(unsigned key, int codePage, std::string_view bytes) {
  std::string out;
  if (Converter(key, codePage).ToUtf8(bytes, out)) return out;
  // The first byte the page refuses, for the message.
  size_t at = 0;
  // Tries ever longer prefixes, a cost paid only on failure. In a one-byte page with a bad third
  // byte, lengths 1 and 2 convert and length 3 does not, so the message says byte 2, counted from
  // zero.
  for (std::string piece; at < bytes.size(); ++at) {
    piece.clear();
    if (!Converter(key, codePage).ToUtf8(bytes.substr(0, at + 1), piece)) break;
  }
  throw DataError("The text of a text column cannot be converted (byte " + std::to_string(at) + ")");
}

// Byte 0xC7 goes to slot 71. The result of each conversion is not checked here, because Decode
// takes an empty slot as the sign of a byte without a character.
void FirebirdTextDecoder::MakeWindows1256Table() {
  const platform::CodePageText& page = Converter(kFirebirdCharsetNone, kWindows1256);
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char c = static_cast<char>(byte);
    upperHalf_[byte - 0x80].clear();
    page.ToUtf8(std::string_view(&c, 1), upperHalf_[byte - 0x80]);
  }
  tableMade_ = true;
}

std::string FirebirdTextDecoder::Decode(unsigned charsetId, std::string_view bytes) {
  // Plain ASCII reads the same in every set this program meets.
  bool ascii = true;
  for (unsigned char c : bytes) {
    if (c >= 0x80) { ascii = false; break; }
  }
  // Returning here also means that an unknown character set number raises an error only for text
  // with a byte of 0x80 or above.
  if (ascii) return std::string(bytes);
  if (charsetId == kFirebirdCharsetNone || charsetId == kFirebirdCharsetOctets) {
    if (!tableMade_) MakeWindows1256Table();
    std::string out;
    // Room for two bytes per character, only a first guess: the string still grows if characters
    // need three.
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
      const auto code = static_cast<unsigned char>(byte);
      if (code < 0x80) {
        out.push_back(byte);
        continue;
      }
      const std::string& utf8 = upperHalf_[code - 0x80];
      // A byte the page lacks: the whole text through the converter, which names it.
      if (utf8.empty()) return Convert(kFirebirdCharsetNone, kWindows1256, bytes);
      out += utf8;
    }
    return out;
  }
  const int codePage = FirebirdCharsetCodePage(charsetId);
  if (codePage == 0) throw DataError("Unknown character set number " + std::to_string(charsetId));
  return Convert(charsetId, codePage, bytes);
}

}  // namespace eleve
