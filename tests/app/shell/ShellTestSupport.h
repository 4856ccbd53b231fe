// A fresh folder per test under the temporary folder, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/rtl/AnsiString.h"
#include "tests/support/FileBytes.h"

namespace shelltest {

namespace fs = std::filesystem;

// Gives each test an empty folder named after its suite, its name and the process, so that test
// processes running side by side do not share files, and adds helpers for exact bytes.
class TempFolder : public ::testing::Test {
protected:
  fs::path dir;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          (std::string("orv_shell_") + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // Symbolic links inside are removed themselves, not followed, so linked run-time files survive.
  void TearDown() override { fs::remove_all(dir); }

  AnsiString Path(const char* name) const { return AnsiString((dir / name).string()); }
};

inline std::string ReadBytes(const AnsiString& name) { return testsupport::ReadAll(name.c_str()); }

inline void WriteBytes(const AnsiString& name, const std::string& bytes) {
  // Binary mode keeps line ends as given.
  std::ofstream out(name.c_str(), std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace shelltest
