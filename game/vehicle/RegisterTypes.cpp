// The component types of game/vehicle/, added to the registry when a program starts (the module
// order is in docs/architecture.md). A new component of this folder: RIDGERUN_DEFINE_COMPONENT
// in its .cpp, its header below, and one line in RegisterTypes.
#include "engine/scene/Reflect.h"
#include "game/vehicle/BodyTrigger.h"
#include "game/vehicle/DrawnParts.h"
#include "game/vehicle/ImpactSound.h"
#include "game/vehicle/MatchRotation.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "game/vehicle/RestrainRigidbody.h"
#include "game/vehicle/SendCollisionToParent.h"
#include "game/vehicle/WheelDust.h"

namespace game::vehicle {

void RegisterTypes(engine::TypeRegistry& types) {
  types.Add<BodyTrigger>();
  types.Add<DrawnParts>();
  types.Add<ImpactSound>();
  types.Add<MatchRotation>();
  types.Add<Motorcycle_Controller>();
  types.Add<RestrainRigidbody>();
  types.Add<SendCollisionToParent>();
  types.Add<WheelDust>();
}

}  // namespace game::vehicle
