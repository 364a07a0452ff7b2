// The OpenGL ES 3.0 path draws the same picture as desktop OpenGL: the first course rendered
// offscreen through the runner, once on each kind of context, compared pixel by pixel.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Options.h"
#include "app/Ride.h"
#include "app/Runner.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/platform/PixelImage.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/content/GameContent.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "content";
const std::filesystem::path kOut = std::filesystem::path(RIDGERUN_BINARY_DIR);

struct Shot {
  engine::PixelImage image;
  std::string log;
};

// Loads the first course and takes the frame shown at the tap prompt, once the overlay has faded.
Shot RideAndShoot(bool gles, const std::string& name) {
  Shot shot;
  auto progress = engine::Store::OpenInMemory();
  engine::Scene scene;
  std::string error;
  auto store = game::OpenContent(kContent, &scene, error);
  EXPECT_TRUE(store) << error;
  ridgerun::Options o;
  o.command = ridgerun::Command::Ride;
  if (!store || !ridgerun::BuildGameScene(scene, *store, o, error)) {
    ADD_FAILURE() << error;
    return shot;
  }
  o.headless = true;
  o.frameTime = 0.05;
  o.width = 640;
  o.height = 360;
  o.gles = gles;
  o.screenshotFile = (kOut / (name + ".png")).string();
  o.screenshotAt = 5.0;  // the level is built and the overlay has faded: "Tap To Start" over it
  o.seconds = 5.1;       // just past the screenshot: a run goes on to its end
  o.logFile = (kOut / (name + ".log")).string();
  EXPECT_EQ(ridgerun::RunScene(scene, o), 0);
  EXPECT_TRUE(engine::PixelImage::ReadFile(o.screenshotFile, shot.image, error)) << error;
  std::ifstream in(o.logFile);
  std::ostringstream text;
  text << in.rdbuf();
  shot.log = text.str();
  return shot;
}

}  // namespace

TEST(GlesPicture, FirstCourseOnOpenGlEsMatchesDesktopGl) {
  engine::Log::SetStderr(false);
  engine::AudioDevice::OpenSilent();
  const Shot gl = RideAndShoot(false, "gles-picture-gl");
  engine::Layers::Reset();
  const Shot es = RideAndShoot(true, "gles-picture-es");
  engine::Layers::Reset();
  engine::AudioDevice::Close();
  engine::Log::SetStderr(true);

  EXPECT_NE(gl.log.find("[platform] OpenGL 3.3 core context: "), std::string::npos) << gl.log;
  EXPECT_NE(es.log.find("[platform] OpenGL ES 3.0 context: OpenGL ES 3."), std::string::npos) << es.log;
  ASSERT_EQ(gl.image.width, 640);
  ASSERT_EQ(gl.image.height, 360);
  ASSERT_EQ(es.image.width, gl.image.width);
  ASSERT_EQ(es.image.height, gl.image.height);

  // Mean difference per colour channel (0 to 255), and the share of pixels where some channel
  // differs by more than 8: rounding in the two shader compilers may move a few edge pixels.
  long long sum = 0, differing = 0;
  const size_t pixels = gl.image.rgba.size() / 4;
  for (size_t p = 0; p < pixels; ++p) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(int(gl.image.rgba[p * 4 + c]) - int(es.image.rgba[p * 4 + c]));
      sum += d;
      worst = std::max(worst, d);
    }
    if (worst > 8) ++differing;
  }
  const double meanDiff = double(sum) / double(pixels * 3);
  const double differingShare = double(differing) / double(pixels);
  std::printf("figure gles_vs_gl_mean_channel_difference = %.4f of 255\n", meanDiff);
  std::printf("figure gles_vs_gl_pixels_differing = %.4f %%\n", differingShare * 100.0);
  RecordProperty("mean_channel_difference", std::to_string(meanDiff));
  RecordProperty("pixels_differing_percent", std::to_string(differingShare * 100.0));
  EXPECT_LT(meanDiff, 0.5);
  EXPECT_LT(differingShare, 0.005);

  // The picture is the course, not an empty frame: sky above, ground below differ.
  const engine::Color top = es.image.Average(0, 0, 640, 40), bottom = es.image.Average(0, 320, 640, 360);
  EXPECT_GT(std::abs(top.b - bottom.b) + std::abs(top.g - bottom.g), 0.1f);
}
