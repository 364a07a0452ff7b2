/*
 * Runs a child program with its stdout on a pipe and turns what it prints into a map of numbers.
 * Spawn drains the pipe until the child's end closes, then reaps the child and parses the text.
 * SpawnPart feeds it this executable's own path plus a part name, which the new process's main
 * looks up after registering the types.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <sstream>

#include "support/Bench.h"

extern char** environ;

namespace ridgerun {
// Written by the build: the linked modules' RegisterTypes, in the module order.
void RegisterLinkedTypes();
}  // namespace ridgerun

namespace bench {

long long MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

Spawned Spawn(const std::vector<std::string>& args) {
  Spawned result;
  int pipeFds[2];
  if (args.empty() || pipe(pipeFds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> owned = args;
  std::vector<char*> argv;
  // The pointers lead into the strings of owned, which must stay unchanged until the spawn call
  // returns.
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  result.startedNs = MonotonicNs();
  const int spawned = posix_spawn(&pid, owned[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the read loop, or read would never report the end of
  // the output.
  close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  if (spawned != 0) return result;
  int status = 0;
  // Waiting comes after the draining: a child blocked on a full pipe would never exit.
  waitpid(pid, &status, 0);
  result.endedNs = MonotonicNs();
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string key;
    double value = 0;
    // "peak 512" stores 512 under "peak"; a repeated key keeps its last value.
    if (words >> key >> value) result.values[key] = value;
  }
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

Spawned SpawnPart(const std::string& part) {
  char path[4096];
  // readlink adds no terminator, so one byte is held back for it.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    std::fprintf(stderr, "bench: cannot find this program's own path (/proc/self/exe)\n");
    return {};
  }
  path[length] = '\0';
  return Spawn({path, part});
}

}  // namespace bench

int main(int argc, char** argv) {
  ridgerun::RegisterLinkedTypes();
  const bench::Program program = bench::Define();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1) {
    const auto part = program.parts.find(args[0]);
    // A lone argument that names no part falls through to the benchmark as an ordinary argument.
    if (part != program.parts.end()) return part->second();
  }
  return program.run(args);
}
