#include "engine/scene/RoutineScheduler.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <new>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

// Frames are recycled through per-size free lists so that starting routines in steady state does
// not allocate. Main thread only, like the rest of the scene.
constexpr size_t kClass = 64;
constexpr size_t kClasses = 32;  // frames up to 2 KiB are pooled

struct FreeNode {
  FreeNode* next;
};

std::array<FreeNode*, kClasses>& Pools() {
  static std::array<FreeNode*, kClasses> pools{};
  return pools;
}

// A few parts of a second of slack so that waits land on the frame their time names despite
// binary rounding of summed frame times.
constexpr double kTimeSlack = 1e-6;

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const size_t c = (size + kClass - 1) / kClass;
  if (c < kClasses) {
    FreeNode*& head = Pools()[c];
    if (head) {
      FreeNode* n = head;
      head = n->next;
      return n;
    }
    return ::operator new(c* kClass);
  }
  return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
  const size_t c = (size + kClass - 1) / kClass;
  if (c < kClasses) {
    auto* n = static_cast<FreeNode*>(p);
    n->next = Pools()[c];
    Pools()[c] = n;
    return;
  }
  ::operator delete(p);
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Behaviour& owner, std::string_view name, Routine routine) {
  if (!routine) return {};
  uint32_t slot;
  if (!m_free.empty()) {
    slot = m_free.back();
    m_free.pop_back();
  } else {
    slot = static_cast<uint32_t>(m_entries.size());
    m_entries.emplace_back();
  }
  Entry& e = m_entries[slot];
  e.owner = &owner;
  e.name = name;
  e.top = routine.Release();
  e.wait = WaitKind::None;
  e.stopped = false;
  e.running = false;
  ++m_live;
  ++owner.m_routineCount;
  const RoutineHandle handle{slot, e.generation};
  Drive(slot);
  return handle;
}

void RoutineScheduler::Drive(uint32_t slot) {
  m_entries[slot].running = true;
  bool finished = false;
  for (;;) {
    // Re-read the entry after every resume: a resumed routine may start others.
    Routine::Handle h = m_entries[slot].top;
    h.promise().wait = WaitKind::None;
    h.resume();
    Entry& e = m_entries[slot];
    if (e.stopped) break;
    auto& p = h.promise();
    if (h.done()) {
      if (p.error) {
        try {
          std::rethrow_exception(p.error);
        } catch (const std::exception& ex) {
          Log::Error("routine",
                     std::string("a routine of ") + e.owner->GetGameObject().Name() + " failed: " + ex.what());
        } catch (...) {
          Log::Error("routine", "a routine of " + e.owner->GetGameObject().Name() + " failed");
        }
      }
      Routine::Handle parent = p.parent;
      h.destroy();
      e.top = parent;
      if (!parent) {
        finished = true;
        break;
      }
      continue;  // the parent goes on at once
    }
    if (p.wait == WaitKind::Child) {
      Routine::Handle child = p.child;
      p.child = {};
      child.promise().parent = h;
      e.top = child;
      continue;  // the child runs at once
    }
    e.wait = p.wait;
    // Between frames the clock already names the coming frame; a wait begun there counts from
    // the frame that just ended, so "next frame" is the coming one.
    e.requestFrame = m_clock.inFrame ? m_clock.frame : m_clock.frame - 1;
    e.requestPass = m_pass;
    if (p.wait == WaitKind::Seconds) e.wakeAt = m_clock.gameTime + p.waitArg;
    if (p.wait == WaitKind::Realtime) e.wakeAt = m_clock.unscaledTime + p.waitArg;
    if (p.wait == WaitKind::Handle) e.awaited = p.awaited;
    break;
  }
  Entry& e = m_entries[slot];
  e.running = false;
  if (finished || e.stopped) Release(slot);
}

void RoutineScheduler::Release(uint32_t slot) {
  Entry& e = m_entries[slot];
  for (Routine::Handle h = e.top; h;) {
    Routine::Handle parent = h.promise().parent;
    h.destroy();
    h = parent;
  }
  e.top = {};
  if (e.owner) {
    RIDGERUN_ASSERT(e.owner->m_routineCount > 0 && m_live > 0, "a routine is released that nobody counts");
    --e.owner->m_routineCount;
    --m_live;
  }
  e.owner = nullptr;
  e.name.clear();
  e.stopped = false;
  ++e.generation;
  m_free.push_back(slot);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (handle.slot == 0 || handle.slot >= m_entries.size()) return;
  Entry& e = m_entries[handle.slot];
  if (e.generation != handle.generation || !Alive(e)) return;
  e.stopped = true;
  if (!e.running) Release(handle.slot);  // a running one is released when it next suspends
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
  if (owner.m_routineCount == 0) return;
  for (uint32_t i = 1; i < m_entries.size(); ++i)
    if (m_entries[i].owner == &owner && !m_entries[i].stopped) Stop({i, m_entries[i].generation});
}

void RoutineScheduler::StopNamed(const Behaviour& owner, std::string_view name) {
  if (owner.m_routineCount == 0) return;
  for (uint32_t i = 1; i < m_entries.size(); ++i)
    if (m_entries[i].owner == &owner && !m_entries[i].stopped && m_entries[i].name == name)
      Stop({i, m_entries[i].generation});
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  if (handle.slot == 0 || handle.slot >= m_entries.size()) return false;
  const Entry& e = m_entries[handle.slot];
  return e.generation == handle.generation && Alive(e);
}

void RoutineScheduler::RunPass(bool (*matches)(const Entry&, const RoutineScheduler&)) {
  ++m_pass;
  const size_t count = m_entries.size();  // routines started during the pass wait for the next
  for (uint32_t i = 1; i < count; ++i) {
    const Entry& e = m_entries[i];
    if (!Alive(e) || e.running || e.requestPass >= m_pass || e.owner->IsDestroying()) continue;
    if (matches(e, *this)) Drive(i);
  }
}

void RoutineScheduler::RunFramePass() {
  if (m_live == 0) return;
  RunPass([](const Entry& e, const RoutineScheduler& s) {
    if (e.requestFrame >= s.m_clock.frame) return false;
    switch (e.wait) {
      case WaitKind::NextFrame:
        return true;
      case WaitKind::Seconds:
        return s.m_clock.gameTime + kTimeSlack >= e.wakeAt;
      case WaitKind::Realtime:
        return s.m_clock.unscaledTime + kTimeSlack >= e.wakeAt;
      case WaitKind::Handle:
        return !s.IsRunning(e.awaited);
      default:
        return false;
    }
  });
}

void RoutineScheduler::RunEndOfFramePass() {
  if (m_live == 0) return;
  RunPass([](const Entry& e, const RoutineScheduler&) { return e.wait == WaitKind::EndOfFrame; });
}

void RoutineScheduler::RunPhysicsStepPass() {
  if (m_live == 0) return;
  RunPass([](const Entry& e, const RoutineScheduler&) { return e.wait == WaitKind::PhysicsStep; });
}

void RoutineScheduler::Clear() {
  for (uint32_t i = 1; i < m_entries.size(); ++i)
    if (m_entries[i].owner && !m_entries[i].running) Release(i);
}

}  // namespace engine
