/*
 * Holds a box's edge lengths and passes an accepted change on to the physics world through
 * ShapeChanged.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

RIDGERUN_DEFINE_COMPONENT(BoxCollider)

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) { t.Field("size", &BoxCollider::m_size); }

void BoxCollider::SetSize(Vector3 size) {
  // Size (1, 0, 2) is refused since y is not above 0, and the old size stays.
  if (!(size.IsFinite() && size.x > 0.f && size.y > 0.f && size.z > 0.f)) {
    Log::Warning("physics",
                 "BoxCollider on " + GetGameObject().Path() + ": size must be three positive lengths; ignored");
    return;
  }
  if (size == m_size) return;
  m_size = size;
  ShapeChanged();
}

}  // namespace engine
