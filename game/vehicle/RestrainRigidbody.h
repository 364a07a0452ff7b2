#pragma once
// Keeps a rigid body from spinning about chosen axes of its own object: every physics step the
// body's spin is taken in the object's local axes, the components marked in `_Axis` (any
// non-zero value, either sign) are set to 0, and the rest is written back in world axes.
//
// Content fields: _Axis.

#include "engine/core/Vector.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Transform.h"

namespace game {

class RestrainRigidbody : public engine::Behaviour {
  RIDGERUN_COMPONENT(RestrainRigidbody, engine::Behaviour)

public:
  /// Each non-zero component marks a local axis (x, y, z) about which the body must not spin.
  engine::Vector3 _Axis;

  RestrainRigidbody() = default;

  static void Reflect(engine::TypeBuilder<RestrainRigidbody>& t);

protected:
  void Start() override;
  void FixedUpdate() override;

private:
  engine::Ref<engine::Rigidbody> _Rigidbody;
  engine::Ref<engine::Transform> _Transform;
};

}  // namespace game
