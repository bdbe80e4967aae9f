// The command history: every engine run's command line as it ran (each password masked), its engine
// and its outcome on both routes, the running one in the status bar, the terminal command a copy
// gives, and the View menu's window listing the lines.
#include "kx52/windows/command_history.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "kx52/bars/status_bar.h"
#include "kx52/core/frame.h"
#include "kx52/drivers/add_files.h"
#include "kx52/drivers/extract.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/windows/directory_pane.h"
#include "tests/drivers/engine_road_fixture.h"

namespace {

constexpr WPARAM kEditDelete = 910, kEditTest = 919;
// The double blank means the password must be quoted on the command line. If a blank were lost on
// the way, GivenMasked would not find it and the comparison with the history would fail.
constexpr char kPassword[] = "two  words";

std::string PaneText() {
  char text[1024] = "";
  GetWindowText(statusMessagePane, text, sizeof text);
  return text;
}

std::string ShellOutput(const std::string& command) {
  std::string output;
  // Reading goes on until fread returns nothing, and appending by count keeps zero bytes. If the
  // pipe cannot be opened the result is empty. Standard error is not collected.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

class History : public fixtures::EngineRoad {
 protected:
  void SetUp() override {
    EngineRoad::SetUp();
    ConfirmFlags = 0;
    Shell("cd '" + Work("").string() + "' && echo a > a.txt && echo b > b.txt && zip -q T.ZIP a.txt b.txt");
    window = Open("C:\\WORK\\T.ZIP");
    ASSERT_NE(window, 0);
    WindowSlot& slot = SlotOf(window);
    RefreshDirectoryPane(static_cast<int>(&slot - WindowTable.data()));
  }
  // What the engine was given on the route that ran, with the password as the history must show it.
  std::string GivenMasked() {
    // A record of the internal engine wins over the launcher's, so one left from an earlier run
    // would hide a later DOS run; Forget must come before each run that is compared. If neither
    // engine ran, the result is empty. The quotes go with the password: -s"two  words" becomes
    // -s********.
    std::vector<fixtures::EngineCall> calls = EngineCalls();
    std::string given = !calls.empty() ? calls.back().command : LauncherRan() ? Launcher("cmndargs") : "";
    std::string quoted = std::string("\"") + kPassword + "\"";
    if (size_t at = given.find(quoted); at != std::string::npos) given.replace(at, quoted.size(), "********");
    return given;
  }
  void Forget() {
    std::filesystem::remove(root / "engine.rec");
    std::filesystem::remove(root / "launcher.args");
    std::filesystem::remove(root / "launcher.cmndargs");
  }

 public:  // for the operations of the table
  void Select(HWND list, const char* name) {
    SendMessage(list, LB_SETSEL, FALSE, -1);
    SendMessage(list, LB_SETSEL, TRUE, StoredRowIndex(list, name));
  }
  HWND window = 0;
};

TEST_F(History, EachOperationIsKeptAsItRanWithItsEngineAndOutcome) {
  // Makes an operation out of a menu command, so that plain commands and longer steps fit the same
  // table.
  auto command = [](WPARAM id) { return [id](History&, WindowSlot&) { SendMessage(frameWindow, WM_COMMAND, id, 0); }; };
  auto add = [](History& t, WindowSlot& slot) {
    t.Select(slot.directoryList, "a.txt");
    ZipAddOrMove(slot.directoryList, slot.archiveList, AddMode::Copy);
  };
  auto extract = [](History& t, WindowSlot& slot) {
    t.Select(slot.archiveList, "b.txt");
    ZipExtractByDrag(t.window, DragTarget{DragTarget::DirectoryPane, slot.directoryList});
  };
  auto remove = [command](History& t, WindowSlot& slot) {
    t.Select(slot.archiveList, "a.txt");
    slot.focusList = slot.archiveList;
    command(kEditDelete)(t, slot);
  };
  auto test = [command](History& t, WindowSlot& slot) {
    slot.focusList = slot.archiveList;
    command(kEditTest)(t, slot);
  };
  // A ZIP selected in the directory pane is tested with the password asked for.
  auto testWithPassword = [command](History& t, WindowSlot& slot) {
    t.Select(slot.directoryList, "T.ZIP");
    slot.focusList = slot.directoryList;
    t.WhileDialog([&] { command(kEditTest)(t, slot); },
                  [](HWND dialog) {
                    // The password is typed into the dialog's own field and settled before OK is
                    // posted, since OK ends the dialog.
                    EXPECT_TRUE(KxTestKeys(GetDlgItem(dialog, 370), {kPassword}));
                    KxTestRunUntilIdle();
                    PostMessage(dialog, WM_COMMAND, IDOK, 0);
                  });
  };
  struct Case {
    const char* name;
    std::function<void(History&, WindowSlot&)> run;
    bool usePkzip, password;
    const char* status;  // the engine's result or the DOS program's exit status
    std::string engine, outcome;
  };
  const std::string pkzip = "C:\\KX 52\\pkzip", pkunzip = "C:\\KX 52\\pkunzip";
  // The last case leaves usePkzip false and still expects PKUNZIP: testing a ZIP chosen in the
  // directory pane with a password takes the DOS route by itself. The failing cases use a
  // different status on each route, so the number in the outcome must come from that run.
  const Case cases[] = {
      {"add, internal", add, false, false, "0", "KXDLL1.DLL zip", "Succeeded"},
      {"add, PKZIP, failing", add, true, false, "4", pkzip, "Failed (status 4)"},
      {"extract, internal, failing", extract, false, false, "11", "KXDLL2.DLL unzip", "Failed (status 11)"},
      {"extract, PKUNZIP", extract, true, false, "0", pkunzip, "Succeeded"},
      {"delete, internal", remove, false, false, "0", "KXDLL1.DLL zip", "Succeeded"},
      {"delete, PKZIP", remove, true, false, "0", pkzip, "Succeeded"},
      {"test, internal", test, false, false, "0", "KXDLL2.DLL unzip", "Succeeded"},
      {"test, PKUNZIP, failing", test, true, false, "1", pkunzip, "Failed (status 1)"},
      {"test with a password, PKUNZIP", testWithPassword, false, true, "0", pkunzip, "Succeeded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Switches.usePkzip = c.usePkzip;
    Switches.password = Switches.extractWithPassword = c.password;
    // Both variables are set because the case does not say which route will read its status.
    setenv("KX_ENGINE_RESULT", c.status, 1);
    setenv("KX_LAUNCHER_STATUS", c.status, 1);
    Forget();
    size_t before = CommandHistory().size();
    ASSERT_EQ(_chdir("C:\\WORK"), 0);
    c.run(*this, SlotOf(window));
    KxTestRunUntilIdle();
    // The history carries over from case to case. Exactly one new record makes sure that back()
    // below is this run's and not an older one.
    ASSERT_EQ(CommandHistory().size(), before + 1) << "one record a run";
    const CommandRecord& record = CommandHistory().back();
    EXPECT_EQ(record.engine, c.engine);
    EXPECT_EQ(record.outcome, c.outcome);
    std::string given = GivenMasked();
    EXPECT_FALSE(given.empty()) << "the engine ran";
    EXPECT_EQ(record.line, given) << "the history holds what ran";
    // For the failing PKZIP case the row reads "[Failed (status 4)] C:\KX 52\pkzip:" followed
    // directly by the arguments.
    EXPECT_EQ(CommandHistoryLine(record), "[" + c.outcome + "] " + c.engine + ":" + given);
    // Searching for the first word alone also catches a password that was shown in part or with
    // its blanks changed.
    for (const std::string& text : {record.line, record.terminal, std::string(CurrentStatusText())})
      EXPECT_EQ(text.find("two"), std::string::npos) << "no password in the clear: " << text;
    EXPECT_TRUE(PasswordBuffer.empty());
  }
  // The table ends with the password case, so the newest line must show the switch with its mask.
  EXPECT_NE(CommandHistory().back().line.find(" -s********"), std::string::npos);
}

TEST_F(History, TheRunningCommandShowsInTheStatusBarUntilItEnds) {
  // Static, because a timer callback is a plain function pointer and its lambda can capture
  // nothing.
  static std::string whileRunning;
  static std::filesystem::path release;
  whileRunning.clear();
  release = root / "launcher.release";
  Switches.usePkzip = true;
  setenv("KX_LAUNCHER_MODE", "hold", 1);
  ShowStatusText("Ready");
  // The callback runs while the command below is still waiting for the launcher, which works only
  // because that wait handles messages. It stops its own timer to fire once, reads the pane first,
  // and then creates the release file that lets the held launcher finish.
  UINT timer = SetTimer(0, 0, 1500, [](HWND, UINT, UINT id, DWORD) {
    KillTimer(0, id);
    whileRunning = PaneText();
    std::FILE* f = std::fopen(release.c_str(), "w");
    if (f) std::fclose(f);
  });
  ASSERT_NE(timer, 0u);
  SlotOf(window).focusList = SlotOf(window).archiveList;
  SendMessage(frameWindow, WM_COMMAND, kEditTest, 0);
  KxTestRunUntilIdle();
  EXPECT_EQ(whileRunning, "Running: " + CommandHistory().back().line);
  EXPECT_EQ(CommandHistory().back().outcome, "Succeeded");
  EXPECT_EQ(PaneText(), "Ready") << "the text before the run comes back";
}

TEST_F(History, ShellQuotingKeepsHostileWordsWhole) {
  const std::vector<std::string> words = {"plain", "two  blanks", "it's", "'", "$HOME and $(id)", "back\\slash\\",
                                          "line\nbreak", "`tick` \"dq\" *?[a]", ""};
  std::string command = "printf '%s\\n'";
  std::string expected;
  // printf uses its format again for each argument, so every word comes back on a line of its own,
  // and the empty word as an empty line. A word split at a blank would show as an extra line.
  for (const std::string& word : words) {
    command += " " + ShellQuote(word);
    expected += word + "\n";
  }
  // Two layers of quoting are tested at once: the shell behind popen removes the outer one, and
  // the inner sh removes those around the single words.
  EXPECT_EQ(ShellOutput("sh -c " + ShellQuote(command)), expected);
}

TEST_F(History, TheTerminalCommandRunsTheHostEngineOnHostPathsWhole) {
  // A stand-in that prints where it runs and what it was given, one word a line.
  for (const char* name : {"pkzip", "pkunzip"}) {
    WriteFile(program / name, std::string("#!/bin/sh\npwd\necho ") + name + "\nprintf '%s\\n' \"$@\"\n");
    ASSERT_EQ(chmod((program / name).c_str(), 0755), 0);
  }
  // The apostrophe, the dollar sign and the blanks are in the directory's name, so the change of
  // directory in the terminal command needs quoting as well.
  std::filesystem::create_directories(Work("it's $x dir"));
  ASSERT_EQ(_chdir("C:\\WORK\\it's $x dir"), 0);
  const std::string here = Work("it's $x dir").string();
  struct Case {
    EngineRoute route;
    const char* program;
    const char* entry;
    std::string printed;
  };
  const std::string tempHost = temp.string() + "/";
  // The internal route has no program name, so the entry "zip" decides that pkzip is run; the DOS
  // route names pkunzip itself. Full DOS paths come out as host paths behind their switches, and
  // the temporary directory keeps its closing slash. The last word is no full path, so its
  // backslash stays as it is.
  const Case cases[] = {
      {EngineRoute::Internal, "", "zip",
       "pkzip\n-a\n-b" + tempHost + "\n" + Work("T.ZIP").string() + "\n@" + temp.string() + "/kx5files\n-s********\nit's $x \\dir\n"},
      {EngineRoute::Dos, "pkunzip", "unzip",
       "pkunzip\n-a\n-b" + tempHost + "\n" + Work("T.ZIP").string() + "\n@" + temp.string() + "/kx5files\n-s********\nit's $x \\dir\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EngineCommand command = StartEngineCommand(c.route, c.program);
    // The words are printed in the order they are appended here, so this order and the expected
    // text must change together.
    AppendSwitch(command, " -a");
    ASSERT_TRUE(AppendOperand(command, " -b", "C:\\KX 52\\KX5TEMP\\"));
    ASSERT_TRUE(AppendOperand(command, " ", "C:\\WORK\\T.ZIP"));
    ASSERT_TRUE(AppendOperand(command, " @", ListFilePath()));
    ASSERT_TRUE(AppendPassword(command, " -s", "se cret"));
    ASSERT_TRUE(AppendOperand(command, " ", "it's $x \\dir"));
    std::string terminal = TerminalCommand(command, c.entry);
    EXPECT_EQ(terminal.find("se cret"), std::string::npos);
    EXPECT_EQ(ShellOutput("sh -c " + ShellQuote(terminal)), here + "\n" + c.printed) << terminal;
  }
}

TEST_F(History, TheViewMenuOpensTheWindowListingTheLinesAndCopyGivesTheTerminalCommand) {
  SlotOf(window).focusList = SlotOf(window).archiveList;
  for (bool usePkzip : {true, false}) {  // two rows at least, the newest internal
    Switches.usePkzip = usePkzip;
    SendMessage(frameWindow, WM_COMMAND, kEditTest, 0);
    KxTestRunUntilIdle();
  }
  ASSERT_GE(CommandHistory().size(), 2u);
  HMENU menu = LoadMenu(0, "MANAGER");
  ASSERT_NE(menu, HMENU(0));
  char text[128] = "";
  ASSERT_GT(GetMenuString(menu, kCommandHistoryCommand, text, sizeof text, MF_BYCOMMAND), 0);
  EXPECT_STREQ(text, "&Command History...");
  DestroyMenu(menu);

  struct Press {
    const char* name;
    std::function<void(HWND)> copy;
  };
  const Press presses[] = {
      {"the Copy button", [](HWND dialog) { SendMessage(dialog, WM_COMMAND, 402, 0); }},
      {"Ctrl+C on the list", [](HWND dialog) {
         HWND list = GetDlgItem(dialog, 401);
         SetFocus(list);
         EXPECT_TRUE(KxTestKeys(list, {"Ctrl+C"}));
         KxTestRunUntilIdle();
       }},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.name);
    // Emptied for each round, so that the second way of copying cannot pass on the text left by
    // the first.
    if (OpenClipboard(0)) {
      EmptyClipboard();
      CloseClipboard();
    }
    std::vector<std::string> rows;
    fixtures::DialogSeen seen = WhileDialog(
        [] { SendMessage(frameWindow, WM_COMMAND, kCommandHistoryCommand, 0); },
        [&](HWND dialog) {
          HWND list = GetDlgItem(dialog, 401);
          for (LRESULT i = 0, n = SendMessage(list, LB_GETCOUNT, 0, 0); i < n; ++i) {
            char row[4096] = "";
            SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(row));
            rows.push_back(row);
          }
          // Rows run from oldest to newest. With two rows the choice is at index 1, and Up moves
          // it to 0, which is why at least two records were required above.
          EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LRESULT(rows.size()) - 1) << "the newest is chosen";
          p.copy(dialog);
          EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LRESULT(rows.size()) - 1) << "copying moves no choice";
          EXPECT_TRUE(KxTestKeys(list, {"Up"}));
          KxTestRunUntilIdle();
          EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LRESULT(rows.size()) - 2) << "the list keeps its keys";
          PressOk(dialog);
        });
    EXPECT_EQ(seen.caption, "Command History");
    ASSERT_EQ(rows.size(), CommandHistory().size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], CommandHistoryLine(CommandHistory()[i]));
    std::string copied;
    ASSERT_TRUE(OpenClipboard(0));
    // The text is copied into the string before the unlock, because the pointer from GlobalLock
    // holds only until then. The clipboard owns the handle, so it is not freed here.
    if (HANDLE data = GetClipboardData(CF_TEXT)) copied = static_cast<const char*>(GlobalLock(data)), GlobalUnlock(data);
    CloseClipboard();
    // What is copied is the terminal command of the chosen record, not the text of its row.
    EXPECT_EQ(copied, CommandHistory().back().terminal);
  }
}

TEST_F(History, OnlyTheLastTwoHundredAreKept) {
  // Five runs too many: N0 to N4 drop out at the front, leaving N5 as the oldest and N204 as the
  // newest of 200.
  const size_t runs = kCommandHistoryLimit + 5;
  for (size_t i = 0; i < runs; ++i) {
    EngineCommand command = StartEngineCommand(EngineRoute::Internal, "");
    ASSERT_TRUE(AppendOperand(command, " ", "C:\\WORK\\N" + std::to_string(i) + ".ZIP"));
    RunEngine(command, "KXDLL2.DLL", "unzip", {});
  }
  ASSERT_EQ(CommandHistory().size(), kCommandHistoryLimit);
  // The line starts with two blanks, one of which is the prefix given to AppendOperand.
  EXPECT_EQ(CommandHistory().front().line, "  C:\\WORK\\N5.ZIP");
  EXPECT_EQ(CommandHistory().back().line, "  C:\\WORK\\N204.ZIP");
  EXPECT_EQ(CommandHistory().back().outcome, "Succeeded");
}

}  // namespace
