/*
 * Releases the listed bodies on the first tagged entry, guarded by _HasTriggered, which nothing
 * here clears.
 */
#include "game/course/RigidbodyMoveOnTrigger.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace game {

void RigidbodyMoveOnTrigger::Reflect(engine::TypeBuilder<RigidbodyMoveOnTrigger>& t) {
  t.Field("_ObjectsToEnable", &RigidbodyMoveOnTrigger::_ObjectsToEnable);
  t.Field("_ForceToAdd", &RigidbodyMoveOnTrigger::_ForceToAdd);
}

RIDGERUN_DEFINE_COMPONENT(RigidbodyMoveOnTrigger)

void RigidbodyMoveOnTrigger::OnTriggerEnter(engine::Collider& other) {
  if (_HasTriggered || !other.GetGameObject().CompareTag("Player")) return;
  // Set before the loop, so the trigger is spent even if the list holds no live body.
  _HasTriggered = true;
  // Built once, as each body gets the same force; the default gives "(0.0, -0.1, 0.0)".
  const std::string force = "(" + engine::FormatFixed(_ForceToAdd.x, 1) + ", " + engine::FormatFixed(_ForceToAdd.y, 1) +
                            ", " + engine::FormatFixed(_ForceToAdd.z, 1) + ")";
  for (const engine::Ref<engine::Rigidbody>& ref : _ObjectsToEnable) {
    engine::Rigidbody* body = ref.Get();
    if (!body) continue;
    // Must come before AddForce, because a kinematic body does not respond to forces.
    body->SetIsKinematic(false);
    body->AddForce(_ForceToAdd);
    engine::Log::Info("course", "RigidbodyMoveOnTrigger " + body->GetGameObject().Name() + " with force " + force);
  }
}

}  // namespace game
