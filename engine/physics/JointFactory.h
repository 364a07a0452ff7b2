#pragma once
// Internal to engine/physics: Bullet constraints for joints.
//
// Joint frames have the joint axis as x. A free hinge is built on Bullet's hinge (which turns
// about z: the frames are renamed for it); a hinge with a spring or limits, a configurable joint
// and a fixed joint on Bullet's six-axis spring joint, with the connected body first so that its
// axes and limits are measured in the connected body's frame. Both frames are measured in the
// objects' frames when the joint connects and turned into the bodies' centre-of-mass frames when
// built.

#include <btBulletDynamicsCommon.h>

#include <memory>

#include "engine/core/Vector.h"

namespace engine {
class Joint;
class Transform;
}  // namespace engine

namespace engine::detail {

/// Whether the joint is built on the six-axis constraint.
bool UsesSixDof(const Joint& joint);

/// The joint frame in the own object's frame (unscaled), from the anchor and axes.
btTransform JointFrameInOwn(const Joint& joint);

/// Frames for a joint connecting now: `frameA` in the own object's frame, `frameB` the same
/// world frame seen from the connected object (or the world when `connected` is null), with
/// its origin moved to the connected anchor when that is not automatic. Returns the connected
/// anchor that results (in the connected object's frame, or the world).
Vector3 MeasureJointFrames(const Joint& joint, const Transform& own, const Transform* connected, btTransform& frameA,
                           btTransform& frameB);

/// Makes the constraint; frames are in the bodies' centre-of-mass frames.
std::unique_ptr<btTypedConstraint> MakeConstraint(const Joint& joint, btRigidBody& a, btRigidBody& b,
                                                  const btTransform& frameA, const btTransform& frameB);

/// Applies limits, springs, motors and drives. `stepLength` turns a hinge motor's torque into
/// Bullet's impulse per step.
void ApplyJointSettings(const Joint& joint, btTypedConstraint& constraint, float stepLength);

/// Hinge angle in degrees and relative spin in degrees per second.
float HingeAngleDegrees(const Joint& joint, btTypedConstraint& constraint);
float HingeSpeedDegrees(const Joint& joint, btTypedConstraint& constraint);

}  // namespace engine::detail
