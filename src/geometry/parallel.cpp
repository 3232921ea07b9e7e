/*
 * Computes the loop thread count once, on first use, and caches it.
 */
#include "geometry/parallel.h"

int workerCount() {
  static const int count = [] {
    unsigned hw = std::thread::hardware_concurrency();
    if (hw == 0) hw = 1;
    return (int)std::min(hw, 8u);
  }();
  return count;
}
