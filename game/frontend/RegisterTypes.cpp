// The component types of game/frontend/, added to the registry when a program starts (the module
// order is in docs/architecture.md). A new component of this folder: RIDGERUN_DEFINE_COMPONENT
// in its .cpp, its header below, and one line in RegisterTypes.
#include "engine/scene/Reflect.h"
#include "game/frontend/LoadingScreen.h"
#include "game/frontend/MoreGamesButton.h"
#include "game/frontend/TextFader.h"

namespace game::frontend {

void RegisterTypes(engine::TypeRegistry& types) {
  types.Add<LoadingScreen>();
  types.Add<TextFader>();
  types.Add<MoreGamesButton>();
}

}  // namespace game::frontend
