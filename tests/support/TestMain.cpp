// The main of every test program: the types of the modules it links first, in the module order
// (as the game registers them), then the program's own test components.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TestTypes.h"

namespace ridgerun {
void RegisterLinkedTypes();
}

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  ridgerun::RegisterLinkedTypes();
  ridgerun::test::RegisterTestTypes();
  return RUN_ALL_TESTS();
}
