// The program on a real display: its frame, archive windows from command lines, the running copy
// taking a second start's archive, the window limit, the last window and the saved windows.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/kx52_program.h"

using namespace kxtest;

namespace {

// The names shown in an archive list: each row up to its first tab.
std::set<std::string> rowNames(const Json& list) {
  // A row such as "one.txt", a tab and further columns gives "one.txt"; a row without a tab is
  // taken whole, as substr then gets npos. The set drops the order of the rows, so tests compare
  // names only.
  std::set<std::string> names;
  for (const Json& item : list["items"].items) names.insert(item.text.substr(0, item.text.find('\t')));
  return names;
}

// The fixture makes the archives but no settings file, so a test that writes none sees a first
// start. Tests that need saved windows or a mode write kx52.ini themselves before start.
class Kx52 : public Kx52Program {
 protected:
  void SetUp() override {
    Kx52Program::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The names in first.zip have capitals and a forward slash on purpose, as the program lists
    // them in lower case with a backslash. readme.txt is the file that is no archive.
    ASSERT_NO_FATAL_FAILURE(inData("python3 -c \"import zipfile; z = zipfile.ZipFile('first.zip', 'w', "
                                   "zipfile.ZIP_DEFLATED); z.writestr('One.txt', 'one ' * 50); z.writestr('Sub/Two.txt', "
                                   "'two'); z.close()\" && echo three > three.txt && echo four > four.dat && "
                                   "arj a -i second.arj three.txt four.dat >/dev/null && echo text > readme.txt"));
  }
  // Reads the file anew at each call, so it gives the state on disk at that moment. A missing file
  // gives an empty string.
  std::string ini() {
    std::ifstream in(program + "/kx52.ini");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The text of the message box on the screen, empty when there is none.
  std::string boxText(const Json& t) {
    // #32770 is the window class of Windows dialogs. Statics without text are passed over, and the
    // first one with text is the message.
    for (const Json* box : all(t, "#32770"))
      for (const Json& c : (*box)["children"].items)
        if (c["class"].text == "static" && !c["text"].text.empty()) return c["text"].text;
    return "";
  }
};

// One run goes through the command line, the handover from a second start, tiling and the switch
// to Express mode, with each step building on the windows of the one before.
TEST_F(Kx52, OpensZipAndArjArchivesAndTheRunningCopyTakesASecondStart) {
  start({"first.zip"});
  Json t = tree();
  const Json* frame = findClass(t, "Kestrix5");
  ASSERT_TRUE(frame);
  EXPECT_EQ((*frame)["text"].text, "Kestrix - Manager Mode");
  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  std::string title = dosPath(data + "/first.zip");
  // The title shows the path in lower case. The cast is needed because tolower is undefined for
  // negative char values.
  for (char& c : title) c = char(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ((*windows[0])["text"].text, title);
  const Json* zipList = paneList(*windows[0], 1000);
  ASSERT_TRUE(zipList);
  EXPECT_EQ(rowNames(*zipList), (std::set<std::string>{"one.txt", "sub\\two.txt"}));
  for (const char* pane : {"Ready", "Manager Mode"}) {
    bool shown = false;
    // The panes are searched by text, so the place of each in the status bar doesn't matter.
    for (const Json* p : all(t, "statusbar3D")) shown = shown || (*p)["text"].text == pane;
    EXPECT_TRUE(shown) << pane;
  }

  // A second start hands its archive over and ends without a window.
  pid_t second = launch({"second.arj"}, dir + "/second-automation");
  EXPECT_EQ(waitExit(second, 30), 0);
  // waitExit covers only the second process; the running copy may still be opening the window it
  // was handed.
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  EXPECT_EQ(all(t, "Kestrix5").size(), 1u);
  windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 2u);
  // Stays empty when no window has the archive in its title, so the comparison below then fails.
  std::set<std::string> arjNames;
  for (const Json* w : windows)
    if ((*w)["text"].text.find("second.arj") != std::string::npos && paneList(*w, 1000))
      arjNames = rowNames(*paneList(*w, 1000));
  EXPECT_EQ(arjNames, (std::set<std::string>{"three.txt", "four.dat"}));

  // Tiled, both windows repaint; the archive pane keeps the active (ARJ) window's figures.
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 1009"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  std::string archivePane;
  // Other status panes have the same class, so the archive pane is told apart by its id.
  for (const Json* p : all(t, "statusbar3D"))
    if ((*p)["id"].asInt() == 398) archivePane = (*p)["text"].text;
  // "2 Files at " is exactly 11 characters; the percentage after it isn't checked.
  EXPECT_EQ(archivePane.substr(0, 11), "2 Files at ") << archivePane;
  windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 2u);
  // Equal top edges mean the two windows stand next to each other and not one above the other.
  EXPECT_EQ((*windows[0])["parentRect"]["top"].asInt(), (*windows[1])["parentRect"]["top"].asInt()) << "side by side";

  // The Express menu exists: switching to it changes the caption and hides the windows.
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 1000"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  EXPECT_EQ((*findClass(t, "Kestrix5"))["text"].text, "Kestrix - Express Mode");
  EXPECT_FALSE((*findClass(t, "mdiclient"))["visible"].boolean);
  EXPECT_NE(ini().find("Mode=Express"), std::string::npos) << ini();
}

TEST_F(Kx52, AFirstStartWithAnInvalidCommandLineShowsItsMessage) {
  // readme.txt exists but has no archive extension, so it is the name that is refused and not a
  // missing file.
  start({"readme.txt"});
  Json t = tree();
  EXPECT_EQ(boxText(t), "Invalid archive filename! Valid file names have an ZIP, ARJ or Zip EXE extensions.");
  const Json* box = findClass(t, "#32770");
  ASSERT_TRUE(box);
  // The box has to be closed first; the untitled window is looked for after that.
  ASSERT_EQ(kxauto("key " + std::to_string((*box)["handle"].asInt()) + " Enter"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u) << "the program goes on with an untitled window";
  EXPECT_EQ((*windows[0])["text"].text, "[Untitled]");
  // A first start without kx52.ini: Manager mode with both bars.
  EXPECT_EQ((*findClass(t, "Kestrix5"))["text"].text, "Kestrix - Manager Mode");
  for (const char* bar : {"KXToolbar", "KXButtonbar"}) {
    ASSERT_TRUE(findClass(t, bar)) << bar;
    EXPECT_TRUE((*findClass(t, bar))["visible"].boolean) << bar;
  }
}

// Tests both ends of the window count: one window can't be closed, and 32 can't be exceeded.
TEST_F(Kx52, TheLastWindowStaysAndTheThirtyThirdIsRefused) {
  start({});
  Json t = tree();
  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  std::string only = std::to_string((*windows[0])["handle"].asInt());
  ASSERT_EQ(kxauto("key " + only + " Ctrl+F4"), "");
  ASSERT_EQ(kxauto("idle"), "");
  EXPECT_EQ(all(tree(), "MDICHILD").size(), 1u) << "the last window cannot be closed";

  std::string frame = frameHandle(t);
  // The window from the start and these 31 make 32, the limit itself, which must be reached
  // without a message.
  for (int i = 0; i < 31; ++i) ASSERT_EQ(kxauto("command " + frame + " 1008"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  EXPECT_EQ(all(t, "MDICHILD").size(), 32u);
  EXPECT_EQ(boxText(t), "");
  ASSERT_EQ(kxauto("command " + frame + " 1008"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  EXPECT_EQ(boxText(t), "The maximum window limit is: 32.");
  // The refused command must leave the count as it was.
  EXPECT_EQ(all(t, "MDICHILD").size(), 32u);
}

TEST_F(Kx52, SavedWindowsComeBackAndAreWrittenAgainAtClose) {
  {
    // The inner block closes the stream, so the whole file is on disk before the program starts.
    std::ofstream out(program + "/kx52.ini");
    out << "[switches]\r\nSaveArchiveNames=On\r\n"
        << "[window1]\r\nDirectory=" << dosPath(data) << "\r\nArchive=" << dosPath(data + "/first.zip")
        << "\r\nDirMask=*.*\r\nArchiveMask=*.*\r\nCoords=10 10 500 300 100\r\nMinMax=Restored\r\n"
        << "[window2]\r\nDirectory=" << dosPath(data) << "\r\nArchive={Empty Archive}\r\n"
        << "DirMask=*.*\r\nArchiveMask=*.*\r\nCoords=20 20 500 300 200\r\nActiveWindow=True\r\n"
        << "[window3]\r\nDirectory=" << dosPath(data) << "\r\nArchive=" << dosPath(data + "/gone.zip")
        << "\r\nCoords=30 30 500 300 200\r\n";
  }
  start({});
  Json t = tree();
  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 2u) << "the missing archive is skipped";
  std::set<std::string> titles;
  // -1 can't be a real edge, so a pane that isn't found fails the check below.
  int zipSplit = -1;
  for (const Json* w : windows) {
    titles.insert((*w)["text"].text);
    // The right edge of the directory pane, in its parent's coordinates, is where the split lies.
    // The untitled window is left out because its saved split is 200, not 100.
    if ((*w)["text"].text != "[Untitled]" && paneList(*w, 1032))
      zipSplit = (*paneList(*w, 1032))["parentRect"]["right"].asInt();
  }
  EXPECT_TRUE(titles.count("[Untitled]"));
  EXPECT_EQ(zipSplit, 125) << "a split of 100 comes back as 125";

  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 906"), "");
  EXPECT_EQ(waitExit(pids.back(), 30), 0);
  std::string saved = ini();
  // The test wrote "[window1]" in lower case and find minds case, so a match shows that the
  // program wrote the section itself.
  EXPECT_NE(saved.find("[Window1]"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[Window2]"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("[Window3]"), std::string::npos) << saved;
  // The old section was spelt "[window3]", which the line above would not match; the archive's
  // name shows that its content is gone too.
  EXPECT_EQ(saved.find("gone.zip"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Archive={Empty Archive}"), std::string::npos) << saved;
  // The split is the last number of Coords, so it stands right before the line end, and it is the
  // corrected 125 that is saved.
  EXPECT_NE(saved.find(" 125\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("WinStatus="), std::string::npos) << saved;
}

// Sections of the saved windows in the settings file, by number.
std::set<int> savedSections(const std::string& ini) {
  // "[Window" is seven characters long, so atoi starts at the number and stops at the bracket:
  // "[Window12]" gives 12. The search minds case, so it counts sections in the program's spelling
  // and not the "[window" that the tests write.
  std::set<int> found;
  for (size_t at = ini.find("[Window"); at != std::string::npos; at = ini.find("[Window", at + 1))
    found.insert(std::atoi(ini.c_str() + at + 7));
  return found;
}

// A section that opens a window without needing an archive on disk. It ends with a line break, so
// sections can be written one after another.
std::string emptyWindowSection(int n, const std::string& directory) {
  return "[window" + std::to_string(n) + "]\r\nDirectory=" + directory +
         "\r\nArchive={Empty Archive}\r\nDirMask=*.*\r\nArchiveMask=*.*\r\nCoords=10 10 400 250 200\r\n";
}

// Three saved windows open, but only the two on the fixed drive may be saved again, and sections
// that no longer belong to a window must go.
TEST_F(Kx52, ClosingSavesOnlyWindowsOnFixedDrivesAndNoStaleSections) {
  // Drive A: is a removable disk of this test's own.
  std::filesystem::create_directory(dir + "/floppy");
  shell("cp '" + data + "/first.zip' '" + dir + "/floppy/disk.zip'");
  {
    // Must be written before start. C stays mapped to the root, so the paths from dosPath still
    // work beside the new drive A.
    std::ofstream(dir + "/PLATFORM.INI") << "[Drives]\nC=/\nA=" << dir << "/floppy\n[Drive Types]\nA=removable\n";
    std::ofstream out(program + "/kx52.ini");
    out << "[switches]\r\nSaveArchiveNames=On\r\n" << emptyWindowSection(1, dosPath(data))
        << "[window2]\r\nDirectory=A:\\\r\nArchive=A:\\DISK.ZIP\r\nCoords=20 20 400 250 200\r\n"
        << "[window3]\r\nDirectory=" << dosPath(data) << "\r\nArchive=" << dosPath(data + "/second.arj")
        << "\r\nCoords=30 30 400 250 200\r\n";
    // Sections a run with 32 windows left behind; their archives are gone, so they open nothing.
    for (int n = 4; n <= 32; ++n)
      out << "[window" << n << "]\r\nDirectory=" << dosPath(data) << "\r\nArchive=" << dosPath(data + "/gone.zip")
          << "\r\n";
  }
  start({});
  Json t = tree();
  // The empty window, the one on A: and the ARJ window; the 29 sections with the missing archive
  // add none.
  ASSERT_EQ(all(t, "MDICHILD").size(), 3u) << "the floppy's window opens too";
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 906"), "");
  EXPECT_EQ(waitExit(pids.back(), 30), 0);
  std::string saved = ini();
  // The window on A: was number 2 and the ARJ window number 3. The result is 1 and 2, so the
  // numbers close up over the window left out.
  EXPECT_EQ(savedSections(saved), (std::set<int>{1, 2})) << saved;
  EXPECT_EQ(saved.find("disk.zip"), std::string::npos) << saved;
  EXPECT_NE(saved.find("second.arj"), std::string::npos) << saved;
}

TEST_F(Kx52, FiveWindowsClosedAfterThirtyTwoSavedLeaveFiveSections) {
  {
    // All 32 places are filled, so any section not removed at the close would show up later.
    std::ofstream out(program + "/kx52.ini");
    out << "[switches]\r\nSaveArchiveNames=On\r\n";
    for (int n = 1; n <= 32; ++n) out << emptyWindowSection(n, dosPath(data));
  }
  start({});
  Json t = tree();
  auto windows = all(t, "MDICHILD");
  // Fatal, because the loop below reads the first 27 entries.
  ASSERT_EQ(windows.size(), 32u);
  // Close 27 of them; the last ones made stay.
  for (size_t i = 0; i < 27; ++i)
    ASSERT_EQ(kxauto("key " + std::to_string((*windows[i])["handle"].asInt()) + " Ctrl+F4"), "");
  ASSERT_EQ(kxauto("idle"), "");
  ASSERT_EQ(all(tree(), "MDICHILD").size(), 5u);
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 906"), "");
  EXPECT_EQ(waitExit(pids.back(), 30), 0);
  // 32 less 27 leaves five, and they are numbered from 1 whatever their numbers were before.
  EXPECT_EQ(savedSections(ini()), (std::set<int>{1, 2, 3, 4, 5})) << ini();
  // Starts from the file just saved, so it also shows that the five sections can be read back.
  start({});
  EXPECT_EQ(all(tree(), "MDICHILD").size(), 5u) << "the next start reopens five";
}

// Unlike a first start with a bad name, a second start hands over quietly: what isn't accepted
// opens no window and shows no box in the running copy.
TEST_F(Kx52, AForwardedCommandLineOpensOnlyArchivesAndShowsNoMessage) {
  // setup.exe is a plain zip under another name, and second.a01 is a whole ARJ archive with the
  // extension of a volume.
  ASSERT_EQ(shell("cd '" + data + "' && cp second.arj second.a01 && cp first.zip setup.exe"), "");
  start({});
  ASSERT_EQ(all(tree(), "MDICHILD").size(), 1u);
  for (const char* ignored : {"readme.txt", "setup.exe"}) {
    pid_t second = launch({ignored}, dir + "/second-automation");
    EXPECT_EQ(waitExit(second, 30), 0) << ignored;
    ASSERT_EQ(kxauto("idle"), "");
    Json t = tree();
    // Checked after each name, so a box or a window is put down to the file that caused it.
    EXPECT_EQ(boxText(t), "") << ignored;
    EXPECT_EQ(all(t, "MDICHILD").size(), 1u) << ignored;
  }
  pid_t second = launch({"second.a01"}, dir + "/second-automation");
  EXPECT_EQ(waitExit(second, 30), 0);
  ASSERT_EQ(kxauto("idle"), "");
  Json t = tree();
  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 2u);
  std::set<std::string> names;
  for (const Json* w : windows)
    if ((*w)["text"].text.find("second.a01") != std::string::npos && paneList(*w, 1000))
      names = rowNames(*paneList(*w, 1000));
  // The names can only come from reading the content of second.a01, not merely from opening a
  // window with its title.
  EXPECT_EQ(names, (std::set<std::string>{"three.txt", "four.dat"})) << "read as an ARJ archive";
}

TEST_F(Kx52, CloseAllLeavesOneUntitledWindowAndWindowCommandsWaitForManagerMode) {
  start({"first.zip"});
  Json t = tree();
  std::string frame = frameHandle(t);
  // Two more windows beside first.zip make three, enough for tiled and cascaded places to differ.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(kxauto("command " + frame + " 1008"), "");
  ASSERT_EQ(kxauto("command " + frame + " 1009"), "");
  ASSERT_EQ(kxauto("idle"), "");
  // The tree is kept in a local variable because the window pointers point into it and it must
  // live through the loop. The bottom edge is left out of the text compared.
  auto rects = [&] {
    std::vector<std::string> out;
    Json now = tree();
    for (const Json* w : all(now, "MDICHILD"))
      out.push_back(std::to_string((*w)["parentRect"]["left"].asInt()) + "," +
                    std::to_string((*w)["parentRect"]["top"].asInt()) + "," +
                    std::to_string((*w)["parentRect"]["right"].asInt()));
    return out;
  };
  const std::vector<std::string> tiled = rects();
  ASSERT_EQ(tiled.size(), 3u);

  // Shift+F5 in Express mode: no cascade.
  ASSERT_EQ(kxauto("command " + frame + " 1000"), "");
  ASSERT_EQ(kxauto("idle"), "");
  ASSERT_EQ(kxauto("key " + frame + " Shift+F5"), "");
  // The places are compared only after the return to Manager mode, so a cascade made while the
  // windows were hidden would show up here.
  ASSERT_EQ(kxauto("command " + frame + " 4032"), "");
  ASSERT_EQ(kxauto("idle"), "");
  EXPECT_EQ((*findClass(tree(), "Kestrix5"))["text"].text, "Kestrix - Manager Mode");
  EXPECT_EQ(rects(), tiled);
  // The same key in Manager mode cascades.
  ASSERT_EQ(kxauto("key " + frame + " Shift+F5"), "");
  ASSERT_EQ(kxauto("idle"), "");
  // Proves that the key works at all; without this the check in Express mode would also pass for a
  // key that does nothing.
  EXPECT_NE(rects(), tiled);

  ASSERT_EQ(kxauto("command " + frame + " 1028"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ((*windows[0])["text"].text, "[Untitled]");
}

TEST_F(Kx52, RefreshRereadsTheArchiveAndClearingEmptiesTheWindow) {
  start({"first.zip"});
  Json t = tree();
  std::string frame = frameHandle(t);
  // Mode 'a' adds a member to the existing zip while the program has it open in a window. The
  // empty output shows that no step printed anything.
  ASSERT_EQ(shell("cd '" + data + "' && python3 -c \"import zipfile; z = zipfile.ZipFile('first.zip', 'a'); "
                  "z.writestr('Three.txt', 'three'); z.close()\" && echo new > new.txt"),
            "");
  ASSERT_EQ(kxauto("key " + frame + " F5"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  const Json* window = findClass(t, "MDICHILD");
  // Joined with && so that the panes are looked up only in a window that exists; the lines below
  // use them without asking again.
  ASSERT_TRUE(window && paneList(*window, 1000) && paneList(*window, 1032));
  EXPECT_EQ(rowNames(*paneList(*window, 1000)), (std::set<std::string>{"one.txt", "sub\\two.txt", "three.txt"}));
  bool listed = false;
  // The row goes on after the name, so only its start is compared.
  for (const Json& item : (*paneList(*window, 1032))["items"].items) listed = listed || item.text.rfind("new.txt", 0) == 0;
  EXPECT_TRUE(listed) << "the directory pane is read again too";

  ASSERT_EQ(kxauto("command " + frame + " 1052"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  window = findClass(t, "MDICHILD");
  ASSERT_TRUE(window && paneList(*window, 1000));
  EXPECT_EQ((*window)["text"].text, "[Untitled]");
  EXPECT_TRUE((*paneList(*window, 1000))["items"].items.empty());
  std::string archivePane;
  for (const Json* p : all(t, "statusbar3D"))
    if ((*p)["id"].asInt() == 398) archivePane = (*p)["text"].text;
  // An archive without members has to show 0.0% and not the result of a division by zero.
  EXPECT_EQ(archivePane, "0 Files at 0.0%");

  // An archive deleted behind the program's back: Refresh clears its window.
  pid_t second = launch({"second.arj"}, dir + "/second-automation");
  EXPECT_EQ(waitExit(second, 30), 0);
  ASSERT_EQ(kxauto("idle"), "");
  ASSERT_EQ(all(tree(), "MDICHILD").size(), 2u);
  // Removed from outside, so the program can learn of it only by reading again at the next F5.
  std::filesystem::remove(data + "/second.arj");
  ASSERT_EQ(kxauto("key " + frame + " F5"), "");
  ASSERT_EQ(kxauto("idle"), "");
  std::set<std::string> titles;
  t = tree();
  for (const Json* w : all(t, "MDICHILD")) titles.insert((*w)["text"].text);
  // A set holds equal titles once, so this says that every window is untitled, not how many there
  // are.
  EXPECT_EQ(titles, (std::set<std::string>{"[Untitled]"}));
}

TEST_F(Kx52, TheSavedFramePlacementIsUsedAndASecondStartInExpressModeGetsADefaultWindow) {
  std::ofstream(program + "/kx52.ini") << "[Coordinates]\r\nWinStatus=Normal\r\nx=100\r\ny=50\r\nw=900\r\nh=700\r\n"
                                       << "[switches]\r\nMode=Express\r\n";
  start({});
  Json t = tree();
  // A reference into t, to be used only until t is read again further down.
  const Json& frame = *findClass(t, "Kestrix5");
  EXPECT_EQ(frame["text"].text, "Kestrix - Express Mode");
  EXPECT_EQ(frame["rect"]["left"].asInt(), 100);
  EXPECT_EQ(frame["rect"]["top"].asInt(), 50);
  // The file gives a width and a height, the tree gives edges: left 100 and right 1000 make 900.
  EXPECT_EQ(frame["rect"]["right"].asInt() - frame["rect"]["left"].asInt(), 900);
  EXPECT_EQ(frame["rect"]["bottom"].asInt() - frame["rect"]["top"].asInt(), 700);

  // In Express mode the window area is hidden, so the new window gets its size with nothing on
  // view; its size is checked after the return to Manager mode.
  pid_t second = launch({"first.zip"}, dir + "/second-automation");
  EXPECT_EQ(waitExit(second, 30), 0);
  ASSERT_EQ(kxauto("idle"), "");
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 4032"), "");  // to Manager mode
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  const Json* client = findClass(t, "mdiclient");
  ASSERT_TRUE(client);
  EXPECT_TRUE((*client)["visible"].boolean);
  const int clientWidth = (*client)["rect"]["right"].asInt() - (*client)["rect"]["left"].asInt();
  const int clientHeight = (*client)["rect"]["bottom"].asInt() - (*client)["rect"]["top"].asInt();
  // Stays null when no title has the archive's name, and the check after the loop then stops the
  // test before it is used.
  const Json* opened = nullptr;
  for (const Json* w : all(t, "MDICHILD"))
    if ((*w)["text"].text.find("first.zip") != std::string::npos) opened = w;
  ASSERT_TRUE(opened);
  const Json& r = (*opened)["rect"];
  // Measured against the window area, so the test holds whatever the exact default size is.
  EXPECT_GT(r["right"].asInt() - r["left"].asInt(), clientWidth / 2) << "the default size, not a sliver";
  EXPECT_GT(r["bottom"].asInt() - r["top"].asInt(), clientHeight / 2);
}

}  // namespace
