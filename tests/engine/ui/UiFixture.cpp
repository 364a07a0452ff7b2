#include "UiFixture.h"

#include "engine/scene/Behaviour.h"
#include "support/TestTypes.h"

namespace engine::testing {

// Runs a queued call in its Update, so the call happens inside a frame's update phase.
class CallInUpdate : public Behaviour {
  RIDGERUN_COMPONENT(CallInUpdate, Behaviour)

public:
  std::function<void()> call;
  void Update() override {
    if (auto fn = std::exchange(call, nullptr)) fn();
  }
};
RIDGERUN_TEST_COMPONENT(CallInUpdate)

void UiTest::FrameDoing(std::function<void()> fn) {
  CallInUpdate* caller = canvas->GetGameObject().GetComponent<CallInUpdate>();
  if (!caller) caller = &canvas->GetGameObject().AddComponent<CallInUpdate>();
  caller->call = std::move(fn);
  scene.RunFrame(kFrame);
}

}  // namespace engine::testing
