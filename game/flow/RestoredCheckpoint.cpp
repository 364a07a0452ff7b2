/*
 * Casts an object's components in order, so a class is found by implementing the interface,
 * whatever its name.
 */
#include "game/flow/RestoredCheckpoint.h"

#include "engine/scene/GameObject.h"

namespace game {

RestoredCheckpoint* RestoredCheckpoint::On(engine::GameObject& object) {
  for (const auto& component : object.Components())
    if (auto* checkpoint = dynamic_cast<RestoredCheckpoint*>(component.get())) return checkpoint;
  return nullptr;
}

}  // namespace game
