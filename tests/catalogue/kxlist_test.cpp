// The kxlist tool against the reader it wraps.
#include <gtest/gtest.h>

#include <string>

#include "kx52/catalogue/zip_reader.h"
#include "tests/catalogue/zip_fixtures.h"

namespace {

using fixtures::TempDir;

const std::string kKxlist = KX_BIN_DIR "/kxlist";

struct Outcome {
  int status;
  std::string out, err;
};

// Both streams go to files in the test's directory, and each run replaces those of the run before.
// The value from Run is a wait status, so WEXITSTATUS is needed to get the exit code.
Outcome RunKxlist(const TempDir& dir, const std::string& arguments) {
  int status = fixtures::Run(dir.path(), kKxlist + " " + arguments + " > out.txt 2> err.txt");
  return {WEXITSTATUS(status), fixtures::ReadFile(dir / "out.txt"), fixtures::ReadFile(dir / "err.txt")};
}

// Expected output, made by calling the ZIP reader in this process with an output file sink and the
// same mask.
std::string Listing(const std::string& archive, const std::string& mask) {
  fixtures::Recording r;
  CatalogueSink sink = fixtures::RecordingSink(r, SinkKind::OutputFile);
  ReadZipCatalogueFile(archive, sink, mask);
  return r.listing;
}

TEST(Kxlist, PrintsTheListingOfZipAndArjArchives) {
  TempDir dir;
  ASSERT_EQ(fixtures::Run(dir.path(), "python3 " KX_SOURCE_DIR "/tests/catalogue/make_zip.py comments c.zip && "
                                      "printf 'arj member' > Note.TXT && arj a -y n.arj Note.TXT > /dev/null"),
            0);
  for (const char* mask : {"*.*", "*.txt", "*.dat"}) {
    // The single quotes keep the shell from expanding the mask against files in the directory.
    Outcome o = RunKxlist(dir, std::string("c.zip '") + mask + "'");
    EXPECT_EQ(o.status, 0) << mask;
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(o.out.empty());
    EXPECT_TRUE(o.out == Listing(dir / "c.zip", mask)) << mask;
  }
  // Leaving the mask out must give the same text as *.*.
  EXPECT_EQ(RunKxlist(dir, "c.zip").out, Listing(dir / "c.zip", "*.*"));
  Outcome arj = RunKxlist(dir, "n.arj");
  EXPECT_EQ(arj.status, 0);
  // The size 10 is the length of "arj member", which printf writes without a newline.
  EXPECT_EQ(arj.out.rfind("note.txt\tNote.TXT\t10\t", 0), 0u) << arj.out;
  EXPECT_EQ(arj.out.substr(arj.out.size() - 2), "\r\n");
}

TEST(Kxlist, FailuresGoToStandardErrorWithStatusOne) {
  TempDir dir;
  fixtures::WriteFile(dir / "bad.zip", std::string(300, 'x'));
  struct Case {
    std::string arguments;
    std::string err;
    int status;
  };
  // A failed read exits with 1 and a missing argument with 2. In these cases standard output stays
  // empty.
  const Case cases[] = {
      {"bad.zip", "Caution! bad.zip may be damaged,or a multiple volume.\nYou may need to repair it.\n", 1},
      {"missing.zip", "kxlist: missing.zip: no such file\n", 1},
      {"", "usage: kxlist ARCHIVE [MASK]\n", 2},
  };
  for (const Case& c : cases) {
    Outcome o = RunKxlist(dir, c.arguments);
    EXPECT_EQ(o.status, c.status) << c.arguments;
    EXPECT_EQ(o.err, c.err) << c.arguments;
    EXPECT_EQ(o.out, "") << c.arguments;
  }
}

}  // namespace
