// Where the tests find the repository, the build and the shared real data.
#pragma once
#include <string>

namespace mt_test {

// Absolute path of the repository root.
std::string sourceDir();
// Absolute path of the build tree.
std::string binaryDir();
// Path of the built program.
std::string programPath();
// ../shared beside the repository root, or "" when it is absent.
std::string sharedDir();
// sharedDir() + "/" + rel, or "" when ../shared is absent.
std::string sharedPath(const std::string& rel);

}  // namespace mt_test

// Skips the current test with a clear message when ../shared is absent.
#define MT_REQUIRE_SHARED()                                                    \
  do {                                                                         \
    if (mt_test::sharedDir().empty())                                          \
      GTEST_SKIP() << "../shared (real kernels and shapes) is absent beside "  \
                      "the repository; skipping a test that reads it";         \
  } while (0)
