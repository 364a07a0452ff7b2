/*
 * Drives a scene frame by frame on a platform, and takes the screenshot flags out of a command
 * line. The flags become a ScreenshotRequest, which the caller hands to the loop through its
 * options. A turn of the loop pumps events, runs the frame, reads the pixels back if the shot is
 * due, presents, and then lets afterFrame replace the scene. The screenshot and the end of the run
 * are judged by the scene's unscaled clock, not by the wall clock.
 */
#include "engine/platform/FrameLoop.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/NumberText.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoading.h"

namespace engine {

bool TakeScreenshotArgs(std::vector<std::string>& args, std::optional<ScreenshotRequest>& out, std::string& error) {
  std::optional<std::string> path;
  std::optional<double> at;
  for (size_t i = 0; i < args.size();) {
    const std::string& a = args[i];
    if (a != "--screenshot" && a != "--at") {
      ++i;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = a == "--screenshot" ? "--screenshot needs a file name: --screenshot FILE.png --at SECONDS"
                                  : "--at needs a time in seconds: --screenshot FILE.png --at SECONDS";
      return false;
    }
    const std::string value = args[i + 1];
    if (a == "--screenshot") {
      if (value.empty() || value.rfind("--", 0) == 0) {
        error = "--screenshot needs a file name, got '" + value + "'";
        return false;
      }
      path = value;
    } else {
      const auto t = ParseDouble(value);
      // Written as !(t >= 0) rather than t < 0 so that a NaN, which fails every comparison, is
      // refused too.
      if (!t || !(*t >= 0.0) || *t > 1e7) {
        error = "--at needs a time in seconds (a number >= 0), got '" + value + "'";
        return false;
      }
      at = *t;
    }
    // i stays where it is, because the erase moves the next argument into its place: {x, --at, 2,
    // y} with i = 1 becomes {x, y}, and i now names y. If a flag is repeated, the last value wins.
    args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
  }
  if (at && !path) {
    error = "--at is given without --screenshot FILE.png";
    return false;
  }
  if (path) out = ScreenshotRequest{*path, at.value_or(0.0)};
  return true;
}

bool RunFrameLoop(Scene& firstScene, Platform& platform, const FrameLoopOptions& options, std::string& error) {
  Scene* current = &firstScene;
  if (options.screenshot && !platform.HasGraphics()) {
    error = "a screenshot needs rendering, but this run has no graphics context; use the offscreen mode";
    return false;
  }
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  const auto loopStart = last;
  const double firstFrameStart = current->GetClock().unscaledTime;
  double frameStart = current->GetClock().unscaledTime;  // start of the frame about to run
  bool first = true;
  bool shotTaken = false;
  for (;;) {
    // The deadline is counted from the loop's start, not from the previous frame, so that
    // oversleeping in one frame does not add up over the run.
    if (options.realTime && options.fixedFrameSeconds > 0.0)
      std::this_thread::sleep_until(loopStart + std::chrono::duration_cast<clock::duration>(
                                                    std::chrono::duration<double>(frameStart - firstFrameStart)));
    platform.PumpEvents(current->Input());
    if (options.beforeFrame) options.beforeFrame(*current, frameStart);
    double dt = options.fixedFrameSeconds;
    if (dt <= 0.0) {
      const auto now = clock::now();
      // The first frame has no predecessor to measure from and takes one display period, 1/60 s at
      // 60 Hz.
      dt = first ? 1.0 / platform.RefreshRate() : std::chrono::duration<double>(now - last).count();
      last = now;
    }
    first = false;
    // Frame times are floats: fifty 0.02 s frames add up to a hair under 1 s, which is still
    // the frame "at 1 s".
    constexpr double kSlack = 1e-5;
    const bool capture = options.screenshot && !shotTaken && frameStart + kSlack >= options.screenshot->atSeconds;
    current->RunFrame(dt);
    if (capture) {
      PixelImage image;
      // Must come before Present, since a swap leaves the back buffer's contents undefined.
      if (!platform.ReadPixels(image) || !image.WritePng(options.screenshot->path, error)) {
        if (error.empty()) error = "cannot read the frame back for the screenshot";
        return false;
      }
      if (options.quitAfterScreenshot) return true;
      shotTaken = true;
    }
    // While a scene loads in the background the frames are not paced: they only show progress.
    platform.Present(SceneList::Pending() == nullptr);
    // Read before afterFrame can change current, so that a quit seen by the scene that just ran is
    // not lost.
    const bool quit = current->Input().QuitRequested();
    if (options.afterFrame)
      if (Scene* next = options.afterFrame(*current)) current = next;
    // The frame covered min(dt, cap) seconds of unscaled time, as the scene's clock counts it.
    frameStart = current->GetClock().unscaledTime;
    if (quit || (options.maxSeconds >= 0.0 && frameStart + kSlack >= options.maxSeconds)) {
      if (options.screenshot && !shotTaken) {
        // Rounding to six decimals hides the float noise of summed frame times: 0.99999998 is
        // reported as 1.
        error = "the run ended at " + FormatDouble(std::round(frameStart * 1e6) / 1e6) +
                " s, before the screenshot's time " + FormatDouble(options.screenshot->atSeconds) +
                " s; no screenshot was taken: give --at a time within the run or a longer --seconds";
        return false;
      }
      return true;
    }
  }
}

}  // namespace engine
