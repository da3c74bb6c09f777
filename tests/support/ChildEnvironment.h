#pragma once
// The environment a test hands to a child process (this process's own, with
// some variables set or replaced) and the pointer arrays execve takes.

#include <map>
#include <string>
#include <vector>

extern char** environ;  // the C library's own

namespace eleve {

inline std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : extra) merged[name] = value;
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
