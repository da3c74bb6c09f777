/*
 * Creates a form's window, routes its messages and paints what has no window of its own. Messages
 * enter through Procedure, which finds the object in the window's user data, and pass to Handle,
 * which offers them to a derived form's OnMessage before the shared handling. Painted parts are
 * stored as part numbers of the layout, which holds their rectangles, so a resize moves them with
 * the controls and the repaint reads the new places. AddPanel has to come before PanelRect, which
 * needs the strip's part number.
 */
#include "FormWindow.h"

#include <algorithm>

#include "FormControls.h"
#include "FormFonts.h"
#include "FormScale.h"
#include "GeneralErrorBox.h"
#include "BitmapButton.h"
#include "platform/windows/WideText.h"

namespace eleve::win {

namespace {

void RegisterFormClass() {
  // A static local runs its initializer once, so the class is registered with the first form and
  // later forms reuse it.
  static const bool registered = [] {
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof(kind);
    kind.style = CS_HREDRAW | CS_VREDRAW;
    kind.lpfnWndProc = DefWindowProcW;  // replaced by each form's own on creation
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    kind.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    kind.lpszClassName = kFormClassName;
    return RegisterClassExW(&kind) != 0;
  }();
  (void)registered;
}

}  // namespace

COLORREF FormWindow::ToColour(const FormColour& colour) { return ToColorRef(colour); }

FormWindow::FormWindow(const char* caption, DWORD style, HWND owner, int clientWidth, int clientHeight,
                       DWORD extendedStyle)
    : font_(TahomaFont(kFormFontHeight)),
      white_(CreateSolidBrush(ToColorRef(kFormWhite))),
      panelBrush_(CreateSolidBrush(ToColorRef(kFormPanel))) {
  RegisterFormClass();
  const DWORD extended = extendedStyle | WS_EX_LAYOUTRTL | WS_EX_CONTROLPARENT | (owner != nullptr ? 0 : WS_EX_APPWINDOW);
  // The description gives the client size; the frame is added around it, which makes left and top
  // negative, so the outer size is taken as a difference.
  RECT outer{0, 0, Scaled(clientWidth), Scaled(clientHeight)};
  AdjustWindowRectEx(&outer, style, FALSE, extended);
  const HWND hwnd = CreateWindowExW(extended, kFormClassName, platform::WideFromUtf8(caption).c_str(),
                                    style | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                                    outer.bottom - outer.top, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  hwnd_ = OwnedWindow(hwnd);
  // DefWindowProcW takes the messages sent during creation. The pointer goes in before the
  // procedure is swapped, so that Procedure finds the form from its first message.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FormWindow::Procedure));
  layout_ = std::make_unique<FormLayout>(hwnd);
}

FormWindow::~FormWindow() {
  // With the pointer cleared, messages that arrive while the members are destroyed go to
  // DefWindowProcW instead of a form that is half gone.
  if (hwnd_.Get() != nullptr && IsWindow(hwnd_.Get()))
    SetWindowLongPtrW(hwnd_.Get(), GWLP_USERDATA, 0);
}

std::string FormWindow::Caption() const { return WindowText(hwnd_.Get()); }

void FormWindow::SetCaption(const std::string& caption) { SetWindowTextUtf8(hwnd_.Get(), caption); }

void FormWindow::AddPicture(const FormControl& control, Picture picture) {
  pictures_.push_back({layout_->Keep(nullptr, ScaledRect(control.box), control.anchors), std::move(picture)});
}

void FormWindow::AddFill(const FormControl& control, const FormColour& colour) {
  fills_.push_back({layout_->Keep(nullptr, ScaledRect(control.box), control.anchors), ToColorRef(colour)});
}

void FormWindow::AddPanel(const FormControl& panel) {
  // Aligned to the bottom edge, full width.
  RECT client{};
  GetClientRect(hwnd_.Get(), &client);
  const int height = Scaled(panel.box.height);
  panelPart_ = layout_->Keep(nullptr, RECT{0, client.bottom - height, client.right, client.bottom},
                             kAnchorLeft | kAnchorRight | kAnchorBottom);
  fills_.push_back({panelPart_, ToColorRef(kFormPanel)});
}

RECT FormWindow::PanelRect(const FormBox& box) const {
  RECT r = ScaledRect(box);
  // Unscaled, with the strip at 0, 300, a box at 10, 8 lands at 10, 308. The strip must already
  // stand in its place.
  const RECT& panel = layout_->Rect(panelPart_);
  OffsetRect(&r, panel.left, panel.top);
  return r;
}

void FormWindow::CentreOver(HWND over) {
  RECT desktop{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  RECT target = desktop;
  if (over != nullptr) GetWindowRect(over, &target);
  RECT outer{};
  GetWindowRect(hwnd_.Get(), &outer);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  // A window wider than its target gets a negative offset: 1200 over a target from 0 to 1000 gives
  // -100, raised to the work area's left edge at 0.
  const int x = std::max<int>(desktop.left, target.left + (target.right - target.left - width) / 2);
  const int y = std::max<int>(desktop.top, target.top + (target.bottom - target.top - height) / 2);
  SetWindowPos(hwnd_.Get(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK FormWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // The pointer is zero once the destructor or WM_NCDESTROY has cleared it.
  if (form == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  // A failure escaping a handler ends the handler only: the general error
  // box shows it and the window goes on.
  LRESULT result = 0;
  try {
    result = form->Handle(message, wParam, lParam);
  } catch (...) {
    ShowGeneralError(std::current_exception());
  }
  return result;
}

LRESULT FormWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (OnMessage(message, wParam, lParam, result)) return result;
  const HWND hwnd = hwnd_.Get();
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT paints all of it
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      // Minimizing reports an empty client area, which would drive the anchored edges through a
      // size nobody sees.
      if (wParam != SIZE_MINIMIZED) {
        layout_->Resize(LOWORD(lParam), HIWORD(lParam));
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      if (minOuter_.cx > 0) info->ptMinTrackSize = POINT{minOuter_.cx, minOuter_.cy};
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      // Labels show the colour of what they stand on; read-only edit boxes
      // (the report) stay white.
      const auto dc = reinterpret_cast<HDC>(wParam);
      const auto control = reinterpret_cast<HWND>(lParam);
      const bool panel = std::find(onPanel_.begin(), onPanel_.end(), control) != onPanel_.end();
      SetBkMode(dc, TRANSPARENT);
      SetBkColor(dc, ToColorRef(panel ? kFormPanel : kFormWhite));
      for (const ColouredLabel& label : coloured_)
        if (label.label == control) SetTextColor(dc, label.colour);
      // Comes after the label's own colour, so that grey wins on the panel.
      if (!IsWindowEnabled(control) && panel) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      // The brush stays the form's: the system paints with it and does not delete it.
      return reinterpret_cast<LRESULT>(panel ? panelBrush_.Get() : white_.Get());
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (BitmapButton* button = BitmapButton::FromHandle(item->hwndItem)) {
        button->Draw(*item);
        return TRUE;
      }
      break;
    }
    case WM_ACTIVATE:
      // The control that had the focus has it again when the window comes back.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd, focus)) lastFocus_ = focus;
      } else if (lastFocus_ != nullptr && IsWindow(lastFocus_)) {
        // Returning here keeps the message from DefWindowProcW, which would put the focus on the
        // form itself instead of the control.
        SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      // Messages after this one find no form. The local hwnd was read before the release, so the
      // DefWindowProcW call below still names the window.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_.Release();
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool FormWindow::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

void FormWindow::Paint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd_.Get(), &paint);
  // The painted parts are kept in screen order: painted without mirroring.
  SetLayout(dc, 0);
  RECT client{};
  GetClientRect(hwnd_.Get(), &client);
  // Background first, then fills, then pictures, so that a later part covers an earlier one where
  // they overlap. WM_ERASEBKGND clears nothing, so the whole area is filled here.
  FillRect(dc, &client, white_.Get());
  for (const Fill& fill : fills_) {
    Brush brush(CreateSolidBrush(fill.colour));
    FillRect(dc, &layout_->Rect(fill.part), brush.Get());
  }
  for (const Drawn& drawn : pictures_) {
    const RECT& r = layout_->Rect(drawn.part);
    drawn.picture.Draw(dc, r.left, r.top);
  }
  EndPaint(hwnd_.Get(), &paint);
}

}  // namespace eleve::win
