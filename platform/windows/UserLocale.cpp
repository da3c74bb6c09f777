#include "platform/UserLocale.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace eleve::platform {

namespace {

std::optional<std::string> Info(const wchar_t* locale, LCTYPE item) {
  wchar_t buffer[128];
  const int length = GetLocaleInfoEx(locale, item, buffer, 128);
  if (length <= 0) return std::nullopt;
  return Utf8FromWide(std::wstring_view(buffer, static_cast<size_t>(length - 1)));
}

std::optional<LocaleFacts> FactsOf(const wchar_t* locale) {
  auto decimal = Info(locale, LOCALE_SDECIMAL);
  auto thousands = Info(locale, LOCALE_STHOUSAND);
  auto date = Info(locale, LOCALE_SSHORTDATE);
  if (!decimal || !thousands || !date) return std::nullopt;
  LocaleFacts facts;
  facts.decimalSeparator = *decimal;
  facts.thousandsSeparator = *thousands;
  facts.shortDate = *date;
  facts.syntax = LocaleFacts::Syntax::LetterRuns;
  return facts;
}

}  // namespace

// The user's own settings, as the original program read them: the decimal
// separator and the short date format of the user's locale.
LocaleFacts UserLocaleFacts() {
  if (auto own = FactsOf(LOCALE_NAME_USER_DEFAULT)) return *own;
  return *FactsOf(LOCALE_NAME_INVARIANT);
}

std::optional<LocaleFacts> NamedLocaleFacts(const std::string& name) {
  if (name.empty()) return UserLocaleFacts();
  const std::wstring wide = WideFromUtf8(name);
  if (!IsValidLocaleName(wide.c_str())) return std::nullopt;
  return FactsOf(wide.c_str());
}

namespace {

// No exception crosses the system's frames: a name that cannot be kept
// (no memory left) ends the enumeration.
BOOL CALLBACK AddLocaleName(LPWSTR name, DWORD, LPARAM names) noexcept {
  try {
    if (name != nullptr && *name != L'\0') reinterpret_cast<std::vector<std::string>*>(names)->push_back(Utf8FromWide(name));
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

}  // namespace

std::vector<std::string> InstalledLocaleNames() {
  std::vector<std::string> names;
  EnumSystemLocalesEx(AddLocaleName, LOCALE_WINDOWS, reinterpret_cast<LPARAM>(&names), nullptr);
  return names;
}

}  // namespace eleve::platform
