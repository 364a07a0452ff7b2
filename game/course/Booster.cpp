/*
 * Passes a boost from the pad to the vehicle whose part enters, keeping no state between entries.
 */
#include "game/course/Booster.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {

void Booster::Reflect(engine::TypeBuilder<Booster>& t) { t.Field("_Amount", &Booster::_Amount); }

RIDGERUN_DEFINE_COMPONENT(Booster)

void Booster::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& object = other.GetGameObject();
  if (!object.CompareTag("Player")) return;
  auto* vehicle = object.GetComponentInParent<Motorcycle_Controller>();
  // A tagged object with no controller on itself or above it is ignored, and nothing is logged.
  if (!vehicle) return;
  vehicle->Boost(_Amount);
  engine::Log::Info("course", "boost");
}

}  // namespace game
