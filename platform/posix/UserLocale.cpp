#include "platform/UserLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <memory>

namespace eleve::platform {

std::optional<LocaleFacts> NamedLocaleFacts(const std::string& name) {
  const locale_t loc = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return std::nullopt;
  LocaleFacts facts;
  facts.decimalSeparator = nl_langinfo_l(RADIXCHAR, loc);
  facts.thousandsSeparator = nl_langinfo_l(THOUSEP, loc);
  facts.shortDate = nl_langinfo_l(D_FMT, loc);
  facts.syntax = LocaleFacts::Syntax::Strftime;
  freelocale(loc);
  return facts;
}

// The environment's locale (LC_ALL, LC_NUMERIC, LC_TIME, LANG), whether or
// not setlocale() was called; "C" when it names a locale the machine lacks.
LocaleFacts UserLocaleFacts() {
  if (auto own = NamedLocaleFacts("")) return *own;
  return *NamedLocaleFacts("C");
}

// Every locale `locale -a` lists (Debian's locales-all gives them all).
std::vector<std::string> InstalledLocaleNames() {
  std::vector<std::string> names;
  const std::unique_ptr<FILE, int (*)(FILE*)> list(popen("locale -a", "r"), pclose);
  if (!list) return names;
  char line[256];
  while (std::fgets(line, sizeof line, list.get()) != nullptr) {
    std::string name(line);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

}  // namespace eleve::platform
