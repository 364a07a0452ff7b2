// The component types of game/camera/, added to the registry when a program starts (the module
// order is in docs/architecture.md). A new component of this folder: RIDGERUN_DEFINE_COMPONENT
// in its .cpp, its header below, and one line in RegisterTypes.
#include "engine/scene/Reflect.h"
#include "game/camera/CameraController.h"
#include "game/camera/CameraShake.h"
#include "game/camera/SightFader.h"
#include "game/camera/StartController.h"

namespace game::camera {

void RegisterTypes(engine::TypeRegistry& types) {
  types.Add<CameraController>();
  types.Add<CameraShake>();
  types.Add<SightFader>();
  types.Add<StartController>();
}

}  // namespace game::camera
