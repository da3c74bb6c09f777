#include "source/FirebirdText.h"

#include <memory>

#include "common/DataError.h"

namespace eleve {

const char* FirebirdCharsetIconvName(unsigned id) {
  switch (id) {
    case 2: return "ASCII";
    case 3: case 4: return "UTF-8";
    case 5: return "SHIFT_JIS";
    case 6: return "EUC-JP";
    case 9: return "CP737";
    case 10: return "CP437";
    case 11: return "CP850";
    case 12: return "CP865";
    case 13: return "CP860";
    case 14: return "CP863";
    case 15: return "CP775";
    case 16: return "CP858";
    case 17: return "CP862";
    case 18: return "CP864";
    case 21: return "ISO-8859-1";
    case 22: return "ISO-8859-2";
    case 23: return "ISO-8859-3";
    case 34: return "ISO-8859-4";
    case 35: return "ISO-8859-5";
    case 36: return "ISO-8859-6";
    case 37: return "ISO-8859-7";
    case 38: return "ISO-8859-8";
    case 39: return "ISO-8859-9";
    case 40: return "ISO-8859-13";
    case 44: return "EUC-KR";
    case 45: return "CP852";
    case 46: return "CP857";
    case 47: return "CP861";
    case 48: return "CP866";
    case 49: return "CP869";
    case 50: return "CP1251";
    case 51: return "CP1250";
    case 52: return "CP1251";
    case 53: return "CP1252";
    case 54: return "CP1253";
    case 55: return "CP1254";
    case 56: return "BIG5";
    case 57: return "GB2312";
    case 58: return "CP1255";
    case 59: return "CP1256";
    case 60: return "CP1257";
    case 63: return "KOI8-R";
    case 64: return "KOI8-U";
    case 65: return "CP1258";
    case 66: return "TIS-620";
    case 67: return "GBK";
    case 68: return "CP932";
    case 69: return "GB18030";
    default: return nullptr;
  }
}

IconvConverter& FirebirdTextDecoder::Converter(unsigned key, const char* from) {
  auto& converter = converters_[key];
  if (!converter) converter = std::make_unique<IconvConverter>("UTF-8", from);
  return *converter;
}

void FirebirdTextDecoder::MakeWindows1256Table() {
  upperHalf_ = SingleByteUpperHalf(Converter(kFirebirdCharsetNone, "CP1256"));
  tableMade_ = true;
}

std::string FirebirdTextDecoder::Decode(unsigned charsetId, std::string_view bytes) {
  // Plain ASCII reads the same in every set this program meets.
  bool ascii = true;
  for (unsigned char c : bytes) {
    if (c >= 0x80) { ascii = false; break; }
  }
  if (ascii) return std::string(bytes);
  if (charsetId == kFirebirdCharsetNone || charsetId == kFirebirdCharsetOctets) {
    if (!tableMade_) MakeWindows1256Table();
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
      const auto code = static_cast<unsigned char>(byte);
      if (code < 0x80) {
        out.push_back(byte);
        continue;
      }
      const std::string& utf8 = upperHalf_[code - 0x80];
      // A byte iconv refuses: the whole text through iconv, which names it.
      if (utf8.empty()) return Converter(kFirebirdCharsetNone, "CP1256").Convert(bytes, "a text column");
      out += utf8;
    }
    return out;
  }
  const char* from = FirebirdCharsetIconvName(charsetId);
  if (from == nullptr) throw DataError("Unknown character set number " + std::to_string(charsetId));
  return Converter(charsetId, from).Convert(bytes, "a text column");
}

}  // namespace eleve
