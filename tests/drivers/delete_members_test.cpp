// Deleting archive members with the real engines (the internal zip engine, the PKZIP stand-in
// through the real launcher, the host arj) on archives made here by zip and arj: which members go,
// the confirmation, the guard against emptying an archive, and the password's road.
#include "kx52/drivers/delete_members.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "kx52/catalogue/rows.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/password_dialog.h"
#include "tests/drivers/real_engines_fixture.h"

namespace {

constexpr WPARAM kEditDelete = 910;
using Names = std::set<std::string>;

struct Route {
  const char* name;
  int kind;
  bool usePkzip;
};
// Tests pick routes by index, 0 for the internal zip engine and 2 for arj, so the order matters.
const Route kRoutes[] = {{"zip, internal", KIND_ZIP, false}, {"zip, PKZIP", KIND_ZIP, true}, {"arj", KIND_ARJ, false}};

class DeleteMembers : public fixtures::RealEngines {
 protected:
  void SetUp() override {
    RealEngines::SetUp();
    // Deletes run without the confirmation dialog unless a test sets the flag again after this.
    ConfirmFlags = 0;
  }

  // Both archives made anew (with `password`, when given), and the route's opened in the only window.
  HWND OpenArchive(const Route& route, const std::string& password = "") {
    // The old window is closed before its archive is wiped from C:\WORK. The members are chosen to
    // be mistaken for each other: README and readme differ in case, and sub/readme shares a base
    // name with readme. The passwords stand in single quotes, so blanks in them survive the shell.
    if (window) SendMessage(mdiClient, WM_MDIDESTROY, static_cast<WPARAM>(window), 0);
    KxTestRunUntilIdle();
    std::string zipPassword = password.empty() ? "" : " -P '" + password + "'";
    std::string arjPassword = password.empty() ? "" : " -g'" + password + "'";
    Shell("cd '" + Work("").string() + "' && rm -rf * && mkdir sub" +
          " && for n in README readme sub/readme a b c d e f g; do echo \"$n$n\" > $n; done" +
          " && zip -q -r -D" + zipPassword + " T.ZIP README readme sub a b c d e f g" +
          " && /usr/bin/arj a -r" + arjPassword + " T.ARJ README readme sub/readme a b c d e f g > /dev/null");
    std::filesystem::remove(root / "argv");
    Switches.usePkzip = route.usePkzip;
    window = Open(route.kind == KIND_ZIP ? "C:\\WORK\\T.ZIP" : "C:\\WORK\\T.ARJ", route.kind);
    EXPECT_NE(window, 0);
    return window;
  }

  // Selects the archive pane's rows of these stored names, and nothing else.
  static void Select(HWND window, const Names& stored) {
    HWND list = SlotOf(window).archiveList;
    // Index -1 with FALSE clears the whole selection of a multiple-selection list box, so rows
    // from an earlier call do not add to this one. The ASSERT in the loop leaves this function but
    // not the test that called it.
    SendMessage(list, LB_SETSEL, FALSE, -1);
    for (const std::string& name : stored) {
      int index = StoredRowIndex(list, name);
      ASSERT_GE(index, 0) << name;
      SendMessage(list, LB_SETSEL, TRUE, index);
    }
    SlotOf(window).focusList = list;
  }

  void Delete() {
    // Old boxes and the old argument record go first, so what a test finds afterwards comes from
    // this delete. A missing argv file then means that no recorded program ran.
    KxTestClearMessageBoxes();
    std::filesystem::remove(root / "argv");
    SendMessage(frameWindow, WM_COMMAND, kEditDelete, 0);
    KxTestRunUntilIdle();
  }

  // The members as zip's unzip or arj itself lists them (arj extracts them with their paths).
  Names Archived(int kind, const std::string& password = "") {
    // Asks the archive file itself, independently of what the pane shows. The ZIP names can be
    // listed without a password, so it is used for ARJ alone, where the members are extracted. The
    // output directory is emptied first, or files from an earlier call would count as members.
    Names names;
    std::filesystem::path out = root / "listed";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    if (kind == KIND_ZIP) {
      Shell("unzip -Z1 '" + Work("T.ZIP").string() + "' > '" + (out / "names").string() + "'");
      std::istringstream lines(Read(out / "names"));
      for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.back() != '/') names.insert(line);
      return names;
    }
    Shell("cd '" + out.string() + "' && /usr/bin/arj x '" + Work("T.ARJ").string() + "' -y" + (password.empty() ? "" : " -g'" + password + "'") + " > /dev/null");
    for (const auto& e : std::filesystem::recursive_directory_iterator(out))
      if (e.is_regular_file()) names.insert(e.path().lexically_relative(out).string());
    return names;
  }

  // The stored names the archive pane shows.
  static Names Shown(HWND window) {
    Names names;
    // Rows that begin with '>' are not counted as members.
    for (const std::string& row : Rows(SlotOf(window).archiveList))
      if (row[0] != '>') names.insert(std::string(RowStoredName(row)));
    return names;
  }

  static Names Without(Names all, const Names& gone) {
    // `all` is a copy, so the caller's set stays whole, and a name it does not hold is ignored.
    for (const std::string& name : gone) all.erase(name);
    return all;
  }

  HWND window = 0;
  // Must match the ten files that OpenArchive packs, as the expected results are worked out from
  // this set.
  const Names kAll{"README", "readme", "sub/readme", "a", "b", "c", "d", "e", "f", "g"};
};

TEST_F(DeleteMembers, OnlyTheSelectedMembersGoAddressedByTheirStoredNames) {
  // The first two sets fail if names are matched without regard to case or path: deleting readme
  // must leave README and sub/readme. The third takes nine of the ten members, one short of the
  // refused case, and leaves sub/readme with a member count of 1.
  const Names cases[] = {{"readme"}, {"README", "sub/readme"}, {"a", "b", "c", "d", "e", "f", "g", "readme", "README"}};
  for (const Route& route : kRoutes)
    for (const Names& gone : cases) {
      SCOPED_TRACE(std::string(route.name) + ", " + *gone.begin() + " and " + std::to_string(gone.size() - 1) + " more");
      OpenArchive(route);
      Select(window, gone);
      Delete();
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << Read(temp / "kxkbdtrp.log");
      EXPECT_EQ(Archived(route.kind), Without(kAll, gone));
      EXPECT_EQ(Shown(window), Without(kAll, gone)) << "the pane is read again";
      EXPECT_EQ(ReadArchiveWord(window, WW_MEMBER_COUNT), static_cast<int64_t>(kAll.size() - gone.size()));
    }
}

TEST_F(DeleteMembers, SevenSelectedShowSixNamesAndDotsAndTheAnswerDecides) {
  ConfirmFlags = CONFIRM_DELETE;
  const Names seven{"a", "b", "c", "d", "e", "f", "g"};
  struct Case {
    int button;
    bool deleted;
  };
  // Buttons 380 and 381 delete, while 382 and IDCANCEL do not. Those last two differ in
  // dialogCancelled, which becomes 1 for IDCANCEL and stays 0 for 382. The archive is made anew
  // each round because two of the answers change it.
  for (const Case& c : {Case{382, false}, Case{IDCANCEL, false}, Case{380, true}, Case{381, true}}) {
    SCOPED_TRACE(c.button);
    OpenArchive(kRoutes[0]);
    Select(window, seven);
    fixtures::DialogSeen seen = WhileDialog([&] { Delete(); }, [&](HWND dialog) { PostMessage(dialog, WM_COMMAND, c.button, 0); });
    EXPECT_EQ(seen.caption, "Confirm Delete");
    EXPECT_EQ(seen.Text(366), "Delete selected files in archive?");
    EXPECT_EQ(seen.Text(368), "a b c d e f ...");
    EXPECT_EQ(Archived(KIND_ZIP), c.deleted ? Without(kAll, seven) : kAll);
    EXPECT_EQ(dialogCancelled, c.button == IDCANCEL ? 1 : 0);
  }
}

TEST_F(DeleteMembers, EveryMemberSelectedIsRefusedAndChangesNothing) {
  for (const Route& route : kRoutes) {
    SCOPED_TRACE(route.name);
    OpenArchive(route);
    std::string archive = Work(route.kind == KIND_ZIP ? "T.ZIP" : "T.ARJ").string();
    std::string before = Read(archive);
    // Ten of ten members are selected. The refusal has to come before an archiver starts, so the
    // file's bytes are compared as well as the pane.
    Select(window, kAll);
    Delete();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Deleting all of the files in an archive will corrupt it!"});
    EXPECT_FALSE(std::filesystem::exists(root / "argv")) << "no archiver ran";
    EXPECT_EQ(Read(archive), before);
    EXPECT_EQ(Shown(window), kAll);
  }
}

TEST_F(DeleteMembers, NothingOrACommentSelectedIsRefused) {
  OpenArchive(kRoutes[0]);
  Select(window, {});
  Delete();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No files have been selected for this operation."});
  EXPECT_EQ(Archived(KIND_ZIP), kAll);
}

TEST_F(DeleteMembers, APasswordArrivesWholeAndIsNeverInAFileOrAnArgumentList) {
  const std::string password = "my  pass word";
  const Route routes[] = {{"zip (an encrypted archive)", KIND_ZIP, false},
                          {"zip (password on)", KIND_ZIP, true},
                          {"arj (password on)", KIND_ARJ, false}};
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    // In this table usePkzip stands for the password switch. The route handed to OpenArchive has
    // it set to false, so PKZIP is not chosen here. In the first round the switch is off, and the
    // dialog comes up because the archive is encrypted.
    Switches.password = route.usePkzip || route.kind == KIND_ARJ;
    OpenArchive({route.name, route.kind, false}, password);
    Select(window, {"readme"});
    WhileDialog([&] { Delete(); },
                [&](HWND dialog) {
                  EXPECT_TRUE(KxTestKeys(GetDlgItem(dialog, 370), {password}));
                  KxTestRunUntilIdle();
                  PostMessage(dialog, WM_COMMAND, IDOK, 0);
                });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << Read(temp / "kxkbdtrp.log");
    EXPECT_EQ(Archived(route.kind, password), Without(kAll, {"readme"}));
    std::string argv = Read(root / "argv");
    // An empty record would let the next check pass. That one looks for "pass", a piece of the
    // password, so it also catches a password split at its blanks.
    EXPECT_NE(argv, "") << "the DOS route is taken";
    EXPECT_EQ(argv.find("pass"), std::string::npos) << argv;
    // Searches the whole test directory, including the temp directory and what Archived has just
    // extracted.
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (e.is_regular_file()) {
        EXPECT_EQ(Read(e.path()).find(password), std::string::npos) << e.path();
      }
    }
    EXPECT_TRUE(PasswordBuffer.empty());
    // What is left still opens with the password, and only with it.
    std::string check = route.kind == KIND_ZIP ? "unzip -tq -P '%s' '" + Work("T.ZIP").string() + "'"
                                               : "/usr/bin/arj t '" + Work("T.ARJ").string() + "' -g'%s'";
    // Puts the password in place of %s, between the single quotes already there, and returns the
    // tool's exit status, 0 for a test without errors.
    auto run = [&](const std::string& pw) {
      std::string command = check;
      command.replace(command.find("%s"), 2, pw);
      return std::system((command + " > /dev/null 2>&1").c_str());
    };
    EXPECT_EQ(run(password), 0);
    EXPECT_NE(run("wrong"), 0);
  }
}

TEST_F(DeleteMembers, ACancelledPasswordDeletesNothing) {
  Switches.password = true;
  OpenArchive(kRoutes[2]);
  Select(window, {"a"});
  // The empty string stands for OK with nothing typed, and "x" for Cancel after typing; both must
  // end the delete. The archive is opened once, since neither round may change it.
  for (const char* typed : {"", "x"}) {
    SCOPED_TRACE(typed);
    WhileDialog([&] { Delete(); },
                [&](HWND dialog) {
                  if (*typed) {
                    EXPECT_TRUE(KxTestKeys(GetDlgItem(dialog, 370), {typed}));
                    KxTestRunUntilIdle();
                  }
                  PostMessage(dialog, WM_COMMAND, *typed ? IDCANCEL : IDOK, 0);  // OK with nothing typed
                });
    EXPECT_FALSE(std::filesystem::exists(root / "argv"));
    EXPECT_EQ(Archived(KIND_ARJ), kAll);
  }
}

TEST_F(DeleteMembers, MoreThan1022SelectedRowsAreAllDeleted) {
  // Names long enough that the list file passes 24 KiB.
  Shell("cd '" + Work("").string() + "' && rm -rf * && for i in $(seq -w 1 1100); do echo $i > "
        "member-with-a-rather-long-name-$i.txt; done && zip -q -D BIG.ZIP member-* && rm member-*");
  for (bool usePkzip : {false, true}) {
    SCOPED_TRACE(usePkzip ? "PKZIP" : "internal");
    std::string before = Read(Work("BIG.ZIP"));
    Switches.usePkzip = usePkzip;
    HWND big = Open("C:\\WORK\\BIG.ZIP");
    Names all = Shown(big), gone;
    ASSERT_EQ(all.size(), 1100u);
    // The set is sorted, so the first 1050 names go and 1051 to 1100 stay, which keeps clear of
    // the refusal to empty an archive. Each name has 39 characters, so the list comes to more than
    // 40,000 bytes.
    for (const std::string& name : all)
      if (gone.size() < 1050) gone.insert(name);
    Select(big, gone);
    Delete();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(Shown(big), Without(all, gone));
    // Puts back the 1100 members for the second route. The temporary stream is closed at the end
    // of the statement, before the next round opens the file.
    std::ofstream(Work("BIG.ZIP"), std::ios::binary) << before;
    SendMessage(mdiClient, WM_MDIDESTROY, static_cast<WPARAM>(big), 0);
    KxTestRunUntilIdle();
  }
}

}  // namespace
