/*
 * Runs a countdown in Update, at whose end the body is stopped and put back in the pose that Awake
 * recorded.
 */
#include "game/course/ResetDynamicObject.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace game {

namespace {
// Below this squared length the recorded position counts as the zero vector.
constexpr float kZeroSqrLength = 9.99999944e-11f;
}  // namespace

void ResetDynamicObject::Reflect(engine::TypeBuilder<ResetDynamicObject>& t) {
  t.Field("_ResetTimer", &ResetDynamicObject::_ResetTimer);
}

RIDGERUN_DEFINE_COMPONENT(ResetDynamicObject)

void ResetDynamicObject::Awake() {
  _OriginalPosition = GetTransform().Position();
  _OriginalRotation = GetTransform().Rotation();
  _ResetTimerValue = _ResetTimer;
}

void ResetDynamicObject::Update() {
  _ResetTimerValue -= engine::Time::DeltaTime();
  if (_ResetTimerValue > 0.f) return;
  // Without this the body would go on from its start with the speed it had.
  if (auto* body = GetGameObject().GetComponent<engine::Rigidbody>()) {
    body->SetVelocity({0.f, 0.f, 0.f});
    body->SetAngularVelocity({0.f, 0.f, 0.f});
  }
  // A start 1 mm from the origin has squared length 1e-6 and is still restored.
  if (_OriginalPosition.SqrMagnitude() >= kZeroSqrLength)
    GetTransform().SetPositionAndRotation(_OriginalPosition, _OriginalRotation);
  // With a period of 5 s, a countdown that ends at -0.01 restarts at 5, not 4.99.
  _ResetTimerValue = _ResetTimer;
}

}  // namespace game
