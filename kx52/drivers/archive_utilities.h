// The remaining archive utilities, all run by DOS programs: self-extracting programs made from ARJ
// and ZIP archives, repair of damaged ARJ and ZIP archives, joining ARJ archives and renaming
// members of an ARJ archive. In Manager mode they act on the active archive window; in Express
// mode the self-extracting and repair commands first let the user choose an archive.
#pragma once

#include "platform/windef.h"

void MakeArjSelfExtracting(HWND frame);
void MakeZipSelfExtracting(HWND frame);
void RepairArj(HWND frame);
void RepairZip(HWND frame);
// The "Join Arj Files" dialog for the directory pane's selected ARJ archives.
void JoinArjFiles(HWND frame);
void RenameInArj(HWND frame);
