// Gives a test program its own platform settings directory (KX_WINDIR), made before the first test
// and removed after the last, for tests that reach the platform without a fixture of their own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace fixtures {

class PrivateSettings : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kxwindir-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    setenv("KX_WINDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 private:
  std::string dir_;
};

inline ::testing::Environment* const kPrivateSettings = ::testing::AddGlobalTestEnvironment(new PrivateSettings);

}  // namespace fixtures
