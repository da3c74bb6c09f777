#pragma once
// Counting characters in UTF-8 text: the run reads single characters of a
// stream code, and the headless command cuts the school code as the box would.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eleve {

// The character at position index (0 is the first), or empty text when the
// text is shorter. A character is one code point with all its bytes.
std::string CharacterAt(std::string_view text, std::size_t index);

// The first count characters of text (all of it when it is shorter).
std::string FirstCharacters(std::string_view text, std::size_t count);

// The characters of text, one view per character, in order.
std::vector<std::string_view> Characters(std::string_view text);

}  // namespace eleve
