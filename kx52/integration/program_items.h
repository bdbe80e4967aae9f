// New Group and New Item put programs on the desktop's applications menu through KX5DLL.DLL; Install
// and Remove of the File Manager extension register KX52FM.DLL with the file managers.
#pragma once

#include "platform/windef.h"

BOOL CALLBACK ADDTOPROGMANPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK CREATENEWGROUPPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void NewItemCommand(HWND frame);   // 1026
void NewGroupCommand(HWND frame);  // 1027
// 1032: WINFILE.INI [Addons] names the program directory's KX52FM.DLL, and the desktop's file
// managers get their actions for it.
void InstallFileManagerExtension(HWND frame);
// 1033: the [Addons] entry and those actions are deleted.
void RemoveFileManagerExtension(HWND frame);
