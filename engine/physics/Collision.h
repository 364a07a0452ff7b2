#pragma once
// What a behaviour is told about a collision in OnCollisionEnter / Stay / Exit. Each side of a
// touching pair gets its own view: "this" is the collider on (or under) the receiving behaviour's
// object, "other" the one it touches.
//
// The data is transient: valid only during the callback. Do not keep a pointer to it or to its
// contacts; copy what you need.

#include <span>

#include "engine/core/Vector.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

/// One point of contact between two colliders.
struct ContactPoint {
  Vector3 point;           ///< world position, metres (midway between the two surfaces)
  Vector3 normal;          ///< unit vector from the other collider toward this one
  float separation = 0.f;  ///< gap between the surfaces, metres; negative when overlapping
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Collider* collider = nullptr;      ///< the other collider
  Rigidbody* rigidbody = nullptr;    ///< the body the other collider belongs to; nullptr if static
  GameObject* gameObject = nullptr;  ///< the other collider's object
  Collider* thisCollider = nullptr;  ///< the receiving side's collider
  /// Velocity of the other collider's body minus this one's, m/s, taken before the step in which
  /// the contact was found (so an impact reports the approach speed). Static colliders count as 0.
  Vector3 relativeVelocity;
  /// Total impulse the contacts applied to this side during the step, newton-seconds.
  Vector3 impulse;
  /// The contact points found this step; empty in OnCollisionExit.
  std::span<const ContactPoint> contacts;

  int ContactCount() const { return static_cast<int>(contacts.size()); }
  /// Contact `index` (0..ContactCount()-1).
  const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
};

}  // namespace engine
