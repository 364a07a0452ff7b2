/*
 * Defines the fixed joint component, which reflects no fields of its own.
 */
#include "engine/physics/FixedJoint.h"

namespace engine {

RIDGERUN_DEFINE_COMPONENT(FixedJoint)

void FixedJoint::Reflect(TypeBuilder<FixedJoint>&) {}

}  // namespace engine
