#pragma once
// Owner of a flat set of game objects: the live objects of a Scene, or the objects of one
// Template. Hierarchy is kept by the transforms; ownership stays here when objects re-parent.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Scene;
class Transform;

class ObjectStore {
public:
  /// `scene` is the live scene these objects belong to, or nullptr for a template's store.
  explicit ObjectStore(Scene* scene) : m_scene(scene) {}
  ~ObjectStore();
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  /// Creates an object under `parent` (nullptr: a root). No callbacks run here: an object has
  /// only its Transform at this point.
  GameObject& Create(std::string name, Transform* parent = nullptr);
  /// Frees one object at once (its children must already be gone). Used by the scene's removal.
  void Free(GameObject& object);
  /// Frees every object, children before parents, without callbacks.
  void Clear();

  Scene* GetScene() const { return m_scene; }
  bool IsLive() const { return m_scene != nullptr; }
  /// Objects in creation order (entries of freed objects are gone).
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return m_objects; }

private:
  Scene* m_scene;
  std::vector<std::unique_ptr<GameObject>> m_objects;
};

/// A named tree of objects that is never live: no callbacks, no updates, no physics. Copies made
/// with Scene::Instantiate are live.
class Template {
public:
  explicit Template(std::string name);
  ~Template();
  const std::string& Name() const { return m_name; }
  GameObject& Root() const { return *m_root; }
  ObjectStore& Store() { return m_store; }

private:
  std::string m_name;
  ObjectStore m_store{nullptr};
  GameObject* m_root;
};

}  // namespace engine
