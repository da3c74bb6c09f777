#pragma once
// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes out of scope. Paths are UTF-8.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/FileSystem.h"

namespace eleve {

class TempDir {
 public:
  TempDir() {
    std::string error;
    path_ = platform::MakePrivateTempFolder("eleve-test-", error);
    if (path_.empty()) throw std::runtime_error("cannot make a temporary folder: " + error);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(platform::PathFromUtf8(path_), ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace eleve
