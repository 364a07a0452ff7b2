/*
 * Decides which colliders may touch, from a symmetric layer bit matrix and a set of ignored pairs.
 * Allowed applies both to two collider records. ObjectsMayPair lifts that to whole Bullet objects
 * by searching for one allowed pair among their colliders, which it reaches through the objects'
 * user pointers.
 */
#include "engine/physics/CollisionFilter.h"

#include <btBulletCollisionCommon.h>

#include "engine/physics/Records.h"

namespace engine::detail {

CollisionFilter::CollisionFilter() { m_matrix.fill(0xFFFFFFFFu); }

void CollisionFilter::SetLayersCollide(int a, int b, bool collide) {
  // Layers must be 0 to 31. For 3 and 5, row 3 changes bit 5 and row 5 changes bit 3, so the order
  // of a later lookup does not matter.
  const uint32_t bitA = 1u << a, bitB = 1u << b;
  if (collide) {
    m_matrix[static_cast<size_t>(a)] |= bitB;
    m_matrix[static_cast<size_t>(b)] |= bitA;
  } else {
    m_matrix[static_cast<size_t>(a)] &= ~bitB;
    m_matrix[static_cast<size_t>(b)] &= ~bitA;
  }
}

CollisionFilter::Key CollisionFilter::MakeKey(ObjectHandle a, ObjectHandle b) {
  const uint64_t ka = (uint64_t(a.slot) << 32) | a.generation;
  const uint64_t kb = (uint64_t(b.slot) << 32) | b.generation;
  // The smaller value goes first, so slots 5 and 2 give the same key as 2 and 5. The generation in
  // the low half keeps a reused slot from matching old rules.
  return ka < kb ? Key{ka, kb} : Key{kb, ka};
}

bool CollisionFilter::SetIgnored(ObjectHandle a, ObjectHandle b, bool ignore) {
  const Key key = MakeKey(a, b);
  return ignore ? m_ignored.insert(key).second : m_ignored.erase(key) > 0;
}

bool CollisionFilter::IsIgnored(ObjectHandle a, ObjectHandle b) const { return m_ignored.count(MakeKey(a, b)) > 0; }

int CollisionFilter::CountRules(ObjectHandle a) const {
  const uint64_t k = (uint64_t(a.slot) << 32) | a.generation;
  int n = 0;
  for (const Key& key : m_ignored) n += (key.first == k || key.second == k) ? 1 : 0;
  return n;
}

void CollisionFilter::ForgetCollider(ObjectHandle a) {
  const uint64_t k = (uint64_t(a.slot) << 32) | a.generation;
  for (auto it = m_ignored.begin(); it != m_ignored.end();) {
    if (it->first == k || it->second == k)
      it = m_ignored.erase(it);
    else
      ++it;
  }
}

bool CollisionFilter::Allowed(const ColliderRecord& a, const ColliderRecord& b) const {
  if (!a.live || !b.live) return false;
  if (!LayersCollide(a.layer, b.layer)) return false;
  // A rule names both colliders, so a zero count on either side rules it out without a set lookup.
  // The counts must agree with m_ignored, or a rule is missed.
  if (a.ignoreCount > 0 && b.ignoreCount > 0 && IsIgnored(a.handle, b.handle)) return false;
  return true;
}

const ColliderRecord* CollisionFilter::ColliderOfShape(const btCollisionShape* shape) {
  return shape ? static_cast<const ColliderRecord*>(shape->getUserPointer()) : nullptr;
}

namespace {

// Calls visit(collider) for each solid collider of a Bullet object until one returns true.
template <class F>
bool AnySolid(const btCollisionObject& o, F&& visit) {
  if (o.getUserIndex() == kBodyObject) {
    const auto* body = static_cast<const BodyRecord*>(o.getUserPointer());
    if (!body || !body->live) return false;
    for (const ColliderRecord* c : body->parts)
      if (visit(*c)) return true;
    return false;
  }
  if (o.getUserIndex() == kColliderObject) {
    const auto* c = static_cast<const ColliderRecord*>(o.getUserPointer());
    return c && c->live && !c->trigger && visit(*c);
  }
  return false;
}

}  // namespace

bool CollisionFilter::ObjectsMayPair(const btCollisionObject& a, const btCollisionObject& b) const {
  if (&a == &b) return false;
  if (a.isStaticOrKinematicObject() && b.isStaticOrKinematicObject()) return false;
  // The search stops at the first allowed pair, so a body with one permitted part pairs as a
  // whole.
  return AnySolid(a, [&](const ColliderRecord& ca) {
    return AnySolid(b, [&](const ColliderRecord& cb) { return Allowed(ca, cb); });
  });
}

}  // namespace engine::detail
