/*
 * Rides one course under a scripted input and turns the timings into printed figures. The setup
 * replaces process-wide state (log output, audio device, link handling), then opens the platform,
 * builds the scene and parses the script, returning early if one of the last three fails. The
 * frame loop feeds the script by the scene's clock while timing each frame by the wall clock, and
 * stores one entry per measured frame in three parallel vectors. After the loop those vectors are
 * reduced to means, a percentile and per-pass times, which are printed only when the ride reached
 * the finish.
 */
#include "app/Benchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "app/MemoryUse.h"
#include "app/Paths.h"
#include "app/Ride.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/services/UrlOpener.h"
#include "engine/store/Store.h"
#include "game/bot/RiderBot.h"
#include "game/content/GameContent.h"
#include "game/flow/Edition.h"
#include "game/flow/MenuManager.h"

namespace ridgerun {
namespace {

// Measuring starts once the course shows (the load screen gone) and these frames more have
// passed: loading builds the level in one long frame behind the load screen, and the first frames
// of play compile shaders and upload meshes. That is start-up, not the frame rate.
constexpr int kWarmUpFrames = 30;
// The longest a frame may take: one refresh of a 60 Hz display.
constexpr double kFrameGoalMs = 16.7;
// A ride that has not finished by then never will.
constexpr double kLimitSeconds = 180.0;

// Takes its own copy because it sorts, while the caller's vector must stay in frame order. The
// index is p times the count, rounded down: 250 values at 0.99 give 247, the third largest, and 50
// values give 49, the largest. The min keeps p = 1.0 inside the vector.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t i = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[i];
}

// Memory of this process only it holds (Private_Clean and Private_Dirty of
// /proc/self/smaps_rollup), in bytes: what it adds over the libraries other programs share.
double PrivateBytes() {
  // Where the file cannot be opened the loop reads nothing and the result is 0.
  std::ifstream in("/proc/self/smaps_rollup");
  double kb = 0.0;
  for (std::string line; std::getline(in, line);) {
    // rfind with position 0 matches only at the start of the line. The two fields are summed, so
    // 300 kB clean and 700 kB dirty give 1000 kB, or 1,024,000 bytes.
    if (line.rfind("Private_Clean:", 0) != 0 && line.rfind("Private_Dirty:", 0) != 0) continue;
    std::istringstream fields(line.substr(line.find(':') + 1));
    double value = 0.0;
    if (fields >> value) kb += value;
  }
  return kb * 1024.0;
}

// The empty case is tested before the division, so it gives 0 rather than NaN.
double Mean(const std::vector<double>& values) {
  double sum = 0.0;
  for (double v : values) sum += v;
  return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

}  // namespace

std::string BenchmarkScriptPath(const std::string& contentDir, const std::string& edition, bool quad, int level) {
  const std::filesystem::path solution =
      std::filesystem::path(contentDir) / "solutions" / edition / ("Level" + std::to_string(level) + ".txt");
  // The error_code overload keeps a missing or unreadable path from throwing; it just counts as no
  // solution. The fallback depends on quad alone, so it is the same ride whatever the level.
  std::error_code ec;
  if (std::filesystem::is_regular_file(solution, ec)) return solution.string();
  return (std::filesystem::path(RidesDir()) / (quad ? "level1-quad.txt" : "level1.txt")).string();
}

// Returns 2 for a ride script that cannot be read or parsed, 1 for the other failures and 0 once
// the figures are printed.
int RunBenchmark(const Options& options, const std::string& contentDir) {
  // Log lines would interleave with the figures; only warnings and errors go to stderr.
  engine::Log::SetStderr(false);
  const engine::Log::SinkId sink = engine::Log::AddSink([](const engine::LogLine& l) {
    if (l.level != engine::LogLevel::Info) std::cerr << l.text << "\n";
  });
  // Undoes the process-wide settings on every return path. As it is declared before the platform
  // and the scene, its destructor runs after theirs, so the audio device closes only when the
  // scene is gone.
  struct Cleanup {
    engine::Log::SinkId sink;
    ~Cleanup() {
      engine::Log::RemoveSink(sink);
      engine::Log::SetStderr(true);
      engine::AudioDevice::Close();
    }
  } cleanup{sink};
  engine::AudioDevice::OpenSilent();
  engine::UrlOpener::SetMode(engine::UrlOpenMode::Record);
  auto progress = engine::Store::OpenInMemory();

  engine::PlatformOptions platformOptions;
  // HasDisplay is asked only when headless was not requested.
  platformOptions.mode =
      !options.headless && HasDisplay() ? engine::PlatformMode::Window : engine::PlatformMode::Offscreen;
  platformOptions.width = options.width;
  platformOptions.height = options.height;
  platformOptions.resizable = false;
  // Waiting for the display would cap the frame rate and count idle time as frame time.
  platformOptions.paceToDisplay = false;  // as fast as frames allow
  // Without an explicit choice the platform keeps its own default.
  if (options.gles) platformOptions.gles = *options.gles;
  engine::Platform platform;
  std::string error;
  if (!platform.Open(platformOptions, error)) {
    std::cerr << "ridgerun: the benchmark draws, but " << error << "\n";
    return 1;
  }

  // The first course, loaded as the player meets it: "LOADING", "Tap To Start", the countdown.
  engine::Scene scene;
  const game::GameName edition = RunEdition(options);
  auto store = game::OpenContent(contentDir, &scene, error, game::SettingName(edition));
  // The scene is built from a copy of the options turned into an ordinary ride. The edition is
  // written out by name so that the build uses the one already chosen for the content store.
  Options ride = options;
  ride.command = Command::Ride;
  ride.rideLevel = options.rideLevel;
  ride.edition = std::string(game::EditionName(edition));
  // The order matters: the store is dereferenced only after the null test, and either failure
  // leaves its reason in error.
  if (!store || !BuildGameScene(scene, *store, ride, error)) {
    std::cerr << "ridgerun: " << error << "\n";
    return 1;
  }
  const std::string scriptPath = options.scriptFile.empty()
                                     ? BenchmarkScriptPath(contentDir, std::string(game::EditionName(edition)),
                                                           game::IsQuadEdition(edition), options.rideLevel)
                                     : options.scriptFile;
  std::ifstream in(scriptPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Copying through rdbuf does not change the state of the input stream, so this tests whether the
  // file opened. An empty file passes and reaches the parser as empty text.
  if (!in) {
    std::cerr << "ridgerun: cannot read the benchmark's ride " << scriptPath << "\n";
    return 2;
  }
  auto script = engine::InputScript::Parse(text.str(), error);
  if (!script) {
    std::cerr << "ridgerun: benchmark ride " << scriptPath << ", " << error << "\n";
    return 2;
  }

  using clock = std::chrono::steady_clock;
  const double dt = options.frameTime;
  std::vector<double> frameMs, glMs;
  std::vector<engine::RenderStats> stats;
  game::FinishWatch watch;
  int playFrames = 0;
  const auto started = clock::now();
  for (;;) {
    // This is the scene's clock, not the wall clock, so the script meets the same moments of the
    // ride on a fast and a slow machine, and the time limit counts game seconds.
    const double frameStart = scene.GetClock().unscaledTime;
    watch.BeforeFrame(scene, frameStart);
    // A time-out or a quit request leaves the watch unfinished, which the check after the loop
    // turns into exit status 1.
    if (watch.Finished() || frameStart >= kLimitSeconds || scene.Input().QuitRequested()) break;
    const auto t0 = clock::now();
    platform.PumpEvents(scene.Input());
    // The input has to be fed before RunFrame for this frame to act on it.
    script->Feed(scene.Input(), frameStart);
    scene.RunFrame(dt);
    const auto t1 = clock::now();
    platform.Present();
    const auto t2 = clock::now();
    const game::MenuManager* flow = game::MenuManager::Instance.Get();
    const bool playing = flow && flow->_LoadScreen && !flow->_LoadScreen->ActiveSelf();
    // The counter moves only while playing, because the left side of the test short-circuits.
    // Frames 1 to 30 are skipped and the 31st is the first one kept.
    if (!playing || ++playFrames <= kWarmUpFrames) continue;
    const engine::Renderer* renderer = engine::Renderer::Of(&scene);
    const engine::RenderStats s = renderer ? renderer->Stats() : engine::RenderStats{};
    frameMs.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
    // Time in GL is the renderer's submit time plus the whole Present call. A 10 ms frame with 2
    // ms of submitting and 3 ms in Present counts as 5 ms GL and 5 ms CPU.
    glMs.push_back(s.submitMs + std::chrono::duration<double, std::milli>(t2 - t1).count());
    stats.push_back(s);
  }
  // Covers loading and warm-up too, so it is longer than the sum of the measured frames.
  const double wall = std::chrono::duration<double>(clock::now() - started).count();
  if (!watch.Finished()) {
    std::cerr << "ridgerun: the benchmark's ride " << scriptPath << " did not reach the finish (farthest x "
              << watch.FarthestX() << " m)\n";
    return 1;
  }
  // The divisions below by the frame count and by the summed time rely on this check.
  if (frameMs.empty()) {
    std::cerr << "ridgerun: the ride finished within the warm-up; nothing was measured\n";
    return 1;
  }

  std::vector<double> cpuMs(frameMs.size());
  // The vectors were filled together, so index i is the same frame in each. The clamp stops small
  // differences between separate timings from giving a negative CPU time.
  for (size_t i = 0; i < frameMs.size(); ++i) cpuMs[i] = std::max(frameMs[i] - glMs[i], 0.0);
  double sumFrame = 0.0;
  for (double f : frameMs) sumFrame += f;
  // Frames over their total time, not the mean of per-frame rates: 600 frames in 5000 ms are 120
  // fps.
  const double fps = 1000.0 * static_cast<double>(frameMs.size()) / sumFrame;
  const double p99 = Percentile(frameMs, 0.99);
  double triangles = 0.0, drawCalls = 0.0;
  for (const engine::RenderStats& s : stats) {
    triangles += static_cast<double>(s.triangles);
    drawCalls += s.drawCalls;
  }
  const double n = static_cast<double>(stats.size());
  std::printf(
      "benchmark: Level%d of %s ridden by %s, %zu frames of %.4f s measured from frame %d of play, "
      "%.1f s in all, %dx%d %s on %s\n",
      options.rideLevel, std::string(game::EditionName(edition)).c_str(), scriptPath.c_str(), frameMs.size(), dt,
      kWarmUpFrames + 1, wall, options.width, options.height,
      platformOptions.mode == engine::PlatformMode::Window ? "window" : "offscreen",
      platform.GraphicsDescription().c_str());
  std::printf("figure benchmark_fps = %.1f fps\n", fps);
  std::printf("figure benchmark_p99_frame_ms = %.2f ms\n", p99);
  std::printf("figure benchmark_mean_frame_ms = %.2f ms\n", Mean(frameMs));
  std::printf("figure benchmark_cpu_frame_ms = %.2f ms\n", Mean(cpuMs));
  std::printf("figure benchmark_gl_frame_ms = %.2f ms\n", Mean(glMs));
  std::printf("figure benchmark_triangles = %.0f per frame\n", triangles / n);
  std::printf("figure benchmark_draw_calls = %.0f per frame\n", drawCalls / n);
  // Per pass: main-thread time in its GL calls, and its GPU time where timer queries exist.
  for (int p = 0; p < engine::kRenderPassCount; ++p) {
    double cpu = 0.0, gpu = 0.0;
    int gpuFrames = 0;
    for (const engine::RenderStats& s : stats) {
      cpu += s.passCpuMs[p];
      // GPU time is averaged only over the frames that carry it. With 590 timed frames out of 600,
      // the GPU sum is divided by 590 and the CPU sum by 600. A pass with no timed frames prints
      // no GPU line.
      if (s.gpuTimed) {
        gpu += s.passGpuMs[p];
        ++gpuFrames;
      }
    }
    const char* name = engine::RenderPassName(static_cast<engine::RenderPass>(p));
    std::printf("figure benchmark_pass_%s_cpu_ms = %.3f ms\n", name, cpu / n);
    if (gpuFrames > 0) std::printf("figure benchmark_pass_%s_gpu_ms = %.3f ms\n", name, gpu / gpuFrames);
  }
  // The drawn process's memory at the end of the ride: what a player's window holds.
  constexpr double kMb = 1024.0 * 1024.0;
  std::printf("figure benchmark_resident_mb = %.1f MB\n", ResidentBytes() / kMb);
  std::printf("figure benchmark_peak_resident_mb = %.1f MB\n", PeakResidentBytes() / kMb);
  std::printf("figure benchmark_private_mb = %.1f MB (not shared with other programs)\n", PrivateBytes() / kMb);
  // Above 1 is better here, while for the frame time below it is worse: 90 fps gives 1.50, and a
  // 99th percentile of 8.35 ms gives 0.50.
  std::printf("ratio benchmark_fps = %.2f vs the 60 fps goal\n", fps / 60.0);
  // A frame should never miss a 60 Hz refresh.
  std::printf("ratio benchmark_p99_frame_ms = %.2f vs the 16.7 ms goal\n", p99 / kFrameGoalMs);
  return 0;
}

}  // namespace ridgerun
