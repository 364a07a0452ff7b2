#pragma once
// A collision shape on an object. A collider belongs to the nearest Rigidbody on its object or
// an ancestor (all of a body's colliders move with it as one compound shape); with no body above
// it, it is static: it never moves by itself, and moving its object's Transform moves it.
//
// A trigger collider has no contact response: bodies pass through it, and behaviours on both
// sides get OnTriggerEnter / Stay / Exit instead (for a pair where at least one side belongs to a
// body, and whose layers collide). Disabling a collider (SetEnabled(false) or deactivating its
// object) takes it out of the world: it gets no further callbacks, and whatever was touching it
// gets its Exit callback at once.
//
// The object's scale (its lossy scale when built) scales the shape. Shape settings changed
// after the collider is in the world are applied before the next step.

#include "engine/core/Vector.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct ColliderRecord;
class WorldState;
}  // namespace detail

/// The collider kinds, for the world's shape builder.
enum class ColliderShape { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };

class Collider : public Component {
  RIDGERUN_COMPONENT(Collider, Component)

public:
  ~Collider() override;

  bool IsTrigger() const { return m_isTrigger; }
  void SetIsTrigger(bool trigger);
  /// Centre of the shape in the object's local frame, metres (unused by mesh colliders).
  Vector3 Center() const { return m_center; }
  void SetCenter(Vector3 local);
  const PhysicsMaterial& Material() const { return m_material; }
  /// Friction, bounciness and how they combine with the other collider's; values are clamped to
  /// friction >= 0 and bounciness 0..1.
  void SetMaterial(const PhysicsMaterial& material);

  /// The body this collider belongs to, or nullptr when it is static (or not in the world).
  Rigidbody* AttachedRigidbody() const;
  /// World-space bounding box of the shape, from the world's last update; both corners are the
  /// object's position while the collider is not in the world.
  void GetBounds(Vector3& min, Vector3& max) const;

  /// Which kind of shape this collider is.
  virtual ColliderShape Shape() const = 0;

  /// Content fields: isTrigger, center, material (friction, bounciness, frictionCombine,
  /// bounceCombine).
  static void Reflect(TypeBuilder<Collider>& t);

protected:
  Collider() = default;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  /// Call after changing a shape setting.
  void ShapeChanged();

private:
  friend class detail::WorldState;

  bool m_isTrigger = false;
  Vector3 m_center;
  PhysicsMaterial m_material;

  PhysicsWorld* m_world = nullptr;
  detail::ColliderRecord* m_record = nullptr;
};

}  // namespace engine
