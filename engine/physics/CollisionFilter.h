#pragma once
// Internal to engine/physics: which colliders may touch. Holds the 32 x 32 layer matrix and the
// per-pair ignore rules, and answers for pairs of colliders and for pairs of Bullet objects.
//
// Object pairs (Bullet's broadphase): never a trigger (triggers are tested on their own after
// each step), never two objects without a dynamic body (static, kinematic), never an object with
// itself; otherwise allowed if some pair of their colliders is. Bullet asks only when a pair
// first overlaps, so a rule change must refresh the objects it affects (WorldState does).

#include <array>
#include <cstdint>
#include <set>
#include <utility>

#include "engine/scene/Object.h"

class btCollisionObject;
class btCollisionShape;

namespace engine::detail {

struct ColliderRecord;

class CollisionFilter {
public:
  CollisionFilter();

  void SetLayersCollide(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const { return (m_matrix[static_cast<size_t>(a)] >> b) & 1u; }
  uint32_t LayerMask(int layer) const { return m_matrix[static_cast<size_t>(layer)]; }

  /// Returns true if the rule changed.
  bool SetIgnored(ObjectHandle a, ObjectHandle b, bool ignore);
  bool IsIgnored(ObjectHandle a, ObjectHandle b) const;
  /// How many rules name `a`.
  int CountRules(ObjectHandle a) const;
  /// Forgets every rule naming `a` (the collider is gone for good).
  void ForgetCollider(ObjectHandle a);

  /// Two live colliders may touch: their layers collide and no rule ignores the pair.
  bool Allowed(const ColliderRecord& a, const ColliderRecord& b) const;
  /// Two Bullet objects may form a contact pair (see above).
  bool ObjectsMayPair(const btCollisionObject& a, const btCollisionObject& b) const;

  /// The collider a shape was built for (leaf shapes carry it), or nullptr.
  static const ColliderRecord* ColliderOfShape(const btCollisionShape* shape);

private:
  using Key = std::pair<uint64_t, uint64_t>;
  static Key MakeKey(ObjectHandle a, ObjectHandle b);

  std::array<uint32_t, 32> m_matrix;
  std::set<Key> m_ignored;
};

}  // namespace engine::detail
