#pragma once
// ridgerun --benchmark [N]: the edition's course N (default 1) ridden by its stored solution, drawn at
// 1280 x 720 (or --size) as fast as frames allow, game time stepping by a fixed frame time; in
// the window when there is a display, offscreen otherwise. Prints `figure` lines:
//   benchmark_fps           frames per wall-clock second
//   benchmark_p99_frame_ms  the 99th-percentile frame, wall clock
//   benchmark_cpu_frame_ms  main-thread time per frame outside the GL driver: game, physics,
//                           interface, culling and batching (the frame less its GL calls and swap)
//   benchmark_gl_frame_ms   main-thread time per frame inside GL calls and the swap
// and the renderer's time per pass. Uses a store in memory: never the player's progress.

#include <string>

#include "app/Options.h"

namespace ridgerun {

/// The ride's input: content/solutions/<edition>/Level<level>.txt when there is one, else the
/// first course's scripted ride of the tests (tests/game/rides), for the quad bike or the motorbike.
std::string BenchmarkScriptPath(const std::string& contentDir, const std::string& edition, bool quad, int level = 1);

/// Runs the benchmark; returns the exit status (1 when the ride does not finish or nothing can be
/// drawn, 2 for unreadable input).
int RunBenchmark(const Options& options, const std::string& contentDir);

}  // namespace ridgerun
