// loadShape on a file of the format given by MT_FUZZ_SHAPE_EXT (one target
// per reader: ".shape", ".ver", ".shb", ".ply", ".obj").
#include "fuzz_support.h"
#include "geometry/shapes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mt_fuzz::setUp();
  const std::string path = mt_fuzz::writeInput(data, size, std::string("input") + MT_FUZZ_SHAPE_EXT);
  std::string error;
  shapeModel s = loadShape(path.c_str(), &error);
  freeShape(&s);
  return 0;
}
