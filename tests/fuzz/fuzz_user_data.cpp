// A user data file (markers, facet and geographic lines) applied to a
// sphere of 320 facets.
#include <cstdlib>

#include "app/user_data.h"
#include "fuzz_support.h"
#include "scene/scene_hooks.h"
#include "support/test_shapes.h"

// The static sphere is built once per process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mt_fuzz::setUp();
  static mt_test::testShape sphere = mt_test::icosphere(2, 1.0f);
  static bool bound = false;
  // The binding and the silent alert hook are set only on the first run.
  if (!bound) {
    sphere.rebind();
    _sceneDialogs.alert = [](const char*) {};
    bound = true;
  }
  const std::string path = mt_fuzz::writeInput(data, size, "data.txt");
  // Marker outputs start empty; applyUserData may fill positions, labels and count, and may narrow
  // or widen low and high.
  vect* positions = nullptr;
  char** labels = nullptr;
  int count = 0;
  float low = 0, high = 1;
  userDataSummary summary;
  applyUserData(path.c_str(), &sphere.shape, markerList{&positions, &labels, &count}, 8, &low, &high,
                &summary);
  // Each label and both arrays are freed with std::free after every run, so memory does not grow
  // across inputs.
  for (int i = 0; i < count; i++) std::free(labels[i]);
  std::free(labels);
  std::free(positions);
  return 0;
}
