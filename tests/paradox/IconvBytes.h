#pragma once
// The bytes the system's own converter makes of UTF-8 text in a code page:
// what a table in that code page must hold, worked out apart from the
// engine's tables.

#include <gtest/gtest.h>

#include <string>

#include "platform/CodePageText.h"

namespace eleve {

inline std::string IconvBytes(const std::string& text, int codePage) {
  const auto page = platform::CodePageText::Open(codePage);
  EXPECT_NE(page, nullptr) << codePage;
  std::string out;
  if (page) EXPECT_TRUE(page->FromUtf8(text, out)) << "the system cannot put the text in code page " << codePage;
  return out;
}

}  // namespace eleve
