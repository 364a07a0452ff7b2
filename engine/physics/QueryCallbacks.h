#pragma once
// Internal to engine/physics: Bullet result callbacks for the world's tests after a step (which
// colliders overlap a trigger) and for the queries (rays, overlaps). Each resolves the collider
// behind a Bullet contact or hit, child by child for compound bodies.

#include <btBulletDynamicsCommon.h>

#include <functional>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace engine::detail {

class CollisionFilter;
class ContactTracker;
struct ColliderRecord;

/// Which colliders a query reports.
using ColliderTest = std::function<bool(const ColliderRecord&)>;

/// Reports to the tracker every collider that overlaps one trigger (strictly: negative
/// distance), obeying the layer and pair rules; pairs where neither side is on a body, or both on
/// the same body, are skipped.
class TriggerCallback final : public btCollisionWorld::ContactResultCallback {
public:
  TriggerCallback(const CollisionFilter& filter, ColliderRecord& trigger, ContactTracker& tracker);
  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                           const btCollisionObjectWrapper* w1, int partId1, int index1) override;

private:
  const CollisionFilter& m_filter;
  ColliderRecord& m_trigger;
  ContactTracker& m_tracker;
};

/// Collects ray hits on reported colliders: the nearest only, or all.
class RayCallback final : public btCollisionWorld::RayResultCallback {
public:
  struct Hit {
    btScalar fraction;
    ColliderRecord* collider;
    btVector3 normal;
  };
  RayCallback(bool all, ColliderTest reports);
  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;
  std::vector<Hit> hits;

private:
  bool m_all;
  ColliderTest m_reports;
};

/// Collects reported colliders that touch or overlap a probe object.
class OverlapCallback final : public btCollisionWorld::ContactResultCallback {
public:
  OverlapCallback(const btCollisionObject& probe, ColliderTest reports);
  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                           const btCollisionObjectWrapper* w1, int partId1, int index1) override;
  std::vector<ColliderRecord*> found;

private:
  const btCollisionObject& m_probe;
  ColliderTest m_reports;
};

/// A ray hit as the engine reports it.
RaycastHit ToRaycastHit(const ColliderRecord& c, const btVector3& from, const btVector3& to, btScalar fraction,
                        const btVector3& normal);

}  // namespace engine::detail
