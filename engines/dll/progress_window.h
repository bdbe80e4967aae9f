// The progress window of a run: what it works on, a gauge, and Cancel (the button, Escape or
// closing the window). One at a time: a run reports on the caller's thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/windef.h"

namespace kxengine {

class ProgressWindow {
 public:
  ProgressWindow() = default;
  ~ProgressWindow() { Close(); }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // Opens the window (closing one this object had open) owned by `owner`. `modal` keeps the
  // owner from input until Close; `gauge` false draws no gauge, for a run that tells no progress.
  void Open(HWND owner, std::string_view title, uint64_t total, bool modal = true, bool gauge = true);
  // The item worked on and how much of the total is done.
  void Show(std::string_view item, uint64_t done);
  void Close();
  bool IsOpen() const { return window_ != 0; }
  // Cancel was asked for since Open (by the messages dispatched meanwhile).
  bool Cancelled() const;

 private:
  HWND window_ = 0;
  HWND owner_ = 0;
  bool ownerWasEnabled_ = false;
};

}  // namespace kxengine
