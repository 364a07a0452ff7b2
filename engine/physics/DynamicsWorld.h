#pragma once
// Internal to engine/physics: Bullet's discrete dynamics world with what the engine adds to the
// integration of each step, done after the solver and before positions are updated:
//  - locked axes (position and rotation constraints) have exactly zero velocity;
//  - the spin of each body is capped at its maximum angular speed;
//  - a body turning faster than a quarter turn per step has its rotation integrated exactly
//    (Bullet's integrator shortens such turns).
// Sleeping bodies are left out of the step's motion prediction: they stand still.

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine::detail {

class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  /// Advances by h in `parts` equal Bullet steps, as stepSimulation(h, 0, h) advances by one:
  /// kinematic bodies' velocities come from their move over all of h, and the forces applied
  /// before the call (gravity among them) act through every part and are cleared at the end.
  void StepInParts(btScalar h, int parts);

  /// Whether a manifold is one of this step's predictive (continuous collision) contacts.
  bool IsPredictive(const btPersistentManifold* manifold) const;

protected:
  void integrateTransforms(btScalar timeStep) override;
  void predictUnconstraintMotion(btScalar timeStep) override;

private:
  struct FastSpin {
    btRigidBody* body;
    btQuaternion rotation;
  };
  std::vector<FastSpin> m_fastSpins;
};

}  // namespace engine::detail
