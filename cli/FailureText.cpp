#include "FailureText.h"

std::string GeneralErrorText(std::string_view message) {
  std::string text(message);
  // In UTF-8 the last byte of a character of more than one byte is 0x80 or
  // above, so the last byte tells whether the last character is below '.'.
  if (!text.empty()) {
    const auto last = static_cast<unsigned char>(text.back());
    if (last <= static_cast<unsigned char>('.')) return text;
  }
  text.push_back('.');
  return text;
}
