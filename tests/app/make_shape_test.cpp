// The shape that tools/make_shape generates for a working directory without
// real data is read by the program's own shape loader as a closed body.
#include <gtest/gtest.h>

#include <string>

#include "geometry/shapes.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

TEST(MakeShape, GivesAClosedOutwardTwoLobedBodyTheLoaderReads) {
  mt_test::tempDir t("make-shape");
  std::string tool = mt_test::binaryDir() + "/tools/make_shape";
  std::string path = t / "nucleus.obj";
  mt_test::toolResult r =
      mt_test::runTool({tool, path, "3"}, mt_test::environmentWith("DISPLAY", nullptr), 60);
  ASSERT_EQ(r.status, 0) << "cannot run " << tool;

  testing::internal::CaptureStdout();
  shapeModel s = loadShape(path.c_str());
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(isShapeLoaded(s));
  EXPECT_EQ(s.nbFacets, 20 * 64);
  EXPECT_EQ(s.nbVertices, 10 * 64 + 2);
  // Closed: every facet has three neighbours. Outward: positive volume.
  int open = 0;
  for (int i = 0; i < s.nbFacets; ++i)
    for (int k = 0; k < 3; ++k) open += s.facetArray[i]->neighbours[k] < 0;
  EXPECT_EQ(open, 0);
  EXPECT_GT(s.totalVolume, 0.0f);
  // Two lobes 2 km from the centre along X, a neck of 1.2 km.
  EXPECT_NEAR(s.maxX, 2.0f, 0.1f);
  EXPECT_NEAR(s.minX, -2.0f, 0.1f);
  EXPECT_NEAR(s.maxZ, 1.2f, 0.1f);
  freeShape(&s);
}

TEST(MakeShape, RefusesBadArguments) {
  mt_test::tempDir t("make-shape");
  std::string tool = mt_test::binaryDir() + "/tools/make_shape";
  auto env = mt_test::environmentWith("DISPLAY", nullptr);
  EXPECT_EQ(mt_test::runTool({tool}, env, 60).status, 1);
  EXPECT_EQ(mt_test::runTool({tool, t / "a.obj", "8"}, env, 60).status, 1);
  EXPECT_EQ(mt_test::runTool({tool, t / "a.obj", "2x"}, env, 60).status, 1);
  EXPECT_EQ(mt_test::runTool({tool, t / "no/dir/a.obj"}, env, 60).status, 1);
}

}  // namespace
