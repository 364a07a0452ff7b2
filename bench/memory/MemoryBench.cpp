// How much memory the game holds and how fast it starts, each part in a fresh process of its own
// (this program run again with the part's name), so that no part's peak includes another's:
//   session   headless: the title, then one cycle on every course of the build's edition (ride,
//             crash, automatic restart, reload key, finish); its peak resident set
//   drawn     offscreen at 1280 x 720 on the software renderer (two threads): the title's first
//             frame (the time from the process's start to it), then two courses' cycles drawn;
//             the resident set after them split by owner (/proc/self/smaps)
//   undrawn   the same as drawn without a GL context: the heap and other memory without a file
//             that the game alone holds for the same play
// The game's share of the drawn run is its resident set less the GL stack's libraries (their
// mapped code and data, see IsDriverLibrary) and less the memory without a file that drawing
// added over the undrawn run (llvmpipe's framebuffers, textures, compiled shaders and threads'
// stacks, and the renderer's copies for the GPU, which a GPU driver would keep in video memory).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/MemoryUse.h"
#include "app/Paths.h"
#include "app/Soak.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/services/UrlOpener.h"
#include "engine/store/Store.h"
#include "game/content/GameContent.h"
#include "game/flow/Edition.h"
#include "game/flow/GameStart.h"
#include "support/Bench.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kDrawnCourses = 2;
constexpr double kMb = 1024.0 * 1024.0;

// One part: the game scene of the build's edition from its title, the cycles, then its figures
// as "key value" lines on stdout.
int RunPart(const std::string& part) {
  engine::Log::SetStderr(false);
  engine::AudioDevice::OpenSilent();
  engine::UrlOpener::SetMode(engine::UrlOpenMode::Record);
  const game::GameName edition = game::BuildEdition();
  const std::string content = ridgerun::ContentDir();
  std::vector<ridgerun::SoakCourse> courses = ridgerun::SoakCourses(content, std::string(game::EditionName(edition)));
  if (part != "session" && courses.size() > kDrawnCourses) courses.resize(kDrawnCourses);

  engine::Platform platform;
  const bool drawn = part == "drawn";
  if (drawn) {
    setenv("LP_NUM_THREADS", "2", 1);
    engine::PlatformOptions options;
    options.mode = engine::PlatformMode::Offscreen;
    options.width = 1280;
    options.height = 720;
    std::string error;
    if (!platform.Open(options, error)) {
      std::fprintf(stderr, "bench_memory: no offscreen rendering here (%s)\n", error.c_str());
      return 3;
    }
  }
  int status = 0;
  {
    auto progress = engine::Store::OpenInMemory();
    engine::Scene scene;
    std::string error;
    auto resources = game::OpenContent(content, &scene, error, game::SettingName(edition));
    game::MenuManager* flow = resources ? game::LoadGameScene(scene, *resources, edition, error) : nullptr;
    if (!flow) {
      std::fprintf(stderr, "bench_memory: %s\n", error.c_str());
      return 1;
    }
    bool first = true;
    ridgerun::PlayerDriver player(scene, *flow, kFrame, [&] {
      if (drawn) platform.Present();
      if (first) std::printf("first_frame_ns %lld\n", bench::MonotonicNs());
      first = false;
    });
    bool ok = player.EnterFromTitle(error);
    for (const ridgerun::SoakCourse& c : courses) ok = ok && player.Cycle(c.level, error);
    if (!ok) {
      std::fprintf(stderr, "bench_memory: %s: %s\n", part.c_str(), error.c_str());
      status = 1;
    }
    ridgerun::ReleaseFreeMemory();
    const ridgerun::ResidentShare share = ridgerun::OwnResidentShare();
    std::printf("courses %zu\nresident %.0f\ndriver_files %.0f\nanonymous %.0f\nother_files %.0f\n", courses.size(),
                share.total, share.driverFiles, share.anonymous, share.otherFiles);
  }
  engine::Layers::Reset();
  std::printf("peak %.0f\n", ridgerun::PeakResidentBytes());
  std::fflush(stdout);
  engine::AudioDevice::Close();
  return status;
}

// Runs this program again for one part; its "key value" lines, and the time it was started at.
bool SpawnPart(const std::string& part, std::map<std::string, double>& values, long long& startedNs) {
  const bench::Spawned run = bench::SpawnPart(part);
  values = run.values;
  startedNs = run.startedNs;
  return run.ok;
}

int RunBench(const std::vector<std::string>& /*args*/) {
  std::map<std::string, double> session, drawn, undrawn;
  long long sessionStart = 0, drawnStart = 0, undrawnStart = 0;
  if (!SpawnPart("session", session, sessionStart)) {
    std::fprintf(stderr, "bench_memory: the headless session failed\n");
    return 1;
  }
  std::printf(
      "figure memory_headless_session_peak = %.1f MB (title and %g course(s) of %s: ride, crash, restart, "
      "reload, finish)\n",
      session["peak"] / kMb, session["courses"], std::string(game::EditionName(game::BuildEdition())).c_str());
  std::printf("ratio memory_headless_session_peak = %.2f vs the 100 MB goal\n", session["peak"] / kMb / 100.0);

  if (!SpawnPart("undrawn", undrawn, undrawnStart)) {
    std::fprintf(stderr, "bench_memory: the undrawn run failed\n");
    return 1;
  }
  if (!SpawnPart("drawn", drawn, drawnStart)) {
    std::fprintf(stderr, "bench_memory: the drawn run failed (or nothing can be drawn here)\n");
    return 1;
  }
  const double drawingAnonymous = std::max(0.0, drawn["anonymous"] - undrawn["anonymous"]);
  const double driver = drawn["driver_files"] + drawingAnonymous;
  const double game = drawn["resident"] - driver;
  const double startupMs = static_cast<double>(static_cast<long long>(drawn["first_frame_ns"]) - drawnStart) / 1e6;
  std::printf("figure memory_drawn_resident = %.1f MB (1280x720 offscreen, after the title and %g course(s))\n",
              drawn["resident"] / kMb, drawn["courses"]);
  std::printf("figure memory_drawn_peak = %.1f MB\n", drawn["peak"] / kMb);
  std::printf("figure memory_drawn_driver_libraries = %.1f MB\n", drawn["driver_files"] / kMb);
  std::printf("figure memory_drawn_driver_buffers = %.1f MB\n", drawingAnonymous / kMb);
  std::printf("figure memory_undrawn_resident = %.1f MB\n", undrawn["resident"] / kMb);
  std::printf("figure memory_game_share = %.1f MB\n", game / kMb);
  std::printf("ratio memory_game_share = %.2f vs the 50 MB goal\n", game / kMb / 50.0);
  std::printf("figure startup_first_frame_ms = %.0f ms (process start to the title's first frame, offscreen)\n",
              startupMs);
  std::printf("ratio startup_first_frame = %.2f vs the 500 ms goal\n", startupMs / 500.0);
  return 0;
}

}  // namespace

bench::Program bench::Define() {
  bench::Program program{.run = RunBench};
  for (const char* part : {"session", "drawn", "undrawn"})
    program.parts[part] = [name = std::string(part)] { return RunPart(name); };
  return program;
}
