// A frame with archive windows (tests/windows) whose settings file is C:\KX 52\kx52.ini, and the
// dialogs of the frame's commands answered step by step.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "kx52/core/settings.h"
#include "tests/windows/archive_frame_fixture.h"
#include "tests/windows/dialog_answers.h"

namespace fixtures {

class OptionsFrame : public ArchiveFrame {
 protected:
  void SetUp() override {
    ArchiveFrame::SetUp();
    program = root / "c" / "KX 52";
    std::filesystem::create_directories(program);
    SetField(Paths.programDirectory, "C:\\KX 52");
    SetField(Paths.iniPath, "C:\\KX 52\\kx52.ini");
  }
  // Sends the frame a command whose dialog `steps` answer.
  static void Command(WPARAM command, std::initializer_list<DialogStep> steps) {
    WithSteps([command] { SendMessage(frameWindow, WM_COMMAND, command, 0); }, steps);
  }
  std::string Ini() const {
    std::ifstream in(program / "kx52.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string Key(Setting setting) { return ReadSettingText(setting, "(none)"); }
  static void Type(HWND dialog, int id, const std::string& text) { SetDlgItemText(dialog, id, text.c_str()); }

  std::filesystem::path program;
};

}  // namespace fixtures
