// Printing contexts. Pages are drawn into a PDF at 300 dots an inch, text as text in
// the printer font. The PDF is written under a temporary name and only takes its place (or goes to
// the print queue through lp) when the document ends, so an aborted job leaves nothing behind.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/commdlg.h"
#include "platform/dos.h"
#include "platform/gdi/font.h"
#include "platform/gdi/host_drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/printer.h"

extern char** environ;

namespace kx {

const char* const kPdfPrinterName = "PDF file";
const char* const kPdfPrinterPort = "FILE:";

namespace {

constexpr int kDpi = 300;
constexpr int kFontPoints = 10;
// The page is drawn inside this margin on every side, as a printer's printable area lies inside
// its paper: drawing at 0,0 never lands on the sheet's edge.
constexpr int kMarginDots = kDpi / 2;
const char* const kDriver = "kxprint";

struct Paper {
  const char* name;
  int widthMm10;  // tenths of a millimetre
  int heightMm10;
};
const Paper kPapers[] = {
    {"a4", 2100, 2970}, {"letter", 2159, 2794}, {"legal", 2159, 3556}, {"a5", 1480, 2100}, {"a3", 2970, 4200},
};

// The system's paper: PAPERSIZE, else /etc/papersize, else A4.
const Paper& systemPaper() {
  std::string name;
  if (const char* env = std::getenv("PAPERSIZE")) name = env;
  if (name.empty()) {
    if (FILE* f = std::fopen("/etc/papersize", "r")) {
      char line[64];
      while (name.empty() && std::fgets(line, sizeof line, f))
        if (line[0] != '#') name = line;
      std::fclose(f);
    }
  }
  while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const Paper& p : kPapers)
    if (name == p.name) return p;
  return kPapers[0];
}

int dots(int mm10) { return int((long(mm10) * kDpi + 127) / 254); }

}  // namespace

struct PrinterDevice {
  std::string device;
  std::string queue;  // empty: a PDF file
  int width = 0, height = 0;  // the printable area
  int paperWidth = 0, paperHeight = 0;
  HFONT font = 0;
  ABORTPROC abort = nullptr;
  std::unique_ptr<PdfDocument> pdf;
  std::string partPath;   // what the PDF is written to first
  std::string finalPath;  // where a PDF file goes
  std::string docName;
  bool inPage = false;

  void closePdf() {
    pdf.reset();
    inPage = false;
  }
  void discard() {
    closePdf();
    if (!partPath.empty()) unlink(partPath.c_str());
    partPath.clear();
  }
  ~PrinterDevice() { discard(); }
};

std::string queuePort(const std::string& queue) { return "lp:" + queue; }

std::string systemDefaultQueue() {
  std::string def;
  if (FILE* p = popen("lpstat -d 2>/dev/null", "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
      std::string s = line;
      size_t colon = s.find(':');
      if (colon == std::string::npos || s.find("default") == std::string::npos) continue;
      def = s.substr(colon + 1);
      while (!def.empty() && def.front() == ' ') def.erase(def.begin());
      while (!def.empty() && (def.back() == '\n' || def.back() == ' ')) def.pop_back();
    }
    pclose(p);
  }
  return def;
}

std::string defaultPrinterEntry() {
  std::string q = systemDefaultQueue();
  if (q.empty()) return std::string(kPdfPrinterName) + "," + kDriver + "," + kPdfPrinterPort;
  return q + "," + kDriver + "," + queuePort(q);
}

void printerText(DeviceContext& dc, int x, int baseline, std::string_view s) {
  PrinterDevice& p = *dc.printer;
  if (!p.pdf || !p.inPage || s.empty()) return;
  FontFace& f = contextFace(dc);
  const LOGFONT& lf = contextLogFont(dc);
  // Text goes in as UTF-8 so the PDF can be searched and copied.
  std::string utf8;
  for (size_t i = 0; i < s.size();) {
    uint32_t c = nextCodepoint(s, i);
    if (c < 0x80) utf8 += char(c);
    else if (c < 0x800) utf8 += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    else if (c < 0x10000) utf8 += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    else utf8 += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
  }
  p.pdf->text(x, baseline, utf8, f.family(), lf.lfItalic != 0, lf.lfWeight >= FW_BOLD,
              f.height - f.internalLeading, dc.s.textColour);
}

namespace {

PrinterDevice* printerOf(HDC hdc) {
  DeviceContext* dc = deviceContext(hdc);
  return dc ? dc->printer.get() : nullptr;
}

// Where a PDF file goes when the caller names none: the user is asked, starting in the documents folder.
bool askOutput(const std::string& docName, std::string& hostPath) {
  std::string docs;
  if (const char* home = std::getenv("HOME")) {
    docs = std::string(home) + "/Documents";
    if (access(docs.c_str(), W_OK) != 0) docs = home;
  }
  std::string initial = docs.empty() ? std::string() : HostPathToDos(docs);
  char file[1024] = {};
  std::snprintf(file, sizeof file, "%s.pdf", docName.empty() ? "Document" : docName.c_str());
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetActiveWindow();
  ofn.lpstrFilter = "PDF Files (*.pdf)\0*.pdf\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
  ofn.lpstrTitle = "Print To File";
  ofn.lpstrDefExt = "pdf";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileName(&ofn)) return false;
  return DosPathToHost(file, hostPath);
}

// A name to write in the destination's own folder, so the finished file is renamed into place.
bool makePart(const std::string& near, std::string& part) {
  std::string dir = ".";
  size_t slash = near.rfind('/');
  if (slash != std::string::npos) dir = slash ? near.substr(0, slash) : "/";
  std::string pattern = dir + "/.kxprint-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  close(fd);
  part = name.data();
  return true;
}

bool callAbort(HDC hdc, PrinterDevice& p) { return !p.abort || p.abort(hdc, 0); }

// lp with an argument list: the queue and the file reach it as they are, one copy a job.
bool sendToQueue(const PrinterDevice& p) {
  std::vector<std::string> args = {"lp", "-d", p.queue, "-n", "1", "-t", p.docName, p.partPath};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "lp", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

HDC createPrinterDC(LPCSTR device, LPCSTR port) {
  auto dev = std::make_shared<PrinterDevice>();
  dev->device = device;
  std::string portName = port ? port : "";
  if (portName.rfind("lp:", 0) == 0) dev->queue = portName.substr(3);
  else if (portName != kPdfPrinterPort && dev->device != kPdfPrinterName) dev->queue = dev->device;
  const Paper& paper = systemPaper();
  dev->paperWidth = dots(paper.widthMm10);
  dev->paperHeight = dots(paper.heightMm10);
  dev->width = dev->paperWidth - 2 * kMarginDots;
  dev->height = dev->paperHeight - 2 * kMarginDots;
  HDC hdc = CreateIC(kDriver, device, port, nullptr);
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return 0;
  dc->printer = dev;
  dev->font = CreateFont(-(kFontPoints * kDpi + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                         FIXED_PITCH | FF_MODERN, "Courier New");
  SelectObject(hdc, dev->font);
  return hdc;
}

int printerCaps(const DeviceContext& dc, int index) {
  const PrinterDevice& p = *dc.printer;
  switch (index) {
    case HORZRES: return p.width;
    case VERTRES: return p.height;
    case HORZSIZE: return p.width * 254 / (kDpi * 10);
    case VERTSIZE: return p.height * 254 / (kDpi * 10);
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case ASPECTX:
    case ASPECTY: return kDpi;
    case LOGPIXELSX:
    case LOGPIXELSY: return kDpi;
    default: return 0;
  }
}

HFONT printerFont(const DeviceContext& dc) { return dc.printer->font; }

}  // namespace kx

using namespace kx;

int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc) {
  PrinterDevice* p = printerOf(hdc);
  if (!p) return SP_ERROR;
  p->abort = proc;
  return 1;
}

int WINAPI StartDoc(HDC hdc, const DOCINFO* info) {
  PrinterDevice* p = printerOf(hdc);
  if (!p || p->pdf) return SP_ERROR;
  p->docName = info && info->lpszDocName ? info->lpszDocName : "";
  std::string out;
  if (info && info->lpszOutput && *info->lpszOutput) {
    if (!DosPathToHost(info->lpszOutput, out)) return SP_ERROR;
    p->queue.clear();  // a named output file takes the place of the queue
  } else if (p->queue.empty() && !askOutput(p->docName, out)) {
    return SP_USERABORT;
  }
  const char* tmp = std::getenv("TMPDIR");
  if (!makePart(out.empty() ? std::string(tmp && *tmp ? tmp : "/tmp") + "/job" : out, p->partPath))
    return SP_OUTOFDISK;
  p->finalPath = out;
  double pt = 72.0 / kDpi;
  HostDrawing* drawing = hostDrawing();
  if (drawing) p->pdf = drawing->createPdf(p->partPath, p->paperWidth * pt, p->paperHeight * pt, pt,
                                           kMarginDots, p->docName);
  if (!p->pdf || !p->pdf->ok()) {
    p->discard();
    return SP_ERROR;
  }
  return 1;
}

int WINAPI StartPage(HDC hdc) {
  PrinterDevice* p = printerOf(hdc);
  if (!p || !p->pdf || p->inPage) return SP_ERROR;
  p->inPage = true;
  return 1;
}

int WINAPI EndPage(HDC hdc) {
  PrinterDevice* p = printerOf(hdc);
  if (!p || !p->pdf || !p->inPage) return SP_ERROR;
  p->pdf->endPage();
  p->inPage = false;
  if (!callAbort(hdc, *p)) {
    p->discard();
    return SP_APPABORT;
  }
  return p->pdf->ok() ? 1 : SP_OUTOFDISK;
}

int WINAPI EndDoc(HDC hdc) {
  PrinterDevice* p = printerOf(hdc);
  if (!p || !p->pdf) return SP_ERROR;
  if (p->inPage) p->pdf->endPage();
  bool ok = p->pdf->finish();
  p->closePdf();
  if (ok && p->queue.empty()) ok = rename(p->partPath.c_str(), p->finalPath.c_str()) == 0;
  else if (ok) ok = sendToQueue(*p);
  if (ok && p->queue.empty()) p->partPath.clear();
  p->discard();
  return ok ? 1 : SP_ERROR;
}

int WINAPI AbortDoc(HDC hdc) {
  PrinterDevice* p = printerOf(hdc);
  if (!p) return SP_ERROR;
  p->discard();
  return 1;
}
