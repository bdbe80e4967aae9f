// Dragging files out to other programs on an X display: the drag source side of the XDND protocol,
// over a connection of its own so that its messages and selection requests never pass through SDL.
// Nothing here blocks on the other program: each step waits at most a timeout, checked by service().
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/user.h"

namespace kx {

class XdndSource {
 public:
  // isOurs tells the program's own X windows, which are never drop targets of this kind.
  XdndSource(const char* displayName, std::function<bool(::Window)> isOurs);
  ~XdndSource();
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;
  bool ready() const { return display_ != nullptr; }

  // The stand-in of the topmost window at the point when it is another program's that speaks XDND
  // (found through the X server), else 0.
  HWND windowAt(POINT screen);
  // The pointer moved while the program holds it with the button down.
  void track(POINT screen);
  // The button went up: unless files are dropped soon, the other program is told the drag left.
  void released();
  // Hands files to the program behind a stand-in, starting the exchange when none is going on.
  void drop(HWND standIn, const std::vector<std::string>& dosPaths, POINT screen);
  // Answers the other program and keeps the timeouts; call often while busy().
  void service();
  bool busy() const { return session_.target != 0; }
  int connectionFd() const;

 private:
  struct Target {
    ::Window window = 0;  // the top-level that carries XdndAware
    ::Window proxy = 0;   // where its messages go
    int version = 0;
  };
  struct Session {
    ::Window target = 0, proxy = 0;
    HWND standIn = 0;
    int version = 0;
    bool awaitingStatus = false, accepted = false, positionPending = false;
    POINT pending{0, 0};
    bool dropWanted = false, dropSent = false;
    uint64_t statusDeadline = 0, dropDeadline = 0, leaveDeadline = 0;
    ::Time time = CurrentTime;
    std::string uris;
  };

  Target targetAt(POINT screen);
  HWND standInFor(const Target& t);
  void enter(const Target& t, HWND standIn);
  void position(POINT screen);
  void tryDrop();
  void leave();
  void finish(bool ok, const char* problem);
  void send(long type, long l1, long l2, long l3, long l4);
  void answer(const XSelectionRequestEvent& req);
  void handle(const XEvent& ev);
  void forget(::Window gone);
  ::Time serverTime();
  std::string titleOf(::Window w);

  Display* display_ = nullptr;
  ::Window source_ = 0;
  std::function<bool(::Window)> isOurs_;
  Atom aware_, proxy_, enter_, position_, status_, leave_, drop_, finished_, selection_, copy_, uriList_,
      targets_, stamp_;
  struct Known {
    HWND standIn;
    Target target;
  };
  std::map<::Window, Known> standIns_;
  Session session_;
};

}  // namespace kx
