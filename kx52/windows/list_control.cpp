#include "kx52/windows/list_control.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>
#include <vector>

#include "kx52/bars/bars.h"
#include "kx52/core/associations.h"
#include "kx52/core/file_mask.h"
#include "kx52/core/loaded_pictures.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/archive_window.h"
#include "kx52/windows/drag_drop.h"
#include "kx52/windows/list_classes.h"
#include "platform/dos.h"
#include "platform/gdi.h"
#include "platform/help.h"
#include "platform/user.h"

namespace {

constexpr int kListHelpContext = 7081;
constexpr int kTextIndent = 18;
constexpr int kComboTextIndent = 25;

int WidthOffset(HWND control) { return ListWordOffset(control, kListWordWidth); }

int TextWidth(HDC dc, std::string_view text) {
  SIZE size{};
  GetTextExtentPoint(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

int BitmapWidth(const char* name) {
  HBITMAP bitmap = CachedBitmap(name);
  if (!bitmap) return 0;
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  return info.bmWidth;
}

std::array<WORD, 6>* SlotColumns(WindowSlot& slot, int kind) {
  switch (kind) {
    case KIND_DIRECTORY: return &slot.directoryColumns;
    case KIND_ARJ: return &slot.arjColumns;
    case KIND_ZIP:
    case KIND_OTHER: return &slot.zipColumns;
  }
  return nullptr;
}

std::string_view FirstField(std::string_view row) { return row.substr(0, row.find('\t')); }

// The texts the columns are measured by. A field no longer than its column's sample fits the
// sample's width (no digit is wider than 9); a longer one (a size past eight digits, a ratio of 100%
// or below -9%) is measured itself. Dates take the widest a date can be, a four-digit year, so that
// the rows of this century need no measuring.
constexpr char kSizeSample[] = "99999999";
constexpr char kDateSample[] = "99/99/9999";
constexpr char kRatioSample[] = "99%";

enum class Sample { Size, Ratio, Date };

// The columns of each kind after the name, by the sample each is measured by (the time column
// takes the date's).
std::span<const Sample> SamplesOf(int kind) {
  static constexpr Sample kDirectory[] = {Sample::Size, Sample::Date, Sample::Date};
  static constexpr Sample kArj[] = {Sample::Size, Sample::Size, Sample::Date, Sample::Date};
  static constexpr Sample kZip[] = {Sample::Size, Sample::Size, Sample::Ratio, Sample::Date, Sample::Date};
  switch (kind) {
    case KIND_DIRECTORY: return kDirectory;
    case KIND_ARJ: return kArj;
    case KIND_ZIP:
    case KIND_OTHER: return kZip;
  }
  return {};
}

size_t SampleLength(Sample sample) {
  return sample == Sample::Size ? sizeof kSizeSample - 1 : sample == Sample::Ratio ? sizeof kRatioSample - 1 : sizeof kDateSample - 1;
}

// Where the name column ends before the name's own width: the picture and the gap.
int NameLead(const ColumnMetrics& m) { return std::max(m.averageChar, m.iconWidth) + 2 + m.gap; }

// Widens the columns whose field in the row (the fields after the name and the stored name) is
// longer than its sample.
void WidenForLongFields(HDC dc, int kind, std::string_view row, ColumnWidths& widths) {
  std::span<const Sample> samples = SamplesOf(kind);
  size_t at = row.find('\t');
  at = at == std::string_view::npos ? at : row.find('\t', at + 1);
  for (size_t i = 0; i < samples.size() && at != std::string_view::npos; ++i) {
    size_t end = row.find('\t', at + 1);
    std::string_view field = row.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
    if (field.size() > SampleLength(samples[i])) widths[i] = std::max(widths[i], TextWidth(dc, field));
    at = end;
  }
}

// A comment row shows its text up to and including the first ':'.
std::string_view CutComment(std::string_view text) {
  if (text.empty() || text[0] != '>') return text;
  size_t colon = text.find(':');
  return colon == std::string_view::npos ? text : text.substr(0, colon + 1);
}

bool MatchesAny(std::string_view name, std::initializer_list<const char*> masks) {
  return std::any_of(masks.begin(), masks.end(), [&](const char* m) { return MatchFileMask(name, m) == 1; });
}

bool HasAssociation(std::string_view name) {
  std::string extension = SplitFileName(name).extension;
  if (extension.size() < 2) return false;
  std::string_view bare = std::string_view(extension).substr(1);
  return std::any_of(AssociationTable.begin(), AssociationTable.end(), [&](const AssociationRecord& r) {
    return r.extension.size() == bare.size() &&
           std::equal(bare.begin(), bare.end(), r.extension.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
  });
}

// The picture and label of a drive row, by the class of its drive.
void DriveLook(char letter, std::string& bitmap, std::string& label) {
  int drive = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  std::string volume = KxVolumeLabel(static_cast<unsigned>(drive + 1));
  volume.erase(std::remove(volume.begin(), volume.end(), '.'), volume.end());
  for (char& c : volume) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string bracketed = volume.empty() ? "" : "[" + volume + "]";
  label.clear();
  bitmap = "LBHD";
  switch (GetDriveType(drive)) {
    case DRIVE_REMOVABLE:
      if (drive < 2) bitmap = "LBFD";
      break;
    case DRIVE_FIXED: label = bracketed; break;
    case DRIVE_REMOTE: {
      std::string remote;
      const unsigned answer = DriveConnection(static_cast<char>('A' + drive), remote);
      bitmap = answer == WN_NET_ERROR ? "LBNETDISABLED" : "LBNETDRIVE";
      for (char c : remote) label += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    }
    case DRIVE_CDROM:
      bitmap = "LBCDROM";
      label = "CD-ROM";
      break;
    case DRIVE_RAMDISK:
      if (volume.find("RAMDRIVE") != std::string::npos || volume.find("RAMDISK") != std::string::npos)
        bitmap = "LBRAMDRIVE";
      label = bracketed;
      break;
  }
}

bool IsDriveRow(std::string_view row) { return row.size() >= 5 && row[0] == '[' && row[1] == '-'; }

// The column header over an archive list; 0 for a directory list.
HWND ArchiveHeaderOf(HWND list) {
  if (ListKind(list) == KIND_DIRECTORY) return 0;
  WindowSlot* slot = SlotOfWindow(GetParent(list));
  return slot && IsWindow(slot->archiveHeader) ? slot->archiveHeader : 0;
}

// Enter and Tab act on release, and only in the list they were pressed in.
bool ReleasedWherePressed(HWND list, UINT message, WPARAM key) {
  static HWND enterIn = 0, tabIn = 0;
  HWND& pressedIn = key == VK_RETURN ? enterIn : tabIn;
  if (message == WM_KEYDOWN) {
    pressedIn = list;
    return false;
  }
  bool here = pressedIn == list;
  pressedIn = 0;
  return here;
}

// Rows are measured on a context of their own: a window's DC costs more than the measurement.
HDC MeasuringContext() {
  static HDC context = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  return context;
}

// The column metrics of each list font, measured once (with `dc`, the font selected; the drive
// picture's width is the resource's own). A font is known by its handle and its description, so a
// handle reused for another font is measured again; the entries of deleted fonts go when a new
// font is measured.
ColumnMetrics MetricsOfFont(HDC dc, HFONT font) {
  struct Known {
    HFONT font;
    LOGFONT description;
    ColumnMetrics metrics;
  };
  static std::vector<Known> known;
  LOGFONT description{};
  if (font) GetObject(font, sizeof description, &description);
  auto same = [&](const Known& k) {
    return k.font == font && std::memcmp(&k.description, &description, sizeof description) == 0;
  };
  auto found = std::find_if(known.begin(), known.end(), same);
  if (found == known.end()) {
    std::erase_if(known, [&](const Known& k) {
      LOGFONT alive;
      return k.font == font || (k.font && !GetObject(k.font, sizeof alive, &alive));
    });
    found = known.insert(known.end(), Known{font, description, MeasureColumnMetrics(dc)});
  }
  return found->metrics;
}

bool Visible(HWND bar) { return bar && IsWindowVisible(bar); }

void FocusList(WindowSlot& slot, HWND list) {
  slot.focusList = list;
  SetFocus(list);
}

// Tab: on from the directory list to a filled archive list, else to the toolbar or the drive bar.
// Shift+Tab: back from the archive list to the directory list; from the directory list to the
// drive bar, or to the archive window when only the toolbar shows, else as Tab.
void TabFromList(HWND list, bool shift) {
  WindowSlot* slot = SlotOfWindow(GetParent(list));
  if (!slot) return;
  if (shift && list == slot->archiveList) {
    FocusList(*slot, slot->directoryList);
    return;
  }
  if (shift && list == slot->directoryList) {
    if (Visible(drivebarWindow)) {
      SendMessage(drivebarWindow, WM_COMMAND, CMD_TAKE_FOCUS, 0);
      return;
    }
    if (Visible(toolbarWindow)) {
      SendMessage(GetParent(list), WM_COMMAND, CMD_TAKE_FOCUS, MAKELPARAM(0, 1));
      return;
    }
  }
  if (list == slot->directoryList && SendMessage(slot->archiveList, LB_GETCOUNT, 0, 0) > 0) {
    FocusList(*slot, slot->archiveList);
  } else if (Visible(toolbarWindow)) {
    PostMessage(toolbarWindow, WM_COMMAND, CMD_TAKE_FOCUS, 0);
  } else if (Visible(drivebarWindow)) {
    PostMessage(drivebarWindow, WM_COMMAND, CMD_TAKE_FOCUS, 0);
  }
}

// Left and Right released in an archive list: the header takes the scroll position one step on.
void HeaderFollowsKey(HWND list, int step) {
  HWND header = ArchiveHeaderOf(list);
  if (!header) return;
  int minimum = 0, maximum = 0;
  GetScrollRange(list, SB_HORZ, &minimum, &maximum);
  int position = std::clamp(GetScrollPos(list, SB_HORZ) + step, minimum, std::max(minimum, maximum));
  SendMessage(header, WM_HSCROLL, SB_ENDSCROLL, MAKELPARAM(position, list));
}

// The pane the frame's commands act on: the list with the focus, or the active window's focused
// list while the focus is elsewhere (a menu, a dialog, a bar).
bool IsCommandPane(HWND list) {
  if (GetFocus() == list) return true;
  HWND window = GetParent(list);
  WindowSlot* slot = window == activeChild ? SlotOfWindow(window) : nullptr;
  return slot && slot->focusList == list;
}

void RepaintCaretRow(HWND list) {
  RECT r{};
  LRESULT caret = SendMessage(list, LB_GETCARETINDEX, 0, 0);
  if (caret >= 0 && SendMessage(list, LB_GETITEMRECT, caret, reinterpret_cast<LPARAM>(&r)) != LB_ERR)
    InvalidateRect(list, &r, FALSE);
}

void ShowPopupMenu(HWND list, LPARAM point) {
  if (SendMessage(list, LB_GETSELCOUNT, 0, 0) <= 0) return;
  HMENU menu = LoadMenu(0, ListKind(list) == KIND_DIRECTORY ? "PopupFile" : "PopupArchive");
  if (!menu) return;
  POINT at{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  ClientToScreen(list, &at);
  TrackPopupMenu(GetSubMenu(menu, 0), TPM_CENTERALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, list, nullptr);
  DestroyMenu(menu);
}

}  // namespace

// The list box writes int-wide indexes, twice the width of SelectionBuffer's entries.
std::vector<int> SelectedRows(HWND list) {
  int count = static_cast<int>(SendMessage(list, LB_GETSELCOUNT, 0, 0));
  std::vector<int> rows(static_cast<size_t>(std::max(count, 0)));
  if (rows.empty()) return rows;
  int n = static_cast<int>(SendMessage(list, LB_GETSELITEMS, rows.size(), reinterpret_cast<LPARAM>(rows.data())));
  rows.resize(static_cast<size_t>(std::clamp(n, 0, count)));
  return rows;
}

std::string ListRowText(HWND control, int index, bool combo) {
  LRESULT length = SendMessage(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index, 0);
  if (length < 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(control, combo ? CB_GETLBTEXT : LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

bool FirstSelectedRow(HWND list, std::string& row) {
  int first = -1;
  if (SendMessage(list, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&first)) < 1 || first < 0) return false;
  row = ListRowText(list, first);
  return true;
}

WNDPROC systemListBoxProc = DefWindowProc;

ColumnMetrics MeasureColumnMetrics(HDC dc) {
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  return {tm.tmAveCharWidth,         BitmapWidth("HARDDRIVE"),     TextWidth(dc, "ww"),
          TextWidth(dc, "wwwwwwww.www"), TextWidth(dc, kSizeSample), TextWidth(dc, kDateSample),
          TextWidth(dc, kRatioSample)};
}

int ColumnCount(int kind) { return static_cast<int>(SamplesOf(kind).size()); }

ColumnWidths ColumnFloors(int kind, const ColumnMetrics& m) {
  ColumnWidths widths{};
  std::span<const Sample> samples = SamplesOf(kind);
  for (size_t i = 0; i < samples.size(); ++i)
    widths[i] = samples[i] == Sample::Size ? m.size : samples[i] == Sample::Ratio ? m.ratio : m.date;
  return widths;
}

ColumnLayout LayoutColumns(int kind, const ColumnMetrics& m, int nameWidth, const ColumnWidths& widths) {
  ColumnLayout l;
  l.count = ColumnCount(kind);
  if (l.count == 0) return l;
  l.x[0] = NameLead(m) + nameWidth;
  for (int i = 1; i < l.count; ++i) l.x[i] = l.x[i - 1] + m.gap + widths[i - 1];
  l.total = l.x[l.count - 1] + widths[l.count - 1] + m.averageChar;
  return l;
}

ColumnLayout LayoutColumns(int kind, const ColumnMetrics& m, int nameWidth) {
  return LayoutColumns(kind, m, nameWidth, ColumnFloors(kind, m));
}

void WidenColumns(HWND list, std::string_view row) {
  WindowSlot* slot = SlotOfWindow(GetParent(list));
  int kind = ListKind(list);
  std::array<WORD, 6>* columns = slot ? SlotColumns(*slot, kind) : nullptr;
  if (!columns) return;
  HFONT font = static_cast<HFONT>(SendMessage(list, WM_GETFONT, 0, 0));
  HDC dc = MeasuringContext();
  HGDIOBJ old = SelectObject(dc, font);
  ColumnMetrics m = MetricsOfFont(dc, font);
  std::string_view name = CutComment(FirstField(row));
  int nameWidth = name.size() < 3 ? m.floorName : TextWidth(dc, name);
  ColumnWidths widths = ColumnFloors(kind, m);
  if (row.empty() || row[0] != '>') WidenForLongFields(dc, kind, row, widths);  // comments show no columns
  if (old) SelectObject(dc, old);
  // Each column keeps the widest text any row since the list was emptied gave it.
  const int stored = GetWindowLong(list, WidthOffset(list));
  if (stored > 0) {
    const int count = ColumnCount(kind);
    nameWidth = std::max(nameWidth, (*columns)[0] - NameLead(m));
    for (int i = 0; i + 1 < count; ++i) widths[i] = std::max(widths[i], (*columns)[i + 1] - (*columns)[i] - m.gap);
    widths[count - 1] = std::max(widths[count - 1], stored - (*columns)[count - 1] - m.averageChar);
  }
  ColumnLayout l = LayoutColumns(kind, m, nameWidth, widths);
  if (l.total <= stored) return;
  for (int i = 0; i < l.count; ++i) (*columns)[i] = static_cast<WORD>(l.x[i]);
  SetWindowLong(list, WidthOffset(list), l.total);
  SendMessage(list, LB_SETHORIZONTALEXTENT, l.total, 0);
}

std::string RowBitmapName(std::string_view row) {
  std::string_view name = FirstField(row);
  if (MatchesAny(name, {"*.ARJ"})) return "ARJFILE";
  if (MatchesAny(name, {"*.ZIP"})) return "ZIPFILE";
  if (MatchesAny(name, {"*.wav"})) return "WAVEFILE";
  if (MatchesAny(name, {"*.avi"})) return "AVIFILE";
  if (MatchesAny(name, {"*.EXE", "*.COM", "*.BAT", "*.PIF"})) return "EXEFILE";
  if (IsDriveRow(name)) {
    std::string bitmap, label;
    DriveLook(name[2], bitmap, label);
    return bitmap;
  }
  if (name.size() > 1 && name[0] == '[' && name[1] == '.') return "DOUBLEDOTS";
  if (!name.empty() && name[0] == '[') return "DIR";
  if (!name.empty() && name[0] == '>') return "COMMENT";
  if (HasAssociation(name)) return "TEXTFILE";
  return "FILE";
}

std::string RowDisplayText(std::string_view row) {
  if (IsDriveRow(row)) {
    std::string bitmap, label;
    DriveLook(row[2], bitmap, label);
    std::string text{static_cast<char>(row[2]), ':'};
    return label.empty() ? text : text + "  " + label;
  }
  std::string_view first = FirstField(row);
  if (!first.empty() && first[0] == '[') {
    size_t close = first.find(']');
    return std::string(first.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  std::string text(first);
  if (first.size() < row.size()) {
    std::string_view rest = row.substr(first.size() + 1);
    size_t second = rest.find('\t');
    if (second != std::string_view::npos) text.append(1, '\t').append(rest.substr(second + 1));
  }
  return std::string(CutComment(text));
}

void DrawListRow(const DRAWITEMSTRUCT& item) {
  if (static_cast<int>(item.itemID) < 0 || (item.CtlType != ODT_LISTBOX && item.CtlType != ODT_COMBOBOX)) return;
  bool combo = item.CtlType == ODT_COMBOBOX;
  bool focusOnly = item.itemAction == ODA_FOCUS;
  if (focusOnly && combo) {
    DrawFocusRect(item.hDC, &item.rcItem);
    return;
  }
  bool hasFocus = GetFocus() == item.hwndItem;
  bool selected = (item.itemState & ODS_SELECTED) && !(focusOnly && !hasFocus);
  std::string row = ListRowText(item.hwndItem, static_cast<int>(item.itemID), combo);
  if (!combo) WidenColumns(item.hwndItem, row);
  HDC dc = item.hDC;
  // The other pane's selection, and an inactive window's, are muted.
  const bool strong = combo || IsCommandPane(item.hwndItem);
  COLORREF background = GetSysColor(!selected ? COLOR_WINDOW : strong ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  COLORREF text = GetSysColor(!selected ? COLOR_WINDOWTEXT : strong ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  HBRUSH brush = CreateSolidBrush(background);
  FillRect(dc, &item.rcItem, brush);
  DeleteObject(brush);
  if (HBITMAP bitmap = CachedBitmap(RowBitmapName(row))) {
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - info.bmHeight) / 2;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, item.rcItem.left, top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  std::string shown = RowDisplayText(row);
  SetBkColor(dc, background);
  SetTextColor(dc, text);
  SetBkMode(dc, TRANSPARENT);
  if (combo) {
    RECT clip = item.rcItem;
    clip.left += kComboTextIndent;
    DrawText(dc, shown.c_str(), static_cast<int>(shown.size()), &clip, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  } else {
    std::array<int, 5> stops{};
    int count = 0;
    if (WindowSlot* slot = SlotOfWindow(GetParent(item.hwndItem)))
      if (std::array<WORD, 6>* columns = SlotColumns(*slot, ListKind(item.hwndItem))) {
        count = ColumnCount(ListKind(item.hwndItem));
        for (int i = 0; i < count; ++i) stops[i] = (*columns)[i];
      }
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int y = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - tm.tmHeight) / 2;
    // Tab stops count from the list's left edge, the text from the indent.
    TabbedTextOut(dc, item.rcItem.left + kTextIndent, y, shown.c_str(), static_cast<int>(shown.size()), count,
                  stops.data(), item.rcItem.left);
  }
  if (focusOnly) {
    if (hasFocus) {
      DrawFocusRect(dc, &item.rcItem);
    } else {
      HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
      FrameRect(dc, &item.rcItem, frame);
      DeleteObject(frame);
    }
  }
}

LRESULT CALLBACK LISTBOXPROC(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (DragListMessage(list, message, wParam, lParam)) return 0;
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
      if (lParam) WidenColumns(list, reinterpret_cast<const char*>(lParam));
      break;
    case LB_RESETCONTENT: SetWindowLong(list, WidthOffset(list), 0); break;
    case LB_SETHORIZONTALEXTENT:
      if (HWND header = ArchiveHeaderOf(list)) SetWindowLong(header, WidthOffset(header), static_cast<LONG>(wParam));
      break;
    case WM_HSCROLL: {
      LRESULT result = CallWindowProc(systemListBoxProc, list, message, wParam, lParam);
      if (HWND header = ArchiveHeaderOf(list))
        SendMessage(header, WM_HSCROLL, LOWORD(wParam), MAKELPARAM(GetScrollPos(list, SB_HORZ), list));
      return result;
    }
    case WM_SETFOCUS:
      if (WindowSlot* slot = SlotOfWindow(GetParent(list))) {
        slot->focusList = list;
        // The other pane's selection turns muted.
        InvalidateRect(list == slot->archiveList ? slot->directoryList : slot->archiveList, nullptr, FALSE);
      }
      CallWindowProc(systemListBoxProc, list, message, wParam, lParam);
      InvalidateRect(list, nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS:
      CallWindowProc(systemListBoxProc, list, message, wParam, lParam);
      RepaintCaretRow(list);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        WinHelp(list, ProgramFilePath("KX52.HLP").c_str(), HELP_CONTEXT, kListHelpContext);
        return 0;
      }
      if (wParam == VK_RETURN || wParam == VK_TAB) ReleasedWherePressed(list, message, wParam);
      break;
    case WM_KEYUP:
      if (wParam == VK_RETURN && ReleasedWherePressed(list, message, wParam))
        PostMessage(GetParent(list), WM_COMMAND, GetDlgCtrlID(list), MAKELPARAM(list, LBN_DBLCLK));
      if (wParam == VK_TAB && ReleasedWherePressed(list, message, wParam)) TabFromList(list, GetKeyState(VK_SHIFT) < 0);
      if (wParam == VK_LEFT || wParam == VK_RIGHT) HeaderFollowsKey(list, wParam == VK_LEFT ? -1 : 1);
      break;
    case WM_RBUTTONDOWN:
      ShowPopupMenu(list, lParam);
      return 0;
    case WM_COMMAND:
      PostMessage(frameWindow, WM_COMMAND, wParam, lParam);
      return 0;
  }
  return CallWindowProc(systemListBoxProc, list, message, wParam, lParam);
}
