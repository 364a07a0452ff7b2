#pragma once
// A fresh temporary folder per test, removed afterwards, and small file helpers.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include "support/TempDir.h"

namespace storetest {

class TempDirTest : public testing::Test {
public:
  // A fresh folder for each test (and for each case of a test that calls TearDown, SetUp).
  void SetUp() override {
    temp = std::make_unique<testsupport::TempDir>("ridgerun-store");
    dir = temp->Path();
  }
  void TearDown() override { temp.reset(); }

  std::filesystem::path File() const { return dir / "progress.db"; }

  std::unique_ptr<testsupport::TempDir> temp;
  std::filesystem::path dir;
};

// True when some captured log line contains `part`.
template <class Capture>
bool LogHas(const Capture& log, const std::string& part) {
  for (const auto& line : log.Lines())
    if (line.text.find(part) != std::string::npos) return true;
  return false;
}

inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline unsigned Mode(const std::filesystem::path& p) {
  struct stat st {};
  // A missing file gives mode 0, so a comparison with 0600 fails.
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

}  // namespace storetest
