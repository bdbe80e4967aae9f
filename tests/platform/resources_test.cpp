// Resources: the string table, pictures as bitmaps, icons and cursors, and message boxes.
#include <cstring>

#include "platform/gdi.h"
#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

const std::string kData = std::string(KX_TEST_DATA) + "/platform/resources";

class Resources : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    // A failed assertion here keeps the test body from running without its data.
    ASSERT_TRUE(KxRegisterResourceDirectory(kData.c_str()));
  }
};

TEST_F(Resources, StringsAreFoundByNumberWithEscapesAndCutToTheBuffer) {
  char buf[64];
  // The count leaves out the terminator, and each escape is one character by then: 8 + 1 + 8 + 1 +
  // 11 = 29.
  EXPECT_EQ(LoadString(0, 101, buf, sizeof buf), 29);
  EXPECT_STREQ(buf, "Line one\nLine two\tafter a tab");
  LoadString(0, 102, buf, sizeof buf);
  EXPECT_STREQ(buf, "A \"quoted\" word and a back\\slash");
  // A size of 8 leaves room for seven characters and the terminator.
  EXPECT_EQ(LoadString(0, 100, buf, 8), 7);
  EXPECT_STREQ(buf, "Kestrix");
  // An unknown number empties the buffer, so no text of the previous call remains, and it is not
  // recorded as a problem.
  EXPECT_EQ(LoadString(0, 9999, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_TRUE(KxTestResourceProblems().empty());
}

TEST_F(Resources, ALaterSetWinsAndBadLinesAreReported) {
  static const char table[] = "# test\n100 \"replaced\"\n7 no quotes\n8 \"unterminated\n100 \"twice\"\n";
  // One less than the array size, to leave out the terminating zero that is not part of the file.
  KxResourceFile files[] = {{"strings.txt", reinterpret_cast<const unsigned char*>(table), sizeof table - 1}};
  KxRegisterResources(files, 1);
  char buf[32];
  LoadString(0, 100, buf, sizeof buf);
  EXPECT_STREQ(buf, "replaced");
  auto problems = KxTestResourceProblems();
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_NE(problems[0].find("strings.txt:3"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("strings.txt:4"), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("twice"), std::string::npos) << problems[2];
  // Registered again, the directory becomes the latest set, so its own string 100 wins over
  // "replaced".
  KxRegisterResourceDirectory(kData.c_str());
}

TEST_F(Resources, PicturesWithFaultsAreReportedWithTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"pixels\n", "line 1: expected `picture WIDTH HEIGHT`"},
      {"picture 2 1\npixels\n0\n", "line 3: row 1 has 1 pixels, not 2"},
      {"picture 2 1\npixels\n0Z\n", "line 3: unknown colour key 'Z'"},
      {"picture 2 2\npixels\n00\n", "expected 2 rows, found 1"},
      {"picture 1 1\ncolour x #12345\npixels\nx\n", "line 2: bad colour #12345"},
      {"picture 1 1\nhotspot 1 0\npixels\n0\n", "line 2: expected `hotspot X Y` inside the picture"},
  };
  for (const Case& c : cases) {
    KxResourceFile f{"pictures/broken.pic", reinterpret_cast<const unsigned char*>(c.text), strlen(c.text)};
    KxRegisterResources(&f, 1);
    EXPECT_EQ(LoadBitmap(0, "broken"), 0) << c.text;
    auto problems = KxTestResourceProblems();
    // Exactly one problem per round: a fault must not set off further messages, and none may be
    // left from the round before.
    ASSERT_EQ(problems.size(), 1u) << c.text;
    EXPECT_NE(problems[0].find(c.message), std::string::npos) << problems[0];
  }
  // A valid picture under the same name takes the place of the broken one, so no faulty entry is
  // left registered.
  static const char fixed[] = "picture 1 1\npixels\n0\n";
  KxResourceFile f{"pictures/broken.pic", reinterpret_cast<const unsigned char*>(fixed), sizeof fixed - 1};
  KxRegisterResources(&f, 1);
}

TEST_F(Resources, PicturesLoadAsBitmapsIconsAndCursorsByCaseBlindName) {
  HBITMAP bm = LoadBitmap(0, "KESTREL");
  ASSERT_NE(bm, 0);
  BITMAP info;
  // GetObject returns the number of bytes it filled in.
  ASSERT_EQ(GetObject(bm, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 16);
  EXPECT_EQ(info.bmHeight, 16);
  std::vector<DWORD> pix(256);
  ASSERT_EQ(KxGetBitmapPixels(bm, pix.data(), 256), 256);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  // A COLORREF has red in its lowest byte while these pixels are 0xRRGGBB, so the channels are put
  // together by hand.
  EXPECT_EQ(pix[0], (DWORD(GetRValue(face)) << 16) | (DWORD(GetGValue(face)) << 8) | GetBValue(face))
      << "transparent pixels of a bitmap take the button face";
  // Pixels are stored row by row from the top, so this is row 6, column 7.
  EXPECT_EQ(pix[6 * 16 + 7], 0x000000u) << "key 0 is black";
  EXPECT_EQ(pix[4 * 16 + 4], 0xA0522Du) << "a colour line defines a key";
  DeleteObject(bm);
  // For icons and cursors a non-zero instance means the program's own pictures; the standard ones
  // are loaded with 0.
  HICON icon = LoadIcon(1, "kestrel");
  ASSERT_NE(icon, 0);
  EXPECT_EQ(LoadIcon(1, "Kestrel"), icon) << "a loaded icon is shared";
  HCURSOR drag = LoadCursor(1, "dragcopy");
  ASSERT_NE(drag, 0);
  EXPECT_EQ(LoadBitmap(0, "nosuchpicture"), 0);
  EXPECT_EQ(LoadCursor(1, "nosuchpicture"), 0);
}

TEST_F(Resources, IconsDrawOnlyTheirOpaquePixels) {
  registerRecordingClass("kxiconwin", 0);
  HWND w = track(CreateWindow("kxiconwin", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, 0, 0, 0, nullptr));
  KxTestRunUntilIdle();
  HDC dc = GetDC(w);
  DrawIcon(dc, 4, 4, LoadIcon(1, "kestrel"));
  ReleaseDC(w, dc);
  int width, height;
  auto pix = KxTestWindowPixels(w, &width, &height);
  // The icon is drawn at (4, 4), so its black pixel from column 7, row 6 lands at column 11, row
  // 10 of the 40-pixel-wide window.
  EXPECT_EQ(pix[size_t(4 + 6) * 40 + 4 + 7], 0x000000u);
  EXPECT_EQ(pix[size_t(4) * 40 + 4], 0xFFFFFFu) << "the window shows through transparent pixels";
}

TEST_F(Resources, StandardCursorsAndIconsExistAndSetCursorIsProgramWide) {
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  HCURSOR wait = LoadCursor(0, IDC_WAIT);
  ASSERT_NE(arrow, 0);
  ASSERT_NE(wait, 0);
  EXPECT_NE(arrow, wait);
  EXPECT_EQ(LoadCursor(0, IDC_WAIT), wait);
  SetCursor(arrow);
  // SetCursor returns the cursor that was set before, which is why the arrow is set first as a
  // known start.
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(GetCursor(), wait);
  for (LPCSTR id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK})
    EXPECT_NE(LoadIcon(0, id), 0);
  // The cursor belongs to the whole program, so the arrow is put back for whatever follows.
  SetCursor(arrow);
}

TEST_F(Resources, ACursorTakesAnotherOnesImageAndGetsItsOwnBack) {
  registerRecordingClass("kxcursorwin", 0);
  HWND w = track(CreateWindow("kxcursorwin", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, 0, 0, 0, nullptr));
  KxTestRunUntilIdle();
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  HCURSOR drag = LoadCursor(1, "dragcopy");
  // Keeping the handle would not be enough, since the image behind it is about to change; the copy
  // holds the original picture.
  HCURSOR saved = CopyIcon(0, arrow);
  ASSERT_NE(saved, 0);
  // Clears the window to white, draws the cursor at the origin and returns the top left pixel. The
  // arrow leaves that pixel white and the drag picture paints it black, so one pixel tells them
  // apart.
  auto drawn = [&](HCURSOR c) {
    HDC dc = GetDC(w);
    RECT all{0, 0, 40, 40};
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    DrawIcon(dc, 0, 0, c);
    ReleaseDC(w, dc);
    int width, height;
    return KxTestWindowPixels(w, &width, &height)[0];
  };
  EXPECT_EQ(drawn(arrow), 0xFFFFFFu);
  ASSERT_TRUE(KxCopyCursorImage(arrow, drag));
  EXPECT_EQ(drawn(arrow), 0x000000u) << "the arrow now shows the drag picture";
  EXPECT_EQ(LoadCursor(0, IDC_ARROW), arrow) << "under the same handle";
  // The arrow is shared by the program, so its picture is restored, and the copy may be destroyed
  // only after that.
  ASSERT_TRUE(KxCopyCursorImage(arrow, saved));
  EXPECT_EQ(drawn(arrow), 0xFFFFFFu);
  DestroyCursor(saved);
  EXPECT_FALSE(KxCopyCursorImage(arrow, 0));
}

TEST_F(Resources, MessageBoxesAreRecordedAndAnsweredAsQueued) {
  registerRecordingClass("kxownerwin", 0);
  HWND owner = track(CreateWindow("kxownerwin", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, 0, 0, 0, nullptr));
  // A queued answer serves one box. The boxes after it have none waiting and answer with their
  // default button.
  KxTestQueueMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBox(owner, "Replace it?", "Kestrix", MB_YESNO | MB_ICONQUESTION), IDNO);
  // MB_DEFBUTTONn picks the nth button of the set, so the third of Yes, No, Cancel gives IDCANCEL;
  // without the flag it is the first.
  struct Case {
    UINT flags;
    int answer;
  } defaults[] = {{MB_OK, IDOK},
                  {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                  {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                  {MB_YESNO | MB_DEFBUTTON2, IDNO},
                  {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
                  {MB_RETRYCANCEL, IDRETRY}};
  for (const Case& c : defaults) EXPECT_EQ(MessageBox(owner, "t", "c", c.flags), c.answer) << c.flags;
  const auto& boxes = KxTestMessageBoxes();
  // One box with a queued answer and six from the table.
  ASSERT_EQ(boxes.size(), 7u);
  EXPECT_EQ(boxes[0].owner, owner);
  EXPECT_EQ(boxes[0].caption, "Kestrix");
  EXPECT_EQ(boxes[0].text, "Replace it?");
  EXPECT_EQ(boxes[0].flags, UINT(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(boxes[0].answer, IDNO);
  // With no button set to show, the call returns 0, which is no button's ID.
  EXPECT_EQ(MessageBox(owner, "t", "c", 0x0F), 0) << "an unknown button set shows nothing";
}

}  // namespace
