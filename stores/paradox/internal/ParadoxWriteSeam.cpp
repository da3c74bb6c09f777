#include "paradox/internal/ParadoxWriteSeam.h"

namespace eleve {

#ifdef ELEVE_WRITE_SEAM

namespace {
// Only in the test builds of the engine: the product has no seam at all.
ParadoxWriteSeam* installed = nullptr;
}  // namespace

void ParadoxWriteSeam::Install(ParadoxWriteSeam* seam) { installed = seam; }
ParadoxWriteSeam* ParadoxWriteSeam::Installed() { return installed; }
#endif

}  // namespace eleve
