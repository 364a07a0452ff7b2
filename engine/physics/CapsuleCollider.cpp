/*
 * Keeps a capsule's radius, height and axis behind setters that share one pattern. Bad input is
 * logged and dropped, an unchanged value returns early, and a real change is stored before
 * ShapeChanged passes it on.
 */
#include "engine/physics/CapsuleCollider.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

RIDGERUN_DEFINE_COMPONENT(CapsuleCollider)

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  t.Field("radius", &CapsuleCollider::m_radius);
  t.Field("height", &CapsuleCollider::m_height);
  t.Field("direction", &CapsuleCollider::m_direction);
}

void CapsuleCollider::SetRadius(float radius) {
  // isfinite is needed beside the sign test, because positive infinity would pass radius > 0.
  if (!(std::isfinite(radius) && radius > 0.f)) {
    Log::Warning("physics",
                 "CapsuleCollider on " + GetGameObject().Path() + ": radius must be a positive length; ignored");
    return;
  }
  if (radius == m_radius) return;
  m_radius = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  // Zero passes here, unlike for the radius: a height under twice the radius counts as a sphere.
  if (!(std::isfinite(height) && height >= 0.f)) {
    Log::Warning("physics", "CapsuleCollider on " + GetGameObject().Path() + ": height must be a length >= 0; ignored");
    return;
  }
  if (height == m_height) return;
  m_height = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) {
    Log::Warning("physics",
                 "CapsuleCollider on " + GetGameObject().Path() + ": direction must be 0 (x), 1 (y) or 2 (z); ignored");
    return;
  }
  if (axis == m_direction) return;
  m_direction = axis;
  ShapeChanged();
}

}  // namespace engine
