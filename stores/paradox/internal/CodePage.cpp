#include "paradox/internal/CodePage.h"

#include <algorithm>
#include <array>
#include <functional>
#include <unordered_map>

#include "common/DataError.h"
#include "common/Utf8.h"
#include "platform/CodePageText.h"

namespace eleve {

namespace {

// The system's code page behind a table's number. Tables made without a
// global code page name their character set only through the sort order:
// HP Roman-8 for the BLROM orders (a table of our own, kHpRoman8, since
// Windows has no such page), else DOS 437.
constexpr int kHpRoman8Page = -1;
int SystemPageOf(int number, std::string_view sortOrder) {
  if (number == 0) return sortOrder.starts_with("BLROM") ? kHpRoman8Page : 437;
  return number == 720 ? 437 : number;  // DOS 720: 437 with the differences below
}

std::string Utf8Of(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return out;
}

// DOS code page 720 (Arabic), which glibc does not know (a table of our own on
// both systems, so that both give the same bytes): the characters that
// differ from code page 437, by byte from 0x80; 0 where the byte is undefined.
// The line-drawing and symbol bytes are those of code page 437.
constexpr char32_t kDos720Differences[] = {
    /* 80 */ 0, 0, 0x00E9, 0x00E2, 0, 0x00E0, 0, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0, 0, 0,
    /* 90 */ 0, 0x0651, 0x0652, 0x00F4, 0x00A4, 0x0640, 0x00FB, 0x00F9, 0x0621, 0x0622, 0x0623, 0x0624, 0x00A3, 0x0625, 0x0626, 0x0627,
    /* A0 */ 0x0628, 0x0629, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F, 0x0630, 0x0631, 0x0632, 0x0633, 0x0634, 0x0635, 0x00AB, 0x00BB,
};
constexpr char32_t kDos720Letters[] = {  // from 0xE0
    0x0636, 0x0637, 0x0638, 0x0639, 0x063A, 0x0641, 0x00B5, 0x0642, 0x0643, 0x0644, 0x0645, 0x0646, 0x0647, 0x0648, 0x0649, 0x064A,
    0x2261, 0x064B, 0x064C, 0x064D, 0x064E, 0x064F, 0x0650,
};

// HP Roman-8 from byte 0x80; 0 where the byte is undefined.
constexpr char32_t kHpRoman8[] = {
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087, 0x0088, 0x0089, 0x008A, 0x008B, 0x008C, 0x008D, 0x008E, 0x008F,
    0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097, 0x0098, 0x0099, 0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F,
    0x00A0, 0x00C0, 0x00C2, 0x00C8, 0x00CA, 0x00CB, 0x00CE, 0x00CF, 0x00B4, 0x02CB, 0x02C6, 0x00A8, 0x02DC, 0x00D9, 0x00DB, 0x20A4,
    0x00AF, 0x00DD, 0x00FD, 0x00B0, 0x00C7, 0x00E7, 0x00D1, 0x00F1, 0x00A1, 0x00BF, 0x00A4, 0x00A3, 0x00A5, 0x00A7, 0x0192, 0x00A2,
    0x00E2, 0x00EA, 0x00F4, 0x00FB, 0x00E1, 0x00E9, 0x00F3, 0x00FA, 0x00E0, 0x00E8, 0x00F2, 0x00F9, 0x00E4, 0x00EB, 0x00F6, 0x00FC,
    0x00C5, 0x00EE, 0x00D8, 0x00C6, 0x00E5, 0x00ED, 0x00F8, 0x00E6, 0x00C4, 0x00EC, 0x00D6, 0x00DC, 0x00C9, 0x00EF, 0x00DF, 0x00D4,
    0x00C1, 0x00C3, 0x00E3, 0x00D0, 0x00F0, 0x00CD, 0x00CC, 0x00D3, 0x00D2, 0x00D5, 0x00F5, 0x0160, 0x0161, 0x00DA, 0x0178, 0x00FF,
    0x00DE, 0x00FE, 0x00B7, 0x00B5, 0x00B6, 0x00BE, 0x2014, 0x00BC, 0x00BD, 0x00AA, 0x00BA, 0x00AB, 0x25A0, 0x00BB, 0x00B1, 0,
};

// Arabic letters U+0621..U+064A and the first of their presentation forms
// (isolated, then final, initial and medial follow it); 0 for no letter.
// DOS Arabic code pages such as 864 hold only presentation forms, so a letter
// they lack is written as one of its forms.
constexpr char32_t kArabicForms[] = {
    0xFE80, 0xFE81, 0xFE83, 0xFE85, 0xFE87, 0xFE89, 0xFE8D, 0xFE8F, 0xFE93, 0xFE95, 0xFE99, 0xFE9D, 0xFEA1, 0xFEA5,
    0xFEA9, 0xFEAB, 0xFEAD, 0xFEAF, 0xFEB1, 0xFEB5, 0xFEB9, 0xFEBD, 0xFEC1, 0xFEC5, 0xFEC9, 0xFECD, 0,      0,
    0,      0,      0,      0,      0xFED1, 0xFED5, 0xFED9, 0xFEDD, 0xFEE1, 0xFEE5, 0xFEE9, 0xFEED, 0xFEEF, 0xFEF1,
};

// The code point of one UTF-8 sequence of two or three bytes (0 otherwise).
char32_t CodePointOf(std::string_view utf8) {
  if (utf8.size() == 2) return (char32_t(utf8[0] & 0x1F) << 6) | (utf8[1] & 0x3F);
  if (utf8.size() == 3) return (char32_t(utf8[0] & 0x0F) << 12) | (char32_t(utf8[1] & 0x3F) << 6) | (utf8[2] & 0x3F);
  return 0;
}

// The ASCII digit of an Arabic-Indic (U+0660..U+0669) or Eastern
// Arabic-Indic (U+06F0..U+06F9) digit, 0 for any other character. A code page
// that lacks those digits gets the ASCII digits of the same value: a number
// typed in either set of digits stays that number.
char AsciiDigitOf(char32_t code) {
  if (code >= 0x0660 && code <= 0x0669) return static_cast<char>('0' + (code - 0x0660));
  if (code >= 0x06F0 && code <= 0x06F9) return static_cast<char>('0' + (code - 0x06F0));
  return 0;
}

}  // namespace

// The conversions of one code page. Single-byte code pages are turned into
// two tables once (byte to UTF-8 and UTF-8 sequence to byte), so converting a
// record costs no call to the system; the double-byte Far East code pages go
// through the system character by character.
struct CodePage::Converters {
  std::unique_ptr<platform::CodePageText> system;  // none for a page of our own
  bool singleByte = true;
  std::array<std::string, 128> upperHalf;           // UTF-8 of bytes 0x80..0xFF
  // UTF-8 sequence -> byte, looked up without making a string per character.
  struct SequenceHash {
    using is_transparent = void;
    size_t operator()(std::string_view sequence) const { return std::hash<std::string_view>{}(sequence); }
  };
  std::unordered_map<std::string, char, SequenceHash, std::equal_to<>> fromUtf8;
};

CodePage::CodePage(int number, std::string_view sortOrder)
    : number_(number), charset_(std::to_string(number)) {
  const int page = SystemPageOf(number, sortOrder);
  converters_ = std::make_unique<Converters>();
  if (page != kHpRoman8Page) {
    converters_->system = platform::CodePageText::Open(page);
    if (!converters_->system) throw DataError("Code page " + std::to_string(number) + " of the table is not supported");
  } else {
    charset_ = "HP-ROMAN8";
  }
  converters_->singleByte = number != 932 && number != 936 && number != 949 && number != 950;
  if (!converters_->singleByte) return;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string& utf8 = converters_->upperHalf[byte - 0x80];
    if (page == kHpRoman8Page) {
      const char32_t code = kHpRoman8[byte - 0x80];
      if (code != 0) utf8 = Utf8Of(code);
    } else if (number == 720 && byte < 0xB0) {
      const char32_t code = kDos720Differences[byte - 0x80];
      if (code != 0) utf8 = Utf8Of(code);
    } else if (number == 720 && byte >= 0xE0 && byte < 0xF7) {
      utf8 = Utf8Of(kDos720Letters[byte - 0xE0]);
    } else {
      const char c = static_cast<char>(byte);
      converters_->system->ToUtf8(std::string_view(&c, 1), utf8);
    }
    if (!utf8.empty()) converters_->fromUtf8.emplace(utf8, static_cast<char>(byte));
  }
}

CodePage::~CodePage() = default;
CodePage::CodePage(CodePage&&) noexcept = default;
CodePage& CodePage::operator=(CodePage&&) noexcept = default;

std::string CodePage::FromUtf8(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {  // every code page here keeps ASCII as it is
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    size_t length = std::min(Utf8SequenceLength(lead), text.size() - i);
    const std::string_view piece = text.substr(i, length);
    if (converters_->singleByte) {
      out.push_back(SingleByteOf(piece));
    } else if (!converters_->system->FromUtf8(piece, out)) {
      const char digit = AsciiDigitOf(CodePointOf(piece));
      out.push_back(digit != 0 ? digit : '?');
    }
    i += length;
  }
  return out;
}

char CodePage::SingleByteOf(std::string_view utf8) const {
  const auto& table = converters_->fromUtf8;
  if (const auto found = table.find(utf8); found != table.end()) return found->second;
  const char32_t code = CodePointOf(utf8);
  if (const char digit = AsciiDigitOf(code); digit != 0) return digit;
  if (code >= 0x0621 && code <= 0x064A) {
    if (const char32_t first = kArabicForms[code - 0x0621]; first != 0) {
      const int forms = code == 0x0621 ? 1 : (code <= 0x0625 || code == 0x0627 || code == 0x0629 || (code >= 0x062F && code <= 0x0632) ||
                                              code == 0x0648 || code == 0x0649) ? 2 : 4;
      for (int i = 0; i < forms; ++i)
        if (const auto found = table.find(Utf8Of(first + i)); found != table.end()) return found->second;
    }
  }
  return '?';
}

std::string CodePage::ToUtf8(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size() * 2);
  if (!converters_->singleByte) {
    std::string whole;
    size_t i = 0;
    while (i < bytes.size()) {  // a lead byte and its trail byte, or one ASCII byte
      const size_t length = static_cast<unsigned char>(bytes[i]) < 0x80 ? 1 : std::min<size_t>(2, bytes.size() - i);
      if (!converters_->system->ToUtf8(bytes.substr(i, length), whole)) whole += "\xEF\xBF\xBD";
      i += length;
    }
    return whole;
  }
  for (char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      out.push_back(byte);
    } else {
      const std::string& utf8 = converters_->upperHalf[code - 0x80];
      out += utf8.empty() ? std::string("\xEF\xBF\xBD") : utf8;
    }
  }
  return out;
}

}  // namespace eleve
