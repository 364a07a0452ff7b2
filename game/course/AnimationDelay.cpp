/*
 * Start launches a routine that stops the animation, waits and then plays it.
 */
#include "game/course/AnimationDelay.h"

#include "engine/render/Animation.h"
#include "engine/scene/GameObject.h"

namespace game {

void AnimationDelay::Reflect(engine::TypeBuilder<AnimationDelay>& t) { t.Field("_Delay", &AnimationDelay::_Delay); }

RIDGERUN_DEFINE_COMPONENT(AnimationDelay)

void AnimationDelay::Start() { StartRoutine(Delayed()); }

engine::Routine AnimationDelay::Delayed() {
  engine::Ref<engine::Animation> animation = GetGameObject().GetComponent<engine::Animation>();
  if (animation) animation->Stop();
  co_await engine::WaitSeconds(_Delay);
  // Tested again because the animation may have been destroyed during the wait, which empties the
  // reference.
  if (animation) animation->Play();
}

}  // namespace game
