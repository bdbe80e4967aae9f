// Printing contexts: pages read back from the PDF with pdfinfo and pdftotext, the metrics,
// an aborted job that leaves nothing, and the queue route through a recording lp.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "tests/platform/headless.h"
#include "tests/platform/pdf_read.h"

using namespace kxtest;

namespace {

// Answers FALSE at every call, whatever its name says, and FALSE is how an abort procedure asks
// for the job to be cancelled.
BOOL abortAfterFirst(HDC, int) { return FALSE; }

// Spool files a job leaves in a folder.
int leftovers(const std::string& folder) {
  // rfind with start 0 can match only at position 0, so it is a starts-with test, and its true or
  // false is added to the count. Subfolders are not entered.
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(folder)) n += e.path().filename().string().rfind(".kxprint", 0) == 0;
  return n;
}

// Fixture for jobs whose output is one file known by two names: pdf() is the host path the poppler
// tools open, dosPdf() the DOS path that StartDoc takes. Both must keep naming the same file, or
// the tests read back something other than what they printed.
class PrinterDC : public Headless {
 protected:
  std::string pdf() const { return dir.path() + "/Out.pdf"; }
  std::string dosPdf() const { return HostPathToDos(dir.path()) + "\\Out.pdf"; }
  // Prints one line a page.
  int printPages(HDC dc, const char* output, int pages) {
    // A null output names no file, which is how the queue tests send a job to lp. The result is
    // the first code of zero or less from StartDoc or EndPage, otherwise whatever EndDoc gives, so
    // callers test for greater than zero.
    DOCINFO di{sizeof(DOCINFO), "Archive Listing", output};
    int rc = StartDoc(dc, &di);
    if (rc <= 0) return rc;
    for (int i = 1; i <= pages; ++i) {
      StartPage(dc);
      std::string line = "Sheet " + std::to_string(i) + "\tmember_name.txt";
      // The tab is expanded when drawn, so the tests look for "Sheet 1" and "member_name.txt"
      // separately and never for the joined line.
      TabbedTextOut(dc, 0, 100, line.c_str(), int(line.size()), 0, nullptr, 0);
      // Returns without calling EndDoc, so a cancelled or failed job goes straight from here to
      // the caller's DeleteDC.
      if ((rc = EndPage(dc)) <= 0) return rc;
    }
    return EndDoc(dc);
  }
};

TEST_F(PrinterDC, PagesBecomeSearchablePdf) {
  HDC dc = CreateDC("kxprint", "PDF file", "FILE:", nullptr);
  ASSERT_NE(dc, HDC(0));
  // DOCINFO holds bare pointers, so the string needs a name that lives until the job has ended.
  std::string dos = dosPdf();
  ASSERT_GT(printPages(dc, dos.c_str(), 3), 0);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(pdfPages(pdf()), 3);
  std::string text = pdfText(pdf());
  for (const char* want : {"Sheet 1", "Sheet 2", "Sheet 3", "member_name.txt"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  EXPECT_NE(commandOutput("pdffonts '" + pdf() + "' 2>/dev/null").find("Mono"), std::string::npos);
  EXPECT_EQ(leftovers(dir.path()), 0);
}

// A name with a character beyond the first 65,536, or with bytes that are no UTF-8, is printed
// and so is everything after it: text the PDF cannot take would end the page's drawing.
TEST_F(PrinterDC, TextOfAnyBytesPrintsAndWhatFollowsItToo) {
  HDC dc = CreateDC("kxprint", "PDF file", "FILE:", nullptr);
  ASSERT_NE(dc, HDC(0));
  std::string dos = dosPdf();
  DOCINFO di{sizeof(DOCINFO), "Archive Listing", dos.c_str()};
  ASSERT_GT(StartDoc(dc, &di), 0);
  StartPage(dc);
  // The first name holds U+1F600, four bytes in UTF-8. The second holds ED A0 80, the pattern of
  // surrogate D800, which UTF-8 forbids. What is printed in their place is left open: the checks
  // look for the plain text around them and for the line after.
  const char* lines[] = {"smile \xF0\x9F\x98\x80.txt", "half \xED\xA0\x80.txt", "tail line"};
  for (int i = 0; i < 3; ++i) TextOut(dc, 0, 100 * (i + 1), lines[i], int(std::strlen(lines[i])));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  std::string text = pdfText(pdf());
  for (const char* want : {"smile", ".txt", "half", "tail line"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
}

// Text drawn at the printable area's corner lands half an inch in from the sheet's edges, and the
// sheet keeps the paper's size.
TEST_F(PrinterDC, PrintableAreaLiesInsideTheSheet) {
  // Set before CreateDC so that the context is made for A4, and unset again because the
  // environment outlives the test.
  setenv("PAPERSIZE", "a4", 1);
  HDC dc = CreateDC("kxprint", "PDF file", "FILE:", nullptr);
  std::string dos = dosPdf();
  DOCINFO di{sizeof(DOCINFO), "Corner", dos.c_str()};
  ASSERT_GT(StartDoc(dc, &di), 0);
  StartPage(dc);
  TextOut(dc, 0, 0, "Corner", 6);
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  unsetenv("PAPERSIZE");

  std::string info = commandOutput("pdfinfo '" + pdf() + "' 2>/dev/null");
  // The sheet is 2480 by 3508 pixels at 300 to the inch: 2480 * 72 / 300 = 595.2 points and 3508 *
  // 72 / 300 = 841.92.
  EXPECT_NE(info.find("595.2 x 841.92 pts (A4)"), std::string::npos) << info;
  std::string box = commandOutput("pdftotext -bbox '" + pdf() + "' - 2>/dev/null");
  // With -bbox each word is printed as a tag carrying its corners. The search finds the word's
  // text, steps back to the tag that opens it, then reads the numbers 6 characters on, past xMin="
  // and yMin=".
  size_t word = box.find(">Corner</word>");
  ASSERT_NE(word, std::string::npos) << box;
  size_t tag = box.rfind("<word", word);
  double xMin = std::atof(box.c_str() + box.find("xMin=\"", tag) + 6);
  double yMin = std::atof(box.c_str() + box.find("yMin=\"", tag) + 6);
  // Half an inch is 36 points, or 150 pixels at 300 to the inch. The vertical range is wider
  // upwards, as the top of the word's box need not sit exactly on the drawing position.
  EXPECT_NEAR(xMin, 36.0, 1.0);
  EXPECT_GE(yMin, 35.0);
  EXPECT_LT(yMin, 40.0);
}

TEST_F(PrinterDC, FixedMetrics) {
  unsetenv("PAPERSIZE");
  // Sizes are whole sheets at 300 pixels to the inch less 150 on each side: letter is 8.5 * 300 =
  // 2550 wide, which leaves 2250. An unknown paper name gives the A4 figures.
  struct Case {
    const char* paper;
    int width, height;
  } cases[] = {{"letter", 2550 - 300, 3300 - 300}, {"a4", 2480 - 300, 3508 - 300}, {"nonsense", 2480 - 300, 3508 - 300}};
  for (const Case& c : cases) {
    setenv("PAPERSIZE", c.paper, 1);
    HDC dc = CreateDC("kxprint", "PDF file", "FILE:", nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width) << c.paper;
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height) << c.paper;
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    // The flag's sense is the reverse of its name: a set bit means variable pitch, so zero is what
    // a monospace font reports.
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "a monospace printer font";
    EXPECT_GT(tm.tmHeight, 35);
    EXPECT_LT(tm.tmHeight, 60);
    // Wide and narrow letters mixed: the sum comes to eight average widths only if M and i advance
    // alike.
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "MMMMiiii", 8)), 8 * tm.tmAveCharWidth);
    DeleteDC(dc);
  }
  unsetenv("PAPERSIZE");
  // The display still gives an information context.
  HDC ic = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 96);
  EXPECT_EQ(StartDoc(ic, nullptr), SP_ERROR);
  DeleteDC(ic);
}

TEST_F(PrinterDC, AbortedJobsLeaveNothing) {
  std::string dos = dosPdf();
  HDC dc = CreateDC("kxprint", "PDF file", "FILE:", nullptr);
  SetAbortProc(dc, abortAfterFirst);
  EXPECT_EQ(printPages(dc, dos.c_str(), 3), SP_APPABORT);
  DeleteDC(dc);
  dc = CreateDC("kxprint", "PDF file", "FILE:", nullptr);
  DOCINFO di{sizeof(DOCINFO), "Archive Listing", dos.c_str()};
  ASSERT_GT(StartDoc(dc, &di), 0);
  StartPage(dc);
  TextOut(dc, 0, 0, "partial", 7);
  // Aborted in the middle of a page, before any EndPage. The job is over from then on, which is
  // why the EndDoc below has to fail.
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_EQ(EndDoc(dc), SP_ERROR) << "nothing left to end";
  DeleteDC(dc);
  EXPECT_FALSE(std::filesystem::exists(pdf()));
  EXPECT_EQ(leftovers(dir.path()), 0);
  // A folder that cannot be written is reported, not taken for success.
  std::string bad = HostPathToDos(dir.path()) + "\\missing\\Out.pdf";
  dc = CreateDC("kxprint", "PDF file", "FILE:", nullptr);
  // The folder "missing" is never created. Any of StartDoc, EndPage or EndDoc may report it, since
  // printPages passes on the code of whichever fails.
  EXPECT_LE(printPages(dc, bad.c_str(), 1), 0);
  DeleteDC(dc);
}

// A recording lp and lpstat on PATH stand for the print system.
class PrinterQueue : public PrinterDC {
 protected:
  void SetUp() override {
    PrinterDC::SetUp();
    bin = dir.path() + "/bin";
    log = dir.path() + "/lp.log";
    std::filesystem::create_directory(bin);
    script("lp", "printf '%s\\n' \"$@\" >> '" + log + "'; for a; do f=$a; done; cp \"$f\" '" + dir.path() +
                     "/sent.pdf'; exit ${LP_EXIT:-0}");
    script("lpstat", "case \"$1\" in -d) echo 'system default destination: office';; -e) echo office;; esac");
    setenv("TMPDIR", dir.path().c_str(), 1);  // so the spool file can be looked for
    oldPath = getenv("PATH");
    // The scripts' folder goes in front so they hide real commands of the same names, while cp and
    // the poppler tools are still found behind it.
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("LP_EXIT");
    unsetenv("TMPDIR");
    PrinterDC::TearDown();
  }
  void script(const std::string& name, const std::string& body) {
    std::string p = bin + "/" + name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    chmod(p.c_str(), 0755);
  }
  std::string bin, log, oldPath;
};

TEST_F(PrinterQueue, FinishedPdfGoesToLpOnce) {
  char entry[256] = {};
  GetProfileString("windows", "device", "", entry, sizeof entry);
  EXPECT_STREQ(entry, "office,kxprint,lp:office");
  HDC dc = CreateDC("kxprint", "office", "lp:office", nullptr);
  ASSERT_GT(printPages(dc, nullptr, 2), 0);
  DeleteDC(dc);
  std::ifstream in(log);
  std::stringstream s;
  s << in.rdbuf();
  std::string args = s.str();
  // Equal positions mean the first -d is followed by office. They would also be equal if neither
  // text were found, so the next check rules that out.
  EXPECT_EQ(args.find("-d\noffice\n"), args.find("-d\n")) << args;
  EXPECT_NE(args.find("-d\noffice\n"), std::string::npos) << args;
  EXPECT_EQ(args.find("-d\n", args.find("-d\n") + 1), std::string::npos) << "called once: " << args;
  EXPECT_NE(args.find("-n\n1\n"), std::string::npos) << "one copy a job: " << args;
  EXPECT_EQ(pdfPages(dir.path() + "/sent.pdf"), 2);
  EXPECT_EQ(leftovers(dir.path()), 0);
  // The spooled file is gone once lp has it; a refused job is reported.
  setenv("LP_EXIT", "1", 1);
  dc = CreateDC("kxprint", "office", "lp:office", nullptr);
  EXPECT_EQ(printPages(dc, nullptr, 1), SP_ERROR);
  DeleteDC(dc);
  EXPECT_EQ(leftovers(dir.path()), 0);
}

TEST_F(PrinterQueue, NoQueueMeansPdfFile) {
  // Overwrites the lpstat from SetUp, so there is neither a default queue nor a list of queues.
  script("lpstat", "exit 1");
  char entry[256] = {};
  GetProfileString("windows", "device", "", entry, sizeof entry);
  EXPECT_STREQ(entry, "PDF file,kxprint,FILE:");
  WriteProfileString("windows", "device", "Chosen,kxprint,lp:Chosen");
  GetProfileString("windows", "device", "", entry, sizeof entry);
  EXPECT_STREQ(entry, "Chosen,kxprint,lp:Chosen") << "the profile's own entry wins";
}

}  // namespace
