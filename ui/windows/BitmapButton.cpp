/*
 * Creates a push button in one of two kinds, chosen once in the constructor by whether the program
 * is themed. A themed button is painted by the system with pictures from an image list. A flat one
 * is owner-drawn: its parent gets WM_DRAWITEM, finds the object through FromHandle and calls Draw,
 * while Subclass keeps hot_ up to date and asks for repaints. The window holds raw pointers to the
 * object, so the object must stay at one address and the destructor takes them back.
 */
#include "BitmapButton.h"

#include <uxtheme.h>

#include <string>

#include "FormControls.h"
#include "FormDescription.h"
#include "FormScale.h"
#include "platform/windows/WideText.h"
#include "WinHandles.h"

namespace eleve::win {

namespace {

const wchar_t* const kSelf = L"EleveBitmapButton";
// The flat button's face while the mouse is over it, and while it is pressed.
constexpr FormColour kLitFace{0xDD, 0xEC, 0xFA};
constexpr FormColour kPressedFace{0xC4, 0xDD, 0xF5};

void Fill(HDC dc, const RECT& rect, const FormColour& colour) {
  Brush brush(CreateSolidBrush(ToColorRef(colour)));
  FillRect(dc, &rect, brush.Get());
}

}  // namespace

BitmapButton::BitmapButton(HWND parent, const char* text, HFONT font, Picture strip, bool isDefault)
    : strip_(std::move(strip)) {
  const bool styled = IsAppThemed() != FALSE;
  const DWORD kind = styled ? (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) : BS_OWNERDRAW;
  hwnd_ = CreateWindowExW(0, L"BUTTON", platform::WideFromUtf8(text).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind,
                          0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Lets FromHandle get from the window back to this object.
  SetPropW(hwnd_, kSelf, this);
  if (styled && !strip_.Empty()) {
    // One picture for each of the style's six states: the grey one for disabled.
    const int side = strip_.Height();
    images_ = ImageList_Create(side, side, ILC_COLOR32, 6, 0);
    // The strip is two squares wide, so each call adds two images; three calls give normal,
    // disabled, normal, disabled, normal, disabled at 0 to 5.
    for (int i = 0; i < 3; ++i) ImageList_Add(images_, strip_.Handle(), nullptr);  // normal, disabled, ...
    // The button looks its picture up by state: normal, hot, pressed, disabled, defaulted, stylus
    // hot. Copying image 0 over 1 and 5 leaves the grey picture at 3 alone, the disabled state.
    ImageList_Copy(images_, 1, images_, 0, ILCF_MOVE);
    ImageList_Copy(images_, 5, images_, 0, ILCF_MOVE);
    BUTTON_IMAGELIST list{images_, {Scaled(2), 0, Scaled(2), 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
    SendMessageW(hwnd_, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
  }
  if (!styled) SetWindowSubclass(hwnd_, Subclass, 1, reinterpret_cast<DWORD_PTR>(this));
}

BitmapButton::~BitmapButton() {
  // Destroying the parent destroys its children, so the window may be gone before this object.
  if (IsWindow(hwnd_)) {
    RemoveWindowSubclass(hwnd_, Subclass, 1);
    RemovePropW(hwnd_, kSelf);
  }
  // The button control does not own the list it was given, so it is freed here.
  if (images_ != nullptr) ImageList_Destroy(images_);
}

// Null for a window without the property, which is how a parent tells other controls apart.
BitmapButton* BitmapButton::FromHandle(HWND hwnd) { return static_cast<BitmapButton*>(GetPropW(hwnd, kSelf)); }

void BitmapButton::Draw(const DRAWITEMSTRUCT& item) const {
  const HDC dc = item.hDC;
  const RECT& r = item.rcItem;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  Fill(dc, r, pressed ? kPressedFace : (hot_ && !disabled ? kLitFace : kButtonFace));
  Brush frame(CreateSolidBrush(ToColorRef(kButtonFrame)));
  FrameRect(dc, &r, frame.Get());

  // The picture and the caption side by side, centred together; in a mirrored
  // dc the picture stands at the caption's right, where the reading starts.
  const std::wstring text = platform::WideFromUtf8(WindowText(hwnd_));
  // DT_CALCRECT draws nothing and only sizes the rectangle; as it starts at 0, measure.right is
  // the caption's width.
  RECT measure{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_RTLREADING);
  const int side = strip_.Empty() ? 0 : strip_.Height();
  const int gap = side > 0 ? Scaled(4) : 0;
  const int total = side + gap + measure.right;
  // In a button 100 wide with a picture of 16, a gap of 4 and a caption of 40, total is 60: the
  // picture starts at 20 and the caption at 40. Pressing moves both one pixel along and down.
  int x = r.left + (r.right - r.left - total) / 2 + (pressed ? 1 : 0);
  const int shift = pressed ? 1 : 0;
  if (side > 0) {
    // The disabled picture is the strip's second square, so it starts one side further in.
    strip_.DrawPart(dc, x, r.top + (r.bottom - r.top - side) / 2 + shift, disabled ? side : 0, side);
    x += side + gap;
  }
  RECT textRect{x, r.top + shift, x + measure.right, r.bottom + shift};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_RTLREADING);
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT focus = r;
    InflateRect(&focus, -Scaled(3), -Scaled(3));
    DrawFocusRect(dc, &focus);
  }
}

LRESULT CALLBACK BitmapButton::Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self) {
  auto* button = reinterpret_cast<BitmapButton*>(self);
  switch (message) {
    case WM_MOUSEMOVE:
      if (!button->hot_) {
        button->hot_ = true;
        // Windows sends one WM_MOUSELEAVE per request, so tracking is asked for anew at each
        // entry. Checking hot_ first avoids a request and a repaint on every move.
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      button->hot_ = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace eleve::win
