// The component types of game/ghost/, added to the registry when a program starts (the module
// order is in docs/architecture.md). A new component of this folder: RIDGERUN_DEFINE_COMPONENT
// in its .cpp, its header below, and one line in RegisterTypes.
#include "engine/scene/Reflect.h"
#include "game/ghost/PlayButton.h"
#include "game/ghost/Recorder.h"

namespace game::ghost {

void RegisterTypes(engine::TypeRegistry& types) {
  types.Add<PlayButton>();
  types.Add<Recorder>();
}

}  // namespace game::ghost
