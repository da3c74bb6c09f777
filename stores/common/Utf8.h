#pragma once
// The one rule for where a UTF-8 character ends, shared by the code pages of
// the Paradox table, the run's character counting and table creation.

#include <cstddef>
#include <string_view>

namespace eleve {

// Bytes in the UTF-8 sequence that starts with lead: 2 for C2..DF, 3 for
// E0..EF, 4 for F0..F4. ASCII, a continuation byte, and the bytes no
// well-formed text holds (C0, C1, F5..FF) stand alone: 1.
constexpr std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Bytes of the character that starts at text[pos]: its lead byte with the
// continuation bytes that follow it; a stray byte stands alone.
constexpr std::size_t Utf8CharacterLength(std::string_view text, std::size_t pos) {
  const std::size_t expected = Utf8SequenceLength(static_cast<unsigned char>(text[pos]));
  std::size_t length = 1;
  while (length < expected && pos + length < text.size() &&
         (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80)
    ++length;
  return length;
}

// Characters in text, counted by the rule above.
constexpr std::size_t Utf8CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += Utf8CharacterLength(text, pos)) ++count;
  return count;
}

}  // namespace eleve
