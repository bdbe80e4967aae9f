// The printer dialog record kept from start-up to exit, and loading the messaging library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kx52/integration/mapi_library.h"
#include "kx52/integration/printer_settings.h"
#include "platform/commdlg.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "tests/platform/headless.h"

namespace {

using PrinterAndMail = kxtest::Headless;

TEST_F(PrinterAndMail, ThePrinterRecordIsFreedWithTheDevicesItCarries) {
  ASSERT_TRUE(AllocatePrinterSettings());
  HGLOBAL block = PrinterSettingsBlock();
  ASSERT_NE(block, 0);
  // A lower bound, as GlobalSize may report more than was asked for.
  EXPECT_GE(GlobalSize(block), 54u);
  // Stand for the device blocks a print dialog leaves in the record. Once stored there they belong
  // to it, so the test does not free them itself.
  HGLOBAL mode = GlobalAlloc(GHND, 100), names = GlobalAlloc(GHND, 40);
  auto* record = static_cast<PRINTDLG*>(GlobalLock(block));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->lStructSize, sizeof(PRINTDLG));
  EXPECT_EQ(record->hDevMode, 0) << "zero-filled";
  record->hDevMode = mode;
  record->hDevNames = names;
  GlobalUnlock(block);
  // Replacing the record would lose the two handles just stored and with them the memory they own.
  EXPECT_TRUE(AllocatePrinterSettings()) << "a second allocation keeps the record";
  EXPECT_EQ(PrinterSettingsBlock(), block);
  FreePrinterSettings();
  EXPECT_EQ(PrinterSettingsBlock(), 0);
  // GlobalSize gives 0 for a handle that is no longer valid, which is how each of the three blocks
  // is shown to be freed.
  EXPECT_EQ(GlobalSize(mode), 0u);
  EXPECT_EQ(GlobalSize(names), 0u);
  EXPECT_EQ(GlobalSize(block), 0u);
}

TEST_F(PrinterAndMail, WithoutACompleteMessagingLibraryNothingIsLoaded) {
  // Makes the temporary folder drive C, so the library search starts from a folder where the test
  // decides what MAPI.DLL is.
  std::ofstream(dir.path() + "/PLATFORM.INI") << "[Drives]\nC=" << dir.path() << "\n";
  // Drives count from 1 for A, so 3 is C.
  ASSERT_EQ(_chdrive(3), 0);
  ASSERT_EQ(_chdir("C:\\"), 0);
  EXPECT_EQ(LoadMapi(), kMapiNotPresent) << "no MAPI.DLL anywhere";
  std::ofstream(dir.path() + "/MAPI.DLL") << "not a library";
  EXPECT_EQ(LoadMapi(), kMapiNotPresent) << "a file that does not load";
  const std::filesystem::path engine = std::filesystem::path(KX_BIN_DIR) / "KXDLL1.DLL";
  // Needs the built engine library; without it this step is skipped and the two before it still
  // count.
  if (std::filesystem::exists(engine)) {
    std::filesystem::copy_file(engine, dir.path() + "/MAPI.DLL", std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(LoadMapi(), kMapiIncomplete) << "a library without the entry points";
  }
  // A failed load must leave nothing behind: no library held, no entry point to call, and an
  // unload that has nothing to do.
  EXPECT_FALSE(MapiLoaded());
  EXPECT_EQ(MapiEntry("MAPILogon"), nullptr);
  UnloadMapi();
}

TEST_F(PrinterAndMail, TheMailMenuOffersLogOnOnlyWhenTheLibraryLoaded) {
  const UINT mail[] = {4044, 4045, 4047, 4050, 4051, 4052, 4053};
  for (int result : {kMapiLoaded, kMapiNotPresent, kMapiIncomplete}) {
    // Loaded afresh for each result, since greying changes the menu and would carry over into the
    // next pass.
    HMENU menu = LoadMenu(0, "MANAGER");
    ASSERT_NE(menu, 0);
    GreyMailCommands(menu, result);
    for (UINT command : mail) {
      const bool greyed = GetMenuState(menu, command, MF_BYCOMMAND) & MF_GRAYED;
      // Only 4044 can be open, and only after a load: for kMapiLoaded it is expected ungreyed and
      // 4045 greyed, for the other results both are greyed.
      EXPECT_EQ(greyed, result != kMapiLoaded || command != 4044) << result << " " << command;
    }
    DestroyMenu(menu);
  }
}

}  // namespace
