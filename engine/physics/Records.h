#pragma once
// Internal to engine/physics: what the world keeps for each registered body, collider and joint,
// next to the Bullet objects made for it. Records are owned by WorldState; a record outlives its
// component's registration until the world next frees its dead records (never while callbacks
// are being delivered), so event data can test `live` instead of holding dangling pointers.

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Object.h"

namespace engine {
class Collider;
class Joint;
class Rigidbody;
}  // namespace engine

namespace engine::detail {

class WorldState;
struct BodyRecord;
struct JointRecord;

/// btCollisionObject user index: what the user pointer points at.
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

struct ColliderRecord {
  WorldState* world = nullptr;
  Collider* collider = nullptr;  // null once the component is freed
  ObjectHandle handle;           // of the component, for ignore rules
  uint32_t serial = 0;           // registration order; fixes every iteration order
  bool live = true;
  bool trigger = false;
  int layer = 0;
  int ignoreCount = 0;      // ignore rules naming this collider
  bool shapeDirty = true;   // leaf shape to rebuild
  bool objectDirty = true;  // standalone object to (re)make or drop

  BodyRecord* owner = nullptr;  // body it belongs to; nullptr: static
  int childIndex = -1;          // index among the owner's parts

  // The leaf shape in the collider's own frame (centre applied by the frame, scale baked in).
  std::unique_ptr<btCollisionShape> shape;
  std::vector<float> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  std::unique_ptr<btTriangleInfoMap> edgeInfo;
  bool concave = false;
  float volume = 0.f;              // m³, to spread the body's mass
  btVector3 unitInertia{0, 0, 0};  // principal moments per kilogram, in the leaf frame
  PhysicsMaterial material;

  // A static collider or any trigger is its own collision object.
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  unsigned long long syncedVersion = ~0ull;  // Transform version the object was placed from
  // A static trigger: the step it was last moved in, and the last overlap pass that found an
  // awake object within its bounds (either means its overlaps are looked for again).
  uint64_t movedStep = 0;
  uint64_t awakeNearPass = 0;

  bool HasOwnObject() const { return trigger || owner == nullptr; }
};

struct BodyRecord {
  WorldState* world = nullptr;
  Rigidbody* body = nullptr;  // null once the component is freed
  uint32_t serial = 0;
  bool live = true;
  bool shapeDirty = true;     // shape, mass or kinematic change: remove, rebuild, re-add
  bool settingsDirty = true;  // other settings to apply in place
  bool settingsQueued = false;

  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCompoundShape> empty;  // the shape of a body with no solid collider
  bool inWorld = false;
  bool kinematic = false;  // as built

  std::vector<ColliderRecord*> solids;    // solid colliders it owns, in serial order
  std::vector<ColliderRecord*> parts;     // the solids in its shape; index = compound child
  std::vector<ColliderRecord*> triggers;  // triggers that move with the body
  std::vector<JointRecord*> joints;       // joints using this body (either side)
  uint32_t layerBits = 0;                 // union of the solids' layers

  btTransform principal = btTransform::getIdentity();  // object frame -> body (centre of mass) frame
  btTransform principalInverse = btTransform::getIdentity();
  btVector3 unitInertia{1.f / 6.f, 1.f / 6.f, 1.f / 6.f};  // principal moments per kilogram
  unsigned long long syncedVersion = ~0ull;

  // Cached settings the integrator reads every step.
  btVector3 linearMask{1, 1, 1};
  btVector3 angularMask{1, 1, 1};
  bool positionLocked = false;
  bool rotationLocked = false;  // all three rotation axes
  float maxAngular = 7.f;
  float dampingStep = -1.f;  // step length the damping was converted for
  bool ccd = false;

  // Per-step state.
  btVector3 preStepVelocity{0, 0, 0};
  btTransform heldPose = btTransform::getIdentity();  // pose at the step's start, for locks
  bool movedByRequest = false;                        // a kinematic body moved by MovePosition/MoveRotation
  int depth = 0;                                      // transform depth, parents are written back first
  // Interpolation: the object's poses after the last two steps.
  Vector3 previousPosition, currentPosition;
  Quaternion previousRotation, currentRotation;
  bool showingInterpolated = false;
  unsigned long long interpolatedVersion = 0;
};

struct JointRecord {
  WorldState* world = nullptr;
  Joint* joint = nullptr;
  uint32_t serial = 0;
  bool live = true;
  bool dirty = true;     // reconnect: measure the rest pose again
  bool rebuild = false;  // remake the constraint with the frames already measured
  bool settingsDirty = true;

  BodyRecord* a = nullptr;
  BodyRecord* b = nullptr;  // nullptr with toWorld: the world
  bool toWorld = false;
  Ref<Rigidbody> connectedAtBuild;
  std::unique_ptr<btTypedConstraint> constraint;
  bool inWorld = false;
  bool usesSixDof = false;  // a hinge with a spring or limits is built as a six-axis joint
  // Joint frames measured at connection: in A's object frame, and in B's object frame (world
  // frame when anchored to the world).
  btTransform frameA = btTransform::getIdentity();
  btTransform frameB = btTransform::getIdentity();
  bool framesValid = false;
  float motorForce = 0.f;  // hinge motor cap, N·m, turned into an impulse per step
  float motorStep = -1.f;
};

/// The body record behind a Bullet object, or nullptr.
inline BodyRecord* BodyOfObject(const btCollisionObject* o) {
  return o && o->getUserIndex() == kBodyObject ? static_cast<BodyRecord*>(o->getUserPointer()) : nullptr;
}
/// The collider record of a collider's own object (static collider or trigger), or nullptr.
inline ColliderRecord* StandaloneOfObject(const btCollisionObject* o) {
  return o && o->getUserIndex() == kColliderObject ? static_cast<ColliderRecord*>(o->getUserPointer()) : nullptr;
}
/// The collider of a Bullet object for a contact's child index (compound bodies), or nullptr.
inline ColliderRecord* ColliderAt(const btCollisionObject* object, int childIndex) {
  if (BodyRecord* b = BodyOfObject(object)) {
    if (b->parts.empty()) return nullptr;
    if (b->parts.size() == 1) return b->parts[0];
    return childIndex >= 0 && childIndex < static_cast<int>(b->parts.size()) ? b->parts[static_cast<size_t>(childIndex)]
                                                                             : nullptr;
  }
  return StandaloneOfObject(object);
}

}  // namespace engine::detail
