#pragma once
// For tests that run the ridgerun program itself: a temporary folder removed afterwards, reading
// a file whole, and running the program with its output kept.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

/// A new folder under /tmp named after `prefix`, removed with everything in it at the end.
class TempDir {
public:
  explicit TempDir(const std::string& prefix = "ridgerun") {
    std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
    m_path = mkdtemp(tmpl.data());
  }
  ~TempDir() { std::filesystem::remove_all(m_path); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
  const std::filesystem::path& Path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

/// The whole file as text ("" when it does not open).
inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Runs the built `ridgerun args`; its exit status (-1 when it did not exit), with its standard
/// output and error in `output` (kept in the folder's out.txt).
inline int RunRidgerun(const TempDir& dir, const std::string& args, std::string& output) {
  const std::string command =
      std::string(RIDGERUN_BINARY_DIR) + "/ridgerun " + args + " >" + (dir / "out.txt").string() + " 2>&1";
  const int status = std::system(command.c_str());
  output = ReadAll(dir / "out.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
