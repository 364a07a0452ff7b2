#include "engine/physics/JointFactory.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/scene/Transform.h"

namespace engine::detail {
namespace {

constexpr btScalar kDegToRad = btScalar(Mathf::kDeg2Rad);
constexpr btScalar kRadToDeg = btScalar(Mathf::kRad2Deg);
constexpr btScalar kHugeForce = btScalar(1e30);

btVector3 UnitOr(Vector3 v, btVector3 fallback) {
  const btVector3 b = ToBt(v);
  const btScalar len = b.length();
  return len > btScalar(1e-6) && std::isfinite(len) ? b / len : fallback;
}

// Joint axes in the own object's frame as the columns of a basis: x is the joint axis.
btMatrix3x3 JointBasis(const Joint& joint) {
  const btVector3 x = UnitOr(joint.Axis(), btVector3(1, 0, 0));
  btVector3 y, z;
  btPlaneSpace1(x, y, z);  // y, z perpendicular: the same for a hinge in either build
  if (joint.Kind() == JointKind::Configurable) {
    const btVector3 secondary =
        UnitOr(static_cast<const ConfigurableJoint&>(joint).SecondaryAxis(), btVector3(0, 1, 0));
    const btVector3 across = secondary - x * x.dot(secondary);
    if (across.length2() > btScalar(1e-8)) y = across.normalized();
  }
  y.normalize();
  z = x.cross(y);
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

// Bullet's hinge turns about its frame's z: the same frame with the axes renamed (x, y, z) ->
// (z, x, y).
const btTransform kHingeFromSixDof(btMatrix3x3(0, 0, 1, 1, 0, 0, 0, 1, 0));

// World-space pose of a transform without its scale.
btTransform PoseOf(const Transform& t) { return ToBt(t.Position(), t.Rotation()); }

btVector3 AxisInWorld(btTypedConstraint& c, bool sixDof) {
  const btTransform a = c.getRigidBodyA().getCenterOfMassTransform();
  if (sixDof) {
    auto& d = static_cast<btGeneric6DofSpring2Constraint&>(c);
    return a.getBasis() * d.getFrameOffsetA().getBasis().getColumn(0);
  }
  auto& h = static_cast<btHingeConstraint&>(c);
  return a.getBasis() * h.getAFrame().getBasis().getColumn(2);
}

// Bullet's hinge holds the own body as its body A; the six-axis joint holds the connected body
// as A, so that its axes and positions are measured in the connected body's frame.
btRigidBody& OwnBody(btTypedConstraint& c, bool sixDof) { return sixDof ? c.getRigidBodyB() : c.getRigidBodyA(); }
btRigidBody& ConnectedBody(btTypedConstraint& c, bool sixDof) { return sixDof ? c.getRigidBodyA() : c.getRigidBodyB(); }

void SetMotion(btGeneric6DofSpring2Constraint& c, int index, ConfigurableJointMotion motion, btScalar low,
               btScalar high) {
  btScalar lo = 1, hi = -1;  // lower above upper: free
  if (motion == ConfigurableJointMotion::Locked) lo = hi = 0;
  if (motion == ConfigurableJointMotion::Limited) {
    lo = std::min(low, high);
    hi = std::max(low, high);
  }
  if (index < 3) {
    btVector3 l, u;
    c.getLinearLowerLimit(l);
    c.getLinearUpperLimit(u);
    l[index] = lo;
    u[index] = hi;
    c.setLinearLowerLimit(l);
    c.setLinearUpperLimit(u);
  } else {
    btVector3 l, u;
    c.getAngularLowerLimit(l);
    c.getAngularUpperLimit(u);
    l[index - 3] = lo;
    u[index - 3] = hi;
    c.setAngularLowerLimit(l);
    c.setAngularUpperLimit(u);
  }
}

// A drive: a spring toward `equilibrium` and a velocity motor toward `velocity`, both in
// Bullet's sense of the axis.
void SetDrive(btGeneric6DofSpring2Constraint& c, int index, const JointDrive& drive, btScalar equilibrium,
              btScalar velocity) {
  const bool spring = drive.positionSpring > 0.f || drive.positionDamper > 0.f;
  c.enableSpring(index, spring);
  if (spring) {
    c.setStiffness(index, std::max(drive.positionSpring, 0.f), false);
    c.setDamping(index, std::max(drive.positionDamper, 0.f), false);
    c.setEquilibriumPoint(index, equilibrium);
  }
  const bool motor = velocity != 0 && drive.positionDamper > 0.f;
  c.enableMotor(index, motor);
  if (motor) {
    c.setTargetVelocity(index, velocity);
    c.setMaxMotorForce(index, std::min(btScalar(drive.maximumForce), kHugeForce));
  }
}

// The six-axis joint holds the connected body as its body A, and its angle about x reads the
// turn of A relative to B: the opposite sense to a hinge's angle (the own body relative to the
// connected one). Hinge angles, limits, targets and speeds change sign on the way to and from it.
constexpr btScalar kSixDofHingeSense = -1;

void ApplyHingeOnSixDof(const HingeJoint& hinge, btGeneric6DofSpring2Constraint& c) {
  for (int i = 0; i < 6; ++i) SetMotion(c, i, ConfigurableJointMotion::Locked, 0, 0);
  const JointLimits lim = hinge.Limits();
  SetMotion(c, 3, hinge.UseLimits() ? ConfigurableJointMotion::Limited : ConfigurableJointMotion::Free,
            kSixDofHingeSense * lim.min * kDegToRad, kSixDofHingeSense * lim.max * kDegToRad);
  // The six-axis joint lets a limited axis close on its limit no faster than the stop's error
  // reduction times the distance left per step. At full reduction the hinge may reach the limit
  // within one step but not pass it; Bullet's default (0.2) would brake it well before.
  c.setParam(BT_CONSTRAINT_STOP_ERP, 1, 3);
  const JointSpring spring = hinge.Spring();
  c.enableSpring(3, hinge.UseSpring());
  c.setStiffness(3, std::max(spring.spring, 0.f), false);
  c.setDamping(3, std::max(spring.damper, 0.f), false);
  c.setEquilibriumPoint(3, kSixDofHingeSense * spring.targetPosition * kDegToRad);
  const JointMotor motor = hinge.Motor();
  c.enableMotor(3, hinge.UseMotor());
  c.setTargetVelocity(3, kSixDofHingeSense * motor.targetVelocity * kDegToRad);
  c.setMaxMotorForce(3, std::max(motor.force, 0.f));
}

// Whether a joint's constraint is the six-axis one. Read from the constraint itself: a hinge's
// settings may already ask for the other kind while the constraint waits to be remade.
bool IsSixDof(const btTypedConstraint& c) { return c.getConstraintType() == D6_SPRING_2_CONSTRAINT_TYPE; }

void ApplyConfigurable(const ConfigurableJoint& joint, btGeneric6DofSpring2Constraint& c) {
  const ConfigurableJointSettings& s = joint.Settings();
  const btScalar L = std::fabs(s.linearLimit.limit);
  SetMotion(c, 0, s.xMotion, -L, L);
  SetMotion(c, 1, s.yMotion, -L, L);
  SetMotion(c, 2, s.zMotion, -L, L);
  // The joint's angles are its own body's turn relative to the connected body: Bullet's angles
  // read the other way round (kSixDofHingeSense), so the low and high limits trade places and
  // the target spins change sign. The target rotation needs no change: Bullet reads the angle
  // and its equilibrium from the same Euler decomposition.
  SetMotion(c, 3, s.angularXMotion, kSixDofHingeSense * s.lowAngularXLimit.limit * kDegToRad,
            kSixDofHingeSense * s.highAngularXLimit.limit * kDegToRad);
  const btScalar y = std::fabs(s.angularYLimit.limit) * kDegToRad, z = std::fabs(s.angularZLimit.limit) * kDegToRad;
  SetMotion(c, 4, s.angularYMotion, -y, y);
  SetMotion(c, 5, s.angularZMotion, -z, z);

  const JointDrive* linear[3] = {&s.xDrive, &s.yDrive, &s.zDrive};
  for (int i = 0; i < 3; ++i) SetDrive(c, i, *linear[i], s.targetPosition[i], s.targetVelocity[i]);
  btVector3 euler(0, 0, 0);
  btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(ToBt(s.targetRotation.Normalized())), euler);
  const JointDrive* angular[3] = {&s.angularXDrive, &s.angularYZDrive, &s.angularYZDrive};
  for (int i = 0; i < 3; ++i) SetDrive(c, 3 + i, *angular[i], euler[i], kSixDofHingeSense * s.targetAngularVelocity[i]);
}

}  // namespace

bool UsesSixDof(const Joint& joint) {
  if (joint.Kind() != JointKind::Hinge) return true;
  const auto& hinge = static_cast<const HingeJoint&>(joint);
  return hinge.UseSpring() || hinge.UseLimits();
}

btTransform JointFrameInOwn(const Joint& joint) {
  const Transform& own = joint.GetTransform();
  const btTransform pose = PoseOf(own);
  const btVector3 anchorWorld = ToBt(own.TransformPoint(joint.Anchor()));
  return btTransform(JointBasis(joint), pose.invXform(anchorWorld));
}

Vector3 MeasureJointFrames(const Joint& joint, const Transform& own, const Transform* connected, btTransform& frameA,
                           btTransform& frameB) {
  frameA = JointFrameInOwn(joint);
  const btTransform world = PoseOf(own) * frameA;
  const btTransform connectedPose = connected ? PoseOf(*connected) : btTransform::getIdentity();
  frameB = connectedPose.inverse() * world;
  if (!joint.AutoConfigureConnectedAnchor()) {
    const Vector3 anchor = joint.ConnectedAnchor();
    frameB.setOrigin(connected ? connectedPose.invXform(ToBt(connected->TransformPoint(anchor))) : ToBt(anchor));
    return anchor;
  }
  // Report the automatic anchor in the connected object's own (scaled) frame.
  return connected ? connected->InverseTransformPoint(FromBt(world.getOrigin())) : FromBt(world.getOrigin());
}

std::unique_ptr<btTypedConstraint> MakeConstraint(const Joint& joint, btRigidBody& a, btRigidBody& b,
                                                  const btTransform& frameA, const btTransform& frameB) {
  switch (joint.Kind()) {
    case JointKind::Fixed:
      return std::make_unique<btFixedConstraint>(b, a, frameB, frameA);
    case JointKind::Hinge:
      if (!UsesSixDof(joint))
        return std::make_unique<btHingeConstraint>(a, b, frameA * kHingeFromSixDof, frameB * kHingeFromSixDof, false);
      [[fallthrough]];
    case JointKind::Configurable:
      return std::make_unique<btGeneric6DofSpring2Constraint>(b, a, frameB, frameA, RO_XYZ);
  }
  return nullptr;
}

void ApplyJointSettings(const Joint& joint, btTypedConstraint& constraint, float stepLength) {
  if (joint.Kind() == JointKind::Hinge) {
    const auto& hinge = static_cast<const HingeJoint&>(joint);
    if (IsSixDof(constraint)) {
      ApplyHingeOnSixDof(hinge, static_cast<btGeneric6DofSpring2Constraint&>(constraint));
      return;
    }
    auto& h = static_cast<btHingeConstraint&>(constraint);
    const JointLimits lim = hinge.Limits();
    if (hinge.UseLimits())
      h.setLimit(std::min(lim.min, lim.max) * kDegToRad, std::max(lim.min, lim.max) * kDegToRad);
    else
      h.setLimit(1, -1);  // lower above upper: no limit
    const JointMotor motor = hinge.Motor();
    h.enableAngularMotor(hinge.UseMotor(), motor.targetVelocity * kDegToRad, std::max(motor.force, 0.f) * stepLength);
    return;
  }
  if (joint.Kind() == JointKind::Configurable)
    ApplyConfigurable(static_cast<const ConfigurableJoint&>(joint),
                      static_cast<btGeneric6DofSpring2Constraint&>(constraint));
}

float HingeAngleDegrees(const Joint&, btTypedConstraint& constraint) {
  if (IsSixDof(constraint)) {
    auto& d = static_cast<btGeneric6DofSpring2Constraint&>(constraint);
    d.calculateTransforms();
    return float(kSixDofHingeSense * d.getAngle(0) * kRadToDeg);
  }
  return float(static_cast<btHingeConstraint&>(constraint).getHingeAngle() * kRadToDeg);
}

float HingeSpeedDegrees(const Joint&, btTypedConstraint& constraint) {
  const bool sixDof = IsSixDof(constraint);
  const btVector3 axis = AxisInWorld(constraint, sixDof);
  const btVector3 relative =
      OwnBody(constraint, sixDof).getAngularVelocity() - ConnectedBody(constraint, sixDof).getAngularVelocity();
  return float(relative.dot(axis) * kRadToDeg);
}

}  // namespace engine::detail
