/*
 * Extends Bullet's step with axis locks, a spin cap and exact rotation for fast turns. StepInParts
 * runs the parts of a step, and Bullet calls the two overrides within each part:
 * predictUnconstraintMotion before collision detection, integrateTransforms after the solver.
 * Bodies needing exact rotation are noted in m_fastSpins before Bullet integrates and corrected
 * afterwards.
 */
#include "engine/physics/DynamicsWorld.h"

#include "engine/physics/Records.h"

namespace engine::detail {
namespace {
// Bullet's integrator clamps the turn of one step to this angle (radians).
constexpr btScalar kBulletTurnLimit = btScalar(0.5) * SIMD_HALF_PI;
}  // namespace

// Compares addresses in the list Bullet keeps for the current step, so the cost grows with the
// number of predictive contacts.
bool DynamicsWorld::IsPredictive(const btPersistentManifold* manifold) const {
  for (int i = 0; i < m_predictiveManifolds.size(); ++i)
    if (m_predictiveManifolds[i] == manifold) return true;
  return false;
}

// Needs parts >= 1: with 0 nothing moves, yet the forces are still cleared.
void DynamicsWorld::StepInParts(btScalar h, int parts) {
  const btScalar part = h / btScalar(parts);
  // Bullet's variable-step bookkeeping, for a step of one part.
  m_fixedTimeStep = 0;
  m_localTime = m_latencyMotionStateInterpolation ? 0 : part;
  // Takes the whole h, once: dividing the full move by one of four parts would give kinematic
  // bodies four times their speed.
  saveKinematicState(h);
  applyGravity();
  for (int i = 0; i < parts; ++i) {
    internalSingleStepSimulation(part);
    synchronizeMotionStates();
  }
  // Stays outside the loop, since gravity is applied only once and later parts would otherwise
  // lose it.
  clearForces();
}

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    // Bullet's own loop, less the sleeping bodies (their speed is zero).
    if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
    body->applyDamping(timeStep);
    // Writes only the predicted pose; the world transform moves later, in integrateTransforms.
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

void DynamicsWorld::integrateTransforms(btScalar timeStep) {
  m_fastSpins.clear();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    // The user pointer is read as a BodyRecord only for bodies marked kBodyObject.
    if (body->isStaticOrKinematicObject() || body->getUserIndex() != kBodyObject) continue;
    const auto* record = static_cast<const BodyRecord*>(body->getUserPointer());
    // Multiplies component by component, so a 0 in the mask removes the speed along that world
    // axis.
    btVector3 v = body->getLinearVelocity() * record->linearMask;
    btVector3 w = body->getAngularVelocity() * record->angularMask;
    const btScalar speed2 = w.length2();
    const btScalar cap = record->maxAngular;
    // Shortens the spin but keeps its direction: at 20 rad/s with a cap of 10, w is halved.
    if (speed2 > cap * cap) w *= cap / btSqrt(speed2);
    body->setLinearVelocity(v);
    body->setAngularVelocity(w);
    // Tested on the capped spin. The limit is about 0.785 rad, so a 0.02 s step passes it above
    // roughly 39 rad/s. The rotation must be saved now, because Bullet's integration overwrites
    // it.
    if (!record->ccd && w.length() * timeStep > kBulletTurnLimit)
      m_fastSpins.push_back({body, body->getWorldTransform().getRotation()});
  }

  btDiscreteDynamicsWorld::integrateTransforms(timeStep);

  for (const FastSpin& s : m_fastSpins) {
    const btVector3 w = s.body->getAngularVelocity();
    const btScalar speed = w.length();
    // The division is sound because only spins above the turn limit were noted.
    btQuaternion turn(w / speed, speed * timeStep);
    btQuaternion rotation = turn * s.rotation;
    rotation.normalize();
    // Keeps the position Bullet integrated and replaces only the rotation.
    btTransform t = s.body->getWorldTransform();
    t.setRotation(rotation);
    s.body->setCenterOfMassTransform(t);
  }
}

}  // namespace engine::detail
