#pragma once
// Runs a scene frame by frame: headless at a fixed frame time (tests, bots, benchmarks) with
// scripted input, a log file and a per-frame JSON trace.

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

/// Runs until --seconds of unscaled time have passed (10 s when not given), the script or a
/// window asks to quit. Returns the process exit status: 0, or 2 after one line on stderr when a
/// file named by the options cannot be read or written.
int RunHeadless(engine::Scene& scene, const Options& options, const TraceExtra& traceExtra = {});

}  // namespace ridgerun
