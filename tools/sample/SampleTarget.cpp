#include "SampleTarget.h"

#include "DataError.h"

// Replaced by the Paradox engine's sample table writer.
void WriteSampleTarget(const std::string&, const SampleTargetOptions&) {
  throw DataError("the sample target table cannot be made yet");
}
