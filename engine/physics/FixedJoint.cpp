#include "engine/physics/FixedJoint.h"

namespace engine {

RIDGERUN_REGISTER_COMPONENT(FixedJoint)

void FixedJoint::Reflect(TypeBuilder<FixedJoint>&) {}

}  // namespace engine
