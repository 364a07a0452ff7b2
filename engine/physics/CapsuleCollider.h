#pragma once
// A capsule (a cylinder with hemispherical ends) along one of its object's local axes, centred on
// Center().

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
  RIDGERUN_COMPONENT(CapsuleCollider, Collider)

public:
  CapsuleCollider() = default;

  /// Radius in metres, > 0. Default 0.5.
  float Radius() const { return m_radius; }
  void SetRadius(float radius);
  /// Total length end to end including both caps, metres; a height below 2 x radius is a sphere.
  /// Default 2.
  float Height() const { return m_height; }
  void SetHeight(float height);
  /// The local axis the capsule lies along: 0 = x, 1 = y, 2 = z. Default 1.
  int Direction() const { return m_direction; }
  void SetDirection(int axis);

  ColliderShape Shape() const override { return ColliderShape::Capsule; }

  /// Content fields: radius, height, direction (and the Collider fields).
  static void Reflect(TypeBuilder<CapsuleCollider>& t);

private:
  float m_radius = 0.5f;
  float m_height = 2.f;
  int m_direction = 1;
};

}  // namespace engine
