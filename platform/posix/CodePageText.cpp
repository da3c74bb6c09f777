#include "platform/CodePageText.h"

#include <iconv.h>

#include <string>

namespace eleve::platform {

namespace {

// iconv's name of a code page by its Windows number.
std::string IconvName(int codePage) {
  switch (codePage) {
    case 65001: return "UTF-8";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 20932: return "EUC-JP";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    case 28603: return "ISO-8859-13";
    case 28605: return "ISO-8859-15";
    default: break;
  }
  if (codePage >= 28591 && codePage <= 28599) return "ISO-8859-" + std::to_string(codePage - 28590);
  return "CP" + std::to_string(codePage);
}

// One iconv conversion, closed with its object.
class Conversion {
 public:
  Conversion(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Conversion() {
    if (Valid()) iconv_close(cd_);
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  bool Convert(std::string_view in, std::string& out) const {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    const size_t kept = out.size();
    out.resize(kept + in.size() * 4 + 16);
    char* source = const_cast<char*>(in.data());
    size_t sourceLeft = in.size();
    char* target = out.data() + kept;
    size_t targetLeft = out.size() - kept;
    if (iconv(cd_, &source, &sourceLeft, &target, &targetLeft) == static_cast<size_t>(-1) ||
        iconv(cd_, nullptr, nullptr, &target, &targetLeft) == static_cast<size_t>(-1)) {
      out.resize(kept);
      return false;
    }
    out.resize(out.size() - targetLeft);
    return true;
  }

 private:
  iconv_t cd_;
};

class IconvCodePage : public CodePageText {
 public:
  explicit IconvCodePage(int codePage)
      : codePage_(codePage), toUtf8_("UTF-8", IconvName(codePage)), fromUtf8_(IconvName(codePage), "UTF-8") {}
  bool Valid() const { return toUtf8_.Valid() && fromUtf8_.Valid(); }

  bool ToUtf8(std::string_view bytes, std::string& out) const override {
    if (codePage_ != 864 || bytes.find('%') == std::string_view::npos) return toUtf8_.Convert(bytes, out);
    // glibc reads DOS 864's 0x25 as the Arabic percent sign; Windows, and
    // every other page here, keep ASCII as it is: so do we.
    const size_t kept = out.size();
    size_t start = 0;
    for (size_t at = bytes.find('%'); ; at = bytes.find('%', start)) {
      const size_t end = at == std::string_view::npos ? bytes.size() : at;
      if (!toUtf8_.Convert(bytes.substr(start, end - start), out)) {
        out.resize(kept);
        return false;
      }
      if (at == std::string_view::npos) return true;
      out.push_back('%');
      start = at + 1;
    }
  }

  bool FromUtf8(std::string_view utf8, std::string& out) const override {
    if (codePage_ == 864 && utf8 == "\xD9\xAA") return false;  // the Arabic percent sign: see ToUtf8
    return fromUtf8_.Convert(utf8, out);
  }

 private:
  int codePage_;
  Conversion toUtf8_;
  Conversion fromUtf8_;
};

}  // namespace

std::unique_ptr<CodePageText> CodePageText::Open(int codePage) {
  auto page = std::make_unique<IconvCodePage>(codePage);
  if (!page->Valid()) return nullptr;
  return page;
}

}  // namespace eleve::platform
