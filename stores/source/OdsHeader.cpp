#include "source/OdsHeader.h"

#include <cstdint>
#include <fstream>

#include "common/Coding.h"
#include "platform/FileSystem.h"

namespace eleve {

namespace {

// The header page starts with the page header (page type 1 in its first byte,
// 16 bytes in all), then the page size and the version, two bytes each, least
// significant first. The version's high bit is the Firebird mark. The minor
// version sits at byte 62 up to structure 11 and at byte 64 from 12 on.
constexpr unsigned char kHeaderPageType = 1;
constexpr int kPageSizeAt = 16;
constexpr int kVersionAt = 18;
constexpr int kOldMinorAt = 62;
constexpr int kMinorAt = 64;
constexpr uint16_t kFirebirdMark = 0x8000;
constexpr int kEngineOds = 12;

bool IsPageSize(uint16_t size) {
  // 1 KB (InterBase) to 32 KB; 32 KB is stored as 0x8000 in 16 bits, 64 KB as 0.
  for (uint32_t s = 1024; s <= 32768; s *= 2) {
    if (size == static_cast<uint16_t>(s)) return true;
  }
  return false;
}

}  // namespace

std::optional<OdsVersion> ReadOdsVersion(const std::string& path) {
  std::ifstream file(platform::PathFromUtf8(path), std::ios::binary);
  unsigned char page[kMinorAt + 2] = {};
  if (!file.read(reinterpret_cast<char*>(page), sizeof page)) return std::nullopt;
  if (page[0] != kHeaderPageType || !IsPageSize(ReadWord(page + kPageSizeAt))) return std::nullopt;
  const uint16_t stored = ReadWord(page + kVersionAt);
  OdsVersion version;
  version.firebird = (stored & kFirebirdMark) != 0;
  version.major = stored & ~kFirebirdMark;
  if (version.major == 0 || version.major > 99) return std::nullopt;
  version.minor = ReadWord(page + (version.major >= kEngineOds ? kMinorAt : kOldMinorAt));
  if (version.minor > 99) version.minor = 0;  // an older file with another field there
  return version;
}

bool EngineOpensOds(const OdsVersion& version) { return version.firebird && version.major == kEngineOds; }

std::string OdsText(const OdsVersion& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor);
}

std::string OdsEra(const OdsVersion& version) {
  if (!version.firebird) {
    switch (version.major) {
      case 10: return "InterBase 6";
      case 11: return "InterBase 7";
      case 12: return "InterBase 2007";
      default: return version.major < 10 ? "InterBase 5 or older" : "InterBase 2009 or later";
    }
  }
  switch (version.major) {
    case 10:
      return version.minor == 0 ? "Firebird 1.0" : "Firebird 1.5";
    case 11:
      if (version.minor == 0) return "Firebird 2.0";
      return version.minor == 1 ? "Firebird 2.1" : "Firebird 2.5";
    case 12:
      return "Firebird 3";
    default:
      return version.major < 10 ? "InterBase 5 or older" : "Firebird 4 or later";
  }
}

}  // namespace eleve
