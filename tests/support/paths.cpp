#include "support/paths.h"

#include <sys/stat.h>

namespace mt_test {

std::string sourceDir() { return MT_SOURCE_DIR; }
std::string binaryDir() { return MT_BINARY_DIR; }
std::string programPath() { return MT_PROGRAM_PATH; }

std::string sharedDir() {
  std::string dir = sourceDir() + "/../shared";
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  return dir;
}

std::string sharedPath(const std::string& rel) {
  std::string dir = sharedDir();
  return dir.empty() ? "" : dir + "/" + rel;
}

}  // namespace mt_test
