// The File Statistics dialog: the active archive's totals and the first selected member's sizes,
// each on a gauge.
#pragma once

#include <cstdint>
#include <string>

#include "platform/windef.h"

enum FileStatsControl : int {
  IDC_STATS_ARCHIVE_NAME = 301,
  IDC_STATS_FILE_COUNT = 302,
  IDC_STATS_ARCHIVE_ORIGINAL = 303,
  IDC_STATS_ARCHIVE_COMPRESSED = 304,
  IDC_STATS_ARCHIVE_PERCENT = 305,
  IDC_STATS_MEMBER_NAME = 311,
  IDC_STATS_MEMBER_ORIGINAL = 312,
  IDC_STATS_MEMBER_COMPRESSED = 313,
  IDC_STATS_MEMBER_PERCENT = 314,
};

// Sizes in bytes and the saving in per cent, worked out from the bytes (never from rounded K).
struct SizeFigures {
  int64_t originalBytes = 0;
  int64_t compressedBytes = 0;
  double percent = 0.0;  // SavingPercent of the two; below 0 when packing grew the data
};

struct FileStatistics {
  std::string archiveName;  // after the path's last backslash
  int64_t fileCount = 0;
  SizeFigures archive;
  std::string memberName;
  SizeFigures member;
};

SizeFigures FiguresOf(int64_t originalBytes, int64_t compressedBytes);
// A size as the gauges show it: "%llu K" (thousands of bytes) from 1000 bytes on, else in bytes.
std::string SizeText(int64_t bytes);
// The saving as the gauges and the status bar show it: "%.1f%%".
std::string PercentText(double percent);

// The figures for an archive window. 0 when there is something to show; otherwise the string that
// says why not: 3014 (untitled window, or no member selected), 3055 (a directory row), 3044 (a
// comment row).
int GatherFileStatistics(HWND window, FileStatistics& statistics);

BOOL CALLBACK FILESTATSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// View > File Statistics for the active archive window; nothing without one. A refusal shows its
// string and leaves dialogCancelled set.
void ShowFileStatistics(HWND owner);
