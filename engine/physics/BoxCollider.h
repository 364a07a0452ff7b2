#pragma once
// A box-shaped collider, centred on Center() in its object's local frame and aligned with it.

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
  RIDGERUN_COMPONENT(BoxCollider, Collider)

public:
  BoxCollider() = default;

  /// Full edge lengths in the object's local axes, metres, each > 0 (before the object's scale).
  /// Default (1, 1, 1).
  Vector3 Size() const { return m_size; }
  void SetSize(Vector3 size);

  ColliderShape Shape() const override { return ColliderShape::Box; }

  /// Content fields: size (and the Collider fields).
  static void Reflect(TypeBuilder<BoxCollider>& t);

private:
  Vector3 m_size = Vector3::One();
};

}  // namespace engine
