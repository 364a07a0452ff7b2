#pragma once
// A named object in a scene or a template, with a tag, a layer, an active flag, a transform and
// components. Objects are created through their Scene (live) or a Template (never live) and are
// owned by it; hold them by Ref<GameObject>.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class ObjectStore;

class GameObject final : public Object {
public:
  ~GameObject() override;

  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  const std::string& Tag() const { return m_tag; }
  void SetTag(std::string tag) { m_tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return m_tag == tag; }
  /// Physics layer index, 0..31 (0 is "Default").
  int Layer() const { return m_layer; }
  void SetLayer(int layer);
  /// How many times any object's layer has changed (main thread): systems that follow layers
  /// look again only when it moves.
  static uint64_t LayerChanges() { return s_layerChanges; }

  bool ActiveSelf() const { return m_activeSelf; }
  /// Active itself and every ancestor active.
  bool ActiveInHierarchy() const { return m_activeInHierarchy; }
  /// Activating runs the creation (first time) and enable callbacks of the components that become
  /// active; deactivating runs their disable callbacks and stops their routines.
  void SetActive(bool active);

  Transform& GetTransform() const { return *m_transform; }
  /// The live scene, or nullptr for a template's objects.
  Scene* GetScene() const { return m_scene; }
  bool IsTemplate() const { return m_scene == nullptr; }
  ObjectStore& Store() const { return *m_store; }
  /// True once Destroy has been called on it or an ancestor.
  bool IsDestroying() const { return m_destroying; }
  /// "Root/Child/Grandchild", for messages.
  std::string Path() const;

  /// Creates a child object in the same scene or template.
  GameObject& CreateChild(std::string name);

  /// Adds a component. On a live, active object its Awake and OnEnable run before this returns
  /// (unless the scene is building a tree; then they run when the build ends).
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    return static_cast<T&>(AddComponent(std::unique_ptr<Component>(new T(std::forward<Args>(args)...))));
  }
  Component& AddComponent(std::unique_ptr<Component> component);

  /// Components on this object in the order added (the Transform is first).
  const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : m_components)
      if (!c->IsDestroying())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components)
      if (!c->IsDestroying())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// On this object or its descendants, depth first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitTree(includeInactive, [&](const GameObject& o) {
      found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitTree(includeInactive, [&](const GameObject& o) {
      for (T* t : o.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  /// On this object or its ancestors, nearest first.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = m_transform; t; t = t->Parent())
      if (T* c = t->GetGameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  /// First component whose type is `type` or derives from it.
  Component* GetComponent(const TypeInfo& type) const;

private:
  friend class ObjectStore;
  friend class Scene;
  friend class Transform;
  friend class Component;
  GameObject(std::string name, ObjectStore& store, Scene* scene);

  // Calls visit(object) depth first while it returns true.
  template <class F>
  bool VisitTree(bool includeInactive, F&& visit) const {
    if (!includeInactive && !m_activeInHierarchy) return true;
    if (!visit(*this)) return false;
    for (Transform* child : m_transform->Children())
      if (!child->GetGameObject().VisitTree(includeInactive, visit)) return false;
    return true;
  }
  void UpdateActiveInHierarchy(bool parentActive);

  std::string m_name;
  std::string m_tag = "Untagged";
  int m_layer = 0;
  static inline uint64_t s_layerChanges = 0;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = true;
  bool m_destroying = false;
  ObjectStore* m_store;
  Scene* m_scene;
  Transform* m_transform;  // components[0], owned there
  std::vector<std::unique_ptr<Component>> m_components;
};

}  // namespace engine
