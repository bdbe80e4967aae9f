// The commands a delete gives each engine, with the recording engine and launcher: the texts, the
// show rule, the backup switch, and an archiver that fails being reported.
#include <gtest/gtest.h>

#include "kx52/core/records.h"
#include "tests/drivers/engine_road_fixture.h"

namespace {

// The command id that both tests send to the frame window to start a delete.
constexpr WPARAM kEditDelete = 910;

class DeleteCommands : public fixtures::EngineRoad {
 protected:
  void SetUp() override {
    EngineRoad::SetUp();
    // With no confirmation flag set the delete runs without a dialog, which would otherwise wait
    // for an answer in the middle of SendMessage.
    ConfirmFlags = 0;
    // Each archive has two members and the tests select one, so a member is left and the delete is
    // not one of a whole archive.
    Shell("cd '" + Work("").string() + "' && echo a > a && echo b > b && zip -q T.ZIP a b && arj a T.ARJ a b > /dev/null");
  }
};

TEST_F(DeleteCommands, EachEngineGetsItsCommand) {
  const std::string list = R"("C:\KX 52\KX5TEMP\kx5files")", tempDir = R"("C:\KX 52\KX5TEMP\")";
  struct Case {
    const char* name;
    int kind;
    bool usePkzip, viewProgress, keepBackup;
    std::string internal, cmndargs, show;  // show: the launcher's show state, empty when it did not run
  };
  // An empty `internal` or `cmndargs` means that this route must not have run, so each row also
  // checks the other route. Showing progress drops -q for the internal engine and changes the
  // launcher's show state from 2 to 5.
  const Case cases[] = {
      {"internal", KIND_ZIP, false, false, false, "  -d  C:\\WORK\\T.ZIP  @" + list + "  -b" + tempDir + "  -q", "", ""},
      {"internal, progress shown", KIND_ZIP, false, true, false, "  -d  C:\\WORK\\T.ZIP  @" + list + "  -b" + tempDir, "", ""},
      {"PKZIP", KIND_ZIP, true, false, false, "", R"("C:\KX 52\pkzip" -d C:\WORK\T.ZIP @)" + list + " -b" + tempDir, "2"},
      {"PKZIP, progress shown", KIND_ZIP, true, true, false, "", R"("C:\KX 52\pkzip" -d C:\WORK\T.ZIP @)" + list + " -b" + tempDir, "5"},
      {"ARJ", KIND_ARJ, false, false, false, "", R"("C:\KX 52\ARJ" D C:\WORK\T.ARJ !)" + list + " -p -w" + tempDir, "2"},
      {"ARJ, backup kept", KIND_ARJ, false, true, true, "", R"("C:\KX 52\ARJ" D C:\WORK\T.ARJ !)" + list + " -p -w" + tempDir + " -k", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Switches.usePkzip = c.usePkzip;
    Switches.viewArchiveProgress = c.viewProgress;
    Switches.keepBackup = c.keepBackup;
    HWND window = Open(c.kind == KIND_ZIP ? "C:\\WORK\\T.ZIP" : "C:\\WORK\\T.ARJ", c.kind);
    ASSERT_NE(window, 0);
    HWND pane = SlotOf(window).archiveList;
    SendMessage(pane, LB_SETSEL, TRUE, StoredRowIndex(pane, "a"));
    // The records are files that outlive a round. A launcher.args left from the PKZIP rows, for
    // example, would make LauncherRan true for a row whose launcher never started.
    std::filesystem::remove(root / "engine.rec");
    std::filesystem::remove(root / "launcher.args");
    std::filesystem::remove(root / "launcher.show");
    SendMessage(frameWindow, WM_COMMAND, kEditDelete, 0);
    std::vector<fixtures::EngineCall> calls = EngineCalls();
    // The recorded entry name and the command are joined with one blank, hence the "zip " put
    // before the expected text.
    EXPECT_EQ(calls.empty() ? "" : calls[0].entry + " " + calls[0].command, c.internal.empty() ? "" : "zip " + c.internal);
    EXPECT_EQ(LauncherRan() ? Launcher("cmndargs") : "", c.cmndargs);
    EXPECT_EQ(LauncherRan() ? Launcher("show") : "", c.show);
    // The list file is written the same way for each route: the stored name and a CR LF.
    EXPECT_EQ(Read(temp / "kx5files"), "a\r\n");
    SendMessage(mdiClient, WM_MDIDESTROY, static_cast<WPARAM>(window), 0);
    KxTestRunUntilIdle();
  }
}

TEST_F(DeleteCommands, AFailingArchiverIsReported) {
  for (bool usePkzip : {false, true}) {
    SCOPED_TRACE(usePkzip ? "PKZIP" : "internal");
    Switches.usePkzip = usePkzip;
    // Both failures are set in both rounds, and the route taken meets its own: the engine's result
    // or the status the launcher writes. The fixture's SetUp unsets them for the next test.
    setenv("KX_ENGINE_RESULT", "1", 1);
    setenv("KX_LAUNCHER_STATUS", "1", 1);
    HWND window = Open("C:\\WORK\\T.ZIP");
    ASSERT_NE(window, 0);
    HWND pane = SlotOf(window).archiveList;
    SendMessage(pane, LB_SETSEL, TRUE, StoredRowIndex(pane, "b"));
    KxTestClearMessageBoxes();
    SendMessage(frameWindow, WM_COMMAND, kEditDelete, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                              "c:\\work\\t.zip\nThe archiver reported an error: the selected files may not all have been deleted."});
    SendMessage(mdiClient, WM_MDIDESTROY, static_cast<WPARAM>(window), 0);
    KxTestRunUntilIdle();
  }
}

}  // namespace
