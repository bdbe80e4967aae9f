// The text form of dialog templates and the names of the style constants it may use.
#include "platform/user/dialog_template.h"

#include <cctype>
#include <cstdlib>
#include <unordered_map>

#include "platform/user/resources.h"

namespace kx {
namespace {

// The # operator takes the argument before macro expansion, so the key is the constant's own name
// even where the constant is itself a macro.
#define KX_NAME(n) {#n, DWORD(n)}
// Built on the first call and shared by later ones. Lookups are exact, so a style name in lower
// case is not found.
const std::unordered_map<std::string, DWORD>& styleNames() {
  static const std::unordered_map<std::string, DWORD> names = {
      KX_NAME(WS_OVERLAPPED), KX_NAME(WS_POPUP), KX_NAME(WS_CHILD), KX_NAME(WS_MINIMIZE),
      KX_NAME(WS_VISIBLE), KX_NAME(WS_DISABLED), KX_NAME(WS_CLIPSIBLINGS), KX_NAME(WS_CLIPCHILDREN),
      KX_NAME(WS_MAXIMIZE), KX_NAME(WS_CAPTION), KX_NAME(WS_BORDER), KX_NAME(WS_DLGFRAME),
      KX_NAME(WS_VSCROLL), KX_NAME(WS_HSCROLL), KX_NAME(WS_SYSMENU), KX_NAME(WS_THICKFRAME),
      KX_NAME(WS_GROUP), KX_NAME(WS_TABSTOP), KX_NAME(WS_MINIMIZEBOX), KX_NAME(WS_MAXIMIZEBOX),
      KX_NAME(WS_OVERLAPPEDWINDOW), KX_NAME(WS_POPUPWINDOW), KX_NAME(WS_CHILDWINDOW),
      KX_NAME(DS_ABSALIGN), KX_NAME(DS_SYSMODAL), KX_NAME(DS_LOCALEDIT), KX_NAME(DS_SETFONT),
      KX_NAME(DS_MODALFRAME), KX_NAME(DS_NOIDLEMSG),
      KX_NAME(BS_PUSHBUTTON), KX_NAME(BS_DEFPUSHBUTTON), KX_NAME(BS_CHECKBOX),
      KX_NAME(BS_AUTOCHECKBOX), KX_NAME(BS_RADIOBUTTON), KX_NAME(BS_3STATE), KX_NAME(BS_AUTO3STATE),
      KX_NAME(BS_GROUPBOX), KX_NAME(BS_USERBUTTON), KX_NAME(BS_AUTORADIOBUTTON),
      KX_NAME(BS_OWNERDRAW), KX_NAME(BS_LEFTTEXT),
      KX_NAME(SS_LEFT), KX_NAME(SS_CENTER), KX_NAME(SS_RIGHT), KX_NAME(SS_ICON),
      KX_NAME(SS_BLACKRECT), KX_NAME(SS_GRAYRECT), KX_NAME(SS_WHITERECT), KX_NAME(SS_BLACKFRAME),
      KX_NAME(SS_GRAYFRAME), KX_NAME(SS_WHITEFRAME), KX_NAME(SS_USERITEM), KX_NAME(SS_SIMPLE),
      KX_NAME(SS_LEFTNOWORDWRAP), KX_NAME(SS_NOPREFIX),
      KX_NAME(ES_LEFT), KX_NAME(ES_CENTER), KX_NAME(ES_RIGHT), KX_NAME(ES_MULTILINE),
      KX_NAME(ES_UPPERCASE), KX_NAME(ES_LOWERCASE), KX_NAME(ES_PASSWORD), KX_NAME(ES_AUTOVSCROLL),
      KX_NAME(ES_AUTOHSCROLL), KX_NAME(ES_NOHIDESEL), KX_NAME(ES_OEMCONVERT), KX_NAME(ES_READONLY),
      KX_NAME(ES_WANTRETURN),
      KX_NAME(LBS_NOTIFY), KX_NAME(LBS_SORT), KX_NAME(LBS_NOREDRAW), KX_NAME(LBS_MULTIPLESEL),
      KX_NAME(LBS_OWNERDRAWFIXED), KX_NAME(LBS_OWNERDRAWVARIABLE), KX_NAME(LBS_HASSTRINGS),
      KX_NAME(LBS_USETABSTOPS), KX_NAME(LBS_NOINTEGRALHEIGHT), KX_NAME(LBS_MULTICOLUMN),
      KX_NAME(LBS_WANTKEYBOARDINPUT), KX_NAME(LBS_EXTENDEDSEL), KX_NAME(LBS_DISABLENOSCROLL),
      KX_NAME(LBS_STANDARD),
      KX_NAME(CBS_SIMPLE), KX_NAME(CBS_DROPDOWN), KX_NAME(CBS_DROPDOWNLIST),
      KX_NAME(CBS_OWNERDRAWFIXED), KX_NAME(CBS_OWNERDRAWVARIABLE), KX_NAME(CBS_AUTOHSCROLL),
      KX_NAME(CBS_OEMCONVERT), KX_NAME(CBS_SORT), KX_NAME(CBS_HASSTRINGS),
      KX_NAME(CBS_NOINTEGRALHEIGHT), KX_NAME(CBS_DISABLENOSCROLL),
      KX_NAME(SBS_HORZ), KX_NAME(SBS_VERT), KX_NAME(SBS_TOPALIGN), KX_NAME(SBS_LEFTALIGN),
      KX_NAME(SBS_BOTTOMALIGN), KX_NAME(SBS_RIGHTALIGN), KX_NAME(SBS_SIZEBOX),
      KX_NAME(WS_EX_DLGMODALFRAME), KX_NAME(WS_EX_NOPARENTNOTIFY), KX_NAME(WS_EX_TOPMOST),
      KX_NAME(WS_EX_ACCEPTFILES), KX_NAME(WS_EX_TRANSPARENT),
  };
  return names;
}
#undef KX_NAME

// Returns a narrower view of the same characters, so the caller's text must outlive the result.
// The cast keeps bytes above 127 from reaching isspace as negative values, which is undefined.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits a line into words; quoted texts are one word (unquoted, escapes applied); a style
// expression with blanks around '|' stays one word.
bool words(std::string_view line, std::vector<std::string>& out, std::vector<bool>& quoted) {
  // The two vectors grow together, so quoted[k] tells whether out[k] came from a quoted text;
  // parseDialogTemplate relies on that for the text of a CONTROL.
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    if (line[i] == '"') {
      std::string s;
      if (!readQuoted(line, i, s)) return false;
      out.push_back(s);
      quoted.push_back(true);
      continue;
    }
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    std::string w(line.substr(start, i - start));
    // Join "A | B" and "A |B" into one expression.
    for (;;) {
      size_t j = i;
      while (j < line.size() && std::isspace(static_cast<unsigned char>(line[j]))) ++j;
      // With "WS_CHILD | WS_VISIBLE 10" the first pass sees the bar ahead and makes "WS_CHILD|",
      // the second sees the bar at the end of w and adds "WS_VISIBLE", and the third finds neither
      // and leaves "10" as the next word. Reaching the end of the line also stops the joining.
      bool joinNext = (!w.empty() && w.back() == '|') || (j < line.size() && line[j] == '|');
      if (!joinNext || j >= line.size()) break;
      size_t k = j;
      while (k < line.size() && !std::isspace(static_cast<unsigned char>(line[k]))) ++k;
      w += std::string(line.substr(j, k - j));
      i = k;
    }
    out.push_back(w);
    quoted.push_back(false);
  }
  return true;
}

bool number(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // Base 0 reads "0x10" as 16 and "010" as 8, and takes a sign. Anything left over after the
  // digits, as in "12a", makes the word no number, and out then keeps its old value.
  long v = std::strtol(s.c_str(), &end, 0);
  if (*end) return false;
  out = int(v);
  return true;
}

}  // namespace

// Parts apply from left to right and a leading '~' clears bits, so order matters:
// "WS_CAPTION|~WS_BORDER" leaves only WS_DLGFRAME, while "~WS_BORDER|WS_CAPTION" leaves both bits
// set. On failure out may hold the parts read so far.
bool parseStyle(std::string_view expression, DWORD& out) {
  out = 0;
  expression = trim(expression);
  if (expression.empty()) return false;
  while (!expression.empty()) {
    size_t bar = expression.find('|');
    std::string_view part = trim(expression.substr(0, bar));
    // The test for npos is needed because npos + 1 wraps to 0, and the whole expression would be
    // taken again without end.
    expression = bar == std::string_view::npos ? std::string_view() : expression.substr(bar + 1);
    bool negate = !part.empty() && part.front() == '~';
    if (negate) part = trim(part.substr(1));
    std::string name(part);
    DWORD v = 0;
    auto it = styleNames().find(name);
    if (it != styleNames().end()) {
      v = it->second;
    } else {
      char* end = nullptr;
      unsigned long n = std::strtoul(name.c_str(), &end, 0);
      // An empty part, as between the bars of "A||B", comes here too and is refused, since strtoul
      // alone would read it as 0.
      if (name.empty() || *end) return false;
      v = DWORD(n);
    }
    out = negate ? (out & ~v) : (out | v);
  }
  return true;
}

// Works line by line: words splits the line, the first word picks the statement, and the rest are
// checked before use. The result is reset first, so nothing survives from an earlier template, but
// after a failure it holds the statements already read. A repeated statement replaces the earlier
// value, while each CONTROL adds an item in the order of the text.
bool parseDialogTemplate(std::string_view text, DialogTemplate& out, std::string& error) {
  out = DialogTemplate{};
  bool header = false;
  int lineNo = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // Counted before blank and comment lines are skipped, so that error messages give the line's
    // true place in the text.
    ++lineNo;
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string> w;
    std::vector<bool> q;
    // Returns false so that a failing check can set the message and leave in one statement.
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (!words(line, w, q) || w.empty()) return fail("unreadable text");
    std::string key = w[0];
    // Only the keyword ignores case; w[0] keeps its spelling for the error message.
    for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (key == "DIALOG") {
      if (w.size() != 5 || !number(w[1], out.x) || !number(w[2], out.y) || !number(w[3], out.cx) ||
          !number(w[4], out.cy))
        return fail("DIALOG needs x y width height");
      header = true;
    } else if (!header) {
      return fail("the template must start with DIALOG");
    } else if (key == "STYLE" || key == "EXSTYLE") {
      std::string expr;
      // Joining without blanks mends "~ WS_BORDER", which words hands over as two words. Two names
      // with no bar between them run together and are refused as unknown.
      for (size_t k = 1; k < w.size(); ++k) expr += w[k];
      // The value replaces the whole style, so the defaults set in DialogTemplate are lost unless
      // the expression names them again.
      DWORD v;
      if (!parseStyle(expr, v)) return fail("unknown style '" + expr + "'");
      (key == "STYLE" ? out.style : out.exStyle) = v;
    } else if (key == "CAPTION" || key == "CLASS" || key == "MENU") {
      if (w.size() != 2) return fail(key + " needs one text");
      (key == "CAPTION" ? out.caption : key == "CLASS" ? out.className : out.menu) = w[1];
    } else if (key == "FONT") {
      if (w.size() != 3 || !number(w[1], out.pointSize)) return fail("FONT needs a size and a face");
      out.faceName = w[2];
    } else if (key == "CONTROL") {
      DialogItemTemplate item;
      // The keyword and eight fields make nine words. The size test must come first, since q[1]
      // does not exist on a line with one word. Requiring quotes means an empty text is written as
      // "" and cannot shift the fields after it.
      if (w.size() < 9 || !q[1]) return fail("CONTROL needs text id class style x y width height");
      item.text = w[1];
      item.className = w[3];
      if (!number(w[2], item.id)) return fail("bad control id '" + w[2] + "'");
      if (!parseStyle(w[4], item.style)) return fail("unknown style '" + w[4] + "'");
      if (!number(w[5], item.x) || !number(w[6], item.y) || !number(w[7], item.cx) ||
          !number(w[8], item.cy))
        return fail("bad control rectangle");
      // The extended style is an optional tenth word; without it item.exStyle stays 0.
      if (w.size() > 9 && !parseStyle(w[9], item.exStyle)) return fail("unknown extended style '" + w[9] + "'");
      out.items.push_back(std::move(item));
    } else {
      return fail("unknown statement '" + w[0] + "'");
    }
  }
  // Reached without a header only when the text is empty or has nothing but blank and comment
  // lines, so there is no line number to give.
  if (!header) {
    error = "no DIALOG line";
    return false;
  }
  return true;
}

}  // namespace kx
