/*
 * Applies the test-component macro to EventLog in a source file, outside the shared header.
 */
#include "PhysicsFixture.h"
#include "support/TestTypes.h"

namespace physicstest {
RIDGERUN_TEST_COMPONENT(EventLog)
}  // namespace physicstest
