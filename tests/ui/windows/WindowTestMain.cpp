// The Windows window's tests: the common controls and COM (the pictures'
// decoder) for the whole program, as the window program has them.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include "WinHandles.h"

int main(int argc, char** argv) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  eleve::win::ComApartment com;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
