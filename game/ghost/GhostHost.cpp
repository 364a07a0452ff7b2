/*
 * Keeps the host as a service of its scene, published through Listen and found through Current.
 */
#include "game/ghost/GhostHost.h"

namespace game {

GhostHost* GhostHost::Current(const engine::Scene* scene) { return engine::FindService<GhostHost>(scene); }

void GhostHost::Listen(GhostHost& host, engine::Component& owner) {
  // An owner that is in no scene publishes nothing.
  if (engine::Scene* scene = owner.GetScene()) scene->Services().Publish<GhostHost>(host, owner);
}

}  // namespace game
