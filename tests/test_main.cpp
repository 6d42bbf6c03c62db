// The main of every GoogleTest program of the project. GoogleTest's own main
// ends a run whose tests passed or were skipped with 0, so ctest would count
// a skipped test as passed; this one ends such a run with skipReturnCode,
// which tessel_add_test declares as ctest's skip code. A failure still ends
// the run with GoogleTest's failure code, so a skip never hides one.
#include <gtest/gtest.h>

#ifndef TESSEL_TEST_SKIP_RETURN_CODE
#error "tests/CMakeLists.txt defines the skip code"
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result != 0) return result;
  return ::testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? TESSEL_TEST_SKIP_RETURN_CODE : 0;
}
