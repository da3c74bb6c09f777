/*
 * Turns a caught exception into a modal message box: FailureMessage searches the nested chain for
 * a text, WithFullStop closes it, and ApplicationTitle supplies the caption.
 */
#include "GeneralErrorBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// Walks down a chain of nested failures; keeps the innermost message that is not empty.
void FindMessage(const std::exception& failure, std::string& found) {
  if (failure.what() != nullptr && *failure.what() != '\0') found = failure.what();
  try {
    // Does nothing when failure wraps no other, which ends the recursion with the last text found.
    std::rethrow_if_nested(failure);
  } catch (const std::exception& inner) {
    FindMessage(inner, found);
  } catch (...) {
  }
}

}  // namespace

std::string FailureMessage(std::exception_ptr failure) {
  std::string found;
  if (!failure) return found;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    FindMessage(e, found);
  } catch (...) {
  }
  return found;
}

std::string WithFullStop(const std::string& message) {
  if (message.empty()) return message;
  // A multi-byte UTF-8 character ends in a byte of 0x80 or more: its code is above '.'.
  const unsigned char last = static_cast<unsigned char>(message.back());
  // '.' is 0x2E, so a text ending in '!' (0x21) stays as it is, while one ending in '?' (0x3F)
  // gets a stop.
  if (last <= static_cast<unsigned char>('.')) return message;
  return message + ".";
}

QString ApplicationTitle(const QString& programFileName) {
  QString name = QFileInfo(programFileName).fileName();
  const qsizetype stop = name.indexOf(QLatin1Char('.'));
  // For example, ELEVE.V1.exe is cut to ELEVE and comes out as Eleve.
  if (stop >= 0) name.truncate(stop);
  if (name.isEmpty()) return name;
  return name.left(1).toUpper() + name.mid(1).toLower();
}

void ShowGeneralError(std::exception_ptr failure) {
  const QString text = QString::fromStdString(WithFullStop(FailureMessage(failure)));
  const QString title = ApplicationTitle(QCoreApplication::applicationFilePath());
  // An open modal dialog is preferred as owner, so that the box stands over it; with no active
  // window either, the box has no owner.
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = QApplication::activeWindow();
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner);
  box.exec();
}
