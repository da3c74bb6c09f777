// libFuzzer target: hostile bytes read as a Paradox validity file. Only a DataError may end a read.
#include "ParadoxFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eleve::ReadValidityBytes(data, size);
  return 0;
}
