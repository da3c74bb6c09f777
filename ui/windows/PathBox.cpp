#include "PathBox.h"

#include <commctrl.h>
#include <uxtheme.h>

#include "ChildPlacement.h"
#include "FormControls.h"
#include "FormScale.h"
#include "GeneralErrorBox.h"
#include "MainForm.h"
#include "WinHandles.h"

namespace eleve::win {

namespace {

const wchar_t* const kSelf = L"ElevePathBox";

}  // namespace

PathBox::PathBox(HWND parent, const char* text, HFONT font, std::function<void()> onBrowse)
    : folder_(FolderPicture()), flat_(IsAppThemed() == FALSE), onBrowse_(std::move(onBrowse)) {
  edit_ = CreateEditBox(parent, text, font, !flat_);
  SetWindowLongPtrW(edit_, GWL_STYLE, GetWindowLongPtrW(edit_, GWL_STYLE) | WS_CLIPCHILDREN);
  button_ = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 0, 0, edit_, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  SetPropW(edit_, kSelf, this);
  SetWindowSubclass(edit_, Subclass, 1, reinterpret_cast<DWORD_PTR>(this));
  PlaceButton();
}

PathBox::~PathBox() {
  if (IsWindow(edit_)) {
    RemoveWindowSubclass(edit_, Subclass, 1);
    RemovePropW(edit_, kSelf);
  }
}

PathBox* PathBox::FromHandle(HWND hwnd) { return static_cast<PathBox*>(GetPropW(hwnd, kSelf)); }

void PathBox::PlaceButton() const {
  // At the left end on screen, the box's whole height within its frame; the
  // text keeps clear of it (in a box laid out right to left that end is its
  // logical right, hence the right margin).
  RECT client{};
  GetClientRect(edit_, &client);
  const int width = Scaled(kMainForm.folderButtonWidth);
  PlaceChild(edit_, button_, RECT{0, 0, width, client.bottom});
  const bool mirrored = (GetWindowLongPtrW(edit_, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  SendMessageW(edit_, EM_SETMARGINS, mirrored ? EC_RIGHTMARGIN : EC_LEFTMARGIN,
               mirrored ? MAKELPARAM(0, width) : MAKELPARAM(width, 0));
}

void PathBox::DrawButton(const DRAWITEMSTRUCT& item) const {
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_WINDOW));
  const RECT& r = item.rcItem;
  const int shift = pressed ? 1 : 0;
  folder_.Draw(item.hDC, r.left + (r.right - r.left - folder_.Width()) / 2 + shift,
               r.top + (r.bottom - r.top - folder_.Height()) / 2 + shift);
}

void PathBox::PaintFlatFrame() const {
  // The one-pixel frame of WS_BORDER, in the path boxes' own colour.
  HDC dc = GetWindowDC(edit_);
  RECT r{};
  GetWindowRect(edit_, &r);
  OffsetRect(&r, -r.left, -r.top);
  Brush frame(CreateSolidBrush(ToColorRef(kMainForm.pathFrame)));
  FrameRect(dc, &r, frame.Get());
  ReleaseDC(edit_, dc);
}

LRESULT CALLBACK PathBox::Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR self) {
  // No exception crosses the system's frames (a 32-bit program could not
  // unwind through them): a failure here, a browse dialog's say, is shown
  // in the general error box and the box goes on.
  try {
    return Handle(hwnd, message, wParam, lParam, reinterpret_cast<const PathBox*>(self));
  } catch (...) {
    ShowGeneralError(std::current_exception());
    return 0;
  }
}

LRESULT PathBox::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const PathBox* box) {
  switch (message) {
    case WM_SIZE: {
      const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
      box->PlaceButton();
      return result;
    }
    case WM_NCPAINT:
      if (box->flat_) {
        box->PaintFlatFrame();
        return 0;
      }
      break;
    case WM_DRAWITEM:
      box->DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == box->button_ && HIWORD(wParam) == BN_CLICKED) {
        // The box keeps the focus, as with an embedded button that takes none.
        SetFocus(hwnd);
        box->Browse();
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) == box->button_) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
        return TRUE;
      }
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace eleve::win
