/*
 * Answers automation requests from a Unix socket while the window work stays on the program's own
 * thread. A detached thread accepts clients one after another, cuts their bytes into lines and
 * queues a pointer to each parsed request, then wakes the back end and waits on a condition
 * variable. The service hook takes requests from the queue, performs them and passes the answers
 * back under the same mutex. The hook is installed before the accepting thread starts, since
 * nothing else completes a queued request.
 */
#include "platform/automation/server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/automation/operations.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/user.h"
#include "platform/user/queue.h"

namespace kx::automation {
namespace {

// Lives on the socket thread's stack in handleClient; the queue holds only its address, so it must
// not go out of scope before done is true. answer and done are touched only under Server::m once
// it is queued.
struct Request {
  std::vector<std::string> args;
  std::string answer;
  bool done = false;
};

// m guards pending and the results of queued requests. The remaining fields are set by
// startIfRequested before the socket thread exists.
struct Server {
  bool listening = false;
  std::mutex m;
  std::condition_variable cv;
  std::deque<Request*> pending;
  std::string path;
  // The socket this copy bound, so that it removes only its own at exit.
  dev_t device = 0;
  ino_t inode = 0;
};

Server& server() {
  static Server s;
  return s;
}

// Takes three bytes as 24 bits and emits four six-bit digits, with '=' for digits that have no
// input byte. The single byte 0x4D gives v = 0x4D0000, digits 19 and 16, hence "TQ==".
std::string base64(const std::vector<unsigned char>& in) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = uint32_t(in[i]) << 16;
    if (i + 1 < in.size()) v |= uint32_t(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= in[i + 2];
    out.push_back(abc[(v >> 18) & 63]);
    out.push_back(abc[(v >> 12) & 63]);
    out.push_back(i + 1 < in.size() ? abc[(v >> 6) & 63] : '=');
    out.push_back(i + 2 < in.size() ? abc[v & 63] : '=');
  }
  return out;
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  // As a signed char, a byte from 0x80 up would be negative and fall into the control-byte branch.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(char(c));
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out.push_back(char(c));
    }
  }
  return out + "\"";
}

// A JSON array of strings; false for anything else.
bool parseRequest(const std::string& line, std::vector<std::string>& out) {
  size_t i = 0;
  auto ws = [&] {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  };
  ws();
  if (i >= line.size() || line[i++] != '[') return false;
  ws();
  // An empty array parses, leaving no arguments; perform then refuses it.
  if (i < line.size() && line[i] == ']') return ++i, true;
  for (;;) {
    ws();
    if (i >= line.size() || line[i++] != '"') return false;
    std::string s;
    while (i < line.size() && line[i] != '"') {
      char c = line[i++];
      if (c != '\\') {
        s.push_back(c);
        continue;
      }
      if (i >= line.size()) return false;
      char e = line[i++];
      switch (e) {
        case 'n': s.push_back('\n'); break;
        case 't': s.push_back('\t'); break;
        case 'r': s.push_back('\r'); break;
        case 'b': s.push_back('\b'); break;
        case 'f': s.push_back('\f'); break;
        case 'u': {
          if (i + 4 > line.size()) return false;
          unsigned cp = unsigned(std::strtoul(line.substr(i, 4).c_str(), nullptr, 16));
          i += 4;
          if (cp < 0x80) {
            s.push_back(char(cp));
          } else if (cp < 0x800) {
            s.push_back(char(0xC0 | (cp >> 6)));
            s.push_back(char(0x80 | (cp & 0x3F)));
          } else {
            s.push_back(char(0xE0 | (cp >> 12)));
            s.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(char(0x80 | (cp & 0x3F)));
          }
          break;
        }
        // Covers the escapes that stand for themselves: quote, backslash and slash.
        default: s.push_back(e);
      }
    }
    // The loop above also ends when the line runs out, which means the closing quote never came.
    if (i >= line.size()) return false;
    ++i;
    out.push_back(std::move(s));
    ws();
    // After a comma the loop demands another string, so a trailing comma is refused.
    if (i < line.size() && line[i] == ',') {
      ++i;
      continue;
    }
    if (i < line.size() && line[i] == ']') return true;
    return false;
  }
}

// Base 0 lets the prefix choose: "16" and "0x10" both give 16, while "010" gives 8. Trailing
// characters are refused, and the empty string needs its own test because strtol stops at its
// terminator. On failure out keeps its value.
bool toInt(const std::string& s, int& out) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 0);
  if (s.empty() || *end) return false;
  out = int(v);
  return true;
}

std::string failure(const std::string& why) { return "{\"ok\":false,\"error\":" + quoted(why) + "}"; }

// Returns the whole JSON answer without its newline. Operations that need no handle come first;
// for the others the second argument must be a number before the operation is even looked up.
std::string perform(const std::vector<std::string>& a) {
  if (a.empty()) return failure("empty request");
  const std::string& op = a[0];
  std::string error;
  int handle = 0;
  if (op == "tree") return "{\"ok\":true,\"tree\":" + treeJson() + "}";
  // Nothing to do here: serve holds this request back until the queue is idle, so getting this far
  // is the result.
  if (op == "idle") return "{\"ok\":true}";
  if (a.size() < 2 || !toInt(a[1], handle)) return failure(op + ": a window handle is needed");
  HWND h = HWND(handle);
  if (op == "click") {
    int x, y;
    if (a.size() < 4 || !toInt(a[2], x) || !toInt(a[3], y)) return failure("click HANDLE X Y [right|double]");
    return click(h, x, y, a.size() > 4 ? a[4] : "", error) ? "{\"ok\":true}" : failure(error);
  }
  if (op == "drag") {
    int x = 0, y = 0, toHandle = 0, x2 = 0, y2 = 0, steps = 8;
    const char* usage = "drag HANDLE X Y TO X2 Y2 [STEPS] [shift] (TO: a window handle or screen)";
    // A closing "shift" counts only after the seven required arguments and is left out of n. With
    // seven arguments plus "shift", n is 7 and steps stays 8; n == 8 means a step count was given.
    bool shift = a.size() > 7 && a.back() == "shift";
    size_t n = a.size() - (shift ? 1 : 0);
    // "screen" leaves toHandle 0, which drag takes as a screen point; a literal handle of 0 is
    // refused.
    if (n < 7 || n > 8 || !toInt(a[2], x) || !toInt(a[3], y) || !toInt(a[5], x2) || !toInt(a[6], y2) ||
        (a[4] != "screen" && (!toInt(a[4], toHandle) || !toHandle)) || (n == 8 && !toInt(a[7], steps)))
      return failure(usage);
    return drag(h, POINT{x, y}, HWND(toHandle), POINT{x2, y2}, steps, shift, error) ? "{\"ok\":true}" : failure(error);
  }
  if (op == "key") {
    if (a.size() < 3) return failure("key HANDLE KEY...");
    return keys(h, std::vector<std::string>(a.begin() + 2, a.end()), error) ? "{\"ok\":true}" : failure(error);
  }
  if (op == "command") {
    int id;
    if (a.size() < 3 || !toInt(a[2], id)) return failure("command HANDLE ID [send]");
    return command(h, id, a.size() > 3 && a[3] == "send", error) ? "{\"ok\":true}" : failure(error);
  }
  if (op == "select") {
    int index;
    if (a.size() < 3 || !toInt(a[2], index)) return failure("select HANDLE INDEX [ctrl|shift]");
    return selectRow(h, index, a.size() > 3 ? a[3] : "", error) ? "{\"ok\":true}" : failure(error);
  }
  if (op == "settext") {
    if (a.size() != 3) return failure("settext HANDLE TEXT");
    return setText(h, a[2], error) ? "{\"ok\":true}" : failure(error);
  }
  if (op == "menu") {
    int id;
    if (a.size() != 3 || !toInt(a[2], id)) return failure("menu HANDLE ID");
    return chooseMenu(h, UINT(id), error) ? "{\"ok\":true}" : failure(error);
  }
  if (op == "shot") {
    // Carries out pending painting first, so that the picture shows the window's current contents.
    if (IsWindow(h)) UpdateWindow(h);
    std::vector<unsigned char> png;
    return shot(h, png, error) ? "{\"ok\":true,\"png\":\"" + base64(png) + "\"}" : failure(error);
  }
  return failure("unknown operation " + op);
}

// Runs on the program's thread, between messages: the window tree is not shared with the
// socket thread.
void serve(bool idle) {
  Server& s = server();
  std::vector<Request*> ready;
  {
    std::lock_guard<std::mutex> lock(s.m);
    for (auto it = s.pending.begin(); it != s.pending.end();) {
      // An idle request stays queued until a call made when idle finds the queue empty too;
      // requests behind it are still taken, so they can overtake it.
      bool waitsForIdle = !(*it)->args.empty() && (*it)->args[0] == "idle";
      if (waitsForIdle && !(idle && queueIdle())) {
        ++it;
        continue;
      }
      ready.push_back(*it);
      // Taken off the queue before being performed, so a nested call of serve would not find it
      // again.
      it = s.pending.erase(it);
    }
  }
  for (Request* r : ready) {
    // Performed without the lock, so a long operation does not hold the mutex.
    std::string answer = perform(r->args);
    std::lock_guard<std::mutex> lock(s.m);
    r->answer = std::move(answer);
    // Once done is set and the lock released, the socket thread may end the request's life, so r
    // must not be used afterwards.
    r->done = true;
  }
  if (!ready.empty()) s.cv.notify_all();
}

// Handles one client until it disconnects or a read or write fails; the caller closes fd. Each
// request is answered before the next line is parsed, so answers keep the order of the requests.
void handleClient(int fd) {
  Server& s = server();
  std::string buffer;
  char chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    buffer.append(chunk, size_t(n));
    size_t nl;
    // One read may bring part of a line or several lines; an unfinished rest stays in buffer for
    // the next read.
    while ((nl = buffer.find('\n')) != std::string::npos) {
      std::string line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      Request req;
      std::string answer;
      if (!parseRequest(line, req.args)) {
        answer = failure("a request is a JSON array of strings");
      } else {
        std::unique_lock<std::mutex> lock(s.m);
        s.pending.push_back(&req);
        // Released so that the woken thread can take the request at once. If the answer is ready
        // before the wait begins, the predicate sees done and does not block.
        lock.unlock();
        backend().wake();
        lock.lock();
        s.cv.wait(lock, [&] { return req.done; });
        answer = std::move(req.answer);
      }
      answer.push_back('\n');
      for (size_t off = 0; off < answer.size();) {
        ssize_t w = write(fd, answer.data() + off, answer.size() - off);
        if (w <= 0) return;
        off += size_t(w);
      }
    }
  }
}

// The socket's directory must belong to this user and be closed to everyone else.
bool privateDirectory(const std::string& path, std::string& why) {
  size_t slash = path.rfind('/');
  // "/a/b/s" gives "/a/b", "/s" gives "/" and a bare "s" gives the current directory.
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  const char* problem = nullptr;
  // lstat does not follow links, so a symbolic link to a directory is refused as well.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) problem = " is not a directory";
  else if (st.st_uid != geteuid()) problem = " belongs to another user";
  else if ((st.st_mode & 0777) != 0700) problem = " must have mode 0700";
  if (!problem) return true;
  why = dir;
  why.append(problem);
  return false;
}

void removeSocket() {
  struct stat st;
  const Server& s = server();
  // The path alone would not do: if another copy has since put its own socket there, device and
  // inode differ and the file stays.
  if (!s.path.empty() && lstat(s.path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == s.device &&
      st.st_ino == s.inode)
    unlink(s.path.c_str());
}

// True when a program answers on the socket: it belongs to another running copy.
bool socketAnswers(const sockaddr_un& addr) {
  int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  // Only a refused connection shows that nobody listens. Other connect errors count as an answer,
  // so the caller leaves the file in place.
  bool answers = connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 || errno != ECONNREFUSED;
  close(probe);
  return answers;
}

}  // namespace

void startIfRequested() {
  static bool started = false;
  if (started) return;
  started = true;
  const char* path = std::getenv("KX_AUTOMATION");
  if (!path || !*path) return;
  std::string why;
  sockaddr_un addr{};
  // The comparison leaves room for the terminator, which the strcpy below relies on.
  if (std::strlen(path) >= sizeof addr.sun_path) why = "the socket path is too long";
  else privateDirectory(path, why);
  if (!why.empty()) {
    std::fprintf(stderr, "Automation refused: %s.\n", why.c_str());
    return;
  }
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path);
  struct stat st;
  if (lstat(path, &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      std::fprintf(stderr, "Automation refused: %s exists and is not a socket.\n", path);
      return;
    }
    if (socketAnswers(addr)) {
      std::fprintf(stderr, "Automation refused: another copy of the program listens on %s.\n", path);
      return;
    }
    // Left behind by a copy that ended without removing it.
    unlink(path);
  }
  // bind fails when a copy starting at the same moment took the path first.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0 ||
      lstat(path, &st) != 0) {
    std::fprintf(stderr, "Automation refused: cannot listen on %s: %s.\n", path, std::strerror(errno));
    if (fd >= 0) close(fd);
    return;
  }
  server().path = path;
  server().device = st.st_dev;
  server().inode = st.st_ino;
  // Registered after server() has built its static object, so at exit it runs before that object
  // is destroyed.
  std::atexit(removeSocket);
  server().listening = true;
  // Requests can now arrive from another thread, so a headless wait has to block instead of
  // jumping the clock.
  enableRealTimeWaits();
  setServiceHook(serve);
  std::thread([fd] {
    for (;;) {
      int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (errno == EINTR) continue;
        return;
      }
      handleClient(client);
      close(client);
    }
  }).detach();
}

}  // namespace kx::automation

// Calls backend() first because that is what starts the interface; without it an early caller
// would get FALSE.
BOOL WINAPI KxAutomationActive(void) {
  kx::backend();
  return kx::automation::server().listening;
}
