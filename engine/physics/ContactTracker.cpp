/*
 * Turns the contact points and trigger overlaps gathered after a physics step into ordered Enter,
 * Stay and Exit callbacks. BeginStep, then any number of AddContact and AddOverlap calls, then
 * EndStep, then Deliver is the order the data needs: samples are grouped into pairs, compared with
 * the pairs kept from the step before, and queued as events. Pairs refer to their contacts by
 * index into a shared array that the next EndStep replaces. Forget works outside that cycle,
 * ending a removed collider's pairs at once. Records are read again after each callback, so they
 * must outlive the delivery even when their collider leaves the world.
 */
#include "engine/physics/ContactTracker.h"

#include <algorithm>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Records.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

namespace engine::detail {
namespace {

Rigidbody* BodyOf(const ColliderRecord* c) { return c->owner && c->owner->live ? c->owner->body : nullptr; }

// Uses the velocity saved before the step, because the solver has already changed the current one
// by the time contacts are read.
Vector3 VelocityOf(const ColliderRecord* c) {
  return c->owner && c->owner->live ? FromBt(c->owner->preStepVelocity) : Vector3::Zero();
}

// Calls `call` on every active, enabled behaviour of `object` while `self` (and, when asked,
// `other`) stay in the world. Callbacks may add components or disable colliders, so the list is
// re-read each time and the object itself is held by handle.
template <class F>
void CallBehaviours(GameObject& object, const ColliderRecord* self, const ColliderRecord* other, bool otherMustLive,
                    F&& call) {
  const Ref<GameObject> ref(object);
  for (size_t i = 1;; ++i) {
    GameObject* o = ref.Get();
    if (!o || !self->live || (otherMustLive && !other->live)) return;
    const auto& components = o->Components();
    if (i >= components.size()) return;
    auto* b = dynamic_cast<Behaviour*>(components[i].get());
    if (b && b->IsActiveAndEnabled()) call(*b);
  }
}

// The collider's own object, then its body's object when that is another one.
template <class F>
void CallReceivers(const ColliderRecord* self, const ColliderRecord* other, bool otherMustLive, F&& call) {
  if (!self->live || !self->collider) return;
  GameObject& own = self->collider->GetGameObject();
  Rigidbody* body = BodyOf(self);
  GameObject* bodyObject = body ? &body->GetGameObject() : nullptr;
  CallBehaviours(own, self, other, otherMustLive, call);
  if (bodyObject && bodyObject != &own) CallBehaviours(*bodyObject, self, other, otherMustLive, call);
}

}  // namespace

// Orders by serial rather than by address, which could differ between runs. The sorts and the
// merge in EndStep must all use this same order.
bool ContactTracker::Before(const Pair& a, const Pair& b) {
  if (a.lo->serial != b.lo->serial) return a.lo->serial < b.lo->serial;
  return a.hi->serial < b.hi->serial;
}

// After the swap in EndStep, m_newOverlaps holds an older step's pairs, so it must be emptied
// before AddOverlap runs. The contacts stay, since resting pairs still need them.
void ContactTracker::BeginStep() {
  m_samples.clear();
  m_newOverlaps.clear();
  m_sequence = 0;
}

void ContactTracker::AddContact(ColliderRecord* a, ColliderRecord* b, const btVector3& pointOnA,
                                const btVector3& pointOnB, const btVector3& normalTowardA, float separation,
                                float impulse) {
  Sample s;
  // The lower serial becomes lo, and the normal is turned to point toward it. With a = 7 and b =
  // 3, lo is b and the normal toward a is negated.
  const bool aLow = a->serial < b->serial;
  s.lo = aLow ? a : b;
  s.hi = aLow ? b : a;
  // std::sort is not stable, so this number keeps a pair's contacts in the order they were added.
  s.sequence = m_sequence++;
  s.contact.point = FromBt((pointOnA + pointOnB) * btScalar(0.5));
  s.contact.normal = FromBt(aLow ? normalTowardA : -normalTowardA);
  s.contact.separation = separation;
  s.impulse = impulse;
  m_samples.push_back(s);
}

void ContactTracker::AddOverlap(ColliderRecord* a, ColliderRecord* b) {
  Pair p;
  p.lo = a->serial < b->serial ? a : b;
  p.hi = a->serial < b->serial ? b : a;
  m_newOverlaps.push_back(p);
}

bool ContactTracker::AtRest(const ColliderRecord* c) {
  const BodyRecord* body = c->owner;
  if (!body) return true;
  return body->live && body->rb && body->rb->getActivationState() == ISLAND_SLEEPING;
}

void ContactTracker::EndStep() {
  // Events of a step nobody delivered are dropped rather than mixed with this step's.
  m_events.clear();
  // Keeps the last step's contacts readable while the new array is built; the pairs in m_touching
  // still index into them.
  m_previousContacts.swap(m_contacts);
  m_contacts.clear();
  m_newTouching.clear();

  std::sort(m_samples.begin(), m_samples.end(), [](const Sample& a, const Sample& b) {
    if (a.lo->serial != b.lo->serial) return a.lo->serial < b.lo->serial;
    if (a.hi->serial != b.hi->serial) return a.hi->serial < b.hi->serial;
    return a.sequence < b.sequence;
  });
  // Each run of equal lo and hi becomes one pair. Samples (3,7), (3,7), (4,5) give a pair with
  // firstContact 0 and count 2, then one with firstContact 2 and count 1.
  for (size_t i = 0; i < m_samples.size();) {
    Pair p;
    p.lo = m_samples[i].lo;
    p.hi = m_samples[i].hi;
    p.firstContact = static_cast<uint32_t>(m_contacts.size());
    for (; i < m_samples.size() && m_samples[i].lo == p.lo && m_samples[i].hi == p.hi; ++i) {
      m_contacts.push_back(m_samples[i].contact);
      // The normal points toward lo, so the sum is the impulse on lo; the hi side later gets its
      // negative.
      p.impulseOnLo += m_samples[i].contact.normal * m_samples[i].impulse;
    }
    p.contactCount = static_cast<uint32_t>(m_contacts.size()) - p.firstContact;
    p.relativeVelocityForLo = VelocityOf(p.hi) - VelocityOf(p.lo);
    m_newTouching.push_back(p);
  }
  // Pairs at rest carry over as they were (they were not collected), in order among the rest.
  size_t carried = 0;
  for (const Pair& old : m_touching) {
    // A pair with a side that has woken is not carried over: unless it was collected again this
    // step, the merge reports its Exit.
    if (!old.lo->live || !old.hi->live || !Resting(old.lo, old.hi)) continue;
    Pair p = old;
    // The old index belongs to the previous array, so the range is copied and given its new start.
    // The impulse stays as it was.
    p.firstContact = static_cast<uint32_t>(m_contacts.size());
    m_contacts.insert(m_contacts.end(), m_previousContacts.begin() + old.firstContact,
                      m_previousContacts.begin() + old.firstContact + old.contactCount);
    p.relativeVelocityForLo = Vector3::Zero();
    m_newTouching.push_back(p);
    ++carried;
  }
  // Carried pairs were appended after the sorted ones, and the merge below needs a single sorted
  // list.
  if (carried > 0) std::sort(m_newTouching.begin(), m_newTouching.end(), Before);

  for (const Pair& old : m_overlaps)
    if (old.lo->live && old.hi->live && Resting(old.lo, old.hi)) m_newOverlaps.push_back(old);
  std::sort(m_newOverlaps.begin(), m_newOverlaps.end(), Before);
  // An overlap may be added several times and in either order; sorting puts the copies side by
  // side, which std::unique requires.
  m_newOverlaps.erase(std::unique(m_newOverlaps.begin(), m_newOverlaps.end(),
                                  [](const Pair& a, const Pair& b) { return a.lo == b.lo && a.hi == b.hi; }),
                      m_newOverlaps.end());

  // Merge the sorted lists: in both = stay, new only = enter, old only = exit.
  auto merge = [this](const std::vector<Pair>& before, const std::vector<Pair>& after, Kind enter, Kind stay,
                      Kind exit) {
    // For example, before (1,2), (3,4) and after (1,2), (2,5) give stay for (1,2), enter for
    // (2,5), then exit for (3,4).
    size_t i = 0, j = 0;
    while (i < before.size() || j < after.size()) {
      if (j == after.size() || (i < before.size() && Before(before[i], after[j]))) {
        // An exit carries the old pair, whose contact range no longer matches m_contacts; delivery
        // therefore reads no contacts for exits.
        m_events.push_back({exit, before[i++]});
      } else if (i == before.size() || Before(after[j], before[i])) {
        m_events.push_back({enter, after[j++]});
      } else {
        // Nothing moves in a pair at rest: it gets no Stay (as a body's sleep means).
        if (!Resting(after[j].lo, after[j].hi)) m_events.push_back({stay, after[j]});
        ++j;
        ++i;
      }
    }
  };
  merge(m_overlaps, m_newOverlaps, Kind::TriggerEnter, Kind::TriggerStay, Kind::TriggerExit);
  merge(m_touching, m_newTouching, Kind::CollisionEnter, Kind::CollisionStay, Kind::CollisionExit);
  // The new lists become the baseline that the next EndStep compares with.
  m_overlaps.swap(m_newOverlaps);
  m_touching.swap(m_newTouching);
}

void ContactTracker::Deliver() {
  // A counter rather than a flag, so that a Forget called from inside a callback does not end the
  // delivering state early.
  ++m_delivering;
  // Index loop: nothing appends to m_events while delivering, but be safe against it.
  for (size_t i = 0; i < m_events.size(); ++i) {
    const Event e = m_events[i];
    if (!e.pair.lo->live || !e.pair.hi->live) continue;
    switch (e.kind) {
      case Kind::TriggerEnter:
      case Kind::TriggerStay:
      case Kind::TriggerExit:
        DeliverTrigger(e.kind, e.pair.lo, e.pair.hi);
        DeliverTrigger(e.kind, e.pair.hi, e.pair.lo);
        break;
      default:
        DeliverCollision(e.kind, e.pair);
        break;
    }
  }
  m_events.clear();
  --m_delivering;
}

void ContactTracker::DeliverTrigger(Kind kind, ColliderRecord* self, ColliderRecord* other) {
  CallReceivers(self, other, true, [&](Behaviour& b) {
    // CallBehaviours checks that other is live before each call, so its collider is looked up here
    // and not earlier.
    Collider& o = *other->collider;
    if (kind == Kind::TriggerEnter)
      b.OnTriggerEnter(o);
    else if (kind == Kind::TriggerStay)
      b.OnTriggerStay(o);
    else
      b.OnTriggerExit(o);
  });
}

void ContactTracker::DeliverCollision(Kind kind, const Pair& pair) {
  DeliverCollisionSide(kind, pair.lo, pair.hi, pair, true);
  DeliverCollisionSide(kind, pair.hi, pair.lo, pair, false);
}

void ContactTracker::DeliverCollisionSide(Kind kind, ColliderRecord* self, ColliderRecord* other, const Pair& pair,
                                          bool selfIsLo) {
  // Callbacks on the first side may have removed either collider before the second side's turn.
  if (!self->live || !other->live) return;
  m_view.clear();
  if (kind != Kind::CollisionExit) {
    for (uint32_t k = 0; k < pair.contactCount; ++k) {
      const Contact& c = m_contacts[pair.firstContact + k];
      // Each side sees the normal pointing toward itself: (0, 1, 0) for lo becomes (0, -1, 0) for
      // hi. The buffer is refilled for each side, which is why the contacts last only for the
      // callback.
      m_view.push_back({c.point, selfIsLo ? c.normal : -c.normal, c.separation, self->collider, other->collider});
    }
  }
  Collision collision;
  collision.collider = other->collider;
  collision.rigidbody = BodyOf(other);
  collision.gameObject = &other->collider->GetGameObject();
  collision.thisCollider = self->collider;
  // With lo at 2 m/s and hi at 5 m/s along one axis, lo is told 3 and hi is told -3.
  collision.relativeVelocity = selfIsLo ? pair.relativeVelocityForLo : -pair.relativeVelocityForLo;
  collision.impulse = selfIsLo ? pair.impulseOnLo : -pair.impulseOnLo;
  collision.contacts = std::span<const ContactPoint>(m_view.data(), m_view.size());
  CallReceivers(self, other, true, [&](Behaviour& b) {
    if (kind == Kind::CollisionEnter)
      b.OnCollisionEnter(collision);
    else if (kind == Kind::CollisionStay)
      b.OnCollisionStay(collision);
    else
      b.OnCollisionExit(collision);
  });
}

void ContactTracker::Forget(ColliderRecord* gone) {
  struct Ended {
    ColliderRecord* partner;
    bool trigger;
  };
  // Partners are gathered before anyone is called, because a callback can remove another collider
  // and so change the pair lists.
  std::vector<Ended> ended;
  auto drop = [&](std::vector<Pair>& pairs, bool trigger) {
    for (size_t i = 0; i < pairs.size();) {
      if (pairs[i].lo == gone || pairs[i].hi == gone) {
        ended.push_back({pairs[i].lo == gone ? pairs[i].hi : pairs[i].lo, trigger});
        // Erasing in place keeps the list sorted for the next merge. With the pair gone, that
        // merge cannot report a second Exit.
        pairs.erase(pairs.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  };
  drop(m_overlaps, true);
  drop(m_touching, false);
  if (ended.empty() || !gone->collider) return;

  ++m_delivering;
  Collision collision;
  collision.collider = gone->collider;
  collision.rigidbody = BodyOf(gone);
  collision.gameObject = &gone->collider->GetGameObject();
  for (const Ended& e : ended) {
    // An earlier partner's callback may have taken this one out of the world.
    if (!e.partner->live) continue;
    collision.thisCollider = e.partner->collider;
    // Passes false because gone may already be marked as not live, and its partners must still
    // hear of the Exit. The gone collider's own behaviours are not called.
    CallReceivers(e.partner, gone, false, [&](Behaviour& b) {
      if (e.trigger)
        b.OnTriggerExit(*gone->collider);
      else
        b.OnCollisionExit(collision);
    });
  }
  --m_delivering;
}

}  // namespace engine::detail
