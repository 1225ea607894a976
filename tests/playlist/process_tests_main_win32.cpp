// The tests that start this program again as a child (child_process_win32.h):
// a child runs its mode, anything else runs the tests.
#include <gtest/gtest.h>

#include "tests/playlist/child_process_win32.h"

int main(int argc, char** argv) {
  if (const auto code = ravelko::testing::runChildModeIfAsked()) return *code;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
