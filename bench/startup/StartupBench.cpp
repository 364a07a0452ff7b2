// How fast the game starts. Each start is a fresh process (this program run again with the part's
// name, so exec, the dynamic linker and every library's start-up count), timed from just before
// it is spawned to the moment it reports, best of kRuns:
//   title   a plain run as a player starts it, in a window at 1280 x 720 when there is a display
//           (offscreen otherwise): the loading screen, then the title; it reports once the first
//           frame with the title is presented
//   ride    a headless ride of level 1 (a progress store of its own in a temporary folder, as
//           tests and bots run): it reports once the first frame of the game scene has run
// and the game itself, `ridgerun --headless`, riding the works' level 10 by its solution for 60 s
// of game time, from spawn to exit: the simulated seconds per wall second end to end.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Loading.h"
#include "app/Options.h"
#include "app/Paths.h"
#include "app/Ride.h"
#include "app/Session.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Platform.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoading.h"
#include "game/content/GameContent.h"
#include "game/flow/Edition.h"
#include "game/flow/MenuManager.h"
#include "support/Bench.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 7;
constexpr double kRideSeconds = 60.0;

void Quit(engine::Scene& scene) {
  engine::InputEvent quit;
  quit.type = engine::InputEvent::Type::Quit;
  scene.Input().Queue(quit);
}

// A temporary folder for the part's store and settings, removed when it ends.
struct Scratch {
  fs::path path;
  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "ridgerun-bench-startup-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path = tmpl;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// The title as a player's run reaches it (main's plain run): the loading scene, which loads the
// game scene and hands over to it.
int RunTitle() {
  Scratch scratch;
  ridgerun::Options o;
  o.command = ridgerun::Command::Play;
  o.headless = !ridgerun::HasDisplay();
  o.dataDir = (scratch.path / "data").string();
  o.configDir = (scratch.path / "config").string();
  std::string error;
  const auto session = ridgerun::Session::Open(o, error);
  if (!session) {
    std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    return 1;
  }
  ridgerun::ContentStores stores;
  engine::Scene scene;
  if (!ridgerun::BuildLoadingScene(scene, o, stores, error)) {
    std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    return 1;
  }
  engine::PlatformOptions platformOptions;
  platformOptions.mode = o.headless ? engine::PlatformMode::Offscreen : engine::PlatformMode::Window;
  platformOptions.width = 1280;
  platformOptions.height = 720;
  engine::Platform platform;
  if (!platform.Open(platformOptions, error)) {
    std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::unique_ptr<engine::Scene>> loaded;
  engine::FrameLoopOptions loop;
  loop.fixedFrameSeconds = o.headless ? o.frameTime : 0.0;
  loop.maxSeconds = 10.0;
  bool shown = false;
  loop.afterFrame = [&](engine::Scene& from) -> engine::Scene* {
    const game::MenuManager* flow = game::MenuManager::Instance.Get();
    if (!shown && flow && flow->GetScene() == &from && flow->_MainMenu && flow->_MainMenu->ActiveInHierarchy()) {
      std::printf("reported_ns %lld\n", bench::MonotonicNs());
      shown = true;
      Quit(from);
    }
    std::unique_ptr<engine::Scene> next = engine::SceneList::AdvanceAfterFrame(from);
    if (!next) return nullptr;
    loaded.push_back(std::move(next));
    return loaded.back().get();
  };
  const bool ran = engine::RunFrameLoop(scene, platform, loop, error);
  engine::SceneList::Clear();
  std::printf("window %d\n", o.headless ? 0 : 1);
  if (!ran || !shown) {
    std::fprintf(stderr, "bench_startup: the title did not show%s%s\n", error.empty() ? "" : ": ", error.c_str());
    return 1;
  }
  return 0;
}

// A headless ride (main's ride command) up to its first frame.
int RunRide() {
  ridgerun::Options o;
  o.command = ridgerun::Command::Ride;
  o.headless = true;
  o.rideLevel = 1;
  std::string error;
  const auto session = ridgerun::Session::Open(o, error);
  if (!session) {
    std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    return 1;
  }
  engine::Scene scene;
  auto store = game::OpenContent(ridgerun::ContentDir(), &scene, error, game::SettingName(ridgerun::RunEdition(o)));
  if (!store || !game::FindCourse(*store, o.rideLevel, error) || !ridgerun::BuildGameScene(scene, *store, o, error)) {
    std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    return 1;
  }
  engine::PlatformOptions platformOptions;
  platformOptions.mode = engine::PlatformMode::Headless;
  engine::Platform platform;
  if (!platform.Open(platformOptions, error)) {
    std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    return 1;
  }
  engine::FrameLoopOptions loop;
  loop.fixedFrameSeconds = o.frameTime;
  loop.maxSeconds = 1.0;
  bool reported = false;
  loop.afterFrame = [&](engine::Scene& from) -> engine::Scene* {
    if (!reported) std::printf("reported_ns %lld\n", bench::MonotonicNs());
    reported = true;
    Quit(from);
    return nullptr;
  };
  if (!engine::RunFrameLoop(scene, platform, loop, error)) {
    std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// A part begins with the game's log kept off the terminal, as the game's own runs do.
int Quietly(int (*part)()) {
  engine::Log::SetStderr(false);
  return part();
}

// Best time in ms from spawn to the part's report, over kRuns runs; negative when a run failed.
double BestPart(const std::string& part, bool& window) {
  double best = -1.0;
  for (int i = 0; i < kRuns; ++i) {
    bench::Spawned run = bench::SpawnPart(part);
    if (!run.ok || !run.values.count("reported_ns")) return -1.0;
    window = run.values["window"] > 0;
    const double ms = (static_cast<long long>(run.values["reported_ns"]) - run.startedNs) / 1e6;
    if (best < 0 || ms < best) best = ms;
  }
  return best;
}

int RunBench(const std::vector<std::string>& /*args*/) {
  bool window = false, unused = false;
  const double title = BestPart("title", window);
  const double ride = BestPart("ride", unused);
  if (title < 0 || ride < 0) {
    std::fprintf(stderr, "bench_startup: a start-up run failed\n");
    return 1;
  }
  std::printf("figure startup_title_ms = %.0f ms (process start to the title presented, %s at 1280x720)\n", title,
              window ? "in a window" : "offscreen");
  std::printf("ratio startup_title = %.2f vs the 200 ms goal\n", title / 200.0);
  std::printf("figure startup_headless_first_frame_ms = %.1f ms (process start to a headless ride's first frame)\n",
              ride);
  std::printf("ratio startup_headless_first_frame = %.2f vs the 25 ms goal\n", ride / 25.0);

  const fs::path solution = fs::path(RIDGERUN_SOURCE_DIR) / "content/solutions/BikeWorks/Level10.txt";
  double bestWall = -1.0;
  for (int i = 0; i < kRuns; ++i) {
    const bench::Spawned run = bench::Spawn({RIDGERUN_EXECUTABLE, "--headless", "--edition", "BikeWorks", "--ride",
                                             "10", "--seconds", "60", "--script", solution.string()});
    if (!run.ok) {
      std::fprintf(stderr, "bench_startup: the 60 s ride failed\n");
      return 1;
    }
    const double wall = (run.endedNs - run.startedNs) / 1e9;
    if (bestWall < 0 || wall < bestWall) bestWall = wall;
  }
  const double speed = kRideSeconds / bestWall;
  std::printf(
      "figure ride_end_to_end_wall = %.3f s (ridgerun --headless, 60 s of the works' level 10, spawn to exit)\n",
      bestWall);
  std::printf("figure ride_end_to_end_speed = %.0f simulated s per wall s\n", speed);
  std::printf("ratio ride_end_to_end_speed = %.2f vs the 500x real time goal\n", speed / 500.0);
  return 0;
}

}  // namespace

bench::Program bench::Define() {
  return {.run = RunBench,
          .parts = {{"title", [] { return Quietly(RunTitle); }}, {"ride", [] { return Quietly(RunRide); }}}};
}
