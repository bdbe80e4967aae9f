/*
 * Shows the platform's top-level windows as SDL windows and turns SDL events into platform input.
 * A window's first showing creates its host window, and present() copies its surface there. In the
 * other direction wait() and poll() take events and give them to handle(), which passes on mouse,
 * keys, text, dropped files and window changes. While a host change is being applied, fromHost_
 * keeps it from being sent back to the host. On X11 an XdndSource with a connection of its own
 * carries files dragged to other programs, so both wait() and poll() serve it.
 */
#include "platform/backend/sdl/sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl/xdnd_source.h"
#include "platform/gdi/objects.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// Letters, digits and function keys are computed from their place in a run: SDLK_c gives 'A' + 2,
// which is 'C'. Keypad 0 is in the table because SDL numbers it after keypad 9. Left and right
// modifiers share one code. An unknown key gives 0, which handle() drops.
int vkOf(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return int('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return int('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + int(k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD1 + int(k - SDLK_KP_1);
  static const std::map<SDL_Keycode, int> table = {
      {SDLK_RETURN, VK_RETURN},   {SDLK_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE},
      {SDLK_BACKSPACE, VK_BACK},  {SDLK_TAB, VK_TAB},         {SDLK_SPACE, VK_SPACE},
      {SDLK_LSHIFT, VK_SHIFT},    {SDLK_RSHIFT, VK_SHIFT},    {SDLK_LCTRL, VK_CONTROL},
      {SDLK_RCTRL, VK_CONTROL},   {SDLK_LALT, VK_MENU},       {SDLK_RALT, VK_MENU},
      {SDLK_LEFT, VK_LEFT},       {SDLK_RIGHT, VK_RIGHT},     {SDLK_UP, VK_UP},
      {SDLK_DOWN, VK_DOWN},       {SDLK_HOME, VK_HOME},       {SDLK_END, VK_END},
      {SDLK_PAGEUP, VK_PRIOR},    {SDLK_PAGEDOWN, VK_NEXT},   {SDLK_INSERT, VK_INSERT},
      {SDLK_DELETE, VK_DELETE},   {SDLK_CAPSLOCK, VK_CAPITAL}, {SDLK_PAUSE, VK_PAUSE},
      {SDLK_KP_0, VK_NUMPAD0},    {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},
      {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE},
      {SDLK_SEMICOLON, 0xBA},     {SDLK_EQUALS, 0xBB},        {SDLK_COMMA, 0xBC},
      {SDLK_MINUS, 0xBD},         {SDLK_PERIOD, 0xBE},        {SDLK_SLASH, 0xBF},
      {SDLK_BACKQUOTE, 0xC0},     {SDLK_LEFTBRACKET, 0xDB},   {SDLK_BACKSLASH, 0xDC},
      {SDLK_RIGHTBRACKET, 0xDD},  {SDLK_QUOTE, 0xDE}};
  auto it = table.find(k);
  return it == table.end() ? 0 : it->second;
}

class SdlBackend : public Backend {
 public:
  SdlBackend() {
    wakeEvent_ = SDL_RegisterEvents(1);
    const char* driver = SDL_GetCurrentVideoDriver();
    x11_ = driver && std::string(driver) == "x11";
  }
  ~SdlBackend() override {
    // The drag source goes first, as its callback reads windows_; cursors and windows must be
    // freed while SDL is still running.
    xdnd_.reset();
    for (auto& [h, c] : cursors_) SDL_FreeCursor(c);
    for (auto& [id, w] : windows_) SDL_DestroyWindow(w);
    SDL_Quit();
  }
  const char* name() const override { return "sdl"; }
  bool headless() const override { return false; }
  uint64_t now() override { return SDL_GetTicks64(); }

  // Handles at most one event and then returns; further events stay queued for poll() or the next
  // wait. A negative timeout waits without limit.
  void wait(int64_t timeoutMs) override {
    // A wake whose event was already taken by poll() still ends this wait.
    if (wakePending_.exchange(false)) return;
    // While another program is being handed files, its answers come on a connection SDL does not
    // wait on: the wait is cut short to look at it.
    if (xdnd_ && xdnd_->busy()) {
      xdnd_->service();
      // With a drag under way, both -1 and 500 become 20, while 5 stays 5.
      timeoutMs = timeoutMs < 0 ? kXdndSliceMs : std::min<int64_t>(timeoutMs, kXdndSliceMs);
    }
    SDL_Event ev;
    // The cap keeps a long 64-bit timeout from overflowing the int that SDL takes.
    int got = timeoutMs < 0 ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, int(std::min<int64_t>(timeoutMs, 1 << 30)));
    if (got) handle(ev);
  }

  void sleep(uint32_t ms) override { SDL_Delay(ms); }

  void wake() override {
    // The flag is set before the event is pushed, so whoever takes the event, the flag is already
    // there for wait() to find.
    wakePending_ = true;
    SDL_Event ev{};
    // handle() has no case for this type: the event's one effect is to end a blocked
    // SDL_WaitEvent.
    ev.type = wakeEvent_;
    SDL_PushEvent(&ev);
  }

  void poll() override {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) handle(ev);
    if (xdnd_) xdnd_->service();
  }

  void windowShown(HWND top, bool shown) override {
    // The host window is made at the first showing; hiding one that was never shown does nothing.
    SDL_Window* w = shown ? ensure(top) : find(top);
    if (!w) return;
    if (shown) {
      SDL_ShowWindow(w);
      present(top);
    } else {
      SDL_HideWindow(w);
    }
  }

  void windowMoved(HWND top) override {
    SDL_Window* sw = find(top);
    Window* w = window(top);
    // A move that came from the host is not sent back to it.
    if (!sw || !w || fromHost_) return;
    SDL_SetWindowPosition(sw, w->rect.left, w->rect.top);
    // An empty or inverted rectangle still gives a host window of 1 by 1.
    SDL_SetWindowSize(sw, std::max(1, int(w->rect.right - w->rect.left)), std::max(1, int(w->rect.bottom - w->rect.top)));
  }

  void windowDestroyed(HWND top) override {
    SDL_Window* w = find(top);
    if (!w) return;
    // The id has to be read while the SDL window still exists.
    windows_.erase(SDL_GetWindowID(w));
    SDL_DestroyWindow(w);
    // Without this, find() would go on returning the destroyed SDL window.
    if (Window* win = window(top)) win->backendData = nullptr;
  }

  void windowTextChanged(HWND top) override {
    if (SDL_Window* w = find(top)) SDL_SetWindowTitle(w, window(top)->text.c_str());
  }

  void windowRaised(HWND top) override {
    if (SDL_Window* w = find(top); w && !fromHost_ && (window(top)->style & WS_VISIBLE)) SDL_RaiseWindow(w);
  }

  void present(HWND top) override {
    SDL_Window* sw = find(top);
    Window* w = window(top);
    if (!sw || !w) return;
    SDL_Surface* target = SDL_GetWindowSurface(sw);
    if (!target) return;
    const Surface& s = w->surface;
    // The two sizes can differ, for instance during a resize, so only the part they share is
    // copied: an 800 by 600 surface on a 640 by 480 target fills it with its top left corner.
    int width = std::min(target->w, s.width), height = std::min(target->h, s.height);
    if (width <= 0 || height <= 0) return;
    SDL_LockSurface(target);
    // Converts from 32-bit pixels, hence the row length of width * 4, to whatever format the
    // display uses. Rows of the target can be padded, so its own pitch is used.
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, s.pixels.data(), s.width * 4,
                      target->format->format, target->pixels, target->pitch);
    SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(sw);
  }

  void setCursor(HCURSOR cursor) override {
    if (!cursor) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    // When no host cursor can be made, the one shown before stays.
    if (SDL_Cursor* c = cursorFor(cursor)) SDL_SetCursor(c);
  }

  // Drops the cached copy; cursorFor() builds a new one from the changed image when the cursor is
  // next set.
  void cursorImageChanged(HCURSOR cursor) override {
    auto it = cursors_.find(cursor);
    if (it == cursors_.end()) return;
    // The host cursor in use cannot be freed until another one replaces it.
    if (SDL_GetCursor() == it->second) SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(it->second);
    cursors_.erase(it);
  }

  SIZE screenSize() override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return SIZE{1024, 768};
    return SIZE{mode.w, mode.h};
  }

  // No sound device is used: a beep is silent on the display.
  void beep(UINT) override {}

  int messageBox(HWND owner, const char* text, const char* caption, UINT flags) override {
    // Indexed by the button ids, which run from IDOK = 1 to IDNO = 7.
    static const char* names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    // One row for each box type, from MB_OK = 0 to MB_RETRYCANCEL = 5, in button order; zeros fill
    // the unused places.
    static const int sets[6][3] = {{IDOK, 0, 0},          {IDOK, IDCANCEL, 0}, {IDABORT, IDRETRY, IDIGNORE},
                                   {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},    {IDRETRY, IDCANCEL, 0}};
    // Keeps the index inside sets: a type of 6 or more is shown as Retry and Cancel.
    UINT type = std::min<UINT>(flags & MB_TYPEMASK, 5);
    int def = defaultMessageBoxAnswer(flags);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (int id : sets[type]) {
      if (!id) continue;
      Uint32 bf = 0;
      if (id == def) bf |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      // Escape means Cancel where there is one, No in a Yes/No box and OK in a box with that
      // button alone. Abort/Retry/Ignore gives Escape no button.
      if (id == IDCANCEL || (id == IDNO && type == MB_YESNO) || (type == MB_OK)) bf |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      buttons.push_back(SDL_MessageBoxButtonData{bf, id, names[id]});
    }
    UINT icon = flags & MB_ICONMASK;
    Uint32 kind = icon == MB_ICONHAND ? SDL_MESSAGEBOX_ERROR
                  : icon == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                                               : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData data{kind, find(topLevelOf(owner)), caption, text, int(buttons.size()), buttons.data(), nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
    // SDL reports -1 when the box was closed without a button. That counts as OK in an OK box and
    // as Cancel in the others.
    return pressed > 0 ? pressed : (type == MB_OK ? IDOK : IDCANCEL);
  }

  HWND foreignWindowAt(POINT screen) override {
    XdndSource* x = xdnd();
    return x ? x->windowAt(screen) : 0;
  }

  void dropOnForeignWindow(HWND standIn, const std::vector<std::string>& dosPaths, POINT screen) override {
    if (XdndSource* x = xdnd()) x->drop(standIn, dosPaths, screen);
  }

 private:
  SDL_Window* find(HWND top) {
    Window* w = window(top);
    return w ? static_cast<SDL_Window*>(w->backendData) : nullptr;
  }

  // Returns the host window, creating it hidden if there is none; windowShown() makes it visible.
  // Null means that the handle is not a window or that SDL failed.
  SDL_Window* ensure(HWND top) {
    if (SDL_Window* w = find(top)) return w;
    Window* w = window(top);
    if (!w) return nullptr;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    // WS_CAPTION is two bits, one of them shared with WS_BORDER and the other with WS_DLGFRAME, so
    // both must be set: a window with just a border has no caption.
    bool caption = (w->style & WS_CAPTION) == WS_CAPTION;
    if (!caption) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    // Menus and drop-down lists: kept above the rest and never given the host's focus.
    if (!caption && (w->style & WS_POPUP) && !(w->style & WS_DLGFRAME)) flags |= SDL_WINDOW_POPUP_MENU;
    if (caption && (w->style & WS_THICKFRAME)) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* sw = SDL_CreateWindow(w->text.c_str(), w->rect.left, w->rect.top,
                                      std::max(1, int(w->rect.right - w->rect.left)),
                                      std::max(1, int(w->rect.bottom - w->rect.top)), flags);
    if (!sw) return nullptr;
    w->backendData = sw;
    windows_[SDL_GetWindowID(sw)] = sw;
    handles_[SDL_GetWindowID(sw)] = top;
    return sw;
  }

  // Asked each time: SDL makes a window anew when it first draws with the graphics card.
  bool isOurs(::Window xw) {
    for (auto& [id, w] : windows_) {
      SDL_SysWMinfo info;
      // SDL checks this version before it fills in the structure, so it must be set on each call.
      SDL_VERSION(&info.version);
      if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.window == xw) return true;
    }
    return false;
  }

  // Dragging out to other programs, on X only; its connection is opened when first needed.
  XdndSource* xdnd() {
    if (!xdnd_ && x11_) {
      xdnd_ = std::make_unique<XdndSource>(nullptr, [this](::Window w) { return isOurs(w); });
      // After a failed start x11_ is cleared, so the connection is not tried again and callers get
      // null.
      if (!xdnd_->ready()) x11_ = false;
    }
    return x11_ ? xdnd_.get() : nullptr;
  }

  // Entries in handles_ outlive their windows, so a late event may name one that is gone; it gives
  // 0.
  HWND handleOf(Uint32 id) {
    auto it = handles_.find(id);
    return it == handles_.end() || !window(it->second) ? 0 : it->second;
  }

  // Events carry positions relative to their host window. In a window at 100, 50 the point 10, 20
  // becomes 110, 70 on the screen. Without a known window the point is returned as it came.
  POINT screenPoint(Uint32 windowId, int x, int y) {
    HWND h = handleOf(windowId);
    Window* w = window(h);
    return w ? POINT{w->rect.left + x, w->rect.top + y} : POINT{x, y};
  }

  // Host cursors are made once and kept in cursors_ until the image changes or the back end ends.
  // A failure is not kept, so the next call tries again.
  SDL_Cursor* cursorFor(HCURSOR h) {
    if (auto it = cursors_.find(h); it != cursors_.end()) return it->second;
    auto* c = gdiObjectAs<IconObject>(h, GdiKind::Icon);
    if (!c) return nullptr;
    SDL_Cursor* made = nullptr;
    if (c->standardId) {
      SDL_SystemCursor sc = SDL_SYSTEM_CURSOR_ARROW;
      switch (c->standardId) {
        case 32513: sc = SDL_SYSTEM_CURSOR_IBEAM; break;
        case 32514: sc = SDL_SYSTEM_CURSOR_WAIT; break;
        case 32515: sc = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
        case 32640: sc = SDL_SYSTEM_CURSOR_SIZEALL; break;
        case 32642: sc = SDL_SYSTEM_CURSOR_SIZENWSE; break;
        case 32643: sc = SDL_SYSTEM_CURSOR_SIZENESW; break;
        case 32644: sc = SDL_SYSTEM_CURSOR_SIZEWE; break;
        case 32645: sc = SDL_SYSTEM_CURSOR_SIZENS; break;
        // Standard ids without a case of their own are shown as the arrow.
        default: break;
      }
      made = SDL_CreateSystemCursor(sc);
    } else {
      // Host cursors cannot invert what is below them; those pixels are drawn black.
      std::vector<uint32_t> argb(c->image.pixels.size());
      for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = c->transparent[i] ? 0 : c->invert[i] ? 0xFF000000u : (0xFF000000u | c->image.pixels[i]);
      // The surface uses the memory of argb without copying it, so the vector must live until the
      // surface is freed.
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), c->image.width, c->image.height, 32,
                                                          c->image.width * 4, SDL_PIXELFORMAT_ARGB8888);
      if (s) {
        made = SDL_CreateColorCursor(s, c->hotspot.x, c->hotspot.y);
        SDL_FreeSurface(s);
      }
    }
    if (made) cursors_[h] = made;
    return made;
  }

  void handle(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_MOUSEMOTION: {
        POINT at = screenPoint(ev.motion.windowID, ev.motion.x, ev.motion.y);
        input::mouseMove(at);
        // The program holds the pointer with the button down: over another program's window this
        // is a drag to it.
        if (userState().capture && (ev.motion.state & SDL_BUTTON_LMASK))
          if (XdndSource* x = xdnd()) x->track(at);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        bool isDown = ev.type == SDL_MOUSEBUTTONDOWN;
        // Buttons other than right and middle are reported as the left one.
        UINT msg = ev.button.button == SDL_BUTTON_RIGHT    ? (isDown ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                   : ev.button.button == SDL_BUTTON_MIDDLE ? (isDown ? WM_MBUTTONDOWN : WM_MBUTTONUP)
                                                           : (isDown ? WM_LBUTTONDOWN : WM_LBUTTONUP);
        input::mouseButton(screenPoint(ev.button.windowID, ev.button.x, ev.button.y), msg);
        // The program gets the button release first; then the drag's target is given a short time
        // in which a drop may follow. No connection is opened just for this.
        if (msg == WM_LBUTTONUP && xdnd_) xdnd_->released();
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // The last argument says that a text event will bring the character as well, so that the
        // key need not produce it a second time.
        if (int vk = vkOf(ev.key.keysym.sym))
          input::key(vk, ev.type == SDL_KEYDOWN, ev.type == SDL_KEYDOWN && textFollows(ev.key.keysym));
        break;
      case SDL_TEXTINPUT: {
        // With Ctrl or Alt the keys make their own characters (control codes, menu letters).
        if (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) break;
        std::string_view t(ev.text.text);
        // Decodes UTF-8. The lead byte tells how many bytes follow and each of those adds six
        // bits: C3 A9 starts with 3, and 3 << 6 | 0x29 gives E9. A sequence cut off by the end of
        // the text is passed on with the bits it has.
        for (size_t i = 0; i < t.size();) {
          unsigned char c = static_cast<unsigned char>(t[i]);
          int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
          uint32_t cp = extra ? (c & (0x3F >> extra)) : c;
          size_t k = 1;
          for (; k <= size_t(extra) && i + k < t.size(); ++k) cp = (cp << 6) | (t[i + k] & 0x3F);
          input::character(cp);
          i += k;
        }
        break;
      }
      // Files arrive one event at a time between begin and complete, and are handed over together,
      // as one drop.
      case SDL_DROPBEGIN: dropped_.clear(); break;
      case SDL_DROPFILE:
        if (ev.drop.file) {
          dropped_.push_back(ev.drop.file);
          // SDL 2 leaves it to the receiver of the event to free the name.
          SDL_free(ev.drop.file);
        }
        break;
      case SDL_DROPCOMPLETE: {
        int x = 0, y = 0;
        // The SDL 2 drop event carries no position, so the pointer is asked for it, in screen
        // coordinates.
        SDL_GetGlobalMouseState(&x, &y);
        input::filesDropped(POINT{x, y}, dropped_);
        dropped_.clear();
        break;
      }
      case SDL_WINDOWEVENT: windowEvent(ev.window); break;
      default: break;
    }
  }

  // Whether the host will send this key's character as text: printable keys without Ctrl or Alt.
  static bool textFollows(const SDL_Keysym& k) {
    if (!SDL_IsTextInputActive() || (k.mod & (KMOD_CTRL | KMOD_ALT))) return false;
    if (k.sym >= 0x20 && k.sym < 0x7F) return true;
    // Two ranges, because keypad Enter lies between plus and 1 and sends no text.
    return (k.sym >= SDLK_KP_DIVIDE && k.sym <= SDLK_KP_PLUS) || (k.sym >= SDLK_KP_1 && k.sym <= SDLK_KP_PERIOD);
  }

  void windowEvent(const SDL_WindowEvent& e) {
    HWND h = handleOf(e.windowID);
    if (!h) return;
    Window* w = window(h);
    switch (e.event) {
      // Posted as a system command, so the program's own close handling decides; the host window
      // stays until then.
      case SDL_WINDOWEVENT_CLOSE: PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0); break;
      case SDL_WINDOWEVENT_MOVED:
        // Moves that the platform made itself come back as events too. Their position already
        // matches, so they end here.
        if (e.data1 != w->rect.left || e.data2 != w->rect.top) {
          fromHost_ = true;
          SetWindowPos(h, 0, e.data1, e.data2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
          fromHost_ = false;
        }
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (e.data1 != w->rect.right - w->rect.left || e.data2 != w->rect.bottom - w->rect.top) {
          // SetWindowPos may lead back to windowMoved(), which must not resize the host window
          // while the user is still dragging its edge.
          fromHost_ = true;
          SetWindowPos(h, 0, 0, 0, e.data1, e.data2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
          fromHost_ = false;
        }
        break;
      case SDL_WINDOWEVENT_EXPOSED: present(h); break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (IsWindowEnabled(h)) {
          fromHost_ = true;
          SetActiveWindow(h);
          fromHost_ = false;
        } else if (HWND a = GetActiveWindow()) {
          // A disabled window, such as the owner of a modal dialog, does not become active; the
          // window that is active is raised instead.
          windowRaised(a);
        }
        break;
      default: break;
    }
  }

  static constexpr int64_t kXdndSliceMs = 20;
  std::unique_ptr<XdndSource> xdnd_;
  bool x11_ = false;
  Uint32 wakeEvent_ = 0;
  // Set by wake() and taken by wait(); atomic because the two may run on different threads.
  std::atomic<bool> wakePending_{false};
  bool fromHost_ = false;
  std::map<Uint32, SDL_Window*> windows_;
  std::map<Uint32, HWND> handles_;
  std::map<HCURSOR, SDL_Cursor*> cursors_;
  std::vector<std::string> dropped_;
};

// Xlib's own handler ends the process with exit(), whose destructors then talk to the dead
// connection and never return. Nothing on the display can be saved any more: end at once (files
// the program writes are replaced whole, so none is left half written).
int displayLost(Display*) {
  static const char text[] = "Kestrix: the connection to the display was lost.\n";
  // Written straight to the descriptor, as _exit() does not flush stdio's buffers; the count
  // leaves out the terminating zero.
  ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
  (void)ignored;
  _exit(1);
}

}  // namespace

}  // namespace kx

// The module's one entry point, looked up by the platform when it loads the module.
extern "C" kx::Backend* kxCreateSdlBackend() {
  using namespace kx;
  // Hints come before SDL_Init, which reads some of them. With this one SDL leaves SIGINT and
  // SIGTERM alone instead of turning them into quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The click that gives a window the focus also reaches the program as a click.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return nullptr;
  // The handler belongs to Xlib, so it is set only when SDL really runs on X11.
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string(driver) == "x11")
    XSetIOErrorHandler(displayLost);
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  // Without text input no SDL_TEXTINPUT events come, and textFollows() answers no for every key.
  SDL_StartTextInput();
  return new SdlBackend();
}
