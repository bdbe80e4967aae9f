// One instance per user and display: the first copy answers the others through a local socket.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/shell.h"
#include "platform/user.h"
#include "platform/user/queue.h"

namespace {

constexpr char kProxyClass[] = "KxOtherInstance";
constexpr auto kStartingGrace = std::chrono::seconds(5);  // for a first copy still making its windows
constexpr auto kClaimPatience = std::chrono::seconds(3);  // for a copy giving its place up
constexpr int kAnswerTimeoutMs = 60000;                    // a busy first copy answers when it can

// ---- The socket's place ----
std::string Sanitized(const char* s) {
  std::string out;
  for (const char* p = s; p && *p; ++p) out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return out.empty() ? "none" : out;
}

// A directory only this user can enter, made when missing; empty when an existing one is not that.
std::string PrivateDirectory(const std::string& dir) {
  mkdir(dir.c_str(), 0700);
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077)) return {};
  return dir;
}

// A desktop copy is known per display. A headless copy (tests, scripts) has no display: it joins others
// only in a runtime directory someone chose for it, never the desktop's own copy.
std::string SocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  bool headless = kx::backend().headless();
  if (headless && !(runtime && runtime[0] == '/')) return {};
  std::string dir = runtime && runtime[0] == '/' ? PrivateDirectory(std::string(runtime) + "/kestrix")
                                                 : PrivateDirectory("/tmp/kestrix-" + std::to_string(getuid()));
  if (dir.empty()) return {};
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (!display || !*display) display = std::getenv("DISPLAY");
  std::string path = dir + "/instance-" + (headless ? std::string("headless") : Sanitized(display)) + ".sock";
  return path.size() < sizeof(sockaddr_un{}.sun_path) ? path : std::string();
}

sockaddr_un Address(const std::string& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  return a;
}

// ---- Framing: lines of text, then a counted text ----
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads until `want` bytes or the peer closes; false on a timeout or an error.
bool ReadSome(int fd, std::string& into, size_t want, int timeoutMs) {
  while (into.size() < want) {
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char buf[4096];
    ssize_t n = recv(fd, buf, std::min(sizeof buf, want - into.size()), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    into.append(buf, static_cast<size_t>(n));
  }
  return true;
}

// A message is fields separated by newlines; the last field is a text of the length the first gives.
// "FIND" class title-or-empty hasTitle / "SEND" hwnd msg wParam lParam hasText, then the text.
std::string Frame(const std::vector<std::string>& fields, const std::string& text) {
  std::string out = std::to_string(text.size()) + "\n";
  for (const std::string& f : fields) out += f + "\n";
  return out + text;
}

bool Unframe(int fd, std::vector<std::string>& fields, size_t count, std::string& text, int timeoutMs) {
  std::string data;
  fields.clear();
  while (fields.size() < count + 1) {
    size_t nl;
    while ((nl = data.find('\n')) == std::string::npos)
      if (data.size() > 4096 || !ReadSome(fd, data, data.size() + 1, timeoutMs)) return false;
    fields.push_back(data.substr(0, nl));
    data.erase(0, nl + 1);
  }
  size_t length = std::strtoul(fields[0].c_str(), nullptr, 10);
  if (length > (1u << 20)) return false;
  fields.erase(fields.begin());
  text = data;
  return ReadSome(fd, text, length, timeoutMs) && text.size() == length;
}

// ---- The first copy's side ----
struct TopLevel {
  HWND hwnd;
  std::string cls, title;
};

struct Request {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool hasText;
  std::string text;
  LRESULT result = 0;
  bool done = false;
  bool replied = false;
};

class Server {
 public:
  static Server& Get() {
    static Server s;
    return s;
  }

  std::atomic<bool> listening{false};

  // Binds the socket, cleaning up one that nobody answers. False when another copy holds it still.
  bool Claim(const std::string& path) {
    auto deadline = std::chrono::steady_clock::now() + kClaimPatience;
    for (;;) {
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return false;
      sockaddr_un a = Address(path);
      if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, 8) == 0) {
        chmod(path.c_str(), 0600);
        Start(fd, path);
        return true;
      }
      int error = errno;
      close(fd);
      if (error != EADDRINUSE) return false;
      int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      bool answered = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      if (probe >= 0) close(probe);
      if (!answered) {
        unlink(path.c_str());  // left by a copy that is gone
        continue;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  // On the window manager's thread, at its safe points: note the top-level windows and deliver what
  // the other copies sent.
  static void Service(bool) {
    Server& s = Get();
    if (!s.listening) return;
    std::deque<std::shared_ptr<Request>> work;
    {
      std::lock_guard<std::mutex> guard(s.lock_);
      work.swap(s.pending_);
    }
    std::vector<LRESULT> results;
    for (const std::shared_ptr<Request>& r : work)
      results.push_back(IsWindow(r->hwnd) ? SendMessage(r->hwnd, r->msg, r->wParam,
                                                        r->hasText ? reinterpret_cast<LPARAM>(r->text.c_str()) : r->lParam)
                                          : 0);
    // The windows as they stand after what was delivered, before its senders hear back: a sender
    // that closed the frame and asks again must not find it.
    std::vector<TopLevel> tops;
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
          char cls[256] = "", title[256] = "";
          GetClassName(h, cls, sizeof cls);
          GetWindowText(h, title, sizeof title);
          reinterpret_cast<std::vector<TopLevel>*>(p)->push_back({h, cls, title});
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&tops));
    {
      std::lock_guard<std::mutex> guard(s.lock_);
      s.tops_ = tops;
      for (const TopLevel& t : tops) s.seen_[Lower(t.cls)] = true;
      for (size_t i = 0; i < work.size(); ++i) {
        work[i]->result = results[i];
        work[i]->done = true;
      }
    }
    s.changed_.notify_all();
    if (work.empty()) return;
    // The senders hear back before this copy goes on, which may be to its end.
    std::unique_lock<std::mutex> guard(s.lock_);
    s.changed_.wait_for(guard, std::chrono::seconds(1), [&] {
      for (const std::shared_ptr<Request>& r : work)
        if (!r->replied) return false;
      return true;
    });
  }

 private:
  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  void Start(int fd, const std::string& path) {
    listenFd_ = fd;
    path_ = path;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) inode_ = st.st_ino;
    listening = true;
    kx::addServiceHook(&Server::Service);
    // Other copies can now send at any time, so a headless loop must wait for them in real time.
    kx::enableRealTimeWaits();
    std::thread([this] { Accept(); }).detach();
  }

  // Gives the place up: the socket goes, so the next copy to start becomes the first.
  void Release() {
    listening = false;
    struct stat st;
    if (stat(path_.c_str(), &st) == 0 && st.st_ino == inode_) unlink(path_.c_str());
    shutdown(listenFd_, SHUT_RDWR);
  }

  void Accept() {
    for (;;) {
      int c = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) {
        if (errno == EINTR) continue;
        if (!listening) {
          close(listenFd_);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      // Only this user's processes may talk to us.
      ucred cred{};
      socklen_t len = sizeof cred;
      if (getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid()) Serve(c);
      close(c);
    }
  }

  void Serve(int c) {
    std::vector<std::string> f;
    std::string text;
    if (!Unframe(c, f, 6, text, 5000)) return;
    if (f[0] == "FIND") {
      HWND h = Find(f[1], f[3] == "1" ? &f[2] : nullptr);
      WriteAll(c, Frame({"FOUND", std::to_string(h), "", "", "", ""}, ""));
    } else if (f[0] == "SEND") {
      // Shared with the window manager's thread, which may still look at it after this returns.
      auto r = std::make_shared<Request>(Request{static_cast<HWND>(std::strtoul(f[1].c_str(), nullptr, 10)),
                                                 static_cast<UINT>(std::strtoul(f[2].c_str(), nullptr, 10)),
                                                 static_cast<WPARAM>(std::strtoull(f[3].c_str(), nullptr, 10)),
                                                 static_cast<LPARAM>(std::strtoll(f[4].c_str(), nullptr, 10)), f[5] == "1", text});
      std::unique_lock<std::mutex> guard(lock_);
      pending_.push_back(r);
      kx::backend().wake();
      if (!changed_.wait_for(guard, std::chrono::milliseconds(kAnswerTimeoutMs), [&] { return r->done; })) {
        pending_.erase(std::remove(pending_.begin(), pending_.end(), r), pending_.end());
        return;
      }
      guard.unlock();
      WriteAll(c, Frame({"RESULT", std::to_string(r->result), "", "", "", ""}, ""));
      guard.lock();
      r->replied = true;
      guard.unlock();
      changed_.notify_all();
    }
  }

  // A window of ours by class and title. A class whose windows have all gone means this copy is
  // shutting down: it answers none and gives its place up. A class never seen may still be coming.
  HWND Find(const std::string& cls, const std::string* title) {
    std::unique_lock<std::mutex> guard(lock_);
    auto deadline = std::chrono::steady_clock::now() + kStartingGrace;
    for (;;) {
      for (const TopLevel& t : tops_)
        if (Lower(t.cls) == Lower(cls) && (!title || t.title == *title)) return t.hwnd;
      bool seen = seen_.count(Lower(cls)) > 0;
      kx::backend().wake();
      if (seen || changed_.wait_until(guard, deadline) == std::cv_status::timeout) {
        if (seen) Release();
        return 0;
      }
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<TopLevel> tops_;
  std::map<std::string, bool> seen_;
  std::deque<std::shared_ptr<Request>> pending_;
  int listenFd_ = -1;
  std::string path_;
  ino_t inode_ = 0;
};

// ---- The later copy's side ----
int Connect(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un a = Address(path);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool Ask(const std::string& request, std::vector<std::string>& answer) {
  std::string path = SocketPath();
  int fd = path.empty() ? -1 : Connect(path);
  if (fd < 0) return false;
  std::string text;
  bool ok = WriteAll(fd, request) && Unframe(fd, answer, 6, text, kAnswerTimeoutMs);
  close(fd);
  return ok;
}

// Local stand-ins for the other copy's windows: sending to one sends to the window it stands for.
std::map<HWND, HWND>& Proxies() {
  static std::map<HWND, HWND> m;
  return m;
}

LRESULT CALLBACK ProxyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = Proxies().find(hwnd);
  if (msg < WM_USER || it == Proxies().end()) {
    if (msg == WM_NCDESTROY) Proxies().erase(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  bool hasText = msg == KXM_OPENCOMMANDLINE && lParam;
  std::string text = hasText ? reinterpret_cast<const char*>(lParam) : "";
  std::vector<std::string> answer;
  if (!Ask(Frame({"SEND", std::to_string(it->second), std::to_string(msg), std::to_string(wParam), std::to_string(lParam),
                  hasText ? "1" : "0"},
                 text),
           answer) ||
      answer[0] != "RESULT")
    return 0;
  return static_cast<LRESULT>(std::strtoll(answer[1].c_str(), nullptr, 10));
}

HWND ProxyFor(HWND remote) {
  for (const auto& [proxy, r] : Proxies())
    if (r == remote && IsWindow(proxy)) return proxy;
  WNDCLASS wc{};
  if (!GetClassInfo(0, kProxyClass, &wc)) {
    wc.lpfnWndProc = ProxyProc;
    wc.lpszClassName = kProxyClass;
    RegisterClass(&wc);
  }
  HWND proxy = CreateWindow(kProxyClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
  if (proxy) Proxies()[proxy] = remote;
  return proxy;
}

}  // namespace

BOOL KxIsFirstInstance() { return Server::Get().listening ? TRUE : FALSE; }

HWND KxFindOtherInstanceWindow(LPCSTR className, LPCSTR windowName) {
  Server& server = Server::Get();
  if (server.listening || !className || IS_INTRESOURCE(className)) return 0;
  std::string path = SocketPath();
  if (path.empty()) return 0;
  std::vector<std::string> answer;
  if (Ask(Frame({"FIND", className, windowName ? windowName : "", windowName ? "1" : "0", "", ""}, ""), answer) &&
      answer[0] == "FOUND") {
    HWND remote = static_cast<HWND>(std::strtoul(answer[1].c_str(), nullptr, 10));
    if (remote) return ProxyFor(remote);
  }
  // Nobody else has it: this copy is the first.
  server.Claim(path);
  return 0;
}
