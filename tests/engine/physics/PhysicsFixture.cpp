#include "PhysicsFixture.h"

namespace physicstest {
RIDGERUN_REGISTER_COMPONENT(EventLog)
}  // namespace physicstest
