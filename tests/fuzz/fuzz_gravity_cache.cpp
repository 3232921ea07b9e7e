// A gravity cache file read for a shape of as many facets as the input has
// lines (so that well-formed inputs are read to the end).
#include <algorithm>
#include <string>
#include <vector>

#include "app/gravity_cache.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mt_fuzz::setUp();
  const std::string path = mt_fuzz::writeInput(data, size, "gravity.dat");
  const int facets = std::max(1, std::min<int>(100000, int(std::count(data, data + size, '\n'))));
  std::vector<vect> dirs(static_cast<size_t>(facets));
  std::vector<float> mags(static_cast<size_t>(facets));
  std::string why;
  readGravityFile(path.c_str(), facets, dirs.data(), mags.data(), &why);
  return 0;
}
