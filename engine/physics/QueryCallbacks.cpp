/*
 * Turns Bullet's raw contacts and ray hits back into collider records. Bullet first calls
 * needsCollision for a whole object, which passes if at least one of its colliders might count,
 * and then addSingleResult for each contact or hit, where the exact collider is resolved and
 * tested again. The second test matters because one body can mix colliders that count with others
 * that do not. Trigger overlaps go to the shared ContactTracker, while ray and overlap results
 * stay in the callback's own list for the caller to read afterwards.
 */
#include "engine/physics/QueryCallbacks.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/CollisionFilter.h"
#include "engine/physics/ContactCallbacks.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/Records.h"

namespace engine::detail {
namespace {

// Bullet's collision world stores the collision object in the proxy's untyped client pointer,
// which makes this cast valid.
const btCollisionObject* ObjectOf(const btBroadphaseProxy* proxy) {
  return static_cast<const btCollisionObject*>(proxy->m_clientObject);
}

// Whether any collider of a Bullet object passes `test`.
template <class F>
bool AnyCollider(const btCollisionObject* o, F&& test) {
  if (const BodyRecord* b = BodyOfObject(o)) {
    // A record can outlive its component, so a body no longer live must not match through parts it
    // still lists.
    if (!b->live) return false;
    for (const ColliderRecord* c : b->parts)
      if (test(*c)) return true;
    return false;
  }
  const ColliderRecord* c = StandaloneOfObject(o);
  return c && test(*c);
}

// The collider on the side of a contact that is not `self`.
ColliderRecord* OtherCollider(const btCollisionObject* self, const btCollisionObjectWrapper* w0, int index0,
                              const btCollisionObjectWrapper* w1, int index1) {
  // The probing object can arrive as either wrapper, so the other side's wrapper and child index
  // must be picked together. If self is w0, the answer comes from w1 and index1.
  const bool firstIsSelf = w0->getCollisionObject() == self;
  const btCollisionObjectWrapper* other = firstIsSelf ? w1 : w0;
  if (const ColliderRecord* c = ColliderOfWrapper(other)) return const_cast<ColliderRecord*>(c);
  return ColliderAt(other->getCollisionObject(), firstIsSelf ? index1 : index0);
}

}  // namespace

// ---- triggers ----

TriggerCallback::TriggerCallback(const CollisionFilter& filter, ColliderRecord& trigger, ContactTracker& tracker)
    : m_filter(filter), m_trigger(trigger), m_tracker(tracker) {}

// Replaces Bullet's own group and mask test with the engine's rules. The trigger's own body is
// skipped, as is a standalone object that is the trigger itself, shares its owner, or is static
// when the trigger is static too.
bool TriggerCallback::needsCollision(btBroadphaseProxy* proxy) const {
  const btCollisionObject* other = ObjectOf(proxy);
  if (const BodyRecord* b = BodyOfObject(other)) {
    if (b == m_trigger.owner) return false;
    // A sleeping body in a trigger at rest stays as it was (ContactTracker::Resting).
    if (other->getActivationState() == ISLAND_SLEEPING && ContactTracker::AtRest(&m_trigger)) return false;
  } else if (const ColliderRecord* c = StandaloneOfObject(other)) {
    if (c == &m_trigger || (c->owner && c->owner == m_trigger.owner) || (!m_trigger.owner && !c->owner)) return false;
  }
  return AnyCollider(other, [this](const ColliderRecord& c) { return m_filter.Allowed(m_trigger, c); });
}

btScalar TriggerCallback::addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                          const btCollisionObjectWrapper* w1, int, int index1) {
  // Touching at distance exactly 0 does not count for a trigger, though it does in
  // OverlapCallback. The returned value carries no result; the overlap is recorded through the
  // tracker.
  if (cp.getDistance() >= 0) return 0;
  ColliderRecord* c = OtherCollider(m_trigger.object.get(), w0, index0, w1, index1);
  if (!c || c == &m_trigger || (c->owner && c->owner == m_trigger.owner) || !m_filter.Allowed(m_trigger, *c)) return 0;
  // Reached once per contact point, so the same pair can be added several times in one test.
  m_tracker.AddOverlap(&m_trigger, c);
  return 0;
}

// ---- rays ----

RayCallback::RayCallback(bool all, ColliderTest reports) : m_all(all), m_reports(std::move(reports)) {}

bool RayCallback::needsCollision(btBroadphaseProxy* proxy) const { return AnyCollider(ObjectOf(proxy), m_reports); }

btScalar RayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
  const btCollisionObject* o = r.m_collisionObject;
  // A compound body reports the child it hit as the "triangle" index.
  ColliderRecord* c = nullptr;
  // With several parts the child index is needed to tell them apart, and a hit without shape info
  // is dropped. Otherwise ColliderAt ignores the index, so 0 will do.
  if (const BodyRecord* b = BodyOfObject(o); b && b->parts.size() > 1)
    c = r.m_localShapeInfo ? ColliderAt(o, r.m_localShapeInfo->m_triangleIndex) : nullptr;
  else
    c = ColliderAt(o, 0);
  // Returning the fraction unchanged leaves the ray at its present length, so a rejected collider
  // does not hide one behind it.
  if (!c || !m_reports(*c)) return m_closestHitFraction;
  const btVector3 normal =
      normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  // Hits are appended in the order Bullet finds them, not by distance. Even in nearest mode a
  // farther hit found earlier stays in the list: fractions 0.8 and then 0.3 leave both, with
  // m_closestHitFraction at 0.3.
  hits.push_back({r.m_hitFraction, c, normal});
  // Collecting all hits must not shorten the ray. m_collisionObject stays unset on this path, so
  // Bullet's hasHit() remains false and callers must look at `hits`.
  if (m_all) return m_closestHitFraction;
  m_closestHitFraction = r.m_hitFraction;
  m_collisionObject = o;
  return r.m_hitFraction;
}

// ---- overlaps ----

OverlapCallback::OverlapCallback(const btCollisionObject& probe, ColliderTest reports)
    : m_probe(probe), m_reports(std::move(reports)) {}

bool OverlapCallback::needsCollision(btBroadphaseProxy* proxy) const { return AnyCollider(ObjectOf(proxy), m_reports); }

btScalar OverlapCallback::addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                          const btCollisionObjectWrapper* w1, int, int index1) {
  if (cp.getDistance() > 0) return 0;
  ColliderRecord* c = OtherCollider(&m_probe, w0, index0, w1, index1);
  // A collider with several contact points is pushed once for each, so `found` can hold
  // duplicates.
  if (c && m_reports(*c)) found.push_back(c);
  return 0;
}

// `fraction` runs from 0 at `from` to 1 at `to`: a ray from (0, 0, 0) to (10, 0, 0) with fraction
// 0.25 gives point (2.5, 0, 0) and distance 2.5.
RaycastHit ToRaycastHit(const ColliderRecord& c, const btVector3& from, const btVector3& to, btScalar fraction,
                        const btVector3& normal) {
  RaycastHit hit;
  hit.collider = c.collider;
  hit.rigidbody = c.owner && c.owner->live ? c.owner->body : nullptr;
  hit.point = FromBt(from.lerp(to, fraction));
  // A zero normal is passed on as it is, because normalising it would divide by zero.
  hit.normal = FromBt(normal.length2() > 0 ? normal.normalized() : normal);
  hit.distance = float((to - from).length() * fraction);
  return hit;
}

}  // namespace engine::detail
