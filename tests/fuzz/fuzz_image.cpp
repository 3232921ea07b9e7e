// An image file as the draping and the global map read it: its header's size
// first, then, for a small declared size, the toolkit's decoding and the
// conversion to texture pixels.
#include "fuzz_support.h"
#include "scene/image_draping.h"
#include "scene/image_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mt_fuzz::setUp();
  long long width = 0, height = 0;
  std::string why;
  const imageHeader found = imageHeaderSize(data, size, &width, &height, &why);
  // Decoding a large declared size only measures the decoders' allocation.
  if (found != imageHeader::Size || width > 256 || height > 256) return 0;
  const std::string path = mt_fuzz::writeInput(data, size, "input.img");
  textureImage image;
  loadDrapeImage(path.c_str(), &image, nullptr, &why);
  return 0;
}
