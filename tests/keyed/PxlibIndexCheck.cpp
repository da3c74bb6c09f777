// pxlib's verdict on a table and its primary index, apart from the sample
// helpers so that the suites without pxlib (the Windows build) keep them.

#include <string>

extern "C" {
#include <paradox.h>
}

#include "KeyedSamples.h"

namespace eleve {

bool PxlibAcceptsIndex(const std::string& db, const std::string& px) {
  pxdoc_t* data = PX_new();
  pxdoc_t* index = PX_new();
  const bool accepted = PX_open_file(data, db.c_str()) == 0 && PX_open_file(index, px.c_str()) == 0 &&
                        PX_read_primary_index(index) == 0 && PX_add_primary_index(data, index) == 0;
  PX_close(data);
  PX_delete(data);
  PX_close(index);
  PX_delete(index);
  return accepted;
}

}  // namespace eleve
