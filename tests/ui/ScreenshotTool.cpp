// eleve-screenshots: shows the windows on a real display (Xvfb in the
// screenshots script), drives a run on given files and saves what the screen
// shows: the main window at start, during the run, after it, the message
// dialog with the missing-target message, the transfer report of a run
// over the report's near-miss school, which it writes itself, and the login
// dialog.
//
// Usage: eleve-screenshots --out DIR --source data.ib --target ELEVE.DB

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>

#include "EleveApplication.h"
#include "LoginDialog.h"
#include "NearMissSchool.h"
#include "Pictures.h"
#include "SampleTarget.h"
#include "Unit1.h"
#include "Unit3.h"

namespace eleve {

namespace {

// Saves the screen's pixels under the window's frame (falling back to the
// widget's own rendering when the platform cannot read the screen).
bool Save(QWidget* window, const QString& file) {
  QApplication::processEvents();
  QPixmap shot;
  if (QScreen* screen = window->screen()) {
    const QRect frame = window->frameGeometry();
    shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  }
  if (shot.isNull()) shot = window->grab();
  const bool saved = shot.save(file);
  std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "cannot write",
               file.toUtf8().constData());
  return saved;
}

}  // namespace

int Main(int argc, char** argv) {
  EleveApplication application(argc, argv);
  application.setWindowIcon(ProgramIcon());
  QString out, source, target;
  const QStringList args = QCoreApplication::arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--out") out = args[i + 1];
    else if (args[i] == "--source") source = args[i + 1];
    else if (args[i] == "--target") target = args[i + 1];
  }
  if (out.isEmpty() || source.isEmpty() || target.isEmpty()) {
    std::fputs("Usage: eleve-screenshots --out DIR --source data.ib --target ELEVE.DB\n", stderr);
    return 2;
  }
  QDir().mkpath(out);
  const QDir dir(out);
  bool ok = true;

  // The program icon at its four sizes, side by side on white.
  {
    QPixmap sheet(16 + 24 + 32 + 48 + 50, 58);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int x = 5;
    for (int side : {16, 24, 32, 48}) {
      painter.drawPixmap(x, 5, ProgramIcon().pixmap(QSize(side, side)));
      x += side + 10;
    }
    painter.end();
    const QString file = dir.filePath("program-icon.png");
    ok &= sheet.save(file);
    std::printf("wrote %s\n", file.toUtf8().constData());
  }

  TForm2 Form2;
  TDlgs Dlgs(&Form2);
  Form2.SetDlgs(&Dlgs);
  Form2.show();
  if (!QTest::qWaitForWindowExposed(&Form2)) return 1;
  QTest::qWait(300);
  ok &= Save(&Form2, dir.filePath("main-start.png"));

  // Message A: the target box names no file.
  Form2.EdtOrient->setText(dir.filePath("missing/ELEVE.DB"));
  QTimer dialogWatch;
  QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
    if (!Dlgs.isVisible()) return;
    dialogWatch.stop();
    QTest::qWait(300);
    ok &= Save(&Dlgs, dir.filePath("dialog-message-a.png"));
    Dlgs.BtnNo->click();
  });
  dialogWatch.start(20);
  QTest::mouseClick(Form2.RzBitBtn1, Qt::LeftButton);

  // A run on the given files, caught half way.
  Form2.EdtOrient->setText(target);
  Form2.EdtPed->setText(source);
  Form2.EdtEtbCode->setText("16052");
  bool caught = false;
  QTimer runWatch;
  runWatch.setInterval(0);
  QObject::connect(&runWatch, &QTimer::timeout, [&] {
    const QProgressBar* bar = Form2.ProgressBar1;
    if (caught || bar->maximum() <= 1 || bar->value() < bar->maximum() / 2) return;
    caught = true;
    ok &= Save(&Form2, dir.filePath("main-running.png"));
  });
  runWatch.start();
  QTest::mouseClick(Form2.RzBitBtn1, Qt::LeftButton);
  runWatch.stop();
  if (!caught) std::fputs("the run ended before it could be caught half way\n", stderr);
  ok &= caught;
  QTest::qWait(200);
  ok &= Save(&Form2, dir.filePath("main-finished.png"));

  // A wider window: the boxes stretch, the picture and the buttons keep their edges.
  Form2.resize(640, 367);
  QTest::qWait(200);
  ok &= Save(&Form2, dir.filePath("main-wide.png"));
  Form2.hide();

  // The transfer report: a run over a school whose report lists something
  // to fix, in a window of its own as a new start of the program would be.
  QTemporaryDir school;
  const std::string schoolSource = school.filePath("data.ib").toStdString();
  const std::string schoolTarget = school.filePath("ELEVE.DB").toStdString();
  {
    SourceFixture fixture(schoolSource);
    WriteNearMissSchool(fixture);
  }
  WriteSampleTarget(schoolTarget, SampleTargetOptions{});
  TForm2 reportForm;
  TDlgs reportDlgs(&reportForm);
  reportForm.SetDlgs(&reportDlgs);
  reportForm.show();
  if (!QTest::qWaitForWindowExposed(&reportForm)) return 1;
  reportForm.EdtPed->setText(QString::fromStdString(schoolSource));
  reportForm.EdtOrient->setText(QString::fromStdString(schoolTarget));
  reportForm.EdtEtbCode->setText("16052");
  QTest::mouseClick(reportForm.RzBitBtn1, Qt::LeftButton);
  if (ReportWindow* report = reportForm.TransferReport()) {
    QTest::qWait(300);
    ok &= Save(report, dir.filePath("report-window.png"));
  } else {
    std::fputs("the run over the near-miss school opened no report\n", stderr);
    ok = false;
  }

  // The login dialog as it opens when the server refuses the login, with a
  // password typed (masked) and the remember box offered, as on a desktop
  // with a secret service.
  {
    LoginDialog login(&reportForm, true);
    QTimer loginWatch;
    QObject::connect(&loginWatch, &QTimer::timeout, [&] {
      if (!login.isVisible()) return;
      loginWatch.stop();
      QTest::keyClicks(login.EdtPassword, QStringLiteral("masked-text"));
      QTest::qWait(300);
      ok &= Save(&login, dir.filePath("login-dialog.png"));
      login.reject();
    });
    loginWatch.start(20);
    login.Ask(QStringLiteral("SYSDBA"));
  }
  return ok ? 0 : 1;
}

}  // namespace eleve

int main(int argc, char** argv) { return eleve::Main(argc, argv); }
