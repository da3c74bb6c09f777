#include "Utf8Text.h"

#include "common/Utf8.h"

namespace {

// Length in bytes of the character that starts at text[pos]: a lead byte with
// the continuation bytes that follow it; a stray byte stands alone.
std::size_t CharacterLength(std::string_view text, std::size_t pos) {
  const std::size_t expected = Utf8SequenceLength(static_cast<unsigned char>(text[pos]));
  std::size_t length = 1;
  while (length < expected && pos + length < text.size() &&
         (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

}  // namespace

std::string CharacterAt(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  for (std::size_t i = 0; pos < text.size(); ++i) {
    const std::size_t length = CharacterLength(text, pos);
    if (i == index) return std::string(text.substr(pos, length));
    pos += length;
  }
  return std::string();
}

std::string FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < count && pos < text.size(); ++i) pos += CharacterLength(text, pos);
  return std::string(text.substr(0, pos));
}

std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = CharacterLength(text, pos);
    characters.push_back(text.substr(pos, length));
    pos += length;
  }
  return characters;
}
