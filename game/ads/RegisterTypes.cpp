// The component types of game/ads/, added to the registry when a program starts (the module
// order is in docs/architecture.md). A new component of this folder: RIDGERUN_DEFINE_COMPONENT
// in its .cpp, its header below, and one line in RegisterTypes.
#include "engine/scene/Reflect.h"
#include "game/ads/AdsManager.h"

namespace game::ads {

void RegisterTypes(engine::TypeRegistry& types) { types.Add<AdsManager>(); }

}  // namespace game::ads
