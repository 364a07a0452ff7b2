#pragma once
// For tests that run the ridgerun program itself: a temporary folder removed afterwards, reading
// a file whole, and running the program with its output kept.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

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

struct RunResult {
  int status = -1;  ///< exit status; -1 when it did not exit
  std::string out, err;
};

/// Runs the built `ridgerun args...` in `workDir` with its arguments as given (no shell), `env`
/// set and `unset` removed from its environment, stdin from `stdinFile`; stdout and stderr are
/// kept apart. Waits for it to end.
inline RunResult RunRidgerunIn(const std::filesystem::path& workDir, const std::vector<std::string>& args,
                               const std::vector<std::pair<std::string, std::string>>& env = {},
                               const std::vector<std::string>& unset = {}, const std::string& stdinFile = "/dev/null") {
  const std::string bin = std::string(RIDGERUN_BINARY_DIR) + "/ridgerun";
  // Each run's own output files: runs started side by side in one folder (two games racing for
  // one store) must not write into, or remove, each other's.
  static std::atomic<int> runs{0};
  const std::string tag = std::to_string(getpid()) + "-" + std::to_string(runs++);
  const std::filesystem::path outFile = workDir / (".ridgerun-stdout-" + tag),
                              errFile = workDir / (".ridgerun-stderr-" + tag);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(workDir.c_str()) != 0) _exit(126);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    for (const auto& k : unset) unsetenv(k.c_str());
    // A run that draws (a screenshot, the benchmark) loads Mesa's software driver, which is
    // unloaded at exit with allocations of its own still live: as in the GL test programs, leak
    // checking is off for such runs in sanitizer builds; every other check stays on. So is a run
    // that tries to open a window (no --headless): SDL's video start-up keeps D-Bus allocations
    // to the end even when the display cannot be opened.
    const bool tool = !args.empty() && (args[0] == "check-content" || args[0] == "build-courses" ||
                                        args[0] == "ghost-text" || args[0] == "store-dump" || args[0] == "export-run" ||
                                        args[0] == "soak" || args[0] == "--help" || args[0] == "--version");
    bool draws = !tool;
    for (const std::string& a : args) draws = draws && a != "--headless";
    for (const std::string& a : args) draws = draws || a == "--screenshot" || a == "--benchmark" || a == "--dump-ui";
    if (draws) {
      const char* given = getenv("ASAN_OPTIONS");
      const std::string options = std::string(given ? given : "") + (given && *given ? ":" : "") + "detect_leaks=0";
      setenv("ASAN_OPTIONS", options.c_str(), 1);
    }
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
  r.out = ReadAll(outFile);
  r.err = ReadAll(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return r;
}

}  // namespace testsupport
