/*
 * Checks that a type registry refuses a second type under a name it already holds, and that the
 * program's own registry is filled before the tests run. The two Twin classes share a short name
 * but not a namespace, and defining them registers neither.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

// Two component types of the same name in different namespaces, as two modules might write them.
namespace first {
class Twin : public engine::Behaviour {
  RIDGERUN_COMPONENT(Twin, engine::Behaviour)
};
RIDGERUN_DEFINE_COMPONENT(Twin)
}  // namespace first

namespace second {
class Twin : public engine::Behaviour {
  RIDGERUN_COMPONENT(Twin, engine::Behaviour)
};
RIDGERUN_DEFINE_COMPONENT(Twin)
}  // namespace second

namespace engine {
namespace {

TEST(TypeRegistry, ANameRegisteredTwiceIsAnErrorNamingBothTypesAndModules) {
  TypeRegistry types;
  // The module name applies to the types added after it, so each Twin is recorded under a
  // different module.
  types.SetModule("game_course");
  types.Add<first::Twin>();
  types.SetModule("game_ads");
  try {
    types.Add<second::Twin>();
    // FAIL leaves the test function, so the checks after the catch run only when the second Add
    // threw.
    FAIL() << "the second Twin was accepted";
  } catch (const std::logic_error& e) {
    const std::string message = e.what();
    for (const char* part : {"\"Twin\"", "first::Twin", "game_course", "second::Twin", "game_ads"})
      EXPECT_NE(message.find(part), std::string::npos) << part << " missing from: " << message;
  }
  // The first registration stands.
  EXPECT_EQ(types.Get("Twin"), &first::Twin::StaticType());
  EXPECT_EQ(types.Types().size(), 1u);
}

TEST(TypeRegistry, TheProgramRegistersItsModulesTypesBeforeTheTestsRun) {
  EXPECT_EQ(TypeRegistry::Find("Transform"), &Transform::StaticType());
  EXPECT_EQ(TypeRegistry::Find("Behaviour"), &Behaviour::StaticType());
  EXPECT_EQ(TypeRegistry::Find("Twin"), nullptr) << "types are registered explicitly, never by being linked";
}

}  // namespace
}  // namespace engine
