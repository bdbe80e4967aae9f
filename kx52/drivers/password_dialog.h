// The "Password Protection" dialog: the password an operation hands its engine.
#pragma once

#include <string>

#include "platform/windef.h"

// Longest password the box takes; every character typed is passed on.
constexpr int kPasswordLimit = 64;

// The password typed for the operation in progress. Never written to the settings file; wiped by
// ClearPasswordBuffer once the command holding it has run.
extern std::string PasswordBuffer;

// Asks for a password, owned by `owner`. True on OK with a non-empty password in PasswordBuffer
// and dialogCancelled clear; false on Cancel, or on OK with nothing typed, with dialogCancelled
// set and PasswordBuffer empty. 101 is shown when the dialog cannot be made.
bool PasswordDialog(HWND owner);

// Overwrites `secret` and empties it.
void WipeText(std::string& secret);
// WipeText of PasswordBuffer.
void ClearPasswordBuffer();

// Clears PasswordBuffer when the operation that asked for the password ends, however it ends.
struct PasswordUse {
  PasswordUse() = default;
  ~PasswordUse() { ClearPasswordBuffer(); }
  PasswordUse(const PasswordUse&) = delete;
  PasswordUse& operator=(const PasswordUse&) = delete;
};
