/*
 * Queues registrations made during static initialization until main runs them.
 */
#include "support/TestTypes.h"

#include <vector>

namespace ridgerun::test {
namespace {
// Built on first use, so static initializers in other files can add to it in whatever order they
// run.
std::vector<void (*)()>& Pending() {
  static std::vector<void (*)()> pending;
  return pending;
}
}  // namespace

bool AddTestRegistration(void (*registerType)()) {
  Pending().push_back(registerType);
  return true;
}

void RegisterTestTypes() {
  for (void (*registerType)() : Pending()) registerType();
  // Emptied so a repeat call does not register a type twice.
  Pending().clear();
}

}  // namespace ridgerun::test
