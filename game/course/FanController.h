#pragma once
// A fan's air stream: every physics step, each vehicle part (an object tagged "Player" with a
// rigid body of its own) inside the fan's trigger is pushed along the fan's own up axis by the
// continuous force up x `_Strength` x step length. The step length counts twice (once here, once
// when the force is integrated), so a body gains `_Strength` x step² / mass of speed per step:
// 0.004 m/s for 1 kg at the default 10 and a 0.02 s step. Untagged bodies are not pushed.

#include "engine/scene/Behaviour.h"

namespace game {

class FanController : public engine::Behaviour {
  RIDGERUN_COMPONENT(FanController, engine::Behaviour)

public:
  float _Strength = 10.f;

  static void Reflect(engine::TypeBuilder<FanController>& t);

protected:
  void OnTriggerStay(engine::Collider& other) override;
};

}  // namespace game
