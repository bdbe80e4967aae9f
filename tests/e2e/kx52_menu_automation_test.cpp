// The program's menu bar through the automation interface on a real display: a pop-up opened by its
// id, its items read with their greyed state, and a command chosen from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/kx52_program.h"

using namespace kxtest;

namespace {

class Kx52Menus : public Kx52Program {};

const Json* BarItem(const Json& frame, const std::string& text) {
  for (const Json& item : frame["menu"].items)
    if (item["text"].text == text) return &item;
  return nullptr;
}

const Json* ItemWithId(const Json& popup, int id) {
  for (const Json& item : popup["items"].items)
    if (item["id"].asInt() == id) return &item;
  return nullptr;
}

TEST_F(Kx52Menus, TheFileMenuIsOpenedReadAndSelectAllChosen) {
  start({});
  Json t = tree();
  const Json* frame = findClass(t, "Kestrix5");
  ASSERT_TRUE(frame);
  const std::string handle = frameHandle(t);
  const Json* file = BarItem(*frame, "&File");
  ASSERT_TRUE(file);
  EXPECT_EQ(kxauto("menu " + handle + " " + std::to_string((*file)["id"].asInt())), "");
  EXPECT_EQ(kxauto("idle"), "");

  t = tree();
  frame = findClass(t, "Kestrix5");
  ASSERT_TRUE(frame);
  file = BarItem(*frame, "&File");
  ASSERT_TRUE(file);
  ASSERT_GT((*file)["items"].items.size(), 10u);
  const Json* selectAll = ItemWithId(*file, 903);
  ASSERT_TRUE(selectAll);
  EXPECT_EQ((*selectAll)["text"].text, "Select &All");
  EXPECT_FALSE((*selectAll)["greyed"].boolean);
  // With no messaging library on this machine the Mail commands stand greyed, Log On among them.
  const Json* mail = BarItem(*frame, "&Mail");
  ASSERT_TRUE(mail);
  const Json* logOn = ItemWithId(*mail, 4044);
  ASSERT_TRUE(logOn);
  EXPECT_TRUE((*logOn)["greyed"].boolean);
  EXPECT_NE(kxauto("menu " + handle + " 4044"), "") << "a greyed item is refused";

  EXPECT_EQ(kxauto("menu " + handle + " 903"), "");
  EXPECT_EQ(kxauto("idle"), "");
  t = tree();
  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  const Json* directory = paneList(*windows[0], 1032);
  ASSERT_TRUE(directory);
  // Every file row is selected; the rows of directories and drives, in brackets, are not.
  std::vector<int> files;
  std::string rows;
  for (size_t i = 0; i < (*directory)["items"].items.size(); ++i) {
    const std::string& row = (*directory)["items"].items[i].text;
    rows += row + "|";
    if (row.rfind("[", 0) != 0) files.push_back(int(i));
  }
  ASSERT_GE(files.size(), 2u) << rows;
  std::vector<int> selected;
  for (const Json& index : (*directory)["selected"].items) selected.push_back(index.asInt());
  EXPECT_EQ(selected, files) << rows;
}

}  // namespace
