#pragma once
// The environment a test hands to a child process (this process's own, with
// some variables set or replaced) as NAME=value texts, UTF-8, in the order
// the system keeps them; and the pointer arrays execve takes.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "platform/windows/WideText.h"
#else
extern char** environ;  // the C library's own
#endif

namespace eleve {

namespace child_environment {

#ifdef _WIN32
// Windows compares variable names without regard to case ("Path" is "PATH")
// and keeps a block sorted that way.
struct NameOrder {
  static std::string Upper(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return name;
  }
  bool operator()(const std::string& a, const std::string& b) const { return Upper(a) < Upper(b); }
};

// Names may begin with '=' (the current folder of each drive, "=C:=C:\..."):
// the name ends at the next '='.
constexpr std::size_t kNameEndsFrom = 1;

// This process's variables.
inline std::vector<std::string> OwnVariables() {
  std::vector<std::string> list;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return list;
  for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1)
    list.push_back(platform::Utf8FromWide(entry));
  FreeEnvironmentStringsW(block);
  return list;
}
#else
using NameOrder = std::less<std::string>;
constexpr std::size_t kNameEndsFrom = 0;

inline std::vector<std::string> OwnVariables() {
  std::vector<std::string> list;
  for (char** entry = environ; *entry != nullptr; ++entry) list.emplace_back(*entry);
  return list;
}
#endif

}  // namespace child_environment

inline std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string, child_environment::NameOrder> merged;
  for (const std::string& text : child_environment::OwnVariables()) {
    const auto equals = text.find('=', child_environment::kNameEndsFrom);
    if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : extra) {
    merged.erase(name);  // on Windows the name as given replaces one of another case
    merged[name] = value;
  }
  std::vector<std::string> list;
  for (const auto& [name, value] : merged) list.push_back(name + "=" + value);
  return list;
}

// The null-terminated array of pointers into texts that execve takes as argv
// or envp; texts must outlive it.
inline std::vector<char*> ExecPointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace eleve
