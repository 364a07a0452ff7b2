// The component types of game/adservices/, added to the registry when a program starts (the
// module order is in docs/architecture.md). A new component of this folder:
// RIDGERUN_DEFINE_COMPONENT in its .cpp, its header below, and one line in RegisterTypes.
#include "engine/scene/Reflect.h"
#include "game/adservices/AdCard.h"

namespace game::adservices {

void RegisterTypes(engine::TypeRegistry& types) { types.Add<ads::AdCard>(); }

}  // namespace game::adservices
