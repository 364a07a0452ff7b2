/*
 * Answers a component's questions through its game object and reports enabled changes to the
 * scene. The owner pointer is followed unchecked, so it must be set before these calls.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

Component::~Component() = default;

const TypeInfo& Component::StaticType() {
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = "Component";
    return t;
  }();
  return info;
}

Transform& Component::GetTransform() const { return m_gameObject->GetTransform(); }
Scene* Component::GetScene() const { return m_gameObject->GetScene(); }

bool Component::IsActiveAndEnabled() const { return m_enabled && !m_destroying && m_gameObject->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  // m_enabled is already updated here, so the scene receives the new state; on an inactive object
  // that is false even when enabling.
  if (Scene* scene = GetScene()) scene->SetComponentActive(*this, IsActiveAndEnabled());
}

}  // namespace engine
