// A list box of 100,000 rows on the headless back end: adding them in order and sorted in
// random order, scrolling through them a page at a time with repainting, and selecting all.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/user.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Drains the queue and returns once it is empty. Callers run it before reading the clock, so the
// painting left pending by their messages is part of the time.
void pump() {
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

// Row 12 reads FILE000012.ZIP, 84, 36 and a fixed date, split by tabs. The six-digit padding makes
// text order equal number order below a million rows, and the fixed seed gives the same shuffle on
// each run.
std::vector<std::string> rows(int n, bool shuffled) {
  std::vector<std::string> out;
  out.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "FILE%06d.ZIP\t%d\t%d\t12-22-26", i, i * 7, i * 3);
    out.push_back(buf);
  }
  if (shuffled) std::shuffle(out.begin(), out.end(), std::mt19937(42));
  return out;
}

HWND makeList(HWND parent, DWORD style) {
  return CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_USETABSTOPS | style, 0, 0,
                      400, 300, parent, HMENU(1), 0, nullptr);
}

}  // namespace

int main() {
  const int n = 100000;
  HWND parent = CreateWindow("static", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 320, 0, 0, 0, nullptr);
  struct Result {
    const char* what;
    double ms;
  };
  std::vector<Result> results;

  HWND plain = makeList(parent, LBS_EXTENDEDSEL);
  std::vector<std::string> inOrder = rows(n, false);
  auto t = Clock::now();
  // Redrawing stays on here, unlike in the sorted run below, so the two times differ by more than
  // the sorting.
  for (const auto& r : inOrder) SendMessage(plain, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.c_str()));
  pump();
  results.push_back({"add 100,000 rows", ms(t)});

  HWND sorted = makeList(parent, LBS_SORT);
  std::vector<std::string> shuffled = rows(n, true);
  t = Clock::now();
  SendMessage(sorted, WM_SETREDRAW, FALSE, 0);
  for (const auto& r : shuffled) SendMessage(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.c_str()));
  // Redrawing must be back on before the pump, or the filled list would not be painted within the
  // measured time.
  SendMessage(sorted, WM_SETREDRAW, TRUE, 0);
  pump();
  results.push_back({"add 100,000 rows sorted, random order", ms(t)});
  DestroyWindow(sorted);

  t = Clock::now();
  int pages = 0;
  // Tops run 0, 1000, up to 99,000. UpdateWindow paints at once; without it the invalidated areas
  // would merge into fewer paints.
  for (int top = 0; top < n; top += 1000, ++pages) {
    SendMessage(plain, LB_SETTOPINDEX, WPARAM(top), 0);
    UpdateWindow(plain);
  }
  results.push_back({"scroll to 100 places, repainting each", ms(t)});

  t = Clock::now();
  for (int i = 0; i < 200; ++i) SendMessage(plain, WM_VSCROLL, SB_PAGEDOWN, 0), UpdateWindow(plain);
  results.push_back({"page down 200 times, repainting each", ms(t)});

  t = Clock::now();
  // Index -1 addresses every row, which needs the multiple selection that LBS_EXTENDEDSEL gave
  // this list.
  SendMessage(plain, LB_SETSEL, TRUE, -1);
  LRESULT count = SendMessage(plain, LB_GETSELCOUNT, 0, 0);
  std::vector<int> items(static_cast<size_t>(n));
  LRESULT got = SendMessage(plain, LB_GETSELITEMS, WPARAM(n), reinterpret_cast<LPARAM>(items.data()));
  pump();
  results.push_back({"select all, count and list the selection", ms(t)});

  t = Clock::now();
  SendMessage(plain, LB_RESETCONTENT, 0, 0);
  results.push_back({"empty the list", ms(t)});

  for (const Result& r : results) std::printf("%-45s %9.1f ms\n", r.what, r.ms);
  std::printf("selected %ld of %d, listed %ld\n", long(count), n, long(got));
  DestroyWindow(parent);
  // A wrong selection count fails the run, however fast it was.
  return count == n && got == n ? 0 : 1;
}
