// The component types of game/course/, added to the registry when a program starts (the module
// order is in docs/architecture.md). A new component of this folder: RIDGERUN_DEFINE_COMPONENT
// in its .cpp, its header below, and one line in RegisterTypes.
#include "engine/scene/Reflect.h"
#include "game/course/ActivateOnTrigger.h"
#include "game/course/AnimationDelay.h"
#include "game/course/AnimationMod.h"
#include "game/course/AnimationReverser.h"
#include "game/course/Booster.h"
#include "game/course/CheckPointController.h"
#include "game/course/ConveyorController.h"
#include "game/course/FanController.h"
#include "game/course/FinishBurst.h"
#include "game/course/FlipperController.h"
#include "game/course/MineController.h"
#include "game/course/MoodSetter.h"
#include "game/course/PlaySoundOnCollision.h"
#include "game/course/ResetDynamicObject.h"
#include "game/course/RigidbodyMoveOnTrigger.h"
#include "game/course/RotateRect.h"
#include "game/course/Scenery.h"
#include "game/course/Splash.h"
#include "game/course/ToggleOnOff.h"

namespace game::course {

void RegisterTypes(engine::TypeRegistry& types) {
  types.Add<CheckPointController>();
  types.Add<ConveyorController>();
  types.Add<FanController>();
  types.Add<MineController>();
  types.Add<Booster>();
  types.Add<ToggleOnOff>();
  types.Add<FlipperController>();
  types.Add<Splash>();
  types.Add<RigidbodyMoveOnTrigger>();
  types.Add<ActivateOnTrigger>();
  types.Add<ResetDynamicObject>();
  types.Add<PlaySoundOnCollision>();
  types.Add<AnimationDelay>();
  types.Add<AnimationMod>();
  types.Add<AnimationReverser>();
  types.Add<RotateRect>();
  types.Add<MoodSetter>();
  types.Add<Scenery>();
  types.Add<FinishBurst>();
}

}  // namespace game::course
