#include "CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <unordered_map>

#include "DataError.h"

namespace {

// The iconv name of a code page number, or empty when we know none.
std::string CharsetOf(int number, std::string_view sortOrder) {
  if (number == 0) {
    // Tables made without a global code page name their character set only
    // through the sort order.
    if (sortOrder.starts_with("BLROM")) return "HP-ROMAN8";
    return "CP437";
  }
  return "CP" + std::to_string(number);
}

// One iconv conversion descriptor, closed with its owner.
class IconvHandle {
 public:
  IconvHandle(const std::string& to, const std::string& from)
      : handle_(iconv_open(to.c_str(), from.c_str())) {}
  ~IconvHandle() {
    if (Valid()) iconv_close(handle_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return handle_; }

 private:
  iconv_t handle_;
};

// Length of the UTF-8 sequence that starts with byte lead (1 for a stray byte).
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// Converts one piece; returns false when iconv refused it.
bool ConvertPiece(iconv_t handle, std::string_view in, std::string& out) {
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  char buffer[16];
  char* source = const_cast<char*>(in.data());
  size_t sourceLeft = in.size();
  char* target = buffer;
  size_t targetLeft = sizeof buffer;
  if (iconv(handle, &source, &sourceLeft, &target, &targetLeft) == static_cast<size_t>(-1)) return false;
  if (iconv(handle, nullptr, nullptr, &target, &targetLeft) == static_cast<size_t>(-1)) return false;
  out.append(buffer, target);
  return true;
}

}  // namespace

// The conversions of one code page. Single-byte code pages are turned into
// two tables once (byte to UTF-8 and UTF-8 sequence to byte), so converting a
// record costs no iconv call; the double-byte Far East code pages go through
// iconv character by character.
struct CodePage::Converters {
  IconvHandle toTable;
  IconvHandle toUtf8;
  bool singleByte = true;
  std::array<std::string, 128> upperHalf;           // UTF-8 of bytes 0x80..0xFF
  std::unordered_map<std::string, char> fromUtf8;  // UTF-8 sequence -> byte

  explicit Converters(const std::string& charset) : toTable(charset, "UTF-8"), toUtf8("UTF-8", charset) {}
};

CodePage::CodePage(int number, std::string_view sortOrder)
    : number_(number), charset_(CharsetOf(number, sortOrder)) {
  converters_ = std::make_unique<Converters>(charset_);
  if (!converters_->toTable.Valid() || !converters_->toUtf8.Valid())
    throw DataError("Code page " + std::to_string(number) + " of the table is not supported");
  converters_->singleByte = number != 932 && number != 936 && number != 949 && number != 950;
  if (!converters_->singleByte) return;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char c = static_cast<char>(byte);
    std::string utf8;
    if (!ConvertPiece(converters_->toUtf8.Get(), std::string_view(&c, 1), utf8)) continue;
    converters_->fromUtf8.emplace(utf8, c);
    converters_->upperHalf[byte - 0x80] = std::move(utf8);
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
    size_t length = std::min(Utf8Length(lead), text.size() - i);
    const std::string_view piece = text.substr(i, length);
    if (converters_->singleByte) {
      const auto found = converters_->fromUtf8.find(std::string(piece));
      out.push_back(found == converters_->fromUtf8.end() ? '?' : found->second);
    } else if (!ConvertPiece(converters_->toTable.Get(), piece, out)) {
      out.push_back('?');
    }
    i += length;
  }
  return out;
}

std::string CodePage::ToUtf8(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size() * 2);
  if (!converters_->singleByte) {
    std::string whole;
    size_t i = 0;
    while (i < bytes.size()) {  // a lead byte and its trail byte, or one ASCII byte
      const size_t length = static_cast<unsigned char>(bytes[i]) < 0x80 ? 1 : std::min<size_t>(2, bytes.size() - i);
      if (!ConvertPiece(converters_->toUtf8.Get(), bytes.substr(i, length), whole)) whole += "\xEF\xBF\xBD";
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
