// A program directory and a platform settings directory of their own for each settings test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "platform/dos.h"

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kxsetXXXXXX";
    root_ = mkdtemp(tmpl);
    std::filesystem::create_directories(root_ / "Program");
    std::filesystem::create_directories(root_ / "windir");
    setenv("KX_WINDIR", (root_ / "windir").c_str(), 1);
    ResetSharedRecords();
    programDos_ = HostPathToDos((root_ / "Program").string());
    LoadPathSettings(programDos_);
  }
  void TearDown() override {
    ResetSharedRecords();
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path IniFile() const { return root_ / "Program" / "kx52.ini"; }
  // Writes kx52.ini by hand and reads the paths again, as a new start would.
  void WriteIni(const std::string& text) {
    std::ofstream(IniFile(), std::ios::binary) << text;
    LoadPathSettings(programDos_);
  }
  static std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string IniText() const { return FileText(IniFile()); }
  static std::string UpperCaseForTest(std::string text) {
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
  }

  std::filesystem::path root_;
  std::string programDos_;
};
