// Runs the window tests inside the program's own application object, on the
// offscreen platform unless the caller chose another.

#include <gtest/gtest.h>

#include "EleveApplication.h"

namespace eleve {

int Main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  EleveApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace eleve

int main(int argc, char** argv) { return eleve::Main(argc, argv); }
