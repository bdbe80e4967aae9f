// Rows dragged with the real mouse of the X server (xdotool) between the panes of two archive
// windows: a file copied between directory panes, a file added to an archive (as unzip lists it),
// a member extracted into a directory pane, "Confirm Mouse Action" answered on the way; and rows
// dragged onto a window of another program that takes XDND drops.
#include <gtest/gtest.h>
#include <strings.h>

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
    installEngines();
    ASSERT_NO_FATAL_FAILURE(inData("mkdir -p stage sub && echo member text > stage/m.txt && "
                                   "echo new file > new.txt && echo copied > a.txt && cd stage && zip -q ../t.zip m.txt"));
    std::ofstream(program + "/kx52.ini") << "[Confirmation]\ndrag_n_drop=" << (confirm ? "True" : "False") << "\n"
                                         << MoreSettings();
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

  // The index of the row whose shown text begins with `name`, ASCII letters in either case (a pane
  // may show names in its own case); -1 when none.
  static int Row(const Json& list, const std::string& name) {
    const Json& items = list["items"];
    for (size_t i = 0; i < items.items.size(); ++i)
      if (strncasecmp(items.items[i].text.c_str(), name.c_str(), name.size()) == 0) return static_cast<int>(i);
    return -1;
  }

  static std::string Rows(const Json& list) {
    std::string rows;
    for (const Json& item : list["items"].items) rows += "[" + item.text + "]";
    return rows;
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
    const Json* to = Pane(t, toWindow, toPane);
    ASSERT_TRUE(to);
    const Json& b = (*to)["rect"];
    DragTo(fromWindow, fromPane, name, (b["left"].asInt() + b["right"].asInt()) / 2,
           (b["top"].asInt() + b["bottom"].asInt()) / 2, during);
  }

  // The same drag to a point of the screen.
  void DragTo(const std::string& fromWindow, int fromPane, const std::string& name, int x1, int y1,
              const std::function<void()>& during = {}) {
    Json t = tree();
    const Json* from = Pane(t, fromWindow, fromPane);
    ASSERT_TRUE(from);
    int row = Row(*from, name);
    ASSERT_GE(row, 0) << name << " is not among " << Rows(*from);
    int x0 = 0, y0 = 0;
    RowPoint(*from, row, x0, y0);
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

  // More of kx52.ini, after the confirmation section's first line.
  virtual std::string MoreSettings() const { return {}; }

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

// Escape with the button still down ends the drag: the display's pointer is the arrow again, and
// the release over the other pane drops nothing.
TEST_F(Kx52Drag, EscapeEndsADragWithTheArrowAndNoDrop) {
  StartTwoWindows();
  std::string shots = kBin + "/../screenshots";
  fs::create_directories(shots);
  Json before = tree();
  const Json* source = Pane(before, zipWindow, 1032);
  ASSERT_TRUE(source);
  const Json& rest = (*source)["rect"];
  ASSERT_EQ(Run("xdotool mousemove " + std::to_string(rest["left"].asInt() + 40) + " " +
                std::to_string(rest["bottom"].asInt() - 10) + " sleep 0.3").status, 0);
  ASSERT_EQ(Run(std::string(KX_CURSOR_SHOT) + " '" + shots + "/escape-arrow-before.png'").status, 0);
  Drag(zipWindow, 1032, "a.txt", plainWindow, 1032, [&] {
    ASSERT_EQ(Run("sleep 0.3; " + std::string(KX_CURSOR_SHOT) + " '" + shots + "/escape-dragging.png'").status, 0);
    ASSERT_EQ(kxauto("key " + Handle(*source) + " Escape"), "");
    ASSERT_EQ(kxauto("idle"), "");
    ASSERT_EQ(Run("sleep 0.3; " + std::string(KX_CURSOR_SHOT) + " '" + shots + "/escape-after.png'").status, 0);
  });
  Picture arrow, dragging, after;
  ASSERT_TRUE(ReadPng(shots + "/escape-arrow-before.png", arrow));
  ASSERT_TRUE(ReadPng(shots + "/escape-dragging.png", dragging));
  ASSERT_TRUE(ReadPng(shots + "/escape-after.png", after));
  EXPECT_NE(dragging.rgb, arrow.rgb) << "the drag showed its picture";
  EXPECT_EQ(after.width, arrow.width);
  EXPECT_EQ(after.rgb, arrow.rgb) << "the arrow is back while the button is still down";
  ASSERT_EQ(Run("sleep 0.5").status, 0);
  ASSERT_EQ(kxauto("idle"), "");
  EXPECT_FALSE(fs::exists(data + "/sub/a.txt")) << Shown();
  EXPECT_TRUE(Shown().empty()) << Shown();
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

// Another program's window beside the frame that takes XDND drops (tests/e2e/xdnd_target); the
// extraction goes to an existing directory after its target question, subdirectories restored.
class Kx52DragOut : public Kx52Drag {
 protected:
  std::string MoreSettings() const override {
    return "target_dir=True\n[switches]\nrestore_subdirs=On\n[Defaults]\nTarget=" + dosPath(data + "/out") +
           "\n[Coordinates]\nx=0\ny=0\nw=820\nh=700\n";
  }
  void SetUp() override {
    Kx52Drag::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(inData(std::string("mkdir out && printf 'the file' > '") + kFile + "' && cd stage && "
                                   "mkdir 'in dir' && seq 1 3000 > 'in dir/" + kMember + "' && zip -q ../t.zip 'in dir/" +
                                   kMember + "'"));
  }

  // Starts the other program's window; it writes the URIs it is given to `uris` and ends.
  pid_t StartTarget(const std::string& uris) {
    targetLog = uris + ".log";
    pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (!freopen(targetLog.c_str(), "w", stdout)) _exit(126);
      std::string target = kBin + "/../tests/xdnd_target";
      execl(target.c_str(), "xdnd_target", uris.c_str(), "860", "150", "360", "300", "60", nullptr);
      _exit(127);
    }
    pids.push_back(pid);
    EXPECT_TRUE(Eventually([&] { return Text(targetLog).find("ready") != std::string::npos; }));
    return pid;
  }

  static std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Drags row `name` of the window's pane onto the other program, a picture of the screen saved
  // while the pointer is over it.
  void DragOut(int pane, const std::string& name, const std::string& shot) {
    DragTo(zipWindow, pane, name, 1040, 300, [&] {
      Outcome saved = Run("sleep 0.3; " + std::string(KX_CURSOR_SHOT) + " '" + shots + "/" + shot + "' screen");
      EXPECT_EQ(saved.status, 0) << saved.out;
    });
  }

  // Blank, %, #, non-ASCII and both cases: every part of the URI must carry them.
  static constexpr const char* kFile = "Drop Me 100% #1 caf\xC3\xA9 \xE2\x82\xAC.txt";
  static constexpr const char* kFileUri = "Drop%20Me%20100%25%20%231%20caf%C3%A9%20%E2%82%AC.txt";
  static constexpr const char* kMember = "Mem 50% #2 \xC3\xA9t\xC3\xA9.txt";
  static constexpr const char* kMemberUri = "in%20dir/Mem%2050%25%20%232%20%C3%A9t%C3%A9.txt";
  std::string targetLog, shots = kBin + "/../screenshots";
};

TEST_F(Kx52DragOut, AnotherProgramGetsTheFilesUriAndAMemberExtractedFirst) {
  start({"t.zip"});
  fs::create_directories(shots);
  Json windows = tree();
  for (const Json* w : all(windows, "MDICHILD")) zipWindow = Handle(*w);
  ASSERT_FALSE(zipWindow.empty());

  // A row of the directory pane: exactly that file's URI.
  std::string uris = dir + "/file.uris";
  pid_t target = StartTarget(uris);
  DragOut(1032, kFile, "drag-out-file.png");
  EXPECT_EQ(waitExit(target, 20), 0) << Text(targetLog) << Shown();
  EXPECT_EQ(Text(uris), "file://" + data + "/" + kFileUri + "\n") << Text(targetLog);

  // A member: extracted into the extraction directory first, then handed over as that file.
  uris = dir + "/member.uris";
  target = StartTarget(uris);
  DragOut(1000, std::string("in dir\\") + kMember, "drag-out-member.png");  // the pane shows the path
  Json t;
  const Json* question = Await(t, "Target Extraction Directory");
  ASSERT_TRUE(question) << Shown();
  ASSERT_EQ(kxauto("key " + Handle(*question) + " Enter"), "");
  EXPECT_EQ(waitExit(target, 30), 0) << Text(targetLog) << Shown();
  EXPECT_EQ(Text(uris), "file://" + data + "/out/" + kMemberUri + "\n") << Text(targetLog);
  std::string extracted = data + "/out/in dir/" + kMember;
  EXPECT_EQ(Text(extracted), shell("unzip -p '" + data + "/t.zip' 'in dir/" + std::string(kMember) + "'"));
  EXPECT_GT(Text(extracted).size(), 10000u);
}

}  // namespace
