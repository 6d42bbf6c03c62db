// The main of every GoogleTest program of the project. GoogleTest's own main
// ends a run whose tests passed or were skipped with 0, so ctest would count
// a skipped test as passed; this one ends such a run with skipReturnCode,
// which tessel_add_test declares as ctest's skip code. A failure still ends
// the run with GoogleTest's failure code, so a skip never hides one.
//
// Nothing is skipped silently: a test skipped without an entry in
// tests/allowed-skips.txt fails the program, and so does a run whose filter
// selects no test at all (a mistyped filter would otherwise pass).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef TESSEL_TEST_SKIP_RETURN_CODE
#error "tests/CMakeLists.txt defines the skip code"
#endif
#ifndef TESSEL_ALLOWED_SKIPS
#error "tests/CMakeLists.txt names the allow-list of skips"
#endif

namespace {

// The test names of the allow-list: the first word of each line that is
// neither empty nor a comment; false when the file cannot be read.
bool readAllowedSkips(std::set<std::string>& names) {
  std::ifstream in(TESSEL_ALLOWED_SKIPS);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    if (words >> name && name[0] != '#') names.insert(name);
  }
  return true;
}

// "Suite.Name" of every test that ran and was skipped.
std::vector<std::string> skippedTests(const ::testing::UnitTest& unit) {
  std::vector<std::string> skipped;
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const ::testing::TestInfo& test = *suite.GetTestInfo(t);
      if (test.should_run() && test.result()->Skipped())
        skipped.push_back(std::string(suite.name()) + "." + test.name());
    }
  }
  return skipped;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result != 0) return result;
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  if (GTEST_FLAG_GET(list_tests)) return 0;
  if (unit.test_to_run_count() == 0) {
    std::fprintf(stderr, "FAILED: the filter \"%s\" selects no test\n", GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  const std::vector<std::string> skipped = skippedTests(unit);
  if (skipped.empty()) return 0;
  std::set<std::string> allowed;
  if (!readAllowedSkips(allowed)) {
    std::fprintf(stderr, "FAILED: tests were skipped and the allow-list %s cannot be read\n", TESSEL_ALLOWED_SKIPS);
    return 1;
  }
  int unexpected = 0;
  for (const std::string& name : skipped) {
    if (allowed.count(name)) continue;
    std::fprintf(stderr, "FAILED: %s was skipped and tests/allowed-skips.txt does not allow it\n", name.c_str());
    ++unexpected;
  }
  return unexpected ? 1 : TESSEL_TEST_SKIP_RETURN_CODE;
}
