// A private scratch directory for one test, with the platform's settings directory inside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class KxScratch : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kxtestXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    windir_ = root_ / "windir";
    std::filesystem::create_directories(windir_);
    setenv("KX_WINDIR", windir_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
  }
  static void Write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path root_;
  std::filesystem::path windir_;
};

// A tree of mixed-case names, reachable as drive T: besides C: for the whole file system:
//   Mixed/SubDir/ReadMe.Txt  Mixed/Data.ZIP  Mixed/.hidden  Mixed/NoExt
class KxDosTree : public KxScratch {
 protected:
  void SetUp() override {
    KxScratch::SetUp();
    tree_ = root_ / "tree";
    Write(tree_ / "Mixed" / "SubDir" / "ReadMe.Txt", "readme");
    Write(tree_ / "Mixed" / "Data.ZIP", "zipdata");
    Write(tree_ / "Mixed" / ".hidden", "h");
    Write(tree_ / "Mixed" / "NoExt", "n");
    Write(windir_ / "PLATFORM.INI", "[Drives]\nC=/\nT=" + tree_.string() + "\n");
  }
  std::filesystem::path tree_;
};
