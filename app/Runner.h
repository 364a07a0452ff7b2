#pragma once
// Runs a scene frame by frame: in a window at the real frame time, or headless at a fixed frame
// time (tests, bots, benchmarks), with scripted input, a log file, a per-frame JSON trace and a
// screenshot.

#include <functional>
#include <string>

#include "app/Options.h"

namespace engine {
class Scene;
}

namespace ridgerun {

/// Adds the game's own members to a trace line: called with the text so far (ending in a
/// member, no closing brace); appends `,"name":value` pairs.
using TraceExtra = std::function<void(std::string& line)>;

/// Runs until --seconds of unscaled time have passed (headless: 10 s when not given), or the
/// script or the window asks to quit. Headless runs draw nothing unless a screenshot is asked
/// for; then they render offscreen. Returns the process exit status: 0, 1 when the window or the
/// screenshot fails, or 2 after one line on stderr when a file named by the options cannot be
/// read or written.
int RunScene(engine::Scene& scene, const Options& options, const TraceExtra& traceExtra = {});

}  // namespace ridgerun
