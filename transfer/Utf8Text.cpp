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

}  // namespace eleve
