#pragma once
// Steps the routines of one scene. Awaiters only record what a routine waits for; the scheduler
// resumes routines from its own drive loop, never from inside an awaiter, so the stack stays flat
// however many children finish without waiting.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Routine.h"

namespace engine {

class Behaviour;
struct Clock;

class RoutineScheduler {
public:
  explicit RoutineScheduler(const Clock& clock) : m_clock(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Takes the routine's frame and runs it at once until its first wait.
  RoutineHandle Start(Behaviour& owner, std::string_view name, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Behaviour& owner);
  void StopNamed(const Behaviour& owner, std::string_view name);
  bool IsRunning(RoutineHandle handle) const;
  /// Routines currently alive (started, not finished or stopped).
  size_t Count() const { return m_live; }

  /// Phase 5 of Scene::RunFrame, after the updates: routines waiting for the next frame, for
  /// seconds, or for another routine's end.
  void RunFramePass();
  /// Phase 9, after drawing: routines waiting for the end of the frame.
  void RunEndOfFramePass();
  /// After each physics step.
  void RunPhysicsStepPass();
  /// Stops everything (scene teardown).
  void Clear();

private:
  struct Entry {
    uint32_t generation = 1;
    Behaviour* owner = nullptr;  // null: free slot
    std::string name;
    Routine::Handle top;  // innermost frame: the one that is suspended
    WaitKind wait = WaitKind::None;
    double wakeAt = 0.0;
    long long requestFrame = 0;
    unsigned long long requestPass = 0;
    RoutineHandle awaited;
    bool running = false;
    bool stopped = false;
  };

  void Drive(uint32_t slot);
  void Release(uint32_t slot);
  void RunPass(bool (*matches)(const Entry&, const RoutineScheduler&));
  bool Alive(const Entry& e) const { return e.owner != nullptr && !e.stopped; }

  const Clock& m_clock;
  std::deque<Entry> m_entries{Entry{}};  // slot 0 unused; deque keeps references stable on growth
  std::vector<uint32_t> m_free;
  unsigned long long m_pass = 0;
  size_t m_live = 0;
};

}  // namespace engine
