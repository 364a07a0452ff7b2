#pragma once
// A flipper placeholder: it keeps a timer set to `_TimerMax` before its first frame and does
// nothing else (its physics step is empty); the paddle it sits on is scenery.

#include "engine/scene/Behaviour.h"

namespace game {

class FlipperController : public engine::Behaviour {
  RIDGERUN_COMPONENT(FlipperController, engine::Behaviour)

public:
  float _TimerMax = 3.f;

  float Timer() const { return _Timer; }

  static void Reflect(engine::TypeBuilder<FlipperController>& t);

protected:
  void Start() override { _Timer = _TimerMax; }
  void FixedUpdate() override {}

private:
  float _Timer = 0.f;
};

}  // namespace game
