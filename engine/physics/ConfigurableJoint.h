#pragma once
// A joint with six axes set one by one: motion along x, y, z and rotation about them, each
// locked, limited or free, with springs (drives) toward target positions and rotations.
//
// Joint axes: x is Axis(), y is SecondaryAxis() made perpendicular to it, z = x cross y, all in
// the own object's local frame at the anchor. Positions and rotations are those of the joint's
// own body relative to the connected body, measured from the rest pose in joint axes. Keep the
// rotation about y within ±90 degrees.

#include <cfloat>

#include "engine/core/Quaternion.h"
#include "engine/physics/Joint.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

enum class ConfigurableJointMotion { Locked, Limited, Free };

/// A limit: distance in metres for the linear axes, angle in degrees for the angular ones.
struct SoftJointLimit {
  float limit = 0.f;
  static void ReflectStruct(StructBuilder<SoftJointLimit>& b) { b.Field("limit", &SoftJointLimit::limit); }
};

/// A drive along or about an axis: force = positionSpring x (target - position) + positionDamper
/// x (target velocity - velocity). The damper toward a non-zero target velocity acts as a motor
/// of at most maximumForce.
struct JointDrive {
  float positionSpring = 0.f;    ///< N/m or N·m/rad, >= 0
  float positionDamper = 0.f;    ///< N·s/m or N·m·s/rad, >= 0
  float maximumForce = FLT_MAX;  ///< N or N·m, the motor's cap
  static void ReflectStruct(StructBuilder<JointDrive>& b) {
    b.Field("positionSpring", &JointDrive::positionSpring);
    b.Field("positionDamper", &JointDrive::positionDamper);
    b.Field("maximumForce", &JointDrive::maximumForce);
  }
};

/// Everything a ConfigurableJoint is set up with.
struct ConfigurableJointSettings {
  Vector3 secondaryAxis{0.f, 1.f, 0.f};
  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
  SoftJointLimit linearLimit;        ///< each limited linear axis moves within ±limit metres
  SoftJointLimit lowAngularXLimit;   ///< degrees, <= highAngularXLimit
  SoftJointLimit highAngularXLimit;  ///< degrees
  SoftJointLimit angularYLimit;      ///< ±degrees
  SoftJointLimit angularZLimit;      ///< ±degrees
  JointDrive xDrive, yDrive, zDrive;
  JointDrive angularXDrive;       ///< about x
  JointDrive angularYZDrive;      ///< about y and z
  Vector3 targetPosition;         ///< metres, joint axes
  Vector3 targetVelocity;         ///< m/s, joint axes
  Quaternion targetRotation;      ///< relative to the rest pose, joint axes
  Vector3 targetAngularVelocity;  ///< rad/s about the joint axes
};

class ConfigurableJoint final : public Joint, private ConfigurableJointSettings {
  RIDGERUN_COMPONENT(ConfigurableJoint, Joint)

public:
  ConfigurableJoint() = default;

  const ConfigurableJointSettings& Settings() const { return *this; }
  /// Replaces every setting; the axes re-measure the rest pose only if SecondaryAxis changed.
  void SetSettings(const ConfigurableJointSettings& settings);
  Vector3 SecondaryAxis() const { return secondaryAxis; }
  void SetSecondaryAxis(Vector3 local);
  void SetTargetPosition(Vector3 position);
  void SetTargetRotation(Quaternion rotation);

  JointKind Kind() const override { return JointKind::Configurable; }
  /// Content fields: secondaryAxis, xMotion, yMotion, zMotion, angularXMotion, angularYMotion,
  /// angularZMotion, linearLimit, lowAngularXLimit, highAngularXLimit, angularYLimit,
  /// angularZLimit, xDrive, yDrive, zDrive, angularXDrive, angularYZDrive, targetPosition,
  /// targetVelocity, targetRotation, targetAngularVelocity (and Joint's).
  static void Reflect(TypeBuilder<ConfigurableJoint>& t);
};

}  // namespace engine

RIDGERUN_ENUM_NAMES(engine::ConfigurableJointMotion, {"Locked", engine::ConfigurableJointMotion::Locked},
                    {"Limited", engine::ConfigurableJointMotion::Limited},
                    {"Free", engine::ConfigurableJointMotion::Free})
