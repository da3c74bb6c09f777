/*
 * Shows exceptions that escape an event handler in the general error box instead of letting them
 * reach Qt's event loop.
 */
#include "EleveApplication.h"

#include "GeneralErrorBox.h"

EleveApplication::EleveApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool EleveApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowGeneralError(std::current_exception());
    return false;
  }
}
