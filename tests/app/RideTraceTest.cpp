#include <gtest/gtest.h>

#include <filesystem>

#include "app/Ride.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/content/GameContent.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "content";

}  // namespace

TEST(RideTrace, VehicleIsNullWithoutARide) {
  engine::Scene scene;
  std::string line = "{\"frame\":0";
  ridgerun::AppendRideTrace(scene, line);
  EXPECT_NE(line.find(",\"screens\":[]"), std::string::npos) << line;
  EXPECT_EQ(line.substr(line.size() - 15), ",\"vehicle\":null") << line;
}

TEST(RideTrace, RideShowsThePlayScreensReadoutsAndTheMovingVehicle) {
  engine::Log::SetStderr(false);
  engine::AudioDevice::OpenSilent();
  auto progress = engine::Store::OpenInMemory();
  engine::Scene scene;
  std::string error;
  auto store = game::OpenContent(kContent, &scene, error);
  ASSERT_TRUE(store) << error;
  ASSERT_TRUE(ridgerun::BuildRideScene(scene, *store, "", error)) << error;
  for (int i = 0; i < 60; ++i) scene.RunFrame(1.0 / 60.0);

  std::string line;
  ridgerun::AppendRideTrace(scene, line);
  EXPECT_NE(line.find("\"screens\":[\"_GameScreen1\",\"_GameScreen2\"]"), std::string::npos) << line;
  EXPECT_NE(line.find("Distance To Finish: "), std::string::npos) << line;
  EXPECT_NE(line.find("\"vehicle\":{\"position\":["), std::string::npos) << line;
  EXPECT_NE(line.find("],\"velocity\":["), std::string::npos) << line;
  engine::AudioDevice::Close();
  engine::Layers::Reset();
  engine::Log::SetStderr(true);
}
