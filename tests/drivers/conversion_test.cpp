// Edit > Convert with the real engines and the host arj, arc and lha on archives made here: every
// file, path and dot-file arrives, a failing step leaves the source as it was, an existing target
// is not joined without asking, and an ARJ password travels as arj's -g, never in a process list.
#include "kx52/drivers/conversion.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

#include "kx52/core/messages.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/drivers/password_dialog.h"
#include "platform/testing.h"
#include "tests/drivers/utilities_fixture.h"
#include "tests/lzh_fixture.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Output;
using fixtures::Tree;

// Paths three levels deep, a dot-file in a directory, two files with one base name, a blank.
const Tree kTree{{"top.txt", "top\n"},          {"sub/deep/x y.txt", "deep\n"}, {"sub/.dotfile", "dot\n"},
                 {"a/readme.txt", "a readme\n"}, {"b/readme.txt", "b readme\n"}};
// Formats without directories.
const Tree kFlat{{"one.txt", "one\n"}, {"two.txt", "two two\n"}};

// Adds the directory a conversion unpacks into and a maker of source archives. The tests run a
// command by its id and judge it by the archives on disk, the message boxes and what remains in
// the temp directory.
class Convert : public fixtures::Utilities {
 protected:
  // The tests expect this directory to be empty after a success and gone after a failure. The name
  // must stay the one the conversion uses, or those checks would pass without looking at anything.
  fs::path Conversion() const { return temp / "tmp41720"; }

  // The source archive in C:\WORK, made by the real tool of its format.
  void MakeSource(const std::string& name, const Tree& tree, const std::string& password = "") {
    // The extension picks the tool and is compared in capitals, so a lower-case name would make no
    // archive. ARC and LZH store one.txt and two.txt whatever the tree argument holds, so callers
    // pass kFlat for them.
    MakeTree(root / "src", tree);
    // zip and arj add to an archive that is already there, so an old one would leave its members
    // in the new source.
    fs::remove(Work(name));
    std::string at = "cd '" + (root / "src").string() + "' && ";
    std::string ext = name.substr(name.rfind('.') + 1);
    // Naming the directory itself as "." takes in dot-files, which a shell wildcard would skip.
    // The password stands unquoted, so it must not contain a blank.
    if (ext == "ZIP" || ext == "EXE") Shell(at + "zip -q -r " + (password.empty() ? "" : "-P " + password + " ") + "'" + Work(name).string() + "' .");
    // The star is quoted so that it reaches arj, which with -r applies it in the subdirectories
    // too.
    if (ext == "ARJ") Shell(at + "/usr/bin/arj a -r " + (password.empty() ? "" : "-g" + password + " ") + "'" + Work(name).string() + "' '*' > /dev/null");
    if (ext == "ARC") Shell(at + "arc a '" + Work(name).string() + "' one.txt two.txt > /dev/null");
    if (ext == "LZH") kxtest::WriteLzh(Work(name), {{"one.txt", "one\n"}, {"two.txt", "two two\n"}});
  }
};

TEST_F(Convert, EveryFilePathAndDotFileArrives) {
  struct Case {
    int id;
    const char* source;
    const char* target;
    bool tree;
  };
  const Case cases[] = {{kConvertZipToArj, "OLD.ZIP", "OLD.ARJ", true},  {kConvertArjToZip, "OLD.ARJ", "OLD.ZIP", true},
                        {kConvertArcToArj, "OLD.ARC", "OLD.ARJ", false}, {kConvertArcToZip, "OLD.ARC", "OLD.ZIP", false},
                        {kConvertLzhToArj, "OLD.LZH", "OLD.ARJ", false}, {kConvertLzhToZip, "OLD.LZH", "OLD.ZIP", false},
                        {kConvertZipToZip2, "OLD.ZIP", "OLD.ZIP", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.source);
    // One round's target is another's source: the first round leaves both OLD.ZIP and OLD.ARJ, and
    // the second converts OLD.ARJ to OLD.ZIP. Clearing the four names keeps the question about an
    // existing target out of this test.
    for (const char* name : {"OLD.ZIP", "OLD.ARJ", "OLD.ARC", "OLD.LZH"}) fs::remove(Work(name));
    const Tree& tree = c.tree ? kTree : kFlat;
    MakeSource(c.source, tree);
    std::string before = Read(Work(c.source));
    SelectInDirectoryPane({c.source});
    Command(c.id);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << Log();
    std::string target = c.target;
    EXPECT_EQ(Unpacked(Work(target), target.ends_with(".ARJ")), tree) << Log();
    // For kConvertZipToZip2 source and target are the same OLD.ZIP, which the command writes anew,
    // so its bytes may differ from those read before.
    if (c.id != kConvertZipToZip2) {
      EXPECT_EQ(Read(Work(c.source)), before) << "the source stays as it was";
    }
    EXPECT_EQ(TreeOf(Conversion()), Tree{}) << "every file went into the new archive";
    EXPECT_GE(StoredRowIndex(SlotOf(window).directoryList, target), 0) << "the pane shows the new archive";
    for (const fs::path& p : fs::directory_iterator(Work("")))
      EXPECT_EQ(p.filename().string().find(".kx"), std::string::npos) << p;
  }
}

TEST_F(Convert, ASelfExtractingProgramGivesAZipAndStaysUnlessReplaced) {
  MakeSource("OLD.ZIP", kTree);
  // Putting the stub in front shifts the offsets stored in the ZIP, and zip -A adjusts them.
  // OLD.ZIP is removed afterwards, which leaves SFX.EXE as the source.
  Shell("cd '" + Work("").string() + "' && cat '" + std::string(KX_BIN_DIR) + "/zip2exe.sfx' OLD.ZIP > SFX.EXE && zip -q -A SFX.EXE && rm OLD.ZIP");
  std::string program = Read(Work("SFX.EXE"));
  SelectInDirectoryPane({"SFX.EXE"});
  Command(kConvertZipToArj);
  EXPECT_EQ(Unpacked(Work("SFX.ARJ"), true), kTree) << Log();
  EXPECT_EQ(Read(Work("SFX.EXE")), program);
  // The program is shown in the window when 1.x to 2.x replaces it by the new ZIP.
  window = Open("C:\\WORK\\SFX.EXE", KIND_ZIP);
  // The window must show the program's members at this point; otherwise the empty archiveFile
  // checked at the end would prove nothing.
  ASSERT_GE(StoredRowIndex(SlotOf(window).archiveList, "top.txt"), 0);
  SelectInDirectoryPane({"SFX.EXE"});
  Command(kConvertZipToZip2);
  EXPECT_EQ(Unpacked(Work("SFX.ZIP"), false), kTree) << Log();
  EXPECT_FALSE(fs::exists(Work("SFX.EXE")));
  EXPECT_EQ(SlotOf(window).archiveFile, "") << "the window no longer shows the program that is gone";
}

TEST_F(Convert, AFailingStepLeavesTheSourceAsItWas) {
  // The re-archiving fails: pkzip reports an error and writes nothing.
  Switches.usePkzip = true;
  WriteFile(program / "pkzip", "#!/bin/sh\necho refused >&2\nexit 3\n");
  for (int id : {kConvertZipToZip2, kConvertArjToZip}) {
    SCOPED_TRACE(id);
    std::string source = id == kConvertZipToZip2 ? "OLD.ZIP" : "OLD.ARJ";
    // In the second round OLD.ZIP is the target, and the first round's source of that name is
    // still there. Left in place it would raise the question about an existing target and break
    // the check that no ZIP was made.
    fs::remove(Work("OLD.ZIP"));
    MakeSource(source, kTree);
    std::string before = Read(Work(source));
    SelectInDirectoryPane({source});
    Command(id);
    EXPECT_EQ(Read(Work(source)), before) << "the source keeps its name and bytes";
    if (id == kConvertArjToZip) {
      EXPECT_FALSE(fs::exists(Work("OLD.ZIP")));
    }
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_FALSE(fs::exists(Conversion())) << "nothing is left in the temp directory";
    for (const fs::path& p : fs::directory_iterator(Work("")))
      EXPECT_EQ(p.filename().string().find(".kx"), std::string::npos) << p;
  }
  // The extraction fails: a damaged source converts nothing.
  Switches.usePkzip = false;
  // The first four bytes are the signature of a ZIP member header, but no valid header follows, so
  // the extraction step has to fail before anything is packed.
  WriteFile(Work("BAD.ZIP"), "PK\x03\x04 this is no archive");
  SelectInDirectoryPane({"BAD.ZIP"});
  Command(kConvertZipToArj);
  EXPECT_FALSE(fs::exists(Work("BAD.ARJ")));
  EXPECT_EQ(Read(Work("BAD.ZIP")), "PK\x03\x04 this is no archive");
  EXPECT_FALSE(fs::exists(Conversion()));
}

TEST_F(Convert, TheConversionDirectoryStartsEmptyAndNeverFollowsALink) {
  // Left from an earlier run: a stray file and a link to a directory outside.
  MakeTree(root / "outside", {{"keep.txt", "keep\n"}});
  MakeTree(Conversion(), {{"stray.txt", "old\n"}});
  // Emptying the directory must remove the link itself. A clean-up that went through it would
  // delete keep.txt outside, which the last check would notice. The comparison with kFlat shows in
  // turn that stray.txt was not packed.
  fs::create_directory_symlink(root / "outside", Conversion() / "link");
  MakeSource("OLD.ZIP", kFlat);
  SelectInDirectoryPane({"OLD.ZIP"});
  Command(kConvertZipToArj);
  EXPECT_EQ(Unpacked(Work("OLD.ARJ"), true), kFlat) << Log();
  EXPECT_EQ(TreeOf(root / "outside"), (Tree{{"keep.txt", "keep\n"}}));
}

TEST_F(Convert, AnExistingTargetIsJoinedOnlyWhenTheUserSaysSo) {
  MakeSource("OLD.ZIP", kFlat);
  WriteFile(Work("OLD.ARJ"), "not touched");
  // IDNO comes first because any bytes will do for a target that is to be left alone. For IDYES
  // they are replaced by a real ARJ holding mine.txt, since arj has to be able to add to it.
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    if (answer == IDYES) Shell("cd '" + Work("").string() + "' && rm OLD.ARJ && echo mine > mine.txt && /usr/bin/arj a OLD.ARJ mine.txt > /dev/null && rm mine.txt");
    std::string before = Read(Work("OLD.ARJ"));
    SelectInDirectoryPane({"OLD.ZIP"});
    Command(kConvertZipToArj, answer);
    ASSERT_EQ(BoxTexts().size(), 1u) << Log();
    EXPECT_NE(BoxTexts()[0].find("already exists"), std::string::npos);
    if (answer == IDNO) {
      EXPECT_EQ(Read(Work("OLD.ARJ")), before);
      continue;
    }
    // One member from before and the two of kFlat: joining adds to the target and drops nothing.
    EXPECT_EQ(Unpacked(Work("OLD.ARJ"), true), (Tree{{"mine.txt", "mine\n"}, {"one.txt", "one\n"}, {"two.txt", "two two\n"}}));
  }
}

// kTree has its dot-file inside sub and converts to ARJ in the first test. Here .profile lies at
// the top level, and the command must stop with a message naming it. The source has to survive
// that, as the ZIP command then uses it.
TEST_F(Convert, ATopLevelDotFileIsNamedInsteadOfHangingArj) {
  Tree dotted = kFlat;
  dotted[".profile"] = "profile\n";
  MakeSource("OLD.ZIP", dotted);
  std::string before = Read(Work("OLD.ZIP"));
  SelectInDirectoryPane({"OLD.ZIP"});
  Command(kConvertZipToArj);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_NE(BoxTexts()[0].find(".profile"), std::string::npos);
  EXPECT_FALSE(fs::exists(Work("OLD.ARJ")));
  EXPECT_EQ(Read(Work("OLD.ZIP")), before);
  // ZIP keeps it.
  SelectInDirectoryPane({"OLD.ZIP"});
  Command(kConvertZipToZip2);
  EXPECT_EQ(Unpacked(Work("OLD.ZIP"), false), dotted) << Log();
}

TEST_F(Convert, AnArjPasswordTravelsAsArjsOwnSwitchOutOfSight) {
  MakeSource("OLD.ARJ", kTree, "s3cret");
  Switches.extractWithPassword = true;
  SelectInDirectoryPane({"OLD.ARJ"});
  WhileDialog([&] { Command(kConvertArjToZip); },
              [](HWND dialog) {
                EXPECT_TRUE(KxTestKeys(GetDlgItem(dialog, 370), {"s3cret"}));
                // The typed keys are handled before OK is posted, so the dialog cannot close on
                // half a password. Posting instead of sending lets this callback return before the
                // dialog acts on OK.
                KxTestRunUntilIdle();
                PostMessage(dialog, WM_COMMAND, IDOK, 0);
              });
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << Log();
  EXPECT_EQ(Unpacked(Work("OLD.ZIP"), false), kTree) << Log();
  std::string argv = Read(root / "argv");
  // Without this check an empty record would satisfy the next one.
  EXPECT_NE(argv.find("arj"), std::string::npos) << "arj extracted the source";
  EXPECT_EQ(argv.find("s3cret"), std::string::npos) << argv;
  EXPECT_EQ(Log().find("s3cret"), std::string::npos);
}

TEST_F(Convert, SelectionsThatAreNoSourceAreRefused) {
  MakeSource("OLD.ZIP", kFlat);
  WriteFile(Work("NOTES.TXT"), "notes");
  struct Case {
    int id;
    std::vector<std::string> selected;
    int message;
  };
  // An empty selection gives message 3045. A file of the wrong kind gives 3039, whether it is no
  // archive, like NOTES.TXT, or one of another format, like OLD.ZIP for the ARJ command.
  for (const Case& c : {Case{kConvertZipToArj, {}, 3045}, Case{kConvertZipToArj, {"NOTES.TXT"}, 3039},
                        Case{kConvertArjToZip, {"OLD.ZIP"}, 3039}}) {
    SelectInDirectoryPane(c.selected);
    Command(c.id);
    ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], StringMessage(c.message, ""));
    EXPECT_FALSE(fs::exists(Work("OLD.ARJ")));
    EXPECT_FALSE(LauncherStarted());
  }
  // An ARC program that is not set up.
  MakeSource("NEW.ARC", kFlat);
  Paths.arcProgram = "None";
  SelectInDirectoryPane({"NEW.ARC"});
  Command(kConvertArcToZip);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kTextNoConversionProgram});
  EXPECT_FALSE(fs::exists(Work("NEW.ZIP")));
  EXPECT_FALSE(LauncherStarted());
}

// Nested folders, names with spaces, two names differing only in case, a name without a dot and
// random bytes.
const Tree kOtherTree{{"top.txt", "top\n"},
                      {"Dir One/Sub Dir/deep file.txt", "deep\n"},
                      {"Dir One/Read.me", "small case\n"},
                      {"Dir One/READ.ME", "capitals\n"},
                      {"Makefile", "all:\n"}};

class ConvertOther : public Convert {
 protected:
  // An archive of kOtherTree plus random bytes in C:\WORK, made by `make` run in the tree.
  void MakeOther(const std::string& name, const std::string& make) {
    // The archive name and the top-level names are appended to `make`, so it must end where the
    // tool expects the archive: `tar -czf` is followed by the path in C:\WORK. The random bytes
    // are new at each call, so an expected tree has to be read afterwards.
    MakeTree(root / "src", kOtherTree);
    Shell("head -c 300000 /dev/urandom > '" + (root / "src" / "Dir One" / "random.bin").string() + "'");
    fs::remove(Work(name));
    Shell("cd '" + (root / "src").string() + "' && " + make + " '" + Work(name).string() + "' * > /dev/null");
  }

  // The members `unzip -Z1` lists, directories left out, each with the bytes `unzip -p` gives.
  Tree ZipMembers(const fs::path& zip) {
    // Reading line by line keeps names with blanks whole. unzip heeds case when it matches a name
    // here, so Read.me and READ.ME each bring their own bytes.
    Tree members;
    std::istringstream names(Output("unzip -Z1 '" + zip.string() + "'"));
    for (std::string name; std::getline(names, name);)
      if (!name.empty() && name.back() != '/') members[name] = Output("unzip -p '" + zip.string() + "' '" + name + "'");
    return members;
  }
};

TEST_F(ConvertOther, EveryMemberArrivesInTheNewZipWithItsPath) {
  struct Case {
    const char* source;
    const char* make;
    const char* target;
    bool fromWindow;  // the window shows the archive, its archive pane focused
  };
  const Case cases[] = {{"DATA.tar.gz", "tar -czf", "DATA.zip", false},
                        {"Data Set.7z", "7z a -bd -bso0", "Data Set.zip", false},
                        {"DATA.tar.gz", "tar -czf", "DATA.zip", true},
                        {"Data Set.7z", "7z a -bd -bso0", "Data Set.zip", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + (c.fromWindow ? " from its window" : " from the directory pane"));
    // Rounds one and three share DATA.zip, and two and four share Data Set.zip, so the earlier ZIP
    // has to go first.
    fs::remove(Work(c.target));
    MakeOther(c.source, c.make);
    Tree expected = TreeOf(root / "src");
    // Five files of kOtherTree and random.bin make six. Where the file system ignores case,
    // Read.me and READ.ME would be one file and the test would stop here.
    ASSERT_EQ(expected.size(), kOtherTree.size() + 1);
    std::string before = Read(Work(c.source));
    if (c.fromWindow) {
      window = Open("C:\\WORK\\" + std::string(c.source), KIND_OTHER);
      ASSERT_GE(StoredRowIndex(SlotOf(window).archiveList, "Dir One/READ.ME"), 0);
      // With no row selected in the directory pane and the focus on the archive pane, the command
      // has to take the archive shown in the window as its source.
      SelectInDirectoryPane({});
      SlotOf(window).focusList = SlotOf(window).archiveList;
    } else {
      SelectInDirectoryPane({c.source});
    }
    Command(kConvertOtherToZip);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << Log();
    EXPECT_EQ(ZipMembers(Work(c.target)), expected);
    EXPECT_EQ(Read(Work(c.source)), before) << "the source stays as it was";
    EXPECT_EQ(TreeOf(Conversion()), Tree{}) << "every file went into the new archive";
    EXPECT_GE(StoredRowIndex(SlotOf(window).directoryList, c.target), 0) << "the pane shows the new archive";
    window = 0;
  }
}

TEST_F(ConvertOther, AnArchiveThatDoesNotExtractWholeGivesNoZip) {
  // A cut tar.gz; a tar whose second member climbs out of the target, after a sound first one.
  MakeOther("CUT.tar.gz", "tar -czf");
  std::string whole = Read(Work("CUT.tar.gz"));
  WriteFile(Work("CUT.tar.gz"), whole.substr(0, whole.size() / 2));
  WriteFile(root / "src" / "good.txt", "good\n");
  // The -s rule renames top.txt to ../escaped.txt as it is stored, and -P has bsdtar keep path
  // names as given. good.txt comes first, so a member can be extracted before the bad one is met.
  Shell("cd '" + (root / "src").string() + "' && bsdtar -P -cf '" + Work("CLIMB.tar").string() +
        "' -s ',^top.txt$,../escaped.txt,' good.txt top.txt");
  for (const char* source : {"CUT.tar.gz", "CLIMB.tar"}) {
    SCOPED_TRACE(source);
    std::string target = std::string(source).substr(0, std::string(source).find('.')) + ".zip";
    std::string before = Read(Work(source));
    SelectInDirectoryPane({source});
    Command(kConvertOtherToZip);
    ASSERT_EQ(BoxTexts().size(), 2u) << "the engine's reasons, then what the conversion did";
    // rfind at position 0 tests for a prefix, because the reason that follows is the engine's own
    // wording. The size check after it requires that some reason does follow.
    EXPECT_EQ(BoxTexts()[0].rfind(WithArgument(kTextOtherNotExtracted, "C:\\WORK\\" + std::string(source)), 0), 0u)
        << BoxTexts()[0];
    EXPECT_GT(BoxTexts()[0].size(), WithArgument(kTextOtherNotExtracted, "C:\\WORK\\" + std::string(source)).size())
        << "the reason is given";
    EXPECT_EQ(BoxTexts()[1], WithArgument(kTextConversionNotExtracted, "C:\\WORK\\" + std::string(source)));
    EXPECT_FALSE(fs::exists(Work(target))) << "no partial zip";
    EXPECT_EQ(Read(Work(source)), before);
    EXPECT_FALSE(fs::exists(Conversion()));
    // The conversion directory is temp/tmp41720, so ../escaped.txt resolved from there would be
    // temp/escaped.txt.
    EXPECT_FALSE(fs::exists(temp / "escaped.txt"));
    EXPECT_FALSE(LauncherStarted()) << "no archiver ran";
  }
  // The zip engine fails half-way: the ZIP it began goes too.
  Switches.usePkzip = true;
  // The script writes to the target's path before it fails, so a command that did not clean up
  // would leave DATA.zip to be found below.
  WriteFile(program / "pkzip", "#!/bin/sh\necho PK half > '" + Work("DATA.zip").string() + "'\nexit 3\n");
  MakeOther("DATA.tar.gz", "tar -czf");
  SelectInDirectoryPane({"DATA.tar.gz"});
  Command(kConvertOtherToZip);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_TRUE(BoxTexts()[0].ends_with(WithArgument(kTextConversionFilesLeft, ""))) << BoxTexts()[0];
  EXPECT_FALSE(fs::exists(Work("DATA.zip"))) << "no partial zip";
  EXPECT_FALSE(fs::exists(Conversion()));
  Switches.usePkzip = false;
  // A ZIP is no source of this command, and the other commands take no read-only format.
  MakeOther("DATA.tar.gz", "tar -czf");
  MakeSource("OLD.ZIP", kFlat);
  for (auto [id, source] : {std::pair{kConvertOtherToZip, "OLD.ZIP"}, std::pair{kConvertArjToZip, "DATA.tar.gz"}}) {
    SelectInDirectoryPane({source});
    Command(id);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{StringMessage(3039, "")});
    EXPECT_FALSE(fs::exists(Work("DATA.zip")));
  }
}

}  // namespace
