/*
 * Prints an archive's listing from either of two commands, which settle the archive's path and
 * kind and hand them to buildAndPrint. That builds the text in memory and passes it to
 * PrintListing, which shows the Print dialog, opens the document and sends the pages. While pages
 * print, the abort procedure keeps messages flowing and the modeless box can set abortFlag, which
 * PrintListing reads to choose between ending and aborting the job. The printer choice lives in
 * one shared global block, locked only while its fields are in use.
 */
#include "kx52/integration/print_job.h"

#include <string>
#include <vector>

#include "kx52/catalogue/rows.h"
#include "kx52/catalogue/zip_reader.h"
#include "kx52/core/file_mask.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/other_archive.h"
#include "kx52/express/archive_prompt.h"
#include "kx52/integration/printer_settings.h"
#include "kx52/windows/list_control.h"
#include "platform/commdlg.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

constexpr int kMessageNoPrinter = 3043;
constexpr int kMessageNotArchive = 3053;
constexpr int kMessageNotZip = 3039;
constexpr int kMessageNothingSelected = 3045;
constexpr int kMessageOnlyOne = 3041;
const char* const kDocumentName = "Archive Listing";
const char* const kTextNotPrinted =
    "The listing could not be printed: the PDF file could not be written or the print queue refused the job.";

// Shared by the printing box, which sets it, the abort procedure, which reports it to the print
// system, and PrintListing, which must tell a cancel from a failure.
bool abortFlag = false;
HWND printingBox = 0;

BOOL CALLBACK PrintingBoxProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      // Reset as the box is created, so a cancel from an earlier job does not stop this one.
      abortFlag = false;
      SetFocus(dlg);
      SetWindowText(dlg, kTextCaption);
      EnableMenuItem(GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_GRAYED);
      return TRUE;
    // Any command from the box counts as Cancel. The box stays up until PrintListing destroys it.
    case WM_COMMAND: abortFlag = true; return TRUE;
    // Clears the handle so that the abort procedure stops passing messages to a window that is
    // gone.
    case WM_DESTROY: printingBox = 0; return TRUE;
    default: return FALSE;
  }
}

// Between pages the program stays live; only the printing box takes input.
BOOL PrintingAbortProc(HDC, int) {
  MSG m;
  // PeekMessage does not wait, so printing resumes as soon as the queue is empty; a cancel ends
  // the loop at once, and FALSE then stops the job.
  while (!abortFlag && PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    if (printingBox && IsDialogMessage(printingBox, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return abortFlag ? FALSE : TRUE;
}

// The printer the record names, else the default printer of the profile.
HDC chosenPrinterDC(const PRINTDLG& pd) {
  if (pd.hDevNames) {
    if (auto* base = static_cast<const char*>(GlobalLock(pd.hDevNames))) {
      const auto* dn = reinterpret_cast<const DEVNAMES*>(base);
      // The names are found by offsets from the start of the block, so the context must be created
      // before the block is unlocked.
      HDC dc = CreateDC(base + dn->wDriverOffset, base + dn->wDeviceOffset, base + dn->wOutputOffset, nullptr);
      GlobalUnlock(pd.hDevNames);
      return dc;
    }
  }
  const std::string entry = ReadDefaultPrinter();
  std::string fields[3];
  int n = 0;
  // Splits device, driver and output at the commas and drops the spaces after each. "Laser,
  // PSCRIPT,LPT1:" gives "Laser", "PSCRIPT" and "LPT1:"; a third comma ends the scan. CreateDC
  // wants the driver first, hence the order 1, 0, 2 below.
  for (const char* c = entry.c_str(); *c && n < 3; ++c) {
    if (*c == ',') {
      ++n;
      while (c[1] == ' ') ++c;
    } else {
      fields[n] += *c;
    }
  }
  return fields[0].empty() ? 0 : CreateDC(fields[1].c_str(), fields[0].c_str(), fields[2].c_str(), nullptr);
}

// Falls back to 1 without usable metrics, so the Print dialog still gets a valid range of 1 to 1.
int pageCount(HDC dc, const ListingText& listing) {
  PageMetrics m;
  return MeasurePrinter(dc, m) ? int(Paginate(listing, m).size()) : 1;
}

}  // namespace

bool PrintListing(HWND owner, const ListingText& listing) {
  HGLOBAL block = PrinterSettingsBlock();
  auto* pd = block ? static_cast<PRINTDLG*>(GlobalLock(block)) : nullptr;
  if (!pd) return false;
  // This count only sets the range the dialog offers, measured on the printer chosen so far. The
  // user may pick another there, so the pages are laid out again for the final context.
  HDC counting = chosenPrinterDC(*pd);
  int pages = pageCount(counting, listing);
  if (counting) DeleteDC(counting);
  pd->hwndOwner = owner;
  pd->Flags = PD_RETURNDC | PD_NOSELECTION | PD_USEDEVMODECOPIES;
  pd->nMinPage = 1;
  pd->nMaxPage = WORD(pages);
  pd->nFromPage = 1;
  pd->nToPage = WORD(pages);
  pd->nCopies = 1;
  // The block outlives this call and may still hold the handle of a context deleted after the last
  // job.
  pd->hDC = 0;
  if (!PrintDlg(pd)) {
    GlobalUnlock(block);
    return false;
  }
  HDC dc = pd->hDC ? pd->hDC : chosenPrinterDC(*pd);
  // These values are copied out before the block is unlocked, since pd must not be used after
  // that. Without a page range, 0xFFFF stands for the end of the listing; PrintListingPages cuts
  // it to the real count.
  int first = (pd->Flags & PD_PAGENUMS) ? pd->nFromPage : 1;
  int last = (pd->Flags & PD_PAGENUMS) ? pd->nToPage : 0xFFFF;
  int copies = pd->nCopies ? pd->nCopies : 1;
  GlobalUnlock(block);
  PageMetrics metrics;
  if (!dc || !MeasurePrinter(dc, metrics)) {
    if (dc) DeleteDC(dc);
    ShowStringMessage(owner, kMessageNoPrinter);
    return false;
  }
  // The abort procedure dispatches messages during the job, so an enabled owner could start a
  // second one.
  EnableWindow(owner, FALSE);
  printingBox = CreateDialog(0, "PRTDLG", owner, PrintingBoxProc);
  if (printingBox) ShowWindow(printingBox, SW_SHOW);
  SetAbortProc(dc, PrintingAbortProc);
  DOCINFO di{sizeof(DOCINFO), kDocumentName, nullptr};
  int rc = StartDoc(dc, &di);
  if (rc > 0) rc = PrintListingPages(dc, listing, metrics, first, last, copies);
  // The owner is enabled before the box is destroyed; otherwise Windows could not activate it and
  // might bring another program forward.
  EnableWindow(owner, TRUE);
  bool printed = false;
  if (rc > 0 && !abortFlag) printed = EndDoc(dc) > 0;
  else AbortDoc(dc);
  if (printingBox) DestroyWindow(printingBox);
  DeleteDC(dc);
  // Cancel in the printing box or the file prompt is the user's choice, not a failure.
  if (!printed && !abortFlag && rc != SP_USERABORT && rc != SP_APPABORT)
    ShowMessage(owner, kTextNotPrinted, kTextCaption, MB_OK | MB_ICONEXCLAMATION);
  return printed;
}

namespace {

bool NamesArchive(std::string_view name) {
  for (const char* mask : {"*.ARJ", "*.A0?", "*.EXE", "*.ZIP"})
    if (MatchFileMask(name, mask)) return true;
  return IsOtherArchiveName(name);
}

ListingKind KindOfWindow(HWND window) {
  switch (ReadArchiveWord(window, WW_KIND)) {
    case KIND_ZIP: return ListingKind::Zip;
    case KIND_OTHER: return ListingKind::Other;
    default: return ListingKind::Arj;
  }
}

// ZIP for *.ZIP and for an *.EXE that holds a ZIP (else 3039 and false), the read-only formats by
// their names, ARJ for any other name.
// A file that is gone is left to the reader, which reports that it cannot be opened.
bool KindByName(HWND owner, const std::string& archive, ListingKind& kind) {
  // The order of the tests decides: the read-only formats come first, then *.ZIP, then *.EXE, and
  // any other name keeps this default.
  kind = ListingKind::Arj;
  if (IsOtherArchiveName(archive)) {
    kind = ListingKind::Other;
  } else if (MatchFileMask(archive, "*.ZIP")) {
    kind = ListingKind::Zip;
  } else if (MatchFileMask(archive, "*.EXE")) {
    if (IsExistingFile(archive) && !FileHoldsZip(archive)) {
      ShowStringMessage(owner, kMessageNotZip);
      return false;
    }
    kind = ListingKind::Zip;
  }
  return true;
}

// BuildListing returns 0 or a message number, so a failure is shown over `owner` before any
// printer dialog appears. Printing itself always belongs to the frame, which is the window
// disabled during the job.
void buildAndPrint(HWND frame, HWND owner, const std::string& archive, ListingKind kind, bool withTotals) {
  ListingText listing;
  if (int message = BuildListing(archive, kind, withTotals, listing)) {
    ShowMessage(owner, StringMessage(message, archive).c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  PrintListing(frame, listing);
}

}  // namespace

void PrintArchiveListingCommand(HWND frame) {
  WindowSlot* slot = activeChild && managerMode ? SlotOfWindow(activeChild) : nullptr;
  if (!slot) return;
  // The null test matters: without it, a slot with neither a focused list nor a directory list
  // would count as the directory pane.
  const bool fromDirectory = slot->focusList && slot->focusList == slot->directoryList;
  std::string archive;
  bool isFile = true;
  if (fromDirectory) {
    std::vector<int> rows = SelectedRows(slot->directoryList);
    if (rows.size() != 1) {
      ShowStringMessage(activeChild, rows.empty() ? kMessageNothingSelected : kMessageOnlyOne);
      return;
    }
    std::string row = ListRowText(slot->directoryList, rows[0]);
    isFile = !IsDirectoryRow(row) && !IsCommentRow(row);
    archive = slot->directory;
    // A root directory already ends in a backslash: "C:\" becomes "C:", and adding "\" and "A.ZIP"
    // gives "C:\A.ZIP", without a doubled separator.
    if (!archive.empty() && archive.back() == '\\') archive.pop_back();
    archive.append(1, '\\').append(RowStoredName(row));
  } else {
    archive = FieldText(slot->archiveFile);  // the name as it is on the disk
  }
  if (!isFile || !NamesArchive(archive)) {
    ShowStringMessage(activeChild, kMessageNotArchive);
    return;
  }
  // The archive pane lists as the window read it; a file of the directory pane by its name.
  ListingKind kind = KindOfWindow(activeChild);
  if (fromDirectory && !KindByName(activeChild, archive, kind)) return;
  buildAndPrint(frame, activeChild, archive, kind, true);
}

void ExpressPrintListingCommand(HWND frame) {
  std::string archive;
  if (!ExpressArchivePrompt(frame, archive)) return;
  // Left unset here because KindByName assigns it before anything else.
  ListingKind kind;
  if (KindByName(frame, archive, kind)) buildAndPrint(frame, frame, archive, kind, false);
}

void SetupPrinterCommand(HWND frame) {
  HGLOBAL block = PrinterSettingsBlock();
  auto* pd = block ? static_cast<PRINTDLG*>(GlobalLock(block)) : nullptr;
  if (!pd) return;
  pd->hwndOwner = frame;
  pd->Flags = PD_PRINTSETUP | PD_RETURNIC;
  // The dialog is asked for an information context, but only the choice left in the record
  // matters. The context is deleted and its handle cleared so that the record does not keep a dead
  // one.
  if (PrintDlg(pd) && pd->hDC) DeleteDC(pd->hDC);
  pd->hDC = 0;
  GlobalUnlock(block);
}
