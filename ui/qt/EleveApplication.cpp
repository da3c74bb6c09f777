#include "EleveApplication.h"

#include "GeneralErrorBox.h"

namespace eleve {

EleveApplication::EleveApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The installed desktop entry's name, so a desktop links the window to its
  // menu entry and icon.
  setDesktopFileName(QStringLiteral("eleve-transfer"));
}

bool EleveApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowGeneralError(std::current_exception());
    return false;
  }
}

}  // namespace eleve
