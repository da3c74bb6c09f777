/*
 * Wraps one iconv descriptor for two uses: whole texts, where a failure raises DataError, and
 * single characters, where it only returns false. Both reset the descriptor first, so a conversion
 * that failed midway does not affect the next.
 */
#include "common/IconvConverter.h"

#include <cerrno>

#include "common/DataError.h"

namespace eleve {

IconvConverter::IconvConverter(const std::string& to, const std::string& from)
    : cd_(iconv_open(to.c_str(), from.c_str())) {
  // Throwing here means the destructor never runs on an invalid descriptor.
  if (cd_ == reinterpret_cast<iconv_t>(-1)) {
    throw DataError("No text conversion from " + from + " to " + to);
  }
}

IconvConverter::~IconvConverter() { iconv_close(cd_); }

std::string IconvConverter::Convert(std::string_view in, std::string_view what) {
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  std::string out;
  out.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      // Resizing may move the buffer, so the write position is rebuilt from the count of bytes
      // already written.
      size_t used = out.size() - dstLeft;
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    // The position counts from 0: 10 bytes with 7 left reports byte 3.
    throw DataError("The text of " + std::string(what) + " cannot be converted (byte " +
                    std::to_string(in.size() - srcLeft) + ")");
  }
  out.resize(out.size() - dstLeft);
  return out;
}

bool IconvConverter::ConvertPiece(std::string_view in, std::string& out) {
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  char buffer[16];
  char* source = const_cast<char*>(in.data());
  size_t sourceLeft = in.size();
  char* target = buffer;
  size_t targetLeft = sizeof buffer;
  if (iconv(cd_, &source, &sourceLeft, &target, &targetLeft) == static_cast<size_t>(-1)) return false;
  if (iconv(cd_, nullptr, nullptr, &target, &targetLeft) == static_cast<size_t>(-1)) return false;
  // Reached only when both calls succeeded, so a refused piece leaves out unchanged.
  out.append(buffer, target);
  return true;
}

std::array<std::string, 128> SingleByteUpperHalf(IconvConverter& toUtf8) {
  std::array<std::string, 128> table;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char c = static_cast<char>(byte);
    // A refused byte leaves its entry empty; 0x80 fills entry 0 and 0xFF entry 127.
    toUtf8.ConvertPiece(std::string_view(&c, 1), table[byte - 0x80]);
  }
  return table;
}

}  // namespace eleve
