#include "platform/CodePageText.h"

#include <iconv.h>

#include <string>
#include <vector>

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

// Where glibc and Windows read a byte of a page differently, both systems
// give one answer: DOS 864 keeps '%' as every other page keeps ASCII (glibc
// reads the Arabic percent sign, which then has no byte); windows-1255's 0xCA
// is the Hebrew holam haser for vav, as Windows reads it (glibc leaves the
// byte undefined).
struct Override {
  int codePage;
  char byte;
  const char* utf8;
  const char* refused;  // glibc's own reading of the byte, which no byte gives now; or nullptr
};
constexpr Override kOverrides[] = {
    {864, '%', "%", "\xD9\xAA"},
    {1255, '\xCA', "\xD6\xBA", nullptr},
};

class IconvCodePage : public CodePageText {
 public:
  explicit IconvCodePage(int codePage)
      : toUtf8_("UTF-8", IconvName(codePage)), fromUtf8_(IconvName(codePage), "UTF-8") {
    for (const Override& o : kOverrides)
      if (o.codePage == codePage) overrides_.push_back(&o);
  }
  bool Valid() const { return toUtf8_.Valid() && fromUtf8_.Valid(); }

  bool ToUtf8(std::string_view bytes, std::string& out) const override {
    const size_t kept = out.size();
    size_t start = 0;
    for (size_t i = 0; i <= bytes.size(); ++i) {
      const Override* o = i < bytes.size() ? Find(bytes[i]) : nullptr;
      if (i < bytes.size() && o == nullptr) continue;
      if (!toUtf8_.Convert(bytes.substr(start, i - start), out)) {
        out.resize(kept);
        return false;
      }
      if (o != nullptr) out += o->utf8;
      start = i + 1;
    }
    return true;
  }

  bool FromUtf8(std::string_view utf8, std::string& out) const override {
    const size_t kept = out.size();
    size_t start = 0;
    for (size_t i = 0; i <= utf8.size();) {
      const Override* o = nullptr;
      for (const Override* candidate : overrides_) {
        if (utf8.substr(i).starts_with(candidate->utf8)) o = candidate;
        if (candidate->refused != nullptr && utf8.substr(i).starts_with(candidate->refused)) {
          out.resize(kept);
          return false;
        }
      }
      if (i < utf8.size() && o == nullptr) {
        ++i;
        continue;
      }
      if (!fromUtf8_.Convert(utf8.substr(start, i - start), out)) {
        out.resize(kept);
        return false;
      }
      if (o == nullptr) break;
      out.push_back(o->byte);
      i += std::string_view(o->utf8).size();
      start = i;
    }
    return true;
  }

 private:
  const Override* Find(char byte) const {
    for (const Override* o : overrides_)
      if (o->byte == byte) return o;
    return nullptr;
  }

  Conversion toUtf8_;
  Conversion fromUtf8_;
  std::vector<const Override*> overrides_;
};

}  // namespace

std::unique_ptr<CodePageText> CodePageText::Open(int codePage) {
  auto page = std::make_unique<IconvCodePage>(codePage);
  if (!page->Valid()) return nullptr;
  return page;
}

}  // namespace eleve::platform
