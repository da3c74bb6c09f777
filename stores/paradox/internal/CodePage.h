#pragma once
// A single-byte code page of a Paradox table (windows-1256, DOS 864, 437,
// 850, 1252...): converts UTF-8 text into the table's bytes and back.

#include <memory>
#include <string>
#include <string_view>

namespace eleve {

class CodePage {
 public:
  // number: the code page stored in the table header (e.g. 1256); sortOrder:
  // the table's sort-order name, which names the character set when the
  // header holds no code page. DataError when the system cannot convert it.
  CodePage(int number, std::string_view sortOrder = {});
  ~CodePage();
  CodePage(CodePage&&) noexcept;
  CodePage& operator=(CodePage&&) noexcept;

  int Number() const { return number_; }
  const std::string& CharsetName() const { return charset_; }

  // Each character the code page lacks becomes '?'; invalid UTF-8 bytes too.
  // An Arabic letter missing from a code page that holds its presentation
  // forms (DOS 864) is written as one of those forms; an Arabic-Indic or
  // Eastern Arabic-Indic digit missing from it as the ASCII digit.
  std::string FromUtf8(std::string_view text) const;
  // Bytes the code page leaves undefined become U+FFFD.
  std::string ToUtf8(std::string_view bytes) const;

 private:
  struct Converters;
  char SingleByteOf(std::string_view utf8) const;  // '?' when the code page lacks the character
  int number_;
  std::string charset_;
  std::unique_ptr<Converters> converters_;
};

}  // namespace eleve
