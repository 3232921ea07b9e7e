// Camera-view render; see camera_render.h.
#include "scene/camera_render.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "geometry/facet_bvh.h"
#include "scene/shape_hierarchy.h"
#include "geometry/parallel.h"
#include "scene/camera.h"
#include "scene/fits.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"

vect renderPixelRay(const CameraRenderInput& in, int row, int column) {
  float a = (float)((in.imHeight * 0.5 - row) * in.IFOV);
  float b = (float)((column - in.imWidth * 0.5) * in.IFOV);
  a = (float)((double)a * 180 / 3.141592);
  b = (float)((double)b * 180 / 3.141592);
  vect ray = rotateVecAxis(in.camBoresight, in.camRight, a);
  ray = rotateVecAxis(ray, in.camUp, b);
  return rotateVec(ray, in.cameraToBody);
}

// The turn of each column as a matrix: rotateVecAxis turns a vector by a
// matrix built from the axis and the angle alone, so turning the three unit
// vectors gives that matrix's columns exactly (x * 1 + 0 + 0 is exact), and
// rotateVec with it gives rotateVecAxis's result bit for bit.
static void columnTurn(vect axis, float angle, float m[3][3]) {
  const vect unit[3] = {vectDefine(1, 0, 0), vectDefine(0, 1, 0), vectDefine(0, 0, 1)};
  for (int k = 0; k < 3; ++k) {
    vect c = rotateVecAxis(unit[k], axis, angle);
    m[0][k] = c.x;
    m[1][k] = c.y;
    m[2][k] = c.z;
  }
}

void renderCameraImage(const CameraRenderInput& in, const FacetBvh& bvh, const vect* normals,
                       float* image) {
  if (in.imWidth <= 0 || in.imHeight <= 0) return;
  // The angles as renderPixelRay takes them, the column turns once each.
  struct Turn { float m[3][3]; };
  std::vector<Turn> columns((size_t)in.imWidth);
  for (int column = 0; column < in.imWidth; ++column) {
    float b = (float)((column - in.imWidth * 0.5) * in.IFOV);
    b = (float)((double)b * 180 / 3.141592);
    columnTurn(in.camUp, b, columns[(size_t)column].m);
  }
  // Rows are independent: threads take them in turn.
  parallelPieces((size_t)in.imHeight, 1, [&](size_t, size_t begin, size_t end) {
    for (size_t row = begin; row < end; ++row) {
      float a = (float)((in.imHeight * 0.5 - (double)row) * in.IFOV);
      a = (float)((double)a * 180 / 3.141592);
      vect turned = rotateVecAxis(in.camBoresight, in.camRight, a);
      float* out = image + row * (size_t)in.imWidth;
      for (int column = 0; column < in.imWidth; ++column) {
        vect ray = rotateVec(rotateVec(turned, columns[(size_t)column].m), in.cameraToBody);
        int f = bvh.nearestHit(in.origin, ray, nullptr);
        out[column] = f >= 0 ? dot(normals[f], in.sun) : 0.0f;
      }
    }
  });
}

unsigned long renderHierarchyBuilds() { return shapeHierarchyBuilds(); }

bool renderToFITS(const char* name, std::string* error) {
  // The reason on the terminal and in *error.
  auto refuse = [error](const std::string& why) {
    trace("Error: %s", why.c_str());
    if (error) *error = why;
    return false;
  };
  if (!name || !*name) return refuse("no file name for the render");
  TrackBallCamera* instrument =
      _currentCamera >= 0 && _currentCamera < MAX_CAMERAS ? _cameras[_currentCamera] : nullptr;
  if (!_camera || !instrument) return refuse("no camera chosen for the render");
  std::string path = std::string(name) + ".fits";
  std::clock_t start = std::clock();

  CameraRenderInput in;
  in.imWidth = _camera->imWidth;
  in.imHeight = _camera->imHeight;
  in.IFOV = _camera->IFOV;
  in.camBoresight = instrument->camBoresight;
  in.camUp = instrument->camUp;
  in.camRight = instrument->camRight;
  std::memcpy(in.cameraToBody, _spiceK.cameraToBody, sizeof in.cameraToBody);
  in.origin = _Spacecraft;
  in.sun = _Sun;

  int width = in.imWidth > 0 ? in.imWidth : 0, height = in.imHeight > 0 ? in.imHeight : 0;
  std::unique_ptr<float[]> image(new (std::nothrow) float[(size_t)width * (size_t)height + 1]);
  if (!image)
    return refuse("not enough memory for a " + std::to_string(width) + " x " +
                  std::to_string(height) + " render");
  const size_t count = (size_t)width * (size_t)height;
  if (count > 0) {
    renderCameraImage(in, shapeHierarchy(_shape), _shape.normArray, image.get());
    // The view's bottom row first, each row from the view's left (see above).
    std::reverse(image.get(), image.get() + count);
  }
  std::string why;
  const bool written = fitswrite(path.c_str(), image.get(), height, width, &why);
  if (!written) refuse(why);
  std::printf("Time elapsed: %f\n", (double)(std::clock() - start) / CLOCKS_PER_SEC);
  return written;
}
