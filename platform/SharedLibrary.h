#pragma once
// A library of the system loaded at run time (the database client), kept
// loaded until the process ends: the client starts threads and exit handlers
// of its own, so it must never be unmapped while the process runs.

#include <memory>
#include <string>
#include <vector>

namespace eleve::platform {

class SharedLibrary {
 public:
  // The first of names that loads, searched where the system looks for the
  // program's libraries (on Windows, the program's own folder, then the
  // system's). Nothing, with `tried` saying what each name gave, when none loads.
  static std::unique_ptr<SharedLibrary> LoadFirst(const std::vector<std::string>& names, std::string& tried);

  // The address of an exported function, or nullptr.
  void* Symbol(const char* name) const;
  const std::string& Name() const { return name_; }

 private:
  SharedLibrary(void* handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  void* handle_;
  std::string name_;
};

// The names of the database client library, in the order they are tried.
std::vector<std::string> DatabaseClientNames();

}  // namespace eleve::platform
