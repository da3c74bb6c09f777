#pragma once
// The bytes iconv makes of UTF-8 text in a code page: what a table in that code
// page must hold, worked out apart from the engine's own conversion.

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace eleve {

inline std::string IconvBytes(const std::string& text, const char* charset) {
  iconv_t handle = iconv_open(charset, "UTF-8");
  EXPECT_NE(handle, reinterpret_cast<iconv_t>(-1)) << charset;
  std::string out(text.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* target = out.data();
  size_t outLeft = out.size();
  const size_t done = iconv(handle, &in, &inLeft, &target, &outLeft);
  iconv_close(handle);
  EXPECT_NE(done, static_cast<size_t>(-1)) << "iconv cannot put the text in " << charset;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace eleve
