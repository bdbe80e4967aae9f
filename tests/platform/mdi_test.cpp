// MDI: children made through the client, activation, the window menu, maximising with the
// frame's bar merged, tiling both ways, cascading, icons, destruction and the MDI keys.
#include <string>

#include "platform/gdi.h"
#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

// One WM_MDIACTIVATE as a child received it, in the Win16 layout: wParam tells whether the
// receiver gains or loses activation, and the two halves of lParam carry the window activated and
// the one deactivated.
struct Activation {
  HWND to;
  bool active;
  HWND activated, deactivated;
};
// Shared by all windows of the child class, in order of arrival. SetUp clears it, and a test
// clears it again just before the step it wants to observe.
std::vector<Activation> activations;

LRESULT CALLBACK ChildProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MDIACTIVATE) activations.push_back(Activation{h, w != 0, HWND(LOWORD(l)), HWND(HIWORD(l))});
  return DefMDIChildProc(h, m, w, l);
}

// DefFrameProc needs the client's handle, but the frame is created first. On the first run the
// frame's creation messages therefore pass with 0 here, until SetUp stores the client.
HWND clientWindow = 0;
LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefFrameProc(h, clientWindow, m, w, l); }

class Mdi : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    WNDCLASS wc{};
    WNDCLASS existing;
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "kxtestframe";
    // Window classes outlive a single test, so a later SetUp finds them registered and must not
    // register them again.
    if (!GetClassInfo(0, wc.lpszClassName, &existing)) RegisterClass(&wc);
    wc.lpfnWndProc = ChildProc;
    wc.lpszClassName = "kxtestchild";
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    if (!GetClassInfo(0, wc.lpszClassName, &existing)) RegisterClass(&wc);
    bar = CreateMenu();
    windowMenu = CreatePopupMenu();
    AppendMenu(windowMenu, MF_STRING, 10, "&Cascade");
    AppendMenu(bar, MF_POPUP, CreatePopupMenu(), "&File");
    AppendMenu(bar, MF_POPUP, windowMenu, "&Window");
    frame = track(CreateWindow("kxtestframe", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, bar, 0, nullptr));
    // The client keeps its list of children in windowMenu and numbers the children from 5100
    // upwards.
    CLIENTCREATESTRUCT ccs{windowMenu, 5100};
    clientWindow = client = CreateWindow("mdiclient", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 600, 400, frame, HMENU(188), 0, &ccs);
    ASSERT_TRUE(IsWindow(client));
    activations.clear();
  }
  // Children are made by message to the client, which gives them their id, their entry in the
  // window menu and a default place and size.
  HWND child(const char* title, DWORD style = 0) {
    MDICREATESTRUCT mcs{"kxtestchild", title, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, LONG(style), 0};
    return HWND(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  }
  // The low word of the answer is the active child. The high word, dropped here, tells whether it
  // is maximised.
  HWND active() { return HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))); }
  // Where a child lies in its client (the fixture's client unless another is named).
  RECT placed(HWND h, HWND in = 0) {
    RECT r;
    GetWindowRect(h, &r);
    // Both the window's rectangle and the client's origin are taken in screen coordinates, so
    // subtracting the origin gives the place within the client area.
    POINT o{0, 0};
    ClientToScreen(in ? in : client, &o);
    OffsetRect(&r, -o.x, -o.y);
    return r;
  }
  std::string menuText(HMENU m, int pos) {
    char buf[80] = "";
    GetMenuString(m, UINT(pos), buf, sizeof buf, MF_BYPOSITION);
    return buf;
  }
  HMENU bar = 0, windowMenu = 0;
  HWND frame = 0, client = 0;
};

TEST_F(Mdi, ChildrenAreNumberedListedAndActivatedWithTheirMessages) {
  HWND a = child("Alpha"), b = child("Beta"), c = child("Gamma");
  EXPECT_EQ(GetDlgCtrlID(a), 5100);
  EXPECT_EQ(GetDlgCtrlID(c), 5102);
  EXPECT_EQ(active(), c);
  ASSERT_EQ(GetMenuItemCount(windowMenu), 5);  // Cascade, separator, three windows
  // Positions 0 and 1 are Cascade and the separator, so the second child stands at 3.
  EXPECT_EQ(menuText(windowMenu, 3), "&2 Beta");
  EXPECT_EQ(GetMenuState(windowMenu, 5102, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
  activations.clear();
  SendMessage(client, WM_MDIACTIVATE, a, 0);
  EXPECT_EQ(active(), a);
  ASSERT_EQ(activations.size(), 2u);
  // The child losing activation hears of it before the one gaining it, and this order is part of
  // what is checked.
  EXPECT_EQ(activations[0].to, c);
  EXPECT_FALSE(activations[0].active);
  EXPECT_EQ(activations[1].to, a);
  EXPECT_TRUE(activations[1].active);
  EXPECT_EQ(activations[1].activated, a);
  EXPECT_EQ(activations[1].deactivated, c);
  EXPECT_EQ(GetMenuState(windowMenu, 5100, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
  EXPECT_EQ(GetMenuState(windowMenu, 5102, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // The window menu's commands reach the frame's default procedure.
  SendMessage(frame, WM_COMMAND, 5101, 0);
  EXPECT_EQ(active(), b);
  // Ctrl+F6 goes on to the next child.
  KxTestKeys(b, {"Ctrl+F6"});
  MSG m;
  int seen = 0;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    // The MDI keys must be tried before a message is translated and dispatched, and a message used
    // here goes no further. Ctrl+F6 must be taken exactly once, so releasing the keys must not
    // count.
    if (TranslateMDISysAccel(client, &m)) {
      ++seen;
      continue;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  EXPECT_EQ(seen, 1);
  EXPECT_NE(active(), b);
}

TEST_F(Mdi, AMaximisedChildLendsTheFrameItsSystemMenuAndTitle) {
  HWND a = child("Alpha"), b = child("Beta");
  int items = GetMenuItemCount(bar);
  SendMessage(client, WM_MDIMAXIMIZE, b, 0);
  EXPECT_TRUE(IsZoomed(b));
  EXPECT_EQ(HIWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), 1);
  // The bar grows from two entries to four: the child's system menu in front, which moves File to
  // 1 and Window to 2, and the restore item.
  EXPECT_EQ(GetMenuItemCount(bar), items + 2);
  EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(b, FALSE));
  EXPECT_EQ(GetSubMenu(bar, 2), windowMenu) << "the window menu moves one place right";
  char title[80];
  GetWindowText(frame, title, sizeof title);
  EXPECT_STREQ(title, "Frame - [Beta]");
  RECT cc, bc;
  GetClientRect(client, &cc);
  GetClientRect(b, &bc);
  // Equal client areas mean that the maximised child's frame and caption lie outside what the
  // client shows.
  EXPECT_EQ(bc.right, cc.right);
  EXPECT_EQ(bc.bottom, cc.bottom);
  // Activating another child passes the maximised state on.
  SendMessage(client, WM_MDIACTIVATE, a, 0);
  EXPECT_TRUE(IsZoomed(a));
  EXPECT_FALSE(IsZoomed(b));
  EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(a, FALSE));
  EXPECT_EQ(GetMenuItemCount(bar), items + 2);
  // The restore item in the bar is a system command for the child.
  SendMessage(frame, WM_COMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_EQ(GetMenuItemCount(bar), items);
  GetWindowText(frame, title, sizeof title);
  EXPECT_STREQ(title, "Frame");
}

TEST_F(Mdi, TilingBothWaysCascadingAndIconsShareTheClient) {
  HWND a = child("A"), b = child("B"), icon = child("C");
  // The minimised child is left out of the tiling and cascading below, and has to keep its own row
  // at the bottom.
  ShowWindow(icon, SW_MINIMIZE);
  RECT c;
  GetClientRect(client, &c);
  SendMessage(client, WM_MDITILE, MDITILE_VERTICAL, 0);
  RECT ra = placed(a), rb = placed(b);
  EXPECT_EQ(ra.top, rb.top) << "vertical tiling sets windows side by side";
  // Either child may be on the left, so min and max find the inner edges. They must meet, and the
  // two widths must add up to the client's, which leaves no gap or overlap.
  EXPECT_EQ(std::min(ra.right, rb.right), std::max(ra.left, rb.left));
  EXPECT_EQ(ra.right - ra.left + rb.right - rb.left, c.right);
  RECT ri = placed(icon);
  EXPECT_GE(ri.top, std::max(ra.bottom, rb.bottom)) << "icons keep a row of their own";
  EXPECT_GT(ri.bottom, c.bottom - GetSystemMetrics(SM_CYICONSPACING));
  SendMessage(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  ra = placed(a);
  rb = placed(b);
  EXPECT_EQ(ra.left, rb.left) << "horizontal tiling stacks them";
  EXPECT_EQ(std::min(ra.bottom, rb.bottom), std::max(ra.top, rb.top));
  SendMessage(client, WM_MDICASCADE, 0, 0);
  ra = placed(a);
  rb = placed(b);
  EXPECT_NE(ra.left, rb.left);
  // The difference is the same across and down whichever of the two windows comes first in the
  // cascade.
  EXPECT_EQ(ra.left - rb.left, ra.top - rb.top) << "cascaded windows step down and right alike";
  EXPECT_TRUE(IsIconic(icon));
}

TEST_F(Mdi, DestroyingTheActiveChildActivatesAnotherAndRenumbers) {
  HWND a = child("A"), b = child("B"), c = child("C");
  SendMessage(client, WM_MDIACTIVATE, b, 0);
  SendMessage(client, WM_MDIDESTROY, b, 0);
  EXPECT_FALSE(IsWindow(b));
  HWND now = active();
  // Either remaining child may become the active one. The ids do have to close up: c goes from
  // 5102 to 5101, and the menu drops to four entries.
  EXPECT_TRUE(now == a || now == c);
  EXPECT_EQ(GetDlgCtrlID(c), 5101) << "ids close up";
  EXPECT_EQ(GetMenuItemCount(windowMenu), 4);
  EXPECT_EQ(menuText(windowMenu, 3), "&2 C");
  SendMessage(c, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(c));
  EXPECT_EQ(active(), a);
}

TEST_F(Mdi, TheWindowListSurvivesAChangeOfMenusAndBack) {
  child("A");
  child("B");
  int items = GetMenuItemCount(windowMenu);  // Cascade, separator, two windows
  ASSERT_EQ(items, 4);
  HMENU other = CreateMenu();
  AppendMenu(other, MF_STRING, 1, "&Express");
  // The low word names the frame's new menu and the high word the window menu, here none. The
  // separator goes along with the list, which leaves just Cascade.
  SendMessage(client, WM_MDISETMENU, 0, MAKELPARAM(other, 0));
  EXPECT_EQ(GetMenuItemCount(windowMenu), 1) << "the list leaves the window menu no longer in use";
  SendMessage(client, WM_MDISETMENU, 0, MAKELPARAM(bar, windowMenu));
  ASSERT_EQ(GetMenuItemCount(windowMenu), items);
  EXPECT_TRUE(GetMenuState(windowMenu, 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(menuText(windowMenu, 2), "&1 A");
  EXPECT_EQ(menuText(windowMenu, 3), "&2 B");
  // By now the frame has its old bar back. The other menu belongs to no window, so nothing else
  // would destroy it.
  DestroyMenu(other);
}

// A minimised child is its icon: no frame, no children shown, the whole of it a caption that a
// double click or Enter restores; icons line the client's bottom with room for their titles.
TEST_F(Mdi, AMinimisedChildIsAnIconAlongTheBottomThatRestores) {
  HWND a = child("Alpha");
  HWND pane = CreateWindow("kxtestchild", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, a, HMENU(7), 0, nullptr);
  RECT normal = placed(a);
  ShowWindow(a, SW_MINIMIZE);
  KxTestRunUntilIdle();
  RECT icon = placed(a), c;
  GetClientRect(client, &c);
  EXPECT_EQ(icon.right - icon.left, GetSystemMetrics(SM_CXICON) + 4);
  EXPECT_LE(icon.bottom, c.bottom - 12) << "room for the title beneath";
  EXPECT_GE(icon.top, c.bottom - GetSystemMetrics(SM_CYICONSPACING));
  RECT inner;
  GetClientRect(a, &inner);
  EXPECT_EQ(inner.right, icon.right - icon.left) << "no frame or caption around the icon";
  POINT mid{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
  // The midpoint is worked out in client coordinates, but WindowFromPoint and WM_NCHITTEST both
  // take screen coordinates.
  ClientToScreen(client, &mid);
  EXPECT_EQ(WindowFromPoint(mid), a) << "the pane inside is not hit";
  EXPECT_EQ(SendMessage(a, WM_NCHITTEST, 0, MAKELPARAM(mid.x, mid.y)), HTCAPTION);
  KxTestClick(a, 10, 10, "double");
  KxTestRunUntilIdle();
  EXPECT_FALSE(IsIconic(a)) << "a double click restores";
  // Restoring must bring back the place the child had before it was minimised, not just undo the
  // icon.
  EXPECT_EQ(placed(a).left, normal.left);
  ShowWindow(a, SW_MINIMIZE);
  KxTestKeys(a, {"Enter"});
  KxTestRunUntilIdle();
  EXPECT_FALSE(IsIconic(a)) << "so does Enter";
  EXPECT_TRUE(IsWindow(pane));
}

// A child whose class has no icon is drawn, when minimised, with the icon it names for itself.
TEST_F(Mdi, AMinimisedChildWithoutAClassIconShowsTheIconItNames) {
  WNDCLASS wc{};
  WNDCLASS existing;
  // The class is registered with no icon, so the picture has to come from the answer to
  // WM_QUERYDRAGICON. The rest goes to the default child procedure.
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    return m == WM_QUERYDRAGICON ? LRESULT(LoadIcon(0, IDI_HAND)) : DefMDIChildProc(h, m, w, l);
  };
  wc.lpszClassName = "kxtestownicon";
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  if (!GetClassInfo(0, wc.lpszClassName, &existing)) RegisterClass(&wc);
  MDICREATESTRUCT mcs{"kxtestownicon", "Own", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
  HWND a = HWND(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  ASSERT_TRUE(IsWindow(a));
  ShowWindow(a, SW_MINIMIZE);
  InvalidateRect(a, nullptr, TRUE);
  KxTestRunUntilIdle();
  ASSERT_TRUE(IsIconic(a));
  RECT r;
  GetClientRect(a, &r);
  // The icon is centred in the minimised window. That window is 4 pixels wider than the icon, so x
  // comes to 2.
  const int x = (r.right - GetSystemMetrics(SM_CXICON)) / 2, y = (r.bottom - GetSystemMetrics(SM_CYICON)) / 2;
  HDC shown = GetDC(a);
  HDC expected = CreateCompatibleDC(shown);
  HBITMAP bitmap = CreateCompatibleBitmap(shown, r.right, r.bottom);
  // A new memory DC holds a single-pixel bitmap, so one of the window's size must be selected
  // before the expected picture is drawn.
  HGDIOBJ old = SelectObject(expected, bitmap);
  // The expected ground is the workspace colour and not the class's own brush, because a minimised
  // child is drawn as an icon on the client.
  FillRect(expected, &r, HBRUSH(COLOR_APPWORKSPACE + 1));
  DrawIcon(expected, x, y, LoadIcon(0, IDI_HAND));
  int differ = 0, inked = 0;
  for (int j = 0; j < GetSystemMetrics(SM_CYICON); ++j)
    for (int i = 0; i < GetSystemMetrics(SM_CXICON); ++i) {
      differ += GetPixel(shown, x + i, y + j) != GetPixel(expected, x + i, y + j);
      // Pixel 0,0 lies outside the icon and shows plain ground. Counting the pixels that differ
      // from it makes sure that two blank pictures cannot pass as equal.
      inked += GetPixel(expected, x + i, y + j) != GetPixel(expected, 0, 0);
    }
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(expected, old);
  DeleteObject(bitmap);
  DeleteDC(expected);
  ReleaseDC(a, shown);
  EXPECT_GT(inked, 100) << "the icon has a picture";
  EXPECT_EQ(differ, 0);
}

// A client made with both scroll bars shows them only while a child lies beyond it; their range
// covers the children and scrolling moves the children.
TEST_F(Mdi, TheClientScrollsOnlyWhenAChildLiesBeyondIt) {
  CLIENTCREATESTRUCT ccs{0, 6000};
  HWND scrolled = CreateWindow("mdiclient", "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0, 600, 400,
                               frame, HMENU(189), 0, &ccs);
  // The scroll bar bits of the style tell which bars show at the moment, since the client sets and
  // clears them as its children move.
  auto bars = [&] { return GetWindowLong(scrolled, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
  auto make = [&](int x, int y, int w, int h) {
    MDICREATESTRUCT mcs{"kxtestchild", "c", 0, x, y, w, h, 0, 0};
    return HWND(SendMessage(scrolled, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  };
  auto at = [&](HWND h) { return placed(h, scrolled); };
  HWND a = make(10, 10, 200, 150);
  KxTestRunUntilIdle();
  EXPECT_EQ(bars(), 0) << "everything fits";

  HWND b = make(500, 20, 300, 100);  // 200 pixels beyond the right edge
  KxTestRunUntilIdle();
  EXPECT_EQ(bars(), LONG(WS_HSCROLL));
  RECT c;
  GetClientRect(scrolled, &c);
  int low = 0, high = 0;
  GetScrollRange(scrolled, SB_HORZ, &low, &high);
  EXPECT_EQ(low, 0);
  // The far child ends at 500 + 300 = 800, so that much less the visible width is left to scroll.
  EXPECT_EQ(high, 800 - c.right) << "the range reaches the far child's right edge";
  EXPECT_EQ(GetScrollPos(scrolled, SB_HORZ), 0);

  // The line and end codes have the same values for both directions, so SB_LINEDOWN on the
  // horizontal bar means one line to the right.
  SendMessage(scrolled, WM_HSCROLL, SB_LINEDOWN, 0);
  KxTestRunUntilIdle();
  const int line = GetScrollPos(scrolled, SB_HORZ);
  EXPECT_GT(line, 0);
  EXPECT_EQ(at(a).left, 10 - line) << "the children move";
  EXPECT_EQ(at(b).left, 500 - line);
  SendMessage(scrolled, WM_HSCROLL, SB_BOTTOM, 0);
  KxTestRunUntilIdle();
  EXPECT_EQ(at(b).right, c.right) << "scrolled to the end, the far child's edge is the client's";
  GetScrollRange(scrolled, SB_HORZ, &low, &high);
  EXPECT_EQ(GetScrollPos(scrolled, SB_HORZ), high);
  // Back to the start: the range now begins at the near child, as nothing lies left of it.
  SendMessage(scrolled, WM_HSCROLL, SB_TOP, 0);
  KxTestRunUntilIdle();
  // The near child started at 10 and now touches the edge. Both have moved 10 to the left, so b is
  // at 490 and the distance between them is unchanged.
  EXPECT_EQ(at(a).left, 0);
  EXPECT_EQ(at(b).left, 490);

  // A child below the bottom brings the vertical bar; all of them back inside hide both.
  SetWindowPos(a, 0, 10, 350, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  KxTestRunUntilIdle();
  EXPECT_EQ(bars(), LONG(WS_HSCROLL | WS_VSCROLL));
  SetWindowPos(a, 0, 10, 10, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  // Now b ends at 250 + 300 = 550, inside the client's 600, and with a back at the top neither bar
  // is needed.
  SetWindowPos(b, 0, 250, 20, 300, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  KxTestRunUntilIdle();
  EXPECT_EQ(bars(), 0);
  // A maximised child fills the client: no bars even though another lies elsewhere.
  SetWindowPos(b, 0, 700, 20, 300, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(a, SW_SHOWMAXIMIZED);
  KxTestRunUntilIdle();
  EXPECT_EQ(bars(), 0);
  DestroyWindow(scrolled);
}

}  // namespace
