#pragma once
// The transfer report window, described once for every front end: it opens
// over the main window, not modal, after a run whose report lists something
// to fix, shows the whole report as scrollable, selectable text and saves it
// as a UTF-8 text file. Colours and fonts are the forms' own (FormDescription).

#include "FormDescription.h"

namespace eleve {

struct ReportFormDescription {
  const char* caption;
  int clientWidth;  // when first shown
  int clientHeight;
  int minClientWidth;  // it can be resized, not below this
  int minClientHeight;
  FormControl picture;  // the transfer picture (48 x 48), as on the main window
  FormControl title;    // bold, in the title colour
  FormControl info;     // words wrap
  FormControl line;     // one pixel, in the line colour
  FormControl text;     // the report: read only, selectable, scrolls; long lines wrap
  FormControl panel;    // the bottom strip, full width
  FormControl save;     // within the panel; the default name and the filter below
  FormControl close;    // within the panel; the default button
  const char* saveFileName;  // offered by the save dialog
  const char* saveFilter;    // its filter: description, then the pattern in brackets
  const char* saveFailed;    // the failure's text, followed by the path
};

inline constexpr ReportFormDescription kReportForm{
    .caption = "تقرير النقل",
    .clientWidth = 520,
    .clientHeight = 400,
    .minClientWidth = 360,
    .minClientHeight = 260,
    .picture = {{464, 16, 48, 48}, kAnchorTop | kAnchorRight},
    .title = {{21, 16, 437, 18}, kAnchorLeft | kAnchorTop | kAnchorRight, "ما لم يُنقل كما ينبغي"},
    .info = {{21, 40, 437, 32}, kAnchorLeft | kAnchorTop | kAnchorRight,
             "صحح ما يذكره التقرير ثم أعد النقل، أو احفظه في ملف نصي"},
    .line = {{24, 81, 468, 1}, kAnchorLeft | kAnchorTop | kAnchorRight},
    .text = {{21, 94, 478, 251}, kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom},
    .panel = {{0, 357, 520, 43}, kAnchorLeft | kAnchorRight | kAnchorBottom},
    .save = {{123, 6, 87, 28}, kAnchorLeft | kAnchorTop, "حفظ"},
    .close = {{19, 6, 87, 28}, kAnchorLeft | kAnchorTop, "إغلاق"},
    .saveFileName = "تقرير النقل.txt",
    .saveFilter = "*.txt (*.[tT][xX][tT])",
    .saveFailed = "لا أستطيع حفظ التقرير في الملف ",
};

}  // namespace eleve
