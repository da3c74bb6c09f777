#include "platform/CodePageText.h"

#include <windows.h>

namespace eleve::platform {

namespace {

// Code pages whose conversions take no flags (the conversion functions
// refuse MB_ERR_INVALID_CHARS' partner WC_NO_BEST_FIT_CHARS and the default
// character for them).
bool TakesNoFlags(int codePage) {
  return codePage == 65001 || codePage == 54936 || (codePage >= 50220 && codePage <= 50229) || codePage == 52936 ||
         (codePage >= 57002 && codePage <= 57011);
}

// Where Windows and glibc disagree on a byte of a single-byte page, both
// systems give the same answer. Windows reads the bytes that windows-1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D), and some of other pages, as
// C1 control characters or private-use characters, as a way to carry any
// byte through; glibc calls them undefined, as the code pages' own tables
// do. We follow the tables: such a byte has no character, and no character
// is written as it.
bool IsStandIn(wchar_t c) { return (c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF); }

class WindowsCodePage : public CodePageText {
 public:
  WindowsCodePage(int codePage, bool singleByte) : codePage_(codePage), singleByte_(singleByte) {}

  bool ToUtf8(std::string_view bytes, std::string& out) const override {
    if (bytes.empty()) return true;
    const DWORD flags = TakesNoFlags(codePage_) && codePage_ != 65001 && codePage_ != 54936 ? 0 : MB_ERR_INVALID_CHARS;
    const int length = MultiByteToWideChar(static_cast<UINT>(codePage_), flags, bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0) return false;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(static_cast<UINT>(codePage_), flags, bytes.data(), static_cast<int>(bytes.size()),
                        wide.data(), length);
    if (singleByte_) {
      for (size_t i = 0; i < wide.size() && i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80 && IsStandIn(wide[i])) return false;
    }
    return AppendUtf8(wide, out);
  }

  bool FromUtf8(std::string_view utf8, std::string& out) const override {
    if (utf8.empty()) return true;
    const int wideLength =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (wideLength <= 0) return false;
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        wideLength);
    if (singleByte_) {
      for (wchar_t c : wide)
        if (IsStandIn(c)) return false;
    }
    const bool noFlags = TakesNoFlags(codePage_);
    BOOL usedDefault = FALSE;
    const int length =
        WideCharToMultiByte(static_cast<UINT>(codePage_), noFlags ? 0 : WC_NO_BEST_FIT_CHARS, wide.data(),
                            wideLength, nullptr, 0, nullptr, noFlags ? nullptr : &usedDefault);
    if (length <= 0 || usedDefault) return false;
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(static_cast<UINT>(codePage_), noFlags ? 0 : WC_NO_BEST_FIT_CHARS, wide.data(), wideLength,
                        bytes.data(), length, nullptr, noFlags ? nullptr : &usedDefault);
    if (usedDefault) return false;
    // No best fit: the bytes must read back as the very characters.
    std::string back;
    if (!noFlags && (!ToUtf8(bytes, back) || back != utf8)) return false;
    out += bytes;
    return true;
  }

 private:
  static bool AppendUtf8(const std::wstring& wide, std::string& out) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0) return false;
    const size_t kept = out.size();
    out.resize(kept + static_cast<size_t>(length));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data() + kept, length, nullptr,
                        nullptr);
    return true;
  }

  int codePage_;
  bool singleByte_;
};

}  // namespace

std::unique_ptr<CodePageText> CodePageText::Open(int codePage) {
  CPINFO info{};
  if (codePage <= 0 || !IsValidCodePage(static_cast<UINT>(codePage)) ||
      !GetCPInfo(static_cast<UINT>(codePage), &info))
    return nullptr;
  return std::make_unique<WindowsCodePage>(codePage, info.MaxCharSize == 1);
}

}  // namespace eleve::platform
