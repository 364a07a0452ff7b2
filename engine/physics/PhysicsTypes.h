#pragma once
// Small value types shared by the physics components: force modes, body constraints and
// settings, the surface material of a collider, ray hits and layer masks.

#include <cstdint>

#include "engine/core/Vector.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

class Collider;
class Rigidbody;

/// How AddForce and AddTorque use their value.
enum class ForceMode {
  Force,           ///< newtons (newton-metres), acting over the next step: momentum change = value x h
  Acceleration,    ///< m/s² (rad/s²) over the next step, whatever the mass
  Impulse,         ///< newton-seconds, applied at once: velocity change = value / mass
  VelocityChange,  ///< m/s (rad/s), applied at once, whatever the mass
};

/// Axes along and about which a body may not move, in world axes. Values combine with `|`, and
/// content gives a list of names (["FreezePositionZ", "FreezeRotationX", "FreezeRotationY"] keeps
/// a body in the x-y plane turning only about z).
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<int>(a) & static_cast<int>(RigidbodyConstraints::FreezeAll));
}
/// True when every bit of `bits` is set in `c`.
constexpr bool HasAll(RigidbodyConstraints c, RigidbodyConstraints bits) { return (c & bits) == bits; }

/// How a body's Transform follows it between physics steps (drawing only; physics is unchanged).
enum class RigidbodyInterpolation {
  None,         ///< the Transform shows the pose of the last step
  Interpolate,  ///< between the last two steps' poses (one step behind, smooth)
  Extrapolate,  ///< the last pose carried forward by the body's velocity
};

/// Collision detection of a moving body. Every continuous mode sweeps the body's path each step
/// so that a small fast body does not pass through thin colliders; it needs a body made of one
/// convex collider (box, sphere, capsule or convex mesh).
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

/// How two colliders' friction (or bounciness) values make the pair's value. When the two differ,
/// the later one in this list wins.
enum class PhysicsMaterialCombine { Average, Minimum, Multiply, Maximum };

/// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction {
  UseGlobal,  ///< as PhysicsWorld::QueriesHitTriggers() says (default: yes)
  Ignore,
  Collide,
};

}  // namespace engine

RIDGERUN_ENUM_NAMES(engine::ForceMode, {"Force", engine::ForceMode::Force},
                    {"Acceleration", engine::ForceMode::Acceleration}, {"Impulse", engine::ForceMode::Impulse},
                    {"VelocityChange", engine::ForceMode::VelocityChange})
RIDGERUN_ENUM_NAMES(engine::RigidbodyConstraints, {"None", engine::RigidbodyConstraints::None},
                    {"FreezePositionX", engine::RigidbodyConstraints::FreezePositionX},
                    {"FreezePositionY", engine::RigidbodyConstraints::FreezePositionY},
                    {"FreezePositionZ", engine::RigidbodyConstraints::FreezePositionZ},
                    {"FreezeRotationX", engine::RigidbodyConstraints::FreezeRotationX},
                    {"FreezeRotationY", engine::RigidbodyConstraints::FreezeRotationY},
                    {"FreezeRotationZ", engine::RigidbodyConstraints::FreezeRotationZ},
                    {"FreezePosition", engine::RigidbodyConstraints::FreezePosition},
                    {"FreezeRotation", engine::RigidbodyConstraints::FreezeRotation},
                    {"FreezeAll", engine::RigidbodyConstraints::FreezeAll})
RIDGERUN_ENUM_FLAGS(engine::RigidbodyConstraints)
RIDGERUN_ENUM_NAMES(engine::RigidbodyInterpolation, {"None", engine::RigidbodyInterpolation::None},
                    {"Interpolate", engine::RigidbodyInterpolation::Interpolate},
                    {"Extrapolate", engine::RigidbodyInterpolation::Extrapolate})
RIDGERUN_ENUM_NAMES(engine::CollisionDetectionMode, {"Discrete", engine::CollisionDetectionMode::Discrete},
                    {"Continuous", engine::CollisionDetectionMode::Continuous},
                    {"ContinuousDynamic", engine::CollisionDetectionMode::ContinuousDynamic},
                    {"ContinuousSpeculative", engine::CollisionDetectionMode::ContinuousSpeculative})
RIDGERUN_ENUM_NAMES(engine::PhysicsMaterialCombine, {"Average", engine::PhysicsMaterialCombine::Average},
                    {"Minimum", engine::PhysicsMaterialCombine::Minimum},
                    {"Multiply", engine::PhysicsMaterialCombine::Multiply},
                    {"Maximum", engine::PhysicsMaterialCombine::Maximum})
RIDGERUN_ENUM_NAMES(engine::QueryTriggerInteraction, {"UseGlobal", engine::QueryTriggerInteraction::UseGlobal},
                    {"Ignore", engine::QueryTriggerInteraction::Ignore},
                    {"Collide", engine::QueryTriggerInteraction::Collide})

namespace engine {

/// The surface of a collider.
struct PhysicsMaterial {
  float friction = 0.6f;   ///< Coulomb coefficient, >= 0 (0 is ice, 1 is rubber on concrete)
  float bounciness = 0.f;  ///< restitution, 0 (no bounce) to 1 (keeps all speed)
  PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Average;
  PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Average;

  static void ReflectStruct(StructBuilder<PhysicsMaterial>& b) {
    b.Field("friction", &PhysicsMaterial::friction);
    b.Field("bounciness", &PhysicsMaterial::bounciness);
    b.Field("frictionCombine", &PhysicsMaterial::frictionCombine);
    b.Field("bounceCombine", &PhysicsMaterial::bounceCombine);
  }
  bool operator==(const PhysicsMaterial&) const = default;
};

/// Bit i set: layer i takes part. Every layer by default.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
/// The mask of one layer (0..31).
constexpr uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

/// What a ray met. Pointers are valid until the next physics step or until the collider goes.
struct RaycastHit {
  Collider* collider = nullptr;    ///< the collider hit
  Rigidbody* rigidbody = nullptr;  ///< the body it belongs to, or nullptr for a static collider
  Vector3 point;                   ///< world position of the hit, metres
  Vector3 normal;                  ///< unit surface normal at the hit, facing the ray
  float distance = 0.f;            ///< from the ray's origin, metres
};

}  // namespace engine
