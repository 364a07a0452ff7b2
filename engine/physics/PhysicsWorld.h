#pragma once
// The physics world of a scene: rigid bodies, colliders and joints simulated by Bullet, one
// world per scene, made on first use:
//
//   engine::PhysicsWorld& physics = scene.GetOrAddSystem<engine::PhysicsWorld>();
//   physics.IgnoreLayerCollision(motorcycleLayer, ragdollLayer);
//
// Each physics step of the frame loop (after every FixedUpdate) calls Simulate(h), which:
//   1. applies pending changes (new, removed or edited bodies, colliders and joints; layer
//      rules), then reads the Transforms of bodies and colliders that were moved by hand;
//   2. applies the continuous forces and moves requested since the last step;
//   3. advances Bullet by exactly h seconds: one Bullet step, or SubSteps() equal parts of it;
//   4. writes each body's pose back to its Transform, and finds which pairs of colliders touch
//      and which overlap a trigger. A collision pair counts as touching in a step when the step's
//      solve used a contact between them (contacts are found at the start of the step, closer
//      than 2 mm); a trigger pair when their shapes overlap at the end of the step.
// DispatchStepEvents then calls OnTriggerEnter / Stay / Exit and OnCollisionEnter / Stay / Exit,
// in a fixed order, so that the same inputs always give the same calls.
//
// Layers: 32 layers (engine/scene/Layers.h names them; GameObject::Layer gives an object's).
// Every pair of layers collides until IgnoreLayerCollision says otherwise; single pairs of
// colliders can ignore each other too. A change takes effect at the next step, also for pairs
// already touching, and triggers obey it.
//
// Two runs of the same build with the same inputs give bit-identical poses. Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Scene.h"

namespace engine {

class Collider;
namespace detail {
class WorldState;
}

class PhysicsWorld final : public SceneSystem {
public:
  static constexpr int kSystemOrder = SystemOrder::kPhysics;
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world of the scene a component is in, made if needed; nullptr for a template's
  /// components.
  static PhysicsWorld* Of(const Component& component);

  // ---- settings ----
  /// m/s². Default (0, -9.81, 0).
  Vector3 Gravity() const;
  void SetGravity(Vector3 metresPerSecSq);
  /// Constraint solver iterations per step, 1..255. Default 10.
  int SolverIterations() const;
  void SetSolverIterations(int iterations);
  /// Bullet steps per physics step, 1..kMaxSubSteps. Default 1. With n > 1 each step of h is
  /// simulated as n equal parts of h/n: fast bodies move less between collision checks and
  /// joints are solved n times as often. Forces, drags and motors keep their meaning over the
  /// whole step; the step's contacts (with their impulses) and trigger overlaps are those of its
  /// last part; FixedUpdate, Simulate and the callbacks still run once per step.
  static constexpr int kMaxSubSteps = 64;
  int SubSteps() const;
  /// Takes effect from the next step; a count outside 1..kMaxSubSteps is refused with a warning.
  void SetSubSteps(int parts);
  /// The physics step length h in seconds: the scene clock's fixed step (Time::FixedDeltaTime).
  float StepLength() const;
  /// Sets the scene's fixed step; must be a finite number of seconds in (0, 1].
  void SetStepLength(float seconds);
  /// Whether queries with QueryTriggerInteraction::UseGlobal report triggers. Default true.
  bool QueriesHitTriggers() const;
  void SetQueriesHitTriggers(bool hit);

  // ---- layers ----
  /// Makes layers a and b (0..31, may be equal) ignore each other, or collide again.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  /// Same, by layer names (engine/scene/Layers.h); an unknown name is logged and nothing changes.
  void IgnoreLayerCollision(std::string_view a, std::string_view b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;
  /// The layers that `layer` collides with, as a mask.
  uint32_t LayerCollisionMask(int layer) const;
  /// Makes two colliders ignore each other (or collide again), whatever their layers. The rule
  /// lasts as long as both colliders exist, through disabling and enabling.
  void IgnoreCollision(const Collider& a, const Collider& b, bool ignore = true);
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

  // ---- queries ----
  /// The nearest collider that a ray from `origin` along `direction` (need not be unit length)
  /// meets within `maxDistance` metres, on a layer in `layerMask`. Returns false and leaves
  /// `hit` alone when there is none.
  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = 1e30f,
               uint32_t layerMask = kAllLayers, QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Every collider the ray meets, nearest first.
  std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = 1e30f,
                                     uint32_t layerMask = kAllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Colliders overlapping a sphere, in the world's fixed order.
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, uint32_t layerMask = kAllLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Colliders overlapping a box of the given half extents (metres) and rotation.
  std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation = Quaternion::Identity(),
                                    uint32_t layerMask = kAllLayers,
                                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  /// A hash of every simulated body's pose and velocity, for determinism checks.
  uint64_t StateHash() const;

  // ---- the frame loop (called by the Scene) ----
  /// One physics step of exactly h seconds (see above). DispatchStepEvents must follow each call.
  void Simulate(float h) override;
  /// Trigger and collision callbacks of the last step.
  void DispatchStepEvents() override;
  /// Shows interpolated bodies between steps for drawing (the frame's late phase sees it).
  void Animate(float deltaTime) override;
  /// Puts interpolated bodies' Transforms back on their last step's pose.
  void EndFrame() override;

  /// The internals, for the physics components; not for game code.
  detail::WorldState& State() { return *m_state; }

private:
  std::unique_ptr<detail::WorldState> m_state;
};

}  // namespace engine
