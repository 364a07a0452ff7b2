/*
 * Adds the replay, the runs menu and its race button to the given registry.
 */
#include "engine/scene/Reflect.h"
#include "game/records/RunReplay.h"
#include "game/records/RunsMenu.h"

namespace game::records {

void RegisterTypes(engine::TypeRegistry& types) {
  types.Add<RunReplay>();
  types.Add<RunsMenu>();
  types.Add<RaceRunButton>();
}

}  // namespace game::records
