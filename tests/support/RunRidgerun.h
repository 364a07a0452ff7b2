#pragma once
// Runs the real ridgerun executable of this build, as a player, a bot or a script would, and
// collects its exit status, stdout and stderr. Tests that show what a user meets use it.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct RunResult {
  int status = -1;  ///< exit status; -1 when killed by a signal
  std::string out, err;
};

inline std::string ReadWhole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Runs `ridgerun args...` in `workDir`, with `env` set and `unset` removed from the environment,
/// stdin from `stdinFile`. Waits for it to end.
inline RunResult RunRidgerun(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                             const std::vector<std::pair<std::string, std::string>>& env = {},
                             const std::vector<std::string>& unset = {}, const std::string& stdinFile = "/dev/null") {
  const std::string bin = std::string(RIDGERUN_BINARY_DIR) + "/ridgerun";
  const std::filesystem::path outFile = workDir / ".ridgerun-stdout", errFile = workDir / ".ridgerun-stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(workDir.c_str()) != 0) _exit(126);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    for (const auto& k : unset) unsetenv(k.c_str());
    const int in = open(stdinFile.c_str(), O_RDONLY);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(bin.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  RunResult r;
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  r.out = ReadWhole(outFile);
  r.err = ReadWhole(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return r;
}

/// A fresh folder under /tmp, removed with everything in it at the end of the scope.
class ScratchDir {
public:
  ScratchDir() {
    char tmpl[] = "/tmp/ridgerun-run-XXXXXX";
    m_path = mkdtemp(tmpl);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(m_path, ec);
  }
  const std::filesystem::path& Path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
  std::filesystem::path m_path;
};

}  // namespace testing_support
