// Missions of the shared kernel sets, as packages for the tests: NEAR at
// Eros and Hayabusa at Itokawa, with real shapes read in place.
#pragma once

#include <string>
#include <vector>

namespace scene_test {

struct instrumentSpec {
  const char* frame;
  const char* name;
  int width, height;
  double ifov;
  const char* boresight;
  const char* up;
  const char* right;
};

struct missionSpec {
  const char* set;
  const char* shape;  // relative to tests/data
  const char* body;
  const char* bodyFrame;
  const char* spacecraft;
  const char* spacecraftFrame;
  std::vector<instrumentSpec> instruments;
  double et;         // a reference epoch inside the kernels' coverage
  const char* time;  // the same epoch as a time text
};

extern const missionSpec kNear;
extern const missionSpec kHayabusa;

struct extraObject {
  const char* shape;
  const char* body;
  const char* frame;
};

// The mission package text of m with the given meta-kernel path and further
// objects after the body.
std::string missionJson(const missionSpec& m, const std::string& metaKernel,
                        const std::vector<extraObject>& more = {});

}  // namespace scene_test
