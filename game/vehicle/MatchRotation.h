#pragma once
// Copies another object's world rotation onto its own object every frame, after all per-frame
// updates. Without a target nothing happens.
//
// Content fields: _Target.

#include "engine/scene/Behaviour.h"
#include "engine/scene/Transform.h"

namespace game {

class MatchRotation : public engine::Behaviour {
  RIDGERUN_COMPONENT(MatchRotation, engine::Behaviour)

public:
  /// The object whose world rotation this object copies.
  engine::Ref<engine::Transform> _Target;

  MatchRotation() = default;

  static void Reflect(engine::TypeBuilder<MatchRotation>& t);

protected:
  void Start() override;
  void LateUpdate() override;

private:
  engine::Ref<engine::Transform> _Transform;
};

}  // namespace game
