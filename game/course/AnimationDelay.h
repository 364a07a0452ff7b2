#pragma once
// Holds back an object's animation: before its first frame every clip of the object's animation
// player stops, and after `_Delay` seconds of game time the player's default clip plays (so
// copies of one piece of scenery can start out of step). Deactivating or destroying the object
// ends the wait.

#include "engine/scene/Behaviour.h"

namespace game {

class AnimationDelay : public engine::Behaviour {
  RIDGERUN_COMPONENT(AnimationDelay, engine::Behaviour)

public:
  /// Seconds of game time before the default clip plays.
  float _Delay = 0.f;

  static void Reflect(engine::TypeBuilder<AnimationDelay>& t);

protected:
  void Start() override;

private:
  engine::Routine Delayed();
};

}  // namespace game
