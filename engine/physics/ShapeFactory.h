#pragma once
// Internal to engine/physics: Bullet shapes for colliders, and the mass distribution of a body
// made of several of them.

#include <btBulletDynamicsCommon.h>

#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

namespace engine {
class Collider;
}

namespace engine::detail {

struct ColliderRecord;

/// Builds the collider's leaf shape into the record (shape, mesh data, volume, inertia per kg),
/// scaled by `scale` (the object's lossy scale). Returns false, with `error` saying why, when the
/// collider has nothing to build (an empty mesh); the record's shape is then null.
[[nodiscard]] bool BuildLeafShape(const Collider& collider, Vector3 scale, ColliderRecord& out, std::string& error);

/// The collider's own frame in world space: its object's rotation, at its centre.
btTransform ColliderWorldFrame(const Collider& collider);

/// One solid part of a body, in the body object's frame.
struct MassPart {
  btTransform frame;
  float volume;
  btVector3 unitInertia;  // principal moments per kilogram in `frame`
};

/// Centre-of-mass frame (principal axes at the centroid, in the object's frame) and principal
/// moments per kilogram of parts of uniform density.
void ComputeMassFrame(const std::vector<MassPart>& parts, btTransform& principal, btVector3& unitInertia);

}  // namespace engine::detail
