/*
 * Reflects the two splash settings and counts the timer down for as long as it is above 0.
 */
#include "game/course/Splash.h"

#include "engine/scene/Time.h"

namespace game {

void Splash::Reflect(engine::TypeBuilder<Splash>& t) {
  t.Field("_Splash", &Splash::_Splash);
  t.Field("_PlayerLayer", &Splash::_PlayerLayer);
}

RIDGERUN_DEFINE_COMPONENT(Splash)

void Splash::Update() {
  if (_Timer > 0.f) _Timer -= engine::Time::DeltaTime();
}

}  // namespace game
