// The commands the add, move, freshen and update builders give the engines, in their switch
// orders, on the recording engine library and launcher.
#include <gtest/gtest.h>

#include <functional>

#include "kx52/drivers/add_files.h"
#include "kx52/drivers/freshen_update.h"
#include "kx52/windows/directory_pane.h"
#include "tests/drivers/engine_road_fixture.h"

namespace {

class AddCommands : public fixtures::EngineRoad {
 protected:
  void SetUp() override {
    EngineRoad::SetUp();
    Switches.pathStorage = PathStorage::Relative;
    WriteFile(Work("a.txt"), "a\n");
    Shell("cd '" + Work("").string() + "' && zip -q target.zip a.txt && arj a -y target.arj a.txt >/dev/null");
  }
  // Returns 0 when the window does not open, before any slot is touched. The directory pane is
  // filled first because a.txt can only be selected once its row exists. The focus goes to the
  // archive pane last, so that the freshen and update commands work on the open archive.
  HWND OpenWith(const char* archive, int kind, bool selectFile) {
    HWND window = Open(archive, kind);
    if (!window) return 0;
    WindowSlot& slot = SlotOf(window);
    RefreshDirectoryPane(static_cast<int>(&slot - WindowTable.data()));
    if (selectFile) SendMessage(slot.directoryList, LB_SETSEL, TRUE, StoredRowIndex(slot.directoryList, "a.txt"));
    slot.focusList = slot.archiveList;
    return window;
  }
  // The engine's text (internal route) or the launcher's cmndargs, and where it ran.
  std::pair<std::string, std::string> Given() {
    // A recorded internal call wins over the launcher's files, so a stale engine.rec would hide a
    // later PKZIP or ARJ run. The launcher's pwd loses its last character, the line end, before it
    // is compared.
    std::vector<fixtures::EngineCall> calls = EngineCalls();
    if (!calls.empty()) return {calls.back().command, calls.back().directory};
    std::string pwd = Launcher("pwd");
    return {Launcher("cmndargs"), pwd.substr(0, pwd.size() - 1)};
  }
  // Removes the records of both routes, since Given decides the route by what it finds. A file
  // that is not there is no error for remove.
  void Forget() {
    std::filesystem::remove(root / "engine.rec");
    std::filesystem::remove(root / "launcher.cmndargs");
    std::filesystem::remove(root / "launcher.pwd");
  }
};

TEST_F(AddCommands, EachOperationsSwitchesInTheirOrderOnEachRoute) {
  // Both paths are quoted because of the blank in "KX 52". A switch is joined straight to its
  // quoted path, so "-b" + T reads -b"C:\KX 52\KX5TEMP\".
  const std::string L = R"("C:\KX 52\KX5TEMP\kx5files")", T = R"("C:\KX 52\KX5TEMP\")";
  struct Case {
    const char* name;
    std::function<void(HWND)> run;
    const char* archive;
    int kind;
    std::function<void()> settings;
    std::string given;
    const char* directory;  // under C:, where the engine ran
  };
  // The mode is captured by value because the inner function runs long after this call has
  // returned. The window is passed in only then.
  auto add = [](AddMode mode) {
    return [mode](HWND window) { ZipAddOrMove(SlotOf(window).directoryList, SlotOf(window).archiveList, mode); };
  };
  auto arjAdd = [](AddMode mode) {
    return [mode](HWND window) { ArjAddOrMove(SlotOf(window).directoryList, SlotOf(window).archiveList, mode); };
  };
  auto command = [](WPARAM id) { return [id](HWND) { SendMessage(frameWindow, WM_COMMAND, id, 0); }; };
  const Case cases[] = {
      {"add, internal, the settings' defaults", add(AddMode::Copy), "C:\\WORK\\TARGET.ZIP", KIND_ZIP, [] {},
       "  -a  -=  -P  -b" + T + R"(  C:\WORK\target.zip  @)" + L + "  -q", "WORK"},
      {"move through PKZIP, full paths, the 2.x group", add(AddMode::Move), "C:\\WORK\\TARGET.ZIP", KIND_ZIP,
       [] {
         Switches.usePkzip = Switches.maximumCompression = Switches.recurseSubdirs = Switches.keepOrigArcDate = true;
         Switches.storeVolumeLabel = Switches.zipDpmi = Switches.slowMemCopy = true;
         Switches.pathStorage = PathStorage::Full;
       },
       R"("C:\KX 52\pkzip" -m -ex -$ -) -= -( -rp -P -k -b)" + T + R"( C:\WORK\target.zip @)" + L, ""},
      {"the old PKZIP leaves the group out", add(AddMode::Copy), "C:\\WORK\\TARGET.ZIP", KIND_ZIP,
       [] { Switches.usePkzip = Switches.oldPkzip = Switches.maximumCompression = true; },
       R"("C:\KX 52\pkzip" -a -P -b)" + T + R"( C:\WORK\target.zip @)" + L, "WORK"},
      {"multiple volumes: PKZIP, -&, no temporary archive", add(AddMode::Copy), "C:\\WORK\\TARGET.ZIP", KIND_ZIP,
       [] { Switches.multiVolumeSupport = true; },
       R"("C:\KX 52\pkzip" -a -& -= -P C:\WORK\target.zip @)" + L, "WORK"},
      {"ARJ move without paths", arjAdd(AddMode::Move), "C:\\WORK\\TARGET.ARJ", KIND_ARJ,
       [] {
         Switches.pathStorage = PathStorage::None;
         Switches.fastestCompression = Switches.setToNewestDate = true;
       },
       R"("C:\KX 52\ARJ" M C:\WORK\target.arj !)" + L + " -e -s -m3 -w" + T, "WORK"},
      {"freshen, internal, the usual quiet rule", command(911), "C:\\WORK\\TARGET.ZIP", KIND_ZIP,
       [] { Switches.storeVolumeLabel = Switches.zipDpmi = Switches.fasterCompression = true; },
       R"(  -f  C:\WORK\target.zip  -en  -)  -=  -P  -$  -b)" + T + "  -q", "WORK"},
      {"update through PKZIP", command(912), "C:\\WORK\\TARGET.ZIP", KIND_ZIP,
       [] { Switches.usePkzip = Switches.noCompression = Switches.zipDpmi = true; },
       R"("C:\KX 52\pkzip" -u C:\WORK\target.zip -e0 -) -= -P -b)" + T, "WORK"},
      {"ARJ freshen", command(911), "C:\\WORK\\TARGET.ARJ", KIND_ARJ,
       [] { Switches.recurseSubdirs = Switches.keepBackup = true; },
       R"("C:\KX 52\ARJ" F C:\WORK\target.arj -r -k -w)" + T, "WORK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from default switches keeps one case's settings out of the next; c.settings() comes
    // last so that it can override the relative paths, as the full path case does.
    Switches = SwitchSettings{};
    Switches.overwriteExistingFiles = true;
    Switches.pathStorage = PathStorage::Relative;
    c.settings();
    HWND window = OpenWith(c.archive, c.kind, true);
    ASSERT_NE(window, 0);
    KxTestClearMessageBoxes();
    Forget();
    // Starts from a directory that no case expects, so a recorded WORK or drive root shows that
    // the run itself changed directory.
    ASSERT_EQ(_chdir("C:\\TOOLS"), 0);
    c.run(window);
    KxTestRunUntilIdle();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    auto [given, directory] = Given();
    EXPECT_EQ(given, c.given);
    // The engine runs in the source's directory, or its drive's root for full paths.
    EXPECT_EQ(directory, (*c.directory ? root / "c" / c.directory : root / "c").string());
    DestroyArchiveWindows();
  }
}

}  // namespace
