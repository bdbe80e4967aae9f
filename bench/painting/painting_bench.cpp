/*
 * Measures drawing on the headless back end with Google Benchmark. Three benchmarks draw straight
 * into a window's device context: a solid fill, a line of text and a bitmap copy. The fourth goes
 * the whole way through invalidation and the message loop to the paint procedure of 40 child
 * windows. Each makes its own window and destroys it outside the timed loop, and reports
 * throughput in its own unit: pixels, characters or rows.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/user.h"

namespace {

LRESULT CALLBACK LineProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  SetBkMode(dc, TRANSPARENT);
  RECT r;
  GetClientRect(h, &r);
  DrawText(dc, "README.TXT\t1,024\t12-31-92", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS);
  EndPaint(h, &ps);
  return 0;
}

HWND window(int width, int height) {
  // The library may call a benchmark function several times while it settles on an iteration
  // count, so the flag keeps both classes from being registered again.
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "benchwin";
    RegisterClass(&wc);
    wc.lpfnWndProc = LineProc;
    wc.lpszClassName = "benchline";
    RegisterClass(&wc);
    registered = true;
  }
  HWND h = CreateWindow("benchwin", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 0, nullptr);
  // Messages from the creation are handled here, so they do not fall into the caller's timed loop.
  KxTestRunUntilIdle();
  return h;
}

void FillWindow(benchmark::State& state) {
  HWND h = window(800, 600);
  HDC dc = GetDC(h);
  RECT r{0, 0, 800, 600};
  for (auto _ : state) FillRect(dc, &r, HBRUSH(COLOR_BTNFACE + 1));
  // Items are pixels: 480,000 for each fill.
  state.SetItemsProcessed(state.iterations() * 800 * 600);
  ReleaseDC(h, dc);
  DestroyWindow(h);
}
BENCHMARK(FillWindow);

void TextLine(benchmark::State& state) {
  HWND h = window(800, 600);
  HDC dc = GetDC(h);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  SetBkMode(dc, TRANSPARENT);
  const std::string line = "KESTRIX.ZIP  12 Files at 57.3%  Archive  Extract  Add  Delete  Test";
  for (auto _ : state) TextOut(dc, 4, 4, line.c_str(), int(line.size()));
  state.SetItemsProcessed(state.iterations() * int64_t(line.size()));
  ReleaseDC(h, dc);
  DestroyWindow(h);
}
BENCHMARK(TextLine);

void BlitBitmap(benchmark::State& state) {
  HWND h = window(800, 600);
  HDC dc = GetDC(h);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bm = CreateCompatibleBitmap(dc, 256, 256);
  SelectObject(mem, bm);
  for (auto _ : state) BitBlt(dc, 10, 10, 256, 256, mem, 0, 0, SRCCOPY);
  state.SetItemsProcessed(state.iterations() * 256 * 256);
  // The context goes first because GDI does not delete a bitmap that is still selected into one.
  DeleteDC(mem);
  DeleteObject(bm);
  ReleaseDC(h, dc);
  DestroyWindow(h);
}
BENCHMARK(BlitBitmap);

// A window of 40 text rows (a list's worth of children) painted again from scratch.
void RepaintRows(benchmark::State& state) {
  HWND h = window(600, 40 * 16);
  for (int i = 0; i < 40; ++i)
    CreateWindow("benchline", "", WS_CHILD | WS_VISIBLE, 0, i * 16, 600, 16, h, HMENU(i + 1), 0, nullptr);
  KxTestRunUntilIdle();
  for (auto _ : state) {
    // This just marks the area; the painting happens while the next call empties the queue.
    InvalidateRect(h, nullptr, TRUE);
    KxTestRunUntilIdle();
  }
  state.SetItemsProcessed(state.iterations() * 40);
  DestroyWindow(h);
}
BENCHMARK(RepaintRows);

}  // namespace

int main(int argc, char** argv) {
  // Set before the benchmarks run, since they create windows.
  setenv("KX_HEADLESS", "1", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
