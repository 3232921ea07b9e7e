// Camera-view render; see camera_render.h.
#include "scene/camera_render.h"

#include <atomic>
#include <thread>
#include <vector>

#include "geometry/facet_bvh.h"

vect renderPixelRay(const CameraRenderInput& in, int row, int column) {
  float a = (float)((in.imHeight * 0.5 - row) * in.IFOV);
  float b = (float)((column - in.imWidth * 0.5) * in.IFOV);
  a = (float)((double)a * 180 / 3.141592);
  b = (float)((double)b * 180 / 3.141592);
  vect ray = rotateVecAxis(in.camBoresight, in.camRight, a);
  ray = rotateVecAxis(ray, in.camUp, b);
  return rotateVec(ray, in.cameraToBody);
}

void renderCameraImage(const CameraRenderInput& in, const FacetBvh& bvh, const vect* normals,
                       float* image) {
  if (in.imWidth <= 0 || in.imHeight <= 0) return;
  auto renderRow = [&](int row) {
    float* out = image + (size_t)row * (size_t)in.imWidth;
    for (int column = 0; column < in.imWidth; ++column) {
      vect ray = renderPixelRay(in, row, column);
      int f = bvh.nearestHit(in.origin, ray, nullptr);
      out[column] = f >= 0 ? dot(normals[f], in.sun) : 0.0f;
    }
  };
  // Rows are independent: threads take them in turn.
  std::atomic<int> next{0};
  auto work = [&]() {
    for (int row; (row = next.fetch_add(1)) < in.imHeight;) renderRow(row);
  };
  unsigned threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  if (threads > 8) threads = 8;
  if (threads > (unsigned)in.imHeight) threads = (unsigned)in.imHeight;
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}
