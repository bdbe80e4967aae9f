// kxlist tells ARJ from ZIP by what a file holds, not by its name.
#include "kx52/catalogue/arj_reader.h"

#include "platform/dos.h"
#include "tests/catalogue/arj_fixture.h"

namespace {

using namespace arjtest;

class ArjKxlist : public ArjTest {
 protected:
  // Standard error is dropped inside the subshell, so the text returned is standard output alone;
  // status is filled in by Shell.
  std::string Kxlist(const fs::path& archive, int& status) {
    return Shell(std::string("(" KX_BIN_DIR "/kxlist '") + archive.string() + "' 2>/dev/null)", &status);
  }
  // The order of the redirections matters: 2>&1 first points standard error at the captured
  // output, then >/dev/null sends standard output away. Swapped, both streams would be discarded.
  std::string Errors(const fs::path& archive) {
    return Shell(std::string("(" KX_BIN_DIR "/kxlist '") + archive.string() + "' 2>&1 >/dev/null)");
  }
};

TEST_F(ArjKxlist, ReadsArchivesByTheirContent) {
  File("Member.TXT", "listed by content");
  const fs::path arj = Archive("t.arj");
  Arj("a '" + arj.string() + "' Member.TXT");
  Run("cd '" + src_.string() + "' && zip -q '" + Archive("z.zip").string() + "' Member.TXT");
  // Each archive gets a copy under the other format's extension, so a choice made by name would
  // give the wrong answer for both.
  fs::copy_file(arj, Archive("arj-named.zip"));
  fs::copy_file(Archive("z.zip"), Archive("zip-named.arj"));
  std::vector<unsigned char> damaged = ReadBytes(arj);
  Cut(damaged, 10);
  WriteBytes(Archive("cut.arj.zip"), damaged);

  struct Case {
    const char* file;
    bool arj;
    int status;
    std::string rowStart, error;
  };
  const std::vector<Case> cases = {
      {"t.arj", true, 0, "member.txt\tMember.TXT\t17\t17\t", ""},
      {"arj-named.zip", true, 0, "member.txt\tMember.TXT\t17\t17\t", ""},
      {"zip-named.arj", false, 0, "member.txt\tMember.TXT\t17\t17\t00%\t", ""},
      {"cut.arj.zip", true, 1, "", "This file appears to be a damaged or invalid ARJ file.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(IsArjArchive(HostPathToDos(Archive(c.file).string())), c.arj);
    int status = -1;
    const std::string out = Kxlist(Archive(c.file), status);
    EXPECT_EQ(status, c.status);
    // rfind with position 0 is a prefix test. The damaged case has an empty rowStart, which
    // matches whatever was printed.
    EXPECT_EQ(out.rfind(c.rowStart, 0), 0u) << out;
    EXPECT_EQ(Errors(Archive(c.file)), c.error);
  }
  // A path that does not exist and a path that is a directory both answer false.
  EXPECT_FALSE(IsArjArchive(HostPathToDos(Archive("absent.arj").string())));
  EXPECT_FALSE(IsArjArchive(HostPathToDos(root_.string())));
}

}  // namespace
