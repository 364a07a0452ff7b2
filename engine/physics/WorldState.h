#pragma once
// Internal to engine/physics: everything behind PhysicsWorld. Owns the Bullet world and the
// records of registered bodies, colliders and joints; components register when enabled and
// unregister when disabled. Structural changes are collected and applied by Flush(), which
// runs before every step and before any read that needs the Bullet state.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/CollisionFilter.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Records.h"

namespace engine {
class Collider;
class Joint;
class Rigidbody;
class Scene;
}  // namespace engine

namespace engine::detail {

class WorldState {
public:
  explicit WorldState(Scene& scene);
  ~WorldState();
  WorldState(const WorldState&) = delete;
  WorldState& operator=(const WorldState&) = delete;

  // ---- registration (components call these from OnEnable / OnDisable / destructors) ----
  // Unregistering marks the record dead and makes it forget its component at once.
  BodyRecord* Register(Rigidbody& body);
  void Unregister(BodyRecord* record);
  ColliderRecord* Register(Collider& collider);
  void Unregister(ColliderRecord* record);
  JointRecord* Register(Joint& joint);
  void Unregister(JointRecord* record);
  /// A collider is gone for good: drop the ignore rules that name it.
  void ForgetIgnores(const Collider& collider);

  void BodyChanged(BodyRecord* record, bool structural);
  void ColliderChanged(ColliderRecord* record);
  void JointChanged(JointRecord* record, bool reconnect);

  /// Applies pending structural and settings changes.
  void Flush();
  /// Flush, then teleports the body if its Transform was moved since the world last placed it.
  void Sync(BodyRecord* record);

  // ---- settings ----
  Vector3 Gravity() const { return m_gravity; }
  void SetGravity(Vector3 g);
  int SolverIterations() const;
  void SetSolverIterations(int n);
  bool QueriesHitTriggers() const { return m_queriesHitTriggers; }
  void SetQueriesHitTriggers(bool on) { m_queriesHitTriggers = on; }
  float StepLength() const;
  int SubSteps() const { return m_subSteps; }
  void SetSubSteps(int parts);
  void SetStepLength(float seconds);

  // ---- layers and pair rules ----
  void SetLayersCollide(int a, int b, bool collide);
  const CollisionFilter& Filter() const { return m_filter; }
  void SetIgnore(const Collider& a, const Collider& b, bool ignore);

  // ---- the step ----
  void Simulate(float h);
  void DispatchStepEvents();
  void Animate();
  void EndFrame();

  // ---- queries ----
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t mask, QueryTriggerInteraction triggers,
               std::vector<RaycastHit>& hits, bool all);
  void Overlap(btCollisionShape& shape, const btTransform& pose, uint32_t mask, QueryTriggerInteraction triggers,
               std::vector<Collider*>& out);
  uint64_t StateHash() const;

  // ---- for the components ----
  /// Joint readings.
  btTypedConstraint* LiveConstraint(JointRecord* record);
  float StepForMotors() const { return m_lastStep; }
  DynamicsWorld& Dynamics() { return *m_world; }

private:
  void MarkStructure() { m_structureDirty = m_dirty = true; }
  BodyRecord* FindOwner(const ColliderRecord& c) const;
  void ResolveOwners();
  void RebuildLeaf(ColliderRecord& c);
  void RebuildStandalone(ColliderRecord& c);
  void RemoveStandalone(ColliderRecord& c);
  void RebuildBody(BodyRecord& b);
  void RemoveBodyFromWorld(BodyRecord& b);
  void ApplyBodySettings(BodyRecord& b);
  void ApplyDamping(BodyRecord& b, float h);
  void ReleaseJoint(JointRecord& j);
  void ConnectJoint(JointRecord& j);
  void RefreshPairs(btCollisionObject* object);
  void RefreshLayer(int a, int b);
  void RefreshCollider(ColliderRecord& c);
  void FreeDead();

  void TeleportFromTransform(BodyRecord& b);
  // Wakes the sleeping bodies whose bounds meet the object's (before it moves or goes, and after).
  void WakeAround(const btCollisionObject& object);
  void PlaceStandalone(ColliderRecord& c);
  void PollLayers();
  void BeforeStep(float h);
  void AfterStep();
  void WriteBack();
  void CollectContacts();
  void CollectOverlaps();
  void EnsureQueryState();
  bool Reports(const ColliderRecord& c, uint32_t mask, QueryTriggerInteraction triggers) const;

  Scene& m_scene;
  std::unique_ptr<btDefaultCollisionConfiguration> m_config;
  std::unique_ptr<btCollisionDispatcher> m_dispatcher;
  std::unique_ptr<btDbvtBroadphase> m_broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
  std::unique_ptr<DynamicsWorld> m_world;
  std::unique_ptr<btOverlapFilterCallback> m_pairCallback;

  CollisionFilter m_filter;
  ContactTracker m_tracker;
  int m_sleepingCount = 0;  // bodies asleep after the last step
  // Steps until the broadphase's tree is rebuilt after static objects were added (0: none due);
  // a few more than the broadphase takes to move them among its still objects.
  static constexpr int kRebalanceDelay = 4;
  int m_rebalanceIn = 0;
  uint64_t m_stepSerial = 0;   // steps begun
  uint64_t m_overlapPass = 0;  // overlap passes done

  // Records, in registration (serial) order; dead ones wait in m_dead* until FreeDead.
  std::vector<std::unique_ptr<BodyRecord>> m_bodies;
  std::vector<std::unique_ptr<ColliderRecord>> m_colliders;
  std::vector<std::unique_ptr<JointRecord>> m_joints;
  std::vector<BodyRecord*> m_writeOrder;      // simulated bodies, parents before children
  std::vector<ColliderRecord*> m_ownObjects;  // colliders that are objects of their own without a body
  std::vector<ColliderRecord*> m_triggers;    // trigger colliders
  uint64_t m_layerChangesSeen = ~0ull;        // GameObject::LayerChanges() at the last look
  std::vector<BodyRecord*> m_settingsQueue;
  // Replaced shapes (and the triangle data behind meshes), freed once no body uses them.
  struct RetiredMesh {
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::vector<float> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleInfoMap> edges;
  };
  std::vector<std::unique_ptr<btCollisionShape>> m_retiredShapes;
  std::vector<RetiredMesh> m_retiredMeshes;
  uint32_t m_nextSerial = 1;
  int m_triggerCount = 0;

  Vector3 m_gravity{0.f, -9.81f, 0.f};
  bool m_queriesHitTriggers = true;
  bool m_dirty = false;
  bool m_structureDirty = false;
  bool m_ownersDirty = false;
  bool m_hasDead = false;
  bool m_aabbsStale = true;
  bool m_flushing = false;
  float m_lastStep = 0.02f;  // the length of one Bullet step (a part of the last step), seconds
  int m_subSteps = 1;
};

}  // namespace engine::detail
