#include "game/vehicle/BodyTrigger.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animation.h"
#include "engine/scene/GameObject.h"
#include "game/contract/CourseContract.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "game/vehicle/VehicleEvents.h"

namespace game {

RIDGERUN_DEFINE_COMPONENT(BodyTrigger)

bool BodyTrigger::finish = false;

void BodyTrigger::Reflect(engine::TypeBuilder<BodyTrigger>&) {}

void BodyTrigger::Awake() {
  finish = false;
  // The trigger sits inside its parent's collider: it must never report its own parent.
  engine::Transform* parent = GetTransform().Parent();
  const auto* own = GetGameObject().GetComponent<engine::Collider>();
  const auto* parentCollider = parent ? parent->GetGameObject().GetComponent<engine::Collider>() : nullptr;
  if (own && parentCollider)
    if (engine::PhysicsWorld* world = engine::PhysicsWorld::Of(*this)) world->IgnoreCollision(*own, *parentCollider);
}

void BodyTrigger::OnTriggerEnter(engine::Collider& other) {
  if (finish) return;
  engine::GameObject& touched = other.GetGameObject();
  Motorcycle_Controller* vehicle = Motorcycle_Controller::Instance.Get();

  if (touched.CompareTag(CourseContract::kFinishTag) && vehicle && !vehicle->crash) {
    finish = true;
    vehicle->isControllable = false;
    // The vehicle this trigger belongs to skids to a stop on a locked rear wheel.
    engine::GameObject& root = GetTransform().Root()->GetGameObject();
    if (auto* own = root.GetComponentInChildren<Motorcycle_Controller>())
      if (own->rearWheel) own->rearWheel->SetFreezeRotation(true);
    if (VehicleEvents* events = VehicleEvents::Listener()) events->Finished();
    return;
  }

  if (!touched.CompareTag(kUntagged) && !touched.CompareTag(kGroundTag)) return;
  // An animated obstacle freezes where it is.
  if (auto* animation = touched.GetComponent<engine::Animation>()) animation->Stop();
  if (vehicle && !vehicle->crash) {
    engine::Log::Info("vehicle", "Crashed with " + touched.Name());
    vehicle->Crashed();
  }
}

}  // namespace game
