#pragma once
// Checks of the engine's own invariants: things that are true unless the engine has a bug (a
// routine slot that belongs to its owner, a handle's generation, a system in its phase). Not for
// faults a user can cause (bad content, flags, stored data): those get a clear error instead.
//
//   RIDGERUN_ASSERT(slot < m_slots.size(), "routine slot out of range");
//
// In debug and sanitizer builds a broken invariant stops the program at once, naming the check,
// the message and the place. In release builds it logs one error per check site, the first time
// it breaks, and the program goes on. Never put a `co_await` inside the condition (see
// docs/architecture.md, "Compiler and coroutines").

namespace engine::detail {
/// Prints the broken check and aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);
/// Logs the broken check as an error.
void AssertLogged(const char* condition, const char* message, const char* file, int line);
}  // namespace engine::detail

#if defined(RIDGERUN_FATAL_ASSERTS)
#define RIDGERUN_ASSERT(condition, message) \
  ((condition) ? void(0) : ::engine::detail::AssertFailed(#condition, (message), __FILE__, __LINE__))
#else
#define RIDGERUN_ASSERT(condition, message)                                        \
  do {                                                                             \
    if (!(condition)) {                                                            \
      static bool ridgerunAssertLogged = false;                                    \
      if (!ridgerunAssertLogged) {                                                 \
        ridgerunAssertLogged = true;                                               \
        ::engine::detail::AssertLogged(#condition, (message), __FILE__, __LINE__); \
      }                                                                            \
    }                                                                              \
  } while (false)
#endif
