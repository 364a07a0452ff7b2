#pragma once
// A joint that lets its body turn only about the axis through the anchor, relative to the
// connected body; optionally with limits, a spring toward a target angle, or a motor.
//
// Angles: the rotation of the joint's own body relative to the connected body about the axis,
// in degrees from the rest pose, positive in the sense of Quaternion::AngleAxis(angle, axis).

#include "engine/physics/Joint.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

/// Angle limits in degrees, -180..180, min <= max.
struct JointLimits {
  float min = 0.f;
  float max = 0.f;
  static void ReflectStruct(StructBuilder<JointLimits>& b) {
    b.Field("min", &JointLimits::min);
    b.Field("max", &JointLimits::max);
  }
};

/// A spring toward `targetPosition` degrees: torque = spring x error (per radian) - damper x
/// relative spin.
struct JointSpring {
  float spring = 0.f;          ///< N·m per radian, >= 0
  float damper = 0.f;          ///< N·m per rad/s, >= 0
  float targetPosition = 0.f;  ///< degrees
  static void ReflectStruct(StructBuilder<JointSpring>& b) {
    b.Field("spring", &JointSpring::spring);
    b.Field("damper", &JointSpring::damper);
    b.Field("targetPosition", &JointSpring::targetPosition);
  }
};

/// A motor that drives the hinge toward `targetVelocity` with at most `force`.
struct JointMotor {
  float targetVelocity = 0.f;  ///< degrees per second
  float force = 0.f;           ///< largest torque, N·m, >= 0
  static void ReflectStruct(StructBuilder<JointMotor>& b) {
    b.Field("targetVelocity", &JointMotor::targetVelocity);
    b.Field("force", &JointMotor::force);
  }
};

class HingeJoint final : public Joint {
  RIDGERUN_COMPONENT(HingeJoint, Joint)

public:
  HingeJoint() = default;

  bool UseLimits() const { return m_useLimits; }
  void SetUseLimits(bool on);
  JointLimits Limits() const { return m_limits; }
  void SetLimits(JointLimits limits);
  bool UseSpring() const { return m_useSpring; }
  void SetUseSpring(bool on);
  JointSpring Spring() const { return m_spring; }
  void SetSpring(JointSpring spring);
  bool UseMotor() const { return m_useMotor; }
  void SetUseMotor(bool on);
  JointMotor Motor() const { return m_motor; }
  void SetMotor(JointMotor motor);

  /// Current angle in degrees (0 when not connected).
  float Angle() const;
  /// Current relative spin about the axis, degrees per second (0 when not connected).
  float Velocity() const;

  JointKind Kind() const override { return JointKind::Hinge; }
  /// Content fields: useLimits, limits, useSpring, spring, useMotor, motor (and Joint's).
  static void Reflect(TypeBuilder<HingeJoint>& t);

private:
  bool m_useLimits = false;
  JointLimits m_limits;
  bool m_useSpring = false;
  JointSpring m_spring;
  bool m_useMotor = false;
  JointMotor m_motor;
};

}  // namespace engine
