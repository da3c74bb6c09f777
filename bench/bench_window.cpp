// One whole run through the main window on the current platform (the floor
// benchmark starts it with QT_QPA_PLATFORM=offscreen): the window is shown,
// its three boxes filled, and Start clicked, so the run repaints and handles
// events after every record as it does for the user.
//
//   bench_window SOURCE TARGET SCHOOL_CODE
//
// Prints "written=N classes=M click=S" (S: seconds from the click to the end
// of the run); exits 3 when a message box or error box comes up instead.

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Unit1.h"
#include "Unit3.h"

namespace eleve {

int Main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_window SOURCE TARGET SCHOOL_CODE\n");
    return 64;
  }
  QApplication application(argc, argv);
  TForm2 Form2;
  TDlgs Dlgs(&Form2);
  Form2.SetDlgs(&Dlgs);
  Form2.show();
  Form2.EdtPed->setText(QString::fromLocal8Bit(argv[1]));
  Form2.EdtOrient->setText(QString::fromLocal8Bit(argv[2]));
  Form2.EdtEtbCode->setText(QString::fromLocal8Bit(argv[3]));
  QApplication::processEvents();

  // A message or an error would wait for a user who is not there.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [] {
    if (QApplication::activeModalWidget() != nullptr) {
      std::fprintf(stderr, "bench_window: a message box came up\n");
      std::_Exit(3);
    }
  });
  watch.start(200);

  const auto start = std::chrono::steady_clock::now();
  Form2.RzBitBtn1->click();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("written=%d classes=%d click=%.3f\n", Form2.RecordsPosted(), Form2.ClassOrdinal(), seconds);
  return Form2.RecordsPosted() > 0 ? 0 : 1;
}

}  // namespace eleve

int main(int argc, char** argv) { return eleve::Main(argc, argv); }
