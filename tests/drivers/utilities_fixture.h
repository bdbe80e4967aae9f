// The archive utilities with the real engines, launcher and stand-ins and the host arj, arc and
// lha: trees of files made here, archived by the real tools, and read back by them. Shown runs go
// to a "terminal" that types the answers of answers.txt into the program it starts.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "kx52/windows/directory_pane.h"
#include "tests/drivers/real_engines_fixture.h"

namespace fixtures {

// Files under a directory by their relative names, with their bytes.
using Tree = std::map<std::string, std::string>;

class Utilities : public RealEngines {
 protected:
  void SetUp() override {
    RealEngines::SetUp();
    InstallRealPrograms({"zip2exe", "zip2exe.sfx", "pkzipfix"});
    WriteFile(root / "terminal", "#!/bin/sh\nwhile [ \"$1\" != -e ]; do shift; done\nshift\nexec \"$@\" < '" +
                                     (root / "answers.txt").string() + "'\n");
    ASSERT_EQ(chmod((root / "terminal").c_str(), 0755), 0);
    setenv("KX_TERMINAL", (root / "terminal").c_str(), 1);
    if (!getenv("DISPLAY")) setenv("DISPLAY", ":kx-none", 1);  // the launcher looks for one before a shown run
    Paths.arcProgram = "arc";
    Paths.lzhProgram = "lha";
    ConfirmFlags = 0;
  }

  void Answers(const std::string& text) { WriteFile(root / "answers.txt", text); }

  void MakeTree(const std::filesystem::path& dir, const Tree& tree) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : tree) WriteFile(dir / name, bytes);
  }

  static Tree TreeOf(const std::filesystem::path& dir) {
    Tree tree;
    if (!std::filesystem::exists(dir)) return tree;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
      if (e.is_regular_file()) tree[e.path().lexically_relative(dir).string()] = Read(e.path());
    return tree;
  }

  // What the real unzip or arj extracts from an archive, with paths.
  Tree Unpacked(const std::filesystem::path& archive, bool arj) {
    std::filesystem::path out = root / "unpacked";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    Shell(arj ? "cd '" + out.string() + "' && /usr/bin/arj x '" + archive.string() + "' -y > /dev/null"
              : "unzip -qq '" + archive.string() + "' -d '" + out.string() + "'");
    return TreeOf(out);
  }

  // An untitled window on C:\WORK whose directory pane has the file `name` (and nothing else)
  // selected and the focus.
  HWND SelectInDirectoryPane(const std::vector<std::string>& names) {
    if (!window) window = Open("");
    WindowSlot& slot = SlotOf(window);
    RefreshDirectoryPane(static_cast<int>(&slot - WindowTable.data()));
    SendMessage(slot.directoryList, LB_SETSEL, FALSE, -1);
    for (const std::string& name : names) {
      int index = StoredRowIndex(slot.directoryList, name);
      EXPECT_GE(index, 0) << name;
      SendMessage(slot.directoryList, LB_SETSEL, TRUE, index);
    }
    slot.focusList = slot.directoryList;
    return window;
  }

  // The command, with the next message box answered `answer` when one is given.
  void Command(int id, int answer = 0) {
    KxTestClearMessageBoxes();
    if (answer) KxTestQueueMessageBoxAnswer(answer);
    std::filesystem::remove(root / "argv");
    std::filesystem::remove(temp / "kxkbdtrp.log");
    SendMessage(frameWindow, WM_COMMAND, id, 0);
    KxTestRunUntilIdle();
  }

  std::string Log() const { return Read(temp / "kxkbdtrp.log"); }
  // Whether the last command started the launcher: every run makes its log anew.
  bool LauncherStarted() const { return std::filesystem::exists(temp / "kxkbdtrp.log"); }

  HWND window = 0;
};

}  // namespace fixtures
