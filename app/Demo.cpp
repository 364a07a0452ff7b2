#include "app/Demo.h"

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace ridgerun {
namespace {

// Turns its object and says so every second, to show the frame loop and routines at work.
class DemoSpinner : public engine::Behaviour {
  RIDGERUN_COMPONENT(DemoSpinner, engine::Behaviour)

public:
  float degreesPerSecond = 90.f;
  void Start() override { StartRoutine(Announce()); }
  void Update() override { GetTransform().Rotate({0.f, degreesPerSecond * engine::Time::DeltaTime(), 0.f}); }
  engine::Routine Announce() {
    for (int second = 1;; ++second) {
      co_await engine::WaitSeconds(1.f);
      engine::Log::Info("demo: " + std::to_string(second) + " s, heading " +
                        std::to_string(static_cast<int>(GetTransform().EulerAngles().y)) + " degrees");
    }
  }
  static void Reflect(engine::TypeBuilder<DemoSpinner>& t) { t.Field("degreesPerSecond", &DemoSpinner::degreesPerSecond); }
};

RIDGERUN_REGISTER_COMPONENT(DemoSpinner)

}  // namespace

void BuildDemo(engine::Scene& scene) { scene.CreateObject("Spinner").AddComponent<DemoSpinner>(); }

}  // namespace ridgerun
