/*
 * Turns one clip round and plays it at once, without a delay.
 */
#include "game/course/AnimationReverser.h"

#include "engine/render/Animation.h"
#include "engine/scene/GameObject.h"

namespace game {

void AnimationReverser::Reflect(engine::TypeBuilder<AnimationReverser>& t) {
  t.Field("_ClipName", &AnimationReverser::_ClipName);
}

RIDGERUN_DEFINE_COMPONENT(AnimationReverser)

void AnimationReverser::Start() {
  auto* animation = GetGameObject().GetComponent<engine::Animation>();
  // A missing player and an unknown clip name both give null, and then nothing is changed.
  engine::AnimationState* state = animation ? animation->GetState(_ClipName) : nullptr;
  if (!state) return;
  state->speed = -1.f;
  // Starting at the end gives the negative speed the whole clip to run through.
  state->time = state->Length();
  animation->Play(_ClipName);
}

}  // namespace game
