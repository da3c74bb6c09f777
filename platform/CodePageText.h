#pragma once
// Text in a code page of the system's, by its number as Windows numbers code
// pages (1256, 864, 437, 1252, 932, 65001...), to and from UTF-8. Both
// systems give the same bytes for every single-byte page a table may carry.

#include <memory>
#include <string>
#include <string_view>

namespace eleve::platform {

class CodePageText {
 public:
  // Nothing when the system cannot convert this code page.
  static std::unique_ptr<CodePageText> Open(int codePage);
  virtual ~CodePageText() = default;

  // Appends the UTF-8 of a whole text; false (out as it was) when a byte
  // sequence has no character in the page.
  virtual bool ToUtf8(std::string_view bytes, std::string& out) const = 0;
  // Appends the page's bytes for a whole UTF-8 text; false (out as it was)
  // when the page lacks a character. Never a look-alike: a character the
  // page lacks is a failure, not its nearest neighbour.
  virtual bool FromUtf8(std::string_view utf8, std::string& out) const = 0;
};

}  // namespace eleve::platform
