// The window tree as the automation interface reports it, with list items and check states.
#include <cstring>

#include "tests/e2e/json.h"
#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

const char* const kItems[] = {"ALPHA.TXT", "BETA \"two\".DOC", "GAMMA\tZIP"};

LRESULT CALLBACK FakeList(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_KXQUERYKIND: return KXKIND_LISTBOX;
    case LB_GETCOUNT: return 3;
    case LB_GETTEXTLEN: return w < 3 ? LRESULT(strlen(kItems[w])) : LB_ERR;
    case LB_GETTEXT:
      if (w >= 3) return LB_ERR;
      strcpy(reinterpret_cast<char*>(l), kItems[w]);
      return LRESULT(strlen(kItems[w]));
    case LB_GETSEL: return w == 0 || w == 2;
    case LB_GETCARETINDEX: return 2;
    default: return DefWindowProc(h, m, w, l);
  }
}

LRESULT CALLBACK FakeCheck(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_KXQUERYKIND) return KXKIND_BUTTON;
  if (m == BM_GETCHECK) return BST_CHECKED;
  return DefWindowProc(h, m, w, l);
}

class Automation : public Headless {};

TEST_F(Automation, TheTreeListsWindowsWithTheirStateItemsAndChecks) {
  registerRecordingClass("kxtreetop", 0);
  registerRecordingClass("kxfakelist", 0, 0, FakeList);
  registerRecordingClass("kxfakecheck", 0, 0, FakeCheck);
  HWND top = track(CreateWindow("kxtreetop", "Tree \"top\"", WS_POPUP | WS_VISIBLE, 50, 60, 300, 200, 0, 0, 0, nullptr));
  CreateWindow("kxfakelist", "", WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, 20, 100, 80, top, HMENU(7), 0, nullptr);
  CreateWindow("kxfakecheck", "&Check", WS_CHILD, 120, 20, 80, 16, top, HMENU(8), 0, nullptr);
  Json tree;
  std::string text = KxTestWindowTree();
  ASSERT_TRUE(JsonReader(text).read(tree)) << text;
  const Json* t = findClass(tree, "kxtreetop");
  ASSERT_TRUE(t);
  EXPECT_EQ((*t)["handle"].asInt(), top);
  EXPECT_EQ((*t)["text"].text, "Tree \"top\"");
  EXPECT_EQ((*t)["rect"]["left"].asInt(), 50);
  EXPECT_EQ((*t)["rect"]["bottom"].asInt(), 260);
  ASSERT_EQ((*t)["children"].items.size(), 2u);
  const Json& list = (*t)["children"].items[0];
  EXPECT_EQ(list["id"].asInt(), 7);
  EXPECT_FALSE(list["enabled"].boolean);
  EXPECT_TRUE(list["visible"].boolean);
  EXPECT_EQ(list["rect"]["left"].asInt(), 60) << "screen coordinates";
  EXPECT_EQ(list["parentRect"]["left"].asInt(), 10) << "and the parent's";
  ASSERT_EQ(list["items"].items.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list["items"].items[size_t(i)].text, kItems[i]);
  ASSERT_EQ(list["selected"].items.size(), 2u);
  EXPECT_EQ(list["selected"].items[1].asInt(), 2);
  EXPECT_EQ(list["caret"].asInt(), 2);
  EXPECT_EQ(list.fields.count("checked"), 0u);
  const Json& check = (*t)["children"].items[1];
  EXPECT_EQ(check["checked"].asInt(), BST_CHECKED);
  EXPECT_FALSE(check["visible"].boolean);
  EXPECT_EQ(check.fields.count("items"), 0u);
}

TEST_F(Automation, KeysAndClicksToAWindowThatIsGoneAreRefused) {
  EXPECT_FALSE(KxTestClick(0x7FFF, 1, 1));
  EXPECT_FALSE(KxTestKeys(0x7FFF, {"Tab"}));
}

}  // namespace
