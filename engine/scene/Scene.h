#pragma once
// The live world: objects, behaviours, routines, time, input and the frame loop, plus the
// systems (physics, animation, rendering, audio) that plug into the loop's phases.
//
// The frame, in this order (RunFrame):
//  1. input is latched for the frame, then EarlyUpdate of every started, enabled behaviour (in
//     creation order), so that what input sets is acted on by this frame's physics steps;
//  2. physics steps: scaled frame time (real time capped at 1/3 s) is added to an accumulator;
//     while it holds a step length h: pending Starts, every FixedUpdate, each system's Simulate(h),
//     each system's DispatchStepEvents (trigger and collision callbacks), then routines waiting
//     for the next physics step;
//  3. Start of every behaviour not yet started;
//  4. Update of every enabled behaviour on an active object, in creation order;
//  5. routines waiting for the next frame or for seconds;
//  6. each system's Animate(deltaTime);
//  7. LateUpdate;
//  8. each system's Render();
//  9. routines waiting for the end of the frame;
// 10. objects destroyed this frame are removed; delayed destroys that are due are started.

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectStore.h"
#include "engine/scene/SceneServices.h"
#include "engine/scene/Time.h"

namespace engine {

class InputState;
class RoutineScheduler;

/// The fixed order in which the scene calls its systems in every phase, whichever was made
/// first: physics (bodies settle), then rendering (animation players, then the 3D view), then
/// the interface (drawn over the view), then the headless runner's trace of the finished frame.
/// A system class names its place in a static
/// `kSystemOrder`; a new system takes a free number between its neighbours.
namespace SystemOrder {
inline constexpr int kPhysics = 100;
inline constexpr int kRender = 200;
inline constexpr int kUi = 300;
inline constexpr int kTrace = 400;
}  // namespace SystemOrder

/// A part of the engine that plugs into the frame loop. Systems are created by the scene on
/// first use (Scene::GetOrAddSystem), kept in SystemOrder, and destroyed after every object.
class SceneSystem {
public:
  virtual ~SceneSystem() = default;
  // The phases are those of Scene::RunFrame (numbered in its comments; docs/architecture.md,
  // "A frame").
  /// Phase 2, each fixed step: advance the simulation by h seconds.
  virtual void Simulate(float /*h*/) {}
  /// Phase 2, each fixed step: deliver the step's trigger and collision callbacks.
  virtual void DispatchStepEvents() {}
  /// Phase 6, animation: advance what moves with frame time (animation players, fades, button
  /// presses).
  virtual void Animate(float /*deltaTime*/) {}
  /// Phase 8: draw the frame.
  virtual void Render() {}
  /// Once per frame, after the frame's destroyed objects are removed (phase 10).
  virtual void EndFrame() {}
};

class Scene {
public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  /// The scene that Time, Input and the static finders use: the most recently created scene
  /// still alive.
  static Scene* Current();

  // ---- objects ----
  /// Creates an active object (a root unless `parent` is given). Components added to it wake at
  /// once, unless a BuildScope is open.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  /// Copies a template (or any object tree) as live objects at a world position and rotation,
  /// under `parent` if given. References inside the copy point into the copy. The copy's
  /// creation and enable callbacks run before this returns.
  GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);
  /// Copies keeping the original's local placement.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);

  /// Marks an object (and its children) for removal at the end of this frame: OnDisable and
  /// OnDestroy run then, and handles read absent after. With `delaySeconds` > 0 (scaled), the
  /// destroy starts when that much game time has passed.
  void Destroy(GameObject& object, float delaySeconds = 0.f);
  /// Same for a single component (not the Transform).
  void Destroy(Component& component, float delaySeconds = 0.f);
  /// Removes an object now, with its callbacks. Not from inside its own callbacks.
  void DestroyImmediate(GameObject& object);

  /// First active object with this name, or nullptr. Paths "A/B" walk from a root.
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType() const {
    for (const auto& o : m_store.Objects())
      if (o->ActiveInHierarchy() && !o->IsDestroying())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (const auto& o : m_store.Objects())
      if (o->ActiveInHierarchy() && !o->IsDestroying())
        for (T* t : o->GetComponents<T>()) out.push_back(t);
    return out;
  }
  /// Root objects in creation order.
  std::vector<GameObject*> Roots() const;
  ObjectStore& Store() { return m_store; }

  /// What this scene hands to its components (SceneServices.h).
  SceneServices& Services() { return m_services; }
  const SceneServices& Services() const { return m_services; }

  /// While one is open, creation and enable callbacks of new components wait until the last
  /// scope closes, then run in creation order (loaders build whole trees this way).
  class BuildScope {
  public:
    explicit BuildScope(Scene& scene);
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

  private:
    Scene& m_scene;
  };

  // ---- the frame ----
  /// Runs one frame covering `realSeconds` of real time (capped at 1/3 s).
  void RunFrame(double realSeconds);
  Clock& GetClock() { return m_clock; }
  const Clock& GetClock() const { return m_clock; }
  InputState& Input() { return *m_input; }
  RoutineScheduler& Routines() { return *m_routines; }

  // ---- systems ----
  template <class T>
  T* GetSystem() const {
    for (const SystemEntry& e : m_systems)
      if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.system.get());
    return nullptr;
  }
  template <class T>
  T& GetOrAddSystem() {
    static_assert(
        requires { int{T::kSystemOrder}; }, "a scene system names its place in a static kSystemOrder");
    if (T* s = GetSystem<T>()) return *s;
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    auto at = m_systems.begin();
    while (at != m_systems.end() && at->order <= T::kSystemOrder) ++at;
    m_systems.insert(at, SystemEntry{std::type_index(typeid(T)), T::kSystemOrder, std::move(owned)});
    return ref;
  }

  // Called by GameObject and Component; not for game code.
  void OnComponentAdded(Component& c);
  void WakeComponent(Component& c);
  void SetComponentActive(Component& c, bool active);
  bool IsBuilding() const { return m_buildDepth > 0; }
  void OnObjectActivated(GameObject& o);

private:
  void RunStarts();
  void RunPhysicsSteps(double scaledFrame);
  template <class F>
  void ForEachBehaviour(const std::vector<Behaviour*>& list, F&& call);
  void ForgetBehaviour(Behaviour* b);
  // Ahead of removal: routines stopped, OnDisable delivered.
  void RetireComponent(Component& c);
  // After OnDestroy: the scene's lists no longer hold it.
  void ForgetComponent(Component& c);
  void RemoveDestroyed();
  void MarkDestroying(GameObject& o);
  void FinishBuild();
  void FreeObjectTree(GameObject& o);

  Scene* m_previous;
  SceneServices m_services;
  Clock m_clock;
  ObjectStore m_store{this};
  std::unique_ptr<InputState> m_input;
  std::unique_ptr<RoutineScheduler> m_routines;
  struct SystemEntry {
    std::type_index type;
    int order;
    std::unique_ptr<SceneSystem> system;
  };
  std::vector<SystemEntry> m_systems;  // in SystemOrder
  // Behaviours in creation order, one list per callback they override; destroyed entries are
  // nulled at once and compacted at the end of the frame.
  std::vector<Behaviour*> m_earlyUpdaters;
  std::vector<Behaviour*> m_fixedUpdaters;
  std::vector<Behaviour*> m_updaters;
  std::vector<Behaviour*> m_lateUpdaters;
  std::vector<Behaviour*> m_unstarted;
  std::vector<Component*> m_pendingWake;  // created inside a BuildScope
  std::vector<GameObject*> m_destroyQueue;
  std::vector<Component*> m_componentDestroyQueue;
  struct Delayed {
    double dueGameTime;
    Ref<GameObject> object;
    Ref<Component> component;
  };
  std::vector<Delayed> m_delayed;
  int m_buildDepth = 0;
  bool m_behavioursDirty = false;
};

/// The service of type T that `scene` hands out (SceneServices), or nullptr when there is no
/// scene or it hands out none.
template <class T>
T* FindService(const Scene* scene) {
  return scene ? scene->Services().Find<T>() : nullptr;
}

}  // namespace engine
