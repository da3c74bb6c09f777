#pragma once
// What the three windows share: a top-level window laid out right to left on
// a white background, in the description's client size and Tahoma, with its
// painted parts (pictures, the one-pixel line, the bottom strip), labels on
// the colour they stand on, flat bitmap buttons, anchors on resize, the
// smallest size, the focus kept across deactivation, and every failure of
// its handlers shown in the general error box.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "FormDescription.h"
#include "FormLayout.h"
#include "Pictures.h"
#include "WinHandles.h"

namespace eleve::win {

// The window class of every form.
inline constexpr const wchar_t* kFormClassName = L"EleveForm";

class FormWindow {
 public:
  virtual ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  HWND Handle() const { return hwnd_.Get(); }
  std::string Caption() const;
  void SetCaption(const std::string& caption);

 protected:
  // style: the frame (WS_OVERLAPPEDWINDOW, a fixed dialog frame...); owner:
  // the window it stands over, or none. The window is made hidden, its
  // client area clientWidth x clientHeight at 96 dots per inch.
  FormWindow(const char* caption, DWORD style, HWND owner, int clientWidth, int clientHeight,
             DWORD extendedStyle = 0);

  // What the window handles itself; anything else goes to DefWindowProc.
  // Returns true with result set when handled.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Painted parts, kept by the anchors like the controls.
  void AddPicture(const FormControl& control, Picture picture);
  void AddFill(const FormControl& control, const FormColour& colour);
  // A bottom strip in the panel colour; children placed in it by PanelRect.
  void AddPanel(const FormControl& panel);
  // box within the panel, as a rectangle of the client area.
  RECT PanelRect(const FormBox& box) const;
  // A label's background is that of what it stands on: the panel's for these.
  void StandsOnPanel(HWND label) { onPanel_.push_back(label); }
  // A label drawn in colour (the titles).
  void Coloured(HWND label, const FormColour& colour) { coloured_.push_back({label, ToColour(colour)}); }

  // The smallest size the window can be given, frame included.
  void SetMinimumOuterSize(int width, int height) { minOuter_ = SIZE{width, height}; }
  // Places the window centred over over (or the desktop when null), never
  // left of or above the desktop's top-left corner.
  void CentreOver(HWND over);

  // The control that takes the focus when the window is first activated.
  void SetFirstFocus(HWND control) { lastFocus_ = control; }

  FormLayout& Layout() { return *layout_; }
  HFONT FormFont() const { return font_.Get(); }

 private:
  struct Fill {
    int part;
    COLORREF colour;
  };
  struct Drawn {
    int part;
    Picture picture;
  };
  struct ColouredLabel {
    HWND label;
    COLORREF colour;
  };
  static COLORREF ToColour(const FormColour& colour);
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();

  OwnedWindow hwnd_;
  Font font_;
  Brush white_;
  Brush panelBrush_;
  std::unique_ptr<FormLayout> layout_;
  std::vector<Fill> fills_;
  std::vector<Drawn> pictures_;
  std::vector<HWND> onPanel_;
  std::vector<ColouredLabel> coloured_;
  int panelPart_ = -1;
  SIZE minOuter_{0, 0};
  HWND lastFocus_ = nullptr;
};

}  // namespace eleve::win
