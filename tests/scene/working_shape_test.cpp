// The working shape is taken afresh from one object's record in one place;
// an index that is not an object of the mission leaves it as it was.
#include <gtest/gtest.h>

#include "scene/scene_globals.h"
#include "support/scene_fixtures.h"

namespace {

TEST(RefreshWorkingShape, CopiesTheRecordOfAnObjectOfTheMissionOnly) {
  scene_test::resetScene();
  _nbMissionObjects = 2;
  _missionObjects[0].shape.nbFacets = 10;
  _missionObjects[1].shape.nbFacets = 20;
  _missionObjects[2].shape.nbFacets = 30;  // beyond the mission's objects
  struct refreshCase {
    int object;
    int facets;  // of the working shape afterwards, which starts with 5
  } cases[] = {{0, 10}, {1, 20}, {2, 5}, {-1, 5}};
  for (const refreshCase& c : cases) {
    _shape.nbFacets = 5;
    refreshWorkingShape(c.object);
    EXPECT_EQ(_shape.nbFacets, c.facets) << c.object;
  }
  _shape.nbFacets = 5;
  refreshWorkingShape();  // object 0
  EXPECT_EQ(_shape.nbFacets, 10);
  _nbMissionObjects = 0;
  refreshWorkingShape();
  EXPECT_EQ(_shape.nbFacets, 10);
  scene_test::resetScene();
}

}  // namespace
