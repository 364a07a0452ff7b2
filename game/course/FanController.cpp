/*
 * Pushes the rigid body found through a touching collider's object, once for each contact reported
 * by the trigger.
 */
#include "game/course/FanController.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace game {

void FanController::Reflect(engine::TypeBuilder<FanController>& t) { t.Field("_Strength", &FanController::_Strength); }

RIDGERUN_DEFINE_COMPONENT(FanController)

void FanController::OnTriggerStay(engine::Collider& other) {
  engine::GameObject& object = other.GetGameObject();
  if (!object.CompareTag("Player")) return;
  auto* body = object.GetComponent<engine::Rigidbody>();
  if (!body) return;
  // The axis is read at each contact, so a fan that has been turned blows its new way.
  body->AddForce(GetTransform().Up() * (_Strength * engine::Time::FixedDeltaTime()));
}

}  // namespace game
