// The host with the extension on the display, driven through the automation interface: the menu
// open (and its picture), the calculator in the windowless mode the desktop's actions use, and Run
// starting the program through the registration database the program wrote.
#include <dirent.h>

#include <png.h>

#include "tests/e2e/kx52_program.h"
#include "tests/e2e/png_pixels.h"

namespace {

using kxtest::Json;
namespace fs = std::filesystem;

// The host runs as a separate process, and the tests see it through window trees, key presses and
// exit codes. Programs it starts are found by their executable, because the test has no process id
// for them.
class HostOnDisplay : public kxtest::Kx52Program {
 protected:
  void SetUp() override {
    kxtest::Kx52Program::SetUp();
    // A skip in the base set-up returns from that function alone, so it has to be checked here
    // before going on.
    if (IsSkipped()) return;
    std::ofstream(dir + "/WINFILE.INI") << "[Addons]\nKestrix Extension=" << kxtest::dosPath(kBinExtension) << "\n";
  }
  // Copies started through the host are nobody's children here: they are ended by their ids.
  void TearDown() override {
    // With no program directory there is nothing to look for, and programCopies would throw on
    // resolving a path that does not exist.
    if (!program.empty())
      for (pid_t p : programCopies()) kill(p, SIGKILL);
    kxtest::Kx52Program::TearDown();
  }
  // The host with `args`; `automation` false leaves it (and what it starts) without the interface.
  pid_t launchHost(const std::vector<std::string>& args, bool automation = true) {
    pid_t pid = fork();
    if (pid == 0) {
      // Has the kernel kill the host if the test process dies first. The setting is made in the
      // child and survives execv.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (automation) setenv("KX_AUTOMATION", socket.c_str(), 1);
      else unsetenv("KX_AUTOMATION");
      setenv("KX_WINDIR", dir.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
      unsetenv("KX_HEADLESS");
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      std::string log = dir + "/host-" + std::to_string(getpid()) + ".log";
      // Exit code 126 means the child could not be prepared and 127 that the host could not be
      // executed. _exit leaves without running the clean-up handlers copied from the test process.
      if (!freopen(log.c_str(), "a", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
      // Relative paths among the arguments are resolved from here; the windowless calculator test
      // passes plain "b" for a file in data.
      if (chdir(data.c_str()) != 0) _exit(126);
      std::vector<char*> argv{const_cast<char*>("kxfilemanager")};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv((kxtest::kBin + "/kxfilemanager").c_str(), argv.data());
      _exit(127);
    }
    pids.push_back(pid);
    return pid;
  }
  // The running copies of this test's program, by process id.
  std::vector<pid_t> programCopies() {
    std::vector<pid_t> found;
    // The exe links under /proc hold resolved paths, so this side must be free of symbolic links
    // as well, or no process would match.
    std::string want = fs::canonical(program + "/kx52").string();
    for (const auto& e : fs::directory_iterator("/proc")) {
      std::string name = e.path().filename().string();
      // Process directories have names made of digits alone; the other entries of /proc are passed
      // over.
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      // A process may end during the scan, or its link may be unreadable. With the error code,
      // read_symlink then gives an empty path that matches nothing, instead of throwing.
      std::error_code ec;
      if (fs::read_symlink(e.path() / "exe", ec).string() == want) found.push_back(pid_t(std::stoi(name)));
    }
    return found;
  }
  // The result points into `t`, so the tree must outlive it and must not be assigned again while
  // it is in use.
  static const Json* topLevel(const Json& t, const std::string& cls) {
    for (const Json& w : t.items)
      if (w["class"].text == cls) return &w;
    return nullptr;
  }
  static std::string handle(const Json& w) { return std::to_string(w["handle"].asInt()); }
  // The visible top-level window titled `text`, looked for until it shows; `t` keeps the tree.
  const Json* waitForWindow(const std::string& text, Json& t) {
    // Tries 100 times with 100 ms between, about 10 seconds plus the time the queries take. The
    // pointer returned is into the last tree read, which is why the caller supplies `t`.
    for (int i = 0; i < 100; ++i) {
      t = tree();
      for (const Json& w : t.items)
        if (w["text"].text == text && w["visible"].boolean) return &w;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
  }

  const std::string kBinExtension = kxtest::kBin + "/KX52FM.DLL";
};

// The popup pasted over the window's picture where the screen shows it.
bool Compose(const std::string& windowPng, const Json& window, const std::string& popupPng, const Json& popup,
             const std::string& out) {
  kxtest::Picture w, p;
  if (!kxtest::ReadPng(windowPng, w) || !kxtest::ReadPng(popupPng, p)) return false;
  // Both rectangles are in the same coordinates, so their difference places the popup in the
  // window's picture: a window at left 100 and a popup at left 130 give dx = 30. Popup pixels that
  // fall outside the window are dropped by the loop below.
  int dx = popup["rect"]["left"].asInt() - window["rect"]["left"].asInt();
  int dy = popup["rect"]["top"].asInt() - window["rect"]["top"].asInt();
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (x + dx >= 0 && x + dx < w.width && y + dy >= 0 && y + dy < w.height)
        w.rgb[size_t(y + dy) * size_t(w.width) + size_t(x + dx)] = p.at(x, y);
  std::vector<unsigned char> bytes;
  // Each pixel holds red, green and blue from the high byte down, so 0x123456 becomes the bytes 12
  // 34 56, the order PNG_FORMAT_RGB expects.
  for (uint32_t c : w.rgb) bytes.insert(bytes.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(w.width);
  image.height = png_uint_32(w.height);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that the rows follow one another without padding, as they were
  // packed above.
  return png_image_write_to_file(&image, out.c_str(), 0, bytes.data(), 0, nullptr);
}

TEST_F(HostOnDisplay, TheKestrixMenuOpensOnTheHostsBar) {
  std::ofstream(data + "/readme.txt") << "read me\n";
  std::ofstream(data + "/two words.zip") << "zip\n";
  launchHost({data});
  // The tree is read once the host has settled; empty output from kxauto is what counts as success
  // throughout these tests.
  ASSERT_EQ(kxauto("--wait 30 idle"), "");
  Json t = tree();
  const Json* host = topLevel(t, "KXFileManager");
  ASSERT_TRUE(host);
  const Json* status = topLevel(t, "ExtenStatusWClass");
  ASSERT_TRUE(status) << "the extension's hidden window exists while it is loaded";
  EXPECT_FALSE((*status)["visible"].boolean);
  const Json* list = kxtest::findClass((*host)["children"], "listbox");
  ASSERT_TRUE(list);
  std::vector<std::string> rows;
  for (const Json& i : (*list)["items"].items) rows.push_back(i.text);
  EXPECT_EQ(rows, (std::vector<std::string>{"[..]", "readme.txt", "two words.zip"}));

  ASSERT_EQ(kxauto("key " + handle(*host) + " Alt+K"), "");
  ASSERT_EQ(kxauto("idle"), "");
  // A fresh tree is needed for the popup. The earlier `t` is left untouched because `host` still
  // points into it.
  Json opened = tree();
  const Json* popup = topLevel(opened, "#32768");
  ASSERT_TRUE(popup) << "Alt+K opens the Kestrix menu";
  ASSERT_TRUE((*popup)["visible"].boolean);
  std::string windowPng = dir + "/host.png", popupPng = dir + "/popup.png";
  ASSERT_EQ(kxauto("shot " + handle(*host) + " " + windowPng), "");
  ASSERT_EQ(kxauto("shot " + handle(*popup) + " " + popupPng), "");
  std::string shot = fs::path(kxtest::kBin).parent_path().string() + "/fm-extension-menu.png";
  EXPECT_TRUE(Compose(windowPng, *host, popupPng, *popup, shot)) << shot;
  // Down twice passes the separator: the third line is the calculator, picked with Enter.
  ASSERT_EQ(kxauto("key " + handle(*popup) + " Down Down Enter"), "");
  ASSERT_EQ(kxauto("idle"), "");
  Json picked;
  const Json* dialog = waitForWindow("Archive Size Calculator", picked);
  ASSERT_TRUE(dialog) << "the menu's third item opens the calculator";
  for (const Json& c : (*dialog)["children"].items) {
    if (c["id"].asInt() == 201) {
      EXPECT_EQ(c["text"].text, "0") << "nothing is selected";
    }
  }
  ASSERT_EQ(kxauto("key " + handle(*dialog) + " Enter"), "");
}

TEST_F(HostOnDisplay, TheWindowlessCalculatorCountsTheGivenPathsWhole) {
  std::string spaced = data + "/a 'quoted' %1 name.txt";
  std::ofstream(spaced) << "12345";
  std::ofstream(data + "/b") << "1234567";
  // One path is absolute, with blanks, quotes and a %1 in it, and the other is relative. Splitting
  // the first at its blanks would change the count of 2.
  pid_t host = launchHost({"--extension", kBinExtension, "--item", "15", "--", spaced, "b"});
  ASSERT_EQ(kxauto("--wait 30 idle"), "");
  Json t;
  const Json* dialog = waitForWindow("Archive Size Calculator", t);
  ASSERT_TRUE(dialog);
  std::map<int, std::string> fields;
  for (const Json& c : (*dialog)["children"].items) fields[c["id"].asInt()] = c["text"].text;
  // The files hold 5 and 7 bytes, so the total is 12 and the estimate half of that, 6.
  EXPECT_EQ(fields[201], "2");
  EXPECT_EQ(fields[202], "12 bytes");
  EXPECT_EQ(fields[203], "6 bytes");
  EXPECT_FALSE((*topLevel(t, "KXFileManager"))["visible"].boolean) << "windowless: the host stays hidden";
  ASSERT_EQ(kxauto("key " + handle(*dialog) + " Enter"), "");
  // Closing the dialog must be enough to end the windowless host, with no further command.
  EXPECT_EQ(waitExit(host, 30), 0);
}

TEST_F(HostOnDisplay, RunStartsTheRegisteredProgramAndASecondRunFindsIt) {
  // The program registers itself at start; then it is gone and only the registration stays.
  start({});
  pid_t registering = pids.back();
  // SIGKILL gives the program no chance to clean up, so what it registered at start stays. Waiting
  // for the exit makes sure it is gone before the copies are counted.
  kill(registering, SIGKILL);
  waitExit(registering, 10);
  ASSERT_TRUE(programCopies().empty());
  // The directory serves below as the sign that the newly started copy got as far as its frame, so
  // the one left by the killed copy must go first.
  fs::remove_all(program + "/KX5TEMP");

  ASSERT_EQ(waitExit(launchHost({"--extension", kBinExtension, "--item", "25"}, false), 30), 0);
  std::vector<pid_t> copies;
  // The host may end before the program it started shows up, so the copies are polled for up to
  // 400 times 50 ms, about 20 seconds.
  for (int i = 0; i < 400 && copies.empty(); ++i, std::this_thread::sleep_for(std::chrono::milliseconds(50)))
    copies = programCopies();
  ASSERT_EQ(copies.size(), 1u) << "Run started the program";
  pid_t first = copies[0];
  for (int i = 0; i < 400 && !fs::exists(program + "/KX5TEMP"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(program + "/KX5TEMP")) << "the started copy made its frame";

  ASSERT_EQ(waitExit(launchHost({"--extension", kBinExtension, "--item", "30"}, false), 30), 0);
  bool secondSeen = false, secondGone = false;
  // The second copy may live only briefly, hence the short 10 ms step. A single copy counts as
  // "gone" only after two were seen; before that it just means that the second has not started
  // yet.
  for (int i = 0; i < 2000 && !secondGone; ++i) {
    copies = programCopies();
    if (copies.size() > 1) secondSeen = true;
    else if (secondSeen) secondGone = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(secondSeen) << "the second Run started a copy";
  EXPECT_TRUE(secondGone) << "the second copy found the first and ended";
  // Comparing process ids shows that the copy left is the first one, not the second in its place.
  EXPECT_EQ(programCopies(), std::vector<pid_t>{first});
}

}  // namespace
