// The built window program started as a user starts it, without arguments:
// it comes up and keeps running its event loop instead of failing at start
// (missing pictures, a failing window constructor, a stray command line).

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace eleve {

namespace {

TEST(ProgramStart, StartsWithoutArgumentsAndKeepsRunning) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(ELEVE_TRANSFER_PATH), QStringList{});
  ASSERT_TRUE(program.waitForStarted(10000));
  // Still in its event loop a while later: nothing ended it.
  EXPECT_FALSE(program.waitForFinished(1500)) << program.readAllStandardError().toStdString();
  EXPECT_EQ(program.state(), QProcess::Running);
  program.kill();
  program.waitForFinished(5000);
}

}  // namespace

}  // namespace eleve
