#pragma once
// Components live on game objects. The scene calls a component's creation callback (Awake) and
// its enable callback (OnEnable) before the call that created it returns, when its object is
// active in the hierarchy; OnDisable when it or its object stops being active and enabled;
// OnDestroy once, when it or its object is destroyed.

#include "engine/scene/FieldTypes.h"
#include "engine/scene/Object.h"
#include "engine/scene/Reflect.h"

namespace engine {

class GameObject;
class Transform;
class Scene;

class Component : public Object {
public:
  ~Component() override;

  GameObject& GetGameObject() const { return *m_gameObject; }
  Transform& GetTransform() const;
  /// The scene of the component's object; nullptr for a template's components.
  Scene* GetScene() const;

  /// The component's own enabled flag (default true). Changing it calls OnEnable/OnDisable when
  /// the object is active in the hierarchy.
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  /// Enabled, on an object active in the hierarchy, and not destroyed.
  bool IsActiveAndEnabled() const;
  /// True once Destroy has been called on it or its object (it is removed at the end of the frame).
  bool IsDestroying() const { return m_destroying; }

  static const TypeInfo& StaticType();
  virtual const TypeInfo& GetType() const { return StaticType(); }

protected:
  Component() = default;

  /// Once, when the component is created on an active object or its object first becomes active.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  /// Once, before the component is freed.
  virtual void OnDestroy() {}

private:
  friend class GameObject;
  friend class Scene;
  friend class Behaviour;

  GameObject* m_gameObject = nullptr;
  bool m_enabled = true;
  bool m_awoken = false;
  bool m_enableCalled = false;  // OnEnable delivered and OnDisable not yet
  bool m_destroying = false;
  bool m_pendingWake = false;  // created inside a BuildScope; callbacks wait for its end
};

}  // namespace engine
