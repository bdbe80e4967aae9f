// The program's pictures: each loads as its kind, in its size, and is not blank. With
// KX_PICTURE_SHEET naming a file, every picture is also drawn on one sheet saved there as PNG.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi/picture.h"
#include "platform/user.h"
#include "platform/user/resources.h"
#include "tests/platform/headless.h"

namespace {

// Loads every picture named in kPictures, checks its size and colours, and draws it through the
// GDI calls for its kind. One test does all of it: Split breaks up the names of a row, the parsed
// resource is checked first, and the same name then goes through LoadBitmap, LoadIcon or
// LoadCursor onto a shared sheet. The names met on the way are collected in lower case, and the
// last loop uses them to find resources that no row mentions. A picture added to the resources
// therefore needs an entry in the table too.
enum class Kind { Bitmap, Icon, Cursor };

struct Expected {
  const char* names;  // blank-separated
  Kind kind;
  int width, height;
};

const Expected kPictures[] = {
    {"KX4 ZIP ARJ OTHER NOARCHIVE", Kind::Icon, 32, 32},
    {"copy filemov multcopy multmove nodrop resize", Kind::Cursor, 32, 32},
    {"harddrive floppy ramdrive cdrom netdrv netdisabled", Kind::Bitmap, 21, 12},
    {"ARJFILE ZIPFILE WAVEFILE AVIFILE TEXTFILE FILE COMMENT", Kind::Bitmap, 12, 14},
    {"EXEFILE", Kind::Bitmap, 16, 12},
    {"DIR DOUBLEDOTS", Kind::Bitmap, 15, 12},
    {"LBFD LBHD LBCDROM LBRAMDRIVE LBNETDRIVE LBNETDISABLED", Kind::Bitmap, 16, 9},
    {"new1 new2 open1 open2 extract1 extract2 cmpress1 cmpress2 delete1 delete2 slctall1 slctall2 "
     "mask1 mask2 print1 print2 mail1 mail2 help1 help2 clear1 clear2 trshcan1 trshcan2 info1 info2 "
     "virus1 virus2 lname_up lname_dn sname_up sname_dn mail3",
     Kind::Bitmap, 24, 22},
    {"426", Kind::Bitmap, 69, 69},
};

// Runs of blanks yield no empty names: for "A  B" the second blank gives j == i and is skipped.
// Without the npos replacement the last name would set i to npos + 1, which is 0, and the loop
// would start over.
std::vector<std::string> Split(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find(' ', i);
    if (j == std::string_view::npos) j = s.size();
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

class ResourcesPicturesTest : public kxtest::Headless {};

TEST_F(ResourcesPicturesTest, EveryPictureLoadsInItsSize) {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  const int cell = 76, columns = 10;
  // Made compatible with the screen and not with dc, because a new memory DC holds a monochrome
  // bitmap and the sheet would lose its colours. It is 760 by 608 pixels.
  HBITMAP sheet = CreateCompatibleBitmap(screen, cell * columns, cell * 8);
  HGDIOBJ old = SelectObject(dc, sheet);
  // A new bitmap has undefined contents, so the gaps between the pictures are painted white first.
  PatBlt(dc, 0, 0, cell * columns, cell * 8, WHITENESS);
  std::set<std::string> named;
  int at = 0;
  for (const Expected& e : kPictures) {
    for (const std::string& name : Split(e.names)) {
      SCOPED_TRACE(name);
      std::string lower = name;
      for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      named.insert(lower);
      std::string_view data;
      ASSERT_TRUE(kx::findResource("pictures", name.c_str(), data));
      std::string error;
      auto picture = kx::parsePicture(data, error);
      ASSERT_TRUE(picture) << error;
      EXPECT_EQ(picture->width, e.width);
      EXPECT_EQ(picture->height, e.height);
      std::set<uint32_t> colours;
      // Transparent pixels are left out, so a picture of one colour on a transparent ground still
      // counts as blank.
      for (size_t i = 0; i < picture->pixels.size(); ++i) {
        if (!picture->transparent[i]) colours.insert(picture->pixels[i]);
      }
      EXPECT_GE(colours.size(), 2u) << "a blank picture";

      // Cells fill row by row with a margin of 2: picture number 23 lands at x = 3 * 76 + 2 = 230,
      // y = 2 * 76 + 2 = 154. The largest picture, 69 wide, fits a cell of 76, and the table's 67
      // names fit the 80 cells. More than 80 would be drawn below the sheet.
      int x = (at % columns) * cell + 2, y = (at / columns) * cell + 2;
      ++at;
      if (e.kind == Kind::Bitmap) {
        HBITMAP b = LoadBitmap(0, name.c_str());
        ASSERT_NE(b, 0);
        BITMAP info{};
        GetObject(b, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, e.width);
        EXPECT_EQ(info.bmHeight, e.height);
        HDC src = CreateCompatibleDC(screen);
        HGDIOBJ prev = SelectObject(src, b);
        BitBlt(dc, x, y, e.width, e.height, src, 0, 0, SRCCOPY);
        // A bitmap still selected into a DC cannot be deleted, so the old one goes back in first.
        SelectObject(src, prev);
        DeleteDC(src);
        DeleteObject(b);
      } else {
        HICON icon = e.kind == Kind::Icon ? LoadIcon(0, name.c_str()) : LoadCursor(0, name.c_str());
        ASSERT_NE(icon, 0);
        EXPECT_TRUE(DrawIcon(dc, x, y, icon));
      }
    }
  }
  // Nothing drawn that the program does not use.
  for (const auto& [name, data] : kx::resourcesOfKind("pictures")) {
    // rfind with position 0 tests for a prefix: names that begin with kxtest need no entry in the
    // table.
    if (name.rfind("kxtest", 0) != 0) {
      EXPECT_TRUE(named.count(name)) << "unused picture " << name;
    }
  }
  if (const char* path = std::getenv("KX_PICTURE_SHEET")) {
    RECT all{0, 0, cell * columns, cell * 8};
    EXPECT_TRUE(KxSavePng(dc, &all, path));
  }
  // The sheet has to leave the DC before it is deleted, and the DC goes before the screen it was
  // made from.
  SelectObject(dc, old);
  DeleteObject(sheet);
  DeleteDC(dc);
  ReleaseDC(0, screen);
}

}  // namespace
