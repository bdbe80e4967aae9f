/*
 * Acts as the source side of the XDND protocol, offering files to other programs' windows over an
 * X connection of its own. track() follows the pointer during a drag, sending enter, position and
 * leave messages, and drop() asks for the files to be delivered. The target's answers are read in
 * service(), which must be called regularly, since it also ends exchanges whose deadline has
 * passed. All steps share session_, which holds the one exchange under way, while standIns_ links
 * foreign X windows to the platform windows that represent them.
 */
#include "platform/backend/sdl/xdnd_source.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/shell/uri_list.h"
#include "platform/user/foreign_windows.h"

namespace kx {
namespace {

// The protocol versions spoken; a window that announces an older one is not a target.
constexpr int kVersion = 5;
constexpr int kOldestVersion = 3;
// How long the other program may take: to answer a position, to take the files after the drop,
// and how soon after the button went up the drop must follow.
constexpr uint64_t kStatusTimeoutMs = 2000;
constexpr uint64_t kDropTimeoutMs = 30000;
constexpr uint64_t kReleaseGraceMs = 1500;

// A steady clock, so that setting the system time neither cuts a deadline short nor stretches it.
uint64_t nowMs() {
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Windows of other programs vanish at any moment: errors on this connection are noted, never fatal;
// those of the other connections go to the handler that was there before.
Display* ownDisplay = nullptr;
// Cleared before a request and read after its reply, by which time an error of that request has
// been reported.
bool errorSeen = false;
XErrorHandler previousHandler = nullptr;

int onError(Display* d, XErrorEvent* e) {
  if (d == ownDisplay) {
    errorSeen = true;
    return 0;
  }
  return previousHandler ? previousHandler(d, e) : 0;
}

}  // namespace

XdndSource::XdndSource(const char* displayName, std::function<bool(::Window)> isOurs)
    : isOurs_(std::move(isOurs)) {
  display_ = XOpenDisplay(displayName);
  if (!display_) {
    std::fprintf(stderr, "Kestrix: dragging files to other programs is off: the display cannot be opened.\n");
    return;
  }
  // These globals hold one connection and one earlier handler, so only one source may exist at a
  // time.
  ownDisplay = display_;
  previousHandler = XSetErrorHandler(onError);
  const char* names[] = {"XdndAware",    "XdndProxy",   "XdndEnter",     "XdndPosition",
                         "XdndStatus",   "XdndLeave",   "XdndDrop",      "XdndFinished",
                         "XdndSelection", "XdndActionCopy", "text/uri-list", "TARGETS",
                         "KX_TIMESTAMP"};
  Atom atoms[13];
  // All names are interned in one round trip. The order of names must match that of fields below.
  XInternAtoms(display_, const_cast<char**>(names), 13, False, atoms);
  Atom* fields[] = {&aware_, &proxy_,     &enter_,   &position_, &status_,  &leave_, &drop_,
                    &finished_, &selection_, &copy_, &uriList_, &targets_, &stamp_};
  for (int i = 0; i < 13; ++i) *fields[i] = atoms[i];
  XSetWindowAttributes attrs{};
  // serverTime() waits for a property change on this window and would hang without this mask.
  attrs.event_mask = PropertyChangeMask;
  // Never mapped: the window only names this program as the source of messages and the owner of
  // the selection.
  source_ = XCreateWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, InputOnly,
                          CopyFromParent, CWEventMask, &attrs);
  XFlush(display_);
}

XdndSource::~XdndSource() {
  if (!display_) return;
  // The earlier handler is put back before the connection closes, so none of ours is left behind.
  XSetErrorHandler(previousHandler);
  ownDisplay = nullptr;
  XCloseDisplay(display_);
}

int XdndSource::connectionFd() const { return display_ ? ConnectionNumber(display_) : -1; }

// Returns an empty Target when there is nothing to drop on: no window, one of our own, or one with
// too old a version.
XdndSource::Target XdndSource::targetAt(POINT screen) {
  Target t;
  ::Window root = DefaultRootWindow(display_), at = root;
  // From the top-level under the point down through the window manager's frames to the window
  // that announces the protocol.
  for (int depth = 0; depth < 8; ++depth) {
    int x = 0, y = 0;
    ::Window child = 0;
    errorSeen = false;
    // On the first pass this asks the root for the top-level under the point, then each window for
    // its child there. No child means that the search has reached the bottom.
    if (!XTranslateCoordinates(display_, root, at, screen.x, screen.y, &x, &y, &child) || errorSeen || !child)
      return Target{};
    at = child;
    if (isOurs_(at)) return Target{};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    errorSeen = false;
    bool got = XGetWindowProperty(display_, at, aware_, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                                  &data) == Success && !errorSeen && data && count == 1 && format == 32;
    // Xlib hands out 32-bit property items as longs, whatever the size of a long.
    long version = got ? *reinterpret_cast<long*>(data) : 0;
    if (data) XFree(data);
    if (!got) continue;
    if (version < kOldestVersion) return Target{};
    t.window = at;
    t.proxy = at;
    // Both sides speak the lower version: a window announcing 4 gets 4, one announcing 7 gets 5.
    t.version = int(std::min<long>(version, kVersion));
    // A proxy is used only when it names itself as its own proxy, as the protocol asks.
    data = nullptr;
    errorSeen = false;
    if (XGetWindowProperty(display_, at, proxy_, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success && !errorSeen && data && count == 1) {
      ::Window proxy = *reinterpret_cast<::Window*>(data);
      XFree(data);
      data = nullptr;
      if (XGetWindowProperty(display_, proxy, proxy_, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                             &data) == Success && !errorSeen && data && count == 1 &&
          *reinterpret_cast<::Window*>(data) == proxy)
        t.proxy = proxy;
    }
    if (data) XFree(data);
    return t;
  }
  return Target{};
}

// Finds or makes the platform window that stands for the target, and brings its rectangle and
// protocol details up to date. Returns 0 if the X window has gone.
HWND XdndSource::standInFor(const Target& t) {
  XWindowAttributes a{};
  errorSeen = false;
  if (!XGetWindowAttributes(display_, t.window, &a) || errorSeen) return 0;
  int x = 0, y = 0;
  ::Window child = 0;
  XTranslateCoordinates(display_, t.window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  RECT r{x, y, x + a.width, y + a.height};
  auto it = standIns_.find(t.window);
  if (it != standIns_.end() && isForeignWindow(it->second.standIn)) {
    moveForeignWindow(it->second.standIn, r);
    it->second.target = t;
    return it->second.standIn;
  }
  HWND h = createForeignWindow(r);
  if (!h) return 0;
  standIns_[t.window] = Known{h, t};
  // Told when it goes, so the stand-in goes with it.
  XSelectInput(display_, t.window, StructureNotifyMask);
  XFlush(display_);
  return h;
}

HWND XdndSource::windowAt(POINT screen) {
  if (!display_) return 0;
  Target t = targetAt(screen);
  return t.window ? standInFor(t) : 0;
}

void XdndSource::send(long type, long l1, long l2, long l3, long l4) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.display = display_;
  // The message names the target even when it is delivered to the target's proxy.
  ev.xclient.window = session_.target;
  ev.xclient.message_type = Atom(type);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long(source_);
  ev.xclient.data.l[1] = l1;
  ev.xclient.data.l[2] = l2;
  ev.xclient.data.l[3] = l3;
  ev.xclient.data.l[4] = l4;
  XSendEvent(display_, session_.proxy, False, NoEventMask, &ev);
  XFlush(display_);
}

void XdndSource::enter(const Target& t, HWND standIn) {
  if (session_.target) leave();
  session_ = Session{};
  session_.target = t.window;
  session_.proxy = t.proxy;
  session_.version = t.version;
  session_.standIn = standIn;
  // The version goes in the top byte, 5 becoming 0x05000000. The lowest bit stays clear, which
  // says that the types offered are all in this message: here just the file list.
  send(long(enter_), long(t.version) << 24, long(uriList_), 0, 0);
}

void XdndSource::position(POINT screen) {
  // A new position means that the drag goes on, so a leave planned by released() is called off.
  session_.leaveDeadline = 0;
  if (session_.awaitingStatus) {
    // One position at a time: the latest is sent when the answer to the last comes.
    session_.positionPending = true;
    session_.pending = screen;
    return;
  }
  session_.positionPending = false;
  session_.awaitingStatus = true;
  session_.statusDeadline = nowMs() + kStatusTimeoutMs;
  // Both coordinates share one value, x in the upper half: 300, 200 becomes 0x012C00C8. The masks
  // keep a negative coordinate out of the other half.
  send(long(position_), 0, (long(screen.x & 0xFFFF) << 16) | long(screen.y & 0xFFFF), long(session_.time),
       long(copy_));
}

void XdndSource::track(POINT screen) {
  // Once a drop is wanted the session belongs to it, and pointer moves must not change its target.
  if (!display_ || session_.dropWanted) return;
  Target t = targetAt(screen);
  if (!t.window) {
    if (session_.target) leave();
    return;
  }
  if (t.window != session_.target) enter(t, standInFor(t));
  position(screen);
}

void XdndSource::released() {
  // The target is not left at once, because the program's drop() comes only after it has handled
  // the button release.
  if (session_.target && !session_.dropWanted) session_.leaveDeadline = nowMs() + kReleaseGraceMs;
}

void XdndSource::drop(HWND standIn, const std::vector<std::string>& dosPaths, POINT screen) {
  if (!display_) return;
  auto known = std::find_if(standIns_.begin(), standIns_.end(), [&](const auto& e) { return e.second.standIn == standIn; });
  if (known == standIns_.end()) return;
  const Target t = known->second.target;
  std::string uris, bad;
  // One path that cannot be converted stops the whole drop, before any drop message is sent.
  if (!uriListOfDosPaths(dosPaths, uris, bad)) {
    std::fprintf(stderr, "Kestrix: nothing was dropped on \"%s\": %s names no file on this computer.\n",
                 titleOf(t.window).c_str(), bad.c_str());
    return;
  }
  if (session_.dropWanted) finish(false, "another drop came first");
  if (session_.target != t.window) {
    // The button is not held over it (a drop that follows a command, or a drag that left): the
    // exchange starts now.
    enter(t, standIn);
    position(screen);
  } else if (!session_.awaitingStatus && !session_.accepted) {
    // The last answer was no, or none has come yet, so the target is asked again for the place of
    // the drop.
    position(screen);
  }
  session_.uris = std::move(uris);
  session_.dropWanted = true;
  session_.leaveDeadline = 0;
  // Goes ahead at once if the target has already accepted; while an answer is awaited it returns,
  // and handle() calls it again when the status comes.
  tryDrop();
}

void XdndSource::tryDrop() {
  if (!session_.dropWanted || session_.dropSent || session_.awaitingStatus) return;
  if (!session_.accepted) {
    finish(false, "the program does not take these files there");
    return;
  }
  session_.time = serverTime();
  XSetSelectionOwner(display_, selection_, source_, session_.time);
  // XSetSelectionOwner does not report a refusal, so the owner is read back. This must be settled
  // before the drop message, as the target asks for the selection in response to it.
  if (XGetSelectionOwner(display_, selection_) != source_) {
    finish(false, "the files could not be offered");
    return;
  }
  session_.dropSent = true;
  session_.dropDeadline = nowMs() + kDropTimeoutMs;
  send(long(drop_), 0, long(session_.time), 0, 0);
}

void XdndSource::leave() {
  if (!session_.target) return;
  // After the drop message the exchange ends without a leave message; only the selection is given
  // up.
  if (!session_.dropSent) send(long(leave_), 0, 0, 0, 0);
  if (session_.dropWanted || session_.dropSent) XSetSelectionOwner(display_, selection_, None, session_.time);
  XFlush(display_);
  session_ = Session{};
}

void XdndSource::finish(bool ok, const char* problem) {
  // The title is read before leave() clears the session that holds the target.
  if (!ok)
    std::fprintf(stderr, "Kestrix: the files were not dropped on \"%s\": %s.\n", titleOf(session_.target).c_str(),
                 problem);
  leave();
}

// A time stamp of the server's clock, as the selection rules ask for: the time of a change to a
// property of the source window.
::Time XdndSource::serverTime() {
  unsigned char none = 0;
  // Appending no bytes leaves the property as it is but still causes a change event, which carries
  // the time.
  XChangeProperty(display_, source_, stamp_, XA_STRING, 8, PropModeAppend, &none, 0);
  XEvent ev;
  // Blocks until that event comes. Other events stay in the queue for service().
  XWindowEvent(display_, source_, PropertyChangeMask, &ev);
  return ev.xproperty.time;
}

std::string XdndSource::titleOf(::Window w) {
  char* name = nullptr;
  std::string title = "another program";
  errorSeen = false;
  if (w && XFetchName(display_, w, &name) && !errorSeen && name) title = name;
  if (name) XFree(name);
  return title;
}

void XdndSource::answer(const XSelectionRequestEvent& req) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = display_;
  reply.requestor = req.requestor;
  reply.selection = req.selection;
  reply.target = req.target;
  reply.time = req.time;
  // None tells the requestor that it was refused. It stays so unless one of the branches below
  // stores the data, and a reply goes out either way.
  reply.property = None;
  // Old clients may leave the property out; the convention is then to use the target's name.
  Atom property = req.property ? req.property : req.target;
  bool offered = req.selection == selection_ && session_.dropSent && req.owner == source_;
  if (offered && req.target == targets_) {
    Atom list[] = {targets_, uriList_};
    XChangeProperty(display_, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list), 2);
    reply.property = property;
  } else if (offered && req.target == uriList_) {
    long limit = XExtendedMaxRequestSize(display_);
    // The extended limit is 0 when the server does not support large requests.
    if (!limit) limit = XMaxRequestSize(display_);
    // The limit counts units of four bytes, and 1024 bytes are kept free for the request itself: a
    // limit of 65535 allows lists shorter than 261116 bytes.
    if (long(session_.uris.size()) < limit * 4 - 1024) {
      XChangeProperty(display_, req.requestor, property, uriList_, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(session_.uris.data()), int(session_.uris.size()));
      reply.property = property;
    } else {
      std::fprintf(stderr, "Kestrix: the list of dropped files is too long to hand over in one piece.\n");
    }
  }
  XSendEvent(display_, req.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(display_);
}

void XdndSource::forget(::Window gone) {
  auto it = standIns_.find(gone);
  if (it == standIns_.end()) return;
  // Copied out because erasing the entry ends the life of the iterator.
  HWND h = it->second.standIn;
  standIns_.erase(it);
  if (session_.target == gone) {
    if (session_.dropWanted) std::fprintf(stderr, "Kestrix: the files were not dropped: the window closed.\n");
    // Messages to the closed window fail, which onError() takes note of without ending the
    // program.
    leave();
  }
  if (isForeignWindow(h)) DestroyWindow(h);
}

void XdndSource::handle(const XEvent& ev) {
  switch (ev.type) {
    case ClientMessage: {
      const XClientMessageEvent& m = ev.xclient;
      // The first item names the window that answers. Late answers from a target already left are
      // ignored.
      if (!session_.target || ::Window(m.data.l[0]) != session_.target) break;
      if (m.message_type == status_) {
        session_.awaitingStatus = false;
        session_.accepted = (m.data.l[1] & 1) != 0;
        // With a drop wanted the waiting position is not sent: tryDrop() decides by the answer
        // that has just come.
        if (session_.positionPending && !session_.dropWanted) position(session_.pending);
        tryDrop();
      } else if (m.message_type == finished_ && session_.dropSent) {
        // Before version 5 the finished message carried no result, so its arrival counts as
        // success.
        bool ok = session_.version < 5 || (m.data.l[1] & 1);
        finish(ok, "the program refused them");
      }
      break;
    }
    case SelectionRequest: answer(ev.xselectionrequest); break;
    case DestroyNotify: forget(ev.xdestroywindow.window); break;
    default: break;
  }
}

void XdndSource::service() {
  if (!display_) return;
  // Reads only what is there and does not wait, so the message loop can call it freely.
  while (XPending(display_)) {
    XEvent ev;
    XNextEvent(display_, &ev);
    handle(ev);
  }
  if (!session_.target) return;
  uint64_t now = nowMs();
  // An unanswered position ends a wanted drop. A mere drag goes on with the latest position, if
  // one is waiting.
  if (session_.awaitingStatus && now >= session_.statusDeadline) {
    session_.awaitingStatus = false;
    if (session_.dropWanted) finish(false, "the program did not answer");
    else if (session_.positionPending) position(session_.pending);
  } else if (session_.dropSent && now >= session_.dropDeadline) {
    finish(false, "the program did not say it took them");
  } else if (session_.leaveDeadline && now >= session_.leaveDeadline && !session_.dropWanted) {
    // The button went up and no drop followed in time, so the target is told that the drag is
    // over.
    leave();
  }
}

}  // namespace kx
