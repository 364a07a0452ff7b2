#pragma once
// Plays one clip of the object's animation player backwards from the start: before its first
// frame the clip named `_ClipName` gets the speed -1 and its time set to its length, and plays.
// A name that names no clip plays nothing.

#include <string>

#include "engine/scene/Behaviour.h"

namespace game {

class AnimationReverser : public engine::Behaviour {
  RIDGERUN_COMPONENT(AnimationReverser, engine::Behaviour)

public:
  std::string _ClipName;

  static void Reflect(engine::TypeBuilder<AnimationReverser>& t);

protected:
  void Start() override;
};

}  // namespace game
