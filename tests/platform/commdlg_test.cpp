// The common dialogs on the headless back end: files chosen by typing and by the lists,
// checks on the name, the hook, fonts and printers.
#include <cstring>
#include <fstream>
#include <string>

#include "platform/commdlg.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

// Drives the open, save, font and print dialogs with scripted keys and checks what they write back
// to the caller's structures. A test puts its keys in hookSeen first, then makes the dialog call,
// and the hook passes the keys on when WM_INITDIALOG arrives. The order matters because the call
// does not return until the dialog closes, so a script has to end with a key that closes it. The
// hooks are plain functions with no object of their own, which is why the state they share with
// the tests is global; SetUp resets it.
struct HookSeen {
  bool init = false;
  LPARAM initParam = 0;
  LRESULT listed = -1;
  std::vector<std::string> keys;
};
HookSeen hookSeen;

// Takes the list count before it passes on the keys, so listed describes the dialog as it opened,
// not after typing.
UINT CALLBACK Hook(HWND dlg, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    hookSeen.init = true;
    hookSeen.initParam = lParam;
    hookSeen.listed = SendDlgItemMessage(dlg, lst1, LB_GETCOUNT, 0, 0);
    KxTestKeys(dlg, hookSeen.keys);
    return TRUE;
  }
  return FALSE;
}

class CommonDialogs : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    // Two of these three match the first filter and c.txt does not, which gives the count of 2
    // that a test expects.
    for (const char* f : {"a.zip", "b.arj", "c.txt"}) std::ofstream(dir.path() + "/" + f) << "x";
    std::filesystem::create_directory(dir.path() + "/sub");
    std::ofstream(dir.path() + "/sub/x.zip") << "x";
    dosDir = HostPathToDos(dir.path());
    hookSeen = HookSeen{};
    file[0] = 0;
    ofn = OPENFILENAME{};
    ofn.lStructSize = sizeof ofn;
    // Label and pattern pairs, each string ended by a nul. The literal's own final nul is the
    // second one in a row that ends the list.
    ofn.lpstrFilter = "Archives\0*.zip;*.arj\0All Files\0*.*\0";
    // The index counts from 1, so this picks Archives.
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    // dosDir is a member so that this pointer stays valid through the dialog calls.
    ofn.lpstrInitialDir = dosDir.c_str();
    ofn.lpfnHook = Hook;
    ofn.Flags = OFN_ENABLEHOOK | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  }
  std::string dosDir;
  char file[260];
  OPENFILENAME ofn;
};

TEST_F(CommonDialogs, ATypedNameOfAListedFileIsHandedBack) {
  hookSeen.keys = {"b.arj", "Enter"};
  ASSERT_TRUE(GetOpenFileName(&ofn)) << CommDlgExtendedError();
  EXPECT_TRUE(hookSeen.init);
  EXPECT_EQ(hookSeen.initParam, reinterpret_cast<LPARAM>(&ofn)) << "the hook gets the program's structure";
  EXPECT_EQ(hookSeen.listed, 2) << "only the files of the chosen type are listed";
  EXPECT_EQ(std::string(file), dosDir + "\\b.arj") << "spelt as on disk";
  EXPECT_STREQ(file + ofn.nFileOffset, "b.arj");
  EXPECT_STREQ(file + ofn.nFileExtension, "arj");
  EXPECT_EQ(ofn.nFilterIndex, 1u);
}

// Needs a host disk that tells case apart, since two files differ only in that. An exact spelling
// wins; A.ZIP has no exact match and falls back to a.zip.
TEST_F(CommonDialogs, ANameIsHandedBackAsTheDiskSpellsIt) {
  std::ofstream(dir.path() + "/Data.ZIP") << "upper";
  std::ofstream(dir.path() + "/data.zip") << "lower";
  const struct {
    const char* typed;
    const char* handed;
  } cases[] = {{"data.zip", "data.zip"}, {"Data.ZIP", "Data.ZIP"}, {"A.ZIP", "a.zip"}, {"SUB\\X.ZIP", "sub\\x.zip"}};
  for (const auto& c : cases) {
    // The previous round left its path here, and the dialog would otherwise start from it.
    file[0] = 0;
    hookSeen.keys = {c.typed, "Enter"};
    ASSERT_TRUE(GetOpenFileName(&ofn)) << c.typed;
    EXPECT_EQ(std::string(file), dosDir + "\\" + c.handed) << c.typed;
  }
}

TEST_F(CommonDialogs, AMissingFileIsReportedAndTheDialogStays) {
  // Enter is refused and leaves the dialog open, so Esc is needed to make the call return.
  hookSeen.keys = {"missing.zip", "Enter", "Esc"};
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u) << "cancelled, not failed";
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_NE(KxTestMessageBoxes()[0].text.find("File not found."), std::string::npos);
  EXPECT_NE(KxTestMessageBoxes()[0].text.find("MISSING.ZIP"), std::string::npos);
}

TEST_F(CommonDialogs, ADirectoryNameOpensItAndAPatternFiltersTheList) {
  // The first Enter opens the directory instead of returning, and x.zip is then looked up inside
  // it.
  hookSeen.keys = {"sub", "Enter", "x.zip", "Enter"};
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(std::string(file), dosDir + "\\sub\\x.zip");
  ofn.lpstrFile = file;
  file[0] = 0;
  ofn.Flags = OFN_ENABLEHOOK | OFN_HIDEREADONLY;
  // Far too short for the full path, so the call has to fail after the name is accepted.
  ofn.nMaxFile = 8;
  hookSeen.keys = {"c.txt", "Enter"};
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
  // On this error the first two bytes of the buffer hold the size needed: the directory, then 1
  // for the backslash, 5 for c.txt and 1 for the nul.
  WORD need;
  std::memcpy(&need, file, sizeof need);
  EXPECT_EQ(need, dosDir.size() + 7);
}

TEST_F(CommonDialogs, SavingOverAFileAsksFirst) {
  ofn.Flags = OFN_ENABLEHOOK | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  ofn.lpstrDefExt = "zip";
  hookSeen.keys = {"a", "Enter", "Esc"};
  // Queued before the call, because the question comes up while the call is still running. After
  // No the dialog stays, and Esc closes it.
  KxTestQueueMessageBoxAnswer(IDNO);
  EXPECT_FALSE(GetSaveFileName(&ofn));
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_NE(KxTestMessageBoxes()[0].text.find("A.ZIP already exists."), std::string::npos);
  // Without this the emptiness check below would still see the first question.
  KxTestClearMessageBoxes();
  hookSeen.keys = {"new", "Enter"};
  ASSERT_TRUE(GetSaveFileName(&ofn));
  EXPECT_EQ(std::string(file), dosDir + "\\new.zip") << "the default extension is added to the name as typed";
  EXPECT_TRUE(KxTestMessageBoxes().empty());
  char title[16];
  // Zero means success. A buffer that is too short returns the size needed instead: 7 characters
  // of new.zip and the nul make 8.
  EXPECT_EQ(GetFileTitle(file, title, sizeof title), 0);
  EXPECT_STREQ(title, "new.zip");
  EXPECT_EQ(GetFileTitle(file, title, 3), 8);
}

}  // namespace

namespace {

// Serves the font and print dialogs, where the file list that Hook counts has no place.
UINT CALLBACK KeysHook(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) KxTestKeys(dlg, hookSeen.keys);
  return FALSE;
}

TEST_F(CommonDialogs, TheFontDialogHandsBackTheChosenFaceStyleAndSize) {
  LOGFONT lf{};
  lf.lfHeight = -16;
  lf.lfWeight = FW_BOLD;
  std::strcpy(lf.lfFaceName, "no such face");
  CHOOSEFONT cf{};
  cf.lStructSize = sizeof cf;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_ENABLEHOOK | CF_LIMITSIZE;
  cf.nSizeMin = 6;
  cf.nSizeMax = 30;
  cf.lpfnHook = KeysHook;
  // Enter alone accepts the starting values, so the checks show how the dialog read the LOGFONT
  // and wrote it back.
  hookSeen.keys = {"Enter"};
  ASSERT_TRUE(ChooseFont(&cf));
  // Tenths of a point: 16 pixels at 96 to the inch are 16 * 72 / 96 = 12 points. The height then
  // converts back to -16.
  EXPECT_EQ(cf.iPointSize, 120);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_NE(std::string(lf.lfFaceName), "no such face") << "an unknown face gives way to one the system has";
  EXPECT_NE(cf.nFontType & BOLD_FONTTYPE, 0u);
  lf.lfHeight = -64;  // 48 points, above the limit
  hookSeen.keys = {"Enter", "Esc"};
  EXPECT_FALSE(ChooseFont(&cf));
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, "Size must be between 6 and 30 points.");
}

TEST_F(CommonDialogs, ThePrintDialogChecksThePageRangeAndNamesThePrinter) {
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  // Fills in the default printer without showing a dialog, so no hook or keys are needed yet.
  pd.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlg(&pd));
  ASSERT_TRUE(pd.hDevNames);
  // The offsets in DEVNAMES count from the start of this block, so the strings are read through
  // base and only while it is locked.
  auto* base = static_cast<const char*>(GlobalLock(pd.hDevNames));
  DEVNAMES dn;
  std::memcpy(&dn, base, sizeof dn);
  EXPECT_STREQ(base + dn.wDriverOffset, "kxprint");
  EXPECT_GT(std::strlen(base + dn.wDeviceOffset), 0u);
  EXPECT_EQ(dn.wDefault, DN_DEFAULTPRN);
  GlobalUnlock(pd.hDevNames);
  // Replaces the flags whole, dropping PD_RETURNDEFAULT so that the dialog now appears.
  pd.Flags = PD_PAGENUMS | PD_ENABLEPRINTHOOK;
  pd.lpfnPrintHook = KeysHook;
  pd.nMinPage = 1;
  pd.nMaxPage = 5;
  pd.nFromPage = 2;
  // Above nMaxPage, so Enter is refused. The range in the message runs from the first page asked
  // for, 2, to the maximum, 5.
  pd.nToPage = 9;
  hookSeen.keys = {"Enter", "Esc"};
  EXPECT_FALSE(PrintDlg(&pd));
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_NE(KxTestMessageBoxes()[0].text.find("between 2 and 5"), std::string::npos);
  pd.nToPage = 4;
  hookSeen.keys = {"Enter"};
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_EQ(pd.Flags & PD_PAGENUMS, DWORD(PD_PAGENUMS));
  EXPECT_EQ(pd.nFromPage, 2);
  EXPECT_EQ(pd.nToPage, 4);
  EXPECT_EQ(pd.nCopies, 1);
  // The caller owns this block, and it is freed after the last call that receives it through pd.
  GlobalFree(pd.hDevNames);
}

}  // namespace
