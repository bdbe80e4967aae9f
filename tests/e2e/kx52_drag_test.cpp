// Rows dragged with the real mouse of the X server (xdotool) between the panes of two archive
// windows: a file copied between directory panes, a file added to an archive (as unzip lists it),
// a member extracted into a directory pane, "Confirm Mouse Action" answered on the way.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/e2e/kx52_program.h"
#include "tests/e2e/png_pixels.h"

using namespace kxtest;

namespace {

namespace fs = std::filesystem;

std::string Handle(const Json& node) { return std::to_string(node["handle"].asInt()); }

class Kx52Drag : public Kx52Program {
 protected:
  void SetUp() override {
    Kx52Program::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* engine : {"KXDLL1.DLL", "KXDLL2.DLL"}) fs::copy_file(kBin + "/" + engine, program + "/" + engine);
    int status = 0;
    std::string out = shell("cd '" + data + "' && mkdir -p stage sub && echo member text > stage/m.txt && "
                            "echo new file > new.txt && echo copied > a.txt && cd stage && zip -q ../t.zip m.txt",
                            &status);
    ASSERT_EQ(status, 0) << out;
    std::ofstream(program + "/kx52.ini") << "[Confirmation]\ndrag_n_drop=" << (confirm ? "True" : "False") << "\n";
  }

  // The two archive windows side by side: the one showing t.zip, and a new one whose directory
  // pane shows data/sub.
  void StartTwoWindows() {
    start({"t.zip"});
    std::string frame = frameHandle(tree());
    ASSERT_EQ(kxauto("command " + frame + " 1008"), "");
    ASSERT_EQ(kxauto("idle"), "");
    ASSERT_EQ(kxauto("command " + frame + " 1009"), "");
    ASSERT_EQ(kxauto("idle"), "");
    Json t = tree();
    for (const Json* w : all(t, "MDICHILD")) (w->operator[]("text").text.find("t.zip") != std::string::npos ? zipWindow : plainWindow) = Handle(*w);
    ASSERT_FALSE(zipWindow.empty());
    ASSERT_FALSE(plainWindow.empty());
    const Json* list = Pane(t, plainWindow, 1032);
    ASSERT_TRUE(list);
    ASSERT_EQ(kxauto("select " + Handle(*list) + " " + std::to_string(Row(*list, "[sub]"))), "");
    ASSERT_EQ(kxauto("key " + Handle(*list) + " Enter"), "");
    ASSERT_EQ(kxauto("idle"), "");
  }

  const Json* Pane(const Json& t, const std::string& window, int first) {
    for (const Json* w : all(t, "MDICHILD"))
      if (Handle(*w) == window) return paneList(*w, first);
    return nullptr;
  }

  // The index of the row whose shown text begins with `name`; -1 when none.
  static int Row(const Json& list, const std::string& name) {
    const Json& items = list["items"];
    for (size_t i = 0; i < items.items.size(); ++i)
      if (items.items[i].text.rfind(name, 0) == 0) return static_cast<int>(i);
    return -1;
  }

  // A point on the row of a list in screen coordinates: the row is selected, and the list's
  // picture shows where its highlight lies: the first band from the top, thicker than a frame, whose
  // lines are mostly not the window's white.
  void RowPoint(const Json& list, int row, int& x, int& y) {
    ASSERT_EQ(kxauto("select " + Handle(list) + " " + std::to_string(row)), "");
    ASSERT_EQ(kxauto("idle"), "");
    std::string png = dir + "/list.png";
    ASSERT_EQ(kxauto("shot " + Handle(list) + " '" + png + "'"), "");
    Picture p;
    ASSERT_TRUE(ReadPng(png, p));
    auto filled = [&](int j) {
      int ink = 0;
      for (int i = 0; i < p.width; ++i) ink += p.at(i, j) != 0xFFFFFF;
      return ink * 10 > p.width * 6;
    };
    int top = 2, bottom = 1;
    while (top < p.height - 2 && bottom - top < 6) {
      for (top = bottom + 1; top < p.height - 2 && !filled(top);) ++top;
      for (bottom = top; bottom + 1 < p.height - 2 && filled(bottom + 1);) ++bottom;
    }
    ASSERT_LT(top, p.height - 2) << "no highlighted row";
    const Json& r = list["rect"];
    x = r["left"].asInt() + 60;
    y = r["top"].asInt() + (top + bottom) / 2;
  }

  // Drags row `name` of one pane to the middle of another with the X server's pointer: the row is
  // scrolled to the top, pressed, the pointer moved in steps, and released. `during` runs while
  // the pointer is over the target with the button still down.
  void Drag(const std::string& fromWindow, int fromPane, const std::string& name, const std::string& toWindow,
            int toPane, const std::function<void()>& during = {}) {
    Json t = tree();
    const Json* from = Pane(t, fromWindow, fromPane);
    const Json* to = Pane(t, toWindow, toPane);
    ASSERT_TRUE(from && to);
    int row = Row(*from, name);
    ASSERT_GE(row, 0) << name;
    int x0 = 0, y0 = 0;
    RowPoint(*from, row, x0, y0);
    t = tree();
    from = Pane(t, fromWindow, fromPane);
    to = Pane(t, toWindow, toPane);
    const Json& b = (*to)["rect"];
    int x1 = (b["left"].asInt() + b["right"].asInt()) / 2, y1 = (b["top"].asInt() + b["bottom"].asInt()) / 2;
    std::string moves;
    for (int i = 1; i <= 8; ++i)
      moves += " mousemove " + std::to_string(x0 + (x1 - x0) * i / 8) + " " + std::to_string(y0 + (y1 - y0) * i / 8) +
               " sleep 0.05";
    Outcome press = Run("xdotool mousemove " + std::to_string(x0) + " " + std::to_string(y0) +
                        " sleep 0.1 mousedown 1 sleep 0.1" + moves);
    ASSERT_EQ(press.status, 0) << press.out;
    ASSERT_EQ(kxauto("idle"), "");
    if (during) during();
    Outcome release = Run("xdotool mouseup 1");
    ASSERT_EQ(release.status, 0) << release.out;
    ASSERT_EQ(kxauto("idle"), "");
  }

  struct Outcome {
    int status;
    std::string out;
  };
  static Outcome Run(const std::string& command) {
    int status = 0;
    std::string out = shell(command, &status);
    return {status, out};
  }

  // Waits until `done` holds (the program works on its own time).
  bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 100; ++i) {
      if (done()) return true;
      kxauto("idle");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
  }

  // The top-level dialog whose caption is `caption`, once it is up.
  const Json* Await(Json& t, const std::string& caption) {
    for (int i = 0; i < 100; ++i) {
      kxauto("idle");
      t = tree();
      for (const Json& n : t.items)
        if (n["class"].text == "#32770" && n["visible"].boolean && n["text"].text == caption) return &n;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "no dialog " << caption;
    return nullptr;
  }

  // What the program shows besides its frame: the dialogs and boxes with their texts.
  std::string Shown() {
    std::string shown;
    for (const Json& n : tree().items) {
      if (n["class"].text != "#32770" || !n["visible"].boolean) continue;
      shown += "[" + n["text"].text + "]";
      for (const Json& c : n["children"].items) shown += " " + c["text"].text;
      shown += "\n";
    }
    return shown;
  }

  bool confirm = false;
  std::string zipWindow, plainWindow;
};

class Kx52DragConfirmed : public Kx52Drag {
 protected:
  void SetUp() override {
    confirm = true;
    Kx52Drag::SetUp();
  }
};

TEST_F(Kx52Drag, AFileIsCopiedAddedAndAMemberExtractedByDragging) {
  StartTwoWindows();
  // Directory pane to directory pane: a copy, the source kept.
  Drag(zipWindow, 1032, "a.txt", plainWindow, 1032);
  EXPECT_TRUE(Eventually([&] { return fs::exists(data + "/sub/a.txt"); }));
  EXPECT_TRUE(fs::exists(data + "/a.txt"));
  // Directory pane onto the archive pane: added, as unzip itself lists it.
  Drag(zipWindow, 1032, "new.txt", zipWindow, 1000);
  EXPECT_TRUE(Eventually([&] { return shell("unzip -Z1 '" + data + "/t.zip'").find("new.txt") != std::string::npos; }))
      << shell("unzip -l '" + data + "/t.zip'");
  // A member onto the other window's directory pane: extracted there.
  Drag(zipWindow, 1000, "m.txt", plainWindow, 1032);
  EXPECT_TRUE(Eventually([&] { return fs::exists(data + "/sub/m.txt"); })) << Shown();
  std::ifstream in(data + "/sub/m.txt");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "member text\n");
}

// The automation's drag: real mouse messages from a row of one directory pane to the other window's
// directory pane, Shift held, so the file moves.
TEST_F(Kx52Drag, TheAutomationsDragWithShiftMovesAFile) {
  StartTwoWindows();
  Json t = tree();
  const Json* from = Pane(t, zipWindow, 1032);
  ASSERT_TRUE(from);
  int row = Row(*from, "a.txt");
  ASSERT_GE(row, 0);
  int x = 0, y = 0;
  RowPoint(*from, row, x, y);
  t = tree();
  from = Pane(t, zipWindow, 1032);
  const Json* to = Pane(t, plainWindow, 1032);
  ASSERT_TRUE(from && to);
  const Json& f = (*from)["rect"];
  const Json& r = (*to)["rect"];
  std::string command = "drag " + Handle(*from) + " " + std::to_string(x - f["left"].asInt()) + " " +
                        std::to_string(y - f["top"].asInt()) + " " + Handle(*to) + " " +
                        std::to_string((r["right"].asInt() - r["left"].asInt()) / 2) + " " +
                        std::to_string((r["bottom"].asInt() - r["top"].asInt()) / 2) + " 8 shift";
  ASSERT_EQ(kxauto(command), "");
  ASSERT_EQ(kxauto("idle"), "");
  EXPECT_TRUE(Eventually([&] { return fs::exists(data + "/sub/a.txt") && !fs::exists(data + "/a.txt"); })) << Shown();
  std::ifstream in(data + "/sub/a.txt");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "copied\n");
}

TEST_F(Kx52DragConfirmed, ConfirmMouseActionShowsTheRowAndTheTarget) {
  StartTwoWindows();
  std::string shots = kBin + "/../screenshots";
  fs::create_directories(shots);
  // The pointer as the display shows it at rest, and over the target with the button down.
  Json before = tree();
  const Json& rest = (*Pane(before, zipWindow, 1032))["rect"];
  ASSERT_EQ(Run("xdotool mousemove " + std::to_string(rest["left"].asInt() + 40) + " " +
                std::to_string(rest["bottom"].asInt() - 10) + " sleep 0.3").status, 0);
  ASSERT_EQ(Run(std::string(KX_CURSOR_SHOT) + " '" + shots + "/arrow-pointer.png'").status, 0);
  Drag(zipWindow, 1032, "a.txt", plainWindow, 1032, [&] {
    Outcome shot = Run("sleep 0.3; " + std::string(KX_CURSOR_SHOT) + " '" + shots + "/drag-pointer.png'");
    EXPECT_EQ(shot.status, 0) << shot.out;
  });
  Picture arrow, dragging;
  ASSERT_TRUE(ReadPng(shots + "/arrow-pointer.png", arrow));
  ASSERT_TRUE(ReadPng(shots + "/drag-pointer.png", dragging));
  // The copy picture is 32 pixels square with the document beside the arrow.
  EXPECT_EQ(dragging.width, 32);
  EXPECT_EQ(dragging.height, 32);
  EXPECT_NE(arrow.rgb, dragging.rgb);
  Json t;
  const Json* dialog = Await(t, "Confirm Mouse Action");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(kxauto("shot " + Handle(*dialog) + " '" + shots + "/confirm-mouse-action.png'"), "");
  std::string names, label, target;
  for (const Json& c : (*dialog)["children"].items) {
    if (c["id"].asInt() == 405) names = c["text"].text;
    if (c["id"].asInt() == 414) label = c["text"].text;
    if (c["id"].asInt() == 406) target = c["text"].text;
  }
  EXPECT_EQ(names, "a.txt ");
  EXPECT_EQ(label, "Copy To:");
  EXPECT_EQ(target, dosPath(data + "/sub"));
  EXPECT_FALSE(fs::exists(data + "/sub/a.txt"));  // nothing before Yes
  ASSERT_EQ(kxauto("command " + Handle(*dialog) + " 380"), "");
  EXPECT_TRUE(Eventually([&] { return fs::exists(data + "/sub/a.txt"); }));
}

}  // namespace
