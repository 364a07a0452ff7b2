/*
 * Finds and publishes the vehicle's listener through the scene's services; an owner outside any
 * scene publishes nothing, silently.
 */
#include "game/vehicle/VehicleEvents.h"

namespace game {

VehicleEvents* VehicleEvents::Listener(const engine::Scene* scene) { return engine::FindService<VehicleEvents>(scene); }

void VehicleEvents::Listen(VehicleEvents& events, engine::Component& owner) {
  if (engine::Scene* scene = owner.GetScene()) scene->Services().Publish<VehicleEvents>(events, owner);
}

}  // namespace game
