#pragma once
// Opens an offscreen GL surface (SDL's offscreen driver on EGL: no display needed) for tests that
// look at rendered pixels.

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"

namespace engine::testing {

class OffscreenTest : public ::testing::Test {
protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  void SetUp() override {
    PlatformOptions o;
    o.mode = PlatformMode::Offscreen;
    o.width = kWidth;
    o.height = kHeight;
    std::string error;
    ASSERT_TRUE(platform.Open(o, error)) << error;
    ASSERT_TRUE(platform.HasGraphics());
  }

  /// Runs one frame and reads it back.
  PixelImage Frame(Scene& scene, float seconds = 1.f / 60.f) {
    platform.PumpEvents(scene.Input());
    scene.RunFrame(seconds);
    PixelImage image;
    EXPECT_TRUE(platform.ReadPixels(image));
    platform.Present();
    return image;
  }

  /// Saves a picture beside the build for a person to look at when a check fails.
  static void Keep(const PixelImage& image, const std::string& name) {
    std::string error;
    (void)image.WritePng(std::string(RIDGERUN_BINARY_DIR) + "/" + name + ".png", error);
  }

  Platform platform;
};

}  // namespace engine::testing
