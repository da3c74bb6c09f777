// The window's login dialog against a real Firebird server started for the
// test, reached through a server path: the dialog opens when the server
// refuses the login, the run goes on with the password typed, a refused one
// brings the dialog back emptied, cancel gives message D, and a close asked
// for while the dialog is open ends the window once it is gone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <functional>
#include <vector>

#include "LoginDialog.h"
#include "paradox/ParadoxReader.h"
#include "RememberedLogin.h"
#include "RunTestSupport.h"
#include "ServerSuite.h"
#include "SourceFixture.h"
#include "TempDir.h"
#include "Unit1.h"
#include "Unit3.h"

namespace eleve {

namespace {

// Starts transfers by clicking the main window's button and answers the dialogs that open
// meanwhile. The click returns when the run is over, so a test first builds a ModalSequence, whose
// timer keeps firing in the dialogs' own event loops, then clicks, and afterwards checks how many
// dialogs were answered, the student table and what was remembered. SetUp removes logins from the
// environment and the secret service, so that the dialog has a reason to open. Values read from a
// dialog are copied out by the actions, since it is closed by the time the click returns.
QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// Acts on each modal window in turn as soon as it is shown: the first
// action on the first, the second on the next one shown, and so on. Each
// action must close the window it is given.
class ModalSequence {
 public:
  explicit ModalSequence(std::vector<std::function<void(QWidget*)>> actions) : actions_(std::move(actions)) {
    // Runs every 5 ms while some event loop is turning, which includes the loop of an open modal
    // dialog.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible() || modal == last_) return;
      // A window beyond the end of the list gets no answer, so a test has to list each one it
      // expects.
      if (done_ >= actions_.size()) return;
      last_ = modal;
      // done_ and last_ are both set before the action runs, so a timer tick arriving during the
      // action does not start it again. The window is read once more afterwards, so an action may
      // close it but must not delete it.
      actions_[done_++](modal);
      // The same dialog shown again is the next window.
      if (!modal->isVisible()) last_ = nullptr;
    });
    timer_.start(5);
  }
  size_t Done() const { return done_; }

 private:
  std::vector<std::function<void(QWidget*)>> actions_;
  size_t done_ = 0;
  // The window being handled, cleared once its action has closed it. The login dialog can come
  // back as the same object after a refusal, and a pointer left here would make the second showing
  // look already handled.
  QWidget* last_ = nullptr;
  QTimer timer_;
};

// One entry per row in table order. A row without a code gives an empty text, so the size is still
// the number of rows.
std::vector<std::string> Codes(const std::string& table) {
  std::vector<std::string> codes;
  for (const ParadoxRow& row : ParadoxReader(table).ReadRows()) codes.push_back(row.Text("CODE_E").value_or(""));
  return codes;
}

class WindowLogin : public ServerSuite {
 protected:
  void SetUp() override {
    ServerSuite::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it is asked for here
    // before server_ is used.
    if (HasFatalFailure()) return;
    // Firebird's client takes a missing user or password from these two variables, and with them
    // set the login could succeed without a dialog.
    unsetenv("ISC_PASSWORD");
    unsetenv("ISC_USER");
    // Done again in TearDown, so that no password passes from one test to the next or stays
    // behind.
    ForgetRememberedLogin();
    SourceFixture fixture(school);
    fixture.AddLevel({"رياضيات"});
    fixture.AddClass(1, 20, "4م1", {"رياضيات"});
    for (int id = 1; id <= 3; ++id) fixture.AddStudent(PlainStudent(id, id, 20));
    WriteStudentTable(target);
    form.SetDlgs(&dlgs);
    // The source is given as the server's address of the file instead of its plain path, which is
    // what makes a login necessary.
    form.EdtPed->setText(U(server_->Address(school)));
    form.EdtOrient->setText(U(target));
    form.EdtEtbCode->setText(QStringLiteral("12345"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  void TearDown() override { ForgetRememberedLogin(); }

  // What the dialog showed when it opened.
  struct Seen {
    QString caption, info, user, password;
    bool passwordMasked = false;
    bool focusInPassword = false;
    bool rememberOffered = false;
  };
  // Copies the state into plain values. If the window is not the login dialog, the result keeps
  // its empty texts and false flags, and the callers' checks on the flags then fail as well.
  Seen Look(QWidget* modal) {
    Seen seen;
    LoginDialog* login = form.Login();
    EXPECT_EQ(modal, login);
    if (login == nullptr || modal != login) return seen;
    seen.caption = login->windowTitle();
    seen.info = login->LabInfo->text();
    seen.user = login->EdtUser->text();
    seen.password = login->EdtPassword->text();
    seen.passwordMasked = login->EdtPassword->echoMode() == QLineEdit::Password;
    // The dialog's own focus control: the one the keyboard reaches once it is active.
    seen.focusInPassword = login->focusWidget() == login->EdtPassword;
    // isHidden() tells whether the box itself was hidden, whatever the state of the windows around
    // it.
    seen.rememberOffered = !login->ChkRemember->isHidden();
    return seen;
  }
  // Types the password and presses Enter in its box.
  void TypeAndEnter(const std::string& password) {
    // The keys are added to what the box already holds, so a second password comes out right only
    // if the refused one was cleared.
    QTest::keyClicks(form.Login()->EdtPassword, U(password));
    QTest::keyClick(form.Login()->EdtPassword, Qt::Key_Return);
  }

  TempDir dir;
  std::string school = dir.File("data.ib");
  std::string target = dir.File("ELEVE.DB");
  TForm2 form;
  TDlgs dlgs{&form};
};

TEST_F(WindowLogin, WithoutAPasswordTheDialogAsksAndTheRunGoesOnWithTheOneTyped) {
  Seen seen;
  ModalSequence modals({[&](QWidget* modal) {
    seen = Look(modal);
    TypeAndEnter(password_);
  }});
  QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
  ASSERT_EQ(modals.Done(), 1u) << "no dialog, or another modal window after it";
  EXPECT_EQ(seen.caption, U("الاتصال بقاعدة المعطيات"));
  EXPECT_EQ(seen.info, U("أدخل اسم المستخدم وكلمة المرور لقاعدة معطيات برنامج rorirodiz"));
  EXPECT_EQ(seen.user, U("SYSDBA"));
  EXPECT_EQ(seen.password, QString());
  EXPECT_TRUE(seen.passwordMasked);
  EXPECT_TRUE(seen.focusInPassword);
  EXPECT_EQ(seen.rememberOffered, CanRememberLogin());
  // The code is the 12345 typed in SetUp followed by the student's number in four digits, so
  // student 2 gives 123450002.
  EXPECT_EQ(Codes(target), (std::vector<std::string>{"123450001", "123450002", "123450003"}));
  EXPECT_EQ(form.LabProgress->text(), U("انتهت العملية"));
  EXPECT_EQ(form.Login()->EdtPassword->text(), QString()) << "the password stays in the dialog";
}

TEST_F(WindowLogin, AWrongPasswordBringsTheDialogBackEmptiedAndEscapeGivesMessageD) {
  const std::string before = FileBytes(target);
  Seen second;
  QString messageCaption;
  // Three windows are expected: the login dialog, the same dialog after the refusal, and the
  // message dialog. The wrong password takes six characters of the real one from index 3, which
  // needs a password of at least three characters, as substr throws beyond the end.
  ModalSequence modals({
      [&](QWidget*) { TypeAndEnter("Pw-wrong-" + password_.substr(3, 6)); },
      [&](QWidget* modal) {
        second = Look(modal);
        QTest::keyClick(form.Login()->EdtPassword, Qt::Key_Escape);
      },
      [&](QWidget* modal) {
        EXPECT_EQ(modal, &dlgs);
        messageCaption = dlgs.windowTitle();
        dlgs.BtnNo->click();
      },
  });
  QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
  ASSERT_EQ(modals.Done(), 3u);
  EXPECT_EQ(second.password, QString()) << "the refused password was kept";
  EXPECT_TRUE(second.focusInPassword);
  EXPECT_EQ(messageCaption, U("خطأ في الاتصال"));
  // Compared inside EXPECT_TRUE, so a failure prints the short message and not the bytes of both
  // files.
  EXPECT_TRUE(FileBytes(target) == before) << "the student table was changed";
  EXPECT_TRUE(form.RzBitBtn1->isEnabled());
}

TEST_F(WindowLogin, CancelAndClosingTheDialogGiveMessageD) {
  const std::string before = FileBytes(target);
  // Both ways run on the same form, so the second round also needs the first cancelled run to have
  // left the window ready for another. The sequence is local to the round, and its timer ends with
  // it.
  for (const char* how : {"cancel", "close"}) {
    SCOPED_TRACE(how);
    QString messageCaption;
    ModalSequence modals({
        [&](QWidget*) {
          // The right password is typed before giving up, so a cancelled dialog whose login was
          // used all the same would show as a changed table.
          QTest::keyClicks(form.Login()->EdtPassword, U(password_));
          if (std::string(how) == "cancel") {
            form.Login()->BtnCancel->click();
          } else {
            form.Login()->close();
          }
        },
        [&](QWidget* modal) {
          EXPECT_EQ(modal, &dlgs);
          messageCaption = dlgs.windowTitle();
          dlgs.BtnNo->click();
        },
    });
    QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
    ASSERT_EQ(modals.Done(), 2u);
    EXPECT_EQ(messageCaption, U("خطأ في الاتصال"));
    EXPECT_TRUE(FileBytes(target) == before) << "the student table was changed";
  }
}

TEST_F(WindowLogin, TabGoesRoundTheControls) {
  std::vector<QWidget*> order;
  std::vector<QWidget*> expected;
  ModalSequence modals({[&](QWidget*) {
    LoginDialog* login = form.Login();
    // The password box stands at both ends because Tab has to come back to it: five entries for
    // four Tabs, or six for five when the remember box is offered and goes in right after the
    // password.
    expected = {login->EdtPassword, login->BtnOk, login->BtnCancel, login->EdtUser, login->EdtPassword};
    if (!login->ChkRemember->isHidden()) expected.insert(expected.begin() + 1, login->ChkRemember);
    // The first entry is the focus as the dialog opened, before any Tab.
    order.push_back(login->focusWidget());
    for (size_t i = 1; i < expected.size(); ++i) {
      // The key goes to whichever control has the focus at that moment, so one wrong step shows up
      // in the recorded order.
      QTest::keyClick(login->focusWidget(), Qt::Key_Tab);
      order.push_back(login->focusWidget());
    }
    login->reject();
  }, [&](QWidget*) { dlgs.BtnNo->click(); }});
  QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
  ASSERT_EQ(modals.Done(), 2u);
  EXPECT_EQ(order, expected);
}

TEST_F(WindowLogin, ACloseAskedForWhileTheDialogIsOpenEndsTheWindowOnceItIsGone) {
  bool visibleWithTheDialog = false;
  ModalSequence modals({[&](QWidget*) {
    form.close();  // asked for while the dialog is open
    // Read straight after close(), while the dialog is still unanswered: the window has to stay
    // until the run no longer needs it.
    visibleWithTheDialog = form.isVisible() && form.Login()->isVisible();
    TypeAndEnter(password_);
  }});
  QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
  ASSERT_EQ(modals.Done(), 1u);
  EXPECT_TRUE(visibleWithTheDialog);
  EXPECT_FALSE(form.isVisible()) << "the window did not close once the dialog was gone";
  // The close request does not cut the run short: all three students are still written.
  EXPECT_EQ(Codes(target).size(), 3u);
}

// The remembered password: these need the session's secret service (the
// ctest test ui_login_tests.SecretService runs them inside one).
TEST_F(WindowLogin, RememberKeepsThePasswordOnlyOnceTheServerAcceptedIt) {
  if (!CanRememberLogin()) GTEST_SKIP() << "no secret service on this session: the box is not offered";
  std::optional<SourceLogin> keptAfterRefusal;
  ModalSequence modals({
      [&](QWidget*) {
        form.Login()->ChkRemember->setChecked(true);
        TypeAndEnter("Pw-wrong-" + password_.substr(3, 6));
      },
      [&](QWidget*) {
        // Asked when the dialog is back, after the refusal and before the right password is typed.
        // Asking after the run would find the accepted login and prove nothing about the refused
        // one.
        keptAfterRefusal = RememberedLogin();
        EXPECT_TRUE(form.Login()->ChkRemember->isChecked());
        TypeAndEnter(password_);
      },
  });
  QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
  ASSERT_EQ(modals.Done(), 2u);
  EXPECT_FALSE(keptAfterRefusal.has_value()) << "a refused password was remembered";
  const std::optional<SourceLogin> kept = RememberedLogin();
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->user, "SYSDBA");
  EXPECT_EQ(kept->password, password_);
  EXPECT_EQ(Codes(target).size(), 3u);

  // The next start needs no dialog.
  std::filesystem::remove(target);
  // A fresh table, so that the three rows counted below come from the second run and not from the
  // first.
  WriteStudentTable(target);
  // There is no action to give, so a dialog would stay unanswered; the run reaches its final label
  // only if none opens.
  ModalSequence none({});
  QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
  EXPECT_EQ(Codes(target).size(), 3u);
  EXPECT_EQ(form.LabProgress->text(), U("انتهت العملية"));
}

TEST_F(WindowLogin, TabToTheRememberBoxSpaceThenEnterRemembersWhatWasTyped) {
  if (!CanRememberLogin()) GTEST_SKIP() << "no secret service on this session: the box is not offered";
  bool checkedBeforeEnter = false;
  ModalSequence modals({[&](QWidget*) {
    LoginDialog* login = form.Login();
    QTest::keyClicks(login->EdtPassword, U(password_));
    // Tab leads from the password box to the remember box when that is offered. Space and Return
    // are then sent to the focused control, so a Tab landing elsewhere shows in
    // checkedBeforeEnter.
    QTest::keyClick(login->EdtPassword, Qt::Key_Tab);
    QTest::keyClick(login->focusWidget(), Qt::Key_Space);
    checkedBeforeEnter = login->ChkRemember->isChecked();
    QTest::keyClick(login->focusWidget(), Qt::Key_Return);
    if (login->isVisible()) login->reject();  // so that a failure does not hang
  }});
  QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
  ASSERT_EQ(modals.Done(), 1u);
  EXPECT_TRUE(checkedBeforeEnter);
  EXPECT_EQ(Codes(target).size(), 3u) << "Enter on the remember box did not confirm the dialog";
  const std::optional<SourceLogin> kept = RememberedLogin();
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->password, password_);
}

TEST_F(WindowLogin, ARememberedPasswordTheServerRefusesIsForgottenAndTheDialogOpens) {
  if (!CanRememberLogin()) GTEST_SKIP() << "no secret service on this session: nothing is remembered";
  // Stores a login that the server will refuse. Without it the run would ask for a password
  // anyway, and the test would say nothing about forgetting.
  ASSERT_TRUE(RememberLogin(SourceLogin("SYSDBA", "Pw-old-" + password_.substr(3, 6))));
  // Starts as true, so the check fails too if the action that reads the store never runs.
  bool keptWhenAsked = true;
  ModalSequence modals({
      [&](QWidget* modal) {
        EXPECT_EQ(modal, form.Login());
        // Read while the dialog is open, which shows that the login was dropped before the user
        // was asked and not because of the cancel that follows.
        keptWhenAsked = RememberedLogin().has_value();
        form.Login()->BtnCancel->click();
      },
      [&](QWidget*) { dlgs.BtnNo->click(); },
  });
  QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
  ASSERT_EQ(modals.Done(), 2u);
  EXPECT_FALSE(keptWhenAsked) << "the refused password is still remembered";
  EXPECT_FALSE(RememberedLogin().has_value());
}

TEST_F(WindowLogin, ARememberBoxLeftUncheckedKeepsNothing) {
  if (!CanRememberLogin()) GTEST_SKIP() << "no secret service on this session: the box is not offered";
  ModalSequence modals({[&](QWidget* modal) {
    EXPECT_TRUE(Look(modal).rememberOffered);
    EXPECT_FALSE(form.Login()->ChkRemember->isChecked());
    TypeAndEnter(password_);
  }});
  QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
  ASSERT_EQ(modals.Done(), 1u);
  // The password was accepted, as the written rows show, so nothing being kept comes from the
  // unticked box and not from a refusal.
  EXPECT_FALSE(RememberedLogin().has_value());
  EXPECT_EQ(Codes(target).size(), 3u);
}

}  // namespace

}  // namespace eleve
