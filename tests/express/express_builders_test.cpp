// The command lines of the Express builders on every route, against the recording engine and
// launcher: the switch order, the list file, where the engine runs and how the DOS run is shown.
#include "kx52/express/express_builders.h"

#include <gtest/gtest.h>

#include "kx52/drivers/password_dialog.h"
#include "kx52/express/express_paths.h"
#include "tests/drivers/engine_road_fixture.h"

namespace {

constexpr int kPasswordEdit = 370;
// PKZIP and the internal engine take the list file after @, ARJ after !. The quotes are needed
// because of the space in "KX 52".
const std::string kList = R"(@"C:\KX 52\KX5TEMP\kx5files")";
const std::string kArjList = R"(!"C:\KX 52\KX5TEMP\kx5files")";
const std::string kTemp = R"("C:\KX 52\KX5TEMP\")";
const std::string kPkzip = R"("C:\KX 52\pkzip")", kPkunzip = R"("C:\KX 52\pkunzip")", kArj = R"("C:\KX 52\ARJ")";

enum class Builder { Add, Move, Extract, ExtractWhole, Delete };

struct Case {
  const char* name;
  Builder builder;
  const char* archive;
  // A plain function pointer, so the lambdas in the table can capture nothing. It runs after the
  // switches are reset and states only what the case changes.
  void (*settings)();
  std::string internal;  // the internal engine's command ("entry command"); empty when it did not run
  std::string cmndargs;  // the DOS command; empty when the launcher did not run
  std::string show;      // the launcher's show state: 2 minimised, 5 shown
  std::string list;      // kx5files
  const char* directory;  // where the engine or launcher ran, below the C: drive
};

class ExpressBuilders : public fixtures::EngineRoad {
 protected:
  void SetUp() override {
    EngineRoad::SetUp();
    Switches.pathStorage = PathStorage::Relative;
    std::filesystem::create_directories(root / "c" / "OUT");
    WriteFile(Work("a.txt"), "a\n");
    WriteFile(Work("[x]"), "x\n");
  }

  void Run(const Case& c) {
    // The records are files that outlive a case. Left in place, the record of an earlier route
    // would pass for this one when no engine ran.
    for (const char* file : {"engine.rec", "launcher.args", "launcher.show", "launcher.cmndargs", "launcher.pwd"})
      std::filesystem::remove(root / file);
    ASSERT_EQ(_chdir("C:\\WORK"), 0);
    const std::vector<std::string> names = {"a.txt", "[x]"};
    auto build = [&] {
      switch (c.builder) {
        case Builder::Add: result = ExpressAddBuilder(frameWindow, names, c.archive, kExpressAdd); break;
        case Builder::Move: result = ExpressAddBuilder(frameWindow, names, c.archive, kExpressMove); break;
        // A pointer to the names asks for just those members; the nullptr in the next case asks
        // for the whole archive, which the list file then gives as *.*.
        case Builder::Extract: result = ExpressExtractBuilder(frameWindow, &names, c.archive, "C:\\OUT"); break;
        case Builder::ExtractWhole: result = ExpressExtractBuilder(frameWindow, nullptr, c.archive, "C:\\OUT"); break;
        case Builder::Delete: result = ExpressDeleteBuilder(frameWindow, names, c.archive); break;
      }
    };
    // With either password switch on, the builder stops in a modal dialog, so it has to run inside
    // WhileDialog, which fills the dialog in. Otherwise it runs directly. The space in "Se cret"
    // shows whether the password is quoted on the command line.
    if (Switches.password || Switches.extractWithPassword) {
      WhileDialog(build, [](HWND dialog) {
        SetDlgItemText(dialog, kPasswordEdit, "Se cret");
        PressOk(dialog);
      });
    } else {
      build();
    }
  }

  int result = -1;
};

void Defaults() {}

// The extension and the switches choose the route. An .ARJ goes to ARJ; a .ZIP goes to the
// internal engine, but to PKZIP or PKUNZIP in the rows with usePkzip, a password or multiple
// volumes. The internal command separates its parts with two spaces, the DOS command with one. One
// of the two stays empty in each row, which says that this road was not taken.
const Case kCases[] = {
    {"add, internal", Builder::Add, "C:\\WORK\\T.ZIP", Defaults,
     "zip   C:\\WORK\\T.ZIP  -a  -=  -b" + kTemp + "  " + kList + "  -q", "", "", "a.txt\r\n[x]\r\n", "WORK"},
    {"move, internal, every add switch", Builder::Move, "C:\\WORK\\T.ZIP",
     [] {
       Switches.maximumCompression = Switches.zipDpmi = Switches.netDetect = Switches.incAnyFileAttrib = true;
       // Both date switches are on, yet only -k is expected: keepOrigArcDate wins over
       // setToNewestDate, which gives -o in the PKZIP delete further down.
       Switches.recurseSubdirs = Switches.keepOrigArcDate = Switches.setToNewestDate = Switches.storeVolumeLabel = true;
       // Compatibility mode takes -= out of the command, which the first row still has.
       Switches.zipCompatibilityMode = true;
       // Full paths put whole names in the list file, and the engine then runs in the root of C:
       // instead of C:\WORK, hence the empty directory of this row.
       Switches.pathStorage = PathStorage::Full;
       Switches.viewArchiveProgress = true;
     },
     "zip   C:\\WORK\\T.ZIP  -m  -ex  -)  -~  -w  -rp  -P  -k  -$  -b" + kTemp + "  " + kList, "", "",
     "C:\\WORK\\a.txt\r\nC:\\WORK\\[x]\r\n", ""},
    {"add, PKZIP, compatibility mode off", Builder::Add, "C:\\WORK\\T.ZIP", [] { Switches.usePkzip = true; },
     "", kPkzip + " -a -= -b" + kTemp + " C:\\WORK\\T.ZIP " + kList, "2", "a.txt\r\n[x]\r\n", "WORK"},
    {"add, old PKZIP leaves the 2.x group out", Builder::Add, "C:\\WORK\\T.ZIP",
     [] { Switches.usePkzip = Switches.oldPkzip = Switches.maximumCompression = Switches.recurseSubdirs = true; },
     "", kPkzip + " -a -rp -b" + kTemp + " C:\\WORK\\T.ZIP " + kList, "2", "a.txt\r\n[x]\r\n", "WORK"},
    {"add, password", Builder::Add, "C:\\WORK\\T.ZIP", [] { Switches.password = true; },
     "", kPkzip + " -a -= -b" + kTemp + " C:\\WORK\\T.ZIP -s\"Se cret\" " + kList, "2", "a.txt\r\n[x]\r\n", "WORK"},
    {"add, multiple volumes: no temp archive, shown", Builder::Add, "C:\\WORK\\T.ZIP",
     [] { Switches.multiVolumeSupport = true; }, "", kPkzip + " -a -& -= C:\\WORK\\T.ZIP " + kList, "5",
     "a.txt\r\n[x]\r\n", "WORK"},
    {"add, ARJ, no paths", Builder::Add, "C:\\WORK\\T.ARJ",
     [] {
       Switches.pathStorage = PathStorage::None;
       // For ARJ a kept backup is -k. On the ZIP routes the same letter means keepOrigArcDate,
       // which ARJ in turn writes as -s1, so a switch must not be carried from one route to
       // another.
       Switches.fasterCompression = Switches.keepBackup = true;
     },
     "", kArj + " A C:\\WORK\\T.ARJ " + kArjList + " -e -m2 -k -w" + kTemp, "2", "a.txt\r\n[x]\r\n", "WORK"},
    {"move, ARJ, password", Builder::Move, "C:\\WORK\\T.ARJ",
     [] { Switches.password = Switches.recurseSubdirs = Switches.setToNewestDate = true; }, "",
     kArj + " M C:\\WORK\\T.ARJ " + kArjList + " -r -s -w" + kTemp + " -g\"Se cret\"", "2", "a.txt\r\n[x]\r\n",
     "WORK"},
    {"extract, internal", Builder::Extract, "C:\\WORK\\T.ZIP", Defaults,
     "unzip   -o  C:\\WORK\\T.ZIP  C:\\OUT\\  " + kList + "  -q", "", "", "a.txt\r\n[x]\r\n", "OUT"},
    {"extract whole, internal, in order", Builder::ExtractWhole, "C:\\WORK\\T.ZIP",
     [] {
       // The loop turned overwriting on; turning it off here takes out -o, and -q is not expected
       // either.
       Switches.overwriteExistingFiles = false;
       Switches.restoreSubdirs = Switches.extractBySize = Switches.extractInReverseOrder = Switches.use32BitIns = true;
       Switches.extractOnlyNewerFiles = Switches.extractVolumeLabel = true;
     },
     "unzip   -d  -es  -er  -3  -n  -$  C:\\WORK\\T.ZIP  C:\\OUT\\  " + kList, "", "", "*.*\r\n", "OUT"},
    {"extract, PKUNZIP with password", Builder::Extract, "C:\\WORK\\T.ZIP",
     [] { Switches.extractWithPassword = Switches.extractByName = true; }, "",
     kPkunzip + " -o -en C:\\WORK\\T.ZIP C:\\OUT\\ " + kList + " -s\"Se cret\"", "2", "a.txt\r\n[x]\r\n", "OUT"},
    {"extract, PKUNZIP asking before overwriting is shown", Builder::Extract, "C:\\WORK\\T.ZIP",
     [] { Switches.usePkzip = true;
       // Without -o PKUNZIP stops to ask about a file that exists, so it is shown (5), where the
       // row before runs minimised (2).
       Switches.overwriteExistingFiles = false; }, "",
     kPkunzip + " C:\\WORK\\T.ZIP C:\\OUT\\ " + kList, "5", "a.txt\r\n[x]\r\n", "OUT"},
    {"extract, ARJ members by their paths", Builder::Extract, "C:\\WORK\\T.ARJ",
     [] { Switches.extractOnlyNewerFiles = true; }, "",
     kArj + " E C:\\WORK\\T.ARJ C:\\OUT\\ " + kArjList + " -jyo -u -p -w" + kTemp, "2", "a.txt\r\n[x]\r\n", "OUT"},
    {"extract whole, ARJ with paths names no files", Builder::ExtractWhole, "C:\\WORK\\T.ARJ",
     [] { Switches.restoreSubdirs = Switches.extractWithPassword = true; }, "",
     kArj + " X C:\\WORK\\T.ARJ C:\\OUT\\ -jyo -w" + kTemp + " -g\"Se cret\"", "2", "*.*\r\n", "OUT"},
    {"delete, internal", Builder::Delete, "C:\\WORK\\T.ZIP", [] { Switches.keepOrigArcDate = true; },
     "zip   -d  C:\\WORK\\T.ZIP  -=  -k  -b" + kTemp + "  " + kList + "  -q", "", "", "a.txt\r\n[x]\r\n", "WORK"},
    {"delete, PKZIP: newest date, no volume switch", Builder::Delete, "C:\\WORK\\T.ZIP",
     [] { Switches.usePkzip = Switches.setToNewestDate = Switches.multiVolumeSupport = true; }, "",
     kPkzip + " -d C:\\WORK\\T.ZIP -= -o -b" + kTemp + " " + kList, "2", "a.txt\r\n[x]\r\n", "WORK"},
    {"delete, PKZIP with password, shown", Builder::Delete, "C:\\WORK\\T.ZIP",
     [] { Switches.password = Switches.viewArchiveProgress = true; }, "",
     kPkzip + " -d C:\\WORK\\T.ZIP -= -b" + kTemp + " -s\"Se cret\" " + kList, "5", "a.txt\r\n[x]\r\n", "WORK"},
    {"delete, ARJ by whole stored names", Builder::Delete, "C:\\WORK\\T.ARJ",
     [] { Switches.keepOrigArcDate = Switches.noCompression = true; }, "",
     kArj + " D C:\\WORK\\T.ARJ " + kArjList + " -p -s1 -m0 -w" + kTemp, "2", "a.txt\r\n[x]\r\n", "WORK"},
};

TEST_F(ExpressBuilders, EachRouteGetsItsCommandInExpressOrder) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh settings object keeps the switches of one case from leaking into the next.
    // Overwriting and relative paths are then set as the base that the rows count on, before each
    // row makes its own changes.
    Switches = SwitchSettings{};
    Switches.overwriteExistingFiles = true;
    Switches.pathStorage = PathStorage::Relative;
    c.settings();
    Run(c);
    EXPECT_EQ(result, 1);
    std::vector<fixtures::EngineCall> calls = EngineCalls();
    // Both commands are compared for every row, so an engine that ran when it should not fails the
    // case as surely as a wrong command does.
    EXPECT_EQ(calls.empty() ? "" : calls[0].entry + " " + calls[0].command, c.internal);
    EXPECT_EQ(LauncherRan() ? Launcher("cmndargs") : "", c.cmndargs);
    EXPECT_EQ(LauncherRan() ? Launcher("show") : "", c.show);
    EXPECT_EQ(Read(temp / "kx5files"), c.list);
    std::string ran = !calls.empty() ? calls[0].directory : LauncherRan() ? Launcher("pwd") : "";
    while (!ran.empty() && ran.back() == '\n') ran.pop_back();
    // An empty directory is not appended, because root / "c" / "" would end in a slash and not
    // match.
    EXPECT_EQ(ran, (*c.directory ? root / "c" / c.directory : root / "c").string());
    EXPECT_TRUE(PasswordBuffer.empty()) << "the password is wiped after the run";
  }
}

TEST_F(ExpressBuilders, WhatStopsABuilderRunsNothing) {
  struct Stop {
    const char* name;
    Builder builder;
    const char* archive;
    std::vector<int> answers;  // message boxes answered in turn
    std::vector<std::string> boxes;
    bool cancelled;
  };
  const Stop stops[] = {
      {"not an archive", Builder::Add, "C:\\WORK\\T.TXT", {},
       {"This Zip file may be invalid,damaged, or a multiple volume Zip."}, false},
      {"missing archive directory declined", Builder::Add, "C:\\WORK\\NEW\\T.ZIP", {IDNO},
       {"The following directory:\nC:\\WORK\\NEW\n Does not exist.\nWould you like to create it?"}, false},
      {"password cancelled", Builder::Delete, "C:\\WORK\\T.ZIP", {}, {}, true},
      {"extraction target missing", Builder::Extract, "C:\\WORK\\T.ZIP", {},
       {"C:\\GONE\nKestrix cannot enter this directory: nothing was extracted."}, false},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.name);
    // Made a std::string so that the texts are compared and not two pointers. The switch is
    // assigned for every row and is therefore off again after the password case.
    Switches.password = std::string(s.name) == "password cancelled";
    KxTestClearMessageBoxes();
    for (int answer : s.answers) KxTestQueueMessageBoxAnswer(answer);
    dialogCancelled = 0;
    std::filesystem::remove(root / "engine.rec");
    std::filesystem::remove(root / "launcher.args");
    const std::vector<std::string> names = {"a.txt"};
    auto build = [&] {
      switch (s.builder) {
        case Builder::Add: result = ExpressAddBuilder(frameWindow, names, s.archive, kExpressAdd); break;
        // SetUp makes C:\OUT but not C:\GONE, so the extraction has no directory to go to.
        case Builder::Extract: result = ExpressExtractBuilder(frameWindow, &names, s.archive, "C:\\GONE"); break;
        default: result = ExpressDeleteBuilder(frameWindow, names, s.archive); break;
      }
    };
    if (Switches.password) WhileDialog(build, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    else build();
    // 0 says that nothing was run, against 1 after a run, even a failed one.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(BoxTexts(), s.boxes);
    EXPECT_EQ(dialogCancelled, s.cancelled ? 1 : 0);
    EXPECT_TRUE(EngineCalls().empty());
    EXPECT_FALSE(LauncherRan());
    EXPECT_FALSE(std::filesystem::exists(Work("NEW")));
  }
}

TEST_F(ExpressBuilders, AnArchiverThatFailsIsReported) {
  struct Case {
    const char* name;
    Builder builder;
    bool usePkzip;
    std::string box;
  } cases[] = {
      {"add, internal", Builder::Add, false,
       "C:\\WORK\\T.ZIP\nThe archiver reported an error: the files may not all have been added."},
      {"extract, PKUNZIP", Builder::Extract, true,
       "C:\\WORK\\T.ZIP\nThe archiver reported an error: the files may not all have been extracted."},
      {"delete, internal", Builder::Delete, false,
       "C:\\WORK\\T.ZIP\nThe archiver reported an error: the selected files may not all have been deleted."},
  };
  // Both roads are made to fail at once, since the cases take different ones: adding and deleting
  // use the internal engine, extracting goes to PKUNZIP through the launcher.
  setenv("KX_ENGINE_RESULT", "1", 1);
  setenv("KX_LAUNCHER_STATUS", "1", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Switches.usePkzip = c.usePkzip;
    KxTestClearMessageBoxes();
    // The braces build the outer Case that Run takes, not the one declared in this test. Run reads
    // only the builder and the archive, so the expected texts can stay empty.
    Run({c.name, c.builder, "C:\\WORK\\T.ZIP", Defaults, "", "", "", "", ""});
    EXPECT_EQ(result, 1) << "the engine ran";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
  }
}

TEST(ExpressNames, KindsAreDecidedFromTheFileNameAlone) {
  // Only the last part of the path counts: C:\ARC.ZIP\DATA.TXT is no archive, and neither is
  // DATA.ZIP.TXT, whose last extension is TXT. Case does not matter, and a path of over 300
  // characters keeps its extension. tar.gz and 7Z have a kind of their own, although they are
  // neither ZIP nor ARJ; kind 0 means no archive.
  struct Case {
    std::string name;
    bool zipOrArj;
    int kind;
  } cases[] = {
      {"C:\\ARC\\DATA.ZIP", true, KIND_ZIP},
      {"C:\\ARC\\data.arj", true, KIND_ARJ},
      {"C:\\ARC.ZIP\\DATA.TXT", false, 0},
      {"C:\\ARC\\DATA.ZIP.TXT", false, 0},
      {"C:\\" + std::string(300, 'd') + "\\DATA.ARJ", true, KIND_ARJ},
      {"C:\\ARC\\MISSING.EXE", false, 0},
      {"C:\\ARC\\Data.tar.gz", false, KIND_OTHER},
      {"C:\\ARC\\DATA.7Z", false, KIND_OTHER},
      {"C:\\ARC.TAR\\DATA.TXT", false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsZipOrArjName(c.name), c.zipOrArj) << c.name;
    EXPECT_EQ(ExpressArchiveKind(c.name), c.kind) << c.name;
  }
}

TEST(ExpressNames, TypedDirectoriesAreJoinedToTheCurrentOneAndNormalised) {
  struct Case {
    const char* typed;
    const char* current;
    const char* whole;
  } cases[] = {
      {"..\\OUT", "C:\\WORK\\SUB", "C:\\WORK\\OUT"},
      {".", "C:\\WORK", "C:\\WORK"},
      {".\\Sub", "C:\\WORK", "C:\\WORK\\Sub"},
      {".config\\arc", "C:\\WORK", "C:\\WORK\\.config\\arc"},
      {"..x", "C:\\WORK", "C:\\WORK\\..x"},
      {"C:\\DATA\\..\\OUT", "C:\\WORK", "C:\\OUT"},
      {"..\\..\\..", "C:\\A", "C:\\"},
      {"\\Top\\", "D:\\WORK", "D:\\Top"},
      {"E:", "C:\\WORK", "E:\\"},
      {"Mixed Case\\Dir", "C:\\", "C:\\Mixed Case\\Dir"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpressDirectory(c.typed, c.current), c.whole) << c.typed << " in " << c.current;
}

}  // namespace
