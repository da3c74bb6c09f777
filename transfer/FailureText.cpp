#include "FailureText.h"

namespace eleve {

namespace {

// Walks down a chain of nested failures; keeps the innermost message that is not empty.
void FindMessage(const std::exception& failure, std::string& found) {
  if (failure.what() != nullptr && *failure.what() != '\0') found = failure.what();
  try {
    std::rethrow_if_nested(failure);
  } catch (const std::exception& inner) {
    FindMessage(inner, found);
  } catch (...) {
  }
}

}  // namespace

std::string FailureMessage(std::exception_ptr failure) {
  std::string found;
  if (!failure) return found;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    FindMessage(e, found);
  } catch (...) {
  }
  return found;
}

std::string GeneralErrorText(std::string_view message) {
  std::string text(message);
  if (text.empty()) return text;
  // In UTF-8 the last byte of a character of more than one byte is 0x80 or
  // above, so the last byte tells whether the last character is below '.'.
  const auto last = static_cast<unsigned char>(text.back());
  if (last <= static_cast<unsigned char>('.')) return text;
  text.push_back('.');
  return text;
}

}  // namespace eleve
