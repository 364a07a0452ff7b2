// The engine demo that `ridgerun` shows when no game is built, drawn offscreen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/DemoScene.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/PixelImage.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"

namespace ridgerun {
namespace {

using namespace engine;

TEST(FrameLoopScreenshot, WritesThePictureOfTheFrameAtTheRequestedTime) {
  Platform platform;
  PlatformOptions o;
  o.mode = PlatformMode::Offscreen;
  o.width = 640;
  o.height = 360;
  std::string error;
  ASSERT_TRUE(platform.Open(o, error)) << error;
  Scene scene;
  BuildDemoScene(scene);
  const std::string path = std::string(RIDGERUN_BINARY_DIR) + "/demo_scene.png";
  std::remove(path.c_str());
  FrameLoopOptions loop;
  loop.fixedFrameSeconds = 0.02;
  loop.screenshot = ScreenshotRequest{path, 1.0};
  ASSERT_TRUE(RunFrameLoop(scene, platform, loop, error)) << error;
  // The shot is of the frame that starts at 1 s: frame 50 at 0.02 s a frame.
  EXPECT_EQ(scene.GetClock().frame, 51);
  PixelImage image;
  ASSERT_TRUE(PixelImage::ReadFile(path, image, error)) << error;
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 360);
  const Color top = image.Average(0, 40, 640, 60);
  EXPECT_GT(top.b, top.r) << "sky at the top";
}

}  // namespace
}  // namespace ridgerun
