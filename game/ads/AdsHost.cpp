/*
 * Publishes and finds the ads host through a scene's services; an owner without a scene publishes
 * nothing.
 */
#include "game/ads/AdsHost.h"

namespace game {

AdsHost* AdsHost::Current(const engine::Scene* scene) { return engine::FindService<AdsHost>(scene); }

void AdsHost::Serve(AdsHost& host, engine::Component& owner) {
  if (engine::Scene* scene = owner.GetScene()) scene->Services().Publish<AdsHost>(host, owner);
}

}  // namespace game
