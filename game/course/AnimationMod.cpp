/*
 * Sets up one clip's speed and starting time, then plays it by name after a delay.
 */
#include "game/course/AnimationMod.h"

#include "engine/render/Animation.h"
#include "engine/scene/GameObject.h"

namespace game {

void AnimationMod::Reflect(engine::TypeBuilder<AnimationMod>& t) {
  t.Field("_ClipName", &AnimationMod::_ClipName);
  t.Field("_Reverse", &AnimationMod::_Reverse);
  t.Field("_Speed", &AnimationMod::_Speed);
  t.Field("_Delay", &AnimationMod::_Delay);
}

RIDGERUN_DEFINE_COMPONENT(AnimationMod)

void AnimationMod::Start() { StartRoutine(Delayed()); }

engine::Routine AnimationMod::Delayed() {
  engine::Ref<engine::Animation> animation = GetGameObject().GetComponent<engine::Animation>();
  if (animation) {
    animation->Stop();
    if (engine::AnimationState* state = animation->GetState(_ClipName)) {
      if (_Reverse) {
        state->speed = -_Speed;
        // A reversed clip has to begin at its end: with length 2 and `_Speed` 1.5 it starts at
        // time 2 and runs at -1.5.
        state->time = state->Length();
      } else {
        state->speed = _Speed;
      }
    }
  }
  co_await engine::WaitSeconds(_Delay);
  // The player may have gone during the wait, so the reference is tested again.
  if (animation) animation->Play(_ClipName);
}

}  // namespace game
