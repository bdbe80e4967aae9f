// New Group and New Item through the real KX5DLL.DLL, and Install and Remove of the File Manager
// extension, on the headless back end. Menu files are checked by desktop-file-validate, and Exec
// lines are read back by the Desktop Entry rules, written here from the rules themselves.
#include "kx52/integration/program_items.h"
#include "progman/desktop_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>

#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "tests/windows/archive_frame_fixture.h"
#include "tools/kxfilemanager/desktop_actions.h"
#include "tools/kxfilemanager/dropins.h"

namespace {

constexpr WPARAM kNewItem = 1026, kNewGroup = 1027, kInstall = 1032, kRemove = 1033;

// The key-file string rules: \s \n \t \r \\.
std::string Unescape(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    char c = value[++i];
    out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return out;
}

// The Exec rules: arguments split at blanks, double quotes group with \" \` \$ \\ escaped inside,
// "%%" a percent sign. An unquoted reserved character or a lone '%' fails the parse.
bool ParseExec(const std::string& value, std::vector<std::string>& args) {
  // Two layers are undone in turn, the key file's escapes first and then the quoting. A dollar
  // sign is stored as \\$ inside quotes: the first layer leaves \$, the second $.
  std::string line = Unescape(value);
  args.clear();
  std::string word;
  // Kept apart from `word` so that an empty pair of quotes still counts as an argument.
  bool inWord = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '%') {
      // A field code such as %f fails here, so a name with "%f" in it passes only if its percent
      // sign was doubled.
      if (i + 1 == line.size() || line[i + 1] != '%') return false;
      word += '%';
      ++i;
      inWord = true;
    } else if (c == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        // Steps over the backslash, and the escaped character is added below without being taken
        // for the closing quote. Before other characters a backslash stays in the word.
        if (line[i] == '\\' && i + 1 < line.size() && std::string("\"`$\\").find(line[i + 1]) != std::string::npos) ++i;
        else if (line[i] == '%') {
          if (i + 1 == line.size() || line[i + 1] != '%') return false;
          ++i;
        }
        word += line[i];
      }
      // The line ended before the closing quote.
      if (i == line.size()) return false;
      inWord = true;
    } else if (c == ' ') {
      // A run of blanks yields no empty arguments, because only the first blank finds a word open.
      if (inWord) args.push_back(word);
      word.clear();
      inWord = false;
    } else if (std::string("\t\n'\\><~|&;$*?#()`").find(c) != std::string::npos) {
      return false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) args.push_back(word);
  return true;
}

// Returns the bytes unchanged, for exact comparison; a file that can't be opened reads as an empty
// string.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits at the first '=', so a value may hold more of them. Group headers are passed over, and a
// key that comes twice keeps its last value.
std::map<std::string, std::string> Keys(const std::filesystem::path& file) {
  std::map<std::string, std::string> keys;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

class ProgramItems : public fixtures::ArchiveFrame {
 protected:
  void SetUp() override {
    ArchiveFrame::SetUp();
    // The blank in the folder's name puts the program's own paths through the quoting rules too.
    program = root / "c" / "KX 52";
    std::filesystem::create_directories(program);
    std::filesystem::copy_file(std::string(KX_BIN_DIR) + "/KX5DLL.DLL", program / "KX5DLL.DLL");
    SetField(Paths.programDirectory, "C:\\KX 52");
    data = root / "data";
    config = root / "config";
    // Items and menus are written under the test's root instead of the desktop of whoever runs it.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }

  // Fills the dialog of `command` (field id, text) and presses OK; the texts it opened with.
  fixtures::DialogSeen Answer(WPARAM command, const std::vector<std::pair<int, std::string>>& fields) {
    // The command's SendMessage does not return while the dialog is open, so the fields are filled
    // by the second function, called with the dialog's window.
    return WhileDialog([&] { SendMessage(frameWindow, WM_COMMAND, command, 0); },
                       [&](HWND dialog) {
                         for (const auto& [id, text] : fields) SetDlgItemText(dialog, id, text.c_str());
                         PressOk(dialog);
                       });
  }

  std::vector<std::filesystem::path> Items() const {
    std::vector<std::filesystem::path> items;
    // The folder does not exist until the first item is written; that counts as no items.
    if (std::filesystem::exists(data / "applications"))
      for (const auto& e : std::filesystem::directory_iterator(data / "applications"))
        if (e.path().extension() == ".desktop") items.push_back(e.path());
    // Directory order is unspecified; sorting keeps the results the same from run to run.
    std::sort(items.begin(), items.end());
    return items;
  }

  // desktop-file-validate's complaints; empty when the file is valid. The one hint allowed is that
  // a group's own category is no main category: that keeps its items out of the desktop's menus.
  static std::string Validate(const std::filesystem::path& file) {
    std::string command = "desktop-file-validate '" + file.string() + "' 2>&1", out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[1024];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) {
      std::string line = buffer;
      // Only a line with both phrases is dropped, so other hints are still returned as complaints.
      if (line.find(": hint: ") == std::string::npos || line.find("registered main category") == std::string::npos)
        out += line;
    }
    // The tool's exit status must be 0 as well. A pipe that did not open counts as -1 and fails.
    EXPECT_EQ(pipe ? pclose(pipe) : -1, 0) << out;
    return out;
  }

  std::filesystem::path program, data, config;
};

TEST_F(ProgramItems, EveryFileNameArrivesAsExactlyItsPathAndRunsNothingElse) {
  struct Case {
    const char* name;
    bool executable;
    const char* icon;  // empty: the file itself
  };
  // Names full of characters that a shell or the Exec rules treat specially. Picture.PNG shows an
  // image as its own icon.
  const Case cases[] = {
      {"Plain", true, "application-x-executable"},
      {"two words.sh", true, "application-x-executable"},
      {"a \"b\" $HOME `id` ;x& |y.sh", true, "application-x-executable"},
      {"100% %f %U.sh", true, "application-x-executable"},
      {"quote 'q' *?#()<>~=.sh", true, "application-x-executable"},
      {"tab\tand.sh", true, "application-x-executable"},
      {"Picture.PNG", false, ""},
      {"Notes.TXT", false, "application-x-executable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path file = root / "c" / "WORK" / "Apps" / c.name;
    WriteFile(file, "#!/bin/sh\n");
    // The mode decides how the item starts the file: with the execute bit it is run directly,
    // without it it is handed to xdg-open.
    ASSERT_EQ(chmod(file.c_str(), c.executable ? 0755 : 0644), 0);
    // Leaves the new item as the only one, whichever file name it is given.
    for (const auto& item : Items()) std::filesystem::remove(item);
    std::string dos = std::string("C:\\work\\apps\\") + c.name;  // the disk's spelling is taken
    Answer(kNewItem, {{359, dos}, {360, std::string("Item ") + c.name}});
    EXPECT_TRUE(KxTestMessageBoxes().empty()) << BoxTexts()[0];
    std::vector<std::filesystem::path> items = Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(Validate(items[0]), "");
    std::map<std::string, std::string> keys = Keys(items[0]);
    std::vector<std::string> args;
    ASSERT_TRUE(ParseExec(keys["Exec"], args)) << keys["Exec"];
    std::vector<std::string> expected = {file.string()};
    if (!c.executable) expected.insert(expected.begin(), "xdg-open");
    // Comparing the whole list shows that the name arrived as a single argument, not split at its
    // blanks, and with nothing added.
    EXPECT_EQ(args, expected) << keys["Exec"];
    EXPECT_EQ(Unescape(keys["Name"]), std::string("Item ") + c.name);
    EXPECT_EQ(keys["Icon"], *c.icon ? c.icon : file.string()) << "a program is not its own icon";
  }
}

// What a DOS path or a one-line field cannot hold (a backslash or a line break in a name) still
// arrives whole through the Exec rules; what they cannot carry is refused.
TEST(DesktopEntryRules, AnyHostPathArrivesAsOneArgument) {
  const std::vector<std::string> paths = {
      "/home/u/back\\slash \\\" q",   "/home/u/new\nline\tand tab", "/x/$(id)`id`;rm -rf ~ &|<>",
      "/x/100%% %f %U %", "/x/\\s leading\\n",   "/x/=equals#hash",
  };
  for (const std::string& path : paths) {
    // The path goes in twice with a flag between, so one that swallowed or lost a boundary would
    // disturb its neighbours.
    std::optional<std::string> exec = kx5::ExecValue({path, "--flag", path});
    ASSERT_TRUE(exec) << path;
    EXPECT_EQ(exec->find('\n'), std::string::npos) << "one line of the file";
    std::vector<std::string> args;
    ASSERT_TRUE(ParseExec(*exec, args)) << *exec;
    EXPECT_EQ(args, (std::vector<std::string>{path, "--flag", path})) << *exec;
  }
  // An empty argument, a control character, and two bytes that never occur in UTF-8.
  for (const std::string& bad : {std::string(), std::string("/x/bell\a"), std::string("/x/\xff\xfe")})
    EXPECT_FALSE(kx5::ExecValue({bad})) << bad;
  // The leading blank becomes \s, the backslash is doubled, the line break becomes \n and the
  // control character is replaced by a blank.
  EXPECT_EQ(kx5::EscapeValue(" lead\\\n\x01"), "\\slead\\\\\\n ");
}

TEST_F(ProgramItems, TheDialogOffersTheSelectedFileAsTheDiskSpellsIt) {
  WriteFile(Work("Tool Box.sh"), "#!/bin/sh\n");
  HWND window = Open("");
  ASSERT_NE(window, 0);
  HWND list = SlotOf(window).directoryList;
  int row = StoredRowIndex(list, "Tool Box.sh");
  ASSERT_GE(row, 0);
  // The dialog takes its command from this selection, so the row has to be selected before the
  // menu command is sent.
  SendMessage(list, LB_SETSEL, TRUE, row);
  fixtures::DialogSeen seen = WhileDialog([&] { SendMessage(frameWindow, WM_COMMAND, kNewItem, 0); },
                                          [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(seen.caption, "Add Item To A Group");
  EXPECT_EQ(seen.Text(359), "C:\\WORK\\Tool Box.sh");
  EXPECT_TRUE(Items().empty()) << "Cancel adds nothing";
}

TEST_F(ProgramItems, ItemsGoToTheLastGroupMadeAndNoFileOfAnotherIsReplaced) {
  WriteFile(Work("run.sh"), "#!/bin/sh\n");
  ASSERT_EQ(chmod(Work("run.sh").c_str(), 0755), 0);
  // No group has been made yet and the description is empty, so both defaults are tested at once.
  Answer(kNewItem, {{359, "C:\\WORK\\run.sh"}, {360, ""}});
  std::vector<std::filesystem::path> items = Items();
  ASSERT_EQ(items.size(), 1u) << "without a group an item goes to the Kestrix group";
  EXPECT_EQ(Keys(items[0])["Categories"], "X-kestrix-kestrix;");
  EXPECT_EQ(Keys(items[0])["Name"], "run.sh") << "an item without a description is named after its file";
  EXPECT_EQ(Validate(data / "desktop-directories" / "kestrix-kestrix.directory"), "");

  // Another program's files where the group's would go.
  const std::string foreign = "[Desktop Entry]\nType=Directory\nName=Not ours\n";
  // Put there before the group is made, so that its natural name is already taken.
  WriteFile(data / "desktop-directories" / "kestrix-tools.directory", foreign);
  // The file's name comes from TOOLS.GRP, not from the label: kestrix-tools is taken, so the group
  // becomes kestrix-tools-2. The backslash in the label tests the escaping of Name.
  Answer(kNewGroup, {{361, "My \\ Tools"}, {362, "C:\\WINDOWS\\TOOLS.GRP"}});
  EXPECT_EQ(Read(data / "desktop-directories" / "kestrix-tools.directory"), foreign);
  std::filesystem::path directory = data / "desktop-directories" / "kestrix-tools-2.directory";
  ASSERT_TRUE(std::filesystem::exists(directory));
  EXPECT_EQ(Validate(directory), "");
  EXPECT_EQ(Unescape(Keys(directory)["Name"]), "My \\ Tools");
  // The menu ties the group together: it names the directory file for the label and the category
  // by which items join.
  std::string menu = Read(config / "menus" / "applications-merged" / "kestrix-tools-2.menu");
  EXPECT_NE(menu.find("<Directory>kestrix-tools-2.directory</Directory>"), std::string::npos) << menu;
  EXPECT_NE(menu.find("<Category>X-kestrix-tools-2</Category>"), std::string::npos) << menu;
  // Runs only where xmllint is installed.
  if (system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(system(("xmllint --noout '" + (config / "menus/applications-merged/kestrix-tools-2.menu").string() +
                      "'").c_str()), 0);
  }

  Answer(kNewItem, {{359, "C:\\WORK\\run.sh"}, {360, "Runner"}});
  // Without the flag the loop would pass when no item named Runner had been written.
  bool found = false;
  for (const auto& item : Items())
    if (Keys(item)["Name"] == "Runner") {
      found = true;
      EXPECT_EQ(Keys(item)["Categories"], "X-kestrix-tools-2;");
    }
  EXPECT_TRUE(found);

  // Making the same group again rewrites our own files and takes no new name.
  Answer(kNewGroup, {{361, "Tools"}, {362, "tools.grp"}});
  EXPECT_EQ(Unescape(Keys(directory)["Name"]), "Tools");
  EXPECT_FALSE(std::filesystem::exists(data / "desktop-directories" / "kestrix-tools-3.directory"));
}

TEST_F(ProgramItems, ACommandLineKeepsItsWordsAndItsDosPathsBecomeHostPaths) {
  WriteFile(Work("My Notes.txt"), "notes\n");
  WriteFile(Work("editor"), "not the host editor\n");  // a bare word is a command, not this file
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"editor --new \"C:\\WORK\\My Notes.txt\"", {"editor", "--new", Work("My Notes.txt").string()}},
      {"C:\\WORK\\My Notes.txt", {"xdg-open", Work("My Notes.txt").string()}},
  };
  for (const auto& [command, expected] : cases) {
    // Each case is then judged by the one item it makes.
    for (const auto& item : Items()) std::filesystem::remove(item);
    Answer(kNewItem, {{359, command}, {360, "Notes"}});
    std::vector<std::filesystem::path> items = Items();
    ASSERT_EQ(items.size(), 1u) << command;
    std::vector<std::string> args;
    ASSERT_TRUE(ParseExec(Keys(items[0])["Exec"], args));
    EXPECT_EQ(args, expected) << command;
  }
}

TEST_F(ProgramItems, WhatCannotBeWrittenIsSaid) {
  // Nothing typed, and a drive letter that is not mapped. Each must give one box with its reason
  // and leave no item.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "no program was named"},
      {"Q:\\NOWHERE\\X.EXE", "Q:\\NOWHERE\\X.EXE is not on any drive"},
  };
  for (const auto& [command, why] : cases) {
    KxTestClearMessageBoxes();
    Answer(kNewItem, {{359, command}, {360, "x"}});
    std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1u) << command;
    EXPECT_NE(boxes[0].find(why), std::string::npos) << boxes[0];
  }
  EXPECT_TRUE(Items().empty());
  // New Group works through this library, so with it gone the message has to name it.
  std::filesystem::remove(program / "KX5DLL.DLL");
  KxTestClearMessageBoxes();
  Answer(kNewGroup, {{361, "G"}, {362, "g"}});
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_NE(BoxTexts()[0].find("KX5DLL.DLL"), std::string::npos) << BoxTexts()[0];
}

TEST_F(ProgramItems, InstallTwiceLeavesOneAddonsEntryAndRemoveDeletesIt) {
  // Counts the extension's lines in every file called winfile.ini in whatever case, so a second
  // file with other capitals would show up as well.
  auto addonsLines = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(root)) {
      std::string name = e.path().filename().string();
      std::transform(name.begin(), name.end(), name.begin(), ::tolower);
      if (name != "winfile.ini") continue;
      std::ifstream in(e.path());
      for (std::string line; std::getline(in, line);) n += line.rfind("Kestrix Extension=", 0) == 0;
    }
    return n;
  };
  // The second run must replace the entry and not add another.
  SendMessage(frameWindow, WM_COMMAND, kInstall, 0);
  SendMessage(frameWindow, WM_COMMAND, kInstall, 0);
  EXPECT_EQ(addonsLines(), 1);
  EXPECT_EQ(ReadFileManagerExtension(), "C:\\KX 52\\KX52FM.DLL");
  for (const std::string& file : kxfm::DropInFiles()) {
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    // The drop-ins are used from the host's side, so they hold the host path, while the ini entry
    // above holds the DOS path.
    EXPECT_NE(Read(file).find((program / "kxfilemanager").string()), std::string::npos) << file;
  }
  // The desktop actions come with it, naming the program directory's programs.
  for (const std::string& file : kxfm::DesktopActionFiles()) {
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    // An action calls either kxaction or kx52 itself. In the second form the quote closes the
    // quoted program path, and %f stays outside it as the desktop's file argument.
    EXPECT_TRUE(Read(file).find((program / "kxaction").string()) != std::string::npos ||
                Read(file).find((program / "kx52").string() + "\" %f") != std::string::npos)
        << file;
  }
  EXPECT_TRUE(KxTestMessageBoxes().empty());
  SendMessage(frameWindow, WM_COMMAND, kRemove, 0);
  EXPECT_EQ(addonsLines(), 0);
  EXPECT_EQ(ReadFileManagerExtension(), "");
  for (const std::string& file : kxfm::DropInFiles()) EXPECT_FALSE(std::filesystem::exists(file)) << file;
  for (const std::string& file : kxfm::DesktopActionFiles()) EXPECT_FALSE(std::filesystem::exists(file)) << file;
  SendMessage(frameWindow, WM_COMMAND, kRemove, 0);
  EXPECT_TRUE(KxTestMessageBoxes().empty()) << "removing what is not installed changes nothing";

  // A file of the user's under one of the actions' names is kept, and Install says so.
  const std::string foreign = kxfm::DesktopActionFiles().front();
  // The Remove above may have left no folder, and opening a stream does not create one.
  std::filesystem::create_directories(std::filesystem::path(foreign).parent_path());
  std::ofstream(foreign) << "the user's\n";
  SendMessage(frameWindow, WM_COMMAND, kInstall, 0);
  // No box was raised up to here, so the one counted is about this file.
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_NE(KxTestMessageBoxes()[0].text.find(foreign + " was not written by Kestrix"), std::string::npos)
      << KxTestMessageBoxes()[0].text;
  SendMessage(frameWindow, WM_COMMAND, kRemove, 0);
  // Neither command may touch the file: Install left the text alone and Remove did not delete it,
  // though it stands under one of its own names.
  EXPECT_EQ(Read(foreign), "the user's\n");
}

}  // namespace
