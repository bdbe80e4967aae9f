// The automation interface: on only when KX_AUTOMATION names a socket in a private directory.
//
// A client connects to the Unix socket and sends one request a line: a JSON array of strings,
// the operation and its arguments. Each answer is one line, a JSON object with "ok" and, on
// success, the result ("tree", "png" in base64), or on failure "error":
//   ["tree"]                            the window tree
//   ["idle"]                            answers once the queue has nothing left to do
//   ["click", HANDLE, X, Y, HOW]        HOW: "left" (or absent), "right", "double"
//   ["key", HANDLE, KEY, ...]           key names (Tab, Shift+F5, Alt+F4) or text to type
//   ["command", HANDLE, ID, "send"]     WM_COMMAND with the id, posted unless "send"
//   ["select", HANDLE, INDEX, HOW]      click list row INDEX; HOW: absent, "ctrl" or "shift"
//   ["settext", HANDLE, TEXT]           type TEXT over an edit's whole text
//   ["menu", HANDLE, ID]                open a pop-up of the menu bar or choose a command by id
//   ["shot", HANDLE]                    the window with its children as a PNG
#pragma once

namespace kx::automation {

// Starts the interface if the environment asks for it; safe to call more than once.
void startIfRequested();

}  // namespace kx::automation
