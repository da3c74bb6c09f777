#include "FormControls.h"

#include <commctrl.h>

#include "platform/windows/WideText.h"
#include "WinHandles.h"

namespace eleve::win {

namespace {

HWND Create(HWND parent, const wchar_t* kind, const char* text, DWORD style, DWORD extended, HFONT font) {
  const HWND hwnd = CreateWindowExW(extended, kind, platform::WideFromUtf8(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                                    0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (font != nullptr) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return hwnd;
}

}  // namespace

HWND CreateLabel(HWND parent, const char* text, HFONT font, bool wrap) {
  // In a parent laid out right to left, the left of a label is its right edge on screen.
  return Create(parent, L"STATIC", text, SS_NOPREFIX | (wrap ? SS_LEFT : SS_LEFTNOWORDWRAP), 0,
                font);
}

HWND CreateEditBox(HWND parent, const char* text, HFONT font, bool frame) {
  const HWND box = Create(parent, L"EDIT", text, WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT | (frame ? 0 : WS_BORDER),
                          frame ? WS_EX_CLIENTEDGE : 0, font);
  // Its text stands against the right edge of the box, but reads in its own
  // direction: a path reads from the left, as it does everywhere else. The
  // box is therefore not laid out right to left like its window.
  SetWindowLongPtrW(box, GWL_EXSTYLE, GetWindowLongPtrW(box, GWL_EXSTYLE) & ~WS_EX_LAYOUTRTL);
  return box;
}

HWND CreateProgressBar(HWND parent) {
  // Laid out right to left in its own right, so that it fills from the right.
  const HWND bar = Create(parent, PROGRESS_CLASSW, "", 0, WS_EX_LAYOUTRTL, nullptr);
  SendMessageW(bar, PBM_SETRANGE32, 0, 100);
  SendMessageW(bar, PBM_SETSTEP, 1, 0);
  SendMessageW(bar, PBM_SETPOS, 0, 0);
  return bar;
}

std::string WindowText(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return platform::Utf8FromWide(text);
}

void SetWindowTextUtf8(HWND hwnd, const std::string& text) {
  SetWindowTextW(hwnd, platform::WideFromUtf8(text).c_str());
}

SIZE TextExtent(HWND hwnd) {
  WindowDc dc(hwnd);
  Selection font(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  std::wstring text = platform::WideFromUtf8(WindowText(hwnd));
  RECT r{0, 0, 0, 0};
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_RTLREADING);
  return SIZE{r.right, r.bottom};
}

}  // namespace eleve::win
