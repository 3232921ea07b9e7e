// Helpers of the shape tests: temporary files and loading with the output
// captured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "geometry/shapes.h"
#include "shape_files.h"

namespace shape_test {

// A fresh path in the test's temporary directory.
inline std::string tempPath(const std::string& name) {
  return testing::TempDir() + "/mt_shape_" + std::to_string(getpid()) + "_" + name;
}

struct loaded {
  shapeModel shape;
  std::string output;  // what loadShape printed
  std::string error;
  loaded() = default;
  loaded(const loaded&) = delete;
  loaded& operator=(const loaded&) = delete;
  ~loaded() { freeShape(&shape); }
};

inline void load(const std::string& path, loaded* out) {
  testing::internal::CaptureStdout();
  out->shape = loadShape(path.c_str(), &out->error);
  out->output = testing::internal::GetCapturedStdout();
}

}  // namespace shape_test
