/*
 * Checks how a run is configured and stepped: screenshot flags are parsed out of an argument list,
 * a platform is opened, and the frame loop drives a scene until its time limit or a quit event.
 * The platforms here use headless mode, so no display is needed. A refused request returns false
 * and fills an error string, whose text is searched for the word a user would need. The loop tests
 * open the platform before passing it to the loop together with the scene.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

TEST(ScreenshotArgs, TakesTheFlagsAndRejectsBadOnes) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    bool request;
    double at;
    // What args must hold after the call. It is compared only for accepted rows, so the rejected
    // ones leave it empty.
    std::vector<std::string> rest;
  };
  const Case cases[] = {
      {{"ridgerun", "--screenshot", "a.png", "--at", "2.5"}, true, true, 2.5, {"ridgerun"}},
      {{"ridgerun", "--at", "1", "--headless", "--screenshot", "b.png"}, true, true, 1.0, {"ridgerun", "--headless"}},
      {{"ridgerun", "--screenshot", "c.png"}, true, true, 0.0, {"ridgerun"}},
      {{"ridgerun", "--headless"}, true, false, 0.0, {"ridgerun", "--headless"}},
      {{"ridgerun", "--at", "1"}, false, false, 0.0, {}},
      {{"ridgerun", "--screenshot"}, false, false, 0.0, {}},
      {{"ridgerun", "--screenshot", "d.png", "--at", "-1"}, false, false, 0.0, {}},
      {{"ridgerun", "--screenshot", "d.png", "--at", "soon"}, false, false, 0.0, {}},
      {{"ridgerun", "--screenshot", "--at", "1"}, false, false, 0.0, {}},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    // The call removes the flags it takes from the vector itself, so it works on a copy of the
    // const row.
    std::vector<std::string> args = c.args;
    std::optional<ScreenshotRequest> request;
    std::string error;
    ASSERT_EQ(TakeScreenshotArgs(args, request, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("--"), std::string::npos) << "the message names the flag: " << error;
      continue;
    }
    EXPECT_EQ(request.has_value(), c.request);
    if (request) EXPECT_DOUBLE_EQ(request->atSeconds, c.at);
    EXPECT_EQ(args, c.rest);
  }
}

TEST(FrameLoopScreenshot, HeadlessRunsRefuseAScreenshotWithAClearMessage) {
  Platform platform;
  PlatformOptions o;
  o.mode = PlatformMode::Headless;
  std::string error;
  ASSERT_TRUE(platform.Open(o, error)) << error;
  EXPECT_FALSE(platform.HasGraphics());
  Scene scene;
  FrameLoopOptions loop;
  loop.fixedFrameSeconds = 0.02;
  loop.screenshot = ScreenshotRequest{"never.png", 0.0};
  EXPECT_FALSE(RunFrameLoop(scene, platform, loop, error));
  EXPECT_NE(error.find("offscreen"), std::string::npos) << error;
}

TEST(FrameLoopHeadless, RunsForTheGivenTimeOrUntilQuit) {
  Platform platform;
  PlatformOptions o;
  o.mode = PlatformMode::Headless;
  std::string error;
  ASSERT_TRUE(platform.Open(o, error)) << error;
  Scene scene;
  FrameLoopOptions loop;
  loop.fixedFrameSeconds = 0.1;
  loop.maxSeconds = 1.0;
  ASSERT_TRUE(RunFrameLoop(scene, platform, loop, error)) << error;
  // One second in fixed steps of 0.1 s gives exactly 10 frames, whatever the real time taken.
  EXPECT_EQ(scene.GetClock().frame, 10);
  // A negative limit means no limit, so the queued Quit has to end this run.
  loop.maxSeconds = -1.0;
  loop.beforeFrame = [](Scene& s, double t) {
    // The small tolerance catches a sum of 0.1 steps that lands just under 1.5. The frame about to
    // start still runs after Quit is queued, so the clock ends at 1.5 + 0.1 = 1.6.
    if (t >= 1.5 - 1e-6) s.Input().Queue({InputEvent::Type::Quit, Key::None, 0, {}});
  };
  ASSERT_TRUE(RunFrameLoop(scene, platform, loop, error)) << error;
  EXPECT_NEAR(scene.GetClock().unscaledTime, 1.6, 1e-6);
}

TEST(PlatformOpen, ABadSizeIsRefusedAndLeavesItClosed) {
  Platform platform;
  PlatformOptions o;
  o.mode = PlatformMode::Headless;
  o.width = 0;
  std::string error;
  EXPECT_FALSE(platform.Open(o, error));
  // Only the width was set, so the 720 in the message is the default height.
  EXPECT_NE(error.find("0x720"), std::string::npos) << error;
  EXPECT_FALSE(platform.IsOpen());
  EXPECT_EQ(Platform::Current(), nullptr);
}

TEST(PlatformHeadless, ReportsItsSurfaceSizeToTheInput) {
  Platform platform;
  PlatformOptions o;
  o.mode = PlatformMode::Headless;
  o.width = 800;
  o.height = 480;
  std::string error;
  ASSERT_TRUE(platform.Open(o, error)) << error;
  // A free-standing input state, tied to no scene: pumping events is enough to hand it the surface
  // size.
  InputState input;
  platform.PumpEvents(input);
  EXPECT_EQ(input.ScreenSize().x, 800.f);
  EXPECT_EQ(input.ScreenSize().y, 480.f);
  PixelImage image;
  EXPECT_FALSE(platform.ReadPixels(image));
}

}  // namespace
}  // namespace engine
