// What tests use to drive the platform on the headless back end (KX_HEADLESS=1): the virtual
// clock, input at window points, running the queue until idle, message box answers and records,
// pictures of windows, and windows of other programs that take dropped files.
#pragma once

#include <string>
#include <vector>

#include "platform/user.h"

struct KxMessageBoxRecord {
  HWND owner;
  std::string caption;
  std::string text;
  UINT flags;
  int answer;
};

// True when the headless back end is in use.
bool KxTestIsHeadless();

// Message boxes: answers are taken in order; a box with no queued answer gets its default button.
void KxTestQueueMessageBoxAnswer(int answer);
const std::vector<KxMessageBoxRecord>& KxTestMessageBoxes();
void KxTestClearMessageBoxes();
int KxTestBeepCount();

// Moves the virtual clock on; timers that fall due are delivered by the next run of the queue.
void KxTestAdvanceClock(DWORD ms);
// Takes, translates and dispatches messages until the queue is idle; returns how many.
int KxTestRunUntilIdle(int maxMessages = 100000);

// Input as the host would deliver it, at a point in a window's client coordinates.
// how: "" (left click), "right", "double".
bool KxTestClick(HWND hwnd, int x, int y, const char* how = "");
void KxTestMouse(HWND hwnd, int x, int y, UINT message);  // WM_MOUSEMOVE, WM_LBUTTONDOWN, ...
// Keys to the window (focusing it unless the focus is already inside it): key names such as
// "Tab", "Shift+F5", "Alt+F4" (platform/user/keynames.h); anything else is typed as text.
bool KxTestKeys(HWND hwnd, const std::vector<std::string>& keys);

// The standard cursor (IDC_ number) whose image a cursor carries now, 0 for a picture of its own
// or a handle that is no cursor.
int KxTestCursorStandardId(HCURSOR cursor);

// The window and its children as drawn.
bool KxTestSaveWindowPng(HWND hwnd, const char* path);
std::vector<DWORD> KxTestWindowPixels(HWND hwnd, int* width, int* height);
// The window tree as the automation interface reports it.
std::string KxTestWindowTree();
// What is wrong with the registered resources (string table lines, pictures); empty when nothing.
std::vector<std::string> KxTestResourceProblems();

// Another program's window that takes dropped files, at a screen rectangle above the program's
// windows: WindowFromPoint finds its stand-in there, and WM_DROPFILES posted to that stand-in hands
// it the files. DestroyWindow of the stand-in takes the window away.
HWND KxTestAddForeignWindow(RECT screenRect);
// The DOS paths dropped on such a window so far, in order.
std::vector<std::string> KxTestForeignWindowDrops(HWND standIn);
