/*
 * Exposes the radius as a content field and announces a change of it only when the new value is
 * valid and different.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

RIDGERUN_DEFINE_COMPONENT(SphereCollider)

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) { t.Field("radius", &SphereCollider::m_radius); }

void SphereCollider::SetRadius(float radius) {
  if (!(std::isfinite(radius) && radius > 0.f)) {
    Log::Warning("physics",
                 "SphereCollider on " + GetGameObject().Path() + ": radius must be a positive length; ignored");
    return;
  }
  // Setting the same radius again returns early, which saves rebuilding the shape.
  if (radius == m_radius) return;
  m_radius = radius;
  ShapeChanged();
}

}  // namespace engine
