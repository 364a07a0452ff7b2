#pragma once
// Component types that only tests define. In the test's .cpp, instead of
// RIDGERUN_DEFINE_COMPONENT:
//
//   RIDGERUN_TEST_COMPONENT(Probe)
//
// The test main (TestMain.cpp) registers these after the types of the modules the program
// links, as a program's start-up would.

namespace ridgerun::test {

/// Keeps `registerType` for RegisterTestTypes; returns true (for a namespace-scope constant).
bool AddTestRegistration(void (*registerType)());

/// Runs every kept registration once, in the order they were kept.
void RegisterTestTypes();

}  // namespace ridgerun::test

#define RIDGERUN_TEST_COMPONENT(Type)                                                              \
  RIDGERUN_DEFINE_COMPONENT(Type)                                                                  \
  namespace {                                                                                      \
  [[maybe_unused]] const bool kTestType_##Type =                                                   \
      ::ridgerun::test::AddTestRegistration([] { ::engine::TypeRegistry::Global().Add<Type>(); }); \
  }
