#pragma once
// Little-endian words of the index and validity files, read from and written
// into a byte string at an offset (the callers check the length first).

#include <cstddef>
#include <cstdint>
#include <string>

inline uint16_t Word(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

inline uint32_t Long(const std::string& b, size_t at) {
  return Word(b, at) | (static_cast<uint32_t>(Word(b, at + 2)) << 16);
}

inline void PutWord(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

inline void PutLong(std::string& b, size_t at, uint32_t v) {
  PutWord(b, at, static_cast<uint16_t>(v & 0xFFFF));
  PutWord(b, at + 2, static_cast<uint16_t>(v >> 16));
}
