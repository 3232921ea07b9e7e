// A mission package's text through its parser and checks.
#include "fuzz_support.h"
#include "scene/mission_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mt_fuzz::setUp();
  const std::string t = mt_fuzz::text(data, size);
  static missionPackage pkg;
  std::string error;
  parseMissionPackage(t.c_str(), &pkg, &error);
  return 0;
}
