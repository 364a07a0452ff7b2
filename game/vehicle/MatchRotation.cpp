/*
 * Keeps a reference to its own transform from Start, then copies the target's world rotation onto
 * it in LateUpdate if both exist.
 */
#include "game/vehicle/MatchRotation.h"

namespace game {

RIDGERUN_DEFINE_COMPONENT(MatchRotation)

void MatchRotation::Reflect(engine::TypeBuilder<MatchRotation>& t) { t.Field("_Target", &MatchRotation::_Target); }

void MatchRotation::Start() { _Transform = &GetTransform(); }

void MatchRotation::LateUpdate() {
  if (_Target && _Transform) _Transform->SetRotation(_Target->Rotation());
}

}  // namespace game
