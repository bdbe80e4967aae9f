// kxauto: drives a running Kestrix program through its automation socket.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* kHelp =
    "Usage: kxauto [--wait SECONDS] OPERATION [ARGUMENTS...]\n"
    "\n"
    "Drives a running Kestrix program through its automation interface. The program offers the\n"
    "interface only when it was started with KX_AUTOMATION set to a socket path whose directory\n"
    "belongs to the user and has mode 0700; kxauto takes the same variable to find it.\n"
    "\n"
    "Operations:\n"
    "  tree                          print the window tree as JSON: a list of top-level windows,\n"
    "                                each with handle, class, id, text, rect (screen), parentRect\n"
    "                                (in the parent's client area), visible, enabled, children,\n"
    "                                and items, selected, caret (list and combo boxes) or checked\n"
    "                                (buttons) where they apply; an edit's text is its contents\n"
    "                                (empty for a password edit); a top-level window with a menu\n"
    "                                bar has menu: its items with text, id, separator, checked,\n"
    "                                greyed, and items for a pop-up, whose id is its handle\n"
    "  idle                          wait until the program has no message left to handle\n"
    "  click HANDLE X Y [right|double]\n"
    "                                click at X,Y in the window's client coordinates\n"
    "  drag HANDLE X Y TO X2 Y2 [STEPS] [shift]\n"
    "                                press the left button at X,Y in the window's client\n"
    "                                coordinates, move in STEPS even steps (default 8) and release\n"
    "                                at X2,Y2 in window TO's client coordinates, or on the screen\n"
    "                                when TO is the word screen; with shift, Shift is held from the\n"
    "                                press to the release\n"
    "  key HANDLE KEY...             press keys in the window: names such as Tab, Enter, Esc, F1,\n"
    "                                Shift+F5, Ctrl+O, Alt+F4, Left, PgDn; any other argument is\n"
    "                                typed as text\n"
    "  command HANDLE ID [send]      post (or send) WM_COMMAND with ID to the window\n"
    "  select HANDLE INDEX [ctrl|shift]\n"
    "                                click row INDEX (from 0) of a list box, alone or with Ctrl\n"
    "                                (add or remove it) or Shift (extend from the anchor) held;\n"
    "                                the list scrolls to the row first\n"
    "  settext HANDLE TEXT           replace an edit's whole text as typing over it would\n"
    "  menu HANDLE ID                use the window's menu bar as the user does: for a pop-up's\n"
    "                                id, open it (its items' states are brought up to date) and\n"
    "                                close it; for a command, highlight the way to it (status\n"
    "                                texts follow) and choose it. A greyed item is refused\n"
    "  shot HANDLE FILE.png          save the window with its children as a PNG file\n"
    "\n"
    "Options:\n"
    "  --wait SECONDS                keep trying to connect while the program starts (default 0)\n"
    "  --help                        show this text\n"
    "\n"
    "Every operation waits at most 60 seconds for its answer. The exit status is 0 on success;\n"
    "otherwise the reason is printed on standard error and the status is 1.\n";

std::string json(const std::vector<std::string>& args) {
  std::string out = "[";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ",";
    out += "\"";
    // Unsigned matters here: where char is signed, a byte of 0x80 or more would be negative and
    // fall into the control character branch.
    for (unsigned char c : args[i]) {
      if (c == '"' || c == '\\') out += '\\', out += char(c);
      else if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else out += char(c);
    }
    out += "\"";
  }
  return out + "]\n";
}

// The string value of a top-level key of a one-line JSON answer (enough for "error" and "png").
bool field(const std::string& answer, const std::string& key, std::string& value) {
  // This is a text search, not a parse. It takes the first match at whatever depth and needs the
  // key, colon and opening quote to follow each other without spaces.
  std::string pattern = "\"" + key + "\":\"";
  size_t at = answer.find(pattern);
  if (at == std::string::npos) return false;
  value.clear();
  for (size_t i = at + pattern.size(); i < answer.size(); ++i) {
    if (answer[i] == '"') return true;
    // The backslash is dropped and the character after it is kept as it stands, so an escaped
    // quote does not end the value.
    if (answer[i] == '\\' && i + 1 < answer.size()) ++i;
    value.push_back(answer[i]);
  }
  // The closing quote never came. The caller gets false, though value already holds what was read.
  return false;
}

// Appends the decoded bytes to out, four characters giving up to three bytes. "TWE=" has the
// values 19, 22, 4 and a padding 0, which make 0x4D6100; the padding drops the last byte and
// leaves "Ma". On false, out may already hold the bytes of earlier groups.
bool unbase64(const std::string& in, std::vector<unsigned char>& out) {
  auto val = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (in.size() % 4) return false;
  for (size_t i = 0; i < in.size(); i += 4) {
    // Padding counts as zero only in the last two places; in the first two, val returns -1 for it
    // and the group is refused.
    int a = val(in[i]), b = val(in[i + 1]), c = in[i + 2] == '=' ? 0 : val(in[i + 2]),
        d = in[i + 3] == '=' ? 0 : val(in[i + 3]);
    if (a < 0 || b < 0 || c < 0 || d < 0) return false;
    uint32_t v = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | uint32_t(d);
    out.push_back((unsigned char)(v >> 16));
    if (in[i + 2] != '=') out.push_back((unsigned char)(v >> 8));
    if (in[i + 3] != '=') out.push_back((unsigned char)v);
  }
  return true;
}

// Returns the exit status, so main can report and leave in one statement.
int fail(const std::string& why) {
  std::fprintf(stderr, "kxauto: %s\n", why.c_str());
  return 1;
}

}  // namespace

// Each run makes one connection, sends one request line and reads one answer line. Only tree and
// shot use the answer's contents; the other operations print nothing on success.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  double waitSeconds = 0;
  // Options are recognised only before the operation. Once its word is reached, an argument
  // starting with two dashes goes to the program like the rest.
  while (!args.empty() && args[0].rfind("--", 0) == 0) {
    if (args[0] == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (args[0] == "--wait" && args.size() > 1) {
      waitSeconds = std::atof(args[1].c_str());
      args.erase(args.begin(), args.begin() + 2);
      continue;
    }
    return fail("unknown option " + args[0] + " (see --help)");
  }
  if (args.empty()) return fail("no operation (see --help)");
  std::string outFile;
  // The file name is taken off before the request is built: the program sends the picture back in
  // its answer, and the file is written here, relative to kxauto's own directory.
  if (args[0] == "shot") {
    if (args.size() != 3) return fail("shot HANDLE FILE.png");
    outFile = args[2];
    args.pop_back();
  }
  const char* path = std::getenv("KX_AUTOMATION");
  if (!path || !*path) return fail("KX_AUTOMATION does not name the program's socket");
  sockaddr_un addr{};
  // Equality is refused too, because the terminating zero needs a place; the strcpy below relies
  // on this check.
  if (std::strlen(path) >= sizeof addr.sun_path) return fail("the socket path is too long");
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path);
  int fd = -1;
  // The deadline is tested only after a failed attempt, so even a wait of 0 tries once.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(waitSeconds * 1000));
  for (;;) {
    // Each attempt gets a new socket, since POSIX leaves a socket's state unspecified after a
    // failed connect.
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
    if (fd >= 0) close(fd);
    fd = -1;
    if (std::chrono::steady_clock::now() >= deadline) return fail(std::string("cannot connect to ") + path + ": " + std::strerror(errno));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A read that gets nothing for 60 seconds fails, which ends the loop below with an error.
  timeval tv{60, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string request = json(args);
  if (write(fd, request.data(), request.size()) != ssize_t(request.size())) return fail("cannot send the request");
  std::string answer;
  char buf[65536];
  // The answer may arrive in pieces, and a newline at the end marks it complete. A connection
  // closed before that gives 0 and counts as no answer.
  while (answer.empty() || answer.back() != '\n') {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return fail("no answer from the program");
    answer.append(buf, size_t(n));
  }
  close(fd);
  // With the newline gone, the last character is the object's closing brace, which the tree branch
  // counts on.
  answer.pop_back();
  // The match is exact, so ok must be the first key, without spaces. An answer with no error text
  // is printed whole.
  if (answer.rfind("{\"ok\":true", 0) != 0) {
    std::string why;
    return fail(field(answer, "error", why) ? why : answer);
  }
  if (args[0] == "tree") {
    const std::string key = "\"tree\":";
    size_t at = answer.find(key);
    if (at == std::string::npos) return fail("the answer has no tree");
    // Takes everything after the key except the outer closing brace, so tree must be the last key.
    // For {"ok":true,"tree":[]} that is 21 - 11 - 7 - 1 = 2 characters, "[]".
    std::string tree = answer.substr(at + key.size(), answer.size() - at - key.size() - 1);
    std::printf("%s\n", tree.c_str());
  } else if (args[0] == "shot") {
    std::string b64;
    std::vector<unsigned char> png;
    // Decoding comes before the file is opened, so a bad answer leaves an existing file untouched.
    if (!field(answer, "png", b64) || !unbase64(b64, png)) return fail("the answer has no picture");
    FILE* f = std::fopen(outFile.c_str(), "wb");
    if (!f) return fail("cannot write " + outFile);
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts as well. It stands
    // first in the condition so that the file is closed even after a short write.
    if (std::fclose(f) != 0 || !ok) return fail("cannot write " + outFile);
  }
  return 0;
}
