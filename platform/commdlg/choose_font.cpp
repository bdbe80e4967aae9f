// The Font dialog: the font families the system knows, a style and a size,
// with a sample of the choice.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/commdlg/common.h"
#include "platform/gdi/host_drawing.h"

namespace kx {
namespace {

// Lets the user pick a font family, style and size, and hands the choice back as a logical font.
// ChooseFont checks the request and runs the template as a modal dialog with a Run on its own
// stack as the shared state. FontDlgProc fills the fields once through init, then redraws the
// sample at each change, and accept writes the result into the caller's CHOOSEFONT. The fields
// themselves hold the choice: showSample and accept both read it afresh through current, so the
// sample and the result follow the same rules.
const char kTemplate[] =
    "DIALOG 13 54 264 147\n"
    "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\n"
    "CAPTION \"Font\"\n"
    "FONT 8 \"MS Sans Serif\"\n"
    "CONTROL \"&Font:\" -1 static SS_LEFT 6 3 40 9\n"
    "CONTROL \"\" 0x470 combobox CBS_SIMPLE | CBS_SORT | WS_VSCROLL | WS_TABSTOP 6 13 94 54\n"
    "CONTROL \"Font St&yle:\" -1 static SS_LEFT 108 3 44 9\n"
    "CONTROL \"\" 0x471 combobox CBS_SIMPLE | WS_VSCROLL | WS_TABSTOP 108 13 64 54\n"
    "CONTROL \"&Size:\" -1 static SS_LEFT 179 3 30 9\n"
    "CONTROL \"\" 0x472 combobox CBS_SIMPLE | WS_VSCROLL | WS_TABSTOP 179 13 32 54\n"
    "CONTROL \"OK\" 1 button BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP 218 6 40 14\n"
    "CONTROL \"Cancel\" 2 button BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP 218 23 40 14\n"
    "CONTROL \"&Help\" 0x40E button BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP 218 40 40 14\n"
    "CONTROL \"Effects\" 0x430 button BS_GROUPBOX 6 72 84 34\n"
    "CONTROL \"Stri&keout\" 0x410 button BS_AUTOCHECKBOX | WS_TABSTOP 10 82 64 10\n"
    "CONTROL \"&Underline\" 0x411 button BS_AUTOCHECKBOX 10 94 64 10\n"
    "CONTROL \"Sample\" 0x431 button BS_GROUPBOX 98 72 160 49\n"
    "CONTROL \"AaBbYyZz\" 0x444 static SS_CENTER | SS_NOPREFIX 104 82 149 37\n";

const int chx2 = 0x0411, grp2 = 0x0431;
// The order matters: init works out an index into this list as 2 for bold plus 1 for italic. The
// style box has no CBS_SORT, so its entries keep this order.
const char* const kStyles[4] = {"Regular", "Italic", "Bold", "Bold Italic"};
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
const char* const kBadSize = "Size must be between %d and %d points.";
const char* const kNoFonts = "No fonts are installed.";

// Without a drawing host the list is empty, which ChooseFont treats as no fonts installed.
std::vector<std::string> families() {
  HostDrawing* drawing = hostDrawing();
  return drawing ? drawing->fontFamilies() : std::vector<std::string>{};
}

// sample is the font the sample text is using now; the dialog owns it and deletes it on
// replacement or on WM_DESTROY.
struct Run {
  CHOOSEFONT* cf;
  HFONT sample = 0;
};

Run& runOf(HWND dlg) { return *static_cast<Run*>(commonDialogData(dlg)); }

// Without CF_LIMITSIZE the range is 1 to 999 points. Both ends are allowed sizes.
int sizeLimit(const CHOOSEFONT& cf, bool max) {
  if (!(cf.Flags & CF_LIMITSIZE)) return max ? 999 : 1;
  return max ? cf.nSizeMax : cf.nSizeMin;
}

// The choice in the three fields, as a logical font; false when the size is no number.
bool current(HWND dlg, LOGFONT& lf, int& points) {
  // Zeroing the whole structure also supplies the closing zero of lfFaceName, since at most
  // LF_FACESIZE - 1 characters are copied into it below.
  lf = LOGFONT{};
  std::string face = itemText(dlg, cmb1);
  std::string style = itemText(dlg, cmb2);
  char* end = nullptr;
  std::string size = itemText(dlg, cmb3);
  long pt = std::strtol(size.c_str(), &end, 10);
  // strtol stops at the first character that is no digit, so "12pt" leaves *end at 'p' and is
  // refused. points stays untouched in that case.
  if (size.empty() || *end) return false;
  points = int(pt);
  // Points become pixels at 96 to the inch, with half the divisor added for rounding: 10 points
  // give (960 + 36) / 72 = 13. The minus sign asks for character height rather than cell height.
  lf.lfHeight = -int((pt * 96 + 36) / 72);
  // The style can be typed as well as picked, so it is searched for the words: "Bold Italic" sets
  // both, and a text with neither word counts as regular.
  lf.lfWeight = style.find("Bold") != std::string::npos ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style.find("Italic") != std::string::npos;
  lf.lfUnderline = IsDlgButtonChecked(dlg, chx2) != 0;
  lf.lfStrikeOut = IsDlgButtonChecked(dlg, chx1) != 0;
  lf.lfCharSet = ANSI_CHARSET;
  std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return true;
}

void showSample(HWND dlg) {
  Run& r = runOf(dlg);
  LOGFONT lf;
  int pt;
  // While the size is empty or half typed, the last good sample stays.
  if (!current(dlg, lf, pt)) return;
  HFONT f = CreateFontIndirect(&lf);
  // The control must have the new font before the old one is deleted, or it would be left holding
  // a dead handle.
  SendDlgItemMessage(dlg, stc5, WM_SETFONT, f, TRUE);
  if (r.sample) DeleteObject(r.sample);
  r.sample = f;
}

void init(HWND dlg, Run& r) {
  CHOOSEFONT& cf = *r.cf;
  for (const std::string& f : families()) SendDlgItemMessage(dlg, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
  for (const char* s : kStyles) SendDlgItemMessage(dlg, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Only sizes within the caller's limits are offered; accept checks again, because others can be
  // typed.
  for (int s : kSizes)
    if (s >= sizeLimit(cf, false) && s <= sizeLimit(cf, true))
      SendDlgItemMessage(dlg, cmb3, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(s).c_str()));
  int style = 0, pt = 10;
  const char* face = nullptr;
  if ((cf.Flags & CF_INITTOLOGFONTSTRUCT) && cf.lpLogFont) {
    const LOGFONT& lf = *cf.lpLogFont;
    face = lf.lfFaceName;
    // A weight from FW_SEMIBOLD up is shown as bold, so 600 passed in comes back as FW_BOLD, 700.
    style = (lf.lfWeight >= FW_SEMIBOLD ? 2 : 0) + (lf.lfItalic ? 1 : 0);
    // The reverse of the sum in current: a height of -13 gives (936 + 48) / 96 = 10 points. A
    // height of zero keeps the default of 10.
    if (lf.lfHeight) pt = (std::abs(lf.lfHeight) * 72 + 48) / 96;
    CheckDlgButton(dlg, chx1, lf.lfStrikeOut ? 1 : 0);
    CheckDlgButton(dlg, chx2, lf.lfUnderline ? 1 : 0);
  }
  // When no face was given, or none in the list matches it, the first family is selected.
  if (!face || SendDlgItemMessage(dlg, cmb1, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(face)) < 0)
    SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, 0, 0);
  SendDlgItemMessage(dlg, cmb2, CB_SETCURSEL, WPARAM(style), 0);
  SetDlgItemInt(dlg, cmb3, UINT(pt), FALSE);
  // Hidden boxes keep their check marks and current still reads them, so an underline passed in is
  // handed back even without CF_EFFECTS.
  if (!(cf.Flags & CF_EFFECTS))
    for (int id : {grp1, chx1, chx2}) ShowWindow(GetDlgItem(dlg, id), SW_HIDE);
  if (!(cf.Flags & CF_SHOWHELP)) ShowWindow(GetDlgItem(dlg, pshHelp), SW_HIDE);
  (void)grp2;
  // Comes last because the sample is built from the fields filled above.
  showSample(dlg);
}

void accept(HWND dlg) {
  Run& r = runOf(dlg);
  CHOOSEFONT& cf = *r.cf;
  LOGFONT lf;
  int pt = 0;
  int lo = sizeLimit(cf, false), hi = sizeLimit(cf, true);
  // A size that is no number and one out of range get the same message; the dialog then stays open
  // with the focus on the size field.
  if (!current(dlg, lf, pt) || pt < lo || pt > hi) {
    char text[80];
    std::snprintf(text, sizeof text, kBadSize, lo, hi);
    MessageBox(dlg, text, "Font", MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dlg, cmb3));
    return;
  }
  if (cf.lpLogFont) *cf.lpLogFont = lf;
  // In tenths of a point: 12 points give 120.
  cf.iPointSize = pt * 10;
  // Bold italic gives 0x2000 + 0x0100 + 0x0200 = 0x2300; the regular bit is set only when neither
  // of the others is.
  cf.nFontType = SCREEN_FONTTYPE | (lf.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : 0) | (lf.lfItalic ? ITALIC_FONTTYPE : 0) |
                 (lf.lfWeight < FW_BOLD && !lf.lfItalic ? REGULAR_FONTTYPE : 0);
  if ((cf.Flags & CF_USESTYLE) && cf.lpszStyle) std::strcpy(cf.lpszStyle, itemText(dlg, cmb2).c_str());
  EndDialog(dlg, IDOK);
}

BOOL CALLBACK FontDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  void* data = commonDialogData(dlg);
  if (!data) return FALSE;
  Run& r = *static_cast<Run*>(data);
  LPCFHOOKPROC hook = (r.cf->Flags & CF_ENABLEHOOK) ? r.cf->lpfnHook : nullptr;
  if (msg == WM_INITDIALOG) {
    init(dlg, r);
    // The hook sees WM_INITDIALOG after init, so it can alter fields that are already filled, and
    // its answer becomes the procedure's. For later messages it comes first.
    if (hook) return BOOL(hook(dlg, msg, wParam, reinterpret_cast<LPARAM>(r.cf)));
    return TRUE;
  }
  if (hookTakes(hook, dlg, msg, wParam, lParam)) return TRUE;
  if (msg == WM_DESTROY) {
    // Takes the font away from the control before it is deleted.
    SendDlgItemMessage(dlg, stc5, WM_SETFONT, 0, FALSE);
    if (r.sample) DeleteObject(r.sample);
    r.sample = 0;
    return FALSE;
  }
  if (msg != WM_COMMAND) return FALSE;
  UINT code = HIWORD(lParam);
  switch (wParam) {
    case IDOK: accept(dlg); return TRUE;
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
    case cmb1:
    case cmb2:
    case cmb3:
      // CBN_EDITCHANGE makes the sample follow typing, not only picks from the list.
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) showSample(dlg);
      return TRUE;
    case chx1:
    case chx2: showSample(dlg); return TRUE;
    default: return FALSE;
  }
}

}  // namespace
}  // namespace kx

using namespace kx;

BOOL WINAPI ChooseFont(CHOOSEFONT* cf) {
  setCommonDialogError(0);
  if (!cf || cf->lStructSize != sizeof(CHOOSEFONT)) {
    setCommonDialogError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (families().empty()) {
    MessageBox(cf->hwndOwner, kNoFonts, "Font", MB_OK | MB_ICONEXCLAMATION);
    setCommonDialogError(CFERR_NOFONTS);
    return FALSE;
  }
  // Lives on this stack frame, which is enough because runCommonDialog returns only after the
  // dialog has ended.
  Run r{cf};
  return runCommonDialog(kTemplate, cf->hwndOwner, FontDlgProc, &r) == IDOK;
}
