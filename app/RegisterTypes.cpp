// The component types of app/ (the demo's), added to the registry after every engine and game
// module's (docs/architecture.md).
#include "app/DemoScene.h"
#include "engine/scene/Reflect.h"

namespace app {

void RegisterTypes(engine::TypeRegistry& types) { ridgerun::RegisterDemoTypes(types); }

}  // namespace app
