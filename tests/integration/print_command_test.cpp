// File > Print Archive Listing in a frame with archive windows: the Print dialog, the Print To File
// prompt and the printing box answered as a user would, the queue route through a recording lp, the
// directory pane's one selected archive, and sizes past 4 GiB read back from the PDF.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kx52/core/messages.h"
#include "kx52/integration/printer_settings.h"
#include "tests/platform/pdf_read.h"
#include "tests/windows/archive_frame_fixture.h"
#include "tests/windows/dialog_answers.h"

namespace {

using fixtures::ItemText;
using fixtures::Press;
using fixtures::WindowText;

constexpr WPARAM kPrintListing = 974;
constexpr int kFileNameEdit = 0x480;  // the file dialogs' name field

// The modeless printing box, found by its text; 0 when it is not open.
HWND PrintingBox() {
  // The callback captures nothing, so that it converts to the plain function pointer EnumWindows
  // takes; a static is what it can still reach.
  static HWND found;
  // A handle kept from an earlier call would otherwise be returned after the box had closed.
  found = 0;
  EnumWindows(
      [](HWND window, LPARAM) -> BOOL {
        // Direct children are looked at, not grandchildren: GW_CHILD gives the first and
        // GW_HWNDNEXT each sibling after it.
        for (HWND item = GetWindow(window, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
          if (WindowText(item) == "Press Cancel To Stop") found = window;
        // FALSE ends the enumeration, so the first top-level window with a matching child is the
        // one returned.
        return found == 0;
      },
      0);
  return found;
}

// Appends the low `width` bytes, lowest first, as ZIP stores numbers: Put(bytes, 0x5A21, 2) adds
// 21 then 5A. Bytes above the width are dropped without notice, and a width over 8 would shift
// past the 64-bit value.
void Put(std::string& bytes, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// `packed` is written in a 32-bit field whatever its value, so it has to stay below 4 GiB. Only
// `unpacked` can move to the ZIP64 extra field.
struct Member {
  std::string name;
  uint64_t packed, unpacked;
};

// A ZIP whose members claim the given sizes: one shared local header at 0, then a sparse run, then
// the central directory at `directoryAt`. Sizes past 32 bits go into a ZIP64 extra field.
void WriteSparseZip(const std::filesystem::path& path, const std::vector<Member>& members, uint64_t directoryAt) {
  // The fixed part is 4 + 5*2 + 3*4 + 2 + 2 = 30 bytes and the name adds 6, so `directoryAt` must
  // be at least 36 or the directory would overwrite this header.
  std::string local;
  Put(local, 0x04034B50, 4);
  for (uint64_t v : {45, 0, 0, 0x5000, 0x5A21}) Put(local, v, 2);  // version, flags, stored, time, date
  for (int i = 0; i < 3; ++i) Put(local, 0, 4);
  // The name's length, which must match the "Shared" appended below, then an extra field of length
  // 0.
  Put(local, 6, 2);
  Put(local, 0, 2);
  local += "Shared";
  std::string central;
  for (const Member& m : members) {
    // 4000000000 is under 4294967295 and stays in the 32-bit field; 6000000000 is over it and goes
    // wide.
    const bool wide = m.unpacked > 0xFFFFFFFFu;
    Put(central, 0x02014B50, 4);
    for (uint64_t v : {45, 45, 0, 0, 0x5000, 0x5A21}) Put(central, v, 2);
    Put(central, 0, 4);
    Put(central, m.packed, 4);
    // All ones in the 32-bit field send a ZIP64 reader to the extra field for the real size.
    Put(central, wide ? 0xFFFFFFFFu : m.unpacked, 4);
    Put(central, m.name.size(), 2);
    // The extra field's length: a 2-byte tag, a 2-byte size and the 8-byte value. It must agree
    // with what is appended after the name, or the next entry would be read from the wrong place.
    Put(central, wide ? 12 : 0, 2);
    for (int i = 0; i < 3; ++i) Put(central, 0, 2);  // comment, disk, internal attributes
    Put(central, 0, 4);                               // external attributes
    // Each entry points at the one shared header, whose name and sizes match none of them. The
    // file is therefore good for listing from the central directory, not for unpacking.
    Put(central, 0, 4);                               // the local header's offset
    central += m.name;
    if (wide) {
      // ZIP64 tag 1 with 8 bytes of data. The unpacked size stands alone because it is the one
      // field set to all ones above.
      Put(central, 1, 2);
      Put(central, 8, 2);
      Put(central, m.unpacked, 8);
    }
  }
  std::string end;
  Put(end, 0x06054B50, 4);
  Put(end, 0, 4);
  // The count goes in twice, for this disk and for the whole archive; ZIP readers expect both.
  Put(end, members.size(), 2);
  Put(end, members.size(), 2);
  Put(end, central.size(), 4);
  // A 32-bit field with no ZIP64 end record behind it, so `directoryAt` has to stay below 4 GiB;
  // the 3100000000 used below fits.
  Put(end, directoryAt, 4);
  Put(end, 0, 2);
  std::ofstream out(path, std::ios::binary);
  out << local;
  // Writing after a seek past the end leaves a hole that reads as zeros. On a file system with
  // sparse files the gigabytes in between take no disk space.
  out.seekp(static_cast<std::streamoff>(directoryAt));
  out << central << end;
}

class PrintCommand : public fixtures::ArchiveFrame {
 protected:
  // Builds a closed print system: stub lp and lpstat, HOME and TMPDIR under the test's root, and a
  // two-member archive. The printer record is allocated here and released in TearDown, as the
  // command expects it to exist for the whole session.
  void SetUp() override {
    ArchiveFrame::SetUp();
    ASSERT_TRUE(AllocatePrinterSettings());
    // No print system but the recording one: lpstat names the queue only when asked to.
    bin = (root / "bin").string();
    std::filesystem::create_directories(bin);
    // The stub logs each argument on a line of its own, then walks the arguments so that `f` ends
    // as the last one, the file, and copies it. The copy lets the test read the PDF after the
    // spool file is gone. Log and copy are made even when LP_EXIT asks for a failure.
    Script("lp", "printf '%s\\n' \"$@\" >> '" + (root / "lp.log").string() + "'; for a; do f=$a; done; cp \"$f\" '" +
                     (root / "sent.pdf").string() + "'; exit ${LP_EXIT:-0}");
    // Without KX_TEST_QUEUE the stub fails and names no printer, which leaves the file printer as
    // the choice. With it set to "office", -d reports office as the default and -e lists it.
    Script("lpstat", "[ -n \"$KX_TEST_QUEUE\" ] || exit 1\ncase \"$1\" in -d) echo \"system default destination: "
                     "$KX_TEST_QUEUE\";; -e) echo \"$KX_TEST_QUEUE\";; esac");
    oldPath = getenv("PATH");
    oldHome = getenv("HOME") ? getenv("HOME") : "";
    // The stubs come first in the search, while zip, tar and cp are still found in the old PATH
    // behind them.
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    setenv("HOME", root.c_str(), 1);
    // Temporary files land in the root, where the queue test looks for names starting with
    // .kxprint.
    setenv("TMPDIR", root.c_str(), 1);
    std::filesystem::create_directories(root / "c" / "OUT");
    // 400 bytes here and 300 in the next file make the "Size: 700 Bytes" the listings are checked
    // for.
    WriteFile(root / "src" / "alpha.txt", std::string(400, 'a'));
    WriteFile(root / "src" / "Beta.DAT", std::string(300, 'b'));
    // Run from inside src, so that the members are stored by bare name with no folder in front.
    Shell("cd '" + (root / "src").string() + "' && zip -q '" + Work("Three.zip").string() + "' alpha.txt Beta.DAT");
  }
  // The environment belongs to the whole test process, so anything SetUp changed would carry over
  // into the tests that run after this one.
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    setenv("HOME", oldHome.c_str(), 1);
    for (const char* name : {"LP_EXIT", "KX_TEST_QUEUE", "TMPDIR"}) unsetenv(name);
    FreePrinterSettings();
    ArchiveFrame::TearDown();
  }
  void Script(const std::string& name, const std::string& body) {
    WriteFile(bin + "/" + name, "#!/bin/sh\n" + body + "\n");
    // The execute bit is what lets the PATH search pick the script up as a command.
    ASSERT_EQ(chmod((bin + "/" + name).c_str(), 0755), 0);
  }
  // Print with the dialogs answered in turn; the printing box and the frame are checked afterwards.
  void Print(const std::vector<fixtures::DialogStep>& steps) {
    // SendMessage returns only when the command has been handled, so the steps run inside it, one
    // for each dialog it opens. An empty list suits a command that is refused with a message box
    // before any dialog.
    fixtures::WithSteps([] { SendMessage(frameWindow, WM_COMMAND, kPrintListing, 0); }, steps);
    EXPECT_EQ(PrintingBox(), HWND(0)) << "the printing box is gone";
    // The frame is disabled while the printing box is up; a job that ended without enabling it
    // again would leave the program deaf to input.
    EXPECT_TRUE(IsWindowEnabled(frameWindow));
  }
  // Steps: OK in the Print dialog, then the prompt given `dosPath`.
  static fixtures::DialogStep PrintOk() {
    // With the file printer chosen, SaveAs has to follow as the next step. With a queue as the
    // default this step is enough alone, since no file name is asked for.
    return [](HWND d) {
      EXPECT_EQ(WindowText(d), "Print");
      Press(d, IDOK);
    };
  }
  static fixtures::DialogStep SaveAs(const std::string& dosPath) {
    // The path is captured by value because the step runs after SaveAs has returned and the
    // caller's temporary string may be gone.
    return [dosPath](HWND d) {
      EXPECT_EQ(WindowText(d), "Print To File");
      // The suggested name is checked before it is replaced, as it can't be seen afterwards.
      EXPECT_EQ(ItemText(d, kFileNameEdit), "Archive Listing.pdf");
      SetDlgItemText(d, kFileNameEdit, dosPath.c_str());
      Press(d, IDOK);
    };
  }
  // What the folder holds besides what the test put there.
  std::vector<std::string> Files(const std::filesystem::path& folder) const {
    // Directory order is unspecified and the names are not sorted, so callers compare at most one
    // name or look at each in turn. The folder must exist, or the iterator throws.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
  }
  // The host's path for C:\OUT\Listing.pdf, the name the tests type into the prompt; the two must
  // change together.
  std::string Out() const { return (root / "c" / "OUT" / "Listing.pdf").string(); }
  HWND OpenThree() {
    // A failed Open is passed on as 0 for the caller's ASSERT. Otherwise the focus is put on the
    // archive list, since `focusList` decides which pane the command prints from.
    HWND window = Open("C:\\WORK\\Three.zip");
    if (window) SlotOf(window).focusList = SlotOf(window).archiveList;
    return window;
  }
  std::string bin, oldPath, oldHome;
};

TEST_F(PrintCommand, TheListingGoesToTheNamedPdfFile) {
  ASSERT_NE(OpenThree(), 0);
  Print({PrintOk(), SaveAs("C:\\OUT\\Listing.pdf")});
  // The text after << is evaluated only when the check fails, that is when there is a box, so
  // indexing [0] never meets an empty list.
  EXPECT_TRUE(KxTestMessageBoxes().empty()) << KxTestMessageBoxes()[0].text;
  ASSERT_EQ(kxtest::pdfPages(Out()), 1);
  std::string text = kxtest::pdfText(Out());
  for (const char* want : {"File Listing For C:\\WORK\\Three.zip:", "alpha.txt", "Beta.DAT",
                           "2 Files, Comp: ", "Size: 700 Bytes", "Page 1 of 1"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  // Comparing the whole folder catches a missing PDF and a stray extra file in one check.
  EXPECT_EQ(Files(root / "c" / "OUT"), std::vector<std::string>{"Listing.pdf"}) << "no spool file left";
}

TEST_F(PrintCommand, CancelAtAnyStepWritesNothing) {
  ASSERT_NE(OpenThree(), 0);
  const std::string out = "C:\\OUT\\Listing.pdf";
  // The three points where a user can back out, in the order a print job reaches them. Each must
  // leave no file, no message box and no call to lp.
  const struct {
    const char* what;
    std::vector<fixtures::DialogStep> steps;
  } cases[] = {
      {"Cancel in the Print dialog", {[](HWND d) {
         EXPECT_EQ(WindowText(d), "Print");
         Press(d, IDCANCEL);
       }}},
      {"Cancel in the Print To File prompt", {PrintOk(), [](HWND d) {
                                                EXPECT_EQ(WindowText(d), "Print To File");
                                                Press(d, IDCANCEL);
                                              }}},
      // The printing box is up while the prompt asks; its Cancel stops the job before a page is kept.
      {"Cancel in the printing box", {PrintOk(), [out](HWND d) {
                                        // Looked up from inside the prompt's step, the one moment
                                        // when both windows are known to be open.
                                        HWND box = PrintingBox();
                                        ASSERT_NE(box, HWND(0));
                                        EXPECT_EQ(WindowText(box), "Kestrix");
                                        EXPECT_FALSE(IsWindowEnabled(frameWindow)) << "only the box takes input";
                                        // Posted, not sent, so the cancel waits in the queue while
                                        // this step goes on. A valid name and OK follow, so that
                                        // an empty folder can only be due to the cancel and not to
                                        // a missing name.
                                        PostMessage(box, WM_COMMAND, IDCANCEL, 0);
                                        SetDlgItemText(d, kFileNameEdit, out.c_str());
                                        Press(d, IDOK);
                                      }}},
  };
  for (const auto& c : cases) {
    // Boxes pile up across prints; clearing them ties any box found below to the case that raised
    // it.
    KxTestClearMessageBoxes();
    Print(c.steps);
    EXPECT_TRUE(Files(root / "c" / "OUT").empty()) << c.what;
    EXPECT_TRUE(KxTestMessageBoxes().empty()) << c.what << ": " << KxTestMessageBoxes()[0].text;
    // The stub creates this log on its first call, so its absence shows that lp was never run.
    EXPECT_FALSE(std::filesystem::exists(root / "lp.log")) << c.what;
  }
}

TEST_F(PrintCommand, TheQueueGetsTheFinishedPdfThroughTheDialog) {
  // The lpstat stub reads this each time it runs, so it must be set before the dialog asks for the
  // printers.
  setenv("KX_TEST_QUEUE", "office", 1);
  ASSERT_NE(OpenThree(), 0);
  Print({[](HWND d) {
    EXPECT_EQ(WindowText(d), "Print");
    EXPECT_EQ(ItemText(d, 0x440), "office on lp:office") << "the system's default queue comes first";
    Press(d, IDOK);
  }});
  EXPECT_TRUE(KxTestMessageBoxes().empty()) << KxTestMessageBoxes()[0].text;
  std::ifstream log(root / "lp.log");
  std::vector<std::string> args;
  for (std::string a; std::getline(log, a);) args.push_back(a);
  // Three option pairs and the file make 7. The stub appends to its log, so a second call would
  // bring the count to 14.
  ASSERT_EQ(args.size(), 7u) << "lp called once, the file last";
  // The seventh argument is the spool file's path, which is not fixed here; its contents are
  // checked through the copy instead.
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 6),
            (std::vector<std::string>{"-d", "office", "-n", "1", "-t", "Archive Listing"}));
  EXPECT_NE(kxtest::pdfText((root / "sent.pdf").string()).find("File Listing For C:\\WORK\\Three.zip:"),
            std::string::npos);
  // rfind with position 0 tests a prefix: it gives 0 when the name starts with .kxprint and npos
  // otherwise.
  for (const std::string& name : Files(root)) EXPECT_NE(name.rfind(".kxprint", 0), 0u) << "spool file left: " << name;

  // A queue that refuses the job is reported.
  setenv("LP_EXIT", "1", 1);
  Print({PrintOk()});
  // The first print was checked to raise no box, so the one counted here belongs to the refused
  // job.
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_NE(KxTestMessageBoxes()[0].text.find("could not be printed"), std::string::npos);
  for (const std::string& name : Files(root)) EXPECT_NE(name.rfind(".kxprint", 0), 0u) << "spool file left: " << name;
}

TEST_F(PrintCommand, TheDirectoryPanePrintsItsOneSelectedArchive) {
  // One entry for each way to be refused: a file that is no archive, a program with nothing packed
  // in it, a .zip of 200 bytes without ZIP structure, and a folder with an archive's name.
  WriteFile(Work("notes.txt"), "text");
  WriteFile(Work("Plain.exe"), std::string(200, 'x'));
  WriteFile(Work("Broken.zip"), std::string(200, 'x'));
  std::filesystem::create_directories(Work("Old.zip"));
  HWND window = Open("");
  ASSERT_NE(window, 0);
  WindowSlot& slot = SlotOf(window);
  ASSERT_EQ(slot.directory, "C:\\WORK");
  slot.focusList = slot.directoryList;
  // Selected rows and the message each must bring: none, two, a text file, a folder, a plain
  // program, a damaged ZIP. Only the last message takes the archive's path as its argument.
  const struct {
    std::vector<std::string> selected;
    int message;
    const char* argument;  // the archive's path, where the message names it
  } refusals[] = {{{}, 3045, ""},
                  {{"Three.zip", "notes.txt"}, 3041, ""},
                  {{"notes.txt"}, 3053, ""},
                  {{"Old.zip"}, 3053, ""},
                  {{"Plain.exe"}, 3039, ""},
                  {{"Broken.zip"}, 3035, "C:\\WORK\\Broken.zip"}};
  for (const auto& c : refusals) {
    // Index -1 addresses every row of a multiple-selection list, so the earlier case's selection
    // can't add to this one.
    SendMessage(slot.directoryList, LB_SETSEL, FALSE, -1);
    for (const std::string& name : c.selected) {
      int row = StoredRowIndex(slot.directoryList, name);
      // Folders are shown in brackets: "Old.zip" is not found as a file row, so it is looked for
      // again as "[Old.zip]".
      if (row < 0) row = RowIndex(slot.directoryList, "[" + name + "]");
      ASSERT_GE(row, 0) << name;
      SendMessage(slot.directoryList, LB_SETSEL, TRUE, row);
    }
    KxTestClearMessageBoxes();
    // No steps, because the refusal has to come before the Print dialog opens.
    Print({});
    ASSERT_EQ(KxTestMessageBoxes().size(), 1u) << c.message;
    // The expected text is built from the same message table, so the test holds to the choice of
    // message and not to its wording.
    EXPECT_EQ(KxTestMessageBoxes()[0].text, StringMessage(c.message, c.argument)) << c.message;
  }
  EXPECT_TRUE(Files(root / "c" / "OUT").empty()) << "nothing printed";
  // The selected archive is listed whole, with its totals, under the directory's path and its name.
  SendMessage(slot.directoryList, LB_SETSEL, FALSE, -1);
  SendMessage(slot.directoryList, LB_SETSEL, TRUE, StoredRowIndex(slot.directoryList, "Three.zip"));
  KxTestClearMessageBoxes();
  Print({PrintOk(), SaveAs("C:\\OUT\\Listing.pdf")});
  EXPECT_TRUE(KxTestMessageBoxes().empty()) << KxTestMessageBoxes()[0].text;
  // The title's path is the slot's directory joined to the row's name, as no archive is open in
  // this window.
  std::string text = kxtest::pdfText(Out());
  for (const char* want : {"File Listing For C:\\WORK\\Three.zip:", "alpha.txt", "Beta.DAT", "2 Files, Comp: ",
                           "Size: 700 Bytes"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  // An untitled window's archive pane names no archive.
  slot.focusList = slot.archiveList;
  KxTestClearMessageBoxes();
  Print({});
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, StringMessage(3053, ""));
}

// A read-only format's window prints through its own reader, in the ZIP columns, from the archive
// pane and from the directory pane.
TEST_F(PrintCommand, AReadOnlyFormatsListingPrintsAsAZipsDoes) {
  // 1234 bytes, which with 400 and 300 give the total of 1934 looked for below. The blank in the
  // folder's name tests that the path is printed whole.
  WriteFile(root / "src" / "sub dir" / "Gamma.log", std::string(1234, 'g'));
  Shell("cd '" + (root / "src").string() + "' && tar -czf '" + Work("Three.tar.gz").string() +
        "' alpha.txt Beta.DAT 'sub dir/Gamma.log'");
  HWND window = Open("C:\\WORK\\Three.tar.gz", KIND_OTHER);
  ASSERT_NE(window, 0);
  WindowSlot& slot = SlotOf(window);
  ASSERT_EQ(SendMessage(slot.archiveList, LB_GETCOUNT, 0, 0), 3);
  for (bool fromDirectory : {false, true}) {
    SCOPED_TRACE(fromDirectory ? "directory pane" : "archive pane");
    // Without this the second pass could succeed on the PDF left by the first. On the first pass
    // there is nothing to remove, which is no error.
    std::filesystem::remove(Out());
    if (fromDirectory) {
      slot.focusList = slot.directoryList;
      SendMessage(slot.directoryList, LB_SETSEL, FALSE, -1);
      int row = StoredRowIndex(slot.directoryList, "Three.tar.gz");
      ASSERT_GE(row, 0);
      SendMessage(slot.directoryList, LB_SETSEL, TRUE, row);
    } else {
      slot.focusList = slot.archiveList;
    }
    KxTestClearMessageBoxes();
    Print({PrintOk(), SaveAs("C:\\OUT\\Listing.pdf")});
    EXPECT_TRUE(KxTestMessageBoxes().empty()) << KxTestMessageBoxes()[0].text;
    std::string text = kxtest::pdfText(Out());
    for (const char* want : {"File Listing For C:\\WORK\\Three.tar.gz:", "Name", "Length", "Ratio", "alpha.txt",
                             "Beta.DAT", "sub dir/Gamma.log", "1234", "3 Files, Comp: ", "Size: 1934 Bytes"})
      EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  }
}

TEST_F(PrintCommand, SizesPastFourGigabytesPrintWhole) {
  // 3.1 GB of sparse file, whose members claim 6 GB packed and 13 GB unpacked.
  WriteSparseZip(Work("Big.zip"),
                 {{"Part1.bin", 3000000000u, 3000000000u},
                  {"Part2.bin", 2000000000u, 4000000000u},
                  {"Huge.iso", 1000000000u, 6000000000u}},
                 3100000000u);
  HWND window = Open("C:\\WORK\\Big.zip");
  ASSERT_NE(window, 0);
  ASSERT_EQ(SendMessage(SlotOf(window).archiveList, LB_GETCOUNT, 0, 0), 3);
  SlotOf(window).focusList = SlotOf(window).archiveList;
  Print({PrintOk(), SaveAs("C:\\OUT\\Listing.pdf")});
  EXPECT_TRUE(KxTestMessageBoxes().empty()) << KxTestMessageBoxes()[0].text;
  std::string text = kxtest::pdfText(Out());
  // Totals kept in 32 bits would wrap to 1705032704 and 115098112. The ratio is 1 - 6/13, or
  // 53.8%.
  for (const char* want : {"Part1.bin", "3000000000", "4000000000", "6000000000",
                           "3 Files, Comp: 6000000000 /", "Size: 13000000000 Bytes, 53.8%"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
}

}  // namespace
