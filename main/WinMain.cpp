// Start-up of the window program on Windows: the common controls and COM
// (the pictures' decoder) for the program's life, the main window Form2,
// then the hidden message dialog Dlgs, and the message loop until the main
// window is closed. The program takes no command line of its own.

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "MessagePump.h"
#include "Unit1.h"
#include "Unit3.h"
#include "WinHandles.h"

namespace eleve::win {

int Main(int showCommand) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  ComApartment com;

  int exitCode = 0;
  bool engineLeftWaiting = false;
  {
    TForm2 Form2;
    TDlgs Dlgs(Form2.Handle());
    Form2.SetDlgs(&Dlgs);
    Form2.ShowFirstTime(showCommand);
    exitCode = RunMessageLoop();
    engineLeftWaiting = Form2.SourceEngineLeftWaiting();
  }
  // A start request that gave up waiting for the database engine's lock
  // files left the engine waiting on them: its shutdown would wait too.
  if (engineLeftWaiting) std::_Exit(exitCode);
  return exitCode;
}

}  // namespace eleve::win

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) { return eleve::win::Main(showCommand); }
