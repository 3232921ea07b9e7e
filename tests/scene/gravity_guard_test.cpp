// While the surface gravity is computed nothing may replace the shapes it
// reads: a mission load is refused with a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/gravity.h"
#include "scene/mission_load.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"

namespace {

std::vector<std::string> said;
void record(const char* text) { said.push_back(text); }

TEST(GravityGuard, MissionLoadIsRefusedWhileGravityRuns) {
  sceneDialogs saved = _sceneDialogs;
  _sceneDialogs.alert = record;
  said.clear();
  int objects = _nbMissionObjects;
  {
    gravityRunMark running;
    testing::internal::CaptureStdout();
    loadMissionPackage("missions/none/none.json");
    testing::internal::GetCapturedStdout();
  }
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], gravityBusyMessage);
  EXPECT_EQ(_nbMissionObjects, objects);
  // Once it has ended, the load goes ahead (and here finds no file).
  testing::internal::CaptureStdout();
  loadMissionPackage("missions/none/none.json");
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[1].find("Cannot open the mission package"), std::string::npos);
  _sceneDialogs = saved;
}

}  // namespace
