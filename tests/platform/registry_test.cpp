/*
 * Drives the registration database calls against files in a scratch directory: keys, values,
 * enumeration, deletion, the store on disk, and the file associations that a desktop's XDG files
 * supply underneath it. The fixture redirects the XDG variables first, so the exact key lists
 * compared here depend only on what a test writes. Tests switch KX_WINDIR to another directory and
 * back to make the database come from disk again. The last test kills a writing process at varying
 * moments and checks that the parent still reads a whole store.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/shell.h"
#include "tests/platform/kx_scratch.h"

namespace fs = std::filesystem;

namespace {

// A failed query comes back as its error number in angle brackets, such as "<2>", so one string
// comparison covers both outcomes. Text over 511 characters does not fit with its terminator and
// would show as an error too.
std::string Value(HKEY key, const char* sub, LONG* result = nullptr) {
  char buf[512] = "";
  LONG size = sizeof buf;
  LONG r = RegQueryValue(key, sub, buf, &size);
  if (result) *result = r;
  return r == ERROR_SUCCESS ? std::string(buf) : '<' + std::to_string(r) + ">";
}

// Stops at the first call that does not succeed, so an invalid key gives an empty list, not a
// failure.
std::vector<std::string> Subkeys(HKEY key) {
  std::vector<std::string> names;
  char buf[256];
  for (DWORD i = 0; RegEnumKey(key, i, buf, sizeof buf) == ERROR_SUCCESS; ++i) names.emplace_back(buf);
  return names;
}

class Registry : public KxScratch {
 protected:
  void SetUp() override {
    // The base goes first because the paths below are built from root_.
    KxScratch::SetUp();
    // An empty desktop unless a test builds one.
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ / "sysdata").c_str(), 1);
    // User and system directories are both redirected; missing one would let the machine's own
    // associations into the key lists.
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root_ / "sysconfig").c_str(), 1);
  }
  fs::path Store() const { return windir_ / "kestrix.reg"; }
};

TEST_F(Registry, KeysValuesEnumerationAndDeletion) {
  HKEY k = 0;
  EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Kestrix", &k), ERROR_BADKEY);
  // The length is 7 here and 0 in the next calls, whose text is read back whole below: zero does
  // not mean an empty value.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Kestrix", REG_SZ, "Kestrix", 7), ERROR_SUCCESS);
  // Setting a deep key also makes the keys above it; "kestrix\\shell" is opened below without ever
  // being set itself.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Kestrix\\shell\\open\\command", REG_SZ, "\"C:\\KX 52\\KX52\" %1", 0), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".ZIP", REG_SZ, "Kestrix", 0), ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".arj", &k), ERROR_SUCCESS);
  EXPECT_EQ(Value(k, nullptr), "");  // a new key has an empty value
  ASSERT_EQ(RegSetValue(k, "", REG_SZ, "Kestrix", 0), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(k), ERROR_BADKEY);

  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "KESTRIX\\Shell\\Open\\Command"), "\"C:\\KX 52\\KX52\" %1");
  // The order ignores case (".arj" before ".ZIP", though 'Z' sorts before 'a' in ASCII), and names
  // keep the spelling they were written with.
  EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT), (std::vector<std::string>{".arj", ".ZIP", "Kestrix"}));
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "kestrix\\shell", &k), ERROR_SUCCESS);
  EXPECT_EQ(Value(k, "open\\command"), "\"C:\\KX 52\\KX52\" %1");

  // A value longer than the buffer: as much as fits, the size needed, and no success.
  char small[8];
  LONG size = sizeof small;
  EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "Kestrix\\shell\\open\\command", small, &size), ERROR_MORE_DATA);
  // The text has 18 characters, so 19 bytes are needed with the terminator; the 8-byte buffer gets
  // seven characters and its own terminator.
  EXPECT_EQ(size, 19);
  EXPECT_STREQ(small, "\"C:\\KX ");
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "X", 3, "binary", 0), ERROR_INVALID_PARAMETER);

  // Deletion takes the whole subtree, including the "shell" key that k still has open.
  ASSERT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "Kestrix"), ERROR_SUCCESS);
  EXPECT_EQ(Value(k, "open\\command"), "<2>");  // the open handle's key is gone
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "Kestrix"), ERROR_BADKEY);
  // An empty name means the root key itself, which may not be deleted.
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT), (std::vector<std::string>{".arj", ".ZIP"}));

  // What was written is in the file: another settings directory is another database, and coming back
  // reads it again from disk.
  setenv("KX_WINDIR", (root_ / "other").c_str(), 1);
  EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT), std::vector<std::string>{});
  setenv("KX_WINDIR", windir_.c_str(), 1);
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, ".zip"), "Kestrix");
}

TEST_F(Registry, ValuesWithTabsAndLineBreaksRoundTrip) {
  // Records in the store are lines with tab-separated fields, so real tabs and line ends must be
  // escaped. The backslash followed by a plain 't' must not come back as a tab, and the last
  // backslash must not swallow what follows the value.
  const char* odd = "a\tb\\t\nc\r\\";
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Odd\tName", REG_SZ, odd, 0), ERROR_SUCCESS);
  setenv("KX_WINDIR", (root_ / "other").c_str(), 1);
  EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT), std::vector<std::string>{});
  setenv("KX_WINDIR", windir_.c_str(), 1);
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "odd\tname"), odd);
}

TEST_F(Registry, ADamagedStoreIsReportedAndNotOverwritten) {
  Write(Store(), "this is not our store\n");
  HKEY k;
  // Both writing calls must fail before touching the file, which is compared byte for byte
  // afterwards.
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".zip", REG_SZ, "Kestrix", 0), ERROR_BADDB);
  EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".zip", &k), ERROR_BADDB);
  EXPECT_EQ(Read(Store()), "this is not our store\n");
  // The header and the key are well formed here, yet the unfinished last line makes the query fail
  // instead of returning a value that may be cut.
  Write(Store(), "KXREG 1\nK\t.zip\tKestrix");  // cut short: no final line end
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, ".zip"), "<1>");
}

TEST_F(Registry, TheDesktopsAssociationsShowAndOurWritesWin) {
  fs::path sys = root_ / "sysdata";
  // Each line is weight, type and pattern. "README*" names no extension and so gives no key, and
  // the type of "*.xyz" has no application, which keeps that extension out as well.
  Write(sys / "mime" / "globs2",
        "# generated\n"
        "50:text/plain:*.txt\n"
        "50:application/x-shellscript:*.sh\n"
        "60:image/png:*.png\n"
        "50:application/x-nothing:*.xyz\n"
        "50:text/plain:README*\n");
  // A shell script counts as plain text, so ".sh" gets its open command from the editor although
  // no entry names the script type.
  Write(sys / "mime" / "subclasses", "application/x-shellscript text/plain\n");
  Write(sys / "mime" / "text" / "plain.xml",
        "<mime-type type=\"text/plain\">\n  <comment>plain text document</comment>\n"
        "  <comment xml:lang=\"de\">Text</comment>\n</mime-type>\n");
  // The desktop's %F, and %u in other entries, stand for the document; the registry form of the
  // command has %1 in that place.
  Write(sys / "applications" / "editor.desktop",
        "[Desktop Entry]\nName=Editor\nExec=editor --new %F\nMimeType=text/plain;\n");
  Write(sys / "applications" / "aview.desktop",
        "[Desktop Entry]\nName=A viewer\nExec=aview %u\nMimeType=image/png;\n");
  // There is no MimeType here, so only the list below ties it to a type. Terminal=true adds "xterm
  // -e" in front, and as Exec has no document field, %1 is appended.
  Write(sys / "applications" / "tview.desktop",
        "[Desktop Entry]\nName=Terminal viewer\nExec=tview\nTerminal=true\n");
  // The first choice has no desktop file, so the lookup moves on to the second.
  Write(root_ / "config" / "mimeapps.list", "[Default Applications]\nimage/png=missing.desktop;tview.desktop\n");

  struct Case {
    const char *key, *want;
  } cases[] = {
      {".TXT", "text/plain"},
      {"text/plain", "plain text document"},
      {"text/plain\\shell\\open\\command", "editor --new %1"},
      {".sh", "application/x-shellscript"},
      {"application/x-shellscript\\shell\\open\\command", "editor --new %1"},
      {".png", "image/png"},
      {"image/png\\shell\\open\\command", "xterm -e tview %1"},  // the list's choice, not the first found
      {"image/png", "image/png"},                                  // no description: the type
      {".xyz", "<2>"},                                             // no application
  };
  for (const Case& c : cases) EXPECT_EQ(Value(HKEY_CLASSES_ROOT, c.key), c.want) << c.key;

  // The three ways of changing a desktop key: replace its value, add a key below it, and delete
  // it.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".txt", REG_SZ, "Kestrix", 0), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "text/plain\\shell\\print\\command", REG_SZ, "lp %1", 0), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ".png"), ERROR_SUCCESS);
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, ".txt"), "Kestrix");
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "text/plain"), "plain text document");  // shows through
  HKEY shell;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "text/plain\\shell", &shell), ERROR_SUCCESS);
  // Enumeration merges both sources: "open" comes from the desktop, "print" from the store.
  EXPECT_EQ(Subkeys(shell), (std::vector<std::string>{"open", "print"}));
  // The deletion has to be remembered, as the desktop's files still declare ".png"; its type
  // "image/png" stays listed.
  EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT),
            (std::vector<std::string>{".sh", ".txt", "application/x-shellscript", "image/png", "text/plain"}));
  // A deleted desktop key made again starts empty, without the desktop's value.
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".png", &shell), ERROR_SUCCESS);
  EXPECT_EQ(Value(shell, nullptr), "");
  // The desktop's files are never written.
  EXPECT_EQ(Read(root_ / "config" / "mimeapps.list"), "[Default Applications]\nimage/png=missing.desktop;tview.desktop\n");
}

TEST_F(Registry, SurvivesACrashInTheMiddleOfAWrite) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Stable", REG_SZ, "kept", 0), ERROR_SUCCESS);
  for (int round = 0; round < 12; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child never leaves this loop, so it ends only by the kill and never runs the test's
    // teardown.
    if (child == 0) {
      // Large values make every write long, so the kill lands inside one.
      for (int n = 0;; ++n) {
        // Each value repeats a single letter, so any mix of two writes shows as a second letter.
        // For n = 27 it is 200006 times 'b'; the changing length also exposes a size that does not
        // belong to its text.
        std::string v(200000 + n % 7, static_cast<char>('a' + n % 26));
        RegSetValue(HKEY_CLASSES_ROOT, "Big", REG_SZ, v.c_str(), 0);
      }
    }
    // The delay grows from 2 ms to 35 ms, so the kills fall at different points of the write.
    usleep(2000 + 3000 * round);
    kill(child, SIGKILL);
    int status;
    // The child must be gone before the store is read, or it could still be writing.
    waitpid(child, &status, 0);
    // Larger than the longest value, 200006 characters and a terminator, so ERROR_MORE_DATA cannot
    // be the reason for a failure.
    std::vector<char> buf(300000);
    LONG size = static_cast<LONG>(buf.size());
    LONG r = RegQueryValue(HKEY_CLASSES_ROOT, "Big", buf.data(), &size);
    if (r == ERROR_BADKEY) continue;  // killed before its first write ended
    ASSERT_EQ(r, ERROR_SUCCESS) << "round " << round;
    std::string big(buf.data());
    EXPECT_EQ(big.size() + 1, static_cast<size_t>(size));
    EXPECT_GE(big.size(), 200000u);
    EXPECT_EQ(big.find_first_not_of(big[0]), std::string::npos) << "a value mixed from two writes";
    // Written before the first child started; losing it would mean that rewriting one key can drop
    // others.
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "Stable"), "kept");
  }
}

}  // namespace
