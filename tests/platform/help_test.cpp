// Help files and WinHelp: topics by context, keyword search, the contents, back, quit.
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos.h"
#include "platform/gdi.h"
#include "platform/help.h"
#include "platform/help/help_file.h"
#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

// The tests depend on these details: "options" and "options, lists" share a prefix but belong to
// different topics, "archive" is the only key starting with "arch", and the indented line names
// two topic titles separated by a semicolon, which become links.
const char kHelp[] =
    "# test help\n"
    "TITLE \"Kestrix Help\"\n"
    "CONTENTS 7000\n"
    "TOPIC 7000 \"Contents\"\n"
    "KEYWORDS \"contents\"\n"
    "The main topics.\n"
    "  Zip Options; Archive Lists\n"
    "TOPIC 7007 \"Zip Options\"\n"
    "KEYWORDS \"compression\" \"options\"\n"
    "How to choose the compression.\n"
    "\n"
    "Second paragraph.\n"
    "TOPIC 7081 \"Archive Lists\"\n"
    "KEYWORDS \"archive\" \"options, lists\"\n"
    "The lists of an archive window.\n"
    "TOPIC 7080 \"About Kestrix and using Help\"\n"
    "KEYWORDS \"about\" \"help, how to use\"\n"
    "What help offers.\n";

class Help : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    // The unnamed stream closes at the end of the statement, so the file is complete before any
    // test opens it.
    std::ofstream(dir.path() + "/KX52.HLP") << kHelp;
    file = HostPathToDos(dir.path() + "/KX52.HLP");
  }
  // The help windows are not in the tracked list, so the base class would leave them open.
  // HELP_QUIT closes the one for the test's file. The built-in help is then shown whether or not a
  // test had opened it, and is found by its title and destroyed.
  void TearDown() override {
    WinHelp(0, file.c_str(), HELP_QUIT, 0);
    WinHelp(0, nullptr, HELP_HELPONHELP, 0);
    if (HWND h = FindWindow(KXHELP_CLASS, "How to Use Help")) DestroyWindow(h);
    Headless::TearDown();
  }
  // Reads a control of whichever help window is found first, so it is meaningful only while one is
  // open. Without a window it returns an empty string.
  std::string shown(UINT id = KXHELP_TOPIC_TITLE) {
    HWND h = FindWindow(KXHELP_CLASS, nullptr);
    char buf[256] = "";
    if (h) GetDlgItemText(h, int(id), buf, sizeof buf);
    return buf;
  }
  std::string file;
};

TEST_F(Help, TheFileReadsIntoTopicsOrSaysWhatIsWrong) {
  kx::HelpFile f;
  std::string error;
  ASSERT_TRUE(kx::parseHelpFile(kHelp, f, error)) << error;
  ASSERT_EQ(f.topics.size(), 4u);
  EXPECT_EQ(f.title, "Kestrix Help");
  EXPECT_EQ(f.contentsTopic()->context, 7000u);
  // The blank source line stays as an empty line between the paragraphs, and line ends become CR
  // LF.
  EXPECT_EQ(f.find(7007)->text, "How to choose the compression.\r\n\r\nSecond paragraph.\r\n");
  // The flag selects whole-key matching. As a prefix in any case, "OPT" finds "options" (7007) and
  // "options, lists" (7081); as a whole key, "options" finds only 7007.
  EXPECT_EQ(f.byKeyword("OPT", false).size(), 2u);
  EXPECT_EQ(f.byKeyword("options", true).size(), 1u);
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {{"TOPIC x \"a\"\n", "line 1: TOPIC needs a context number"},
               {"KEYWORDS \"a\"\n", "line 1: KEYWORDS before any TOPIC"},
               {"stray text\n", "line 1: text before the first TOPIC"},
               {"# nothing\n", "no topics"}};
  for (const Case& c : cases) {
    EXPECT_FALSE(kx::parseHelpFile(c.text, f, error));
    EXPECT_EQ(error, c.why);
  }
}

TEST_F(Help, ContextsKeysAndBackShowTheirTopics) {
  ASSERT_TRUE(WinHelp(0, file.c_str(), HELP_CONTEXT, 7007));
  HWND h = FindWindow(KXHELP_CLASS, "Kestrix Help");
  ASSERT_TRUE(h);
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(shown(), "Zip Options");
  // rfind with position 0 tests for a prefix, since the topic's text goes on after these words.
  EXPECT_EQ(shown(KXHELP_TOPIC_TEXT).rfind("How to choose", 0), 0u);
  // Only "archive" starts with "arch", so no search dialog opens and the call returns at once with
  // the topic shown.
  ASSERT_TRUE(WinHelp(0, file.c_str(), HELP_PARTIALKEY, reinterpret_cast<LPARAM>("arch")));
  EXPECT_EQ(shown(), "Archive Lists") << "a key with one topic shows it";
  EXPECT_EQ(FindWindow(KXHELP_CLASS, nullptr), h) << "one window for one file";
  // The topics visited are 7007, then 7081, so one step back is 7007.
  SendMessage(h, WM_COMMAND, KXHELP_BACK, 0);
  EXPECT_EQ(shown(), "Zip Options");
  SendMessage(h, WM_COMMAND, KXHELP_CONTENTS, 0);
  EXPECT_EQ(shown(), "Contents");
  EXPECT_TRUE(WinHelp(0, file.c_str(), HELP_QUIT, 0));
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(Help, AnAmbiguousKeyOpensTheSearchWhichGoesToTheChosenTopic) {
  WinHelp(0, file.c_str(), HELP_CONTENTS, 0);
  HWND h = FindWindow(KXHELP_CLASS, nullptr);
  ASSERT_TRUE(h);
  // The search dialog runs its own loop: the keys wait in the queue for it.
  KxTestKeys(h, {"Tab", "Down", "Enter"});
  ASSERT_TRUE(WinHelp(0, file.c_str(), HELP_PARTIALKEY, reinterpret_cast<LPARAM>("opt")));
  EXPECT_EQ(shown(), "Archive Lists") << "the second of the keys sorted: \"options\", \"options, lists\"";
}

TEST_F(Help, MissingFilesAndTopicsAreReported) {
  EXPECT_FALSE(WinHelp(0, "C:\\NO\\SUCH.HLP", HELP_CONTEXT, 1));
  EXPECT_FALSE(WinHelp(0, file.c_str(), HELP_CONTEXT, 4242));
  // Each failure adds one message box: index 0 is for the missing file, index 1 for the unknown
  // context.
  ASSERT_EQ(KxTestMessageBoxes().size(), 2u);
  EXPECT_EQ(KxTestMessageBoxes()[1].text, "Help topic does not exist.");
  EXPECT_EQ(FindWindow(KXHELP_CLASS, nullptr), 0) << "no empty help window is left behind";
  EXPECT_TRUE(WinHelp(0, nullptr, HELP_HELPONHELP, 0));
  EXPECT_EQ(shown(), "How to Use Help");
}

TEST_F(Help, TheSourcesLineBreaksOnlyWrapItsParagraphsWhileListsKeepTheirLines) {
  // A single line break becomes a space and a blank line separates paragraphs. An indented line
  // keeps its own line, and also ends the paragraph before it and starts a new one after it, so
  // "Heading" and "After the list" are not joined to the items.
  struct Case {
    const char* body;
    const char* text;
  } cases[] = {
      {"One sentence wrapped\nover two lines.\n", "One sentence wrapped over two lines.\r\n"},
      {"First paragraph\nwraps.\n\nSecond one.\n", "First paragraph wraps.\r\n\r\nSecond one.\r\n"},
      {"Heading\n  Item one; Item two\n  Item three\nAfter the list\ngoes on.\n",
       "Heading\r\n  Item one; Item two\r\n  Item three\r\nAfter the list goes on.\r\n"},
  };
  for (const Case& c : cases) {
    kx::HelpFile f;
    std::string error;
    // The TOPIC line has to come first, because text before any topic is a parse error.
    ASSERT_TRUE(kx::parseHelpFile(std::string("TOPIC 1 \"T\"\n") + c.body, f, error)) << error;
    EXPECT_EQ(f.topics[0].text, c.text) << c.body;
  }
}

// A frame with a menu bar, whose help window must leave the bar free.
HWND MakeFrame() {
  // Nothing unregisters this class after the test. A repeated call is refused because the name
  // already exists, and the window is then made from the class registered first.
  registerRecordingClass("kxhelpframe");
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_STRING, 1, "&File");
  // Lower than any default place of a new top-level window.
  return CreateWindow("kxhelpframe", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 240, 640, 480, 0, bar, 0, nullptr);
}

TEST_F(Help, ContentsEntriesAreLinksEscClosesAndTheWindowLeavesTheMenuBarFree) {
  HWND frame = track(MakeFrame());
  ASSERT_TRUE(WinHelp(frame, file.c_str(), HELP_CONTENTS, 0));
  HWND h = FindWindow(KXHELP_CLASS, nullptr);
  ASSERT_TRUE(h);
  RECT help;
  GetWindowRect(h, &help);
  POINT client{0, 0};
  // The menu bar is outside the client area, so client y 0 on the screen is the first row below
  // it.
  ClientToScreen(frame, &client);
  EXPECT_GE(help.top, client.y) << "below the frame's menu bar";
  EXPECT_EQ(GetFocus(), h);

  // A click on the second name of the list line opens its topic.
  HWND text = GetDlgItem(h, KXHELP_TOPIC_TEXT);
  HDC dc = GetDC(text);
  // The click position is computed from measured text, so the measurement has to use the font the
  // text is drawn in.
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SIZE before;
  // The 19 characters are two blanks, "Zip Options" (11), a semicolon, a blank and "Arch" (4), so
  // the measured width ends inside the second name.
  GetTextExtentPoint(dc, "  Zip Options; Arch", 19, &before);
  SelectObject(dc, old);
  ReleaseDC(text, dc);
  // The 2 is the text's margin. One and a half line heights further down is the middle of the
  // second line, the list below "The main topics."
  KxTestClick(text, 2 + before.cx, 2 + tm.tmHeight + tm.tmHeight / 2);
  KxTestRunUntilIdle();
  EXPECT_EQ(shown(), "Archive Lists");
  // Plain text is no link.
  KxTestClick(text, 6, 2 + tm.tmHeight / 2);
  KxTestRunUntilIdle();
  EXPECT_EQ(shown(), "Archive Lists");
  SendMessage(h, WM_COMMAND, KXHELP_CONTENTS, 0);
  KxTestClick(text, 6, 2 + tm.tmHeight / 2);
  KxTestRunUntilIdle();
  EXPECT_EQ(shown(), "Contents") << "plain text of the contents is no link";

  KxTestKeys(h, {"Esc"});
  KxTestRunUntilIdle();
  EXPECT_FALSE(IsWindow(h)) << "Esc closes the help window, also after a click in its text";
}

// Checks the search list while its dialog runs, then cancels it.
std::vector<std::string> cutRows;
// A timer procedure gets no pointer to the test, so the results pass through these variables at
// namespace scope, which the test resets first.
int checkedRows = 0;
void CALLBACK CheckSearchList(HWND, UINT, UINT id, DWORD) {
  // Makes the timer fire once; otherwise it would come round again while the dialog is being
  // measured or closed.
  KillTimer(0, id);
  HWND dlg = FindWindow("#32770", "Search");
  if (!dlg) return;
  HWND list = GetDlgItem(dlg, 0x460);
  RECT c;
  GetClientRect(list, &c);
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, HFONT(SendMessage(list, WM_GETFONT, 0, 0)));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // The tab stop is at 80 dialog units, each a quarter of the average character width: with a
  // width of 8 pixels that is 80 * 8 / 4 = 160 pixels.
  int tab = 80 * tm.tmAveCharWidth / 4;
  int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char row[256] = "";
    SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(row));
    DWORD extent = GetTabbedTextExtent(dc, row, -1, 1, &tab);
    // A row counts as cut when its left margin of 2 plus its width passes the right edge of the
    // list's client area.
    if (2 + int(LOWORD(extent)) > c.right) cutRows.push_back(row);
    ++checkedRows;
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  // Posted, not sent, so the dialog closes from its own loop after this procedure has returned.
  PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(Help, TheSearchListShowsWholeTitles) {
  cutRows.clear();
  checkedRows = 0;
  // Has to be set before WinHelp, which does not return while the dialog is open; the dialog's
  // message loop is what delivers the timer.
  SetTimer(0, 0, 0, CheckSearchList);
  ASSERT_TRUE(WinHelp(0, file.c_str(), HELP_PARTIALKEY, reinterpret_cast<LPARAM>("")));
  // Guards against an empty pass: had the dialog not been found, cutRows would be empty as well.
  EXPECT_GT(checkedRows, 5);
  EXPECT_TRUE(cutRows.empty()) << cutRows.front();
}

}  // namespace
