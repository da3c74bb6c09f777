// The login dialog on the system's own controls, driven from the keyboard:
// its texts and size, the focus in the password box, Enter as OK, Escape as
// Cancel, Tab round the controls, the password emptied each time it opens,
// and the remember box only where it is offered.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FormControls.h"
#include "FormScale.h"
#include "LoginDialog.h"
#include "LoginForm.h"
#include "Unit1.h"
#include "WindowTestSupport.h"

namespace eleve::win {

namespace {

using test::HandleMessagesUntil;
using test::PressKey;
using test::RepeatingTimer;
using test::TypeText;

class LoginDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.ShowFirstTime(SW_SHOWNORMAL);
    ASSERT_TRUE(HandleMessagesUntil([&] { return GetForegroundWindow() == form.Handle(); }));
    test::SettleInput();
  }
  void TearDown() override {
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  // Asks through the dialog; act runs once it is shown and in front.
  std::optional<SourceLogin> AskWith(LoginDialog& dialog, const std::string& user, std::function<void()> act) {
    bool acted = false;
    RepeatingTimer watch(20, [&] {
      if (acted || !dialog.Showing() || GetForegroundWindow() != dialog.Handle()) return;
      acted = true;
      act();
    });
    std::optional<SourceLogin> login = dialog.Ask(user);
    EXPECT_TRUE(acted);
    return login;
  }

  TForm2 form;
};

TEST_F(LoginDialogTest, EnterInThePasswordBoxGivesTheLoginTyped) {
  LoginDialog dialog(form.Handle(), false);
  std::string caption, info, user, password;
  bool focusInPassword = false, modal = false, rememberShown = true;
  const std::optional<SourceLogin> login = AskWith(dialog, "SYSDBA", [&] {
    caption = dialog.Caption();
    info = WindowText(dialog.LabInfo);
    user = WindowText(dialog.EdtUser);
    password = WindowText(dialog.EdtPassword);
    focusInPassword = GetFocus() == dialog.EdtPassword;
    modal = !IsWindowEnabled(form.Handle());
    rememberShown = IsWindowVisible(dialog.ChkRemember) != FALSE;
    TypeText("Pw-typed-1");
    PressKey(VK_RETURN);
  });
  EXPECT_EQ(caption, kLoginForm.caption);
  EXPECT_EQ(info, kLoginForm.info.text);
  EXPECT_EQ(user, "SYSDBA");
  EXPECT_EQ(password, "");
  EXPECT_TRUE(focusInPassword);
  EXPECT_TRUE(modal);
  EXPECT_FALSE(rememberShown) << "offered where nothing keeps the password";
  ASSERT_TRUE(login.has_value());
  EXPECT_EQ(login->user, "SYSDBA");
  EXPECT_EQ(login->password, "Pw-typed-1");
  EXPECT_EQ(WindowText(dialog.EdtPassword), "") << "the password stays in the dialog";
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));
  RECT client{};
  GetClientRect(dialog.Handle(), &client);
  EXPECT_EQ(client.right, Scaled(kLoginForm.clientWidth));
  EXPECT_EQ(client.bottom, Scaled(kLoginForm.clientHeight));
}

TEST_F(LoginDialogTest, EscapeCancelAndClosingGiveNoLoginAndTheNextOpensEmptied) {
  LoginDialog dialog(form.Handle(), true);
  const std::vector<std::string> ways = {"escape", "cancel", "close"};
  for (const std::string& way : ways) {
    SCOPED_TRACE(way);
    std::string passwordWhenOpened = "?";
    const std::optional<SourceLogin> login = AskWith(dialog, "SYSDBA", [&] {
      passwordWhenOpened = WindowText(dialog.EdtPassword);
      TypeText("Pw-left");
      test::SettleInput();
      if (way == "escape") PressKey(VK_ESCAPE);
      if (way == "cancel") SendMessageW(dialog.BtnCancel->Handle(), BM_CLICK, 0, 0);
      if (way == "close") PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
    });
    EXPECT_FALSE(login.has_value());
    EXPECT_EQ(passwordWhenOpened, "");
  }
}

TEST_F(LoginDialogTest, TabGoesRoundTheControlsAndTheRememberBoxIsReadBack) {
  LoginDialog dialog(form.Handle(), true);
  std::vector<HWND> order;
  const std::optional<SourceLogin> login = AskWith(dialog, "ADMIN", [&] {
    order.push_back(GetFocus());
    for (int i = 0; i < 5; ++i) {
      PressKey(VK_TAB);
      test::SettleInput();
      order.push_back(GetFocus());
    }
    // Space on the remember box checks it; then OK.
    SetFocus(dialog.ChkRemember);
    PressKey(VK_SPACE);
    test::SettleInput();
    SendMessageW(dialog.BtnOk->Handle(), BM_CLICK, 0, 0);
  });
  const std::vector<HWND> expected = {dialog.EdtPassword,       dialog.ChkRemember, dialog.BtnOk->Handle(),
                                      dialog.BtnCancel->Handle(), dialog.EdtUser,     dialog.EdtPassword};
  EXPECT_EQ(order, expected);
  ASSERT_TRUE(login.has_value());
  EXPECT_EQ(login->user, "ADMIN");
  EXPECT_TRUE(dialog.RememberChecked());
}

TEST_F(LoginDialogTest, TabToTheRememberBoxSpaceThenEnterConfirmsWithTheBoxChecked) {
  // All on the keyboard: Enter on the box presses OK, as in the system's
  // dialogs, and leaves the box as Space left it.
  LoginDialog dialog(form.Handle(), true);
  HWND focusAfterTab = nullptr;
  bool checkedBeforeEnter = false;
  const std::optional<SourceLogin> login = AskWith(dialog, "SYSDBA", [&] {
    TypeText("Pw-typed-2");
    PressKey(VK_TAB);
    focusAfterTab = GetFocus();
    PressKey(VK_SPACE);
    checkedBeforeEnter = dialog.RememberChecked();
    PressKey(VK_RETURN);
    if (dialog.Showing()) PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);  // so that a failure does not hang
  });
  EXPECT_EQ(focusAfterTab, dialog.ChkRemember);
  EXPECT_TRUE(checkedBeforeEnter);
  ASSERT_TRUE(login.has_value()) << "Enter on the remember box did not confirm the dialog";
  EXPECT_EQ(login->password, "Pw-typed-2");
  EXPECT_TRUE(dialog.RememberChecked()) << "Enter changed the box's state";
}

}  // namespace

}  // namespace eleve::win
