#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Ride.h"
#include "app/Runner.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/store/Store.h"
#include "game/content/GameContent.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "content";

// Writes a key without saving it, once, half a second into the run: something for a save to keep.
class UnsavedNote : public engine::Behaviour {
  RIDGERUN_COMPONENT(UnsavedNote, engine::Behaviour)

public:
  void Update() override {
    if (m_written || engine::Time::UnscaledTime() < 0.5) return;
    engine::Store::Current().WriteText("note", "written before the background");
    m_written = true;
  }

private:
  bool m_written = false;
};
RIDGERUN_REGISTER_COMPONENT(UnsavedNote)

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

TEST(RideTrace, ScriptedBackgroundPausesTheRideSavesAndForegroundKeepsItPaused) {
  engine::Log::SetStderr(false);
  engine::AudioDevice::OpenSilent();
  char dirTemplate[] = "/tmp/ridgerun-lifecycle-XXXXXX";
  const std::filesystem::path dir = mkdtemp(dirTemplate);
  {
    auto progress = engine::Store::Open(dir / "progress.db");
    engine::Scene scene;
    std::string error;
    auto store = game::OpenContent(kContent, &scene, error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(ridgerun::BuildRideScene(scene, *store, "", error)) << error;
    std::ofstream(dir / "script.txt") << "0.6 keydown Up\n1 background\n1.5 foreground\n2 quit\n";
    ridgerun::Options o;
    o.headless = true;
    o.frameTime = 0.02;
    o.scriptFile = (dir / "script.txt").string();
    o.traceFile = (dir / "trace.jsonl").string();
    o.logFile = (dir / "log.txt").string();
    scene.CreateObject("note").AddComponent<UnsavedNote>();
    ASSERT_EQ(ridgerun::RunScene(scene, o, [&scene](std::string& l) { ridgerun::AppendRideTrace(scene, l); }), 0);

    std::ifstream trace(o.traceFile);
    std::vector<std::string> lines;
    for (std::string l; std::getline(trace, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 101u);  // frames 0..100; the quit latches at frame 100
    EXPECT_NE(lines[49].find("\"timeScale\":1,"), std::string::npos) << lines[49];
    for (size_t f : {50u, 75u, 100u}) {  // background at frame 50, foreground at 75
      EXPECT_NE(lines[f].find("\"timeScale\":0,"), std::string::npos) << lines[f];
      EXPECT_NE(lines[f].find("\"screens\":[\"_PausedScreen\"]"), std::string::npos) << lines[f];
    }
    std::ifstream logIn(o.logFile);
    const std::string log((std::istreambuf_iterator<char>(logIn)), {});
    EXPECT_NE(log.find("50 1.000 [app] background\n50 1.000 [store] saved (background)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("75 1.500 [app] foreground\n"), std::string::npos) << log;
    // On the disk while the game still runs.
    EXPECT_EQ(engine::Store::Open(dir / "progress.db")->ReadText("note"), "written before the background");
  }
  std::filesystem::remove_all(dir);
  engine::AudioDevice::Close();
  engine::Layers::Reset();
  engine::Log::SetStderr(true);
}
