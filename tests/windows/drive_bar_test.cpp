// The drive bar: its buttons and pictures from the drive table, marking, clicks and keys, the
// targets of drops on a button, and network drives that do not answer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/dos/drive_state.h"
#include "tests/windows/bars_fixture.h"

namespace {

using fixtures::Bars;

TEST_F(Bars, OneButtonPerDriveInLetterOrderWithItsPicture) {
  struct Case {
    char letter;
    int id, x;
    int drive, cls, picture;
  } cases[] = {
      {'A', 100, 0, 0, DRIVE_REMOVABLE, kPictureFloppy},  {'C', 101, 45, 2, DRIVE_FIXED, kPictureHardDisk},
      {'D', 102, 90, 3, DRIVE_CDROM, kPictureCdRom},      {'G', 103, 135, 6, DRIVE_REMOVABLE, kPictureHardDisk},
      {'R', 104, 180, 17, DRIVE_RAMDISK, kPictureRamDrive},
  };
  RECT bar;
  GetClientRect(drivebarWindow, &bar);
  for (const Case& c : cases) {
    HWND button = Button(c.letter);
    ASSERT_TRUE(button) << c.letter;
    EXPECT_EQ(GetDlgCtrlID(button), c.id) << c.letter;
    EXPECT_EQ(Text(button), std::string(1, c.letter));
    RECT r = PlaceIn(button, drivebarWindow);
    EXPECT_EQ(r.left, c.x) << c.letter;
    EXPECT_EQ(r.top, 2) << c.letter;
    EXPECT_EQ(r.right - r.left, kDriveButtonWidth) << c.letter;
    EXPECT_EQ(r.bottom - r.top, bar.bottom - 6) << c.letter;
    EXPECT_EQ(DriveClass(c.drive), c.cls) << c.letter;
    EXPECT_EQ(GetWindowLong(button, 4), c.picture) << c.letter;
    EXPECT_EQ(DriveButtonLetter(button), c.letter);
  }
  EXPECT_EQ(DriveClass(26), -1);
  EXPECT_EQ(DriveClass(1), DRIVE_UNKNOWN);  // B: has no drive
  EXPECT_FALSE(Button('B'));
  EXPECT_EQ(DriveButtonLetter(toolbarWindow), 0);
  // The current drive is marked at the start.
  EXPECT_TRUE(Marked('C'));
  EXPECT_FALSE(Marked('R'));
}

// Black pixels of a window (or of a drawing of `width` columns) per column.
std::vector<int> BlackPerColumn(const std::vector<DWORD>& pixels, int width, int top, int bottom) {
  std::vector<int> columns(size_t(width), 0);
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x) columns[size_t(x)] += (pixels[size_t(y * width + x)] & 0xFFFFFF) == 0;
  return columns;
}

TEST_F(Bars, EachLetterStandsWholeBetweenItsPictureAndTheFrames) {
  // Wide letters among them, with an archive window active so that the mark frames are drawn.
  for (const char* d : {"m", "w"}) std::filesystem::create_directories(root / d);
  WriteDrives("M=" + (root / "m").string() + "\nW=" + (root / "w").string() + "\n");
  DestroyWindow(toolbarWindow);
  DestroyWindow(drivebarWindow);
  CreateBars(frameWindow, 0);
  MoveWindow(drivebarWindow, 0, kBarHeight + 1, 900, kBarHeight, TRUE);
  ASSERT_NE(Open(""), 0);
  KxTestRunUntilIdle();
  for (char letter : std::string("acdgmrw")) {
    // The letter alone, in the bar's font, on a memory device context.
    HDC screen = GetDC(0), memory = CreateCompatibleDC(screen);
    constexpr int kSide = 40;
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kSide, kSide);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap), oldFont = SelectObject(memory, Frame.listFont);
    RECT all{0, 0, kSide, kSide};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkColor(memory, RGB(255, 255, 255));
    SetTextColor(memory, RGB(0, 0, 0));
    TextOut(memory, 0, 0, &letter, 1);
    int alone = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) alone += GetPixel(memory, x, y) == RGB(0, 0, 0);
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(0, screen);
    ASSERT_GT(alone, 0) << letter;

    HWND button = Button(static_cast<char>(std::toupper(letter)));
    ASSERT_TRUE(button) << letter;
    int width = 0, height = 0;
    std::vector<DWORD> pixels = KxTestWindowPixels(button, &width, &height);
    ASSERT_EQ(width, kDriveButtonWidth);
    std::vector<int> black = BlackPerColumn(pixels, width, 0, height);
    // The picture from column 3, a gap, then the letter.
    size_t x = 3;
    while (x < black.size() && black[x]) ++x;
    while (x < black.size() && !black[x]) ++x;
    int drawn = 0, last = -1;
    for (; x < black.size(); ++x)
      if (black[x]) drawn += black[x], last = int(x);
    EXPECT_EQ(drawn, alone) << "the letter " << letter << " is drawn whole";
    EXPECT_LT(last, width - 3) << "the letter " << letter << " stays clear of the focus rectangle and the frame";
  }
}

TEST_F(Bars, AClickMovesTheActivePaneAndMarksTheDrive) {
  HWND window = Open("");
  ASSERT_TRUE(window);
  ASSERT_TRUE(KxTestClick(Button('R'), 10, 8));
  KxTestRunUntilIdle();
  EXPECT_EQ(Directory(window), "R:");
  EXPECT_GE(RowIndex(SlotOf(window).directoryList, "[TOOLS]"), 0);
  EXPECT_TRUE(Marked('R'));
  EXPECT_FALSE(Marked('C'));
  EXPECT_EQ(_getdrive(), 18);

  // A press that leaves the button before the release does nothing.
  KxTestMouse(Button('C'), 10, 8, WM_LBUTTONDOWN);
  KxTestMouse(Button('C'), 200, 8, WM_MOUSEMOVE);
  KxTestMouse(Button('C'), 10, 8, WM_LBUTTONUP);
  KxTestRunUntilIdle();
  EXPECT_EQ(Directory(window), "R:");

  // A drive that is not ready: no message, the previous drive stays current and marked.
  std::filesystem::remove_all(root / "a");
  ASSERT_TRUE(KxTestClick(Button('A'), 10, 8));
  KxTestRunUntilIdle();
  EXPECT_EQ(Directory(window), "R:");
  EXPECT_TRUE(Marked('R'));
  EXPECT_FALSE(Marked('A'));
  EXPECT_EQ(_getdrive(), 18);
  EXPECT_TRUE(KxTestMessageBoxes().empty());

  // The window remembers its directory on each drive.
  _chdir("R:\\TOOLS");
  ASSERT_TRUE(ChangePaneDirectory(window, "[TOOLS]"));
  ASSERT_TRUE(KxTestClick(Button('C'), 10, 8));
  ASSERT_TRUE(KxTestClick(Button('R'), 10, 8));
  KxTestRunUntilIdle();
  EXPECT_EQ(Directory(window), "R:\\TOOLS");
}

TEST_F(Bars, ADriveWithoutAButtonMarksNothing) {
  HWND window = Open("");
  ASSERT_TRUE(window);
  // Q: came after the bar was made; command 126 names no drive at all.
  std::filesystem::create_directories(root / "q");
  WriteDrives("Q=" + (root / "q").string() + "\n");
  SendMessage(drivebarWindow, KXM_MARKDRIVE, 'Q', 0);
  EXPECT_TRUE(Marked('C'));
  ASSERT_TRUE(ChangePaneDirectory(window, "[-q-]"));
  SendMessage(drivebarWindow, WM_COMMAND, 'Q' + kDriveCommandOffset, 0);
  SendMessage(drivebarWindow, WM_COMMAND, CMD_LAST_DRIVE, 0);
  EXPECT_EQ(Directory(window), "Q:");
  EXPECT_TRUE(Marked('C'));
  EXPECT_EQ(_getdrive(), 17);
}

TEST_F(Bars, ActivatingAWindowMarksItsDriveWithoutListingItAgain) {
  HWND first = Open("");
  ASSERT_TRUE(KxTestClick(Button('R'), 10, 8));
  KxTestRunUntilIdle();
  HWND second = Open("");
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(KxTestClick(Button('D'), 10, 8));
  KxTestRunUntilIdle();
  ASSERT_TRUE(Marked('D'));
  // A file made on R: after the first window listed it stays unlisted until a refresh.
  WriteFile(root / "r" / "LATE.TXT", "x");
  SendMessage(mdiClient, WM_MDIACTIVATE, static_cast<WPARAM>(first), 0);
  KxTestRunUntilIdle();
  ASSERT_EQ(activeChild, first);
  ASSERT_EQ(Directory(first), "R:");
  EXPECT_TRUE(Marked('R'));
  EXPECT_FALSE(Marked('D'));
  EXPECT_LT(RowIndex(SlotOf(first).directoryList, "late.txt"), 0);
}

TEST_F(Bars, KeysOnAButton) {
  HWND window = Open("");
  ASSERT_TRUE(window);
  // Space is a click; Enter opens a new window on the drive.
  ASSERT_TRUE(KxTestKeys(Button('D'), {"Space"}));
  KxTestRunUntilIdle();
  EXPECT_EQ(Directory(window), "D:");
  ASSERT_TRUE(KxTestKeys(Button('R'), {"Enter"}));
  KxTestRunUntilIdle();
  EXPECT_EQ(WindowsOpen(), 2);
  ASSERT_TRUE(activeChild && activeChild != window);
  EXPECT_EQ(Directory(activeChild), "R:");
  EXPECT_EQ(Directory(window), "D:");
  EXPECT_TRUE(Marked('R'));

  // The arrows move the focus along the bar and stop at its ends.
  struct Case {
    char from;
    const char* key;
    char to;
  } cases[] = {{'C', "Right", 'D'}, {'C', "Left", 'A'}, {'A', "Left", 'A'}, {'R', "Right", 'R'}, {'R', "Left", 'G'}};
  for (const Case& c : cases) {
    SetFocus(Button(c.from));
    ASSERT_TRUE(KxTestKeys(Button(c.from), {c.key}));
    KxTestRunUntilIdle();
    EXPECT_EQ(GetFocus(), Button(c.to)) << c.from << " " << c.key;
  }
  // Tab from the lists gives the focus to the current drive's button.
  SendMessage(drivebarWindow, WM_COMMAND, CMD_TAKE_FOCUS, 0);
  EXPECT_EQ(GetFocus(), Button('R'));
}

TEST_F(Bars, ADropOnADriveButtonGoesToTheRememberedOrCurrentDirectory) {
  HWND window = Open("");
  ASSERT_TRUE(window);
  _chdir("R:\\TOOLS");
  EXPECT_EQ(DriveDropDirectory(SlotOf(window), 'r'), "R:\\TOOLS");  // the drive's current directory
  // A current directory far past any fixed field comes back whole.
  std::string tools, deep = "R:\\TOOLS";
  ASSERT_TRUE(DosPathToHost("R:\\TOOLS", tools));
  std::string host = tools;
  for (int i = 0; i < 12; ++i) {
    std::string part = "Level " + std::to_string(i) + std::string(40, 'x');
    host += "/" + part;
    deep += "\\" + part;
  }
  ASSERT_TRUE(std::filesystem::create_directories(host));
  ASSERT_EQ(_chdir(deep.c_str()), 0);
  EXPECT_EQ(DriveDropDirectory(SlotOf(window), 'r'), deep);
  _chdir("R:\\TOOLS");
  ASSERT_TRUE(ChangePaneDirectory(window, "[-r-]"));
  ASSERT_TRUE(ChangePaneDirectory(window, "[..]"));
  _chdir("R:\\TOOLS");
  EXPECT_EQ(DriveDropDirectory(SlotOf(window), 'R'), "R:");  // remembered by the window

  // The button hands the drop to the source window.
  static LPARAM dropped;
  static WNDPROC original;
  dropped = 0;
  original = SetWindowProc(window, [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == KXM_DROP) dropped = lp;
    return CallWindowProc(original, w, m, wp, lp);
  });
  const LPARAM drop = MAKELPARAM(SlotOf(window).directoryList, Button('D'));
  SendMessage(Button('D'), KXM_DROP, 0, drop);
  EXPECT_EQ(dropped, drop);
  SetWindowProc(window, original);
}

// A network share from the mount table, and a probe that says whether it answers.
class NetworkButtons : public Bars {
 protected:
  void SetUp() override {
    ArchiveFrame::SetUp();
    std::filesystem::create_directories(root / "net");
    WriteFile(root / "mounts", "/dev/vda / ext4 rw 0 0\nserver:/export " + (root / "net").string() + " nfs rw 0 0\n");
    std::filesystem::remove(root / "PLATFORM.INI");
    setenv("KX_MOUNTS", (root / "mounts").c_str(), 1);
  }
  void TearDown() override {
    KxSetMountProbe(nullptr, 0);
    unsetenv("KX_MOUNTS");
    ArchiveFrame::TearDown();
  }
};

TEST_F(NetworkButtons, AShareThatDoesNotAnswerShowsTheUnavailablePicture) {
  struct Case {
    KxMountProbe probe;
    int picture;
  } cases[] = {{[](const std::string&) { return true; }, kPictureNetwork},
               // One that hangs past the time limit is down too, and the bar is not held up.
               {[](const std::string&) {
                  std::this_thread::sleep_for(std::chrono::seconds(1));
                  return true;
                },
                kPictureNetworkDown}};
  for (const Case& c : cases) {
    KxSetMountProbe(c.probe, 200);
    EXPECT_EQ(DriveClass(3), DRIVE_REMOTE);
    EXPECT_EQ(DrivePictureKind('d'), c.picture);
  }
}

}  // namespace
