// Frames per second of a busy race view at 1280 x 720 on Mesa's software renderer with two
// threads (LP_NUM_THREADS=2): about 20,000 triangles, sun shadows, 200 particles and a screen
// full of interface. Also the CPU time per frame spent outside the GL driver (the engine's own
// frame: behaviours, animation, particles, culling, sorting and batching), and both against the
// peer: an empty frame that only clears and swaps.
//
// Frames per second is presentation throughput: frames are swapped one after another as the
// game does, and the driver may draw one frame while the next is being built; the time is taken
// to the end of the last frame (glFinish once at the end). The latency of one frame drawn alone
// (glFinish after every frame) is printed too.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <epoxy/gl.h>
#include <vector>

#include "app/DemoScene.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/Bench.h"

namespace {

using clock_type = std::chrono::steady_clock;

struct Result {
  double frameMs = 0.0;      // wall time per presented frame
  double serialMs = 0.0;     // wall time per frame when each is finished before the next
  double outsideGlMs = 0.0;  // of which the engine's own CPU work
  double prepareMs = 0.0;
  long long triangles = 0;
  long long shadowTriangles = 0;
  int particles = 0;
  int quads = 0;
  int draws = 0;
};

Result Measure(engine::Scene& scene, engine::Platform& platform, double seconds) {
  constexpr float kDt = 1.f / 60.f;
  for (int i = 0; i < 20; ++i) {  // warm up: shaders, uploads, particle counts
    scene.RunFrame(kDt);
    platform.Present();
  }
  glFinish();
  Result r;
  auto frame = [&](bool finish, double& outside, double& prepare) {
    const auto t0 = clock_type::now();
    platform.PumpEvents(scene.Input());
    scene.RunFrame(kDt);
    const auto t1 = clock_type::now();
    platform.Present();
    if (finish) glFinish();
    const engine::RenderStats& s = scene.GetSystem<engine::Renderer>()->Stats();
    outside += std::chrono::duration<double, std::milli>(t1 - t0).count() - s.submitMs;
    prepare += s.prepareMs;
    r.triangles = s.triangles;
    r.shadowTriangles = s.shadowTriangles;
    r.particles = s.particles;
    r.quads = s.overlayQuads;
    r.draws = s.drawCalls;
  };
  // Presented frames, one after another.
  int frames = 0;
  double outside = 0.0, prepare = 0.0;
  auto start = clock_type::now();
  while (std::chrono::duration<double>(clock_type::now() - start).count() < seconds || frames < 30) {
    frame(false, outside, prepare);
    ++frames;
  }
  glFinish();
  r.frameMs = std::chrono::duration<double, std::milli>(clock_type::now() - start).count() / frames;
  r.outsideGlMs = outside / frames;
  r.prepareMs = prepare / frames;
  // Each frame finished before the next.
  int serial = 0;
  double unused = 0.0, unused2 = 0.0;
  start = clock_type::now();
  while (std::chrono::duration<double>(clock_type::now() - start).count() < seconds / 2 || serial < 15) {
    frame(true, unused, unused2);
    ++serial;
  }
  r.serialMs = std::chrono::duration<double, std::milli>(clock_type::now() - start).count() / serial;
  return r;
}

}  // namespace

namespace {

int RunBench(const std::vector<std::string>& /*args*/) {
  // Must be set before the driver loads.
  setenv("LP_NUM_THREADS", "2", 1);
  engine::Log::SetStderr(false);
  engine::Platform platform;
  engine::PlatformOptions options;
  options.mode = engine::PlatformMode::Offscreen;
  options.width = 1280;
  options.height = 720;
  std::string error;
  if (!platform.Open(options, error)) {
    std::fprintf(stderr, "bench_render: %s\n", error.c_str());
    return 1;
  }
  std::printf("renderer: %s\n", platform.GraphicsDescription().c_str());

  Result empty;
  {
    engine::Scene scene;
    engine::GameObject& cam = scene.CreateObject("Main Camera");
    cam.AddComponent<engine::Camera>().clear = engine::CameraClear::SolidColor;
    empty = Measure(scene, platform, 2.0);
  }
  Result busy;
  {
    engine::Scene scene;
    ridgerun::DemoSceneOptions demo;
    demo.benchmarkLoad = true;
    ridgerun::BuildDemoScene(scene, demo);
    busy = Measure(scene, platform, 6.0);
  }
  std::printf(
      "scene: %lld triangles in view (+%lld into the shadow map), %d particles, %d interface quads, %d draw calls\n",
      busy.triangles - busy.shadowTriangles, busy.shadowTriangles, busy.particles, busy.quads, busy.draws);
  std::printf("figure render_fps_1280x720_llvmpipe_2_threads = %.1f fps\n", 1000.0 / busy.frameMs);
  std::printf("figure render_frame_time = %.2f ms\n", busy.frameMs);
  std::printf("figure render_frame_latency_alone = %.2f ms\n", busy.serialMs);
  std::printf("figure render_cpu_outside_gl = %.2f ms\n", busy.outsideGlMs);
  std::printf("figure render_prepare_cpu = %.2f ms\n", busy.prepareMs);
  // The peer is drawn alone (finished) too: an empty frame's clear is otherwise skipped by the driver.
  std::printf("figure empty_frame_fps = %.1f fps\n", 1000.0 / empty.serialMs);
  std::printf("ratio render_frame_time = %.2f vs empty clear-and-swap frame\n", busy.frameMs / empty.serialMs);
  std::printf("ratio render_cpu_outside_gl = %.3f vs render frame time\n", busy.outsideGlMs / busy.frameMs);
  std::printf("ratio render_fps = %.2f vs the 60 fps goal\n", 1000.0 / busy.frameMs / 60.0);
  return 0;
}

}  // namespace

bench::Program bench::Define() { return {.run = RunBench}; }
