/*
 * Start looks up the body and the transform once, and each FixedUpdate then strips the marked
 * local components from the body's angular velocity.
 */
#include "game/vehicle/RestrainRigidbody.h"

#include "engine/scene/GameObject.h"

namespace game {

RIDGERUN_DEFINE_COMPONENT(RestrainRigidbody)

void RestrainRigidbody::Reflect(engine::TypeBuilder<RestrainRigidbody>& t) {
  t.Field("_Axis", &RestrainRigidbody::_Axis);
}

void RestrainRigidbody::Start() {
  _Rigidbody = GetGameObject().GetComponent<engine::Rigidbody>();
  _Transform = &GetTransform();
}

void RestrainRigidbody::FixedUpdate() {
  if (!_Rigidbody || !_Transform) return;
  engine::Vector3 spin = _Transform->InverseTransformDirection(_Rigidbody->AngularVelocity());
  // With _Axis (0, 0, -1), a local spin of (1, 2, 3) becomes (1, 2, 0).
  if (_Axis.x != 0.f) spin.x = 0.f;
  if (_Axis.y != 0.f) spin.y = 0.f;
  if (_Axis.z != 0.f) spin.z = 0.f;
  _Rigidbody->SetAngularVelocity(_Transform->TransformDirection(spin));
}

}  // namespace game
