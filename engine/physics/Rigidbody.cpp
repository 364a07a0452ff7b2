/*
 * Passes settings, velocities, moves and forces from game code to a Bullet body held in a record
 * of the world state. Setters store into content fields and, where the Bullet body depends on the
 * value, report the change, which the world applies at its next flush. State reads and forces go
 * through Live, which runs that flush first and gives null while the body is not simulated; reads
 * then fall back on stored fields or the Transform. Continuous forces and move requests wait in
 * fields until BeforeStep uses them up, while impulses and velocity changes reach Bullet at once.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WorldState.h"
#include "engine/scene/GameObject.h"

namespace engine {

RIDGERUN_DEFINE_COMPONENT(Rigidbody)

namespace {

// Returns false so that a check can end in it: a bad value is logged and refused in one
// expression.
bool Refuse(const Rigidbody& body, const char* what, const std::string& value, const char* rule) {
  Log::Warning("physics",
               "Rigidbody on " + body.GetGameObject().Path() + ": " + what + " " + value + " " + rule + "; ignored");
  return false;
}

}  // namespace

// A value that is not finite usually comes from game code computing it anew every step (a force
// from a NaN): the first is said, later ones of the same kind on the same body are only ignored.
bool Rigidbody::FiniteOrRefuse(const char* what, Vector3 v) const {
  if (v.IsFinite()) return true;
  // Compares addresses, not text, and the list keeps the pointers, so `what` must be a string
  // literal or something else that outlives the body.
  if (std::find(m_toldNotFinite.begin(), m_toldNotFinite.end(), what) != m_toldNotFinite.end()) return false;
  m_toldNotFinite.push_back(what);
  return Refuse(*this, what, "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")",
                "is not finite (said once for this body)");
}

namespace {

bool AtLeastZero(const Rigidbody& body, const char* what, float v) {
  return Rigidbody::ValidRate(v) || Refuse(body, what, std::to_string(v), Rigidbody::kRateRule);
}

}  // namespace

bool Rigidbody::ValidMass(const float& kg) { return std::isfinite(kg) && kg >= 1e-6f && kg <= 1e9f; }
// The comparison alone would turn away NaN but let infinity through.
bool Rigidbody::ValidRate(const float& value) { return std::isfinite(value) && value >= 0.f; }
bool Rigidbody::ValidPoint(const Vector3& local) { return local.IsFinite(); }

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::m_mass, FieldRule<float>{&ValidMass, kMassRule});
  t.Field("drag", &Rigidbody::m_drag, FieldRule<float>{&ValidRate, kRateRule});
  t.Field("angularDrag", &Rigidbody::m_angularDrag, FieldRule<float>{&ValidRate, kRateRule});
  t.Field("useGravity", &Rigidbody::m_useGravity);
  t.Field("isKinematic", &Rigidbody::m_isKinematic);
  // Stored apart from the constraint bits, so content may set one without the other;
  // WorldState::Register merges the flag into the bits.
  t.Field("freezeRotation", &Rigidbody::m_freezeRotation);
  t.Field("constraints", &Rigidbody::m_constraints);
  t.Field("maxAngularVelocity", &Rigidbody::m_maxAngularVelocity, FieldRule<float>{&ValidRate, kRateRule});
  t.Field("canSleep", &Rigidbody::m_canSleep);
  t.Field("interpolation", &Rigidbody::m_interpolation);
  t.Field("collisionDetectionMode", &Rigidbody::m_collisionDetectionMode);
  t.Field("automaticCenterOfMass", &Rigidbody::m_automaticCenterOfMass);
  t.Field("centerOfMass", &Rigidbody::m_centerOfMass, FieldRule<Vector3>{&ValidPoint, kPointRule});
  t.Field("automaticInertiaTensor", &Rigidbody::m_automaticInertiaTensor);
  // Carries no rule here: WorldState::Register checks it when automaticInertiaTensor is off, and
  // falls back to the colliders' values with a warning.
  t.Field("inertiaTensor", &Rigidbody::m_inertiaTensor);
}

Rigidbody::~Rigidbody() {
  // Unregister writes the last velocities into this object and clears the record's pointer to it,
  // so it has to run while the members still exist.
  if (m_record) m_world->State().Unregister(m_record);
}

void Rigidbody::OnEnable() {
  m_world = PhysicsWorld::Of(*this);
  // Registering only marks the world's structure as changed; the Bullet body is built at the next
  // flush, from the fields as they are then.
  if (m_world && !m_record) m_record = m_world->State().Register(*this);
}

void Rigidbody::OnDisable() {
  if (!m_record) return;
  // Copies the Bullet velocities into m_velocity and m_angularVelocity, from which the body built
  // after a later OnEnable starts.
  m_world->State().Unregister(m_record);
  m_record = nullptr;
}

// A structural change rebuilds the Bullet body with its shape and mass frame; otherwise the
// settings are queued and applied to the existing one. Without a record there is nothing to tell,
// as the fields are read when the body is built.
void Rigidbody::Changed(bool structural) {
  if (m_record) m_world->State().BodyChanged(m_record, structural);
}

detail::BodyRecord* Rigidbody::Live() const {
  if (!m_record) return nullptr;
  // Sync also teleports the body if its Transform has moved since the last sync, so even a const
  // read can change the simulation.
  m_world->State().Sync(m_record);
  return m_record && m_record->live && m_record->rb && m_record->inWorld ? m_record : nullptr;
}

// ---- settings ----

void Rigidbody::SetMass(float kg) {
  if (!ValidMass(kg)) {
    Refuse(*this, "mass", std::to_string(kg), kMassRule);
    return;
  }
  // An unchanged value stops here because applying settings wakes a sleeping body.
  if (kg == m_mass) return;
  m_mass = kg;
  // A set tensor is kept per kilogram, so a new mass needs the rebuild that divides it again. With
  // moments of 2 at 1 kg, going to 4 kg gives 0.5 per kg and still 2 in total; without the rebuild
  // it would become 8. Automatic inertia simply scales with the mass.
  Changed(!m_automaticInertiaTensor);
}

void Rigidbody::SetDrag(float perSecond) {
  if (!AtLeastZero(*this, "drag", perSecond) || perSecond == m_drag) return;
  m_drag = perSecond;
  // The flush resets dampingStep, so the next step converts the drag for its own length: drag 1
  // with a step of 0.02 s divides the velocity by 1.02.
  Changed(false);
}

void Rigidbody::SetAngularDrag(float perSecond) {
  if (!AtLeastZero(*this, "angularDrag", perSecond) || perSecond == m_angularDrag) return;
  m_angularDrag = perSecond;
  Changed(false);
}

void Rigidbody::SetUseGravity(bool on) {
  if (on == m_useGravity) return;
  m_useGravity = on;
  Changed(false);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic == m_isKinematic) return;
  m_isKinematic = kinematic;
  // The rebuild gives a kinematic body mass 0 and no velocity, and decides whether triangle meshes
  // may be part of the shape.
  Changed(true);
}

RigidbodyConstraints Rigidbody::Constraints() const {
  return m_freezeRotation ? m_constraints | RigidbodyConstraints::FreezeRotation : m_constraints;
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  const RigidbodyConstraints c = freeze ? m_constraints | RigidbodyConstraints::FreezeRotation
                                        : m_constraints & ~RigidbodyConstraints::FreezeRotation;
  // Both are compared because releasing also clears a single frozen rotation axis, which changes
  // the bits while the flag was already false.
  if (c == m_constraints && freeze == m_freezeRotation) return;
  m_constraints = c;
  m_freezeRotation = freeze;
  Changed(false);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  const RigidbodyConstraints c = constraints & RigidbodyConstraints::FreezeAll;
  // The flag follows the bits: with two of the three rotation axes frozen it stays false.
  const bool freeze = HasAll(c, RigidbodyConstraints::FreezeRotation);
  if (c == m_constraints && freeze == m_freezeRotation) return;
  m_constraints = c;
  m_freezeRotation = freeze;
  Changed(false);
}

void Rigidbody::SetMaxAngularVelocity(float radPerSec) {
  if (!AtLeastZero(*this, "maxAngularVelocity", radPerSec) || radPerSec == m_maxAngularVelocity) return;
  m_maxAngularVelocity = radPerSec;
  Changed(false);
}

void Rigidbody::SetCanSleep(bool canSleep) {
  if (canSleep == m_canSleep) return;
  m_canSleep = canSleep;
  Changed(false);
}

bool Rigidbody::IsSleeping() const {
  const detail::BodyRecord* r = Live();
  return r && r->rb->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  if (detail::BodyRecord* r = Live()) r->rb->activate();
}

// The world reads the mode afresh each time it animates, so no change is reported.
void Rigidbody::SetInterpolation(RigidbodyInterpolation mode) { m_interpolation = mode; }

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
  if (mode == m_collisionDetectionMode) return;
  m_collisionDetectionMode = mode;
  // A continuous mode takes effect only on a dynamic body with a convex shape; for other dynamic
  // bodies the flush warns and uses discrete, though the stored mode stays.
  Changed(false);
}

// ---- state ----

Vector3 Rigidbody::Velocity() const {
  if (const detail::BodyRecord* r = Live()) return detail::FromBt(r->rb->getLinearVelocity());
  return m_velocity;
}

void Rigidbody::SetVelocity(Vector3 v) {
  if (!FiniteOrRefuse("velocity", v)) return;
  if (detail::BodyRecord* r = Live()) {
    if (!r->kinematic) {
      // The mask holds 0 for a frozen axis and 1 for a free one: (3, 4, 0) with Y frozen becomes
      // (3, 0, 0).
      r->rb->setLinearVelocity(detail::ToBt(v) * r->linearMask);
      if (v != Vector3::Zero()) r->rb->activate();
    }
    return;
  }
  // Kept unmasked; frozen axes are cleared when the body is built.
  m_velocity = v;
}

Vector3 Rigidbody::AngularVelocity() const {
  if (const detail::BodyRecord* r = Live()) return detail::FromBt(r->rb->getAngularVelocity());
  return m_angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  if (!FiniteOrRefuse("angularVelocity", w)) return;
  const float speed = w.Magnitude();
  // Shortens the vector but keeps its axis: (0, 0, 14) with a cap of 7 is scaled by 0.5 to (0, 0,
  // 7). A speed of 0 cannot exceed the cap, so it is not divided by.
  if (speed > m_maxAngularVelocity) w = w * (m_maxAngularVelocity / speed);
  if (detail::BodyRecord* r = Live()) {
    if (!r->kinematic) {
      r->rb->setAngularVelocity(detail::ToBt(w) * r->angularMask);
      if (w != Vector3::Zero()) r->rb->activate();
    }
    return;
  }
  m_angularVelocity = w;
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
  // Bullet expects the offset from the centre of mass in world axes and adds spin x offset: a spin
  // of (0, 0, 2) at offset (1, 0, 0) adds (0, 2, 0).
  if (const detail::BodyRecord* r = Live())
    return detail::FromBt(r->rb->getVelocityInLocalPoint(detail::ToBt(worldPoint) - r->rb->getCenterOfMassPosition()));
  return m_velocity;
}

Vector3 Rigidbody::Position() const {
  // Bullet's transform sits at the centre of mass along the principal axes; principalInverse leads
  // back to the object's frame. While an interpolated pose is shown, this still gives the
  // simulated one.
  if (const detail::BodyRecord* r = Live())
    return detail::FromBt((r->rb->getWorldTransform() * r->principalInverse).getOrigin());
  return GetTransform().Position();
}

Quaternion Rigidbody::Rotation() const {
  if (const detail::BodyRecord* r = Live())
    return detail::FromBt((r->rb->getWorldTransform() * r->principalInverse).getRotation());
  return GetTransform().Rotation();
}

void Rigidbody::SetPosition(Vector3 world) {
  if (!FiniteOrRefuse("position", world)) return;
  GetTransform().SetPosition(world);
  Live();  // places the body now
}

void Rigidbody::SetRotation(Quaternion world) {
  if (!FiniteOrRefuse("rotation", {world.x, world.y, world.z}) || !std::isfinite(world.w)) return;
  GetTransform().SetRotation(world);
  Live();
}

void Rigidbody::MovePosition(Vector3 world) {
  if (!FiniteOrRefuse("MovePosition target", world)) return;
  // Position and rotation have separate flags, so a request for one leaves the other as it is.
  // BeforeStep clears both; until the body is simulated a request stays pending.
  m_movePosition = world;
  m_hasMovePosition = true;
}

void Rigidbody::MoveRotation(Quaternion world) {
  if (!FiniteOrRefuse("MoveRotation target", {world.x, world.y, world.z}) || !std::isfinite(world.w)) return;
  m_moveRotation = world.Normalized();
  m_hasMoveRotation = true;
}

// ---- forces ----

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (!FiniteOrRefuse("force", force)) return;
  detail::BodyRecord* r = Live();
  if (!r || r->kinematic) return;
  if (force != Vector3::Zero()) r->rb->activate();
  switch (mode) {
    case ForceMode::Force:
      // Calls add up here; BeforeStep hands the sum to Bullet and sets it back to zero.
      m_pendingForce += force;
      break;
    case ForceMode::Acceleration:
      m_pendingForce += force * m_mass;
      break;
    case ForceMode::Impulse:
      r->rb->applyCentralImpulse(detail::ToBt(force));
      break;
    case ForceMode::VelocityChange:
      // Bullet divides an impulse by the mass, so multiplying first leaves the plain change: 3 m/s
      // on 2 kg is an impulse of 6.
      r->rb->applyCentralImpulse(detail::ToBt(force * m_mass));
      break;
  }
}

void Rigidbody::AddRelativeForce(Vector3 localForce, ForceMode mode) { AddForce(Rotation() * localForce, mode); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (!FiniteOrRefuse("torque", torque)) return;
  detail::BodyRecord* r = Live();
  if (!r || r->kinematic) return;
  btRigidBody& rb = *r->rb;
  if (torque != Vector3::Zero()) rb.activate();
  switch (mode) {
    case ForceMode::Force:
      m_pendingTorque += torque;
      break;
    case ForceMode::Acceleration: {
      // Torque = world inertia tensor x angular acceleration.
      const btMatrix3x3& axes = rb.getWorldTransform().getBasis();
      // The body's axes are its principal axes, where inertia is three plain factors: turn the
      // vector into them, scale, and turn it back. With 0.5 per kg about x, 2 kg and 4 rad/s²
      // along that axis, the torque is 4 N·m.
      const btVector3 local = axes.transpose() * detail::ToBt(torque);
      m_pendingTorque += detail::FromBt(axes * (local * r->unitInertia * btScalar(m_mass)));
      break;
    }
    case ForceMode::Impulse:
      rb.applyTorqueImpulse(detail::ToBt(torque));
      break;
    case ForceMode::VelocityChange:
      // setAngularVelocity does not apply the angular factor itself, so frozen axes are masked
      // here.
      rb.setAngularVelocity(rb.getAngularVelocity() + detail::ToBt(torque) * rb.getAngularFactor());
      break;
  }
}

void Rigidbody::AddRelativeTorque(Vector3 localTorque, ForceMode mode) { AddTorque(Rotation() * localTorque, mode); }

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
  if (!FiniteOrRefuse("force", force) || !FiniteOrRefuse("force point", worldPoint)) return;
  detail::BodyRecord* r = Live();
  if (!r || r->kinematic) return;
  if (force != Vector3::Zero()) r->rb->activate();
  // Measured at the time of the call; the torque kept for the next step does not follow later
  // movement of the body.
  const btVector3 arm = detail::ToBt(worldPoint) - r->rb->getCenterOfMassPosition();
  const bool massFree = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
  const btVector3 f = detail::ToBt(massFree ? force * m_mass : force);
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
    m_pendingForce += detail::FromBt(f);
    // An arm of (1, 0, 0) with a force of (0, 10, 0) gives a torque of (0, 0, 10).
    m_pendingTorque += detail::FromBt(arm.cross(f));
  } else {
    r->rb->applyImpulse(f, arm);
  }
}

// ---- mass distribution ----

Vector3 Rigidbody::CenterOfMass() const {
  if (const detail::BodyRecord* r = Live()) return detail::FromBt(r->principal.getOrigin());
  // The colliders' centroid is worked out only when the body is built, so an automatic centre
  // reads as zero until then.
  return m_automaticCenterOfMass ? Vector3::Zero() : m_centerOfMass;
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
  if (!ValidPoint(local)) {
    Refuse(*this, "centerOfMass", "", kPointRule);
    return;
  }
  m_automaticCenterOfMass = false;
  m_centerOfMass = local;
  // Bullet's body origin is the centre of mass, so the collider shapes must be placed anew around
  // it, even a single one.
  Changed(true);
}

void Rigidbody::ResetCenterOfMass() {
  if (m_automaticCenterOfMass) return;
  m_automaticCenterOfMass = true;
  Changed(true);
}

Vector3 Rigidbody::WorldCenterOfMass() const {
  if (const detail::BodyRecord* r = Live()) return detail::FromBt(r->rb->getCenterOfMassPosition());
  return GetTransform().TransformPoint(CenterOfMass());
}

Vector3 Rigidbody::InertiaTensor() const {
  if (const detail::BodyRecord* r = Live()) return detail::FromBt(r->unitInertia * btScalar(m_mass));
  return m_inertiaTensor;
}

Quaternion Rigidbody::InertiaTensorRotation() const {
  if (const detail::BodyRecord* r = Live()) return detail::FromBt(r->principal.getRotation());
  return Quaternion::Identity();
}

void Rigidbody::SetInertiaTensor(Vector3 principal) {
  // Zero is refused too: Bullet takes a zero moment as an axis that cannot turn.
  if (!(principal.IsFinite() && principal.x > 0.f && principal.y > 0.f && principal.z > 0.f)) {
    Refuse(*this, "inertiaTensor", "", "must be three positive numbers (kg m²)");
    return;
  }
  m_automaticInertiaTensor = false;
  m_inertiaTensor = principal;
  // The rebuild replaces the moments but keeps the principal axes found from the colliders.
  Changed(true);
}

void Rigidbody::ResetInertiaTensor() {
  if (m_automaticInertiaTensor) return;
  m_automaticInertiaTensor = true;
  // Without a rebuild the record would keep the moments that were set.
  Changed(true);
}

}  // namespace engine
