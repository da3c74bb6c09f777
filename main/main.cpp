// Start-up of the window program: the application object, the main window
// Form2, then the hidden message dialog Dlgs, and the event loop until the
// main window is closed. The program takes no command line of its own.

#include <cstdlib>

#include "EleveApplication.h"
#include "Pictures.h"
#include "Unit1.h"
#include "Unit3.h"

namespace eleve {

int Main(int argc, char** argv) {
  EleveApplication application(argc, argv);
  application.setWindowIcon(ProgramIcon());

  TForm2 Form2;
  TDlgs Dlgs(&Form2);
  Form2.SetDlgs(&Dlgs);

  Form2.show();
  application.exec();
  // A start request that gave up waiting for the database engine's lock
  // files left the engine waiting on them: its shutdown would wait too.
  if (Form2.SourceEngineLeftWaiting()) std::_Exit(0);
  return 0;
}

}  // namespace eleve

int main(int argc, char** argv) { return eleve::Main(argc, argv); }
