#pragma once
// A sphere-shaped collider centred on Center(). Scaled by the largest axis of its object's scale.

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
  RIDGERUN_COMPONENT(SphereCollider, Collider)

public:
  SphereCollider() = default;

  /// Radius in metres, > 0 (before the object's scale). Default 0.5.
  float Radius() const { return m_radius; }
  void SetRadius(float radius);

  ColliderShape Shape() const override { return ColliderShape::Sphere; }

  /// Content fields: radius (and the Collider fields).
  static void Reflect(TypeBuilder<SphereCollider>& t);

private:
  float m_radius = 0.5f;
};

}  // namespace engine
