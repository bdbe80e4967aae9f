// The frame's status bar and the progress gauge: two small 3-D controls with their own font copy.
#pragma once

#include <cstdint>
#include <string>

#include "platform/windef.h"

constexpr char kStatusBarClass[] = "statusbar3D";
constexpr char kGaugeClass[] = "gasguage3D";

// Style bits of a status panel.
constexpr LONG kPanelCentred = 0x001;
constexpr LONG kPanelRight = 0x002;
constexpr LONG kPanelRaised = 0x100;
constexpr LONG kPanelSunken = 0x200;
// Style bits of a gauge.
constexpr LONG kGaugeNoPercent = 0x100;
constexpr LONG kGaugeRaised = 0x200;
constexpr LONG kGaugeSunken = 0x400;

// The gauge's own messages.
constexpr UINT KXM_GAUGESETRANGE = 1060;
constexpr UINT KXM_GAUGESETPOS = 1061;

// Control ids of the bar and its panes.
constexpr int kStatusBarId = 193;
constexpr int kMessagePaneId = 194;
constexpr int kModePaneId = 196;
constexpr int kSelectionPaneId = 199;
constexpr int kArchivePaneId = 398;

extern HWND statusBar;
extern HWND statusMessagePane;
extern HWND statusSelectionPane;
extern HWND statusModePane;
extern HWND statusArchivePane;

LRESULT CALLBACK STATUSBAR3D(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK GASGUAGEWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers both classes; false when either fails.
bool RegisterStatusClasses(HINSTANCE instance);

// Fills a rectangle (the whole client area when null) and draws its 3-D edges. A null dc is taken
// from the window and released here.
void Draw3DFrame(HWND window, HDC dc, const RECT* area, int lineWidth, COLORREF lowerRight,
                 COLORREF upperLeft, COLORREF fill);

// The raised bar and its four sunken panes as children of the frame, each given the font.
void CreateStatusBar(HWND frame, HINSTANCE instance, HFONT font);
// Places the four panes inside the bar after the bar's size changed.
void LayoutStatusPanes();
// The rectangle of pane i (0 to 3: message, selection, archive, mode) in a bar of the given size;
// the mode pane is an eighth of the bar, or `modeWidth` when that is wider.
RECT StatusPaneRect(int index, int barWidth, int barHeight, int modeWidth = 0);
// The width the mode pane needs to show its widest text whole in its font.
int ModePaneWidth();
// Shows a text in the message pane unless it already shows it, and keeps it as the status text.
void ShowStatusText(const char* text);
void ShowStatusString(int stringId);
// The text the message pane shows (kept for the pointer and the layout).
const char* CurrentStatusText();
// The selection pane's "bytes in files" and the archive pane's "files at per cent" texts.
std::string SelectionSummaryText(int64_t bytes, int files);
void ShowSelectionSummary(int64_t bytes, int files);
void ShowArchiveSummary(int files, double percent);
