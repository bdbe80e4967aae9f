/*
 * Builds message texts and shows them in boxes. Texts come from the string table through
 * LoadStringText or are handed in, and nearly every box passes through ShowMessage, which handles
 * the pointer and fills in missing flags. When a string cannot be loaded, a fixed text takes its
 * place, so the user still sees a box.
 */
#include "kx52/core/messages.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "kx52/core/busy.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

constexpr int kMessageChars = 128;
constexpr int kReportChars = 200;

}  // namespace

bool LoadStringText(int stringId, std::string& text, int maxChars) {
  // One character more than maxChars leaves room for the terminator, which the returned length
  // does not count.
  std::vector<char> buffer(static_cast<size_t>(maxChars) + 1, '\0');
  int length = LoadString(0, static_cast<UINT>(stringId), buffer.data(), maxChars + 1);
  if (length <= 0) return false;
  text.assign(buffer.data(), static_cast<size_t>(length));
  return true;
}

// "Delete %s?" with "A.ZIP" gives "Delete A.ZIP?". "%%" becomes one percent sign, and a second
// placeholder stays as written. The argument is appended as plain text, so percent signs in it
// have no effect.
std::string StringMessage(int stringId, std::string_view argument) {
  std::string format;
  if (!LoadStringText(stringId, format, 1024)) return kTextCannotLoadString;
  std::string text;
  bool placed = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      text += format[i];
    } else if (format[i + 1] == '%') {
      text += '%';
      ++i;
    } else if (!placed && (format[i + 1] == 's' || format[i + 1] == 'd')) {
      text += argument;
      placed = true;
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

int ShowMessage(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
  RestoreArrowNow();
  // Defaults fill only a group of flags left at zero, so a caller's stop icon or system-modal flag
  // is kept.
  if ((flags & MB_ICONMASK) == 0) flags |= MB_ICONEXCLAMATION;
  if ((flags & MB_MODEMASK) == 0) flags |= MB_TASKMODAL;
  int pressed = MessageBox(owner, text, caption, flags);
  ReapplyBusy();
  return pressed;
}

std::string WithArgument(const char* format, std::string_view argument) {
  std::string_view pattern(format);
  size_t at = pattern.find("%s");
  if (at == std::string_view::npos) return std::string(pattern);
  // Joined by appends: an in-place replace draws a false overlap warning from the optimiser.
  std::string text(pattern.substr(0, at));
  text.append(argument).append(pattern.substr(at + 2));
  return text;
}

static_assert(std::size(kTextLongTextNames) == static_cast<size_t>(LongText::Count), "a name for every LongText");

// A text of exactly kPathChars characters is still accepted. The box gives its full length, and
// the caller must give up the operation on true.
bool RefuseOverlongText(HWND owner, std::string_view text, LongText what) {
  if (text.size() <= static_cast<size_t>(kPathChars)) return false;
  const auto& name = kTextLongTextNames[static_cast<size_t>(what)];
  char message[sizeof kTextTooLong + 80];
  std::snprintf(message, sizeof message, kTextTooLong, name[0], text.size(), name[1], kPathChars);
  ShowMessage(owner, message, kTextCaption, MB_OK | MB_ICONEXCLAMATION);
  return true;
}

bool RefuseOverlongPath(HWND owner, std::string_view dosPath) {
  std::string host;
  // The longer spelling counts: the DOS path itself is measured when it has no host form or when
  // that form is shorter.
  if (!DosPathToHost(dosPath, host) || host.size() < dosPath.size()) host = dosPath;
  return RefuseOverlongText(owner, host, LongText::Path);
}

int ShowStringMessage(HWND owner, int stringId) {
  std::string text;
  if (!LoadStringText(stringId, text, kMessageChars)) text = kTextCannotLoadString;
  return ShowMessage(owner, text.c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
}

int ReportStringError(HWND owner, int stringId, LPCSTR extra, UINT flags) {
  std::string text;
  if (stringId != 0 && !LoadStringText(stringId, text, kReportChars)) {
    ShowMessage(owner, kTextCannotLoadString, kTextCaption, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
    return 0;
  }
  // The extra text is added whole or not at all: after a string of 150 characters, 49 more fit
  // with the blank, and 50 are left out.
  if (extra && text.size() + 1 + std::char_traits<char>::length(extra) <= static_cast<size_t>(kReportChars))
    text.append(" ").append(extra);
  return ShowMessage(owner, text.c_str(), kTextCaption, flags);
}

int ShowNotice(LPCSTR text) {
  return ShowMessage(activeChild ? activeChild : mdiClient, text, kTextCaption, MB_OK | MB_ICONEXCLAMATION);
}

int ShowOutOfMemory() {
  // Calls MessageBox directly, without the pointer handling of ShowMessage; the null caption
  // selects the system's own.
  return MessageBox(GetFocus(), kTextOutOfMemory, nullptr, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
}
