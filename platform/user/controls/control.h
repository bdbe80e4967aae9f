// What the standard controls share: their per-window state, notifying the parent, colours from
// the parent, the font they draw with, and the 3-D faces and fields they are drawn with.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gdi.h"
#include "platform/user.h"

namespace kx {

// A control's state lives beside its window, not in window words the program may extend: made at
// WM_NCCREATE, dropped at WM_NCDESTROY.
template <typename T>
class ControlStates {
 public:
  T* get(HWND h) const {
    auto it = map_.find(h);
    return it == map_.end() ? nullptr : it->second.get();
  }
  T* make(HWND h) {
    auto& slot = map_[h];
    slot = std::make_unique<T>();
    return slot.get();
  }
  void drop(HWND h) { map_.erase(h); }

 private:
  std::unordered_map<HWND, std::unique_ptr<T>> map_;
};

// Registers one of the platform's standard classes (kept across UnregisterClass by the program).
void registerSystemClass(const char* name, WNDPROC proc, UINT classStyle, int colourIndex);

// WM_COMMAND to the parent in the Win16 layout: id, then the control and the code in lParam.
LRESULT notifyParent(HWND control, UINT code);
// Asks the parent for the brush and colours of a control (WM_CTLCOLOR); sets them on hdc.
HBRUSH controlColours(HWND control, HDC hdc, int ctlColorType);
// The font a control was given by WM_SETFONT, else the system font.
HFONT fontOrSystem(HFONT font);
int fontHeight(HDC hdc);
// Keeps the font of WM_SETFONT and answers WM_GETFONT; true when msg was one of those.
bool handleFontMessage(HWND hwnd, HFONT& font, UINT msg, WPARAM wParam, LPARAM lParam,
                       LRESULT& result);
// Text of a window, as a string.
std::string windowText(HWND hwnd);

// CTL3D: on after Ctl3dRegister and Ctl3dAutoSubclass; decides the faces below.
bool ctl3dOn();
void setCtl3d(bool on);

// Drawing of the classic faces.
void fillSolid(HDC hdc, const RECT& r, COLORREF colour);
void frameTwoTone(HDC hdc, const RECT& r, COLORREF topLeft, COLORREF bottomRight);
// A sunken field (edit, list, check box square): two pixels of 3-D edge, or a black line when
// 3-D faces are off. Returns the rectangle inside it.
RECT drawSunkenField(HDC hdc, const RECT& r);
// A raised push-button face, pressed or not; returns the face inside the edges.
RECT drawButtonFace(HDC hdc, const RECT& r, bool pressed, bool isDefault);
// The arrow of a scroll bar or a combo box: a small filled triangle centred in r.
enum class Arrow { Up, Down, Left, Right };
void drawArrow(HDC hdc, const RECT& r, Arrow dir, COLORREF colour);
// The mnemonic letter of a text with &, upper case, or 0.
char mnemonicOf(const char* text);

// Window frames drawn by controls with WS_BORDER: the 3-D field edge when CTL3D is on.
bool handleFieldBorder(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace kx
