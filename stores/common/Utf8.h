#pragma once
// The one rule for where a UTF-8 character ends, shared by the code pages of
// the Paradox table and the character counting of the run.

#include <cstddef>

// Bytes in the UTF-8 sequence that starts with lead: 2 for C2..DF, 3 for
// E0..EF, 4 for F0..F4. ASCII, a continuation byte, and the bytes no
// well-formed text holds (C0, C1, F5..FF) stand alone: 1.
constexpr std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}
