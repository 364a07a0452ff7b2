/*
 * Exposes the joint's settings for content and lets code change them as a block or singly. The
 * kind of change decides which notice follows: a new secondary axis alters the joint frame and
 * calls ConnectionChanged, while the other setters call SettingsChanged, which leaves the rest
 * pose as measured.
 */
#include "engine/physics/ConfigurableJoint.h"

namespace engine {

RIDGERUN_DEFINE_COMPONENT(ConfigurableJoint)

void ConfigurableJoint::Reflect(TypeBuilder<ConfigurableJoint>& t) {
  // The settings are a base of the joint, so their members are the joint's own fields.
  using J = ConfigurableJoint;
  // The type is given explicitly because &J::secondaryAxis is a pointer to a member of the
  // settings base, not of J; the private base is accessible here, so it converts.
  t.Field<Vector3>("secondaryAxis", &J::secondaryAxis);
  t.Field<ConfigurableJointMotion>("xMotion", &J::xMotion);
  t.Field<ConfigurableJointMotion>("yMotion", &J::yMotion);
  t.Field<ConfigurableJointMotion>("zMotion", &J::zMotion);
  t.Field<ConfigurableJointMotion>("angularXMotion", &J::angularXMotion);
  t.Field<ConfigurableJointMotion>("angularYMotion", &J::angularYMotion);
  t.Field<ConfigurableJointMotion>("angularZMotion", &J::angularZMotion);
  t.Field<SoftJointLimit>("linearLimit", &J::linearLimit);
  t.Field<SoftJointLimit>("lowAngularXLimit", &J::lowAngularXLimit);
  t.Field<SoftJointLimit>("highAngularXLimit", &J::highAngularXLimit);
  t.Field<SoftJointLimit>("angularYLimit", &J::angularYLimit);
  t.Field<SoftJointLimit>("angularZLimit", &J::angularZLimit);
  t.Field<JointDrive>("xDrive", &J::xDrive);
  t.Field<JointDrive>("yDrive", &J::yDrive);
  t.Field<JointDrive>("zDrive", &J::zDrive);
  t.Field<JointDrive>("angularXDrive", &J::angularXDrive);
  t.Field<JointDrive>("angularYZDrive", &J::angularYZDrive);
  t.Field<Vector3>("targetPosition", &J::targetPosition);
  t.Field<Vector3>("targetVelocity", &J::targetVelocity);
  t.Field<Quaternion>("targetRotation", &J::targetRotation);
  t.Field<Vector3>("targetAngularVelocity", &J::targetAngularVelocity);
}

void ConfigurableJoint::SetSettings(const ConfigurableJointSettings& settings) {
  // Compared before the copy below, which would make the two axes equal and hide the change.
  const bool axesChanged = !(settings.secondaryAxis == secondaryAxis);
  static_cast<ConfigurableJointSettings&>(*this) = settings;
  if (axesChanged)
    ConnectionChanged();
  else
    SettingsChanged();
}

void ConfigurableJoint::SetSecondaryAxis(Vector3 local) {
  // An equal axis returns early, which spares the rest pose a new measurement.
  if (!local.IsFinite() || local == secondaryAxis) return;
  secondaryAxis = local;
  ConnectionChanged();
}

void ConfigurableJoint::SetTargetPosition(Vector3 position) {
  if (!position.IsFinite()) return;
  targetPosition = position;
  SettingsChanged();
}

void ConfigurableJoint::SetTargetRotation(Quaternion rotation) {
  targetRotation = rotation.Normalized();
  SettingsChanged();
}

}  // namespace engine
