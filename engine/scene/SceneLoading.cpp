/*
 * Builds a scene in small slices between frames and keeps the table of numbered scenes a program
 * can switch to. LoadAsync asks an entry's factory for a load and parks it in one shared state.
 * AdvanceAfterFrame then advances that load once per call, drops it if a step fails, or hands its
 * finished scene to the caller with the clock carried over. IsDone gates the handover, so a partly
 * built scene does not leave through TakeScene.
 */
#include "engine/scene/SceneLoading.h"

#include <map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace engine {

AsyncSceneLoad::AsyncSceneLoad(std::unique_ptr<Scene> target, std::vector<Step> steps, int stepsPerFrame)
    : m_target(std::move(target)), m_steps(std::move(steps)), m_stepsPerFrame(stepsPerFrame > 0 ? stepsPerFrame : 1) {}

AsyncSceneLoad::AsyncSceneLoad(Prepare prepare, int stepsPerFrame)
    : m_prepare(std::move(prepare)), m_stepsPerFrame(stepsPerFrame > 0 ? stepsPerFrame : 1) {}

AsyncSceneLoad::~AsyncSceneLoad() = default;

void AsyncSceneLoad::Advance() {
  if (m_failed) return;
  if (m_prepare) {
    // Emptying m_prepare first means it runs once, and it lets Progress and IsDone start counting
    // steps. The first steps then run in this same call.
    const Prepare prepare = std::exchange(m_prepare, nullptr);
    if (!prepare(m_target, m_steps) || !m_target) {
      m_failed = true;
      return;
    }
  }
  // With 5 steps and 2 per frame, three calls reach m_next 2, 4 and 5, so Progress reads 0.4, 0.8
  // and 1.
  for (int i = 0; i < m_stepsPerFrame && !m_failed && m_next < m_steps.size() && m_target; ++i) {
    if (!m_steps[m_next](*m_target)) {
      m_failed = true;
      return;
    }
    ++m_next;
  }
}

float AsyncSceneLoad::Progress() const {
  if (m_prepare) return 0.f;
  if (m_steps.empty()) return 1.f;
  return static_cast<float>(m_next) / static_cast<float>(m_steps.size());
}

std::unique_ptr<Scene> AsyncSceneLoad::TakeScene() {
  if (!IsDone()) return nullptr;
  return std::move(m_target);
}

namespace SceneList {
namespace {

struct Entry {
  std::string name;
  Factory factory;
};

struct State {
  std::map<int, Entry> scenes;
  std::unique_ptr<AsyncSceneLoad> pending;
  int pendingIndex = -1;
};

State& Get() {
  static State state;
  return state;
}

}  // namespace

void Add(int index, std::string name, Factory factory) { Get().scenes[index] = {std::move(name), std::move(factory)}; }

void Clear() {
  State& s = Get();
  s.pending.reset();
  s.pendingIndex = -1;
  s.scenes.clear();
}

AsyncSceneLoad* LoadAsync(int index) {
  State& s = Get();
  if (s.pending && s.pendingIndex == index) return s.pending.get();
  const auto it = s.scenes.find(index);
  if (it == s.scenes.end() || !it->second.factory) {
    Log::Warning("scene", "there is no scene number " + std::to_string(index) + " to load");
    return nullptr;
  }
  // Assigning here destroys a load of another number still under way, after the factory has run.
  s.pending = it->second.factory();
  s.pendingIndex = s.pending ? index : -1;
  if (s.pending) Log::Write(LogLevel::Info, "[scene] loading scene " + it->second.name);
  return s.pending.get();
}

AsyncSceneLoad* Pending() { return Get().pending.get(); }

std::unique_ptr<Scene> AdvanceAfterFrame(const Scene& current) {
  State& s = Get();
  if (!s.pending) return nullptr;
  s.pending->Advance();
  if (s.pending->Failed()) {
    s.pending.reset();
    s.pendingIndex = -1;
    return nullptr;
  }
  if (!s.pending->IsDone()) return nullptr;
  std::unique_ptr<Scene> next = s.pending->TakeScene();
  s.pending.reset();
  s.pendingIndex = -1;
  if (next) {
    // The next scene's first frame follows the last frame of this one.
    const Clock& from = current.GetClock();
    // Only these four values carry over; the step length and accumulator stay the new scene's own.
    Clock& to = next->GetClock();
    to.frame = from.frame;
    to.unscaledTime = from.unscaledTime;
    to.gameTime = from.gameTime;
    to.timeScale = from.timeScale;
  }
  return next;
}

}  // namespace SceneList
}  // namespace engine
