// The operations of the automation interface, shared by the socket server and by tests.
#pragma once

#include <string>
#include <vector>

#include "platform/user.h"

namespace kx::automation {

std::string treeJson();
bool click(HWND hwnd, int x, int y, const std::string& how, std::string& error);
bool keys(HWND hwnd, const std::vector<std::string>& keys, std::string& error);
bool command(HWND hwnd, int id, bool send, std::string& error);
bool shot(HWND hwnd, std::vector<unsigned char>& png, std::string& error);
bool pixels(HWND hwnd, std::vector<DWORD>& out, int& width, int& height);

}  // namespace kx::automation
