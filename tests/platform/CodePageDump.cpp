// Prints what the system's converter reads each byte of every table code
// page as: "page byte hex-of-UTF-8" per line, "-" for an undefined byte. The
// Windows build's output must equal the Linux build's, byte for byte.

#include <cstdio>
#include <string>

#include "TableCodePages.h"
#include "platform/CodePageText.h"

int main() {
  for (int page : eleve::kTableCodePages) {
    const auto text = eleve::platform::CodePageText::Open(page);
    for (int byte = 0; byte <= 0xFF; ++byte) {
      std::string utf8;
      const char c = static_cast<char>(byte);
      std::printf("%d %02X ", page, byte);
      if (!text || !text->ToUtf8(std::string_view(&c, 1), utf8)) {
        std::printf("-\n");
        continue;
      }
      for (unsigned char u : utf8) std::printf("%02X", u);
      std::printf("\n");
    }
  }
  return 0;
}
