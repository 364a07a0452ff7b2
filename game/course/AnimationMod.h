#pragma once
// Plays one clip of the object's animation player at another speed, or backwards, after a delay:
// before its first frame every clip stops, the clip named `_ClipName` gets the speed `_Speed`
// (with `_Reverse`: -`_Speed`, and its time set to its length, so that it runs from its end to
// its start), and after `_Delay` seconds of game time it plays. A name that names no clip plays
// nothing. Deactivating or destroying the object ends the wait.

#include <string>

#include "engine/scene/Behaviour.h"

namespace game {

class AnimationMod : public engine::Behaviour {
  RIDGERUN_COMPONENT(AnimationMod, engine::Behaviour)

public:
  std::string _ClipName;
  bool _Reverse = false;
  /// Playback speed factor.
  float _Speed = 1.f;
  /// Seconds of game time before the clip plays.
  float _Delay = 0.f;

  static void Reflect(engine::TypeBuilder<AnimationMod>& t);

protected:
  void Start() override;

private:
  engine::Routine Delayed();
};

}  // namespace game
