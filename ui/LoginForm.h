#pragma once
// The login dialog, described once for every front end: it opens modal over
// the main window when the database server refused the connection's login,
// and asks for the user name and the password to try next. Colours and
// fonts are the forms' own (FormDescription).

#include "FormDescription.h"

namespace eleve {

struct LoginFormDescription {
  const char* caption;
  int clientWidth;  // a fixed size
  int clientHeight;
  FormControl info;           // words wrap
  FormControl userLabel;      // against the right edge, beside its box
  FormControl user;           // filled with the user name last tried
  FormControl passwordLabel;
  FormControl password;       // masked, empty when the dialog opens; the focus starts here
  FormControl remember;       // a check box, unchecked; offered only where the system keeps secrets
  FormControl panel;          // the bottom strip, full width
  FormControl ok;             // within the panel; the default button (Enter)
  FormControl cancel;         // within the panel; Escape
};

inline constexpr LoginFormDescription kLoginForm{
    .caption = "الاتصال بقاعدة المعطيات",
    .clientWidth = 400,
    .clientHeight = 196,
    .info = {{16, 14, 368, 32}, kAnchorLeft | kAnchorTop, "أدخل اسم المستخدم وكلمة المرور لقاعدة معطيات برنامج rorirodiz"},
    .userLabel = {{280, 57, 104, 18}, kAnchorLeft | kAnchorTop, "اسم المستخدم"},
    .user = {{16, 54, 256, 23}, kAnchorLeft | kAnchorTop},
    .passwordLabel = {{280, 88, 104, 18}, kAnchorLeft | kAnchorTop, "كلمة المرور"},
    .password = {{16, 85, 256, 23}, kAnchorLeft | kAnchorTop},
    .remember = {{16, 118, 368, 20}, kAnchorLeft | kAnchorTop, "تذكر كلمة المرور على هذا الجهاز"},
    .panel = {{0, 153, 400, 43}, kAnchorLeft | kAnchorRight | kAnchorBottom},
    .ok = {{113, 6, 87, 28}, kAnchorLeft | kAnchorTop, "موافق"},
    .cancel = {{19, 6, 87, 28}, kAnchorLeft | kAnchorTop, "إلغاء"},
};

}  // namespace eleve
