#pragma once
// The app's frame loop: pump events, run one scene frame, optionally capture it, present.
//
//   engine::Platform platform;
//   if (!platform.Open(options, error)) ...
//   engine::FrameLoopOptions loop;            // real frame times in a window
//   loop.screenshot = request;                // from TakeScreenshotArgs
//   if (!engine::RunFrameLoop(scene, platform, loop, error)) ...

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Platform;
class Scene;

/// `--screenshot FILE --at SECONDS`: write a PNG of the frame that starts at that time.
struct ScreenshotRequest {
  std::string path;        ///< PNG file to write
  double atSeconds = 0.0;  ///< unscaled seconds since the first frame, >= 0
};

/// Finds `--screenshot FILE` and `--at SECONDS` in `args` (either order) and removes them. With
/// neither present `out` stays empty. A missing file, a bad or negative time, or `--at` without
/// `--screenshot` returns false with `error` naming the flag and what to give.
[[nodiscard]] bool TakeScreenshotArgs(std::vector<std::string>& args, std::optional<ScreenshotRequest>& out,
                                      std::string& error);

struct FrameLoopOptions {
  /// > 0: every frame covers exactly this many seconds (headless and scripted runs); 0: the real
  /// time since the previous frame (windowed play).
  double fixedFrameSeconds = 0.0;
  /// With a fixed frame time: each frame waits until its start has come in real time, so that
  /// the run keeps real time (a headless run that a person watches the log of).
  bool realTime = false;
  /// Stop after this much unscaled time (< 0: run until quit).
  double maxSeconds = -1.0;
  std::optional<ScreenshotRequest> screenshot;
  /// Stop once the screenshot has been written.
  bool quitAfterScreenshot = true;
  /// Called before each frame with the frame's start time (unscaled seconds), after the event pump:
  /// the place to feed an input script.
  std::function<void(Scene&, double frameStartSeconds)> beforeFrame;
  /// Called after each frame is presented: returns the scene to run from the next frame on (a
  /// scene that finished loading in the background), or nullptr to go on with this one. The
  /// caller keeps the scenes alive.
  std::function<Scene*(Scene& current)> afterFrame;
};

/// Runs frames until the input asks to quit, `maxSeconds` pass, or the screenshot is taken (when
/// `quitAfterScreenshot`). A run that ends before the screenshot's time fails with `error` saying so.
/// The screenshot is read from the frame's back buffer before it is presented; headless (no GL)
/// it fails with a message to use the offscreen mode. Returns false with `error` on failure.
[[nodiscard]] bool RunFrameLoop(Scene& scene, Platform& platform, const FrameLoopOptions& options, std::string& error);

}  // namespace engine
