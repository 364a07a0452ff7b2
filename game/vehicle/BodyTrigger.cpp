/*
 * Ends a run on the first deciding contact: a finish stops the vehicle and tells the listener, a
 * ground or untagged contact crashes it. The finish flag lives among the scene's services, so the
 * scene's triggers share it, and the static `finish` merely forwards to the current scene. Awake
 * clears the flag before a new vehicle's contacts count.
 */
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

namespace {
// What a scene's body triggers share.
struct FinishState {
  bool reached = false;
};
}  // namespace

BodyTrigger::FinishFlag BodyTrigger::finish;

bool BodyTrigger::ReachedFinish(const engine::Scene* scene) {
  // A scene with no stored state reads as not finished.
  const FinishState* state = engine::FindService<FinishState>(scene);
  return state && state->reached;
}

void BodyTrigger::SetReachedFinish(engine::Scene* scene, bool reached) {
  if (scene) scene->Services().Own<FinishState>().reached = reached;
}

BodyTrigger::FinishFlag::operator bool() const { return ReachedFinish(engine::Scene::Current()); }

BodyTrigger::FinishFlag& BodyTrigger::FinishFlag::operator=(bool reached) {
  SetReachedFinish(engine::Scene::Current(), reached);
  return *this;
}

void BodyTrigger::Awake() {
  SetReachedFinish(GetScene(), false);
  // The trigger sits inside its parent's collider: it must never report its own parent.
  engine::Transform* parent = GetTransform().Parent();
  const auto* own = GetGameObject().GetComponent<engine::Collider>();
  const auto* parentCollider = parent ? parent->GetGameObject().GetComponent<engine::Collider>() : nullptr;
  if (own && parentCollider)
    if (engine::PhysicsWorld* world = engine::PhysicsWorld::Of(*this)) world->IgnoreCollision(*own, *parentCollider);
}

void BodyTrigger::OnTriggerEnter(engine::Collider& other) {
  // After the finish, ground contact during the skid can no longer crash the vehicle.
  if (ReachedFinish(GetScene())) return;
  engine::GameObject& touched = other.GetGameObject();
  Motorcycle_Controller* vehicle = Motorcycle_Controller::In(GetScene());

  // A crashed vehicle cannot finish: its contact falls through to the tag test below, which
  // ignores the finish tag.
  if (touched.CompareTag(CourseContract::kFinishTag) && vehicle && !vehicle->crash) {
    SetReachedFinish(GetScene(), true);
    vehicle->isControllable = false;
    // The vehicle this trigger belongs to skids to a stop on a locked rear wheel.
    engine::GameObject& root = GetTransform().Root()->GetGameObject();
    // Searched from this trigger's own root, while control was taken from the controller found
    // through the scene.
    if (auto* own = root.GetComponentInChildren<Motorcycle_Controller>())
      if (own->rearWheel) own->rearWheel->SetFreezeRotation(true);
    if (VehicleEvents* events = VehicleEvents::Listener(GetScene())) events->Finished();
    return;
  }

  if (!touched.CompareTag(kUntagged) && !touched.CompareTag(kGroundTag)) return;
  // An animated obstacle freezes where it is.
  if (auto* animation = touched.GetComponent<engine::Animation>()) animation->Stop();
  // Once the crash flag is set, further contacts still stop animations but report no second crash.
  if (vehicle && !vehicle->crash) {
    engine::Log::Info("vehicle", "Crashed with " + touched.Name());
    vehicle->Crashed();
  }
}

}  // namespace game
