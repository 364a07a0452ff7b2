// The component types of game/flow/, added to the registry when a program starts (the module
// order is in docs/architecture.md). A new component of this folder: RIDGERUN_DEFINE_COMPONENT
// in its .cpp, its header below, and one line in RegisterTypes.
#include "engine/scene/Reflect.h"
#include "game/flow/KeysHint.h"
#include "game/flow/LevelButtonScript.h"
#include "game/flow/LevelSelectButtonPress.h"
#include "game/flow/MedalBadges.h"
#include "game/flow/MenuManager.h"
#include "game/flow/MenuNavigation.h"
#include "game/flow/ParTimes.h"
#include "game/flow/SettingsScreen.h"
#include "game/flow/TitleShow.h"
#include "game/flow/TouchButtons.h"

namespace game::flow {

void RegisterTypes(engine::TypeRegistry& types) {
  types.Add<MenuManager>();
  types.Add<LevelButtonScript>();
  types.Add<LevelSelectButtonPress>();
  types.Add<ParTimes>();
  types.Add<FinishMedal>();
  types.Add<LevelButtonMedal>();
  types.Add<SettingsScreen>();
  types.Add<MenuNavigation>();
  types.Add<TouchButtons>();
  types.Add<TitleShow>();
  types.Add<KeysLabel>();
}

}  // namespace game::flow
