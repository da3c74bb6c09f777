// The general error box: the message rules, the title, and a failure that
// escapes an event handler being shown while the event loop goes on.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "common/DataError.h"
#include "GeneralErrorBox.h"
#include "ModalWatch.h"
#include "PlainTextCheck.h"
#include "QtPrint.h"

namespace eleve {

namespace {

// Checks how a failure becomes the text and title of an error box. The first three tests take the
// steps alone: ending the message with a full stop, picking the message out of a nested exception,
// and making the title from the program path. The others raise a DataError, from an event handler
// or inside RunGuarded, and read the box through a ModalWatch callback. The watch is set up before
// the failure is raised, and its callback also closes the box so that the test can go on to its
// checks.
TEST(GeneralErrorBox, AddsAFullStopOnlyAfterCharactersAboveIt) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Table1: Field 'Na3' not found", "Table1: Field 'Na3' not found."},
      {"already ends.", "already ends."},
      {"ends in a blank ", "ends in a blank "},
      {"ends in a bang!", "ends in a bang!"},
      {"ends in a dash -", "ends in a dash -"},
      {"ends in a comma,", "ends in a comma,"},
      {"line\n", "line\n"},
      {"ends in a slash/", "ends in a slash/."},
      {"ends in a digit 7", "ends in a digit 7."},
      {"'12,5' is not a valid floating point value", "'12,5' is not a valid floating point value."},
      {"ملف غير صالح", "ملف غير صالح."},
      {"", ""},
  };
  // The code of the last character decides: '/' (47) lies just above '.' (46) and gets a stop, '-'
  // (45) does not.
  for (const auto& c : cases) EXPECT_EQ(GeneralErrorText(c.message), std::string(c.shown)) << c.message;
}

std::exception_ptr Nested(const std::string& outer, const std::string& inner) {
  try {
    try {
      throw DataError(inner);
    } catch (...) {
      // throw_with_nested attaches the exception being handled, so it has to run inside this
      // handler; outside one, the inner failure would not be carried along.
      std::throw_with_nested(DataError(outer));
    }
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// An empty inner message is passed over for the outer one, and a thrown value that is no exception
// object, such as 42, yields an empty text.
TEST(GeneralErrorBox, ShowsTheInnermostMessage) {
  const struct {
    std::exception_ptr failure;
    const char* message;
  } cases[] = {
      {std::make_exception_ptr(DataError("plain")), "plain"},
      {Nested("outer", "inner"), "inner"},
      {Nested("outer", ""), "outer"},
      {std::make_exception_ptr(std::runtime_error("std")), "std"},
      {std::make_exception_ptr(42), ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureMessage(c.failure), std::string(c.message));
}

// The title runs from the last slash to the first dot after it, and letters after the first go to
// lower case: ELEVE-TRANSFER.EXE gives Eleve-transfer.
TEST(GeneralErrorBox, TitleComesFromTheProgramFileName) {
  const struct {
    const char* file;
    const char* title;
  } cases[] = {
      {"/usr/local/bin/eleve-transfer", "eleve-transfer"},
      {"C:/KORVAN3/ELEVE-TRANSFER.EXE", "Eleve-transfer"},
      {"eleve.transfer.exe", "eleve"},
      {"Transfert", "Transfert"},
      {"x", "x"},
      {"/opt/.hidden", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ApplicationTitle(QString::fromUtf8(c.file)), QString::fromUtf8(c.title)) << c.file;
}

// An object whose event handler fails for one kind of event.
class FailingReceiver : public QObject {
 public:
  static QEvent::Type FailType() {
    // Each registerEventType call hands out a new number; the static keeps one, so the posted
    // event and the check in event() agree.
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
  }
  bool event(QEvent* e) override {
    if (e->type() == FailType()) throw DataError("Table1: Field 'Na3' not found");
    if (e->type() == QEvent::User) ++handled;
    return QObject::event(e);
  }
  int handled = 0;
};

TEST(GeneralErrorBox, FailureEscapingAHandlerIsShownAndTheLoopGoesOn) {
  FailingReceiver receiver;
  QString text, caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  ModalWatch watch([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    text = box->text();
    caption = box->windowTitle();
    icon = box->icon();
    buttons = box->buttons().size();
    box->button(QMessageBox::Ok)->click();
  });
  // The event queue takes ownership of posted events, hence new. The failing one goes first, so
  // that the second can show delivery survives it.
  QCoreApplication::postEvent(&receiver, new QEvent(FailingReceiver::FailType()));
  QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  EXPECT_EQ(watch.Fired(), 1);
  EXPECT_EQ(text, QStringLiteral("Table1: Field 'Na3' not found."));
  EXPECT_EQ(caption, ApplicationTitle(QCoreApplication::applicationFilePath()));
  // The expected title above comes from the same function, so two empty titles would match; this
  // rules that out.
  EXPECT_FALSE(caption.isEmpty());
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(receiver.handled, 1);  // the event after the failure was still delivered
}

TEST(GeneralErrorBox, GuardedHandlerShowsItsFailure) {
  QString text;
  ModalWatch watch([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    text = box->text();
    box->accept();
  });
  bool after = false;
  RunGuarded([] { throw DataError("'abc' is not a valid date"); });
  after = true;
  EXPECT_TRUE(after);
  EXPECT_EQ(watch.Fired(), 1);
  EXPECT_EQ(text, QStringLiteral("'abc' is not a valid date."));
}

TEST(GeneralErrorBox, AFailureTextThatLooksLikeMarkupIsShownAsItStands) {
  QString text;
  bool plain = false;
  ModalWatch watch([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    text = box->text();
    // text() returns the raw string whether or not tags are rendered, so the test also inspects
    // the label inside the box, found by the object name Qt gives it.
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    plain = label != nullptr && ShowsAsItStands(label) && label->text() == text;
    box->accept();
  });
  RunGuarded([] { throw DataError("Table1: Field '<b>x</b>' not found"); });
  EXPECT_EQ(watch.Fired(), 1);
  EXPECT_EQ(text, QStringLiteral("Table1: Field '<b>x</b>' not found."));
  EXPECT_TRUE(plain);
}

}  // namespace

}  // namespace eleve
