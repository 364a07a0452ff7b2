#pragma once
// Routines: C++20 coroutines that the scene steps once per frame (or per physics step).
//
//   engine::Routine Blink(engine::Ref<engine::GameObject> light) {   // take parameters by value
//     for (int i = 0; i < 3; ++i) {
//       if (light) light->SetActive(!light->ActiveSelf());
//       co_await engine::WaitSeconds(0.5f);
//     }
//   }
//   behaviour.StartRoutine(Blink(lamp));               // runs at once until its first wait
//
// Waits: WaitNextFrame(), WaitEndOfFrame(), WaitPhysicsStep(), WaitSeconds(s) (scaled game time;
// stands still at time scale 0), WaitRealtime(s) (unscaled). `co_await Child(...)` runs a child
// routine to its end before going on; `co_await handle` waits for a started routine to end.
// A routine belongs to the behaviour that started it and never resumes after that behaviour's
// object is deactivated or destroyed, or after it is stopped.
//
// Rules the compilers impose (docs/architecture.md, "Compiler and coroutines"): never `co_await` inside a condition
// (use `bool ok = co_await ...; if (ok)`), do not co_await brace-initialised temporaries, and do not capture references
// to locals in routine lambdas.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace engine {

enum class WaitKind : uint8_t {
  None,  ///< not waiting (running, or ready to resume at once)
  NextFrame,
  EndOfFrame,
  PhysicsStep,
  Seconds,   ///< scaled game time
  Realtime,  ///< unscaled time
  Child,     ///< a child coroutine is to run now
  Handle,    ///< another started routine is to end
};

/// Identifies a started routine; stopping or waiting on a finished one is harmless.
struct RoutineHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;
  constexpr bool operator==(const RoutineHandle&) const = default;
  explicit operator bool() const { return slot != 0; }
};

class Routine {
public:
  struct promise_type {
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // What the scheduler reads after a resume returns.
    WaitKind wait = WaitKind::None;
    double waitArg = 0.0;                        ///< seconds for Seconds/Realtime
    std::coroutine_handle<promise_type> child;   ///< for Child
    std::coroutine_handle<promise_type> parent;  ///< set while this frame runs as a child
    RoutineHandle awaited;                       ///< for Handle
    std::exception_ptr error;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : m_handle(h) {}
  Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      m_handle = std::exchange(o.m_handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  explicit operator bool() const { return static_cast<bool>(m_handle); }
  /// Gives up ownership of the coroutine frame (the scheduler takes it).
  Handle Release() { return std::exchange(m_handle, {}); }

  // Awaiting a Routine runs it as a child to its end.
  bool await_ready() const noexcept { return !m_handle; }
  void await_suspend(Handle awaiting) noexcept {
    awaiting.promise().wait = WaitKind::Child;
    awaiting.promise().child = Release();
  }
  void await_resume() const noexcept {}

private:
  void Reset() {
    if (m_handle) m_handle.destroy();
    m_handle = {};
  }
  Handle m_handle;
};

/// The awaiter behind every wait: it only records what the routine waits for; the scheduler
/// resumes it later.
class RoutineWait {
public:
  RoutineWait(WaitKind kind, double arg) : m_kind(kind), m_arg(arg) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = m_kind;
    h.promise().waitArg = m_arg;
  }
  void await_resume() const noexcept {}

private:
  WaitKind m_kind;
  double m_arg;
};

/// Resumes in the next frame's routine pass (after the per-frame updates).
inline RoutineWait WaitNextFrame() { return RoutineWait(WaitKind::NextFrame, 0.0); }
/// Resumes after rendering in this frame (or the next, if already past it).
inline RoutineWait WaitEndOfFrame() { return RoutineWait(WaitKind::EndOfFrame, 0.0); }
/// Resumes after the next physics step's simulation and contact callbacks.
inline RoutineWait WaitPhysicsStep() { return RoutineWait(WaitKind::PhysicsStep, 0.0); }
/// Resumes in the first frame pass whose game time is at least `seconds` (scaled) later.
inline RoutineWait WaitSeconds(float seconds) { return RoutineWait(WaitKind::Seconds, seconds); }
/// Resumes in the first frame pass whose unscaled time is at least `seconds` later.
inline RoutineWait WaitRealtime(float seconds) { return RoutineWait(WaitKind::Realtime, seconds); }

/// Awaiter for a started routine's end: `co_await RoutineEnd(handle)`.
class RoutineEnd {
public:
  explicit RoutineEnd(RoutineHandle h) : m_target(h) {}
  bool await_ready() const noexcept { return !m_target; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Handle;
    h.promise().awaited = m_target;
  }
  void await_resume() const noexcept {}

private:
  RoutineHandle m_target;
};

}  // namespace engine
