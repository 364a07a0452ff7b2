#include "engine/physics/WorldState.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactCallbacks.h"
#include "engine/physics/Joint.h"
#include "engine/physics/JointFactory.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/QueryCallbacks.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeFactory.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine::detail {
namespace {

// Contact points closer than this (metres) count as touching. Resting contacts settle within a
// fraction of a millimetre; the margin keeps a body rolling over small bumps from flickering
// between touching and not, while contacts Bullet keeps ahead of an arrival (a few millimetres
// apart) do not count yet.
constexpr btScalar kTouchSlop = btScalar(0.002);

void Warn(const std::string& text) { Log::Warning("physics", text); }

// A finite number in [lo, hi], or `fallback` with a warning naming the field.
class PairFilter final : public btOverlapFilterCallback {
public:
  // Keeps a reference, so the filter must outlive this callback.
  explicit PairFilter(const CollisionFilter& filter) : m_filter(filter) {}
  // Replaces Bullet's own group and mask test. Bullet asks when two bounds begin to overlap, not
  // on each step, so a changed rule reaches existing pairs only through RefreshPairs.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return m_filter.ObjectsMayPair(*static_cast<const btCollisionObject*>(p0->m_clientObject),
                                   *static_cast<const btCollisionObject*>(p1->m_clientObject));
  }

private:
  const CollisionFilter& m_filter;
};

// Solves (1 - d)^h = 1 / (1 + drag h) for d. Drag 1 with h = 0.02 gives 1 - (1 / 1.02)^50, about
// 0.63. The negated tests also turn a NaN into no damping.
float DragToBullet(float drag, float h) {
  if (!(drag > 0.f) || !(h > 0.f)) return 0.f;
  // Bullet scales velocity by (1 - d)^h per step; the engine's drag divides it by (1 + drag h).
  const double d = 1.0 - std::pow(1.0 / (1.0 + double(drag) * double(h)), 1.0 / double(h));
  return float(std::clamp(d, 0.0, 1.0));
}

// Number of ancestors, 0 for a root. WriteBack sorts by it so that parents are written before
// their children.
int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.Parent(); p; p = p->Parent()) ++d;
  return d;
}

// FNV-1a: the byte is mixed in before the multiplication, so the order of the data matters as well
// as its content.
void HashBytes(uint64_t& h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
}
void HashVector(uint64_t& h, const btVector3& v) {
  // Copies just x, y and z, because btVector3 carries a fourth component that has no meaning here
  // and could make equal states hash differently.
  const float f[3] = {float(v.x()), float(v.y()), float(v.z())};
  HashBytes(h, f, sizeof f);
}

}  // namespace

// ==== construction ====

WorldState::WorldState(Scene& scene) : m_scene(scene) {
  // The world keeps plain pointers to these four helpers, so they are created before it and must
  // stay alive as long as it does.
  m_config = std::make_unique<btDefaultCollisionConfiguration>();
  m_dispatcher = std::make_unique<btCollisionDispatcher>(m_config.get());
  m_broadphase = std::make_unique<btDbvtBroadphase>();
  m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  m_world = std::make_unique<DynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(), m_config.get());
  m_world->setGravity(ToBt(m_gravity));
  m_world->getSolverInfo().m_numIterations = 10;
  // Static objects sleep; their bounds are updated here when they move, not every step.
  m_world->setForceUpdateAllAabbs(false);
  // The pair cache stores the bare pointer; the member owns the callback.
  m_pairCallback = std::make_unique<PairFilter>(m_filter);
  m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_pairCallback.get());
}

WorldState::~WorldState() {
  // Bullet wants constraints out before bodies, and every object out before the world goes.
  for (auto& j : m_joints)
    if (j->constraint && j->inWorld) m_world->removeConstraint(j->constraint.get());
  for (auto& b : m_bodies)
    if (b->rb && b->inWorld) m_world->removeRigidBody(b->rb.get());
  for (auto& c : m_colliders)
    if (c->object && c->objectInWorld) m_world->removeCollisionObject(c->object.get());
}

// ==== registration ====

BodyRecord* WorldState::Register(Rigidbody& body) {
  // Nothing is built in Bullet yet; the record waits for the next Flush. Serials grow in
  // registration order and are used later to sort parts and query results the same way on each
  // run.
  auto r = std::make_unique<BodyRecord>();
  r->world = this;
  r->body = &body;
  r->serial = m_nextSerial++;
  // Mass, drags, maximum angular speed and centre of mass keep their rules (Rigidbody::ValidMass,
  // ...): content that breaks one is refused by the loader and the setters refuse it too.
  const Vector3 I = body.m_inertiaTensor;
  // Only a tensor set by hand is checked. A bad one switches the component itself to automatic, so
  // RebuildBody then uses the moments it computes from the parts.
  if (!body.m_automaticInertiaTensor && !(I.IsFinite() && I.x > 0.f && I.y > 0.f && I.z > 0.f)) {
    Warn("Rigidbody on " + body.GetGameObject().Path() +
         ": inertiaTensor must be three positive numbers (kg m²); using the colliders' values");
    body.m_automaticInertiaTensor = true;
  }
  if (body.m_freezeRotation) body.m_constraints = body.m_constraints | RigidbodyConstraints::FreezeRotation;
  BodyRecord* p = r.get();
  m_bodies.push_back(std::move(r));
  // A new body may take over colliders on its object or below it, which ResolveOwners works out.
  m_ownersDirty = true;
  MarkStructure();
  return p;
}

void WorldState::Unregister(BodyRecord* r) {
  if (!r || !r->live) return;
  // Bullet holds the current velocities while the body is simulated. Saving them in the component
  // lets a later registration start with them, since RebuildBody reads the component when there is
  // no Bullet body yet.
  if (r->rb && r->body) {
    r->body->m_velocity = FromBt(r->rb->getLinearVelocity());
    r->body->m_angularVelocity = FromBt(r->rb->getAngularVelocity());
  }
  // The record is only marked dead. Bullet's world, joints and the write order may still point to
  // it until a flush has taken it out.
  r->live = false;
  r->body = nullptr;
  for (JointRecord* j : r->joints) j->dirty = true;
  m_ownersDirty = m_hasDead = true;
  MarkStructure();
}

ColliderRecord* WorldState::Register(Collider& collider) {
  auto r = std::make_unique<ColliderRecord>();
  r->world = this;
  r->collider = &collider;
  r->handle = collider.Handle();
  r->serial = m_nextSerial++;
  r->trigger = collider.IsTrigger();
  r->layer = collider.GetGameObject().Layer();
  // Ignore rules are keyed by handle and can be older than this record, so the count starts from
  // the existing rules; SetIgnore adjusts it from then on.
  r->ignoreCount = m_filter.CountRules(r->handle);
  if (r->trigger) ++m_triggerCount;
  ColliderRecord* p = r.get();
  m_colliders.push_back(std::move(r));
  m_ownersDirty = true;
  MarkStructure();
  return p;
}

void WorldState::Unregister(ColliderRecord* r) {
  if (!r || !r->live) return;
  r->live = false;
  // m_triggerCount covers live triggers only. AfterStep skips the overlap tests when it is zero.
  if (r->trigger) --m_triggerCount;
  m_ownersDirty = m_hasDead = true;
  MarkStructure();
  // Whatever touched it hears about the end now, while the collider still exists.
  m_tracker.Forget(r);
  r->collider = nullptr;
}

JointRecord* WorldState::Register(Joint& joint) {
  auto r = std::make_unique<JointRecord>();
  r->world = this;
  r->joint = &joint;
  r->serial = m_nextSerial++;
  // Only a warning: the record is kept, and ConnectJoint tries again in later structural flushes
  // until a body is there.
  if (!joint.GetGameObject().GetComponent<Rigidbody>())
    Warn(std::string(joint.GetType().name) + " on " + joint.GetGameObject().Path() +
         " needs a Rigidbody on the same object; it holds nothing until one is added");
  JointRecord* p = r.get();
  m_joints.push_back(std::move(r));
  MarkStructure();
  return p;
}

void WorldState::Unregister(JointRecord* r) {
  if (!r || !r->live) return;
  r->live = false;
  r->joint = nullptr;
  m_hasDead = true;
  MarkStructure();
}

// Works by handle, so the collider needs no live record.
void WorldState::ForgetIgnores(const Collider& collider) { m_filter.ForgetCollider(collider.Handle()); }

// A structural change rebuilds the whole body, which applies the settings too. Other changes only
// queue the body for ApplyBodySettings, leaving its shape and its place in the world alone.
void WorldState::BodyChanged(BodyRecord* r, bool structural) {
  if (!r || !r->live) return;
  if (structural) {
    r->shapeDirty = true;
    MarkStructure();
    return;
  }
  r->settingsDirty = true;
  // The flag keeps a body from being queued twice when several settings change between two
  // flushes.
  if (!r->settingsQueued) {
    r->settingsQueued = true;
    m_settingsQueue.push_back(r);
  }
  m_dirty = true;
}

void WorldState::ColliderChanged(ColliderRecord* r) {
  if (!r || !r->live) return;
  r->shapeDirty = true;
  MarkStructure();
}

void WorldState::JointChanged(JointRecord* r, bool reconnect) {
  if (!r || !r->live) return;
  // `dirty` means the rest pose is measured anew from where the bodies stand now; a settings
  // change leaves the pose alone.
  if (reconnect) {
    r->dirty = true;
    MarkStructure();
  } else {
    r->settingsDirty = true;
    m_dirty = true;
    // A hinge's spring or limits switched on or off change the kind of Bullet constraint it
    // needs: it is remade (with the rest pose it already has) before its settings are applied.
    if (r->inWorld && r->usesSixDof != UsesSixDof(*r->joint)) MarkStructure();
  }
}

// ==== applying changes ====

void WorldState::Flush() {
  if (!m_dirty || m_flushing) return;
  m_flushing = true;
  m_dirty = false;
  if (m_structureDirty) {
    m_structureDirty = false;
    if (m_ownersDirty) {
      m_ownersDirty = false;
      ResolveOwners();
    }
    // Leaf shapes first: a rebuilt leaf marks its body for rebuilding.
    for (auto& c : m_colliders) {
      if (!c->live) {
        RemoveStandalone(*c);
        continue;
      }
      if (c->shapeDirty) RebuildLeaf(*c);
    }
    // Joints that must change come out of the world before their bodies do.
    for (auto& j : m_joints) {
      if (!j->live) {
        ReleaseJoint(*j);
        continue;
      }
      const bool bodyChanging =
          (j->a && (j->a->shapeDirty || !j->a->live)) || (j->b && (j->b->shapeDirty || !j->b->live));
      if (j->inWorld && (j->dirty || bodyChanging || j->usesSixDof != UsesSixDof(*j->joint))) {
        if (!j->dirty) j->rebuild = true;
        ReleaseJoint(*j);
      }
    }
    for (auto& b : m_bodies)
      if (!b->live) RemoveBodyFromWorld(*b);
    for (auto& c : m_colliders) {
      if (!c->live) continue;
      if (c->HasOwnObject()) {
        if (c->objectDirty || !c->object) RebuildStandalone(*c);
      } else {
        RemoveStandalone(*c);
      }
    }
    for (auto& b : m_bodies)
      if (b->live && b->shapeDirty) RebuildBody(*b);
    for (auto& j : m_joints)
      if (j->live && !j->inWorld && (j->dirty || j->rebuild)) ConnectJoint(*j);
    m_writeOrder.clear();
    for (auto& b : m_bodies)
      if (b->live && b->inWorld) m_writeOrder.push_back(b.get());
    // The colliders each step looks at, in registration order: those that are objects of their
    // own (static ones and triggers), and the triggers.
    m_ownObjects.clear();
    m_triggers.clear();
    for (auto& c : m_colliders) {
      if (!c->live) continue;
      if (c->object && !c->owner) m_ownObjects.push_back(c.get());
      if (c->trigger) m_triggers.push_back(c.get());
    }
    FreeDead();
  }
  for (BodyRecord* b : m_settingsQueue) {
    b->settingsQueued = false;
    if (b->live && b->rb && b->settingsDirty) ApplyBodySettings(*b);
  }
  m_settingsQueue.clear();
  for (auto& j : m_joints)
    if (j->live && j->settingsDirty && j->constraint) {
      // A motor or spring changed: the bodies it drives wake.
      if (j->a && j->a->rb) j->a->rb->activate();
      if (j->b && j->b->rb) j->b->rb->activate();
      ApplyJointSettings(*j->joint, *j->constraint, m_lastStep);
      j->motorStep = m_lastStep;
      j->settingsDirty = false;
    }
  m_flushing = false;
}

// A Rigidbody without a live record is passed over and the search goes on upwards, so a collider
// can belong to a body further up.
BodyRecord* WorldState::FindOwner(const ColliderRecord& c) const {
  // The nearest body on the collider's object or an ancestor (also one being destroyed this
  // frame: it is in the world until its disable callback).
  for (const Transform* t = &c.collider->GetTransform(); t; t = t->Parent())
    for (const auto& component : t->GetGameObject().Components())
      if (auto* rb = dynamic_cast<Rigidbody*>(component.get()); rb && rb->m_record && rb->m_record->live)
        return rb->m_record;
  return nullptr;
}

// Works in two passes: bodies first drop their dead colliders, then each live collider looks for
// its owner again and moves between the lists if it changed.
void WorldState::ResolveOwners() {
  for (auto& b : m_bodies) {
    auto gone = [](ColliderRecord* c) { return !c->live; };
    const size_t before = b->solids.size();
    std::erase_if(b->solids, gone);
    std::erase_if(b->triggers, gone);
    // Triggers are not part of a body's shape, so losing only triggers needs no rebuild.
    if (b->solids.size() != before) b->shapeDirty = true;
  }
  for (auto& c : m_colliders) {
    if (!c->live) {
      c->owner = nullptr;
      continue;
    }
    BodyRecord* owner = FindOwner(*c);
    if (owner == c->owner && (!owner || owner->live)) continue;
    if (c->owner) {
      std::erase(c->owner->solids, c.get());
      std::erase(c->owner->triggers, c.get());
      if (!c->trigger) c->owner->shapeDirty = true;
    }
    c->owner = owner;
    c->objectDirty = true;
    if (owner) {
      auto& list = c->trigger ? owner->triggers : owner->solids;
      // Inserting by serial keeps the parts in registration order whatever the order of
      // re-parenting, which keeps child indices and the rounding of the mass sums repeatable.
      list.insert(
          std::upper_bound(list.begin(), list.end(), c.get(),
                           [](const ColliderRecord* a, const ColliderRecord* b) { return a->serial < b->serial; }),
          c.get());
      if (!c->trigger) owner->shapeDirty = true;
    }
  }
}

void WorldState::RebuildLeaf(ColliderRecord& c) {
  Collider& comp = *c.collider;
  const bool wasTrigger = c.trigger;
  c.trigger = comp.IsTrigger();
  // The count follows the record's copy of the flag, so the copy and the count have to change
  // together.
  if (wasTrigger != c.trigger) m_triggerCount += c.trigger ? 1 : -1;
  c.material = comp.Material();
  if (c.shape) {
    // Bodies may still point at the old shape until they are rebuilt below.
    m_retiredShapes.push_back(std::move(c.shape));
    // The old shape still reads its mesh through raw pointers, so that data retires with it.
    // Moving a vector hands over its buffer, which leaves those pointers valid.
    if (c.meshInterface)
      m_retiredMeshes.push_back(
          {std::move(c.meshInterface), std::move(c.meshVertices), std::move(c.meshIndices), std::move(c.edgeInfo)});
  }
  std::string error;
  // On failure the record is left without a shape, and the rebuild steps for bodies and standalone
  // objects skip it.
  if (!BuildLeafShape(comp, comp.GetTransform().LossyScale(), c, error))
    Warn(std::string(comp.GetType().name) + " on " + comp.GetGameObject().Path() + " " + error +
         "; it takes no part in collisions");
  // Cleared even after a failure, so the warning is not repeated on each flush but only after the
  // next change.
  c.shapeDirty = false;
  c.objectDirty = true;
  if (c.owner) {
    if (wasTrigger != c.trigger) {
      std::erase(c.owner->solids, &c);
      std::erase(c.owner->triggers, &c);
      auto& list = c.trigger ? c.owner->triggers : c.owner->solids;
      list.insert(
          std::upper_bound(list.begin(), list.end(), &c,
                           [](const ColliderRecord* a, const ColliderRecord* b) { return a->serial < b->serial; }),
          &c);
    }
    // False only for a collider that was and still is a trigger. One that turns from solid to
    // trigger must still mark the body, since the body loses a part.
    if (!c.trigger || !wasTrigger) c.owner->shapeDirty = true;
  }
}

namespace {
// Wakes the sleeping dynamic bodies whose bounds meet the given box.
struct WakeCallback : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (object && BodyOfObject(object) && object->getActivationState() == ISLAND_SLEEPING) object->activate();
    return true;
  }
};
}  // namespace

void WorldState::WakeAround(const btCollisionObject& object) {
  if (m_sleepingCount == 0 || !object.getBroadphaseHandle()) return;
  WakeCallback wake;
  const btBroadphaseProxy& proxy = *object.getBroadphaseHandle();
  m_broadphase->aabbTest(proxy.m_aabbMin, proxy.m_aabbMax, wake);
}

void WorldState::RemoveStandalone(ColliderRecord& c) {
  // What rested on it falls.
  if (c.object && c.objectInWorld) WakeAround(*c.object);
  if (c.object && c.objectInWorld) m_world->removeCollisionObject(c.object.get());
  c.object.reset();
  c.objectInWorld = false;
}

void WorldState::RebuildStandalone(ColliderRecord& c) {
  RemoveStandalone(c);
  c.objectDirty = false;
  if (!c.shape) return;
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.shape.get());
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (!c.owner) flags |= btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger && c.owner) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  c.object->setCollisionFlags(flags);
  c.object->setUserIndex(kColliderObject);
  c.object->setUserPointer(&c);
  c.object->setWorldTransform(ColliderWorldFrame(*c.collider));
  // Static objects sleep (their bounds are kept by hand); a trigger riding on a body is updated
  // with the bodies.
  c.object->forceActivationState(c.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  const int group = c.trigger ? int(btBroadphaseProxy::SensorTrigger) : int(btBroadphaseProxy::StaticFilter);
  m_world->addCollisionObject(c.object.get(), group, int(btBroadphaseProxy::AllFilter));
  c.objectInWorld = true;
  WakeAround(*c.object);
  m_rebalanceIn = kRebalanceDelay;
  c.syncedVersion = c.collider->GetTransform().Version();
}

void WorldState::RemoveBodyFromWorld(BodyRecord& b) {
  if (b.rb && b.inWorld) WakeAround(*b.rb);
  if (b.rb && b.inWorld) m_world->removeRigidBody(b.rb.get());
  b.inWorld = false;
}

// Gathers the parts, finds their mass frame, chooses a shape, then sets up the Bullet body and
// adds it to the world. Leaf shapes must be current, and joints to this body must already be
// released.
void WorldState::RebuildBody(BodyRecord& b) {
  Rigidbody& comp = *b.body;
  RemoveBodyFromWorld(b);
  // Bullet's velocities are newer than the component's once a body exists, so a rebuild in
  // mid-flight does not stop it.
  const Vector3 v = b.rb ? FromBt(b.rb->getLinearVelocity()) : comp.m_velocity;
  const Vector3 w = b.rb ? FromBt(b.rb->getAngularVelocity()) : comp.m_angularVelocity;
  const bool kinematic = comp.m_isKinematic;

  const Transform& t = comp.GetTransform();
  const btTransform pose = ToBt(t.Position(), t.Rotation());
  const btTransform toObject = pose.inverse();
  b.parts.clear();
  std::vector<MassPart> mass;
  for (ColliderRecord* c : b.solids) {
    // -1 means the collider is not part of the body's shape; skipped colliders keep that value.
    c->childIndex = -1;
    if (!c->shape) continue;
    if (c->concave && !kinematic) {
      Warn("MeshCollider on " + c->collider->GetGameObject().Path() +
           ": a triangle mesh cannot move with a dynamic Rigidbody; set it convex or make the body kinematic");
      continue;
    }
    // parts[i] and mass[i] describe the same collider, and childIndex is that same i. The compound
    // below adds its children in this order, which makes it the child's index there as well.
    c->childIndex = static_cast<int>(b.parts.size());
    b.parts.push_back(c);
    mass.push_back({toObject * ColliderWorldFrame(*c->collider), c->volume, c->unitInertia});
  }
  btTransform principal;
  btVector3 unitInertia;
  ComputeMassFrame(mass, principal, unitInertia);
  // A centre set by hand replaces only the origin; the axes keep the directions found from the
  // parts.
  if (!comp.m_automaticCenterOfMass) principal.setOrigin(ToBt(comp.m_centerOfMass));
  // The component's tensor is for the whole body, the record's is per kilogram. With mass 2 a
  // moment of 4 is stored as 2 and multiplied back to 4 when applied.
  if (!comp.m_automaticInertiaTensor) unitInertia = ToBt(comp.m_inertiaTensor) / btScalar(comp.m_mass);
  b.principal = principal;
  b.principalInverse = principal.inverse();
  b.unitInertia = unitInertia;

  // The Bullet body points to the old compound until setCollisionShape below, so it is retired
  // rather than deleted.
  if (b.compound) m_retiredShapes.push_back(std::move(b.compound));
  btCollisionShape* shape = nullptr;
  // With one part and an automatic centre the principal frame equals the part's own frame, so its
  // shape fits without an offset. It also stays convex, which continuous collision detection in
  // ApplyBodySettings needs; a compound does not count as convex.
  if (b.parts.size() == 1 && comp.m_automaticCenterOfMass) {
    shape = b.parts[0]->shape.get();
  } else if (b.parts.empty()) {
    // A body without usable parts still needs a shape to be simulated, so it gets an empty
    // compound, made once and kept.
    if (!b.empty) b.empty = std::make_unique<btCompoundShape>();
    shape = b.empty.get();
  } else {
    // The argument turns on a bounds tree inside the compound, used for more than 8 parts; with
    // fewer the children are gone through one by one.
    b.compound = std::make_unique<btCompoundShape>(b.parts.size() > 8);
    // Bullet places a body by its centre of mass, so children are moved from the object's frame
    // into the principal frame.
    for (size_t i = 0; i < b.parts.size(); ++i)
      b.compound->addChildShape(b.principalInverse * mass[i].frame, b.parts[i]->shape.get());
    shape = b.compound.get();
  }
  b.layerBits = 0;
  for (const ColliderRecord* c : b.parts) b.layerBits |= LayerBit(c->layer);

  // Zero mass makes Bullet treat the body as one that forces and contacts cannot move.
  const btScalar m = kinematic ? 0 : comp.m_mass;
  const btVector3 inertia = kinematic ? btVector3(0, 0, 0) : unitInertia * comp.m_mass;
  if (!b.rb) {
    btRigidBody::btRigidBodyConstructionInfo info(m, nullptr, shape, inertia);
    b.rb = std::make_unique<btRigidBody>(info);
  } else {
    b.rb->setCollisionShape(shape);
    b.rb->setMassProps(m, inertia);
  }
  // Replaces the flags as a whole, including the static flag that Bullet sets by itself for a mass
  // of 0.
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.rb->setCollisionFlags(flags);
  b.rb->setUserIndex(kBodyObject);
  b.rb->setUserPointer(&b);
  b.rb->forceActivationState(DISABLE_DEACTIVATION);
  // The object's pose times the principal frame gives Bullet's pose; WriteBack undoes it with
  // principalInverse.
  const btTransform bodyPose = pose * principal;
  b.rb->setWorldTransform(bodyPose);
  // Bullet derives a kinematic body's velocity from the difference between these two poses, so
  // setting both the same stands for no movement.
  b.rb->setInterpolationWorldTransform(bodyPose);
  b.rb->setLinearVelocity(kinematic ? btVector3(0, 0, 0) : ToBt(v));
  b.rb->setAngularVelocity(kinematic ? btVector3(0, 0, 0) : ToBt(w));
  b.rb->setInterpolationLinearVelocity(b.rb->getLinearVelocity());
  b.rb->setInterpolationAngularVelocity(b.rb->getAngularVelocity());
  // The world inertia depends on the rotation, so it is worked out after the pose is set.
  b.rb->updateInertiaTensor();
  b.kinematic = kinematic;
  // Has to run before addRigidBody, which gives the body the world's gravity unless the flag set
  // here forbids it. It reads b.kinematic, hence the assignment just above.
  ApplyBodySettings(b);
  m_world->addRigidBody(b.rb.get());
  b.inWorld = true;
  b.shapeDirty = false;
  b.syncedVersion = t.Version();
  // Both ends of the interpolation start at the present pose, so that Animate does not blend from
  // an old one.
  b.previousPosition = b.currentPosition = t.Position();
  b.previousRotation = b.currentRotation = t.Rotation();
  m_aabbsStale = true;
}

void WorldState::ApplyBodySettings(BodyRecord& b) {
  Rigidbody& comp = *b.body;
  btRigidBody& rb = *b.rb;
  // A kinematic body never sleeps (it wakes what it touches); a settings change wakes the rest.
  if (b.kinematic || !comp.m_canSleep) {
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    rb.activate();
  }
  if (!b.kinematic) {
    rb.setMassProps(comp.m_mass, b.unitInertia * comp.m_mass);
    rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    rb.updateInertiaTensor();
  }
  if (comp.m_useGravity) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(ToBt(m_gravity));
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
  const RigidbodyConstraints c = comp.Constraints();
  auto open = [c](RigidbodyConstraints bit) { return HasAll(c, bit) ? btScalar(0) : btScalar(1); };
  b.linearMask = btVector3(open(RigidbodyConstraints::FreezePositionX), open(RigidbodyConstraints::FreezePositionY),
                           open(RigidbodyConstraints::FreezePositionZ));
  b.angularMask = btVector3(open(RigidbodyConstraints::FreezeRotationX), open(RigidbodyConstraints::FreezeRotationY),
                            open(RigidbodyConstraints::FreezeRotationZ));
  b.positionLocked = b.linearMask != btVector3(1, 1, 1);
  b.rotationLocked = HasAll(c, RigidbodyConstraints::FreezeRotation);
  rb.setLinearFactor(b.linearMask);
  rb.setAngularFactor(b.angularMask);
  // A lock takes hold at once: no leftover spin or drift along locked axes.
  rb.setLinearVelocity(rb.getLinearVelocity() * b.linearMask);
  rb.setAngularVelocity(rb.getAngularVelocity() * b.angularMask);
  b.maxAngular = comp.m_maxAngularVelocity;

  b.ccd = false;
  rb.setCcdMotionThreshold(0);
  rb.setCcdSweptSphereRadius(0);
  if (comp.m_collisionDetectionMode != CollisionDetectionMode::Discrete && !b.kinematic) {
    if (rb.getCollisionShape()->isConvex()) {
      btVector3 min, max;
      rb.getCollisionShape()->getAabb(btTransform::getIdentity(), min, max);
      const btVector3 half = (max - min) * btScalar(0.5);
      const btScalar r = half[half.minAxis()];
      // Sweep whenever a step moves the body by more than its own smallest half size.
      rb.setCcdMotionThreshold(r);
      rb.setCcdSweptSphereRadius(r * btScalar(0.95));
      b.ccd = true;
    } else {
      Warn("Rigidbody on " + comp.GetGameObject().Path() +
           ": continuous collision detection needs a body made of one convex collider; using discrete");
    }
  }
  b.dampingStep = -1.f;
  b.settingsDirty = false;
}

void WorldState::ApplyDamping(BodyRecord& b, float h) {
  // Damping depends on drag and on the step length, and the power in DragToBullet is costly, so
  // the result is kept until one of them changes.
  if (b.dampingStep == h) return;
  b.rb->setDamping(DragToBullet(b.body->m_drag, h), DragToBullet(b.body->m_angularDrag, h));
  b.dampingStep = h;
}

// Also fits a joint that never connected. It leaves `dirty` and `rebuild` alone: they tell Flush
// whether to connect the joint again and how.
void WorldState::ReleaseJoint(JointRecord& j) {
  if (j.constraint) {
    // Out of the world before it is deleted.
    if (j.inWorld) m_world->removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  j.inWorld = false;
  if (j.a) std::erase(j.a->joints, &j);
  if (j.b) std::erase(j.b->joints, &j);
  j.a = j.b = nullptr;
  j.toWorld = false;
}

namespace {
// One of the two bodies is kinematic and lies under the other in the hierarchy.
bool FollowsInHierarchy(const Rigidbody& own, const Rigidbody& other) {
  // Two kinematic or two dynamic bodies give false, even when one lies under the other.
  if (own.IsKinematic() && !other.IsKinematic() && own.GetTransform().IsChildOf(other.GetTransform())) return true;
  return other.IsKinematic() && !own.IsKinematic() && other.GetTransform().IsChildOf(own.GetTransform());
}
}  // namespace

void WorldState::ConnectJoint(JointRecord& j) {
  Joint& comp = *j.joint;
  // Read before the flags are cleared on the next line. The paths below that want another try set
  // `dirty` again themselves.
  const bool remeasure = j.dirty || !j.framesValid;
  j.dirty = j.rebuild = false;
  j.settingsDirty = false;
  Rigidbody* own = comp.GetGameObject().GetComponent<Rigidbody>();
  BodyRecord* a = own && own->m_record && own->m_record->live && own->m_record->inWorld ? own->m_record : nullptr;
  Rigidbody* other = comp.ConnectedBody();
  BodyRecord* b =
      other && other->m_record && other->m_record->live && other->m_record->inWorld ? other->m_record : nullptr;
  // An empty connection means the world only if the joint says so; otherwise the joint counts as
  // released.
  const bool toWorld = !other && comp.m_anchorToWorld;
  if (!a || (!b && !toWorld)) {
    // Released, or a body is not in the world yet: tried again whenever bodies come and go, with
    // the rest pose measured when it connects.
    j.framesValid = false;
    j.dirty = true;
    return;
  }
  // `dirty` stays cleared here, so there is no further attempt and no repeated warning until the
  // joint changes.
  if (a == b) {
    Warn(std::string(comp.GetType().name) + " on " + comp.GetGameObject().Path() +
         ": the connected body is the joint's own body; the joint holds nothing");
    return;
  }
  if (b && FollowsInHierarchy(*own, *other)) {
    // A kinematic body carried by the other body's transform is held by the hierarchy already;
    // Bullet would take it for an immovable body and pin the dynamic one in place. The joint
    // connects once the kinematic body turns dynamic (its rebuild brings the joint back here).
    j.framesValid = false;
    j.dirty = true;
    return;
  }
  // A joint that is only rebuilt, with the same connected body as when it was measured, skips this
  // and keeps its rest pose.
  if (remeasure || !(j.connectedAtBuild == Ref<Rigidbody>(other))) {
    const Vector3 anchor =
        MeasureJointFrames(comp, own->GetTransform(), other ? &other->GetTransform() : nullptr, j.frameA, j.frameB);
    comp.m_connectedAnchor = anchor;
    j.framesValid = true;
    j.connectedAtBuild = other;
  }
  // The measured frames are relative to the objects, while Bullet wants them relative to the
  // centres of mass. For a joint to the world frameB is used unchanged, since Bullet's fixed body
  // sits at the origin.
  const btTransform fa = a->principalInverse * j.frameA;
  const btTransform fb = b ? b->principalInverse * j.frameB : j.frameB;
  j.constraint = MakeConstraint(comp, *a->rb, b ? *b->rb : btTypedConstraint::getFixedBody(), fa, fb);
  j.usesSixDof = UsesSixDof(comp);
  ApplyJointSettings(comp, *j.constraint, m_lastStep);
  j.motorStep = m_lastStep;
  // The second argument switches off collisions between the linked bodies, hence the negation.
  m_world->addConstraint(j.constraint.get(), !comp.m_enableCollision);
  if (!comp.m_enableCollision && b) {
    // Contacts found before the bodies were joined would otherwise still be solved.
    m_broadphase->getOverlappingPairCache()->removeOverlappingPair(a->rb->getBroadphaseHandle(),
                                                                   b->rb->getBroadphaseHandle(), m_dispatcher.get());
  }
  j.a = a;
  j.b = b;
  j.toWorld = toWorld;
  // The back references let a body that goes away mark its joints; ReleaseJoint removes them.
  a->joints.push_back(&j);
  if (b) b->joints.push_back(&j);
  j.inWorld = true;
}

void WorldState::FreeDead() {
  // Events being delivered may still refer to dead records, so freeing waits. DispatchStepEvents
  // calls this again once delivery is over.
  if (!m_hasDead || m_tracker.Delivering()) return;
  m_hasDead = false;
  std::erase_if(m_joints, [](const auto& j) { return !j->live; });
  std::erase_if(m_bodies, [](const auto& b) { return !b->live; });
  std::erase_if(m_colliders, [](const auto& c) { return !c->live; });
  // Shapes go before the mesh data they point to.
  m_retiredShapes.clear();
  m_retiredMeshes.clear();
}

// ==== pair rules ====

void WorldState::RefreshPairs(btCollisionObject* object) {
  // Removes the object's broadphase proxy and makes it anew, so its overlaps are found again and
  // pass through PairFilter under the current rules. An object outside the broadphase has no pairs
  // to renew.
  if (object && object->getBroadphaseHandle()) m_world->refreshBroadphaseProxy(object);
}

void WorldState::RefreshCollider(ColliderRecord& c) {
  // A part of a body has no Bullet object of its own, so the whole body's pairs are renewed.
  if (c.HasOwnObject())
    RefreshPairs(c.object.get());
  else if (c.owner && c.owner->inWorld)
    RefreshPairs(c.owner->rb.get());
}

void WorldState::RefreshLayer(int a, int b) {
  // Every pair that may change has a collider on layer a: renewing those objects' pairs is
  // enough (a body's pairs are renewed once).
  const uint32_t bit = LayerBit(a) | LayerBit(b);
  // A body qualifies if just one of its parts is on either layer.
  for (auto& body : m_bodies)
    if (body->live && body->inWorld && (body->layerBits & bit)) RefreshPairs(body->rb.get());
  for (auto& c : m_colliders)
    if (c->live && c->HasOwnObject() && (LayerBit(c->layer) & bit)) RefreshPairs(c->object.get());
}

void WorldState::SetLayersCollide(int a, int b, bool collide) {
  if (m_filter.LayersCollide(a, b) == collide) return;
  m_filter.SetLayersCollide(a, b, collide);
  // Pending changes go in first, so the layer bits and objects used by the refresh are current.
  Flush();
  RefreshLayer(a, b);
}

void WorldState::SetIgnore(const Collider& a, const Collider& b, bool ignore) {
  if (&a == &b) return;
  // When the filter reports no change the counts must stay as they are, or a repeated call would
  // put ignoreCount out of balance.
  if (!m_filter.SetIgnored(a.Handle(), b.Handle(), ignore)) return;
  const int delta = ignore ? 1 : -1;
  for (ColliderRecord* r : {a.m_record, b.m_record})
    if (r && r->live) r->ignoreCount += delta;
  Flush();
  if (a.m_record && a.m_record->live) RefreshCollider(*a.m_record);
  if (b.m_record && b.m_record->live) RefreshCollider(*b.m_record);
}

void WorldState::PollLayers() {
  // Nothing to look at while no object anywhere has changed its layer since the last look.
  if (GameObject::LayerChanges() == m_layerChangesSeen) return;
  m_layerChangesSeen = GameObject::LayerChanges();
  for (auto& c : m_colliders) {
    if (!c->live) continue;
    const int layer = c->collider->GetGameObject().Layer();
    if (layer == c->layer) continue;
    c->layer = layer;
    if (c->owner) {
      c->owner->layerBits = 0;
      for (const ColliderRecord* p : c->owner->parts) c->owner->layerBits |= LayerBit(p->layer);
    }
    RefreshCollider(*c);
  }
}

// ==== settings ====

void WorldState::SetGravity(Vector3 g) {
  if (!g.IsFinite()) {
    Warn("gravity must be finite; kept the old value");
    return;
  }
  // Kept here as well because ApplyBodySettings gives it to each body that uses gravity.
  m_gravity = g;
  m_world->setGravity(ToBt(g));
}

int WorldState::SolverIterations() const { return m_world->getSolverInfo().m_numIterations; }

void WorldState::SetSolverIterations(int n) {
  if (n < 1 || n > 255) {
    Warn("solver iterations must be 1..255; got " + std::to_string(n) + ", kept " + std::to_string(SolverIterations()));
    return;
  }
  m_world->getSolverInfo().m_numIterations = n;
}

void WorldState::SetSubSteps(int parts) {
  if (parts < 1 || parts > PhysicsWorld::kMaxSubSteps) {
    Warn("sub-steps must be 1.." + std::to_string(PhysicsWorld::kMaxSubSteps) + "; got " + std::to_string(parts) +
         ", kept " + std::to_string(m_subSteps));
    return;
  }
  m_subSteps = parts;
}

float WorldState::StepLength() const { return m_scene.GetClock().fixedDeltaTime; }

void WorldState::SetStepLength(float seconds) {
  // Written as a negation so that NaN is rejected as well. The value lives in the scene's clock,
  // where Animate reads it too.
  if (!(std::isfinite(seconds) && seconds > 0.f && seconds <= 1.f)) {
    Warn("the physics step must be a number of seconds in (0, 1]; got " + std::to_string(seconds) + ", kept " +
         std::to_string(StepLength()));
    return;
  }
  m_scene.GetClock().fixedDeltaTime = seconds;
}

// ==== the step ====

void WorldState::TeleportFromTransform(BodyRecord& b) {
  const Transform& t = b.body->GetTransform();
  const btTransform pose = ToBt(t.Position(), t.Rotation()) * b.principal;
  if (b.kinematic) {
    b.rb->setWorldTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);
  } else {
    b.rb->setCenterOfMassTransform(pose);
    b.rb->activate();
  }
  b.syncedVersion = t.Version();
  b.previousPosition = b.currentPosition = t.Position();
  b.previousRotation = b.currentRotation = t.Rotation();
  b.showingInterpolated = false;
  m_aabbsStale = true;
}

// Brings a single body up to date with its transform outside a step. With a null body only the
// flush takes place.
void WorldState::Sync(BodyRecord* b) {
  Flush();
  if (b && b->live && b->inWorld && b->body->GetTransform().Version() != b->syncedVersion) TeleportFromTransform(*b);
}

void WorldState::PlaceStandalone(ColliderRecord& c) {
  const Transform& t = c.collider->GetTransform();
  if (t.Version() == c.syncedVersion) return;
  // Bodies asleep where it was and where it goes wake: a moved course object moves them.
  WakeAround(*c.object);
  c.object->setWorldTransform(ColliderWorldFrame(*c.collider));
  m_world->updateSingleAabb(c.object.get());
  WakeAround(*c.object);
  c.movedStep = m_stepSerial;
  c.syncedVersion = t.Version();
  // Moved under a body (re-parented): it joins that body before the next step.
  if (FindOwner(c)) {
    m_ownersDirty = true;
    MarkStructure();
  }
}

void WorldState::BeforeStep(float h) {
  ++m_stepSerial;
  for (BodyRecord* b : m_writeOrder) {
    Rigidbody& comp = *b->body;
    btRigidBody& rb = *b->rb;
    if (comp.GetTransform().Version() != b->syncedVersion) TeleportFromTransform(*b);
    b->movedByRequest = false;
    if (!b->kinematic && (comp.m_hasMovePosition || comp.m_hasMoveRotation || comp.m_pendingForce != Vector3::Zero() ||
                          comp.m_pendingTorque != Vector3::Zero()))
      rb.activate();
    const btTransform start = rb.getWorldTransform();
    if (comp.m_hasMovePosition || comp.m_hasMoveRotation) {
      const btTransform current = start * b->principalInverse;
      const btVector3 position = comp.m_hasMovePosition ? ToBt(comp.m_movePosition) : current.getOrigin();
      const btQuaternion rotation =
          comp.m_hasMoveRotation ? ToBt(comp.m_moveRotation.Normalized()) : current.getRotation();
      const btTransform target = btTransform(rotation, position) * b->principal;
      if (b->kinematic) {
        // Bullet derives the kinematic body's velocity from this move over the step.
        rb.setWorldTransform(target);
        b->movedByRequest = true;
      } else {
        rb.setCenterOfMassTransform(target);
      }
      comp.m_hasMovePosition = comp.m_hasMoveRotation = false;
    }
    if (b->kinematic) {
      b->preStepVelocity = (rb.getWorldTransform().getOrigin() - start.getOrigin()) / h;
    } else {
      ApplyDamping(*b, h);
      if (comp.m_pendingForce != Vector3::Zero()) rb.applyCentralForce(ToBt(comp.m_pendingForce));
      if (comp.m_pendingTorque != Vector3::Zero()) rb.applyTorque(ToBt(comp.m_pendingTorque));
      b->preStepVelocity = rb.getLinearVelocity();
      b->heldPose = rb.getWorldTransform();
    }
    comp.m_pendingForce = comp.m_pendingTorque = Vector3::Zero();
  }
  for (ColliderRecord* c : m_ownObjects)
    if (c->live && c->object && !c->owner) PlaceStandalone(*c);
  for (auto& j : m_joints)
    if (j->live && j->constraint && j->motorStep != m_lastStep) {
      ApplyJointSettings(*j->joint, *j->constraint, m_lastStep);
      j->motorStep = m_lastStep;
    }
}

void WorldState::Simulate(float h) {
  if (!(std::isfinite(h) && h > 0.f)) return;
  InstallContactCallbacks();
  m_lastStep = h / float(m_subSteps);
  Flush();
  PollLayers();
  BeforeStep(h);
  if (m_subSteps == 1)
    m_world->stepSimulation(h, 0, h);
  else
    m_world->StepInParts(h, m_subSteps);
  // Static objects join the broadphase's tree of still objects one by one, a few steps after
  // they are added; a course's objects come in order along x, which makes the tree a chain that
  // every moving body's bounds walk down each step. Once they have joined, that tree is rebuilt
  // balanced.
  // (Not when some object's bounds are out of range: Bullet's rebuild cannot split those.)
  if (m_rebalanceIn > 0 && --m_rebalanceIn == 0) {
    btDbvt& still = m_broadphase->m_sets[1];
    const bool finite = still.m_root && std::isfinite(still.m_root->volume.Mins().length2()) &&
                        std::isfinite(still.m_root->volume.Maxs().length2());
    if (finite) still.optimizeTopDown();
  }
  AfterStep();
}

void WorldState::AfterStep() {
  m_sleepingCount = 0;
  for (BodyRecord* b : m_writeOrder)
    if (b->rb->getActivationState() == ISLAND_SLEEPING) ++m_sleepingCount;
  for (BodyRecord* b : m_writeOrder) {
    if (b->kinematic || !(b->positionLocked || b->rotationLocked)) continue;
    // Locked axes keep exactly the value they had before the step.
    btTransform t = b->rb->getWorldTransform();
    btVector3 origin = t.getOrigin();
    for (int axis = 0; axis < 3; ++axis)
      if (b->linearMask[axis] == 0) origin[axis] = b->heldPose.getOrigin()[axis];
    t.setOrigin(origin);
    if (b->rotationLocked) t.setBasis(b->heldPose.getBasis());
    b->rb->setWorldTransform(t);
    b->rb->setInterpolationWorldTransform(t);
  }
  WriteBack();
  m_aabbsStale = true;
  m_tracker.BeginStep();
  CollectContacts();
  if (m_triggerCount > 0) CollectOverlaps();
  m_tracker.EndStep();
}

void WorldState::WriteBack() {
  bool sorted = true;
  for (size_t i = 0; i < m_writeOrder.size(); ++i) {
    m_writeOrder[i]->depth = Depth(m_writeOrder[i]->body->GetTransform());
    if (i > 0 && m_writeOrder[i - 1]->depth > m_writeOrder[i]->depth) sorted = false;
  }
  if (!sorted)
    std::stable_sort(m_writeOrder.begin(), m_writeOrder.end(),
                     [](const BodyRecord* a, const BodyRecord* b) { return a->depth < b->depth; });
  for (BodyRecord* b : m_writeOrder) {
    if (b->kinematic && !b->movedByRequest) continue;
    // A sleeping body stays where the last step left it: its Transform is already there.
    if (b->rb->getActivationState() == ISLAND_SLEEPING && !b->showingInterpolated &&
        b->body->GetTransform().Version() == b->syncedVersion) {
      b->previousPosition = b->currentPosition;
      b->previousRotation = b->currentRotation;
      continue;
    }
    const btTransform pose = b->rb->getWorldTransform() * b->principalInverse;
    const Vector3 p = FromBt(pose.getOrigin());
    const Quaternion q = FromBt(pose.getRotation());
    Transform& t = b->body->GetTransform();
    // Bullet takes a body whose bounds overflow out of the simulation (a body that may sleep is
    // not shielded from that as a never-sleeping one is): the same fault as a pose that is no number.
    const bool overflowed = b->rb->getActivationState() == DISABLE_SIMULATION;
    if (overflowed) b->rb->forceActivationState(b->body->m_canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    if (overflowed || !p.IsFinite() || !std::isfinite(q.x + q.y + q.z + q.w)) {
      // A body the solver blew up: keep the object where it last was, at rest, rather than
      // spreading non-numbers through the scene.
      Warn("Rigidbody on " + b->body->GetGameObject().Path() +
           ": the simulation gave it a pose that is not a number; it was stopped at its last pose");
      b->rb->setLinearVelocity(btVector3(0, 0, 0));
      b->rb->setAngularVelocity(btVector3(0, 0, 0));
      TeleportFromTransform(*b);
      continue;
    }
    t.SetPositionAndRotation(p, q);
    b->syncedVersion = t.Version();
    b->previousPosition = b->currentPosition;
    b->previousRotation = b->currentRotation;
    b->currentPosition = p;
    b->currentRotation = q;
    b->showingInterpolated = false;
  }
}

void WorldState::CollectContacts() {
  // The contacts the solver used in this step: Bullet found them at the step's start, before the
  // bodies moved. Measuring them again at the new poses would need the narrow phase again (a
  // rolling wheel's stored point is no longer at its bottom), so a pair counts as touching in the
  // step whose solve it took part in.
  const int manifolds = m_dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0 || m_world->IsPredictive(m)) continue;
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    // Neither side moved: the tracker keeps what the pair had (ContactTracker::Resting).
    if (!a->isActive() && !b->isActive()) continue;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > kTouchSlop) continue;
      ColliderRecord* ca = ColliderAt(a, pt.m_index0);
      ColliderRecord* cb = ColliderAt(b, pt.m_index1);
      if (!ca || !cb || !ca->live || !cb->live || ca->trigger || cb->trigger) continue;
      m_tracker.AddContact(ca, cb, pt.m_positionWorldOnA, pt.m_positionWorldOnB, pt.m_normalWorldOnB,
                           float(pt.getDistance()), float(pt.m_appliedImpulse));
    }
  }
}

void WorldState::CollectOverlaps() {
  // Triggers on bodies follow their objects; then every bound is made exact for the tests.
  for (ColliderRecord* c : m_triggers)
    if (c->live && c->trigger && c->object && c->owner) c->object->setWorldTransform(ColliderWorldFrame(*c->collider));
  m_world->updateAabbs();
  m_aabbsStale = false;
  // A static trigger can only have new company where something awake is: the triggers within
  // the bounds of an awake body or of a trigger riding on one are marked; the others keep what
  // they had (their partners are all at rest, ContactTracker::Resting), untested.
  ++m_overlapPass;
  struct MarkTriggers : btBroadphaseAabbCallback {
    uint64_t pass = 0;
    bool process(const btBroadphaseProxy* proxy) override {
      if (ColliderRecord* c = StandaloneOfObject(static_cast<const btCollisionObject*>(proxy->m_clientObject)))
        if (c->trigger && !c->owner) c->awakeNearPass = pass;
      return true;
    }
  } mark;
  mark.pass = m_overlapPass;
  auto markAround = [&](const btCollisionObject& o) {
    if (const btBroadphaseProxy* p = o.getBroadphaseHandle()) m_broadphase->aabbTest(p->m_aabbMin, p->m_aabbMax, mark);
  };
  for (BodyRecord* b : m_writeOrder)
    if (b->rb->isActive()) markAround(*b->rb);
  for (ColliderRecord* c : m_triggers)
    if (c->live && c->trigger && c->object && c->owner && c->objectInWorld) markAround(*c->object);
  for (ColliderRecord* c : m_triggers) {
    if (!c->live || !c->trigger || !c->objectInWorld) continue;
    if (!c->owner && c->awakeNearPass != m_overlapPass && c->movedStep != m_stepSerial) continue;
    TriggerCallback callback(m_filter, *c, m_tracker);
    m_world->contactTest(c->object.get(), callback);
  }
}

void WorldState::DispatchStepEvents() {
  m_tracker.Deliver();
  // Records that died during delivery are freed now. If a delivery is still in progress, freeing
  // is left for later.
  if (!m_tracker.Delivering()) FreeDead();
}

// ==== interpolation ====

void WorldState::Animate() {
  const Clock& clock = m_scene.GetClock();
  const float h = clock.fixedDeltaTime;
  if (!(h > 0.f)) return;
  // Time already gathered for a step that has not been taken yet.
  const float ahead = static_cast<float>(clock.accumulator);
  for (BodyRecord* b : m_writeOrder) {
    if (!b->live) continue;
    const RigidbodyInterpolation mode = b->body->m_interpolation;
    if (mode == RigidbodyInterpolation::None || b->kinematic) continue;
    Transform& t = b->body->GetTransform();
    if (t.Version() != b->syncedVersion) continue;  // moved by hand: leave it
    Vector3 p;
    Quaternion q;
    if (mode == RigidbodyInterpolation::Interpolate) {
      // With h = 0.02 and 0.005 s gathered, alpha is 0.25, so the object is shown a quarter of the
      // way from the previous to the current pose, slightly behind the simulation.
      const float alpha = std::clamp(ahead / h, 0.f, 1.f);
      p = Vector3::LerpUnclamped(b->previousPosition, b->currentPosition, alpha);
      q = Quaternion::Slerp(b->previousRotation, b->currentRotation, alpha);
    } else {
      const btVector3 w = b->rb->getAngularVelocity();
      // Extrapolation runs ahead of the last step instead, assuming the velocities stay constant.
      p = b->currentPosition + FromBt(b->rb->getLinearVelocity()) * ahead;
      const btScalar speed = w.length();
      q = b->currentRotation;
      // Turns by speed * ahead about the axis w / speed. The rotation is about world axes, so it
      // is multiplied from the left. Below the limit the division would be unstable and the turn
      // too small to see.
      if (speed > btScalar(1e-6)) q = FromBt(btQuaternion(w / speed, speed * ahead)) * q;
    }
    t.SetPositionAndRotation(p, q);
    // Marks the write as our own, so that the next step does not take the shown pose for a move by
    // hand.
    b->syncedVersion = t.Version();
    b->showingInterpolated = true;
  }
}

void WorldState::EndFrame() {
  for (BodyRecord* b : m_writeOrder) {
    // A body destroyed this frame stays listed until the next flush.
    if (!b->live || !b->showingInterpolated) continue;
    b->showingInterpolated = false;
    Transform& t = b->body->GetTransform();
    // If something moved the object while it showed the interpolated pose, that move stands and
    // the next sync passes it to Bullet. Otherwise the simulated pose is put back, so the shown
    // pose never feeds into the simulation.
    if (t.Version() != b->syncedVersion) continue;
    t.SetPositionAndRotation(b->currentPosition, b->currentRotation);
    b->syncedVersion = t.Version();
  }
}

// ==== queries ====

void WorldState::EnsureQueryState() {
  // Makes a query see objects where their transforms are now, even between steps and after changes
  // that were not flushed yet.
  InstallContactCallbacks();
  Flush();
  PollLayers();
  for (BodyRecord* b : m_writeOrder)
    if (b->body->GetTransform().Version() != b->syncedVersion) TeleportFromTransform(*b);
  for (auto& c : m_colliders) {
    if (!c->live || !c->object) continue;
    if (!c->owner) {
      // Updates its own bounds, so it does not need to set m_aabbsStale.
      PlaceStandalone(*c);
    } else if (c->collider->GetTransform().Version() != c->syncedVersion) {
      c->object->setWorldTransform(ColliderWorldFrame(*c->collider));
      c->syncedVersion = c->collider->GetTransform().Version();
      m_aabbsStale = true;
    }
  }
  // The full bounds update is the costly part; a run of queries with nothing moved in between pays
  // for it once.
  if (m_aabbsStale) {
    m_world->updateAabbs();
    m_aabbsStale = false;
  }
}

// Solid colliders need only a matching layer; triggers also depend on the query's choice, or on
// the world's setting when the query leaves it open.
bool WorldState::Reports(const ColliderRecord& c, uint32_t mask, QueryTriggerInteraction triggers) const {
  if (!c.live || !(LayerBit(c.layer) & mask)) return false;
  if (!c.trigger) return true;
  return triggers == QueryTriggerInteraction::Collide ||
         (triggers == QueryTriggerInteraction::UseGlobal && m_queriesHitTriggers);
}

bool WorldState::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t mask,
                         QueryTriggerInteraction triggers, std::vector<RaycastHit>& out, bool all) {
  const Vector3 dir = direction.Normalized();
  // The negated comparison also refuses a NaN distance.
  if (!origin.IsFinite() || dir == Vector3::Zero() || !(maxDistance > 0.f)) return false;
  EnsureQueryState();
  // An infinite distance is allowed but would make the end point infinite, so the ray is cut at
  // 1e7.
  const float reach = std::min(maxDistance, 1e7f);
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * reach);
  RayCallback cb(all, [this, mask, triggers](const ColliderRecord& c) { return Reports(c, mask, triggers); });
  m_world->rayTest(from, to, cb);
  if (cb.hits.empty()) return false;
  // Hits at the same fraction are ordered by serial, so the result does not depend on Bullet's
  // traversal order.
  std::sort(cb.hits.begin(), cb.hits.end(), [](const RayCallback::Hit& a, const RayCallback::Hit& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    return a.collider->serial < b.collider->serial;
  });
  if (!all) {
    // Results are appended and the list is not cleared first, here as well as for all hits.
    out.push_back(ToRaycastHit(*cb.hits.front().collider, from, to, cb.hits.front().fraction, cb.hits.front().normal));
    return true;
  }
  for (const auto& h : cb.hits) out.push_back(ToRaycastHit(*h.collider, from, to, h.fraction, h.normal));
  return true;
}

void WorldState::Overlap(btCollisionShape& shape, const btTransform& pose, uint32_t mask,
                         QueryTriggerInteraction triggers, std::vector<Collider*>& out) {
  EnsureQueryState();
  // The probe is never added to the world, so it may live on the stack and leaves no pairs behind.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  OverlapCallback cb(probe, [this, mask, triggers](const ColliderRecord& c) { return Reports(c, mask, triggers); });
  m_world->contactTest(&probe, cb);
  std::sort(cb.found.begin(), cb.found.end(),
            [](const ColliderRecord* a, const ColliderRecord* b) { return a->serial < b->serial; });
  // A collider can be found once per contact point. Sorting by serial puts those repeats side by
  // side, which std::unique needs.
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  for (ColliderRecord* c : cb.found) out.push_back(c->collider);
}

// Hashes the exact bits of poses and velocities in registration order, so even the smallest
// difference between two runs shows. Dead bodies and those outside the world are left out.
uint64_t WorldState::StateHash() const {
  uint64_t h = 14695981039346656037ull;
  for (const auto& b : m_bodies) {
    if (!b->live || !b->inWorld) continue;
    HashBytes(h, &b->serial, sizeof b->serial);
    const btTransform& t = b->rb->getWorldTransform();
    HashVector(h, t.getOrigin());
    for (int row = 0; row < 3; ++row) HashVector(h, t.getBasis()[row]);
    HashVector(h, b->rb->getLinearVelocity());
    HashVector(h, b->rb->getAngularVelocity());
  }
  return h;
}

btTypedConstraint* WorldState::LiveConstraint(JointRecord* r) {
  // The flush may make the constraint again, so the pointer is fetched afterwards. It holds only
  // until the joint is next released and should not be stored.
  Flush();
  return r && r->live && r->inWorld ? r->constraint.get() : nullptr;
}

}  // namespace engine::detail
