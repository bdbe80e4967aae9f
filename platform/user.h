// USER services: window classes and windows, the message queue, input, focus, timers, painting,
// cursors, the caret, resources (strings, menus, accelerators), dialogs, message boxes and MDI.
// Numbers are the standard values of the Win16 interface; WPARAM and LPARAM are pointer-wide.
#pragma once

#include "platform/windef.h"

// ---------------------------------------------------------------------------------------------
// Messages
#define WM_NULL 0x0000
// Sent inside CreateWindow, after WM_NCCREATE, with lParam pointing to the CREATESTRUCT. Returning
// -1 gives the window up and makes CreateWindow return null; 0 lets it go on.
#define WM_CREATE 0x0001
// Arrives while the child windows still exist. WM_NCDESTROY comes last, after the children are
// gone, so that is the place to free data the window procedure still needs until then.
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
// wParam is a SIZE_ value; the low word of lParam is the new client width and the high word the
// height. A minimized window reports no useful size, so layout code should test wParam first.
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
// Zero in wParam stops the window from drawing its changes, for example while a long list is
// filled. Turning it on again does not repaint by itself for every window, so follow it with
// InvalidateRect.
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
// Made up when the queue has nothing more urgent and part of the window is invalid. A handler that
// neither calls BeginPaint nor validates the area gets the message again and again.
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
// Ends the message loop: GetMessage returns 0 when it takes this one. It belongs to no window, so
// a window procedure does not see it; put cleanup in WM_DESTROY or after the loop.
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
// A non-zero result says the background is done. Zero leaves fErase set in the PAINTSTRUCT, which
// tells the WM_PAINT handler to erase the area itself.
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
// One message serves all the control kinds; the CTLCOLOR_ type in the high word of lParam tells
// them apart. The result is the background brush, which must outlive the call, so a brush created
// anew for each message would leak.
#define WM_CTLCOLOR 0x0019
#define WM_WININICHANGE 0x001A
#define WM_DEVMODECHANGE 0x001B
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_TIMECHANGE 0x001E
#define WM_CANCELMODE 0x001F
// Returning TRUE stops further processing. Without that, the default handling puts the class
// cursor back, so a shape set on mouse moves alone would flicker.
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_QUEUESYNC 0x0023
// Windows can send this before WM_NCCREATE, so a handler must not count on per-window data being
// attached yet.
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_SPOOLERSTATUS 0x002A
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_COMMNOTIFY 0x0044
// lParam points to a WINDOWPOS that the handler may still alter. For WM_WINDOWPOSCHANGED it is
// DefWindowProc that sends WM_MOVE and WM_SIZE, so a handler that keeps that message to itself
// gets neither.
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWER 0x0048
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
// lParam holds screen coordinates, unlike the client mouse messages. The HT code returned decides
// whether a press becomes a client message or a WM_NC one.
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
// The non-client mouse messages follow the order of the client ones, 0x160 lower: WM_NCLBUTTONDOWN
// 0x00A1 answers to WM_LBUTTONDOWN 0x0201. Their wParam is the hit-test code and their lParam is
// in screen coordinates.
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
// WM_KEYFIRST and WM_KEYLAST bound an inclusive filter range for GetMessage and PeekMessage. They
// are not messages of their own, and WM_KEYFIRST has the same number as WM_KEYDOWN, so both cannot
// be cases of one switch.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
// The system forms lie 4 above the plain ones: 0x0100 becomes 0x0104, and 0x0102 (WM_CHAR) becomes
// 0x0106. They come for keys pressed with Alt; swallowing them without DefWindowProc disables menu
// keys and Alt+F4.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
// wParam is the control about to get the focus. Return TRUE to let it have the focus, FALSE when
// the dialog procedure has set the focus itself.
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
// The low four bits of wParam are the system's own, so mask before comparing: 0xF012 & 0xFFF0
// gives SC_MOVE. Codes that are not handled must reach DefWindowProc, which does the moving,
// sizing and closing.
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
// The bounds of an inclusive filter range, as with the keys; WM_MOUSEFIRST equals WM_MOUSEMOVE and
// WM_MOUSELAST equals WM_MBUTTONDBLCLK.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209
#define WM_PARENTNOTIFY 0x0210
// Sent to the window that loses the mouse capture; lParam is the window that takes it (0: none).
#define WM_CAPTURECHANGED 0x0215
// These requests go to the MDI client window, not to the frame. WM_MDIACTIVATE travels both ways:
// the client also sends it to the children that lose and gain activation.
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
// wParam is the drop handle; the receiver reads the names from it and then releases it with
// DragFinish.
#define WM_DROPFILES 0x0233
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
// Asks the clipboard owner for data it promised by passing a null handle to SetClipboardData.
// WM_RENDERALLFORMATS asks for all such promises before the owner goes away, since nobody could
// keep them afterwards.
#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTECHANGED 0x0311
// Private messages start here and mean something only to the window class that defines them. In a
// dialog the first two are taken: DM_GETDEFID is 0x0400 and DM_SETDEFID 0x0401.
#define WM_USER 0x0400

// Platform messages (below WM_USER, in the range the system keeps for itself).
// Asks a window which standard control it is (or derives from): returns a KXKIND_ value, 0 for none.
#define WM_KXQUERYKIND 0x03A0
// Numbering starts at 1 because 0 is the answer for "none", which is also what default processing
// gives for a message it does not know.
#define KXKIND_BUTTON 1
#define KXKIND_EDIT 2
#define KXKIND_STATIC 3
#define KXKIND_LISTBOX 4
#define KXKIND_COMBOBOX 5
#define KXKIND_SCROLLBAR 6
#define KXKIND_MDICLIENT 7
#define KXKIND_DIALOG 8

// WM_ACTIVATE states
#define WA_INACTIVE 0
// Both active states are non-zero, so a plain test for activation works. WA_CLICKACTIVE adds that
// a mouse click caused it.
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE types
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
// Second names for the three values above; a switch can use one name of each pair, not both.
#define SIZENORMAL 0
#define SIZEICONIC 1
#define SIZEFULLSCREEN 2

// WM_MOUSEACTIVATE results
#define MA_ACTIVATE 1
// Activates the window but throws the click away, so that the click which brings a window forward
// does not also press something in it.
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3

// Mouse key flags (wParam of mouse messages)
#define MK_LBUTTON 0x0001
// Bits that combine: a left drag with Shift held has wParam 0x0001 | 0x0004 = 0x0005. Test with &,
// since equality fails as soon as another key or button is down.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// WM_NCHITTEST results
#define HTERROR (-2)
// Passes the point on to a window underneath. As this and HTERROR are negative, keep hit-test
// results in a signed type.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTSIZE 4
#define HTGROWBOX 4
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTREDUCE 8
#define HTMAXBUTTON 9
#define HTZOOM 9
// The eight sizing edges and corners run from 10 to 17 without a gap, so a range test finds them.
// HTBORDER, 18, is the border of a window that cannot be sized.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18

// WM_SYSCOMMAND codes
#define SC_SIZE 0xF000
// The SC_ codes are multiples of 16, which leaves the low four bits free for the system to pass
// details in.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_ARRANGE 0xF110
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_ICON SC_MINIMIZE
#define SC_ZOOM SC_MAXIMIZE

// Scroll bar codes and constants
#define SB_LINEUP 0
// Horizontal and vertical bars share their codes: left is up and right is down. WM_HSCROLL or
// WM_VSCROLL tells which bar moved.
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
// Sent repeatedly while the thumb is dragged, whereas SB_THUMBPOSITION comes once when it is let
// go. The bar does not keep the new place by itself; the window must call SetScrollPos or the
// thumb jumps back.
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
// These name a bar, not an action, though the numbers overlap the codes above: SB_VERT and
// SB_LINEDOWN are both 1. SB_CTL means that hwnd is itself a scroll bar control.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

// ---------------------------------------------------------------------------------------------
// Window styles
#define WS_OVERLAPPED 0x00000000L
// The top bit of the style: once held in a signed LONG such a style is negative, so test it with &
// and not by its sign.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Two bits together: WS_BORDER 0x00800000 | WS_DLGFRAME 0x00400000. A bare & is also true for a
// window with just a border, so test (style & WS_CAPTION) == WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// The same bit as WS_MINIMIZEBOX, as WS_TABSTOP is the same as WS_MAXIMIZEBOX. For a control the
// bits steer keyboard movement; for a window with a caption they give it its buttons. Check which
// sort of window it is before reading them.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// Works out to 0x00CF0000: caption 0xC0, system menu 0x08, thick frame 0x04 and the two boxes 0x02
// and 0x01, in the third byte.
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L

// Class styles
#define CS_VREDRAW 0x0001
// Repaints the whole client area when the width changes; CS_VREDRAW does so for the height.
// Without them just the newly uncovered part is invalid, which breaks centred or scaled drawings.
#define CS_HREDRAW 0x0002
#define CS_KEYCVTWINDOW 0x0004
// Without this style the second press of a double click arrives as another WM_LBUTTONDOWN. With
// it, the sequence is down, up, double click, up, so the first click is still handled before the
// double one.
#define CS_DBLCLKS 0x0008
// Each window keeps one device context for life, so pens, fonts and mapping modes set once stay in
// force between calls to GetDC and BeginPaint.
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOKEYCVT 0x0100
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

// int is wider than 16 bits here, so this is 32768 and not a negative number. It is also not the
// value Win32 headers use, so do not mix the two.
#define CW_USEDEFAULT ((int)0x8000)

// Window words and class words (byte offsets; negative ones are the system's)
#define GWL_WNDPROC (-4)
// System values use negative offsets so that offsets from 0 up remain for the extra bytes a class
// asks for in cbWndExtra.
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GCL_MENUNAME (-8)
#define GCW_HBRBACKGROUND (-10)
#define GCW_HCURSOR (-12)
#define GCW_HICON (-14)
#define GCW_HMODULE (-16)
#define GCW_CBWNDEXTRA (-18)
#define GCW_CBCLSEXTRA (-20)
#define GCL_WNDPROC (-24)
#define GCW_STYLE (-26)
// In a dialog the first extra bytes are in use already. A procedure that returns TRUE for an
// ordinary message puts the message's real result at DWL_MSGRESULT first, because its own return
// value just says "handled".
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8
// The extra bytes a private dialog class must ask for in cbWndExtra; its own data starts after
// them. A class wanting one more pointer asks for 30 + 8 = 38 bytes and uses offset 30.
#define DLGWINDOWEXTRA 30


// SetWindowPos
#define SWP_NOSIZE 0x0001
// The NO flags say which arguments to ignore, so flags of 0 move, size, restack and activate the
// window. To change just the stacking order, pass SWP_NOMOVE | SWP_NOSIZE, which is 0x0003.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
// Has the frame worked out anew even if the size stays the same. Needed after frame bits are
// changed with SetWindowLong, which leaves the old client area in place.
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
// Null as the place in the stacking order. HWND_DESKTOP has the same value, so what null means
// depends on the parameter it is given for.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_DESKTOP ((HWND)0)
#define HWND_BROADCAST ((HWND)0xFFFF)

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// RedrawWindow
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
// The first three pairs of opposites lie three bits apart: 0x0001 invalidates and 0x0008
// validates, 0x0002 and 0x0010 concern internal paints, 0x0004 and 0x0020 erasing.
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
// Paints before RedrawWindow returns; RDW_ERASENOW sends just the erasing and frame messages and
// leaves WM_PAINT for its usual turn.
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// PeekMessage
#define PM_NOREMOVE 0x0000
// WM_PAINT stays pending even with this flag, until its area is validated. A loop that drains the
// queue with PeekMessage must therefore dispatch what it takes.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// ---------------------------------------------------------------------------------------------
// Virtual keys
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
// The Alt key; the name comes from its opening the menu bar.
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
// VK_PRIOR is Page Up and VK_NEXT is Page Down.
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
#define VK_NUMPAD0 0x60
// The digits are consecutive: subtract 0x60, so 0x67 is 7. They differ from the codes of the
// digits in the top row, 0x30 to 0x39, so code that reads digits from key messages must take both
// ranges.
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
// Function keys are consecutive as well: vk - 0x6F is the number, so 0x74 is F5.
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91

// ---------------------------------------------------------------------------------------------
// Control styles, messages and notifications

// Buttons
#define BS_PUSHBUTTON 0x00L
// The button types are numbers in the low four bits, not flags: BS_RADIOBUTTON 0x04 is contained
// in BS_3STATE 0x05. Compare (style & 0x0F) with the type. BS_LEFTTEXT is a true flag outside that
// field.
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
// The AUTO types change their own check mark when clicked. With the plain ones the parent must
// answer BN_CLICKED with BM_SETCHECK or nothing changes on screen.
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_USERBUTTON 0x08L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_OWNERDRAW 0x0BL
#define BS_LEFTTEXT 0x20L
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2

// Statics
#define SS_LEFT 0x00L
// The static types are numbers too, in the bits below SS_NOPREFIX: SS_RIGHT | SS_CENTER would be
// 3, which is SS_ICON. SS_NOPREFIX is a flag that makes & show as itself instead of underlining
// the next letter.
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L
#define SS_GRAYRECT 0x05L
#define SS_WHITERECT 0x06L
#define SS_BLACKFRAME 0x07L
#define SS_GRAYFRAME 0x08L
#define SS_WHITEFRAME 0x09L
#define SS_USERITEM 0x0AL
#define SS_SIMPLE 0x0BL
#define SS_LEFTNOWORDWRAP 0x0CL
#define SS_NOPREFIX 0x80L
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171

// Edits
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
// In a multiline edit in a dialog this lets Enter start a new line; without it Enter presses the
// default button.
#define ES_WANTRETURN 0x1000L
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SETRECT 0x00B3
// As EM_SETRECT, but without repainting the text.
#define EM_SETRECTNP 0x00B4
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_SETHANDLE 0x00BC
#define EM_GETHANDLE 0x00BD
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
// The first word of the buffer gives its size before the call, and the text that overwrites it
// gets no terminating zero. Use the returned count to end the string.
#define EM_GETLINE 0x00C4
// Limits what the user can type, not what WM_SETTEXT puts in, so text set by the program may be
// longer.
#define EM_LIMITTEXT 0x00C5
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_FMTLINES 0x00C8
#define EM_LINEFROMCHAR 0x00C9
#define EM_SETTABSTOPS 0x00CB
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
// Sent before altered text is drawn, EN_CHANGE after it. Setting the text again from either
// handler sends them once more, so guard against endless recursion.
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// List boxes
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
// An owner-drawn list with this flag stores the strings itself. Without it the string argument of
// LB_ADDSTRING is kept as the item data, and a sorted list asks its owner for the order with
// WM_COMPAREITEM.
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
// Mixes list box bits with general window styles: 0x0003 | 0x00200000 | 0x00800000 = 0x00A00003.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)
#define LB_ADDSTRING 0x0180
// Puts the string at the given index even in a sorted list. LB_ADDSTRING is the one that honours
// LBS_SORT, so its result, not the count, tells where the item went.
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_SELITEMRANGEEX 0x0183
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
// Takes no buffer size. Ask LB_GETTEXTLEN first and allow one more byte for the terminating zero.
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_DIR 0x018D
#define LB_GETTOPINDEX 0x018E
// Matches the start of an item, starting after the given index and wrapping round; -1 searches
// from the top. LB_FINDSTRINGEXACT needs the whole string to match, without regard to case in
// both.
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETTABSTOPS 0x0192
#define LB_GETHORIZONTALEXTENT 0x0193
#define LB_SETHORIZONTALEXTENT 0x0194
#define LB_SETCOLUMNWIDTH 0x0195
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SELITEMRANGE 0x019B
#define LB_SETANCHORINDEX 0x019C
#define LB_GETANCHORINDEX 0x019D
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_OKAY 0
// Negative, so keep results signed. LB_GETCURSEL gives it when nothing is selected, and item data
// of -1 cannot be told from an error.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// Combo boxes
#define CBS_SIMPLE 0x0001L
// The three kinds fill the low two bits as a number: CBS_DROPDOWNLIST 0x0003 holds the bits of
// both others. Compare (style & 0x0003) with the kind.
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_DIR 0x0145
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_SETEXTENDEDUI 0x0155
#define CB_GETEXTENDEDUI 0x0156
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
// Combo and list box notifications are numbered differently: LBN_ERRSPACE is -2, and 4 is
// LBN_SETFOCUS in a list but CBN_KILLFOCUS here. One handler cannot serve both by code alone.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// Scroll bars
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define SBS_TOPALIGN 0x0002L
// Shares its bit with SBS_TOPALIGN, as SBS_RIGHTALIGN does with SBS_BOTTOMALIGN; SBS_VERT decides
// which reading holds.
#define SBS_LEFTALIGN 0x0002L
#define SBS_BOTTOMALIGN 0x0004L
#define SBS_RIGHTALIGN 0x0004L
#define SBS_SIZEBOX 0x0008L
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003


// Owner drawing
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x0001
// The action says what changed and the ODS_ bits say what the item looks like now. Drawing the
// whole item from itemState for each action is correct, if slower.
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

// Comes by lParam of WM_DRAWITEM. An empty list that gets the focus gives itemID as (UINT)-1, so
// test that before using it as an index. Put back whatever objects were selected into hDC before
// returning.
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  DWORD itemData;
};
// The owner fills in itemHeight, and itemWidth for menus. Fixed-height controls ask once while
// they are being created, which in a dialog is before WM_INITDIALOG, so the answer cannot depend
// on data set there.
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  DWORD itemData;
};
// Tells the owner that an item is going, so that memory reached through its itemData can be freed.
struct DELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  DWORD itemData;
};
// The answer to WM_COMPAREITEM is -1, 0 or 1 as item 1 sorts before, with or after item 2. It must
// be consistent, or sorted insertion puts items in the wrong places.
struct COMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  DWORD itemData1;
  UINT itemID2;
  DWORD itemData2;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

// WM_CTLCOLOR types (HIWORD(lParam))
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// ---------------------------------------------------------------------------------------------
// Dialogs
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
// Tells that the template carries a font size and face name after its title. Dialog units are
// measured in that font, so changing it resizes the whole dialog.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// Goes in the high word of the answer to DM_GETDEFID, with the button's number in the low word:
// IDOK gives 0x534B0001. A zero answer thus means "no default button" and not a button numbered 0.
#define DC_HASDEFID 0x534B
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
// One bit with two names: the control takes each key itself, before IsDialogMessage can use Tab,
// Enter or Esc for the dialog.
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Dialog and message box answers
#define IDOK 1
// IsDialogMessage also sends this number for Esc, even when the dialog has no such button, so a
// dialog procedure should handle it.
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Message boxes
#define MB_OK 0x0000
// The flags are separate fields, each holding a number. MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2
// is 0x0124; masked with MB_TYPEMASK it gives 4, with MB_ICONMASK 0x20. Mask before comparing,
// because MB_ICONEXCLAMATION 0x30 contains the bits of two other icons.
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_TYPEMASK 0x000F
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x00F0
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_DEFMASK 0x0F00
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
#define MB_MODEMASK 0x3000
#define MB_NOFOCUS 0x8000

// ---------------------------------------------------------------------------------------------
// Menus
#define MF_INSERT 0x0000
// Several bits serve twice, depending on the call: 0x0080 is MF_CHANGE, MF_HILITE and MF_END,
// 0x0100 is MF_APPEND and MF_OWNERDRAW, 0x0200 is MF_DELETE and MF_USECHECKBITMAPS.
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
// Makes the item argument an index from 0. The default, MF_BYCOMMAND, is 0, so leaving this out
// makes position 2 mean the command numbered 2.
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
// Zero, like MF_UNCHECKED and MF_STRING, so it cannot be tested with &. An item is enabled when
// neither MF_GRAYED nor MF_DISABLED is set.
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_USECHECKBITMAPS 0x0200
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
// With this flag the item opens a submenu and the number argument carries that menu's handle
// instead of a command.
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_SYSMENU 0x2000
#define MF_HELP 0x4000
#define MF_MOUSESELECT 0x8000
#define MF_END 0x0080
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

// Accelerator flags (also the modifier letters of the accelerator resource format)
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
// The flags add up: Ctrl+Shift+F5 is FVIRTKEY | FSHIFT | FCONTROL = 0x0D, with VK_F5 as the key.
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// ---------------------------------------------------------------------------------------------
// System metrics and colours
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
// One past the highest index, 40, so loops use <. The numbers 24 to 27 in between have no name
// here.
#define SM_CMETRICS 41

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
// The last valid index, not a count, so loops over the colours use <=, unlike those over
// SM_CMETRICS.
#define COLOR_ENDCOLORS COLOR_BTNHIGHLIGHT

int WINAPI GetSystemMetrics(int index);
COLORREF WINAPI GetSysColor(int index);
// The arrays run in parallel: colours[i] becomes the colour of element indexes[i], for i below
// count.
void WINAPI SetSysColors(int count, const int* indexes, const COLORREF* colours);

// ---------------------------------------------------------------------------------------------
// Resources: a numbered resource is named by MAKEINTRESOURCE(n), a pointer value below 0x10000.
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)((WORD)(i)))
// Test this before reading a name as text: a numbered resource is no address. MAKEINTRESOURCE cuts
// its number to 16 bits, so 65537 would name resource 1.
#define IS_INTRESOURCE(p) (((uintptr_t)(p)) < 0x10000)

// Standard cursors and icons (LoadCursor / LoadIcon with a null instance)
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
// Icons and cursors reuse the same numbers: 32512 is the arrow for LoadCursor and the application
// icon for LoadIcon. The function called decides, not the macro.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// Returns the length without the terminating zero, and 0 when there is no such string; bufferSize
// includes room for the zero.
int WINAPI LoadString(HINSTANCE inst, UINT id, LPSTR buffer, int bufferSize);
HCURSOR WINAPI LoadCursor(HINSTANCE inst, LPCSTR name);
HICON WINAPI LoadIcon(HINSTANCE inst, LPCSTR name);
HMENU WINAPI LoadMenu(HINSTANCE inst, LPCSTR name);
HACCEL WINAPI LoadAccelerators(HINSTANCE inst, LPCSTR name);
// LoadBitmap is in gdi.h.

// ---------------------------------------------------------------------------------------------
// Window classes and windows
struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // May be a system colour plus 1 instead of a brush, as null means no background: COLOR_WINDOW,
  // 5, is passed as (HBRUSH)6.
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
typedef WNDCLASS* LPWNDCLASS;

// Both WM_NCCREATE and WM_CREATE get this by lParam; lpCreateParams is the last argument of
// CreateWindow. The members run cy, cx, y, x, the reverse of the call, so fill them by name.
struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

// Arrives filled with the defaults, so a handler changes just the limits it cares about.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

// Used when wParam of WM_NCCALCSIZE is TRUE; otherwise lParam points to a single RECT. rgrc[0]
// comes in as the new window rectangle and goes out as the client rectangle.
struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  WINDOWPOS* lppos;
};

// The caller sets length to the size of the struct first. rcNormalPosition is the restored place
// even while the window is minimized or maximized, which makes it the one to save between runs.
struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};
#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002

ATOM WINAPI RegisterClass(const WNDCLASS* wc);
BOOL WINAPI UnregisterClass(LPCSTR className, HINSTANCE inst);
BOOL WINAPI GetClassInfo(HINSTANCE inst, LPCSTR className, WNDCLASS* wc);
int WINAPI GetClassName(HWND hwnd, LPSTR buffer, int bufferSize);
WORD WINAPI GetClassWord(HWND hwnd, int offset);
WORD WINAPI SetClassWord(HWND hwnd, int offset, WORD value);
LONG WINAPI GetClassLong(HWND hwnd, int offset);
LONG WINAPI SetClassLong(HWND hwnd, int offset, LONG value);

// menuOrId is a menu for a top-level window but the control's number, cast to HMENU, for a child.
// The window procedure runs before this returns, so the variable that receives the handle is not
// yet set during WM_CREATE.
HWND WINAPI CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menuOrId, HINSTANCE inst, LPVOID param);
HWND WINAPI CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                           int y, int width, int height, HWND parent, HMENU menuOrId, HINSTANCE inst,
                           LPVOID param);
BOOL WINAPI DestroyWindow(HWND hwnd);
BOOL WINAPI IsWindow(HWND hwnd);
BOOL WINAPI IsChild(HWND parent, HWND hwnd);
// Gives the owner for an owned popup window, so a result does not prove that hwnd is a child;
// IsChild tells that.
HWND WINAPI GetParent(HWND hwnd);
HWND WINAPI SetParent(HWND child, HWND newParent);
HWND WINAPI GetWindow(HWND hwnd, UINT relation);
HWND WINAPI GetTopWindow(HWND parent);
HWND WINAPI GetNextWindow(HWND hwnd, UINT relation);
HWND WINAPI GetDesktopWindow(void);
HWND WINAPI FindWindow(LPCSTR className, LPCSTR windowName);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM param);
BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
HWND WINAPI WindowFromPoint(POINT screenPoint);
// Takes client coordinates of the parent, while WindowFromPoint takes screen coordinates.
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT clientPoint);
int WINAPI GetDlgCtrlID(HWND hwnd);

LONG WINAPI GetWindowLong(HWND hwnd, int offset);
LONG WINAPI SetWindowLong(HWND hwnd, int offset, LONG value);
WORD WINAPI GetWindowWord(HWND hwnd, int offset);
WORD WINAPI SetWindowWord(HWND hwnd, int offset, WORD value);
// The window procedure pointer (a LONG cannot hold it on this platform).
WNDPROC WINAPI GetWindowProc(HWND hwnd);
// Returns the previous procedure, which the new one must keep and call through CallWindowProc, or
// the window loses its old behaviour.
WNDPROC WINAPI SetWindowProc(HWND hwnd, WNDPROC proc);
// Pointer-wide window words: a pointer kept in the extra bytes at offset (8 bytes wide).
LPARAM WINAPI GetWindowPtr(HWND hwnd, int offset);
// offset + 8 must stay within cbWndExtra: two pointers at offsets 0 and 8 need 16 bytes.
LPARAM WINAPI SetWindowPtr(HWND hwnd, int offset, LPARAM value);

BOOL WINAPI SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE WINAPI GetProp(HWND hwnd, LPCSTR name);
// Hands back the data without freeing it. Remove properties by WM_DESTROY at the latest, since the
// window does not own what they refer to.
HANDLE WINAPI RemoveProp(HWND hwnd, LPCSTR name);

void WINAPI SetWindowText(HWND hwnd, LPCSTR text);
int WINAPI GetWindowText(HWND hwnd, LPSTR buffer, int bufferSize);
int WINAPI GetWindowTextLength(HWND hwnd);

// Returns whether the window was visible before, not whether the call succeeded.
BOOL WINAPI ShowWindow(HWND hwnd, int cmd);
BOOL WINAPI IsWindowVisible(HWND hwnd);
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable);
BOOL WINAPI IsWindowEnabled(HWND hwnd);
BOOL WINAPI IsIconic(HWND hwnd);
BOOL WINAPI IsZoomed(HWND hwnd);
BOOL WINAPI CloseWindow(HWND hwnd);
BOOL WINAPI OpenIcon(HWND hwnd);
void WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
void WINAPI BringWindowToTop(HWND hwnd);
BOOL WINAPI GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL WINAPI SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
void WINAPI GetWindowRect(HWND hwnd, LPRECT rect);
void WINAPI GetClientRect(HWND hwnd, LPRECT rect);
void WINAPI ClientToScreen(HWND hwnd, LPPOINT point);
void WINAPI ScreenToClient(HWND hwnd, LPPOINT point);
void WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Works from a wanted client rectangle out to the window rectangle, so left and top may turn
// negative; use the differences as width and height. Scroll bars are not counted.
void WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
void WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);

// ---------------------------------------------------------------------------------------------
// Messages and the queue
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

LRESULT WINAPI SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so it must not carry pointers to local variables;
// SendMessage waits and may.
BOOL WINAPI PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns 0 for WM_QUIT, which ends the usual loop. PeekMessage returns 0 when there is no
// message, so a loop built on it must look for WM_QUIT itself.
BOOL WINAPI GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL WINAPI PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessage(const MSG* msg);
void WINAPI PostQuitMessage(int exitCode);
BOOL WINAPI WaitMessage(void);
BOOL WINAPI InSendMessage(void);
DWORD WINAPI GetMessagePos(void);
LONG WINAPI GetMessageTime(void);
DWORD WINAPI GetQueueStatus(UINT flags);
LRESULT WINAPI DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Timers
UINT WINAPI SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc);
// Timers are known by window and number together. A WM_TIMER already taken or queued can still
// arrive after this call.
BOOL WINAPI KillTimer(HWND hwnd, UINT id);
// Milliseconds since the platform started (the virtual clock on the headless back end).
DWORD WINAPI GetCurrentTime(void);

// ---------------------------------------------------------------------------------------------
// Input, focus, activation, capture
HWND WINAPI SetFocus(HWND hwnd);
HWND WINAPI GetFocus(void);
HWND WINAPI SetActiveWindow(HWND hwnd);
HWND WINAPI GetActiveWindow(void);
BOOL WINAPI SetForegroundWindow(HWND hwnd);
HWND WINAPI GetForegroundWindow(void);
HWND WINAPI SetCapture(HWND hwnd);
// Call this on button up. WM_CAPTURECHANGED tells when the capture was lost in some other way, so
// a drag should also be given up there.
void WINAPI ReleaseCapture(void);
HWND WINAPI GetCapture(void);
// A negative result means the key is down, and the lowest bit that a toggle such as Caps Lock is
// on. The state belongs to the message being handled; GetAsyncKeyState gives it at this moment.
short WINAPI GetKeyState(int vk);
short WINAPI GetAsyncKeyState(int vk);
void WINAPI GetCursorPos(LPPOINT point);
void WINAPI SetCursorPos(int x, int y);
UINT WINAPI GetDoubleClickTime(void);
BOOL WINAPI LockWindowUpdate(HWND hwnd);

// Cursors
HCURSOR WINAPI SetCursor(HCURSOR cursor);
HCURSOR WINAPI GetCursor(void);
// Keeps a count, not a switch: two calls with FALSE need two with TRUE before the cursor shows
// again.
int WINAPI ShowCursor(BOOL show);
HCURSOR WINAPI CreateCursor(HINSTANCE inst, int hotX, int hotY, int width, int height,
                            const void* andMask, const void* xorMask);
BOOL WINAPI DestroyCursor(HCURSOR cursor);
// Gives a cursor the image (and hot spot) of another, everywhere it is used, at once: the way to
// make every arrow an hourglass. CopyIcon keeps a copy of an image to put back later.
BOOL WINAPI KxCopyCursorImage(HCURSOR dest, HCURSOR src);

// Caret
void WINAPI CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
// The caret is shared, so a window creates it on WM_SETFOCUS and destroys it on WM_KILLFOCUS.
void WINAPI DestroyCaret(void);
void WINAPI ShowCaret(HWND hwnd);
// Hiding adds up; each call needs a ShowCaret of its own. Drawing outside WM_PAINT should be
// wrapped in such a pair, as BeginPaint hides the caret by itself.
void WINAPI HideCaret(HWND hwnd);
void WINAPI SetCaretPos(int x, int y);
void WINAPI GetCaretPos(LPPOINT point);
void WINAPI SetCaretBlinkTime(UINT ms);
UINT WINAPI GetCaretBlinkTime(void);

void WINAPI MessageBeep(UINT type);

// ---------------------------------------------------------------------------------------------
// Painting
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// For use in WM_PAINT alone. It validates the update region and must be matched by EndPaint, also
// when nothing is drawn.
HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
void WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
void WINAPI InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
void WINAPI InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
void WINAPI ValidateRect(HWND hwnd, LPCRECT rect);
void WINAPI ValidateRgn(HWND hwnd, HRGN region);
void WINAPI UpdateWindow(HWND hwnd);
BOOL WINAPI RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags);
BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
HDC WINAPI GetDC(HWND hwnd);
HDC WINAPI GetWindowDC(HWND hwnd);
// Each GetDC or GetWindowDC needs one of these, whereas a context from BeginPaint goes back
// through EndPaint.
int WINAPI ReleaseDC(HWND hwnd, HDC hdc);
void WINAPI ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect);

// Rectangles and points
void WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
void WINAPI SetRectEmpty(LPRECT rect);
void WINAPI CopyRect(LPRECT dest, LPCRECT src);
BOOL WINAPI IsRectEmpty(LPCRECT rect);
// The right and bottom edges lie outside: for a rectangle from 0 to 10, x = 9 is in and x = 10 is
// not.
BOOL WINAPI PtInRect(LPCRECT rect, POINT point);
void WINAPI OffsetRect(LPRECT rect, int dx, int dy);
void WINAPI InflateRect(LPRECT rect, int dx, int dy);
BOOL WINAPI IntersectRect(LPRECT dest, LPCRECT a, LPCRECT b);
BOOL WINAPI UnionRect(LPRECT dest, LPCRECT a, LPCRECT b);
// The result must be one rectangle, so b is cut away just when it covers a across its full width
// or height; otherwise dest is a unchanged.
BOOL WINAPI SubtractRect(LPRECT dest, LPCRECT a, LPCRECT b);
BOOL WINAPI EqualRect(LPCRECT a, LPCRECT b);

// Drawing helpers of USER (over a device context)
int WINAPI FillRect(HDC hdc, LPCRECT rect, HBRUSH brush);
int WINAPI FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush);
void WINAPI InvertRect(HDC hdc, LPCRECT rect);
// Drawn by inverting, so a second call with the same rectangle takes it away.
void WINAPI DrawFocusRect(HDC hdc, LPCRECT rect);
BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL WINAPI DestroyIcon(HICON icon);
HICON WINAPI CopyIcon(HINSTANCE inst, HICON icon);

#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
// Measures instead of drawing: the rectangle is altered to fit the text. With DT_WORDBREAK the
// width is kept and the bottom moves.
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
#define DT_INTERNAL 0x1000
int WINAPI DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);
LONG WINAPI TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount,
                          const int* tabStops, int tabOrigin);
DWORD WINAPI GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount,
                                 const int* tabStops);
BOOL WINAPI GrayString(HDC hdc, HBRUSH brush, FARPROC proc, LPARAM data, int count, int x, int y,
                       int width, int height);

// ---------------------------------------------------------------------------------------------
// Menus and accelerators
HMENU WINAPI CreateMenu(void);
HMENU WINAPI CreatePopupMenu(void);
// Destroys the submenus too. A menu attached to a window goes with that window, so this is for
// menus that are not attached, such as one replaced by SetMenu.
BOOL WINAPI DestroyMenu(HMENU menu);
HMENU WINAPI GetMenu(HWND hwnd);
BOOL WINAPI SetMenu(HWND hwnd, HMENU menu);
void WINAPI DrawMenuBar(HWND hwnd);
HMENU WINAPI GetSubMenu(HMENU menu, int position);
int WINAPI GetMenuItemCount(HMENU menu);
// Gives (UINT)-1 for an item that opens a submenu, as such an item has no command number.
UINT WINAPI GetMenuItemID(HMENU menu, int position);
UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags);
int WINAPI GetMenuString(HMENU menu, UINT item, LPSTR buffer, int bufferSize, UINT flags);
BOOL WINAPI AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR item);
BOOL WINAPI InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR item);
BOOL WINAPI ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR item);
BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags);
// Takes the item out but leaves its submenu alive for reuse; DeleteMenu destroys the submenu as
// well.
BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable);
BOOL WINAPI HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite);
HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert);
BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                           LPCRECT reservedRect);
BOOL WINAPI SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked,
                               HBITMAP checked);
// Non-zero means the key became a command. The loop must then skip TranslateMessage and
// DispatchMessage, or the key is handled twice.
int WINAPI TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg);

// ---------------------------------------------------------------------------------------------
// Dialogs and message boxes
HWND WINAPI CreateDialog(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc);
HWND WINAPI CreateDialogParam(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc,
                              LPARAM param);
// Runs its own message loop with the owner disabled, and returns the result given to EndDialog, or
// -1 when the dialog could not be made.
int WINAPI DialogBox(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc);
int WINAPI DialogBoxParam(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc,
                          LPARAM param);
// Marks the dialog as finished; it closes once the dialog procedure returns. A modeless dialog is
// closed with DestroyWindow instead.
void WINAPI EndDialog(HWND dialog, int result);
// Gives a modeless dialog its Tab, arrow, Enter and Esc keys. A message it reports as handled must
// not be translated or dispatched again.
BOOL WINAPI IsDialogMessage(HWND dialog, LPMSG msg);
LRESULT WINAPI DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
HWND WINAPI GetDlgItem(HWND dialog, int id);
void WINAPI SetDlgItemText(HWND dialog, int id, LPCSTR text);
int WINAPI GetDlgItemText(HWND dialog, int id, LPSTR buffer, int bufferSize);
void WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Zero may be a number or a failure; translated tells which, so pass it whenever 0 is a valid
// entry.
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT WINAPI SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
void WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
// Clears the whole range from firstId to lastId and checks one, so a group's buttons need
// consecutive numbers.
void WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// Converts dialog units, quarters of the average character width and eighths of its height: with
// characters 8 by 16, the point (20, 10) becomes (40, 20).
void WINAPI MapDialogRect(HWND dialog, LPRECT rect);
DWORD WINAPI GetDialogBaseUnits(void);
int WINAPI DlgDirList(HWND dialog, LPSTR pathSpec, int listBoxId, int staticId, UINT fileType);
BOOL WINAPI DlgDirSelect(HWND dialog, LPSTR buffer, int listBoxId);
int WINAPI DlgDirListComboBox(HWND dialog, LPSTR pathSpec, int comboId, int staticId,
                              UINT fileType);
BOOL WINAPI DlgDirSelectComboBox(HWND dialog, LPSTR buffer, int comboId);

// Shows a message box and returns the button pressed (IDOK ... IDNO), or 0 when none could be shown.
int WINAPI MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);

// Message filter hooks. The modal loops of dialogs and message boxes hand each message to
// CallMsgFilter (code MSGF_DIALOGBOX or MSGF_MESSAGEBOX, lParam the MSG) before handling it; a hook
// that returns non-zero has handled the message itself.
#define WH_MSGFILTER (-1)
#define WH_SYSMSGFILTER 6
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
typedef DWORD HHOOK;
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
HHOOK WINAPI SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE inst, HTASK task);
BOOL WINAPI UnhookWindowsHookEx(HHOOK hook);
BOOL WINAPI CallMsgFilter(LPMSG msg, int code);

// Window scroll bars and scroll bar controls
int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int WINAPI GetScrollPos(HWND hwnd, int bar);
// Equal limits hide a window's bar, which changes the client size and so may send WM_SIZE in the
// middle of a handler.
void WINAPI SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
void WINAPI GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
void WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL WINAPI EnableScrollBar(HWND hwnd, int bar, UINT arrows);

// ---------------------------------------------------------------------------------------------
// MDI
struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu;
  // MDI children are numbered upwards from here, so keep menu commands clear of the range above
  // it.
  UINT idFirstChild;
};
struct MDICREATESTRUCT {
  LPCSTR szClass;
  LPCSTR szTitle;
  HINSTANCE hOwner;
  int x;
  int y;
  int cx;
  int cy;
  LONG style;
  LPARAM lParam;
};
typedef MDICREATESTRUCT* LPMDICREATESTRUCT;
#define MDIS_ALLCHILDSTYLES 0x0001
#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002

// Takes the place of DefWindowProc in the frame. It needs the messages the frame has handled too,
// such as WM_SIZE and unknown WM_COMMAND numbers, to size the client and switch between children.
LRESULT WINAPI DefFrameProc(HWND frame, HWND mdiClient, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI TranslateMDISysAccel(HWND mdiClient, LPMSG msg);
UINT WINAPI ArrangeIconicWindows(HWND parent);

// ---------------------------------------------------------------------------------------------
// Clipboard
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_OEMTEXT 7
BOOL WINAPI OpenClipboard(HWND hwnd);
BOOL WINAPI CloseClipboard(void);
BOOL WINAPI EmptyClipboard(void);
// Call it after OpenClipboard and EmptyClipboard. On success the clipboard owns the handle, and
// the caller must not free it or go on changing it.
HANDLE WINAPI SetClipboardData(UINT format, HANDLE data);
// The handle still belongs to the clipboard: copy the data before CloseClipboard and do not free
// it.
HANDLE WINAPI GetClipboardData(UINT format);
BOOL WINAPI IsClipboardFormatAvailable(UINT format);

// ---------------------------------------------------------------------------------------------
// Text helpers of USER
LPSTR WINAPI AnsiUpper(LPSTR text);
LPSTR WINAPI AnsiLower(LPSTR text);
LPSTR WINAPI AnsiNext(LPCSTR text);
LPSTR WINAPI AnsiPrev(LPCSTR start, LPCSTR text);
BOOL WINAPI IsCharAlpha(char c);
BOOL WINAPI IsCharAlphaNumeric(char c);
BOOL WINAPI IsCharUpper(char c);
BOOL WINAPI IsCharLower(char c);
// Takes no buffer size, so the caller must provide room for the longest result, and the arguments
// must match the format.
int WINAPI wsprintf(LPSTR buffer, LPCSTR format, ...);

// ---------------------------------------------------------------------------------------------
// Resource sets: files named by their path below the resource folder ("strings.txt",
// "pictures/toolbar.pic", "dialogs/ConfirmOverwrite.dlg"); platform/user/resources.h gives the
// formats. A set registered later wins over an earlier one for the same path.
struct KxResourceFile {
  // Plain pointers and a byte count: destroying an array of these frees neither names nor data.
  const char* path;
  const unsigned char* data;
  size_t size;
};
void WINAPI KxRegisterResources(const KxResourceFile* files, size_t count);
// Reads every file below a host directory into a set; false when it cannot be read.
BOOL WINAPI KxRegisterResourceDirectory(LPCSTR hostDirectory);
// The bytes of a resource: kind is the folder ("pictures", "menus", "accelerators", "dialogs"),
// name a name or MAKEINTRESOURCE number; false when there is none.
BOOL WINAPI KxFindResource(LPCSTR kind, LPCSTR name, const char** data, size_t* size);

// TRUE when the automation interface listens (KX_AUTOMATION named an acceptable socket).
BOOL WINAPI KxAutomationActive(void);
