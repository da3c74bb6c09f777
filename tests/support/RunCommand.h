#pragma once
// Runs a command line through the system's shell and returns its exit code
// with everything it wrote to standard output and standard error.

#include <cstdio>
#include <string>
#include <utility>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace eleve {

inline std::pair<int, std::string> RunCommand(const std::string& command) {
#ifdef _WIN32
  FILE* pipe = _popen((command + " 2>&1").c_str(), "rb");
#else
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
#endif
  if (pipe == nullptr) return {-1, "cannot start: " + command};
  std::string output;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
#ifdef _WIN32
  return {_pclose(pipe), output};
#else
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
#endif
}

}  // namespace eleve
