/*
 * Shows a caught failure in a modal box titled after the program's own file name.
 */
#include "GeneralErrorBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace eleve {

QString ApplicationTitle(const QString& programFileName) {
  QString name = QFileInfo(programFileName).fileName();
  // The name is cut at its first dot and all but its first letter lowered: "MyTool.x.exe" becomes
  // "Mytool".
  const qsizetype stop = name.indexOf(QLatin1Char('.'));
  if (stop >= 0) name.truncate(stop);
  if (name.isEmpty()) return name;
  return name.left(1) + name.mid(1).toLower();
}

void ShowGeneralError(std::exception_ptr failure) {
  const QString text = QString::fromStdString(GeneralErrorText(FailureMessage(failure)));
  const QString title = ApplicationTitle(QCoreApplication::applicationFilePath());
  // An open modal dialog comes first as owner, so that the box stands over it.
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = QApplication::activeWindow();
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);  // a failure text is shown as it stands, never as markup
  box.exec();
}

}  // namespace eleve
