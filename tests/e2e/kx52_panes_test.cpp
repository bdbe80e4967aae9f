// The program on a real display: an archive window with both panes filled, its column titles over
// the archive columns before and after the archive pane is scrolled right.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/kx52_program.h"
#include "tests/e2e/png_pixels.h"

using namespace kxtest;

namespace {

const char* const kLongNames[] = {
    "member-long-name-1.txt",
    "member-long-name-2.doc",
    "short.txt",
};

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};
Box RectOf(const Json& node) {
  const Json& r = node["rect"];
  return {r["left"].asInt(), r["top"].asInt(), r["right"].asInt(), r["bottom"].asInt()};
}

const Json* ChildOf(const Json& window, const std::string& cls, int id) {
  for (const Json& c : window["children"].items)
    if (c["class"].text == cls && c["id"].asInt() == id) return &c;
  return nullptr;
}

class Kx52Panes : public Kx52Program {
 protected:
  void SetUp() override {
    Kx52Program::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string stage = dir + "/stage";
    std::string make = "mkdir -p '" + stage + "' '" + data + "/DOCS' '" + data + "/MUSIC' && cd '" + stage + "'";
    for (const char* name : kLongNames) make += std::string(" && echo some text for the member > ") + name;
    make += " && echo 'A comment for the whole archive' | zip -q -z '" + data + "/long.zip'";
    for (const char* name : kLongNames) make += std::string(" ") + name;
    make += " && cd '" + data + "' && echo readme > readme.txt && echo notes > notes.doc";
    int status = 0;
    std::string out = shell(make, &status);
    ASSERT_EQ(status, 0) << out;
  }

  // Saves the frame's picture and reads it back.
  Picture Shot(const std::string& frame, const std::string& path) {
    EXPECT_EQ(kxauto("shot " + frame + " '" + path + "'"), "");
    Picture p;
    EXPECT_TRUE(ReadPng(path, p)) << path;
    return p;
  }

  // Where each column title after the first begins, in screen x, checking that the text of the
  // archive rows begins at the same place (within the fonts' bearings and a leading blank, as the
  // times have).
  std::vector<int> TitlesOverColumns(const Picture& p, const Box& frame, const Box& header, const Box& list) {
    auto inPicture = [&](int x) { return x - frame.left; };
    // The rows' text: the list inside its border and above its horizontal scroll bar.
    std::vector<int> rows = InkStarts(p, inPicture(list.left + 3), list.top - frame.top + 3, inPicture(list.right - 3),
                                      list.bottom - frame.top - 20);
    std::vector<int> titles = InkStarts(p, inPicture(header.left), header.top - frame.top, inPicture(header.right),
                                        header.bottom - frame.top);
    std::vector<int> out;
    for (size_t i = 1; i < titles.size(); ++i) {
      bool matched = false;
      for (int r : rows) matched = matched || std::abs(r - titles[i]) <= 6;
      EXPECT_TRUE(matched) << "the title starting at x " << titles[i] << " has no column under it";
      out.push_back(titles[i] + frame.left);
    }
    return out;
  }
};

TEST_F(Kx52Panes, ColumnsStayUnderTheirTitlesWhenTheArchivePaneScrollsRight) {
  start({"long.zip"});
  Json t = tree();
  const Json* frame = findClass(t, "Kestrix5");
  ASSERT_TRUE(frame);
  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  const Json& window = *windows[0];
  const Json* archive = paneList(window, 1000);
  const Json* directory = paneList(window, 1032);
  const Json* header = ChildOf(window, "kxstatic", 1);
  ASSERT_TRUE(archive && directory && header);

  // Both panes are filled: directories and files on the left, the members and the comment row.
  bool hasDirectory = false, hasFile = false, hasComment = false;
  for (const Json& item : (*directory)["items"].items) {
    hasDirectory = hasDirectory || item.text.rfind("[DOCS]", 0) == 0 || item.text.rfind("[docs]", 0) == 0;
    hasFile = hasFile || item.text.rfind("readme.txt", 0) == 0 || item.text.rfind("README.TXT", 0) == 0;
  }
  for (const Json& item : (*archive)["items"].items) hasComment = hasComment || item.text.rfind(">", 0) == 0;
  EXPECT_TRUE(hasDirectory && hasFile) << "the directory pane lists the data directory";
  EXPECT_TRUE(hasComment) << "the archive pane shows the comment row";
  EXPECT_EQ((*archive)["items"].items.size(), std::size(kLongNames) + 1);
  EXPECT_TRUE((*archive)["selected"].items.empty());

  std::string frameId = std::to_string((*frame)["handle"].asInt());
  std::string build = kBin + "/..";
  Box f = RectOf(*frame), h = RectOf(*header), l = RectOf(*archive);
  std::vector<int> before = TitlesOverColumns(Shot(frameId, build + "/panes.png"), f, h, l);
  ASSERT_GE(before.size(), 2u) << "at least two column titles in view";

  // Page right on the horizontal scroll bar, right of its thumb.
  int clientWidth = l.right - l.left - 2 - 17, clientHeight = l.bottom - l.top - 2 - 17;
  std::string list = std::to_string((*archive)["handle"].asInt());
  ASSERT_EQ(kxauto("click " + list + " " + std::to_string(clientWidth - 24) + " " + std::to_string(clientHeight + 8)), "");
  ASSERT_EQ(kxauto("idle"), "");
  std::vector<int> after = TitlesOverColumns(Shot(frameId, build + "/panes-scrolled.png"), f, h, l);
  ASSERT_FALSE(after.empty());
  EXPECT_NE(after, before) << "the titles moved with the rows";
}

}  // namespace
