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
