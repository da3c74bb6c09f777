/*
 * Steps through UTF-8 text from its first byte, letting Utf8CharacterLength say how many bytes
 * each code point takes, so a lookup costs a pass over the characters before it.
 */
#include "Utf8Text.h"

#include "common/Utf8.h"

namespace eleve {

std::string CharacterAt(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  for (std::size_t i = 0; pos < text.size(); ++i) {
    const std::size_t length = Utf8CharacterLength(text, pos);
    if (i == index) return std::string(text.substr(pos, length));
    pos += length;
  }
  return std::string();
}

std::string FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < count && pos < text.size(); ++i) pos += Utf8CharacterLength(text, pos);
  return std::string(text.substr(0, pos));
}

// The views point into the caller's text and hold no bytes themselves, so that text must outlive
// them.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = Utf8CharacterLength(text, pos);
    characters.push_back(text.substr(pos, length));
    pos += length;
  }
  return characters;
}

}  // namespace eleve
