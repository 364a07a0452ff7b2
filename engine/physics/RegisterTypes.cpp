// The component types of engine/physics/, added to the registry when a program starts (the module
// order is in docs/architecture.md). A new component of this folder: RIDGERUN_DEFINE_COMPONENT
// in its .cpp, its header below, and one line in RegisterTypes.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Reflect.h"

namespace engine::physics {

void RegisterTypes(engine::TypeRegistry& types) {
  types.Add<BoxCollider>();
  types.Add<CapsuleCollider>();
  types.Add<Collider>();
  types.Add<ConfigurableJoint>();
  types.Add<FixedJoint>();
  types.Add<HingeJoint>();
  types.Add<Joint>();
  types.Add<MeshCollider>();
  types.Add<Rigidbody>();
  types.Add<SphereCollider>();
}

}  // namespace engine::physics
