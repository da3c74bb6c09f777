#pragma once
// The main window `TForm2`, described once for every front end: its caption,
// client size and smallest outer size, and each control's box, anchors and
// text, at 96 dots per inch. Colours and fonts are the forms' own (FormDescription).

#include "FormDescription.h"

namespace eleve {

struct MainFormDescription {
  const char* caption;
  int clientWidth;  // when first shown, centred on the desktop
  int clientHeight;
  int minOuterWidth;  // the smallest size, frame included
  int minOuterHeight;
  FormControl Image1;       // the transfer picture (48 x 48)
  // Label1 and LabProgress size themselves to their texts and keep their
  // right edges: only that edge follows the window as it is resized.
  FormControl Label1;       // bold title in the title colour
  FormControl Label2;       // words wrap
  FormControl Shape1;       // one pixel, in the line colour
  FormControl Label5;       // over the school code
  FormControl EdtEtbCode;   // the school code; Enter moves the focus on
  int schoolCodeMaxLength;  // characters the school code box takes
  FormControl Label3;       // over the source path
  FormControl EdtPed;       // the source path, with its folder button
  FormControl Label4;       // over the target path
  FormControl EdtOrient;    // the target path, with its folder button
  FormControl LabProgress;  // the status text: a longer one grows to the left
  FormControl ProgressBar1; // no text on it
  FormControl Panel1;       // the bottom strip, full width
  FormControl Label6;       // within the panel: the version, greyed, sized to its text
  int versionFontHeight;    // Tahoma 6 pt
  FormControl RzBitBtn1;    // within the panel: Start
  FormControl RzBitBtn2;    // within the panel: Close
  int folderButtonWidth;    // the flat button at the left end of a path box
  int folderPictureSide;    // its picture
  FormColour pathFrame;     // the path boxes' flat one-pixel frame, where no visual style draws one
  const char* targetFilter; // the file dialog's filters: description, then the pattern in brackets
  const char* sourceFilter;
};

inline constexpr int kSpread = kAnchorLeft | kAnchorTop | kAnchorRight;

inline constexpr MainFormDescription kMainForm{
    .caption = "نقل المعطيات ..",
    .clientWidth = 439,
    .clientHeight = 367,
    .minOuterWidth = 300,
    .minOuterHeight = 355,
    .Image1 = {{383, 16, 48, 48}, kAnchorTop | kAnchorRight},
    .Label1 = {{51, 16, 315, 18}, kAnchorTop | kAnchorRight, "نقل المعطيات الى برنامج تسييرعملية التوجيه"},
    .Label2 = {{22, 40, 344, 38}, kSpread,
               "سيقوم البرنامج بنقل معطيات التلاميذ من برنامج rorirodiz الى برنامج تسيير "
               "عملية التوجيه لذى الرجاء التأكد من مسار قاعدة المعطيات"},
    .Shape1 = {{24, 81, 387, 1}, kSpread},
    .Label5 = {{24, 94, 383, 13}, kSpread, "رمز المتوسطة في برنامج تسيير عملية التوجيه"},
    .EdtEtbCode = {{21, 113, 394, 21}, kSpread, "00000"},
    .schoolCodeMaxLength = 15,
    .Label3 = {{26, 134, 389, 13}, kSpread, "مسار قاعدة rorirodiz"},
    .EdtPed = {{21, 150, 394, 21}, kSpread, "C:\\KORVAN3\\data.ib"},
    .Label4 = {{27, 182, 388, 13}, kSpread, "مسار قاعدة تسير  عملية التوجيه"},
    .EdtOrient = {{21, 199, 394, 21}, kSpread, "C:\\BD_VUVO\\ELEVE.DB"},
    .LabProgress = {{222, 256, 193, 13}, kAnchorTop | kAnchorRight,
                    "جاهز .. للبدء في العمل إظغط على زر البدء"},
    .ProgressBar1 = {{27, 272, 388, 17}, kSpread},
    .Panel1 = {{0, 324, 439, 43}, kAnchorLeft | kAnchorRight | kAnchorBottom},
    .Label6 = {{396, 15, 35, 10}, kAnchorLeft | kAnchorTop, "الاصدار 1.1"},
    .versionFontHeight = 8,
    .RzBitBtn1 = {{123, 6, 87, 28}, kAnchorLeft | kAnchorTop, "البدء"},
    .RzBitBtn2 = {{19, 6, 87, 28}, kAnchorLeft | kAnchorTop, "إغلاق"},
    .folderButtonWidth = 15,
    .folderPictureSide = 12,
    .pathFrame = {0x7F, 0x9D, 0xB9},  // 12164479
    .targetFilter = "eleve.db ([eE][lL][eE][vV][eE].[dD][bB])",
    .sourceFilter = "*.Ib (*.[iI][bB])",
};

}  // namespace eleve
