/*
 * Builds a game object around its Transform, adds and finds its components, and carries
 * active-state changes down the tree. SetActive stores the object's own flag, then
 * UpdateActiveInHierarchy combines it with the parent's state and recurses through the children.
 * The scene is told of each change; with a null scene (a template) only the flags move.
 */
#include "engine/scene/GameObject.h"

#include "engine/core/Log.h"
#include "engine/scene/Layers.h"
#include "engine/scene/ObjectStore.h"
#include "engine/scene/Scene.h"

namespace engine {

GameObject::GameObject(std::string name, ObjectStore& store, Scene* scene)
    : m_name(std::move(name)), m_store(&store), m_scene(scene) {
  auto transform = std::make_unique<Transform>();
  transform->m_gameObject = this;
  // The Transform bypasses AddComponent, so OnComponentAdded never sees it.
  transform->m_awoken = true;
  m_transform = transform.get();
  m_components.push_back(std::move(transform));
}

GameObject::~GameObject() {
  // Components go newest first, the Transform last, so a component's destructor can still reach
  // its object's transform.
  while (!m_components.empty()) m_components.pop_back();
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer >= Layers::kCount) {
    Log::Warning("scene", "layer " + std::to_string(layer) + " of " + Path() + " is outside 0..31; kept " +
                              std::to_string(m_layer));
    return;
  }
  // Setting the same layer again must not make followers of the counter look again.
  if (layer != m_layer) ++s_layerChanges;
  m_layer = layer;
}

std::string GameObject::Path() const {
  std::string path = m_name;
  // Prepends ancestors, nearest first: "C", "B/C", "A/B/C".
  for (const Transform* t = m_transform->Parent(); t; t = t->Parent()) {
    std::string longer = t->GetGameObject().Name();
    longer += '/';
    longer += path;
    path = std::move(longer);
  }
  return path;
}

GameObject& GameObject::CreateChild(std::string name) {
  if (m_scene) return m_scene->CreateObject(std::move(name), m_transform);
  return m_store->Create(std::move(name), m_transform);
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.m_gameObject = this;
  m_components.push_back(std::move(component));
  // Comes after the owner and list are set, because Awake and OnEnable may run inside this call.
  if (m_scene) m_scene->OnComponentAdded(c);
  return c;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
  for (const auto& c : m_components)
    if (!c->IsDestroying() && c->GetType().IsA(type)) return c.get();
  return nullptr;
}

void GameObject::SetActive(bool active) {
  if (m_activeSelf == active) return;
  m_activeSelf = active;
  const Transform* parent = m_transform->Parent();
  // A root counts as having an active parent.
  UpdateActiveInHierarchy(parent ? parent->GetGameObject().ActiveInHierarchy() : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  const bool now = m_activeSelf && parentActive;
  // Unchanged here means unchanged below, so the walk stops: activating a parent leaves a child
  // with m_activeSelf false, and its subtree, alone.
  if (now == m_activeInHierarchy) return;
  m_activeInHierarchy = now;
  if (m_scene && now) m_scene->OnObjectActivated(*this);
  if (m_scene) {
    // Index loop: a callback may add components to this object.
    for (size_t i = 1; i < m_components.size(); ++i) {
      Component& c = *m_components[i];
      m_scene->SetComponentActive(c, c.IsActiveAndEnabled());
    }
  }
  // Copy: a callback may re-parent children.
  const std::vector<Transform*> children = m_transform->Children();
  // Passes the member, not `now`, since a callback may have switched this object again.
  for (Transform* child : children) child->GetGameObject().UpdateActiveInHierarchy(m_activeInHierarchy);
}

}  // namespace engine
