// The message dialog on real widgets: what MesOk shows, the keys that close
// it and the one that does not, the focus and where it opens.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QScreen>
#include <QTest>

#include "ModalWatch.h"
#include "PlainTextCheck.h"
#include "QtPrint.h"
#include "Unit3.h"

namespace eleve {

namespace {

// Shows a TDlgs over a plain owner widget and checks its texts, keys, focus and position. MesOk
// returns only when the dialog has closed, so a test that calls it first sets up a ModalWatch
// whose action inspects the open dialog, copies what it needs into locals and closes it. The
// expectations on those locals follow after MesOk. Fired() is checked as well, because a dialog
// that never appeared would leave the locals at their starting values.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class MessageDialogTest : public ::testing::Test {
 protected:
  // The owner must be on screen first, since the dialog's position is worked out from it. A fatal
  // failure in SetUp makes GoogleTest skip the test body.
  void SetUp() override {
    owner.setGeometry(200, 150, 439, 367);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  }
  QWidget owner;
  // Declared after owner so that it is destroyed first. In the other order the owner would try to
  // delete its child, which is a member and not a heap object.
  TDlgs dlgs{&owner};
};

TEST_F(MessageDialogTest, IsCreatedHiddenWithItsFixedLayout) {
  EXPECT_FALSE(dlgs.isVisible());
  EXPECT_EQ(dlgs.windowTitle(), U("رسالة خطأ"));
  EXPECT_EQ(dlgs.size(), QSize(433, 200));
  // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
  EXPECT_EQ(dlgs.minimumSize(), dlgs.maximumSize());
  EXPECT_EQ(dlgs.layoutDirection(), Qt::RightToLeft);
  EXPECT_FALSE(dlgs.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(dlgs.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(dlgs.windowFlags() & Qt::WindowCloseButtonHint);

  const struct {
    QWidget* part;
    QRect geometry;
  } parts[] = {
      {dlgs.Image1, QRect(373, 12, 48, 48)},  {dlgs.LabTitre, QRect(8, 16, 359, 44)},
      {dlgs.LabInfo, QRect(11, 75, 356, 40)}, {dlgs.Panel1, QRect(0, 157, 433, 43)},
      {dlgs.Btnok, QRect(123, 6, 87, 28)},    {dlgs.BtnNo, QRect(19, 6, 87, 28)},
  };
  for (const auto& p : parts) EXPECT_EQ(p.part->geometry(), p.geometry) << p.part->metaObject()->className();

  EXPECT_EQ(dlgs.BtnNo->text(), U("إغلاق"));
  EXPECT_EQ(dlgs.Btnok->text(), U("نعم"));
  // isHidden() and not !isVisible(): the dialog itself is not shown yet, so no child is visible,
  // and only isHidden() tells that this button was hidden explicitly.
  EXPECT_TRUE(dlgs.Btnok->isHidden());
  EXPECT_TRUE(dlgs.LabTitre->wordWrap());
  EXPECT_TRUE(dlgs.LabInfo->wordWrap());
  EXPECT_TRUE(dlgs.LabTitre->font().bold());
  EXPECT_EQ(dlgs.LabTitre->font().pixelSize(), 15);
  EXPECT_EQ(dlgs.LabTitre->palette().color(QPalette::WindowText), QColor(0x18, 0x73, 0xCD));
  EXPECT_EQ(dlgs.Panel1->palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(dlgs.palette().color(QPalette::Window), QColor(Qt::white));
  const QImage sign = dlgs.Image1->pixmap().toImage();
  EXPECT_EQ(sign.size(), QSize(48, 48));
  EXPECT_TRUE(sign.hasAlphaChannel());
}

// Each call shows its texts; an empty caption brings the default back.
TEST_F(MessageDialogTest, MesOkShowsItsTextsAndTheDefaultCaption) {
  // The rows share one dialog, so the second must replace the caption left by the first with the
  // default, and the empty texts must clear the old ones.
  const struct {
    const char* title;
    const char* caption;
    const char* info;
    const char* shownCaption;
  } calls[] = {
      {"لا أستطيع الاتصال", "ملف غير مجود", "قم بتحديد مسار ملف صالح", "ملف غير مجود"},
      {"", "", "", "رسالة خطأ"},
      {"second", "خطأ في الاتصال", "hint", "خطأ في الاتصال"},
      {"third", "", "x", "رسالة خطأ"},
      // Longer than the labels: wrapped and cut off at the bottom; nothing grows.
      {"لا أستطيع الاتصال بقاعدة معطيات برنامج تسيير التوجيه لأن الملف المحدد غير صالح "
       "لا أستطيع الاتصال بقاعدة معطيات برنامج تسيير التوجيه لأن الملف المحدد غير صالح",
       "ملف غير صالح",
       "تأكد من أن محرك قواعد interbase مثبت على جهازك وأنه قيد التشغيل وذلك من لوحة التحكم "
       "تأكد من أن محرك قواعد interbase مثبت على جهازك وأنه قيد التشغيل وذلك من لوحة التحكم",
       "ملف غير صالح"},
  };
  for (const auto& call : calls) {
    QString title, caption, info;
    bool visible = false;
    QSize shownSize;
    QRect titleGeometry, infoGeometry;
    ModalWatch watch([&](QWidget* modal) {
      visible = modal == &dlgs && dlgs.isVisible();
      shownSize = dlgs.size();
      titleGeometry = dlgs.LabTitre->geometry();
      infoGeometry = dlgs.LabInfo->geometry();
      title = dlgs.LabTitre->text();
      caption = dlgs.windowTitle();
      info = dlgs.LabInfo->text();
      // Comes last in the action, because it closes the dialog and the values above are to be read
      // while it is open.
      dlgs.BtnNo->click();
    });
    dlgs.MesOk(U(call.title), U(call.caption), U(call.info));
    EXPECT_EQ(watch.Fired(), 1);
    EXPECT_TRUE(visible);
    EXPECT_EQ(title, U(call.title));
    EXPECT_EQ(caption, U(call.shownCaption));
    EXPECT_EQ(info, U(call.info));
    EXPECT_FALSE(dlgs.isVisible());
    // The size and both label rectangles are the same for each row, so the long texts of the last
    // one must not stretch anything.
    EXPECT_EQ(shownSize, QSize(433, 200));
    EXPECT_EQ(titleGeometry, QRect(8, 16, 359, 44));
    EXPECT_EQ(infoGeometry, QRect(11, 75, 356, 40));
  }
}

// Texts that look like markup (a failure text quoting a tag) are shown as
// they stand in both labels.
TEST_F(MessageDialogTest, MarkupLookingTextsAreShownAsTheyStand) {
  const QString title = U("<b>4م1</b> & <i>x</i>");
  const QString info = U("<font color=red>قم بتحديد</font><br>مسار");
  bool titlePlain = false, infoPlain = false;
  QString shownTitle, shownInfo;
  ModalWatch watch([&](QWidget*) {
    // text() returns the source string even when Qt renders it as markup, so comparing texts alone
    // would not notice. The label's format has to be checked as well.
    titlePlain = ShowsAsItStands(dlgs.LabTitre);
    infoPlain = ShowsAsItStands(dlgs.LabInfo);
    shownTitle = dlgs.LabTitre->text();
    shownInfo = dlgs.LabInfo->text();
    dlgs.BtnNo->click();
  });
  dlgs.MesOk(title, U("<b>caption</b>"), info);
  EXPECT_EQ(watch.Fired(), 1);
  EXPECT_TRUE(titlePlain);
  EXPECT_TRUE(infoPlain);
  EXPECT_EQ(shownTitle, title);
  EXPECT_EQ(shownInfo, info);
}

// The keys pressed while the dialog is open, and whether it is still open.
TEST_F(MessageDialogTest, EscapeLeavesItOpenWhileEnterAndSpacePressClose) {
  const struct {
    Qt::Key key;
    bool closes;
  } keys[] = {{Qt::Key_Escape, false}, {Qt::Key_Return, true}, {Qt::Key_Enter, true},
              {Qt::Key_Space, true}};
  for (const auto& k : keys) {
    bool focusOnClose = false;
    bool stillOpen = false;
    ModalWatch watch([&](QWidget*) {
      // Read before the key is sent. The key goes to the focused widget, so the rows that expect
      // closing depend on this button having the focus.
      focusOnClose = QApplication::focusWidget() == dlgs.BtnNo;
      QTest::keyClick(QApplication::focusWidget(), k.key);
      // Noted before the close() below, which would make each row look closed. After Escape that
      // close() is needed, or MesOk would not return.
      stillOpen = dlgs.isVisible();
      if (stillOpen) dlgs.close();  // the title bar's close button
    });
    dlgs.MesOk(U("t"), U(""), U("i"));
    EXPECT_EQ(watch.Fired(), 1);
    EXPECT_TRUE(focusOnClose) << k.key;
    EXPECT_EQ(stillOpen, !k.closes) << k.key;
    EXPECT_FALSE(dlgs.isVisible());
  }
}

TEST_F(MessageDialogTest, HiddenConfirmButtonCannotBeReachedByTab) {
  QWidget* afterTab = nullptr;
  ModalWatch watch([&](QWidget*) {
    // With the other button hidden, Tab finds nowhere else to go and comes back to BtnNo.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    afterTab = QApplication::focusWidget();
    dlgs.close();
  });
  dlgs.MesOk(U("t"), U(""), U("i"));
  EXPECT_EQ(watch.Fired(), 1);
  EXPECT_EQ(afterTab, dlgs.BtnNo);
}

TEST_F(MessageDialogTest, OpensCentredOverTheMainWindowThenWhereItWasLeft) {
  QPoint first, second;
  {
    // The inner block ends this watch before the second MesOk, so its action is gone when the
    // dialog opens again.
    ModalWatch watch([&](QWidget*) {
      first = dlgs.pos();
      dlgs.move(first + QPoint(37, -21));  // the user moves it
      dlgs.close();
    });
    dlgs.MesOk(U("t"), U(""), U("i"));
  }
  {
    ModalWatch watch([&](QWidget*) {
      second = dlgs.pos();
      dlgs.BtnNo->click();
    });
    dlgs.MesOk(U("t"), U(""), U("i"));
  }
  const QRect over = owner.frameGeometry();
  // Centring uses the owner's frame and the dialog's 433 by 200. With a frameless owner at 200,
  // 150 the offsets are (439 - 433) / 2 = 3 and (367 - 200) / 2 = 83, so the dialog opens at 203,
  // 233. After the move it must reopen at 240, 212.
  EXPECT_EQ(first.x(), over.x() + (over.width() - 433) / 2);
  EXPECT_EQ(first.y(), over.y() + (over.height() - 200) / 2);
  EXPECT_EQ(second, first + QPoint(37, -21));
}

TEST(MessageDialogPlacement, NeverStandsLeftOfOrAboveTheDesktop) {
  QWidget owner;
  // Plain centring would put the dialog at about -297, -167, so both coordinates have to be pulled
  // back to the desktop's edge. The fixture is not used because its owner is already shown
  // elsewhere.
  owner.setGeometry(-300, -250, 439, 367);  // a main window pushed off the top-left
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  TDlgs dlgs(&owner);
  QPoint shownAt;
  ModalWatch watch([&](QWidget*) {
    shownAt = dlgs.pos();
    dlgs.close();
  });
  dlgs.MesOk(U("t"), U(""), U("i"));
  const QRect desktop = owner.screen()->availableGeometry();
  EXPECT_EQ(shownAt.x(), desktop.x());
  EXPECT_EQ(shownAt.y(), desktop.y());
}

}  // namespace

}  // namespace eleve
