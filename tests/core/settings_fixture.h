// A program directory and a platform settings directory of their own for each settings test.
#pragma once

#include <cctype>
#include <filesystem>
#include <string>

#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "platform/dos.h"
#include "tests/platform/kx_scratch.h"

class SettingsTest : public KxScratch {
 protected:
  void SetUp() override {
    KxScratch::SetUp();
    std::filesystem::create_directories(root_ / "Program");
    ResetSharedRecords();
    programDos_ = HostPathToDos((root_ / "Program").string());
    LoadPathSettings(programDos_);
  }
  void TearDown() override {
    ResetSharedRecords();
    KxScratch::TearDown();
  }

  std::filesystem::path IniFile() const { return root_ / "Program" / "kx52.ini"; }
  // Writes kx52.ini by hand and reads the paths again, as a new start would.
  void WriteIni(const std::string& text) {
    Write(IniFile(), text);
    LoadPathSettings(programDos_);
  }
  std::string IniText() const { return Read(IniFile()); }
  static std::string UpperCaseForTest(std::string text) {
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
  }

  std::string programDos_;
};
