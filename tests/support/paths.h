// Where the tests find the repository, the build and the real data they read.
#pragma once
#include <string>

namespace mt_test {

// Absolute path of the repository root.
std::string sourceDir();
// Absolute path of the build tree.
std::string binaryDir();
// Path of the built program.
std::string programPath();
// tests/data of the repository: real kernels, shape models and the toolkit's
// reference values (each set with its README).
std::string dataDir();
// dataDir() + "/" + rel. The reference files name their kernel sets
// "data/kernels/<set>"; that leading "data/" is dropped. A missing file is the
// caller's failure to report: tests never skip on it.
std::string dataPath(const std::string& rel);

}  // namespace mt_test
