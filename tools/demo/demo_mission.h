// The demo mission as a whole: writes, under the current working directory,
// the mission package <kPackageFile> with everything it names:
//   missions/Demo_Comet/shapes/demo_comet.obj, demo_moonlet.obj
//   missions/Demo_Comet/kernels/...          (demo_kernels.h)
//   missions/Demo_Comet/images/demo_comet_map.png       global map
//   missions/Demo_Comet/images/NAC_..., WAC_...png      camera images
//   missions/Demo_Comet/demo_comet_data.txt             user data
//   missions/Demo_Comet/demo_sequence.json              observation sequence
// Deterministic: the same files, byte for byte, at every run.
#pragma once

#include <string>

namespace demo {

constexpr const char* kUserDataFile = "missions/Demo_Comet/demo_comet_data.txt";
constexpr const char* kSequenceFile = "missions/Demo_Comet/demo_sequence.json";
constexpr const char* kGlobalMapFile = "missions/Demo_Comet/images/demo_comet_map.png";
constexpr const char* kCometShapeFile = "missions/Demo_Comet/shapes/demo_comet.obj";
constexpr const char* kMoonletShapeFile = "missions/Demo_Comet/shapes/demo_moonlet.obj";

// The sequence's entries: camera display name, time, draped image ("" for
// none).
struct SequenceEntry {
  const char* camera;
  const char* time;
  const char* texture;
};
extern const SequenceEntry kSequence[];
extern const int kSequenceCount;

// Writes the whole mission; false with *error set (files written before the
// failure stay).
bool generateDemoMission(std::string* error);

}  // namespace demo
