/*
 * Defines the component and makes the timer's start value a reflected field.
 */
#include "game/course/FlipperController.h"

namespace game {

void FlipperController::Reflect(engine::TypeBuilder<FlipperController>& t) {
  t.Field("_TimerMax", &FlipperController::_TimerMax);
}

RIDGERUN_DEFINE_COMPONENT(FlipperController)

}  // namespace game
