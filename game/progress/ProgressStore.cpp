/*
 * Picks a scene's store, asking the scene's services first and then falling back to the
 * program-wide one.
 */
#include "game/progress/ProgressStore.h"

#include "engine/scene/Scene.h"
#include "engine/store/Store.h"

namespace game {

engine::Store& ProgressStore(const engine::Scene* scene) {
  if (engine::Store* store = engine::FindService<engine::Store>(scene)) return *store;
  return engine::Store::Current();
}

}  // namespace game
