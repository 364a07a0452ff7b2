#pragma once
// Internal to engine/physics: which pairs of colliders touch (or overlap a trigger) after each
// step, compared with the step before, turned into Enter / Stay / Exit callbacks.
//
// A pair is keyed by its two colliders' serial numbers, lower first, so pairs and their events
// come in the same order in every run. Each side of a pair is told through the behaviours on the
// collider's own object and, when the collider belongs to a body on another object, on that
// body's object too.

#include <LinearMath/btVector3.h>

#include <cstdint>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/physics/Collision.h"

namespace engine::detail {

struct ColliderRecord;

class ContactTracker {
public:
  /// Starts collecting the state after a step.
  void BeginStep();
  /// One contact point between two solid colliders: the points on each surface, the normal
  /// pointing from b toward a, the gap (negative when overlapping) and the impulse the solver
  /// applied along the normal.
  void AddContact(ColliderRecord* a, ColliderRecord* b, const btVector3& pointOnA, const btVector3& pointOnB,
                  const btVector3& normalTowardA, float separation, float impulse);
  /// A trigger pair that overlaps after the step (either may be the trigger; added once or more).
  void AddOverlap(ColliderRecord* a, ColliderRecord* b);
  /// Compares with the previous step and queues the callbacks. A pair that touched or overlapped
  /// before and whose sides are both at rest now (asleep or static: Resting) was not collected
  /// again: it goes on touching with the contacts it had, and, as nothing moves there, gets no
  /// Stay event.
  void EndStep();
  /// A collider at rest: static, or on a sleeping body.
  static bool AtRest(const ColliderRecord* c);
  /// Both colliders of a pair are at rest: nothing collects their contacts or overlap anew.
  static bool Resting(const ColliderRecord* a, const ColliderRecord* b) { return AtRest(a) && AtRest(b); }
  /// Calls the queued callbacks in order; colliders removed meanwhile are skipped.
  void Deliver();

  /// Drops every pair naming `gone` and tells each live partner that its contact or overlap has
  /// ended, at once.
  void Forget(ColliderRecord* gone);

  bool Delivering() const { return m_delivering > 0; }

private:
  enum class Kind : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
  struct Contact {
    Vector3 point;
    Vector3 normal;  // toward lo
    float separation;
  };
  struct Sample {
    ColliderRecord* lo;
    ColliderRecord* hi;
    uint32_t sequence;
    Contact contact;
    float impulse;
  };
  struct Pair {
    ColliderRecord* lo;
    ColliderRecord* hi;
    uint32_t firstContact = 0;
    uint32_t contactCount = 0;
    Vector3 impulseOnLo;
    Vector3 relativeVelocityForLo;  // v(hi) - v(lo)
  };
  struct Event {
    Kind kind;
    Pair pair;
  };

  static bool Before(const Pair& a, const Pair& b);
  void DeliverCollision(Kind kind, const Pair& pair);
  void DeliverTrigger(Kind kind, ColliderRecord* self, ColliderRecord* other);
  void DeliverCollisionSide(Kind kind, ColliderRecord* self, ColliderRecord* other, const Pair& pair, bool selfIsLo);

  std::vector<Sample> m_samples;
  std::vector<Contact> m_contacts;
  std::vector<Contact> m_previousContacts;
  std::vector<Pair> m_touching;  // after the last EndStep
  std::vector<Pair> m_newTouching;
  std::vector<Pair> m_overlaps;  // trigger pairs (no contacts)
  std::vector<Pair> m_newOverlaps;
  std::vector<Event> m_events;
  std::vector<ContactPoint> m_view;  // one side's contacts while delivering
  uint32_t m_sequence = 0;
  int m_delivering = 0;
};

}  // namespace engine::detail
