/*
 * Scrolls a belt's texture each frame and carries the bodies resting on it along each physics
 * step. The two motions have separate rates, `uvAnimationRate` and `speed`, so they match only if
 * the content sets them to.
 */
#include "game/course/ConveyorController.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace game {

void ConveyorController::Reflect(engine::TypeBuilder<ConveyorController>& t) {
  t.Field("materialIndex", &ConveyorController::materialIndex);
  t.Field("uvAnimationRate", &ConveyorController::uvAnimationRate);
  t.Field("textureName", &ConveyorController::textureName);
  t.Field("speed", &ConveyorController::speed);
}

RIDGERUN_DEFINE_COMPONENT(ConveyorController)

void ConveyorController::LateUpdate() {
  // Advanced before the renderer is checked, so the offset keeps running while the belt is not
  // drawn.
  uvOffset = uvOffset + uvAnimationRate * engine::Time::DeltaTime();
  auto* renderer = GetGameObject().GetComponent<engine::MeshRenderer>();
  if (!renderer || !renderer->Enabled()) return;
  if (engine::Material* material = renderer->GetMaterial(materialIndex))
    material->SetTextureOffset(textureName, uvOffset);
}

void ConveyorController::OnCollisionStay(const engine::Collision& collision) {
  // The distance for one physics step: a speed of 2 with a step of 0.02 s gives 0.04 along the
  // belt's right axis.
  const engine::Vector3 along = GetTransform().Right() * (engine::Time::FixedDeltaTime() * speed);
  for (const engine::ContactPoint& contact : collision.contacts) {
    if (!contact.otherCollider) continue;
    engine::GameObject& other = contact.otherCollider->GetGameObject();
    // Looked up on the collider's own object only; a collider whose body is on a parent is not
    // carried.
    auto* body = other.GetComponent<engine::Rigidbody>();
    if (!body) continue;
    body->MovePosition(other.GetTransform().Position() + along);
  }
}

}  // namespace game
