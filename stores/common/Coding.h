#pragma once
// Little-endian integers of the stores' file formats (Paradox tables, their
// index and validity files, a database's header page): the one place where a
// word (16 bits) or a long (32 bits) is read from bytes or written into them.
// The callers check the length first.

#include <cstddef>
#include <cstdint>
#include <string>

namespace eleve {

inline uint16_t ReadWord(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

inline uint32_t ReadLong(const uint8_t* at) {
  return static_cast<uint32_t>(ReadWord(at)) | (static_cast<uint32_t>(ReadWord(at + 2)) << 16);
}

inline void WriteWord(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

inline void WriteLong(uint8_t* at, uint32_t value) {
  WriteWord(at, static_cast<uint16_t>(value));
  WriteWord(at + 2, static_cast<uint16_t>(value >> 16));
}

// The same at an offset into a byte string.
inline uint16_t ReadWord(const std::string& bytes, size_t at) {
  return ReadWord(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}
inline uint32_t ReadLong(const std::string& bytes, size_t at) {
  return ReadLong(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}
inline void WriteWord(std::string& bytes, size_t at, uint16_t value) {
  WriteWord(reinterpret_cast<uint8_t*>(bytes.data()) + at, value);
}
inline void WriteLong(std::string& bytes, size_t at, uint32_t value) {
  WriteLong(reinterpret_cast<uint8_t*>(bytes.data()) + at, value);
}

}  // namespace eleve
