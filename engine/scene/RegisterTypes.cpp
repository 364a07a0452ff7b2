// The component types of engine/scene/, added to the registry when a program starts (the module
// order is in docs/architecture.md). A new component of this folder: RIDGERUN_DEFINE_COMPONENT
// in its .cpp, its header below, and one line in RegisterTypes.
#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine::scene {

void RegisterTypes(engine::TypeRegistry& types) {
  types.Add<Behaviour>();
  types.Add<Transform>();
}

}  // namespace engine::scene
