// The Print and Print Setup dialogs: the printers of the system's print queue (through lpstat)
// and printing to a PDF file; the choice is handed back as a DEVNAMES block.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/commdlg/common.h"
#include "platform/gdi/printer.h"
#include "platform/kernel.h"

namespace kx {
namespace {

// Runs the Print and Print Setup dialogs over one shared Run record, which PrintDlg builds from
// the caller's PRINTDLG and the printer list. The flags decide whether PrintDlg shows Print, shows
// Setup directly, or shows nothing and takes the first printer. The Setup button inside Print
// opens the second dialog on the same Run, so a printer picked there is the one Print goes on
// with. Page range, copies and options reach PRINTDLG through accept once they pass their checks.
// The chosen printer follows after OK, packed by devNames.
const char kPrintTemplate[] =
    "DIALOG 36 52 225 130\n"
    "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\n"
    "CAPTION \"Print\"\n"
    "FONT 8 \"MS Sans Serif\"\n"
    "CONTROL \"Printer:\" -1 static SS_LEFT 4 6 30 9\n"
    "CONTROL \"\" 0x440 static SS_LEFT | SS_NOPREFIX 36 6 120 9\n"
    "CONTROL \"Print Range\" 0x430 button BS_GROUPBOX 4 27 132 67\n"
    "CONTROL \"&All\" 0x420 button BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP 10 39 76 12\n"
    "CONTROL \"S&election\" 0x421 button BS_AUTORADIOBUTTON 10 52 76 12\n"
    "CONTROL \"&Pages\" 0x422 button BS_AUTORADIOBUTTON 10 65 76 12\n"
    "CONTROL \"&From:\" 0x1089 static SS_RIGHT 14 80 22 9\n"
    "CONTROL \"\" 0x480 edit ES_RIGHT | WS_BORDER | WS_GROUP | WS_TABSTOP 38 78 26 12\n"
    "CONTROL \"&To:\" 0x108A static SS_RIGHT 68 80 14 9\n"
    "CONTROL \"\" 0x481 edit ES_RIGHT | WS_BORDER | WS_GROUP | WS_TABSTOP 84 78 26 12\n"
    "CONTROL \"&Copies:\" -1 static SS_LEFT 4 104 30 9\n"
    "CONTROL \"\" 0x482 edit ES_RIGHT | WS_BORDER | WS_GROUP | WS_TABSTOP 36 102 26 12\n"
    "CONTROL \"Print to Fi&le\" 0x410 button BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP 4 117 90 12\n"
    "CONTROL \"Collate Cop&ies\" 0x411 button BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP 120 104 80 12\n"
    "CONTROL \"OK\" 1 button BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP 170 4 50 14\n"
    "CONTROL \"Cancel\" 2 button BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP 170 21 50 14\n"
    "CONTROL \"&Setup...\" 0x400 button BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP 170 41 50 14\n"
    "CONTROL \"&Help\" 0x40E button BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP 170 58 50 14\n";

// Ids 0x420 to 0x422 also occur in the Print template with other meanings: page range there,
// printer choice and orientation here. The combo box has no CBS_SORT, so its row numbers stay
// equal to the indices of Run::list.
const char kSetupTemplate[] =
    "DIALOG 30 23 260 92\n"
    "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\n"
    "CAPTION \"Print Setup\"\n"
    "FONT 8 \"MS Sans Serif\"\n"
    "CONTROL \"Printer\" 0x430 button BS_GROUPBOX 6 3 196 46\n"
    "CONTROL \"&Default Printer\" 0x420 button BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP 12 13 180 10\n"
    "CONTROL \"\" 0x440 static SS_LEFT | SS_NOPREFIX 24 23 170 9\n"
    "CONTROL \"Specific &Printer:\" 0x421 button BS_AUTORADIOBUTTON 12 33 70 10\n"
    "CONTROL \"\" 0x470 combobox CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP 84 32 112 80\n"
    "CONTROL \"Orientation\" 0x431 button BS_GROUPBOX 6 52 196 34\n"
    "CONTROL \"Po&rtrait\" 0x422 button BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP 12 63 80 10\n"
    "CONTROL \"&Landscape\" 0x423 button BS_AUTORADIOBUTTON 12 74 80 10\n"
    "CONTROL \"OK\" 1 button BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP 206 6 48 14\n"
    "CONTROL \"Cancel\" 2 button BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP 206 23 48 14\n"
    "CONTROL \"&Help\" 0x40E button BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP 206 40 48 14\n";

// These must stay equal to the hex ids in the templates: the Setup button, the collate box and the
// Landscape button.
const int psh1 = 0x0400, chx2 = 0x0411, rad4 = 0x0423;
const char* const kDriver = "kxprint";
const char* const kRange = "This value is not within the page range.\nPlease type a number between %d and %d.";
// Goes through the same snprintf as kRange but holds no conversions, so the two limits passed
// along are ignored; a change to the copy limits in accept must be repeated in this text.
const char* const kCopies = "The number of copies must be between 1 and 999.";

struct Printer {
  std::string name;
  std::string port;
};

// The print queues of the system, the default first; printing to PDF is always there.
std::vector<Printer> printers() {
  std::vector<Printer> out;
  std::string def = systemDefaultQueue();
  // Error output is discarded, so a system without lpstat just yields no lines and the list holds
  // the PDF printer alone.
  if (FILE* p = popen("lpstat -e 2>/dev/null", "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
      std::string s = line;
      while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
      if (s.empty()) continue;
      Printer pr{s, queuePort(s)};
      // SetupDlgProc and PrintDlg treat index 0 as the default printer, so the default queue goes
      // to the front while the others keep their order.
      if (s == def) out.insert(out.begin(), pr);
      else out.push_back(pr);
    }
    pclose(p);
  }
  // Added unconditionally, which keeps the list from ever being empty; list.front() and
  // list[chosen] rely on that.
  out.push_back(Printer{kPdfPrinterName, kPdfPrinterPort});
  return out;
}

// Builds one movable block: the DEVNAMES header, then driver, printer and port as zero-terminated
// strings, located by byte offsets from the block's start. With an 8-byte header, "kxprint" starts
// at 8 and the printer name at 16; a name "lp" puts the port at 19. Returns 0 when the block
// cannot be locked.
HGLOBAL devNames(const Printer& p, bool isDefault) {
  std::string driver = kDriver;
  size_t size = sizeof(DEVNAMES) + driver.size() + 1 + p.name.size() + 1 + p.port.size() + 1;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(size));
  auto* base = static_cast<char*>(GlobalLock(h));
  if (!base) return 0;
  DEVNAMES dn{};
  dn.wDriverOffset = WORD(sizeof(DEVNAMES));
  dn.wDeviceOffset = WORD(dn.wDriverOffset + driver.size() + 1);
  dn.wOutputOffset = WORD(dn.wDeviceOffset + p.name.size() + 1);
  dn.wDefault = isDefault ? DN_DEFAULTPRN : 0;
  std::memcpy(base, &dn, sizeof dn);
  std::memcpy(base + dn.wDriverOffset, driver.c_str(), driver.size() + 1);
  std::memcpy(base + dn.wDeviceOffset, p.name.c_str(), p.name.size() + 1);
  std::memcpy(base + dn.wOutputOffset, p.port.c_str(), p.port.size() + 1);
  GlobalUnlock(h);
  return h;
}

struct Run {
  PRINTDLG* pd;
  std::vector<Printer> list;
  // Index into list; it changes only when Setup is closed with OK, so cancelling keeps the earlier
  // printer.
  size_t chosen = 0;
  bool landscape = false;
};

std::string printerLine(const Run& r) {
  const Printer& p = r.list[r.chosen];
  return p.name + " on " + p.port;
}

BOOL CALLBACK SetupDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  void* data = commonDialogData(dlg);
  if (!data) return FALSE;
  Run& r = *static_cast<Run*>(data);
  LPSETUPHOOKPROC hook = (r.pd->Flags & PD_ENABLESETUPHOOK) ? r.pd->lpfnSetupHook : nullptr;
  if (msg == WM_INITDIALOG) {
    SetDlgItemText(dlg, stc1, ("(currently " + r.list.front().name + ")").c_str());
    for (const Printer& p : r.list) SendDlgItemMessage(dlg, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name.c_str()));
    // The combo box is filled in list order just above, so the index can be used directly as the
    // row.
    SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, WPARAM(r.chosen), 0);
    CheckRadioButton(dlg, rad1, rad2, r.chosen == 0 ? rad1 : rad2);
    CheckRadioButton(dlg, rad3, rad4, r.landscape ? rad4 : rad3);
    if (!(r.pd->Flags & PD_SHOWHELP)) ShowWindow(GetDlgItem(dlg, pshHelp), SW_HIDE);
    if (hook) return BOOL(hook(dlg, msg, wParam, reinterpret_cast<LPARAM>(r.pd)));
    return TRUE;
  }
  if (hookTakes(hook, dlg, msg, wParam, lParam)) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  // Picking a printer from the combo box implies the Specific Printer button, since IDOK ignores
  // the combo box while Default Printer is checked.
  if (wParam == cmb1 && HIWORD(lParam) == CBN_SELCHANGE) CheckRadioButton(dlg, rad1, rad2, rad2);
  if (wParam == IDOK) {
    LRESULT sel = SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0);
    // Default Printer, or a combo box without a selection (a negative result), gives index 0;
    // otherwise the row is the index.
    r.chosen = IsDlgButtonChecked(dlg, rad1) || sel < 0 ? 0 : size_t(sel);
    r.landscape = IsDlgButtonChecked(dlg, rad4) != 0;
    EndDialog(dlg, IDOK);
    return TRUE;
  }
  if (wParam == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

// Reads an unsigned number and stores it in out only when it lies within lo to hi. Otherwise it
// shows the complaint, selects the entry and puts the focus there for retyping, and returns false
// with out untouched.
bool readNumber(HWND dlg, int id, int lo, int hi, const char* complaint, WORD& out) {
  BOOL ok = FALSE;
  UINT v = GetDlgItemInt(dlg, id, &ok, FALSE);
  // A value above the int range turns negative in the cast and fails the lower limit.
  if (!ok || int(v) < lo || int(v) > hi) {
    char text[160];
    std::snprintf(text, sizeof text, complaint, lo, hi);
    MessageBox(dlg, text, "Print", MB_OK | MB_ICONEXCLAMATION);
    SendDlgItemMessage(dlg, id, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    SetFocus(GetDlgItem(dlg, id));
    return false;
  }
  out = WORD(v);
  return true;
}

// Checks the entries first and changes PRINTDLG only when all have passed; a failed check returns
// early, leaving the dialog open and the caller's data as it was.
void accept(HWND dlg, Run& r) {
  PRINTDLG& pd = *r.pd;
  WORD from = pd.nFromPage, to = pd.nToPage, copies = 1;
  bool pages = IsDlgButtonChecked(dlg, rad3);
  int lo = pd.nMinPage ? pd.nMinPage : 1, hi = pd.nMaxPage ? pd.nMaxPage : 0xFFFF;
  // The first number becomes the lower limit of the second: with pages 1 to 20 and From 5, a To of
  // 3 is refused with a range of 5 to 20. Without the Pages button neither field is read, and the
  // caller's page numbers stay.
  if (pages && (!readNumber(dlg, edt1, lo, hi, kRange, from) || !readNumber(dlg, edt2, from, hi, kRange, to))) return;
  if (!readNumber(dlg, edt3, 1, 999, kCopies, copies)) return;
  // The old choices are cleared first, because the lines below only set bits; an option unchecked
  // in the dialog would otherwise survive.
  pd.Flags &= ~(PD_SELECTION | PD_PAGENUMS | PD_PRINTTOFILE | PD_COLLATE);
  if (pages) pd.Flags |= PD_PAGENUMS;
  if (IsDlgButtonChecked(dlg, rad2)) pd.Flags |= PD_SELECTION;
  // The PDF printer writes to a file by nature, so it sets the flag even when the box is
  // unchecked.
  if (IsDlgButtonChecked(dlg, chx1) || r.list[r.chosen].port == kPdfPrinterPort) pd.Flags |= PD_PRINTTOFILE;
  if (IsDlgButtonChecked(dlg, chx2)) pd.Flags |= PD_COLLATE;
  pd.nFromPage = from;
  pd.nToPage = to;
  pd.nCopies = copies;
  EndDialog(dlg, IDOK);
}

BOOL CALLBACK PrintDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  void* data = commonDialogData(dlg);
  if (!data) return FALSE;
  Run& r = *static_cast<Run*>(data);
  PRINTDLG& pd = *r.pd;
  LPPRINTHOOKPROC hook = (pd.Flags & PD_ENABLEPRINTHOOK) ? pd.lpfnPrintHook : nullptr;
  if (msg == WM_INITDIALOG) {
    SetDlgItemText(dlg, stc1, printerLine(r).c_str());
    // If the caller sets both flags, the page range wins over the selection.
    int range = (pd.Flags & PD_PAGENUMS) ? rad3 : (pd.Flags & PD_SELECTION) ? rad2 : rad1;
    CheckRadioButton(dlg, rad1, rad3, range);
    if (pd.Flags & PD_NOSELECTION) EnableWindow(GetDlgItem(dlg, rad2), FALSE);
    if (pd.Flags & PD_NOPAGENUMS)
      for (int id : {rad3, edt1, edt2}) EnableWindow(GetDlgItem(dlg, id), FALSE);
    SetDlgItemInt(dlg, edt1, pd.nFromPage, FALSE);
    SetDlgItemInt(dlg, edt2, pd.nToPage, FALSE);
    SetDlgItemInt(dlg, edt3, pd.nCopies ? pd.nCopies : 1, FALSE);
    CheckDlgButton(dlg, chx1, (pd.Flags & PD_PRINTTOFILE) ? 1 : 0);
    CheckDlgButton(dlg, chx2, (pd.Flags & PD_COLLATE) ? 1 : 0);
    if (pd.Flags & PD_DISABLEPRINTTOFILE) EnableWindow(GetDlgItem(dlg, chx1), FALSE);
    if (pd.Flags & PD_HIDEPRINTTOFILE) ShowWindow(GetDlgItem(dlg, chx1), SW_HIDE);
    if (!(pd.Flags & PD_SHOWHELP)) ShowWindow(GetDlgItem(dlg, pshHelp), SW_HIDE);
    // The hook sees WM_INITDIALOG after the controls are filled, so it can adjust them, and gets
    // the PRINTDLG in lParam; its result replaces the usual TRUE.
    if (hook) return BOOL(hook(dlg, msg, wParam, reinterpret_cast<LPARAM>(&pd)));
    return TRUE;
  }
  if (hookTakes(hook, dlg, msg, wParam, lParam)) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  switch (wParam) {
    case IDOK: accept(dlg, r); return TRUE;
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
    case psh1:
      if (runCommonDialog(kSetupTemplate, dlg, SetupDlgProc, &r) == IDOK) SetDlgItemText(dlg, stc1, printerLine(r).c_str());
      return TRUE;
    case edt1:
    case edt2:
      // Filling the fields during WM_INITDIALOG also raises EN_CHANGE; the focus test lets only a
      // change in the field being edited switch the range to Pages.
      if (HIWORD(lParam) == EN_CHANGE && GetFocus() == GetDlgItem(dlg, int(wParam))) CheckRadioButton(dlg, rad1, rad3, rad3);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace
}  // namespace kx

using namespace kx;

BOOL WINAPI PrintDlg(PRINTDLG* pd) {
  setCommonDialogError(0);
  if (!pd || pd->lStructSize != sizeof(PRINTDLG)) {
    setCommonDialogError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  Run r{pd, printers()};
  int result = IDOK;
  // With PD_RETURNDEFAULT result stays IDOK and chosen stays 0, so the code below returns the
  // first printer without a dialog.
  if (!(pd->Flags & PD_RETURNDEFAULT)) {
    const char* tpl = (pd->Flags & PD_PRINTSETUP) ? kSetupTemplate : kPrintTemplate;
    result = runCommonDialog(tpl, pd->hwndOwner, (pd->Flags & PD_PRINTSETUP) ? SetupDlgProc : PrintDlgProc, &r);
  }
  if (result != IDOK) return FALSE;
  // The caller's old block is freed only after OK, so a cancelled dialog leaves it valid; after
  // success the caller must use the new handle.
  if (pd->hDevNames) GlobalFree(pd->hDevNames);
  pd->hDevNames = devNames(r.list[r.chosen], r.chosen == 0);
  const Printer& p = r.list[r.chosen];
  // PD_RETURNDC takes precedence when both flags are set.
  if (pd->Flags & PD_RETURNDC) pd->hDC = CreateDC(kDriver, p.name.c_str(), p.port.c_str(), nullptr);
  else if (pd->Flags & PD_RETURNIC) pd->hDC = CreateIC(kDriver, p.name.c_str(), p.port.c_str(), nullptr);
  return TRUE;
}
