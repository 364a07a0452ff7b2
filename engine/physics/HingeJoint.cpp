/*
 * Stores the hinge's limits, spring and motor, reports each change to the physics world, and reads
 * angle and spin back from the live constraint. The setters store values as given, even while the
 * joint is not registered.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/physics/JointFactory.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WorldState.h"

namespace engine {

RIDGERUN_DEFINE_COMPONENT(HingeJoint)

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
  t.Field("useLimits", &HingeJoint::m_useLimits);
  t.Field("limits", &HingeJoint::m_limits);
  t.Field("useSpring", &HingeJoint::m_useSpring);
  t.Field("spring", &HingeJoint::m_spring);
  t.Field("useMotor", &HingeJoint::m_useMotor);
  t.Field("motor", &HingeJoint::m_motor);
}

// UsesSixDof chooses the constraint type from the limit and spring switches, so flipping one may
// call for a different constraint and not just new values.
void HingeJoint::SetUseLimits(bool on) {
  m_useLimits = on;
  SettingsChanged();
}
void HingeJoint::SetLimits(JointLimits limits) {
  m_limits = limits;
  SettingsChanged();
}
void HingeJoint::SetUseSpring(bool on) {
  m_useSpring = on;
  SettingsChanged();
}
void HingeJoint::SetSpring(JointSpring spring) {
  m_spring = spring;
  SettingsChanged();
}
void HingeJoint::SetUseMotor(bool on) {
  m_useMotor = on;
  SettingsChanged();
}
void HingeJoint::SetMotor(JointMotor motor) {
  m_motor = motor;
  SettingsChanged();
}

// Record() is tested first because World() can be null while there is no record.
float HingeJoint::Angle() const {
  btTypedConstraint* c = Record() ? World()->State().LiveConstraint(Record()) : nullptr;
  return c ? detail::HingeAngleDegrees(*this, *c) : 0.f;
}

float HingeJoint::Velocity() const {
  btTypedConstraint* c = Record() ? World()->State().LiveConstraint(Record()) : nullptr;
  return c ? detail::HingeSpeedDegrees(*this, *c) : 0.f;
}

}  // namespace engine
