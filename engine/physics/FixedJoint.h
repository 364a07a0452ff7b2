#pragma once
// A joint that holds its body rigidly to the connected body in their rest pose.

#include "engine/physics/Joint.h"

namespace engine {

class FixedJoint final : public Joint {
  RIDGERUN_COMPONENT(FixedJoint, Joint)

public:
  FixedJoint() = default;
  JointKind Kind() const override { return JointKind::Fixed; }
  // Content fields: those of Joint; none of its own.
};

}  // namespace engine
