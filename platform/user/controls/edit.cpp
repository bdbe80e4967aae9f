// Edit controls: single and multi-line text, selection, the caret, scrolling, read-only and
// password fields, a text limit, one level of undo, and the clipboard keys.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/kernel.h"
#include "platform/user/controls/control.h"

namespace kx {
namespace {

// Runs an edit control on one text string plus two byte offsets, anchor and caret, which are equal
// when nothing is selected. EditProc finds the window's state and turns keys, mouse and messages
// into a caret move or a text replacement. Typing, pasting and deleting go through
// replaceSelection, which filters, applies the limit, saves the undo copy and notifies the parent.
// Displayed lines are not stored: layOut works them out from the text whenever painting, hit
// testing or scrolling needs them, so firstLine and line numbers depend on the window's current
// width and font.
struct Edit {
  std::string text;
  size_t anchor = 0;  // selection: from anchor to caret
  // May lie before anchor when the selection was extended backwards, so code that needs ordered
  // ends uses selStart and selEnd.
  size_t caret = 0;
  // Counted in bytes, not characters, and applied in replaceSelection to the whole text after the
  // replacement.
  size_t limit = 30000;
  bool modified = false;
  char passwordChar = '*';
  // Index into the result of layOut, so in a wrapping control it counts displayed rows rather than
  // line breaks.
  int firstLine = 0;
  int xOffset = 0;  // pixels scrolled to the left
  // A full copy of the text with its selection, meaningful only while canUndo is set.
  std::string undoText;
  size_t undoAnchor = 0, undoCaret = 0;
  bool canUndo = false;
  bool focused = false;
  // True from a button press in the control until its release, while the mouse is captured; moves
  // then extend the selection.
  bool tracking = false;
  HFONT font = 0;
  std::vector<int> tabs;  // dialog units
  std::string pendingBytes;  // the first bytes of a UTF-8 character typed
};

// Each Edit is held through its own heap pointer, so a pointer from get stays valid when other
// controls are created, but not after WM_NCDESTROY drops its entry.
ControlStates<Edit> states;

DWORD styleOf(HWND hwnd) { return DWORD(GetWindowLong(hwnd, GWL_STYLE)); }
bool multiLine(HWND hwnd) { return styleOf(hwnd) & ES_MULTILINE; }
// ES_PASSWORD has no effect on a multi-line control, whose text is shown and copied as it is.
bool password(HWND hwnd) { return !multiLine(hwnd) && (styleOf(hwnd) & ES_PASSWORD); }

size_t selStart(const Edit& e) { return std::min(e.anchor, e.caret); }
size_t selEnd(const Edit& e) { return std::max(e.anchor, e.caret); }

// UTF-8 steps: never stop inside a character.
size_t nextPos(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  if (i < s.size() && s[i] == '\n' && s[i - 1] == '\r') ++i;
  return i;
}
// The mirror of nextPos: from just after "\r\n" it goes back two bytes, and from 0 it stays at 0.
size_t prevPos(const std::string& s, size_t i) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  if (i > 0 && s[i] == '\n' && s[i - 1] == '\r') --i;
  return i;
}
// Pulls an arbitrary byte offset back to the start of the character it falls in, after capping it
// at the text size. For a two-byte character at offset 0, snap(s, 1) gives 0, while 2 stays 2 even
// at the end of the string.
size_t snap(const std::string& s, size_t i) {
  i = std::min(i, s.size());
  while (i > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

// Offsets are bytes into Edit::text. Wrapped rows touch each other, while rows ended by a line
// break leave a gap of one or two bytes.
struct Line {
  size_t start;
  size_t length;  // without the line break
};

// Returns at least one line, even for empty text, and text ending in a break gets an empty last
// line; callers index the result without checking. For "ab\r\ncd" it gives {0, 2} and {4, 2}.
std::vector<Line> linesOf(const std::string& s, bool multi) {
  std::vector<Line> out;
  if (!multi) return {Line{0, s.size()}};
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\n') continue;
    // The i > start test keeps the '\r' lookup inside the current line and avoids reading before
    // the string when it begins with '\n'.
    size_t end = (i > start && s[i - 1] == '\r') ? i - 1 : i;
    out.push_back(Line{start, end - start});
    start = i + 1;
  }
  out.push_back(Line{start, s.size() - start});
  return out;
}

// Picks the last line that starts at or before pos, so lines must be in ascending order. A caret
// exactly at a wrap point therefore belongs to the start of the lower row, not the end of the
// upper one.
int lineOfPos(const std::vector<Line>& lines, size_t pos) {
  for (size_t i = lines.size(); i-- > 0;)
    if (lines[i].start <= pos) return int(i);
  return 0;
}

// Bytes with the high bit set count as word characters, so a multi-byte UTF-8 character is skipped
// whole and word steps don't stop inside it.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); }

// Holds the font selected into a DC for as long as it lives and measures text as it will be drawn.
// Its destructor puts the old font back, so it must end before ReleaseDC; that is why callers wrap
// it in an inner block.
struct Painter {
  HWND hwnd;
  Edit& e;
  HDC hdc;
  HGDIOBJ oldFont;
  std::vector<int> stops;
  Painter(HWND h, Edit& ed, HDC dc) : hwnd(h), e(ed), hdc(dc) {
    oldFont = SelectObject(hdc, fontOrSystem(e.font));
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    int unit = std::max(1, tm.tmAveCharWidth);
    // A tab stop is in quarters of the average character width: with a width of 8 pixels, a stop
    // of 32 becomes 64 pixels. With none set, one default stop of eight average widths is used.
    for (int t : e.tabs) stops.push_back(t * unit / 4);
    if (stops.empty()) stops.push_back(unit * 8);
  }
  ~Painter() { SelectObject(hdc, oldFont); }
  std::string shown(size_t start, size_t len) const {
    if (password(hwnd)) {
      size_t chars = 0;
      // Counts characters rather than bytes, so a multi-byte character shows as a single mask
      // character and measured widths match what is drawn.
      for (size_t i = start; i < start + len; i = nextPos(e.text, i)) ++chars;
      return std::string(chars, e.passwordChar);
    }
    return e.text.substr(start, len);
  }
  int width(size_t start, size_t len) const {
    std::string s = shown(start, len);
    if (s.empty()) return 0;
    return LOWORD(GetTabbedTextExtent(hdc, s.c_str(), int(s.size()), int(stops.size()), stops.data()));
  }
  int lineHeight() const { return fontHeight(hdc); }
};

// The area text is laid out and clipped in. Painting, hit testing and caret placement all start
// from it, so they agree only while they share this function.
RECT formatRect(HWND hwnd) {
  RECT c;
  GetClientRect(hwnd, &c);
  InflateRect(&c, -1, 0);
  if (!multiLine(hwnd)) c.top += 1;
  return c;
}

// The lines as shown: a multi-line edit without horizontal scrolling wraps at its right edge,
// after a blank where there is one.
std::vector<Line> layOut(HWND hwnd, Edit& e) {
  bool multi = multiLine(hwnd);
  std::vector<Line> hard = linesOf(e.text, multi);
  RECT r = formatRect(hwnd);
  int avail = r.right - r.left;
  // Without wrapping, displayed lines equal the lines between breaks. A window with no usable
  // width also takes this path, as nothing could be fitted into it.
  if (!multi || (styleOf(hwnd) & ES_AUTOHSCROLL) || avail <= 0) return hard;
  std::vector<Line> out;
  HDC hdc = GetDC(hwnd);
  {
    Painter p(hwnd, e, hdc);
    for (const Line& l : hard) {
      size_t s = l.start, end = l.start + l.length;
      // An empty line never enters the loop below, so it is added here to keep its row.
      if (s == end) out.push_back(l);
      while (s < end) {
        int w = 0;
        size_t i = s, afterBlank = std::string::npos;
        while (i < end) {
          size_t n = nextPos(e.text, i);
          int cw = p.width(i, n - i);
          // The i > s condition lets the first character of a row through even if it is wider than
          // the window; otherwise the row would be empty and the loop would never advance.
          if (w + cw > avail && i > s) break;
          w += cw;
          if (e.text[i] == ' ') afterBlank = n;
          i = n;
        }
        if (i >= end) {
          out.push_back(Line{s, end - s});
          break;
        }
        // Breaks after the last blank that fitted, else in mid-word. If four characters of "ab cd"
        // fit, i stops at 4 and afterBlank is 3, giving rows "ab " and "cd".
        size_t cut = afterBlank != std::string::npos && afterBlank > s ? afterBlank : i;
        out.push_back(Line{s, cut - s});
        s = cut;
      }
    }
  }
  ReleaseDC(hwnd, hdc);
  return out;
}

int visibleLines(HWND hwnd, const Painter& p) {
  RECT r = formatRect(hwnd);
  // At least one row, even when the window is lower than a line, so scrolling and paging always
  // have a step to work with.
  return std::max(1, (r.bottom - r.top) / std::max(1, p.lineHeight()));
}

// Does nothing without the focus, because the caret is made in WM_SETFOCUS and destroyed in
// WM_KILLFOCUS. Call it after anything that changes firstLine, xOffset or the caret offset.
void placeCaret(HWND hwnd, Edit& e) {
  if (!e.focused) return;
  HDC hdc = GetDC(hwnd);
  {
    Painter p(hwnd, e, hdc);
    auto lines = layOut(hwnd, e);
    int li = lineOfPos(lines, e.caret);
    RECT r = formatRect(hwnd);
    int x = r.left + p.width(lines[size_t(li)].start, e.caret - lines[size_t(li)].start) - e.xOffset;
    int y = r.top + (li - e.firstLine) * p.lineHeight();
    SetCaretPos(x, y);
  }
  ReleaseDC(hwnd, hdc);
}

// A caret as tall as a line of the control's font, where the text caret is.
void makeCaret(HWND hwnd, Edit& e) {
  HDC hdc = GetDC(hwnd);
  int h;
  {
    Painter p(hwnd, e, hdc);
    h = p.lineHeight();
  }
  ReleaseDC(hwnd, hdc);
  // Also run when the font changes under the focus, as the caret's height is fixed on creation. A
  // new caret starts hidden, so ShowCaret has to follow.
  CreateCaret(hwnd, 0, 1, h);
  placeCaret(hwnd, e);
  ShowCaret(hwnd);
}

// Scrolls so that the caret is in view; repaints when the view moved.
void scrollToCaret(HWND hwnd, Edit& e) {
  HDC hdc = GetDC(hwnd);
  bool moved = false;
  {
    Painter p(hwnd, e, hdc);
    bool multi = multiLine(hwnd);
    auto lines = layOut(hwnd, e);
    int li = lineOfPos(lines, e.caret);
    int rows = visibleLines(hwnd, p);
    if (multi) {
      int first = e.firstLine;
      // Moves by the least that shows the caret's row: with 5 rows visible from row 0 and the
      // caret on row 7, first becomes 3, which puts row 7 at the bottom.
      if (li < first) first = li;
      else if (li >= first + rows) first = li - rows + 1;
      if (first != e.firstLine) {
        e.firstLine = first;
        moved = true;
        notifyParent(hwnd, EN_VSCROLL);
      }
    }
    RECT r = formatRect(hwnd);
    int view = r.right - r.left;
    int x = p.width(lines[size_t(li)].start, e.caret - lines[size_t(li)].start);
    int off = e.xOffset;
    // Jumps by a third of the view instead of following pixel by pixel. With a view of 90 and
    // offset 0, a caret at 120 gives 120 - 90 + 30 = 60, leaving 30 pixels ahead of it.
    if (x < off) off = std::max(0, x - view / 3);
    else if (x > off + view - 2) off = x - view + view / 3;
    if (off != e.xOffset) {
      e.xOffset = std::max(0, off);
      moved = true;
      notifyParent(hwnd, EN_HSCROLL);
    }
  }
  ReleaseDC(hwnd, hdc);
  // The caret is placed even when nothing scrolled, since callers rely on this function to show
  // its new position.
  if (moved) InvalidateRect(hwnd, nullptr, TRUE);
  placeCaret(hwnd, e);
}

void paint(HWND hwnd, Edit& e, HDC hdc) {
  RECT c;
  GetClientRect(hwnd, &c);
  // Must come before GetTextColor below: this call sets the parent's chosen colours on hdc, and
  // the normal text colour is then read back from there.
  HBRUSH bg = controlColours(hwnd, hdc, CTLCOLOR_EDIT);
  FillRect(hdc, &c, bg ? bg : HBRUSH(COLOR_WINDOW + 1));
  Painter p(hwnd, e, hdc);
  auto lines = layOut(hwnd, e);
  RECT r = formatRect(hwnd);
  int lh = p.lineHeight();
  bool showSel = (e.focused || (styleOf(hwnd) & ES_NOHIDESEL)) && e.anchor != e.caret;
  size_t s0 = selStart(e), s1 = selEnd(e);
  DWORD align = styleOf(hwnd) & (ES_CENTER | ES_RIGHT);
  COLORREF fg = IsWindowEnabled(hwnd) ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
  // Keeps text that is scrolled sideways or only partly visible at the bottom from being drawn
  // over the margins.
  HRGN clip = CreateRectRgn(r.left, r.top, r.right, r.bottom);
  SelectClipRgn(hdc, clip);
  for (int li = e.firstLine; li < int(lines.size()); ++li) {
    int y = r.top + (li - e.firstLine) * lh;
    if (y >= r.bottom) break;
    const Line& line = lines[size_t(li)];
    int x = r.left - e.xOffset;
    if (align) {
      int w = p.width(line.start, line.length);
      x = (align & ES_RIGHT) ? r.right - w : r.left + (r.right - r.left - w) / 2;
    }
    // Three runs: before, inside and after the selection.
    size_t a = line.start, b = line.start + line.length;
    // Clamping the selection to the line gives the run borders without special cases. For a line
    // at 10 to 20 and a selection from 15 to 40 they are 10, 15, 20, 20, so the third run is empty
    // and skipped.
    size_t cut[4] = {a, std::clamp(s0, a, b), std::clamp(s1, a, b), b};
    for (int run = 0; run < 3; ++run) {
      size_t from = cut[run], to = cut[run + 1];
      if (to <= from) continue;
      int x0 = x + p.width(a, from - a);
      std::string s = p.shown(from, to - from);
      bool sel = showSel && run == 1;
      if (sel) {
        RECT hr{x0, y, x + p.width(a, to - a), y + lh};
        fillSolid(hdc, hr, GetSysColor(COLOR_HIGHLIGHT));
      }
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg);
      // The last argument is the start of the line, not of the run, so tabs in the second and
      // third runs expand to the same stops as in the unsplit line that width measures.
      TabbedTextOut(hdc, x0, y, s.c_str(), int(s.size()), int(p.stops.size()), p.stops.data(),
                    x);
    }
  }
  SelectClipRgn(hdc, 0);
  DeleteObject(clip);
}

// Turns client coordinates into a text offset on a character boundary. Points outside the window
// are valid, as a captured mouse sends them: the row is clamped to existing lines and the column
// to the line's ends.
size_t posFromPoint(HWND hwnd, Edit& e, int px, int py) {
  HDC hdc = GetDC(hwnd);
  size_t pos = 0;
  {
    Painter p(hwnd, e, hdc);
    auto lines = layOut(hwnd, e);
    RECT r = formatRect(hwnd);
    int li = e.firstLine + (py - r.top) / std::max(1, p.lineHeight());
    li = std::clamp(li, 0, int(lines.size()) - 1);
    const Line& line = lines[size_t(li)];
    int x = px - r.left + e.xOffset;
    pos = line.start;
    for (size_t i = line.start; i < line.start + line.length;) {
      size_t n = nextPos(e.text, i);
      int w0 = p.width(line.start, i - line.start), w1 = p.width(line.start, n - line.start);
      // The nearer edge of a character wins: for one spanning pixels 10 to 18 the middle is 14, so
      // 13 falls before it and 14 after it.
      if (x < (w0 + w1) / 2) break;
      pos = n;
      i = n;
    }
  }
  ReleaseDC(hwnd, hdc);
  return pos;
}

// The common end of every edit. EN_UPDATE goes out before the repaint is requested and EN_CHANGE
// last, once scrolling and the caret match the new text.
void changed(HWND hwnd, Edit& e) {
  e.modified = true;
  notifyParent(hwnd, EN_UPDATE);
  InvalidateRect(hwnd, nullptr, TRUE);
  scrollToCaret(hwnd, e);
  notifyParent(hwnd, EN_CHANGE);
}

// Has to run before the text is altered. It overwrites the earlier copy, which is what limits undo
// to one level.
void keepUndo(Edit& e) {
  e.undoText = e.text;
  e.undoAnchor = e.anchor;
  e.undoCaret = e.caret;
  e.canUndo = true;
}

std::string filtered(HWND hwnd, std::string s) {
  DWORD style = styleOf(hwnd);
  if (!(style & ES_MULTILINE)) {
    // A single-line control keeps only what precedes the first break, so pasting "one\r\ntwo"
    // inserts "one".
    auto nl = s.find_first_of("\r\n");
    if (nl != std::string::npos) s.resize(nl);
  }
  if (style & ES_UPPERCASE)
    for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  if (style & ES_LOWERCASE)
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// Replaces the selection; false when the limit leaves no room for any of the new text.
bool replaceSelection(HWND hwnd, Edit& e, std::string s, bool undoable) {
  s = filtered(hwnd, std::move(s));
  size_t a = selStart(e), b = selEnd(e);
  // The selected text is about to go, so its bytes count as free: with a limit of 10, 8 bytes of
  // text and 3 selected, room is 5. The comparison comes first because the subtraction is unsigned
  // and would wrap when the text already exceeds the limit.
  size_t room = e.limit > e.text.size() - (b - a) ? e.limit - (e.text.size() - (b - a)) : 0;
  bool cut = s.size() > room;
  if (cut) {
    // Shortens on a character boundary, so slightly fewer bytes than room may be kept. If nothing
    // is left but text was selected, the selection is still deleted.
    s.resize(snap(s, room));
    if (s.empty() && a == b) {
      notifyParent(hwnd, EN_MAXTEXT);
      return false;
    }
  }
  if (undoable) keepUndo(e);
  e.text.replace(a, b - a, s);
  e.anchor = e.caret = a + s.size();
  changed(hwnd, e);
  if (cut) notifyParent(hwnd, EN_MAXTEXT);
  return true;
}

void setSel(HWND hwnd, Edit& e, long start, long end) {
  size_t n = e.text.size();
  if (start < 0) {  // -1: no selection, the caret stays
    e.anchor = e.caret;
  } else {
    // A negative end means the end of the text, so 0 and -1 select everything. Both offsets are
    // snapped because callers may pass one that falls inside a character.
    size_t a = snap(e.text, size_t(start)), b = end < 0 ? n : snap(e.text, std::min(size_t(end), n));
    e.anchor = a;
    e.caret = b;
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  scrollToCaret(hwnd, e);
}

std::string selectedText(const Edit& e) { return e.text.substr(selStart(e), selEnd(e) - selStart(e)); }

void copyToClipboard(HWND hwnd, const Edit& e) {
  // Copying nothing leaves the clipboard's contents alone, and masked text is never put on it.
  if (password(hwnd) || e.anchor == e.caret) return;
  std::string s = selectedText(e);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, DWORD(s.size() + 1));
  if (!block) return;
  std::memcpy(GlobalLock(block), s.c_str(), s.size() + 1);
  GlobalUnlock(block);
  if (OpenClipboard(hwnd)) {
    EmptyClipboard();
    // From here the block belongs to the clipboard and must not be freed; it is freed below only
    // when the clipboard could not be opened.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
  } else {
    GlobalFree(block);
  }
}

void paste(HWND hwnd, Edit& e) {
  if (styleOf(hwnd) & ES_READONLY) return;
  if (!OpenClipboard(hwnd)) return;
  std::string s;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    // The length is bounded by the block's size, as another program's data may lack a terminator.
    // The text is copied out because the block stays the clipboard's and may go away after it is
    // closed.
    if (const char* p = static_cast<const char*>(GlobalLock(h))) s.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  CloseClipboard();
  if (!s.empty()) replaceSelection(hwnd, e, s, true);
}

void undo(HWND hwnd, Edit& e) {
  if (!e.canUndo) return;
  // Swapping instead of copying keeps the current text as the new undo copy, so a second undo
  // brings the change back.
  std::swap(e.text, e.undoText);
  std::swap(e.anchor, e.undoAnchor);
  std::swap(e.caret, e.undoCaret);
  e.anchor = std::min(e.anchor, e.text.size());
  e.caret = std::min(e.caret, e.text.size());
  changed(hwnd, e);
}

// Skips blanks and punctuation first, then the word before them, so it stops at the start of a
// word: in "foo  bar" it goes from 5 to 0. wordRight goes from 0 to 5, the start of the next word.
size_t wordLeft(const std::string& s, size_t i) {
  while (i > 0 && !isWordChar(s[i - 1])) --i;
  while (i > 0 && isWordChar(s[i - 1])) --i;
  return i;
}
size_t wordRight(const std::string& s, size_t i) {
  while (i < s.size() && isWordChar(s[i])) ++i;
  while (i < s.size() && !isWordChar(s[i])) ++i;
  return i;
}

// With extend the anchor stays put and the selection grows or shrinks; without it the selection
// collapses to the new position.
void moveCaret(HWND hwnd, Edit& e, size_t to, bool extend) {
  e.caret = to;
  if (!extend) e.anchor = to;
  InvalidateRect(hwnd, nullptr, FALSE);
  scrollToCaret(hwnd, e);
}

size_t verticalMove(HWND hwnd, Edit& e, int delta) {
  auto lines = layOut(hwnd, e);
  int li = lineOfPos(lines, e.caret);
  int target = std::clamp(li + delta, 0, int(lines.size()) - 1);
  // Already on the first or last row: going up moves to the row's start and going down to its end.
  if (target == li) return delta < 0 ? lines[size_t(li)].start : lines[size_t(li)].start + lines[size_t(li)].length;
  HDC hdc = GetDC(hwnd);
  int x, lh;
  {
    Painter p(hwnd, e, hdc);
    x = p.width(lines[size_t(li)].start, e.caret - lines[size_t(li)].start);
    lh = p.lineHeight();
  }
  ReleaseDC(hwnd, hdc);
  RECT r = formatRect(hwnd);
  // Finds the offset under the caret's pixel column in the target row, reusing the hit test.
  // xOffset is taken off here because posFromPoint adds it again.
  return posFromPoint(hwnd, e, r.left + x - e.xOffset, r.top + (target - e.firstLine) * lh);
}

void keyDown(HWND hwnd, Edit& e, int vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  bool readOnly = styleOf(hwnd) & ES_READONLY;
  auto lines = layOut(hwnd, e);
  const Line& line = lines[size_t(lineOfPos(lines, e.caret))];
  switch (vk) {
    case VK_LEFT:
      // An arrow key without Shift first collapses the selection to the side it points to, without
      // moving a further character.
      if (!shift && e.anchor != e.caret) moveCaret(hwnd, e, selStart(e), false);
      else moveCaret(hwnd, e, ctrl ? wordLeft(e.text, e.caret) : prevPos(e.text, e.caret), shift);
      return;
    case VK_RIGHT:
      if (!shift && e.anchor != e.caret) moveCaret(hwnd, e, selEnd(e), false);
      else moveCaret(hwnd, e, ctrl ? wordRight(e.text, e.caret) : nextPos(e.text, e.caret), shift);
      return;
    case VK_HOME: moveCaret(hwnd, e, ctrl ? 0 : line.start, shift); return;
    case VK_END: moveCaret(hwnd, e, ctrl ? e.text.size() : line.start + line.length, shift); return;
    case VK_UP:
      if (multiLine(hwnd)) moveCaret(hwnd, e, verticalMove(hwnd, e, -1), shift);
      return;
    case VK_DOWN:
      if (multiLine(hwnd)) moveCaret(hwnd, e, verticalMove(hwnd, e, 1), shift);
      return;
    case VK_PRIOR:
    case VK_NEXT:
      if (multiLine(hwnd)) {
        HDC hdc = GetDC(hwnd);
        int rows;
        {
          Painter p(hwnd, e, hdc);
          rows = visibleLines(hwnd, p);
        }
        ReleaseDC(hwnd, hdc);
        moveCaret(hwnd, e, verticalMove(hwnd, e, vk == VK_PRIOR ? -rows : rows), shift);
      }
      return;
    case VK_DELETE:
      if (readOnly) return;
      if (shift) {
        copyToClipboard(hwnd, e);
        if (e.anchor != e.caret) replaceSelection(hwnd, e, "", true);
        return;
      }
      // Deleting one character is done by selecting it and replacing the selection with nothing.
      // The undo copy is taken with it selected, so undo brings it back selected.
      if (e.anchor == e.caret) e.caret = nextPos(e.text, e.caret);
      if (e.anchor != e.caret) replaceSelection(hwnd, e, "", true);
      return;
    case VK_INSERT:
      if (ctrl) copyToClipboard(hwnd, e);
      else if (shift) paste(hwnd, e);
      return;
    default: break;
  }
  if (!ctrl || shift) return;
  switch (vk) {
    case 'C': copyToClipboard(hwnd, e); return;
    case 'X':
      if (readOnly) return;
      copyToClipboard(hwnd, e);
      if (e.anchor != e.caret && !password(hwnd)) replaceSelection(hwnd, e, "", true);
      return;
    case 'V': paste(hwnd, e); return;
    case 'Z': if (!readOnly) undo(hwnd, e); return;
    default: return;
  }
}

void charTyped(HWND hwnd, Edit& e, unsigned char c) {
  if (styleOf(hwnd) & ES_READONLY) return;
  // Ctrl combinations also arrive as control characters. Ctrl+H would come as '\b' and delete
  // text, so they are dropped here and keyDown handles the shortcuts.
  if (GetKeyState(VK_CONTROL) < 0 && c != '\r' && c != '\n') return;
  if (c == '\b') {
    if (e.anchor == e.caret) e.anchor = prevPos(e.text, e.caret);
    if (e.anchor != e.caret) replaceSelection(hwnd, e, "", true);
    return;
  }
  if (c == '\r' || c == '\n') {
    if (multiLine(hwnd)) replaceSelection(hwnd, e, "\r\n", true);
    return;
  }
  if (c == '\t') {
    if (multiLine(hwnd)) replaceSelection(hwnd, e, "\t", true);
    return;
  }
  if (c < 32) return;
  // Characters arrive as the bytes of their UTF-8 form; the first byte waits for the rest.
  std::string& pending = e.pendingBytes;
  pending.push_back(char(c));
  unsigned char lead = static_cast<unsigned char>(pending[0]);
  // The first byte gives the length: 0xC3 needs 2 bytes, 0xE2 needs 3. A stray continuation byte
  // counts as complete, so it cannot hold up the characters after it.
  size_t need = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (pending.size() < need) return;
  std::string s;
  // Empties the pending bytes before the insertion, which notifies the parent and could lead to
  // more input arriving here.
  s.swap(pending);
  replaceSelection(hwnd, e, s, true);
}

LRESULT getLine(Edit& e, HWND hwnd, int line, LPARAM lParam) {
  auto lines = layOut(hwnd, e);
  if (!lParam) return 0;
  if (line < 0 || line >= int(lines.size())) return 0;
  char* buffer = reinterpret_cast<char*>(lParam);
  WORD size;
  // The caller puts the buffer's capacity in its first two bytes; it must be read before the text
  // is copied over it.
  std::memcpy(&size, buffer, sizeof(WORD));
  size_t n = std::min<size_t>(size, lines[size_t(line)].length);
  std::memcpy(buffer, e.text.data() + lines[size_t(line)].start, n);
  return LRESULT(n);  // not terminated, as the interface says
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    Edit* e = states.make(hwnd);
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
    if (cs->lpszName) e->text = filtered(hwnd, cs->lpszName);
    if (!(cs->style & ES_MULTILINE) && (cs->style & ES_PASSWORD)) e->passwordChar = '*';
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  Edit* e = states.get(hwnd);
  // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no state and get default
  // handling.
  if (!e) return DefWindowProc(hwnd, msg, wParam, lParam);
  LRESULT result = 0;
  if (handleFontMessage(hwnd, e->font, msg, wParam, lParam, result)) {
    if (msg == WM_SETFONT && e->focused) makeCaret(hwnd, *e);
    return result;
  }
  if (handleFieldBorder(hwnd, msg, wParam, lParam, result)) return result;
  switch (msg) {
    case WM_NCDESTROY:
      states.drop(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KXQUERYKIND: return KXKIND_EDIT;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (e->focused) HideCaret(hwnd);
      paint(hwnd, *e, hdc);
      if (e->focused) ShowCaret(hwnd);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Claims the background is done, because paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT:
      // The limit is on what the user types or pastes: text the program sets is kept whole.
      e->text = filtered(hwnd, lParam ? reinterpret_cast<const char*>(lParam) : "");
      e->anchor = e->caret = 0;
      e->firstLine = 0;
      e->xOffset = 0;
      e->canUndo = false;
      e->modified = false;
      notifyParent(hwnd, EN_UPDATE);
      InvalidateRect(hwnd, nullptr, TRUE);
      placeCaret(hwnd, *e);
      notifyParent(hwnd, EN_CHANGE);
      return TRUE;
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return 0;
      // wParam counts the terminator, so 5 allows 4 bytes of text. Snapping then drops a character
      // that would be cut in half.
      size_t n = std::min(e->text.size(), size_t(wParam) - 1);
      n = snap(e->text, n);
      std::memcpy(reinterpret_cast<char*>(lParam), e->text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(e->text.size());
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (multiLine(hwnd)) {
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        // A multi-line control claims all keys except those the dialog needs: Tab, Escape, and
        // Enter unless ES_WANTRETURN is set. lParam may be null when no particular key is being
        // asked about.
        bool dialogKey = m && m->message == WM_KEYDOWN &&
                         (m->wParam == VK_TAB || m->wParam == VK_ESCAPE ||
                          (m->wParam == VK_RETURN && !(styleOf(hwnd) & ES_WANTRETURN)));
        if (!dialogKey) code |= DLGC_WANTALLKEYS;
      }
      return code;
    }
    case WM_SETFOCUS: {
      e->focused = true;
      makeCaret(hwnd, *e);
      InvalidateRect(hwnd, nullptr, FALSE);
      notifyParent(hwnd, EN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS:
      e->focused = false;
      HideCaret(hwnd);
      DestroyCaret();
      InvalidateRect(hwnd, nullptr, FALSE);
      notifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETCURSOR:
      SetCursor(LoadCursor(0, IDC_IBEAM));
      return TRUE;
    case WM_KEYDOWN: keyDown(hwnd, *e, int(wParam)); return 0;
    case WM_CHAR: charTyped(hwnd, *e, static_cast<unsigned char>(wParam)); return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus runs focus handlers in this and other windows, which may destroy the control, so
      // the state is looked up again before use.
      if (!(e = states.get(hwnd))) return 0;
      size_t pos = posFromPoint(hwnd, *e, short(LOWORD(lParam)), short(HIWORD(lParam)));
      moveCaret(hwnd, *e, pos, (wParam & MK_SHIFT) != 0);
      e->tracking = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->tracking)
        moveCaret(hwnd, *e, posFromPoint(hwnd, *e, short(LOWORD(lParam)), short(HIWORD(lParam))), true);
      return 0;
    case WM_LBUTTONUP:
      if (e->tracking) {
        e->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      size_t pos = posFromPoint(hwnd, *e, short(LOWORD(lParam)), short(HIWORD(lParam)));
      // Grows from the clicked position to both ends of the word; between two non-word characters
      // both loops stop at once and nothing is selected.
      size_t a = pos, b = pos;
      while (a > 0 && isWordChar(e->text[a - 1])) --a;
      while (b < e->text.size() && isWordChar(e->text[b])) ++b;
      e->anchor = a;
      moveCaret(hwnd, *e, b, true);
      return 0;
    }
    case WM_CUT:
      if (styleOf(hwnd) & ES_READONLY) return 0;
      copyToClipboard(hwnd, *e);
      if (e->anchor != e->caret) replaceSelection(hwnd, *e, "", true);
      return 0;
    case WM_COPY: copyToClipboard(hwnd, *e); return 0;
    case WM_PASTE: paste(hwnd, *e); return 0;
    case WM_CLEAR:
      if (!(styleOf(hwnd) & ES_READONLY) && e->anchor != e->caret) replaceSelection(hwnd, *e, "", true);
      return 0;
    case WM_UNDO:
    case EM_UNDO: undo(hwnd, *e); return TRUE;
    case EM_CANUNDO: return e->canUndo;
    case EM_EMPTYUNDOBUFFER: e->canUndo = false; return 0;
    case EM_GETSEL: return MAKELONG(WORD(selStart(*e)), WORD(selEnd(*e)));
    case EM_SETSEL: {
      // 0xFFFF in either half stands for -1, which setSel reads as "no selection" for the start
      // and "end of text" for the end.
      long a = LOWORD(lParam) == 0xFFFF ? -1 : long(LOWORD(lParam));
      long b = HIWORD(lParam) == 0xFFFF ? -1 : long(HIWORD(lParam));
      setSel(hwnd, *e, a, b);
      return TRUE;
    }
    case EM_REPLACESEL:
      replaceSelection(hwnd, *e, lParam ? reinterpret_cast<const char*>(lParam) : "", true);
      return 0;
    case EM_LIMITTEXT:
      // Zero selects the largest 16-bit value. Text already longer than the new limit is not
      // shortened; it only leaves no room for more.
      e->limit = wParam ? size_t(wParam) : 0xFFFF;
      return 0;
    case EM_GETMODIFY: return e->modified;
    case EM_SETMODIFY: e->modified = wParam != 0; return 0;
    case EM_SETPASSWORDCHAR:
      e->passwordChar = char(wParam ? wParam : '*');
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_SETREADONLY: {
      LONG s = GetWindowLong(hwnd, GWL_STYLE);
      SetWindowLong(hwnd, GWL_STYLE, wParam ? (s | ES_READONLY) : (s & ~ES_READONLY));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETLINECOUNT: return LRESULT(layOut(hwnd, *e).size());
    case EM_LINEINDEX: {
      auto lines = layOut(hwnd, *e);
      // An index of -1 asks for the row holding the caret; EM_LINEFROMCHAR below uses the
      // selection's start for the same value.
      int li = short(LOWORD(wParam)) < 0 ? lineOfPos(lines, e->caret) : int(wParam);
      return li < int(lines.size()) ? LRESULT(lines[size_t(li)].start) : -1;
    }
    case EM_LINEFROMCHAR: {
      auto lines = layOut(hwnd, *e);
      size_t pos = short(LOWORD(wParam)) < 0 ? selStart(*e) : size_t(wParam);
      return lineOfPos(lines, pos);
    }
    case EM_LINELENGTH: {
      auto lines = layOut(hwnd, *e);
      if (short(LOWORD(wParam)) < 0) {
        int a = lineOfPos(lines, selStart(*e)), b = lineOfPos(lines, selEnd(*e));
        // For -1 the answer is the count of unselected bytes in the rows the selection touches: in
        // a single row of 10 with 3 to 5 selected, 3 - 0 + 0 + 10 - 5 = 8.
        return LRESULT(selStart(*e) - lines[size_t(a)].start +
                       lines[size_t(b)].start + lines[size_t(b)].length - selEnd(*e));
      }
      return LRESULT(lines[size_t(lineOfPos(lines, size_t(wParam)))].length);
    }
    case EM_GETLINE: return getLine(*e, hwnd, int(wParam), lParam);
    case EM_GETFIRSTVISIBLELINE: return e->firstLine;
    case EM_LINESCROLL: {
      int lines = int(layOut(hwnd, *e).size());
      // The low word scrolls by rows and the high word by columns of 8 pixels. The last row may be
      // scrolled up to the top, but not past it.
      e->firstLine = std::clamp(e->firstLine + short(LOWORD(lParam)), 0, std::max(0, lines - 1));
      e->xOffset = std::max(0, e->xOffset + short(HIWORD(lParam)) * 8);
      InvalidateRect(hwnd, nullptr, TRUE);
      placeCaret(hwnd, *e);
      return TRUE;
    }
    case EM_SCROLL:
    case WM_VSCROLL: {
      int lines = int(layOut(hwnd, *e).size());
      int delta = 0;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: delta = -1; break;
        case SB_LINEDOWN: delta = 1; break;
        case SB_PAGEUP: delta = -8; break;
        case SB_PAGEDOWN: delta = 8; break;
        default: break;
      }
      e->firstLine = std::clamp(e->firstLine + delta, 0, std::max(0, lines - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      placeCaret(hwnd, *e);
      return 0;
    }
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = formatRect(hwnd);
      return 0;
    case EM_SETTABSTOPS: {
      e->tabs.clear();
      const int* stops = reinterpret_cast<const int*>(lParam);
      // A single stop is repeated at equal distances: 16 gives 16, 32, 48 and so on, 32 stops in
      // all. A null array leaves the list empty, and Painter then uses its default.
      if (stops && wParam == 1)
        for (int k = 1; k <= 32; ++k) e->tabs.push_back(stops[0] * k);
      else if (stops)
        e->tabs.assign(stops, stops + wParam);
      return TRUE;
    }
    case EM_FMTLINES: return FALSE;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

struct Registration {
  // Runs during static initialisation, so the class exists without an explicit call. CS_DBLCLKS is
  // required for WM_LBUTTONDBLCLK, which selects a word.
  Registration() { registerSystemClass("edit", EditProc, CS_DBLCLKS | CS_PARENTDC, -1); }
} registration;

}  // namespace
}  // namespace kx
