/*
 * Edits the mask of one pane in a modal dialog whose check boxes compose common masks. EditedMask
 * picks the pane from the active window's focus, once when the dialog opens and again on OK. A
 * click reads the five boxes into MaskBoxes, MaskAfterClick settles which stay on and builds the
 * text, and the dialog procedure writes both back. OK stores the edit's text in the window's slot
 * before the pane is listed again, because the listing takes its mask from there.
 */
#include "kx52/windows/directory_mask.h"

#include <string_view>
#include <utility>

#include "kx52/core/centre_dialog.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/archive_refresh.h"
#include "kx52/windows/directory_pane.h"
#include "platform/help.h"
#include "platform/user.h"

namespace {

// Begins with "; " so that it can follow another mask; where it comes first, kPrograms + 2 skips
// those two characters.
constexpr char kPrograms[] = "; *.exe; *.com; *.bat; *.pif";
constexpr int kHelpContext = 7063;
constexpr int kDialogFailed = 101;

// Joins the parts whose flag is on, in the order given. The parts passed here bring their own
// leading "; ", so the result may start with a separator, which MaskAfterClick takes off at its
// end.
std::string Parts(std::initializer_list<std::pair<bool, std::string_view>> parts) {
  std::string text;
  for (const auto& [on, part] : parts)
    if (on) text += part;
  return text;
}

// The mask the dialog edits: the archive pane's when it has the focus, else the directory pane's.
std::string* EditedMask(bool& archive) {
  WindowSlot* slot = IsWindow(activeChild) ? SlotOfWindow(activeChild) : nullptr;
  if (!slot) return nullptr;
  // Without the test for 0, a slot with neither a focused list nor an archive list would count as
  // the archive pane. `archive` is written only when a mask is returned.
  archive = slot->focusList != 0 && slot->focusList == slot->archiveList;
  return archive ? &slot->archiveMask : &slot->directoryMask;
}

}  // namespace

bool MaskAfterClick(int box, MaskBoxes& b, std::string& text) {
  switch (box) {
    case IDC_MASK_ALL_FILES:
      // Clearing this box composes nothing: on false the dialog leaves its edit and the other
      // boxes alone.
      if (!b.allFiles) return false;
      b = {false, false, false, false, true};
      text = "*.*";
      return true;
    case IDC_MASK_PROGRAMS:
      // With programs just turned on and zip already on, the text becomes "*.exe; *.com; *.bat;
      // *.pif; *.zip".
      if (b.programs) {
        b.allFiles = false;
        text = std::string(kPrograms + 2) + Parts({{b.arj, "; *.arj"}, {b.zip, "; *.zip"}, {b.allArchives, "; *.arj; *.zip"}});
      } else {
        text = Parts({{b.arj, "; *.arj"}, {b.zip, "; *.zip"}, {b.allArchives, "; *.arj; *.zip"}, {b.allFiles, "; *.*"}});
      }
      break;
    case IDC_MASK_ARJ:
      if (b.arj) {
        // The all-archives box already stands for *.arj, and "*.*" for everything, so neither
        // stays on beside this one.
        b.allFiles = b.allArchives = false;
        text = "*.ARJ" + Parts({{b.programs, kPrograms}, {b.zip, "; *.zip"}});
      } else {
        text = Parts({{b.programs, kPrograms}, {b.zip, "; *.zip"}, {b.allFiles, "; *.*"}});
      }
      break;
    case IDC_MASK_ZIP:
      if (b.zip) {
        b.allFiles = b.allArchives = false;
        text = "*.ZIP" + Parts({{b.programs, kPrograms}, {b.arj, "; *.arj"}});
      } else {
        text = Parts({{b.programs, kPrograms}, {b.arj, "; *.arj"}, {b.allFiles, "; *.*"}});
      }
      break;
    case IDC_MASK_ALL_ARCHIVES:
      if (b.allArchives) {
        b.allFiles = b.arj = b.zip = false;
        text = "*.arj; *.zip" + Parts({{b.programs, kPrograms}});
      } else {
        // If no box is left on, the text is empty and still returned with true, so the edit is
        // emptied.
        b.arj = b.zip = false;
        text = Parts({{b.allFiles, "; *.*"}, {b.programs, kPrograms}});
      }
      break;
    default:
      return false;
  }
  // Only the ';' goes: "; *.arj; *.zip" becomes " *.arj; *.zip". The directory listing skips
  // blanks in front of a pattern.
  if (!text.empty() && text[0] == ';') text.erase(0, 1);
  return true;
}

BOOL CALLBACK KX4_DIRECTORYMASKDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      CentreDialog(dialog);
      dialogCancelled = 0;
      bool archive = false;
      const std::string* mask = EditedMask(archive);
      std::string text = mask ? *mask : "*.*";
      SetDlgItemText(dialog, IDC_MASK_CURRENT, text.c_str());
      SetDlgItemText(dialog, IDC_MASK_NEW, text.c_str());
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      switch (id) {
        case IDOK: {
          std::string text = DialogItemText(dialog, IDC_MASK_NEW);
          // A mask may name a directory: kept whole, or refused when no path could be that long.
          if (RefuseOverlongField(dialog, IDC_MASK_NEW, text, LongText::Mask)) return TRUE;
          // The mask is looked up again, not kept from WM_INITDIALOG. An empty text is stored too;
          // the directory pane then lists its drives and directories but no files.
          bool archive = false;
          if (std::string* mask = EditedMask(archive)) {
            *mask = std::move(text);
            const int slot = static_cast<int>(ReadArchiveWord(activeChild, WW_SLOT));
            if (archive) RefreshArchiveWindow(slot);
            else RefreshDirectoryPane(slot);
          }
          dialogCancelled = 0;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          dialogCancelled = 1;
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_MASK_HELP:
          WinHelp(dialog, ProgramFilePath("KX52.HLP").c_str(), HELP_CONTEXT, kHelpContext);
          return TRUE;
        case IDC_MASK_ALL_FILES:
        case IDC_MASK_PROGRAMS:
        case IDC_MASK_ARJ:
        case IDC_MASK_ZIP:
        case IDC_MASK_ALL_ARCHIVES: {
          auto on = [&](int box) { return IsDlgButtonChecked(dialog, box) == BST_CHECKED; };
          MaskBoxes boxes{on(IDC_MASK_ALL_ARCHIVES), on(IDC_MASK_ARJ), on(IDC_MASK_ZIP), on(IDC_MASK_PROGRAMS),
                          on(IDC_MASK_ALL_FILES)};
          std::string text;
          if (!MaskAfterClick(id, boxes, text)) return TRUE;
          // All five boxes are written back, since one click may have cleared others. The composed
          // text replaces whatever was typed in the edit.
          CheckDlgButton(dialog, IDC_MASK_ALL_ARCHIVES, boxes.allArchives);
          CheckDlgButton(dialog, IDC_MASK_ARJ, boxes.arj);
          CheckDlgButton(dialog, IDC_MASK_ZIP, boxes.zip);
          CheckDlgButton(dialog, IDC_MASK_PROGRAMS, boxes.programs);
          CheckDlgButton(dialog, IDC_MASK_ALL_FILES, boxes.allFiles);
          SetDlgItemText(dialog, IDC_MASK_NEW, text.c_str());
          return TRUE;
        }
      }
      break;
    }
  }
  return FALSE;
}

void ShowDirectoryMaskDialog(HWND owner) {
  // Only -1, a dialog that could not be made, needs handling here; OK and Cancel have done their
  // work in the procedure.
  if (DialogBox(0, "DIR_MASK", owner, KX4_DIRECTORYMASKDLGPROC) == -1)
    ReportStringError(owner, kDialogFailed, "DIR_MASK", MB_OK);
}
