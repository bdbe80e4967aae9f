// Catalogue sinks over the program's windows and files: the archive pane (a kxlistbox whose parent
// is an archive window), a plain list in a dialog and an open listing file. Failures are shown in
// message boxes owned by the archive window or the dialog.
#pragma once

#include "kx52/catalogue/rows.h"
#include "platform/windef.h"

// True for a list of class kxlistbox.
bool IsArchivePane(HWND list);

CatalogueSink ArchivePaneSink(HWND list);
CatalogueSink DialogListSink(HWND list);
// The sink a list stands for: ArchivePaneSink for a kxlistbox, else DialogListSink.
CatalogueSink ListSink(HWND list);
// Lines written to an open file, each ended by CR LF. A write that fails sets *writeFailed (when
// given; it must outlive the sink).
CatalogueSink ListingFileSink(HFILE file, bool* writeFailed = nullptr);

// Catalogue reads run on the drive that holds the program's files: switches there (and to the
// directory the archive window last showed on it) and returns the drive to come back to, 0 when
// no switch was needed.
int EnterProgramDrive(HWND archiveWindow);
void LeaveProgramDrive(HWND archiveWindow, int previousDrive);
