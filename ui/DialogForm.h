#pragma once
// The message dialog `TDlgs`, described once for every front end: its fixed
// client size, default caption and each part's box and text, at 96 dots per
// inch. Colours and fonts are the forms' own (FormDescription).

#include "FormDescription.h"

namespace eleve {

struct DialogFormDescription {
  const char* defaultCaption;  // when MesOk is given an empty caption
  int clientWidth;             // fixed: the dialog is not resized
  int clientHeight;
  FormControl Panel1;    // the bottom strip, full width
  FormControl Btnok;     // within the panel: the confirming button, never visible
  FormControl BtnNo;     // within the panel: Close, the default button; Escape does nothing
  FormControl Image1;    // the error sign (48 x 48)
  FormControl LabTitre;  // the main message: bold, title colour, words wrap; plain text
  FormControl LabInfo;   // the hint line: words wrap; plain text
};

inline constexpr DialogFormDescription kDialogForm{
    .defaultCaption = "رسالة خطأ",
    .clientWidth = 433,
    .clientHeight = 200,
    .Panel1 = {{0, 157, 433, 43}},
    .Btnok = {{123, 6, 87, 28}, kAnchorLeft | kAnchorTop, "نعم"},
    .BtnNo = {{19, 6, 87, 28}, kAnchorLeft | kAnchorTop, "إغلاق"},
    .Image1 = {{373, 12, 48, 48}},
    .LabTitre = {{8, 16, 359, 44}},
    .LabInfo = {{11, 75, 356, 40}},
};

}  // namespace eleve
