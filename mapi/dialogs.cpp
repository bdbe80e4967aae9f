/*
 * Runs the two modal dialogs and the message boxes of the mail library. SignIn and Compose pass a
 * pointer to the caller's data through DialogBoxParam; the dialog procedure keeps it in a static
 * variable from WM_INITDIALOG on, because later messages do not carry it. Ok reads the fields and
 * checks them, and a refused entry is reported through Tell with the dialog left open. Only an
 * accepted Ok ends a dialog with 1, which the two functions turn into true.
 */
#include "mapi/dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kx52/drivers/command_words.h"
#include "mapi/desktop_mail.h"
#include "mapi/maildir.h"
#include "mapi/send_command.h"
#include "mapi/texts.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace maildialogs {

namespace {

// These are the control numbers of the dialog templates and must change together with them: 101
// and up for signing in, 201 and up for composing.
enum : int {
  ID_FOLDER = 101,
  ID_SEND_COMMAND = 102,
  ID_FROM = 103,
  ID_DESKTOP_COMPOSE = 104,
  ID_TO = 201,
  ID_CC = 202,
  ID_SUBJECT = 203,
  ID_ATTACHED = 204,
  ID_TEXT = 205,
};
constexpr const char* kSignInDialog = "MAPI/SignIn";
constexpr const char* kComposeDialog = "MAPI/Compose";

// Passes its own address, so that the module looked up is the one holding this code.
HINSTANCE Instance() { return KxModuleOfAddress(reinterpret_cast<const void*>(&Instance)); }

std::string ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  // One character more than the text, for the terminator; the count returned by GetWindowText
  // leaves it out, so the resize drops it again. For "abc" the buffer has 4 characters and the
  // result 3.
  std::string text(static_cast<size_t>(GetWindowTextLength(item)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowText(item, text.data(), static_cast<int>(text.size()))));
  return text;
}

// True for Ok; Cancel ends the dialog with 0 here.
bool OkPressed(HWND dialog, UINT message, WPARAM wParam) {
  if (message == WM_COMMAND && wParam == IDCANCEL) EndDialog(dialog, 0);
  return message == WM_COMMAND && wParam == IDOK;
}

// The folder the dialog names, made when the user agrees; false with the dialog kept open.
bool AcceptFolder(HWND dialog, std::string& folder) {
  // With HOME=/home/u, "~/Mail" becomes "/home/u/Mail", as substr(1) keeps the slash. Without HOME
  // the tilde stays and the test for an absolute path refuses it. The caller's string is changed,
  // so the expanded path is what gets stored.
  if (folder.rfind("~/", 0) == 0)
    if (const char* home = std::getenv("HOME")) folder = home + folder.substr(1);
  if (folder.empty() || folder[0] != '/') {
    Tell(dialog, mailtexts::kFolderNotAbsolute, "");
    return false;
  }
  if (maildir::IsMaildir(folder)) return true;
  std::error_code code;
  // symlink_status does not follow links, so a dangling link also counts as something already
  // there and no folder is made in its place.
  if (std::filesystem::exists(std::filesystem::symlink_status(folder, code))) {
    Tell(dialog, mailtexts::kNotAMaildir, folder);
    return false;
  }
  if (Tell(dialog, mailtexts::kCreateMaildir, folder, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  std::string error;
  if (maildir::MakeMaildir(folder, error)) return true;
  Tell(dialog, mailtexts::kCannotMake, error);
  return false;
}

// Reads an address field; false (with the entry shown) when it holds no address.
bool ReadAddresses(HWND dialog, int id, std::vector<mailtext::Address>& out) {
  out.clear();
  std::string bad;
  if (mailtext::ParseAddressList(ItemText(dialog, id), out, bad)) return true;
  Tell(dialog, mailtexts::kBadAddress, bad);
  SetFocus(GetDlgItem(dialog, id));
  return false;
}

// What the open dialog fills in: the dialogs are modal and never open together.
mailsettings::Settings* signingIn = nullptr;

BOOL CALLBACK SIGNINDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  mailsettings::Settings* settings = signingIn;
  if (message == WM_INITDIALOG) {
    settings = signingIn = reinterpret_cast<mailsettings::Settings*>(lParam);
    SetDlgItemText(dialog, ID_FOLDER,
                   (settings->maildir.empty() ? mailsettings::DefaultMaildir() : settings->maildir).c_str());
    SetDlgItemText(dialog, ID_SEND_COMMAND, settings->sendCommand.c_str());
    SetDlgItemText(dialog, ID_FROM, settings->from.c_str());
    CheckDlgButton(dialog, ID_DESKTOP_COMPOSE, settings->compose == mailsettings::kComposeOnDesktop);
    // Offered only where the desktop has a mail program to take the message.
    EnableWindow(GetDlgItem(dialog, ID_DESKTOP_COMPOSE), desktopmail::CanCompose());
    return TRUE;
  }
  // OkPressed returns false both for Cancel, where it has already ended the dialog, and for
  // unrelated messages; this result reports only Cancel as handled.
  if (!OkPressed(dialog, message, wParam)) return message == WM_COMMAND && wParam == IDCANCEL;
  std::string folder = ItemText(dialog, ID_FOLDER), command = ItemText(dialog, ID_SEND_COMMAND);
  if (SplitCommandLine(command).empty()) {
    Tell(dialog, mailtexts::kNoSendCommand, "");
    return TRUE;
  }
  std::vector<mailtext::Address> from;
  // The address comes first because AcceptFolder may create a directory: a bad address then leaves
  // nothing behind on disk. The settings are assigned only after both checks, so a refused Ok does
  // not touch them.
  if (!ReadAddresses(dialog, ID_FROM, from) || !AcceptFolder(dialog, folder)) return TRUE;
  settings->maildir = folder;
  settings->sendCommand = command;
  // Only the first address typed is kept; an empty field clears the sender.
  settings->from = from.empty() ? std::string() : from.front().address;
  // Disabling the box does not uncheck it, so an earlier choice of the desktop program survives an
  // Ok given while that program is unavailable.
  settings->compose =
      IsDlgButtonChecked(dialog, ID_DESKTOP_COMPOSE) ? mailsettings::kComposeOnDesktop : mailsettings::kComposeHere;
  EndDialog(dialog, 1);
  return TRUE;
}

// Bundles both pointers, since lParam has room for one. It lives on the stack of Compose, which
// DialogBoxParam does not leave until the dialog has ended.
struct ComposeState {
  mailtext::Outgoing* mail;
  const mailsettings::Settings* settings;
};

std::string Names(const mailtext::Outgoing& mail) {
  std::string names;
  for (const mailtext::Attachment& file : mail.files) names += (names.empty() ? "" : ", ") + file.name;
  return names;
}

// The result goes into an edit field and is parsed again on Ok, so it has to stay in a form that
// ParseAddressList accepts.
std::string Typed(const std::vector<mailtext::Address>& list) {
  std::string typed;
  for (const mailtext::Address& address : list)
    typed += (typed.empty() ? "" : ", ") + mailtext::FormatAddress(address, false);
  return typed;
}

ComposeState* composing = nullptr;

BOOL CALLBACK COMPOSEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ComposeState* state = composing;
  if (message == WM_INITDIALOG) {
    state = composing = reinterpret_cast<ComposeState*>(lParam);
    SetDlgItemText(dialog, ID_TO, Typed(state->mail->to).c_str());
    SetDlgItemText(dialog, ID_CC, Typed(state->mail->cc).c_str());
    SetDlgItemText(dialog, ID_SUBJECT, state->mail->subject.c_str());
    SetDlgItemText(dialog, ID_ATTACHED, Names(*state->mail).c_str());
    SetDlgItemText(dialog, ID_TEXT, state->mail->text.c_str());
    return TRUE;
  }
  if (!OkPressed(dialog, message, wParam)) return message == WM_COMMAND && wParam == IDCANCEL;
  mailtext::Outgoing& mail = *state->mail;
  // Writes straight into the caller's message, even if a later check refuses it; the next Ok reads
  // the fields afresh. Blind copies have no field here and stay as the caller set them.
  if (!ReadAddresses(dialog, ID_TO, mail.to) || !ReadAddresses(dialog, ID_CC, mail.cc)) return TRUE;
  if (mail.to.empty()) {
    Tell(dialog, mailtexts::kNoRecipient, "");
    SetFocus(GetDlgItem(dialog, ID_TO));
    return TRUE;
  }
  mail.subject = ItemText(dialog, ID_SUBJECT);
  mail.text = ItemText(dialog, ID_TEXT);
  std::string error;
  // The dialog ends only after sending has succeeded, so after a failure the typed text is still
  // there for another try.
  if (!mailcommand::SendMail(mail, state->settings->sendCommand, error)) {
    Tell(dialog, mailtexts::kNotSent, error);
    return TRUE;
  }
  EndDialog(dialog, 1);
  return TRUE;
}

}  // namespace

int Tell(HWND owner, const char* format, const std::string& detail, UINT flags) {
  // Room enough for a format with one %s, since the detail replaces those two characters. The
  // resize below cuts off what is left over.
  std::string text(std::strlen(format) + detail.size() + 1, '\0');
  std::snprintf(text.data(), text.size(), format, detail.c_str());
  text.resize(std::strlen(text.c_str()));
  return MessageBox(owner, text.c_str(), mailtexts::kCaption, flags | MB_TASKMODAL);
}

bool SignIn(HWND owner, mailsettings::Settings& settings) {
  // Comparing with 1 makes a dialog that could not be opened count as cancelled, like the 0 of
  // Cancel.
  return DialogBoxParam(Instance(), kSignInDialog, owner, SIGNINDLGPROC, reinterpret_cast<LPARAM>(&settings)) == 1;
}

bool Compose(HWND owner, mailtext::Outgoing& mail, const mailsettings::Settings& settings) {
  ComposeState state{&mail, &settings};
  return DialogBoxParam(Instance(), kComposeDialog, owner, COMPOSEDLGPROC, reinterpret_cast<LPARAM>(&state)) == 1;
}

}  // namespace maildialogs
