/*
 * Owns game objects in a flat list, while their transforms hold the parent and child links. Create
 * links a new object under its parent, and Free cuts the links on both sides before deleting, so
 * no relative keeps a pointer to a freed transform.
 */
#include "engine/scene/ObjectStore.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace engine {

ObjectStore::~ObjectStore() { Clear(); }

GameObject& ObjectStore::Create(std::string name, Transform* parent) {
  m_objects.emplace_back(new GameObject(std::move(name), *this, m_scene));
  GameObject& o = *m_objects.back();
  if (parent) {
    Transform& t = o.GetTransform();
    t.m_parent = parent;
    parent->m_children.push_back(&t);
    // A new object is active itself, so its state in the hierarchy equals its parent's.
    o.m_activeInHierarchy = parent->GetGameObject().ActiveInHierarchy();
  }
  return o;
}

void ObjectStore::Free(GameObject& object) {
  Transform& t = object.GetTransform();
  if (t.m_parent) std::erase(t.m_parent->m_children, &t);
  t.m_parent = nullptr;
  for (Transform* c : t.m_children) c->m_parent = nullptr;
  t.m_children.clear();
  auto it = std::find_if(m_objects.begin(), m_objects.end(), [&](const auto& p) { return p.get() == &object; });
  if (it != m_objects.end()) m_objects.erase(it);
}

void ObjectStore::Clear() {
  // Children are unlinked by Free, so any order is safe; free newest first.
  while (!m_objects.empty()) Free(*m_objects.back());
}

// m_store is declared before m_root, so it exists by the time the root is created in it.
Template::Template(std::string name) : m_name(std::move(name)), m_root(&m_store.Create(m_name)) {}
Template::~Template() = default;

}  // namespace engine
