/*
 * Ends a failed check in one of two ways: print to stderr and abort, or write an error to the log
 * and return so the caller carries on.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace engine::detail {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: engine invariant broken: %s (%s)\n", file, line, message, condition);
  // abort() need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

void AssertLogged(const char* condition, const char* message, const char* file, int line) {
  Log::Error("assert", std::string(file) + ":" + std::to_string(line) + ": engine invariant broken: " + message + " (" +
                           condition + "); reported once");
}

}  // namespace engine::detail
