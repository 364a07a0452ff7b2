/*
 * Ties a collider's settings and lifetime to its record in the physics world. Enabling registers
 * the collider and disabling unregisters it; in between, setters report changes through m_record.
 * Queries flush pending world changes before they read the record.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeFactory.h"
#include "engine/physics/WorldState.h"
#include "engine/scene/GameObject.h"

namespace engine {

RIDGERUN_DEFINE_COMPONENT(Collider)

void Collider::Reflect(TypeBuilder<Collider>& t) {
  t.Field("isTrigger", &Collider::m_isTrigger);
  t.Field("center", &Collider::m_center);
  t.Field("material", &Collider::m_material);
}

Collider::~Collider() {
  // Covers a collider destroyed while still registered, so the world keeps no record of a dead
  // object.
  if (m_record) m_world->State().Unregister(m_record);
}

void Collider::OnEnable() {
  m_world = PhysicsWorld::Of(*this);
  if (m_world && !m_record) m_record = m_world->State().Register(*this);
}

void Collider::OnDisable() {
  if (!m_record) return;
  detail::ColliderRecord* r = m_record;
  // Cleared before Unregister, so that code run from there sees this collider as already out of
  // the world.
  m_record = nullptr;
  m_world->State().Unregister(r);
}

void Collider::OnDestroy() {
  // m_world survives OnDisable, so ignore rules can still be dropped for a disabled collider.
  if (m_world) m_world->State().ForgetIgnores(*this);
}

void Collider::ShapeChanged() {
  if (m_record) m_world->State().ColliderChanged(m_record);
}

void Collider::SetIsTrigger(bool trigger) {
  if (trigger == m_isTrigger) return;
  m_isTrigger = trigger;
  ShapeChanged();
}

void Collider::SetCenter(Vector3 local) {
  if (!local.IsFinite()) {
    Log::Warning("physics",
                 std::string(GetType().name) + " on " + GetGameObject().Path() + ": center is not finite; ignored");
    return;
  }
  if (local == m_center) return;
  m_center = local;
  ShapeChanged();
}

void Collider::SetMaterial(const PhysicsMaterial& material) {
  PhysicsMaterial m = material;
  // Bad values are repaired, not refused: friction -0.2 becomes 0, bounciness 1.5 becomes 1, and
  // NaN friction becomes 0.6.
  m.friction = std::isfinite(m.friction) ? std::max(m.friction, 0.f) : 0.6f;
  m.bounciness = std::isfinite(m.bounciness) ? std::clamp(m.bounciness, 0.f, 1.f) : 0.f;
  if (m == m_material) return;
  m_material = m;
  ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
  if (!m_record) return nullptr;
  m_world->State().Flush();
  // Tested again because Flush may have changed the record or its owner.
  return m_record && m_record->owner && m_record->owner->live ? m_record->owner->body : nullptr;
}

void Collider::GetBounds(Vector3& min, Vector3& max) const {
  // Set first, so the early returns below leave both corners at the object's position.
  min = max = GetTransform().Position();
  if (!m_record || !m_record->shape) return;
  m_world->State().Flush();
  if (!m_record || !m_record->shape) return;
  btVector3 lo, hi;
  m_record->shape->getAabb(detail::ColliderWorldFrame(*this), lo, hi);
  min = detail::FromBt(lo);
  max = detail::FromBt(hi);
}

}  // namespace engine
