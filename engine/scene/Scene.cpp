/*
 * Runs the life cycle of game objects and components and drives them through a fixed order of
 * phases per frame. A new component wakes at once or, while a BuildScope is open, waits until the
 * outermost scope closes; behaviours also enter per-callback lists that the phases walk. Destroy
 * marks its target and queues it, and RemoveDestroyed runs the callbacks and frees it after
 * drawing. Callbacks may create or destroy objects in the middle of a loop, so the loops hold Refs
 * across them, swap queues out first and null list entries instead of erasing them.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/RoutineScheduler.h"

namespace engine {
namespace {

Scene*& CurrentScene() {
  static Scene* scene = nullptr;
  return scene;
}

// Longer frames are cut to this length, so after a stall of 2 s both game time and unscaled time
// advance by a third of a second.
constexpr float kMaxFrameSeconds = 1.f / 3.f;
// At the shortest step a project may set (1 ms), a whole frame of the longest length at time
// scale 3 still runs all of its steps.
constexpr int kMaxPhysicsStepsPerFrame = 1000;

}  // namespace

// The scheduler keeps a reference to m_clock, so the clock has to outlive m_routines.
Scene::Scene()
    : m_previous(CurrentScene()),
      m_input(std::make_unique<InputState>()),
      m_routines(std::make_unique<RoutineScheduler>(m_clock)) {
  CurrentScene() = this;
}

Scene::~Scene() {
  // Hands the current scene back to the one that was current at construction; if another scene has
  // become current since, that choice stands.
  if (CurrentScene() == this) CurrentScene() = m_previous;
  // Routines go first so none resumes into a half-torn scene; then every object gets its
  // disable and destroy callbacks, roots newest first; systems go last.
  m_routines->Clear();
  // Marking the whole scene before the first callback makes a Destroy on these objects from
  // OnDisable or OnDestroy return early instead of queueing them.
  for (GameObject* root : Roots()) MarkDestroying(*root);
  std::vector<GameObject*> roots = Roots();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) FreeObjectTree(**it);
  m_store.Clear();
  m_routines->Clear();
  m_systems.clear();
  // m_input is freed after this body, so the global pointer must not keep naming it; another
  // scene's input is left in place.
  if (InputState::Current() == m_input.get()) InputState::SetCurrent(nullptr);
}

Scene* Scene::Current() { return CurrentScene(); }

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  if (parent && parent->GetGameObject().GetScene() != this) {
    Log::Warning("scene", "parent of new object " + name + " is not in this scene; created as a root");
    parent = nullptr;
  }
  return m_store.Create(std::move(name), parent);
}

// Scopes nest by a counter: closing an inner one only lowers the depth, and the components wait
// for the outermost to close.
Scene::BuildScope::BuildScope(Scene& scene) : m_scene(scene) { ++m_scene.m_buildDepth; }

Scene::BuildScope::~BuildScope() {
  if (--m_scene.m_buildDepth == 0) m_scene.FinishBuild();
}

void Scene::FinishBuild() {
  // Wake in creation order; callbacks may create more (they wake at once, no scope is open).
  std::vector<Ref<Component>> pending;
  pending.reserve(m_pendingWake.size());
  // The flags are cleared and the Refs taken before any callback runs. An Awake may then destroy a
  // later component, whose Ref reads null, or activate an object whose components still wait in
  // this list.
  for (Component* c : m_pendingWake) {
    c->m_pendingWake = false;
    pending.emplace_back(c);
  }
  // Emptied before waking, so a BuildScope opened inside a callback starts with a list of its own.
  m_pendingWake.clear();
  for (const Ref<Component>& ref : pending)
    if (Component* c = ref.Get()) WakeComponent(*c);
}

// A behaviour is listed even if its object is inactive; ForEachBehaviour decides at call time
// whether it runs. It joins m_unstarted whatever its callback mask, because Start is called from
// there.
void Scene::OnComponentAdded(Component& c) {
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    const unsigned callbacks = b->GetType().callbacks;
    if (callbacks & TypeInfo::kCallbackEarlyUpdate) m_earlyUpdaters.push_back(b);
    if (callbacks & TypeInfo::kCallbackFixedUpdate) m_fixedUpdaters.push_back(b);
    if (callbacks & TypeInfo::kCallbackUpdate) m_updaters.push_back(b);
    if (callbacks & TypeInfo::kCallbackLateUpdate) m_lateUpdaters.push_back(b);
    m_unstarted.push_back(b);
  }
  if (m_buildDepth > 0) {
    c.m_pendingWake = true;
    m_pendingWake.push_back(&c);
    return;
  }
  WakeComponent(c);
}

void Scene::WakeComponent(Component& c) {
  // A component on an inactive object stays unwoken here; OnObjectActivated calls its Awake later.
  if (!c.GetGameObject().ActiveInHierarchy() || c.m_destroying) return;
  if (!c.m_awoken) {
    c.m_awoken = true;
    c.Awake();
  }
  // Read after Awake, which may have disabled the component or deactivated its object; OnEnable is
  // then not called.
  SetComponentActive(c, c.IsActiveAndEnabled());
}

void Scene::OnObjectActivated(GameObject& o) {
  // Components that never woke (created while the object was inactive) wake on activation.
  for (size_t i = 1; i < o.m_components.size(); ++i) {
    // Indexing with a fresh size check keeps the loop valid when an Awake adds components to this
    // object. Components of an open build are left to FinishBuild, and OnEnable is left to
    // SetComponentActive.
    Component& c = *o.m_components[i];
    if (!c.m_awoken && !c.m_pendingWake && !c.m_destroying) {
      c.m_awoken = true;
      c.Awake();
    }
  }
}

// m_enableCalled turns repeated requests into strict OnEnable/OnDisable pairs. It changes before
// the callback, so a callback that toggles its own state does not get the same call twice.
void Scene::SetComponentActive(Component& c, bool active) {
  if (c.m_pendingWake || !c.m_awoken) return;
  if (active && !c.m_enableCalled) {
    c.m_enableCalled = true;
    c.OnEnable();
  } else if (!active && c.m_enableCalled) {
    c.m_enableCalled = false;
    c.OnDisable();
  }
  // A deactivated object's routines stop, those of its disabled behaviours too; a disabled
  // behaviour on an active object keeps them.
  if (!active && (!c.GetGameObject().ActiveInHierarchy() || c.m_destroying))
    if (auto* b = dynamic_cast<Behaviour*>(&c)) m_routines->StopAll(*b);
}

// ---- destroying ----

void Scene::MarkDestroying(GameObject& o) {
  // Frees nothing: the flag hides the subtree from Find and the update loops. A later Destroy of a
  // marked child returns early, since the parent's removal takes the child along.
  o.m_destroying = true;
  for (auto& c : o.m_components) c->m_destroying = true;
  for (Transform* child : o.GetTransform().Children()) MarkDestroying(child->GetGameObject());
}

void Scene::Destroy(GameObject& object, float delaySeconds) {
  if (object.GetScene() != this || object.m_destroying) return;
  if (delaySeconds > 0.f) {
    // A delayed target is not marked, so it lives on normally until due. The Ref reads null if
    // something else destroys it first, and the due time is in scaled game time, which stands
    // still at time scale 0.
    m_delayed.push_back({m_clock.gameTime + delaySeconds, Ref<GameObject>(object), {}});
    return;
  }
  MarkDestroying(object);
  m_destroyQueue.push_back(&object);
}

void Scene::Destroy(Component& component, float delaySeconds) {
  if (component.GetScene() != this || component.m_destroying) return;
  if (dynamic_cast<Transform*>(&component)) {
    Log::Warning("scene", "a Transform cannot be destroyed alone; destroy " + component.GetGameObject().Path());
    return;
  }
  if (delaySeconds > 0.f) {
    m_delayed.push_back({m_clock.gameTime + delaySeconds, {}, Ref<Component>(component)});
    return;
  }
  component.m_destroying = true;
  m_componentDestroyQueue.push_back(&component);
}

// Runs the callbacks and frees the tree before returning, where Destroy waits for the end of the
// frame.
void Scene::DestroyImmediate(GameObject& object) {
  if (object.GetScene() != this) return;
  MarkDestroying(object);
  FreeObjectTree(object);
}

void Scene::FreeObjectTree(GameObject& o) {
  // Callbacks first, parents before children, while the whole tree is still whole.
  std::vector<GameObject*> tree;
  // Children are pushed in reverse so they pop in order. With A holding B and C, and B holding D,
  // the tree is listed A, B, D, C and later freed C, D, B, A.
  std::vector<GameObject*> stack{&o};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    tree.push_back(g);
    const auto& children = g->GetTransform().Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->GetGameObject());
  }
  // A callback may free part of this tree itself; the Refs let the later passes skip what has
  // gone.
  std::vector<Ref<GameObject>> refs(tree.begin(), tree.end());
  for (const Ref<GameObject>& r : refs)
    if (GameObject* g = r.Get())
      for (size_t i = 1; i < g->m_components.size(); ++i) RetireComponent(*g->m_components[i]);
  for (const Ref<GameObject>& r : refs) {
    GameObject* g = r.Get();
    if (!g) continue;
    for (size_t i = 1; i < g->m_components.size(); ++i) {
      Component& c = *g->m_components[i];
      // A component that never had Awake gets no OnDestroy either.
      if (c.m_awoken) c.OnDestroy();
    }
  }
  // Children before parents.
  for (auto it = refs.rbegin(); it != refs.rend(); ++it)
    if (GameObject* g = it->Get()) {
      // The update, start and wake lists hold raw pointers, so they must drop the component before
      // its memory goes.
      for (auto& c : g->m_components) ForgetComponent(*c);
      m_store.Free(*g);
    }
}

void Scene::RetireComponent(Component& c) {
  // Routines stop before OnDisable, so none of them resumes on a component that has been retired.
  if (auto* b = dynamic_cast<Behaviour*>(&c)) m_routines->StopAll(*b);
  if (c.m_enableCalled) {
    c.m_enableCalled = false;
    c.OnDisable();
  }
}

void Scene::ForgetComponent(Component& c) {
  if (auto* b = dynamic_cast<Behaviour*>(&c)) ForgetBehaviour(b);
  // Needed when a component is destroyed while a build is still open; FinishBuild would otherwise
  // follow a dead pointer.
  std::erase(m_pendingWake, &c);
}

void Scene::RemoveDestroyed() {
  // Delayed destroys that are due join this frame's removals.
  for (size_t i = 0; i < m_delayed.size();) {
    // gameTime is still the frame's start, so deltaTime is added to compare with its end: a
    // destroy due at 10.5 happens in the frame that starts at 10.4 and lasts 0.1.
    if (m_delayed[i].dueGameTime <= m_clock.gameTime + m_clock.deltaTime + 1e-6) {
      Delayed d = m_delayed[i];
      // The next entry slides into position i, so i does not advance. The entry was copied first
      // because erasing overwrites it.
      m_delayed.erase(m_delayed.begin() + static_cast<long>(i));
      if (GameObject* o = d.object.Get()) Destroy(*o);
      if (Component* c = d.component.Get()) Destroy(*c);
    } else {
      ++i;
    }
  }
  // Destroy callbacks may destroy more; bounded so a callback that always destroys cannot hang.
  for (int round = 0; round < 16 && (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()); ++round) {
    std::vector<Component*> comps;
    // Swapping lets callbacks queue more while this batch is walked; those wait for the next
    // round, and whatever is left after 16 rounds stays queued for the next frame.
    comps.swap(m_componentDestroyQueue);
    std::vector<Ref<Component>> compRefs(comps.begin(), comps.end());
    for (const Ref<Component>& r : compRefs) {
      Component* c = r.Get();
      if (!c) continue;
      RetireComponent(*c);
      if (c->m_awoken) c->OnDestroy();
      ForgetComponent(*c);
      auto& list = c->GetGameObject().m_components;
      // Looked up by address only now, because the callbacks may have added or removed components
      // and shifted the positions.
      list.erase(std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }));
    }
    std::vector<GameObject*> objs;
    objs.swap(m_destroyQueue);
    std::vector<Ref<GameObject>> objRefs(objs.begin(), objs.end());
    for (const Ref<GameObject>& r : objRefs)
      if (GameObject* o = r.Get()) FreeObjectTree(*o);
  }
  // The nulls left by ForgetBehaviour are squeezed out here, after the frame's loops over these
  // lists have ended.
  if (m_behavioursDirty) {
    std::erase(m_earlyUpdaters, nullptr);
    std::erase(m_fixedUpdaters, nullptr);
    std::erase(m_updaters, nullptr);
    std::erase(m_lateUpdaters, nullptr);
    m_behavioursDirty = false;
  }
}

// ---- finding ----

std::vector<GameObject*> Scene::Roots() const {
  std::vector<GameObject*> roots;
  for (const auto& o : m_store.Objects())
    if (!o->GetTransform().Parent()) roots.push_back(o.get());
  return roots;
}

// "A/B/C" looks for an active root named A and passes "B/C" to its Transform; if that finds
// nothing active, the next root named A is tried. A name without a slash matches at any depth,
// first in store order.
GameObject* Scene::Find(std::string_view name) const {
  const size_t slash = name.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view first = name.substr(0, slash);
    for (const auto& o : m_store.Objects()) {
      if (o->GetTransform().Parent() || o->Name() != first || !o->ActiveInHierarchy() || o->IsDestroying()) continue;
      if (Transform* t = o->GetTransform().Find(name.substr(slash + 1)))
        if (t->GetGameObject().ActiveInHierarchy()) return &t->GetGameObject();
    }
    return nullptr;
  }
  for (const auto& o : m_store.Objects())
    if (o->ActiveInHierarchy() && !o->IsDestroying() && o->Name() == name) return o.get();
  return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  for (const auto& o : m_store.Objects())
    if (o->ActiveInHierarchy() && !o->IsDestroying() && o->Tag() == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : m_store.Objects())
    if (o->ActiveInHierarchy() && !o->IsDestroying() && o->Tag() == tag) out.push_back(o.get());
  return out;
}

// ---- the frame ----

void Scene::RunStarts() {
  // Starts may create behaviours; those start in the same pass. Behaviours on inactive objects
  // wait here for many frames, so look before building anything.
  const auto ready = [](const Behaviour* b) { return b->IsActiveAndEnabled() && b->m_awoken; };
  // Repeats until nobody is ready, so a behaviour created and enabled by a Start gets its own
  // Start before this returns.
  while (std::any_of(m_unstarted.begin(), m_unstarted.end(), ready)) {
    std::vector<Behaviour*> batch;
    std::vector<Behaviour*> waiting;
    for (Behaviour* b : m_unstarted) (ready(b) ? batch : waiting).push_back(b);
    m_unstarted = std::move(waiting);
    std::vector<Ref<Behaviour>> refs(batch.begin(), batch.end());
    for (const Ref<Behaviour>& r : refs) {
      Behaviour* b = r.Get();
      if (!b || b->m_started) continue;
      // An earlier Start in the batch may have disabled this one; it goes back to waiting and
      // keeps its Start for later.
      if (!b->IsActiveAndEnabled()) {
        m_unstarted.push_back(b);
        continue;
      }
      b->m_started = true;
      b->Start();
    }
  }
}

void Scene::ForgetBehaviour(Behaviour* b) {
  // Nulled in place because ForEachBehaviour may be walking the list by index; erasing would shift
  // entries and make it skip one.
  for (auto* list : {&m_earlyUpdaters, &m_fixedUpdaters, &m_updaters, &m_lateUpdaters})
    std::replace(list->begin(), list->end(), b, static_cast<Behaviour*>(nullptr));
  m_behavioursDirty = true;
  std::erase(m_unstarted, b);
  std::erase(m_pendingWake, static_cast<Component*>(b));
}

template <class F>
void Scene::ForEachBehaviour(const std::vector<Behaviour*>& list, F&& call) {
  // Behaviours added during the loop wait for the next frame; destroyed ones are nulled. A
  // behaviour that has had OnEnable and not OnDisable is enabled on an active object.
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = list[i];
    // Requiring m_started means a behaviour created in Update gets no LateUpdate that frame, since
    // its Start comes in the next one.
    if (b && b->m_enableCalled && b->m_started && !b->m_destroying) call(b);
  }
}

void Scene::RunPhysicsSteps(double scaledFrame) {
  const float h = m_clock.fixedDeltaTime;
  // Time short of a full step carries over: with steps of 0.02, a first frame of 0.05 runs two
  // steps and leaves 0.01, and a second one runs three.
  m_clock.accumulator += scaledFrame;
  const float frameDelta = m_clock.deltaTime;
  int steps = 0;
  // The small tolerance lets a step run when rounding leaves the sum just below h. A step length
  // of zero runs no steps instead of looping forever.
  while (h > 0.f && m_clock.accumulator + 1e-7 >= h) {
    if (++steps > kMaxPhysicsStepsPerFrame) {
      // A frame that would need more steps than this (a tiny step length, a huge time scale)
      // drops the rest of its time instead of taking ever longer frames to catch up.
      m_clock.accumulator = 0.0;
      break;
    }
    m_clock.accumulator -= h;
    // The tolerance above can take the remainder slightly below zero.
    if (m_clock.accumulator < 0.0) m_clock.accumulator = 0.0;
    m_clock.inPhysicsStep = true;
    // Callbacks that read deltaTime see the step length during a step; the frame's own value is
    // put back afterwards.
    m_clock.deltaTime = h;
    // Start has to come before the first FixedUpdate; RunFrame calls RunStarts again for frames
    // that run no step.
    RunStarts();
    ForEachBehaviour(m_fixedUpdaters, [](Behaviour* b) { b->FixedUpdate(); });
    for (SystemEntry& e : m_systems) e.system->Simulate(h);
    // A separate loop, so step events go out after every system has simulated.
    for (SystemEntry& e : m_systems) e.system->DispatchStepEvents();
    m_routines->RunPhysicsStepPass();
    m_clock.inPhysicsStep = false;
    m_clock.deltaTime = frameDelta;
  }
}

void Scene::RunFrame(double realSeconds) {
  CurrentScene() = this;
  InputState::SetCurrent(m_input.get());
  // A negative time counts as zero. At time scale 0 the phases still run, with a deltaTime of 0
  // and unscaled time moving on.
  const double real = std::clamp(realSeconds, 0.0, double(kMaxFrameSeconds));
  const double scaled = real * m_clock.timeScale;
  m_clock.unscaledDeltaTime = static_cast<float>(real);
  m_clock.deltaTime = static_cast<float>(scaled);
  Log::SetClock(m_clock.frame, m_clock.unscaledTime);
  m_clock.inFrame = true;

  m_input->Latch();  // 1
  for (AppEvent e : m_input->AppEvents()) AppLifecycle::Send(e);
  ForEachBehaviour(m_earlyUpdaters, [](Behaviour* b) { b->EarlyUpdate(); });  // 1b
  RunPhysicsSteps(scaled);                                                    // 2
  RunStarts();                                                                // 3
  ForEachBehaviour(m_updaters, [](Behaviour* b) { b->Update(); });            // 4
  m_routines->RunFramePass();                                                 // 5
  for (SystemEntry& e : m_systems) e.system->Animate(m_clock.deltaTime);      // 6
  ForEachBehaviour(m_lateUpdaters, [](Behaviour* b) { b->LateUpdate(); });    // 7
  for (SystemEntry& e : m_systems) e.system->Render();                        // 8
  m_routines->RunEndOfFramePass();                                            // 9
  RemoveDestroyed();                                                          // 10
  for (SystemEntry& e : m_systems) e.system->EndFrame();

  // Advanced last, so the phases above share one gameTime. The double is added rather than the
  // float deltaTime, which would pile up rounding.
  m_clock.gameTime += scaled;
  m_clock.unscaledTime += real;
  ++m_clock.frame;
  m_clock.inFrame = false;
}

}  // namespace engine
