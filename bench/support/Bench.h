#pragma once
// The benchmarks' shared harness. Every benchmark program has the one main of BenchMain.cpp: it
// registers the types of every module the program links (the build writes the program's
// ridgerun::RegisterLinkedTypes), then runs the program's benchmark, which each program defines
// once as bench::Define(). A benchmark prints its results as
//   figure <name> = <value> <unit and what was measured>
//   ratio <name> = <value> vs <the named peer or goal>
// lines on stdout (bench/run collects them); what goes wrong goes to stderr with a status not 0.
//
// Benchmarks that time or weigh a whole process (start-up, memory) run parts of themselves in
// fresh processes: the program started again with a part's name as its one argument runs that
// part instead, and reports "key value" lines on stdout for the parent to read (SpawnPart).

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Program {
  /// The benchmark: measures, prints its figure and ratio lines, returns the exit status. `args`
  /// are the program's arguments, without its name.
  std::function<int(const std::vector<std::string>& args)> run;
  /// Parts run in processes of their own, by name; each returns its exit status.
  std::map<std::string, std::function<int()>> parts;
};

/// Defined once by each benchmark program.
Program Define();

/// A monotonic clock in nanoseconds, comparable between the processes of one machine.
long long MonotonicNs();

/// What a spawned program reported: its "key value" lines on stdout (other lines are skipped),
/// and the times around it.
struct Spawned {
  bool ok = false;  // it started and exited with status 0
  std::map<std::string, double> values;
  long long startedNs = 0;  // just before it was spawned
  long long endedNs = 0;    // once it had exited
};

/// Runs `args` (the program's path first), reading back its stdout; stderr is left as it is.
Spawned Spawn(const std::vector<std::string>& args);

/// Runs this program again for one of its parts.
Spawned SpawnPart(const std::string& part);

}  // namespace bench
