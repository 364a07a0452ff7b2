// How fast the game simulates the scripted ride of Level1, headless: the game scene (flow
// controller, screens, camera) with LoadLevel(1) and its countdown, input fed from the ride's
// script at a fixed frame time of 1/60 s, from the start until the chassis passes the finish. The figure is
// simulated seconds per wall-clock second on this one thread; the peer is real time.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/content/GameContent.h"
#include "game/flow/GameStart.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "support/Bench.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "content";
const std::filesystem::path kScript = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "tests/game/rides/level1.txt";
constexpr double kFrame = 1.0 / 60.0;
constexpr float kStep = 0.01f;  // the step the vehicles are tuned at
constexpr double kLimitSeconds = 120.0;

struct Run {
  bool ok = false;
  double simulated = 0.0;  // s
  double wall = 0.0;       // s
};

// With a platform given, every frame is also drawn and presented through it, and the ride stops
// after `maxFrames`.
Run RideOnce(const std::string& scriptText, engine::Platform* platform = nullptr, int maxFrames = 0) {
  Run run;
  auto progress = engine::Store::OpenInMemory();
  engine::Scene scene;
  std::string error;
  auto store = game::OpenContent(kContent, &scene, error);
  if (!store) {
    std::fprintf(stderr, "bench_ride: %s\n", error.c_str());
    return run;
  }
  scene.GetOrAddSystem<engine::PhysicsWorld>().SetStepLength(kStep);
  game::MenuManager* flow = game::LoadGameScene(scene, *store, game::GameName::BikeCoast, error);
  if (!flow) {
    std::fprintf(stderr, "bench_ride: the ride does not build: %s\n", error.c_str());
    return run;
  }
  game::StartRide(*flow, 1);
  auto script = engine::InputScript::Parse(scriptText, error);
  if (!script) {
    std::fprintf(stderr, "bench_ride: %s: %s\n", kScript.c_str(), error.c_str());
    return run;
  }
  float finishX = NAN;  // the level is built during the load
  const auto start = std::chrono::steady_clock::now();
  const int frames = maxFrames > 0 ? maxFrames : static_cast<int>(kLimitSeconds / kFrame);
  for (int i = 0; i < frames; ++i) {
    script->Feed(scene.Input(), scene.GetClock().unscaledTime);
    scene.RunFrame(kFrame);
    if (platform) {
      platform->Present();
      run.simulated = (i + 1) * kFrame;
      run.ok = true;
    }
    const game::Motorcycle_Controller* vehicle = game::Motorcycle_Controller::Instance.Get();
    if (std::isnan(finishX)) finishX = game::FinishX(scene);
    if (vehicle && vehicle->body && vehicle->body->Position().x >= finishX) {
      run.ok = true;
      run.simulated = (i + 1) * kFrame;
      break;
    }
  }
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  engine::Layers::Reset();
  return run;
}

}  // namespace

namespace {

int RunBench(const std::vector<std::string>& /*args*/) {
  engine::Log::SetStderr(false);
  engine::AudioDevice::OpenSilent();
  std::ifstream in(kScript);
  std::stringstream text;
  text << in.rdbuf();

  // The best of five rides: the least disturbed measurement of the same work.
  std::vector<Run> runs;
  for (int i = 0; i < 5; ++i) {
    runs.push_back(RideOnce(text.str()));
    if (!runs.back().ok) {
      std::fprintf(stderr, "bench_ride: the scripted ride did not reach the finish\n");
      return 1;
    }
  }
  const Run best =
      *std::min_element(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.wall < b.wall; });
  const double speed = best.simulated / best.wall;
  std::printf("figure ride_simulated = %.2f s\n", best.simulated);
  std::printf("figure ride_wall = %.4f s\n", best.wall);
  std::printf("figure ride_speed = %.1f simulated s per wall s\n", speed);
  std::printf("ratio ride_speed = %.1f vs real time\n", speed);

  // The same ride drawn at 1280x720: an offscreen surface on Mesa's software renderer (the path a
  // window takes too, less the swap to the display), two renderer threads as on a small machine.
  setenv("LP_NUM_THREADS", "2", 1);
  engine::Platform platform;
  engine::PlatformOptions options;
  options.mode = engine::PlatformMode::Offscreen;
  options.width = 1280;
  options.height = 720;
  std::string error;
  if (!platform.Open(options, error)) {
    std::fprintf(stderr, "bench_ride: no offscreen rendering here (%s); the drawn ride is not measured\n",
                 error.c_str());
    return 0;
  }
  constexpr int kDrawnFrames = 600;  // the first 10 s of the ride
  const Run drawn = RideOnce(text.str(), &platform, kDrawnFrames);
  if (!drawn.ok) return 1;
  const double frameMs = drawn.wall / kDrawnFrames * 1000.0;
  std::printf("figure ride_frame_time_1280x720 = %.2f ms (%s)\n", frameMs, platform.GraphicsDescription().c_str());
  std::printf("ratio ride_frame_time_1280x720 = %.2f vs a 60 Hz frame (16.67 ms)\n", frameMs / (1000.0 / 60.0));
  return 0;
}

}  // namespace

bench::Program bench::Define() { return {.run = RunBench}; }
