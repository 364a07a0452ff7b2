#include "engine/physics/BoxCollider.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

RIDGERUN_DEFINE_COMPONENT(BoxCollider)

namespace {
// Beyond about a million metres the physics' single floats can no longer place contacts.
bool ValidSize(const Vector3& s) {
  return s.IsFinite() && s.x > 0.f && s.y > 0.f && s.z > 0.f && s.x <= 1e6f && s.y <= 1e6f && s.z <= 1e6f;
}
}  // namespace

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  t.Field("size", &BoxCollider::m_size,
          FieldRule<Vector3>{&ValidSize, "must be three lengths above 0 and at most 1000000 m"});
}

void BoxCollider::SetSize(Vector3 size) {
  if (!ValidSize(size)) {
    Log::Warning("physics",
                 "BoxCollider on " + GetGameObject().Path() + ": size must be three positive lengths; ignored");
    return;
  }
  if (size == m_size) return;
  m_size = size;
  ShapeChanged();
}

}  // namespace engine
