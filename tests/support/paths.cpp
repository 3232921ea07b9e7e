/*
 * Returns paths built from compile-time string macros, with test data under tests/data of the
 * source tree.
 */
#include "support/paths.h"

namespace mt_test {

std::string sourceDir() { return MT_SOURCE_DIR; }
std::string binaryDir() { return MT_BINARY_DIR; }
std::string programPath() { return MT_PROGRAM_PATH; }

std::string dataDir() { return sourceDir() + "/tests/data"; }

std::string dataPath(const std::string& rel) {
  // Example: "data/kernels/k" gives dataDir() + "/kernels/k", while "shapes/x" gives dataDir() +
  // "/shapes/x".
  static const std::string kReferencePrefix = "data/";
  if (rel.compare(0, kReferencePrefix.size(), kReferencePrefix) == 0)
    return dataDir() + "/" + rel.substr(kReferencePrefix.size());
  return dataDir() + "/" + rel;
}

}  // namespace mt_test
