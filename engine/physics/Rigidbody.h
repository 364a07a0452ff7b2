#pragma once
// A rigid body: the object it sits on is moved by the physics world. The body's shape is made of
// the colliders on its object and on descendants that have no body of their own; its centre of
// mass and inertia come from those colliders (the mass spread by volume) unless set.
//
// Forces and torques (ForceMode::Force, Acceleration) given at any time act during the next
// physics step and are then used up; impulses and velocity changes act at once. After each step
// the body's pose is written to its Transform; moving the Transform yourself teleports the body
// (its velocity is kept). All vectors are in world axes, metres, seconds and radians unless a
// name says otherwise. Main thread only; nothing here may be called from another thread.
//
// A body on an inactive object, or on a template, is not simulated: reads give its stored
// settings and the Transform's pose, forces are ignored.

#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
namespace detail {
struct BodyRecord;
class WorldState;
}  // namespace detail

class Rigidbody final : public Component {
  RIDGERUN_COMPONENT(Rigidbody, Component)

public:
  Rigidbody() = default;
  ~Rigidbody() override;

  // ---- settings ----
  /// Mass in kilograms, > 0. Default 1.
  float Mass() const { return m_mass; }
  void SetMass(float kg);

  // The rules of the settings, one place for each: content that breaks one is an error naming
  // the file, object, component and field; a setter given such a value logs and ignores it.
  static bool ValidMass(const float& kg);
  static constexpr const char* kMassRule = "must be a positive number of kilograms, from 0.000001 to 1000000000";
  static bool ValidRate(const float& value);
  static constexpr const char* kRateRule = "must be a finite number >= 0";
  static bool ValidPoint(const Vector3& local);
  static constexpr const char* kPointRule = "must be three finite numbers";
  /// Linear drag per second, >= 0: each step the velocity is divided by (1 + drag x h). Default 0.
  float Drag() const { return m_drag; }
  void SetDrag(float perSecond);
  /// Angular drag per second, >= 0, used like Drag on the spin. Default 0.05.
  float AngularDrag() const { return m_angularDrag; }
  void SetAngularDrag(float perSecond);
  /// Whether the world's gravity acts on the body. Default true.
  bool UseGravity() const { return m_useGravity; }
  void SetUseGravity(bool on);
  /// A kinematic body is moved only by its Transform and MovePosition/MoveRotation; it pushes
  /// dynamic bodies but nothing pushes it. Forces are ignored while kinematic. Default false.
  bool IsKinematic() const { return m_isKinematic; }
  void SetIsKinematic(bool kinematic);
  /// The rotation lock: while set, nothing (torque, contact, joint) turns the body, and its spin
  /// is 0. Releasing it leaves the body at rest in rotation. Same as the three FreezeRotation
  /// constraint bits.
  bool FreezeRotation() const { return HasAll(Constraints(), RigidbodyConstraints::FreezeRotation); }
  void SetFreezeRotation(bool freeze);
  /// Position and rotation constraints in world axes. Clearing them (None) also releases the
  /// rotation lock.
  RigidbodyConstraints Constraints() const;
  void SetConstraints(RigidbodyConstraints constraints);
  /// Cap on the spin, rad/s, >= 0. Default 7.
  float MaxAngularVelocity() const { return m_maxAngularVelocity; }
  void SetMaxAngularVelocity(float radPerSec);
  /// Whether the body may sleep: a dynamic body that has been nearly still for a while (Bullet's
  /// thresholds, about 2 s) stops being simulated until something wakes it: a moving body or a
  /// kinematic one touching it, a force, an impulse, a velocity set, a teleport or a settings
  /// change. A sleeping body keeps its contacts (no exit events). Default true; kinematic bodies
  /// never sleep.
  bool CanSleep() const { return m_canSleep; }
  void SetCanSleep(bool canSleep);
  /// Asleep now (false for a body not simulated).
  bool IsSleeping() const;
  /// Wakes a sleeping body (it may fall asleep again later).
  void WakeUp();
  RigidbodyInterpolation Interpolation() const { return m_interpolation; }
  void SetInterpolation(RigidbodyInterpolation mode);
  CollisionDetectionMode GetCollisionDetectionMode() const { return m_collisionDetectionMode; }
  void SetCollisionDetectionMode(CollisionDetectionMode mode);

  // ---- state ----
  /// Velocity of the centre of mass, m/s.
  Vector3 Velocity() const;
  /// Sets the velocity at once (ignored on a kinematic body). Frozen axes stay 0.
  void SetVelocity(Vector3 metresPerSec);
  /// Spin, rad/s, about world axes.
  Vector3 AngularVelocity() const;
  /// Sets the spin at once (ignored on a kinematic body), then caps it at MaxAngularVelocity.
  void SetAngularVelocity(Vector3 radPerSec);
  /// Velocity of the body at a world point, m/s.
  Vector3 GetPointVelocity(Vector3 worldPoint) const;

  /// World position and rotation of the body's object.
  Vector3 Position() const;
  Quaternion Rotation() const;
  /// Teleports the body's object at once (velocity kept).
  void SetPosition(Vector3 world);
  void SetRotation(Quaternion world);
  /// Moves the body to `world` during the next step: a kinematic body travels there (and pushes
  /// what it meets, with the velocity that move implies); a dynamic body is put there at the
  /// start of the step and keeps its velocity. The last request before a step wins.
  void MovePosition(Vector3 world);
  void MoveRotation(Quaternion world);

  // ---- forces ----
  /// Adds a force (or impulse, see ForceMode) through the centre of mass, in world axes.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  /// AddForce with the force in the body's own axes.
  void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
  /// Adds a torque (N·m, or N·m·s for Impulse, rad/s² or rad/s for the mass-free modes) about
  /// world axes through the centre of mass.
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);
  /// A force at a world point: the force through the centre of mass plus the torque
  /// (point - centre of mass) x force.
  void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);

  // ---- mass distribution ----
  /// Centre of mass in the object's local frame (unscaled), metres.
  Vector3 CenterOfMass() const;
  /// Fixes the centre of mass at a local point instead of the colliders' centroid.
  void SetCenterOfMass(Vector3 local);
  /// Goes back to the centre of mass computed from the colliders.
  void ResetCenterOfMass();
  /// Centre of mass in world space, metres.
  Vector3 WorldCenterOfMass() const;
  /// Principal moments of inertia, kg·m², about the axes InertiaTensorRotation gives (in the
  /// object's local frame).
  Vector3 InertiaTensor() const;
  Quaternion InertiaTensorRotation() const;
  /// Replaces the principal moments (kg·m², each > 0); ResetInertiaTensor goes back to the
  /// colliders' values.
  void SetInertiaTensor(Vector3 principal);
  void ResetInertiaTensor();

  /// Content fields, by name: mass, drag, angularDrag, useGravity, isKinematic, freezeRotation,
  /// constraints, maxAngularVelocity, canSleep, interpolation, collisionDetectionMode,
  /// automaticCenterOfMass, centerOfMass, automaticInertiaTensor, inertiaTensor.
  static void Reflect(TypeBuilder<Rigidbody>& t);

protected:
  void OnEnable() override;
  void OnDisable() override;

private:
  friend class detail::WorldState;
  // Records a settings change for the world (it applies them before the next step or read).
  void Changed(bool structural);
  // The live record, after the world has applied pending changes; nullptr when not simulated.
  detail::BodyRecord* Live() const;

  // Content fields.
  float m_mass = 1.f;
  float m_drag = 0.f;
  float m_angularDrag = 0.05f;
  bool m_useGravity = true;
  bool m_isKinematic = false;
  bool m_freezeRotation = false;
  RigidbodyConstraints m_constraints = RigidbodyConstraints::None;
  float m_maxAngularVelocity = 7.f;
  bool m_canSleep = true;
  RigidbodyInterpolation m_interpolation = RigidbodyInterpolation::None;
  CollisionDetectionMode m_collisionDetectionMode = CollisionDetectionMode::Discrete;
  bool m_automaticCenterOfMass = true;
  Vector3 m_centerOfMass;
  bool m_automaticInertiaTensor = true;
  Vector3 m_inertiaTensor{1.f, 1.f, 1.f};

  // Kept while not simulated, and handed to the world when it builds the body.
  Vector3 m_velocity;
  Vector3 m_angularVelocity;
  // Continuous force and torque for the next step (world), and a requested move.
  Vector3 m_pendingForce;
  Vector3 m_pendingTorque;
  bool m_hasMovePosition = false;
  bool m_hasMoveRotation = false;
  bool FiniteOrRefuse(const char* what, Vector3 v) const;
  mutable std::vector<const char*> m_toldNotFinite;  // kinds of non-finite input already logged
  Vector3 m_movePosition;
  Quaternion m_moveRotation;

  PhysicsWorld* m_world = nullptr;
  detail::BodyRecord* m_record = nullptr;
};

}  // namespace engine
