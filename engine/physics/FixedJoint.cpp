/*
 * Holds the component definition of FixedJoint; its behaviour comes from Joint.
 */
#include "engine/physics/FixedJoint.h"

namespace engine {

RIDGERUN_DEFINE_COMPONENT(FixedJoint)

}  // namespace engine
