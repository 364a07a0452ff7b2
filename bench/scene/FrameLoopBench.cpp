// The frame loop's cost per behaviour update, against a plain loop of virtual calls over the
// same objects.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "support/Bench.h"

namespace {

class Counter : public engine::Behaviour {
  RIDGERUN_COMPONENT(Counter, engine::Behaviour)

public:
  void Update() override { ++ticks; }
  long long ticks = 0;
};

RIDGERUN_DEFINE_COMPONENT(Counter)

constexpr int kBehaviours = 10000;
constexpr int kFrames = 400;
constexpr int kRounds = 7;

template <class F>
double BestNsPerUpdate(F&& frame) {
  double best = 1e30;
  for (int r = 0; r < kRounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) frame();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / (double(kFrames) * kBehaviours));
  }
  return best;
}

}  // namespace

namespace {

int RunBench(const std::vector<std::string>& /*args*/) {
  engine::TypeRegistry::Global().Add<Counter>();
  engine::Scene scene;
  scene.GetClock().fixedDeltaTime = 1000.f;  // no physics steps: measure the update phase
  std::vector<engine::Behaviour*> plain;
  for (int i = 0; i < kBehaviours; ++i) plain.push_back(&scene.CreateObject("o").AddComponent<Counter>());
  scene.RunFrame(0.f);  // Start everything

  const double loop = BestNsPerUpdate([&] { scene.RunFrame(1.0 / 60.0); });
  const double virt = BestNsPerUpdate([&] {
    for (engine::Behaviour* b : plain) b->Update();
  });
  // Keep the counters observable so the plain loop cannot be removed.
  long long sum = 0;
  for (engine::Behaviour* b : plain) sum += static_cast<Counter*>(b)->ticks;
  std::printf("updates %lld\n", sum);
  std::printf("figure frame_loop_update = %.2f ns/behaviour\n", loop);
  std::printf("figure virtual_call_update = %.2f ns/behaviour\n", virt);
  std::printf("ratio frame_loop_update = %.2f vs plain virtual-call loop\n", loop / virt);
  return 0;
}

}  // namespace

bench::Program bench::Define() { return {.run = RunBench}; }
