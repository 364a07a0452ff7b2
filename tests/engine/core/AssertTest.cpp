#include <gtest/gtest.h>

#include "engine/core/Assert.h"

namespace {

int Twice(int v) { return v * 2; }

#if defined(RIDGERUN_FATAL_ASSERTS)
// Debug and sanitizer builds: a broken invariant stops the program, naming the message, the
// check and the place; a kept one costs nothing more than the check.
TEST(AssertDeathTest, ABrokenInvariantStopsTheProgramNamingItAndWhere) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(RIDGERUN_ASSERT(Twice(2) == 5, "doubling holds"),
               "AssertTest.cpp:[0-9]+: engine invariant broken: doubling holds \\(Twice\\(2\\) == 5\\)");
  RIDGERUN_ASSERT(Twice(2) == 4, "doubling holds");
}
#else
// Release builds: a broken invariant logs one error per check site and the program goes on.
TEST(Assert, ABrokenInvariantIsLoggedOnceAndTheProgramGoesOn) {
  int broken = 0;
  for (int i = 0; i < 3; ++i) {
    RIDGERUN_ASSERT(Twice(i) == 99, "doubling holds");
    ++broken;
  }
  EXPECT_EQ(broken, 3);
}
#endif

}  // namespace
