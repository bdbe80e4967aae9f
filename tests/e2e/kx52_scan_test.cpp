// Virus scanning and Program Manager items on the real program under Xvfb. A directory scan runs
// clamscan (with a signature database made here from the EICAR test file) through the launcher in a
// terminal window; the terminal here records what the window shows and answers its key. New Group
// and New Item are filled in through the automation interface and saved as pictures beside the build.
#include <sys/stat.h>

#include "tests/e2e/kx52_program.h"

namespace kxtest {
namespace {

const char kEicar[] = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Kx52Scan : public Kx52Program {
 protected:
  void SetUp() override {
    Kx52Program::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    work = data + "/Scan Me";
    std::filesystem::create_directories(work + "/sub");
    std::ofstream(work + "/sub/eicar.com") << kEicar;
    int status = 0;
    std::string out = shell("sigtool --md5 '" + work + "/sub/eicar.com' > '" + dir + "/test.hdb'", &status);
    ASSERT_EQ(status, 0) << out;
    transcript = dir + "/transcript";
    // -T TITLE -e PROGRAM ARGS...: the window's text goes to the transcript, a key is at hand.
    std::string terminal = dir + "/terminal";
    std::ofstream(terminal) << "#!/bin/sh\nshift 3\nprintf k | \"$@\" > '" << transcript << ".part' 2>&1\nmv '"
                            << transcript << ".part' '" << transcript << "'\n";
    ASSERT_EQ(chmod(terminal.c_str(), 0755), 0);
    setenv("KX_TERMINAL", terminal.c_str(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) setenv(name, (dir + "/" + name).c_str(), 1);
    std::ofstream(program + "/kx52.ini") << "[Defaults]\nWorking Directory=" << dosPath(work)
                                         << "\n[Utilities]\nVirus Detector=clamscan -r -d " << dir << "/test.hdb\n";
    std::filesystem::copy_file(kBin + "/KX5DLL.DLL", program + "/KX5DLL.DLL");
    start({});
    frame = frameHandle(tree());
  }
  void TearDown() override {
    for (const char* name : {"KX_TERMINAL", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) unsetenv(name);
    Kx52Program::TearDown();
  }
  std::string work, transcript, frame;
};

TEST_F(Kx52Scan, ADirectoryScansTranscriptNamesTheInfectedFileAndWaitsForAKey) {
  Json drive = openDialog(frame, "981", "Virus Detection Check");
  EXPECT_EQ(kxauto("shot " + HandleOf(&drive) + " '" + kBin + "/../desk30-scan-drive.png'"), "");
  ASSERT_EQ(kxauto("key " + HandleOf(&drive) + " Esc"), "");
  ASSERT_EQ(kxauto("idle"), "");
  EXPECT_FALSE(std::filesystem::exists(transcript)) << "Cancel scans nothing";
  ASSERT_EQ(kxauto("command " + frame + " 982"), "");
  for (int i = 0; i < 600 && !std::filesystem::exists(transcript); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string shown = ReadAll(transcript);
  EXPECT_NE(shown.find(work + "/sub/eicar.com: eicar.com.UNOFFICIAL FOUND"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Infected files: 1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("clamscan: infected files found.\nPress a key to close this window."), std::string::npos)
      << shown;
  // The program waits for the window and then is free again: a second scan runs.
  for (int i = 0; i < 200 && std::filesystem::exists(program + "/KX5TEMP/cmndargs"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(std::filesystem::exists(program + "/KX5TEMP/cmndargs"));
  std::filesystem::remove(transcript);
  ASSERT_EQ(kxauto("command " + frame + " 982"), "");
  for (int i = 0; i < 600 && !std::filesystem::exists(transcript); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(ReadAll(transcript).find("infected files found"), std::string::npos);
}

TEST_F(Kx52Scan, NewGroupAndNewItemFilledInPutTheProgramOnTheMenu) {
  Json group = openDialog(frame, "1027", "Create A New Group Window");
  ASSERT_EQ(kxauto("key " + HandleOf(ItemOf(group, 361)) + " 'Archive Tools'"), "");
  ASSERT_EQ(kxauto("key " + HandleOf(ItemOf(group, 362)) + " 'C:\\WINDOWS\\ARCTOOLS.GRP'"), "");
  ASSERT_EQ(kxauto("idle"), "");
  EXPECT_EQ(kxauto("shot " + HandleOf(&group) + " '" + kBin + "/../desk30-new-group.png'"), "");
  ASSERT_EQ(kxauto("key " + HandleOf(&group) + " Enter"), "");
  ASSERT_EQ(kxauto("idle"), "");
  EXPECT_TRUE(std::filesystem::exists(dir + "/XDG_DATA_HOME/desktop-directories/kestrix-arctools.directory"));

  const std::string tool = work + "/Tool \"One\".sh";
  std::ofstream(tool) << "#!/bin/sh\n";
  ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
  Json item = openDialog(frame, "1026", "Add Item To A Group");
  ASSERT_EQ(kxauto("key " + HandleOf(ItemOf(item, 359)) + " '" + dosPath(tool) + "'"), "");
  ASSERT_EQ(kxauto("key " + HandleOf(ItemOf(item, 360)) + " 'Tool One'"), "");
  ASSERT_EQ(kxauto("idle"), "");
  EXPECT_EQ(kxauto("shot " + HandleOf(&item) + " '" + kBin + "/../desk30-new-item.png'"), "");
  ASSERT_EQ(kxauto("key " + HandleOf(&item) + " Enter"), "");
  ASSERT_EQ(kxauto("idle"), "");
  std::string entry = ReadAll(dir + "/XDG_DATA_HOME/applications/kestrix-arctools-tool-one.desktop");
  EXPECT_NE(entry.find("Exec=\"" + work + "/Tool \\\\\"One\\\\\".sh\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Categories=X-kestrix-arctools;\n"), std::string::npos) << entry;
}

}  // namespace
}  // namespace kxtest
