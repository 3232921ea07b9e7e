// The demo mission that tools/make_demo writes: its kernels read back
// through our toolkit give the motions and attitudes the generator put in,
// they are laid out as the toolkit's own files, the names and ID codes stay
// clear of the built-in body table, the shapes are closed bodies of the
// announced size, and two runs write the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "demo/demo_kernels.h"
#include "demo/demo_mission.h"
#include "demo/demo_model.h"
#include "generated_demo.h"
#include "geometry/shapes.h"
#include "spice/bodies.h"
#include "spice/daf.h"
#include "spice/spice.h"
#include "spice/toolkit_state.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/write_limit.h"
#include "support/temp_dir.h"

namespace {

const char* const kFiles[] = {
    demo::kPackageFile, demo::kUserDataFile, demo::kSequenceFile, demo::kGlobalMapFile, demo::kCometShapeFile,
    demo::kMoonletShapeFile, "missions/Demo_Comet/images/NAC_2031-06-14T05-00-00.png",
    "missions/Demo_Comet/images/WAC_2031-06-14T05-30-00.png", "missions/Demo_Comet/kernels/demo_comet.tls",
    "missions/Demo_Comet/kernels/demo_comet.tpc", "missions/Demo_Comet/kernels/demo_comet.tf",
    "missions/Demo_Comet/kernels/demo_probe.tsc", "missions/Demo_Comet/kernels/demo_comet.bsp",
    "missions/Demo_Comet/kernels/demo_probe.bc", demo::kMetaKernel};

using demo_test::makeDemo;

// One generated mission for the whole suite, its meta-kernel loaded.
class DemoMission : public demo_test::GeneratedDemo {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(enterDemo());
    furnsh_c(demo::kMetaKernel);
    ASSERT_FALSE(failed_c()) << spice_test::longMessage();
    str2et_c(demo::kDefaultTime, &epochs_.reference);
    str2et_c(demo::kCoverageStart, &epochs_.start);
    str2et_c(demo::kCoverageEnd, &epochs_.end);
    ASSERT_FALSE(failed_c()) << spice_test::longMessage();
  }
  void TearDown() override {
    unload_c(demo::kMetaKernel);
    reset_c();
    leaveDemo();
  }

  // Times on and between the sampling grids over the whole coverage.
  std::vector<double> times(double step) const {
    std::vector<double> t;
    for (double et = epochs_.start; et <= epochs_.end; et += step) t.push_back(et);
    t.push_back(epochs_.end);
    return t;
  }

  demo::Epochs epochs_;
};

void expectPosition(const char* target, const char* observer, double et, const std::array<double, 6>& want,
                    double tolerance) {
  double p[3], lt;
  spkpos_c(target, et, "J2000", "NONE", observer, p, &lt);
  ASSERT_FALSE(failed_c()) << spice_test::longMessage();
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], want[static_cast<size_t>(k)], tolerance) << target << " at " << et;
}

void expectRotation(const char* from, const char* to, double et, const demo::Mat& want, double tolerance) {
  double r[3][3];
  pxform_c(from, to, et, r);
  ASSERT_FALSE(failed_c()) << spice_test::longMessage();
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(r[i / 3][i % 3], want[static_cast<size_t>(i)], tolerance) << from << " -> " << to << " at " << et;
}

TEST_F(DemoMission, TrajectoriesReadBackAtTheirStatesAndBetweenThem) {
  // At the recorded states the interpolation gives them back to rounding;
  // between them (steps of 7 and 13 minutes hit every phase) to well under
  // a metre.
  for (double et : times(demo::kProbeStep)) expectPosition("DEMO_PROBE", "DEMO_COMET", et,
                                                           demo::probeFromComet(epochs_, et), 1e-9);
  for (double et : times(demo::kCometStep))
    expectPosition("DEMO_COMET", "SUN", et, demo::cometFromSun(epochs_, et), 1e-5);
  for (double et : times(420.0)) expectPosition("DEMO_PROBE", "DEMO_COMET", et, demo::probeFromComet(epochs_, et), 1e-4);
  for (double et : times(780.0)) {
    expectPosition("DEMO_MOONLET", "DEMO_COMET", et, demo::moonletFromComet(epochs_, et), 1e-4);
    expectPosition("DEMO_COMET", "SUN", et, demo::cometFromSun(epochs_, et), 1e-3);
  }
}

TEST_F(DemoMission, RotationsReadBack) {
  for (double et : times(demo::kPointingStep * 21 + 0.5)) {
    // The probe's attitude (C-kernel, linear between instances 20 s apart:
    // within a microradian, a thirtieth of a narrow camera pixel), the
    // bodies' spins (text PCK).
    expectRotation("J2000", "DEMO_PROBE_SPACECRAFT", et, demo::j2000ToProbe(epochs_, et), 1e-6);
    expectRotation("J2000", "DEMO_COMET_FIXED", et,
                   demo::j2000ToBodyFixed(demo::kPoleRa, demo::kPoleDec, demo::cometW(et)), 1e-9);
    expectRotation("J2000", "DEMO_MOONLET_FIXED", et,
                   demo::j2000ToBodyFixed(demo::kPoleRa, demo::kPoleDec, demo::moonletW(et)), 1e-9);
  }
  // At the pointing instances: the recorded attitude to rounding.
  for (double et : times(demo::kPointingStep * 291))
    expectRotation("J2000", "DEMO_PROBE_SPACECRAFT", et, demo::j2000ToProbe(epochs_, et), 1e-14);
  expectRotation("DEMO_PROBE_NAC", "DEMO_PROBE_SPACECRAFT", epochs_.reference, demo::nacToProbe(), 1e-15);
  expectRotation("DEMO_PROBE_WAC", "DEMO_PROBE_SPACECRAFT", epochs_.reference, demo::wacToProbe(), 1e-15);
}

TEST_F(DemoMission, ProbeStaysTwentyToFiftyKmAwayAndTheNarrowCameraLooksAtTheComet) {
  double nearest = 1e9, farthest = 0;
  for (double et : times(600.0)) {
    double p[3], lt, r[3][3];
    spkpos_c("DEMO_COMET", et, "DEMO_PROBE_NAC", "NONE", "DEMO_PROBE", p, &lt);
    ASSERT_FALSE(failed_c()) << spice_test::longMessage();
    const double d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    nearest = std::min(nearest, d);
    farthest = std::max(farthest, d);
    // The comet's centre within 0.5 km of the boresight (+Z): the scan.
    EXPECT_GT(p[2], 0);
    EXPECT_LT(std::hypot(p[0], p[1]), 0.5) << et;
    pxform_c("DEMO_PROBE_WAC", "DEMO_COMET_FIXED", et, r);
    ASSERT_FALSE(failed_c()) << spice_test::longMessage();
  }
  EXPECT_NEAR(nearest, 20.0, 0.1);
  EXPECT_NEAR(farthest, 50.0, 0.1);
}

TEST_F(DemoMission, KernelsHaveTheToolkitsLayout) {
  struct Case {
    const char* file;
    const char* idWord;
    int nd, ni;
    std::vector<int> types;  // ic[3] of SPK segments, ic[2] of CK segments
  };
  const Case cases[] = {{"missions/Demo_Comet/kernels/demo_comet.bsp", "DAF/SPK", 2, 6, {9, 9, 13}},
                        {"missions/Demo_Comet/kernels/demo_probe.bc", "DAF/CK", 2, 6, {3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    spice::DafError err;
    auto daf = spice::DafFile::open(c.file, &err);
    ASSERT_TRUE(daf) << err.longMsg;
    EXPECT_EQ(daf->idWord(), c.idWord);
    EXPECT_FALSE(daf->bigEndian());
    EXPECT_EQ(daf->nd(), c.nd);
    EXPECT_EQ(daf->ni(), c.ni);
    ASSERT_EQ(daf->segments().size(), c.types.size());
    for (size_t i = 0; i < c.types.size(); ++i)
      EXPECT_EQ(daf->segments()[i].ic[std::string(c.idWord) == "DAF/SPK" ? 3 : 2], c.types[i]);
    // The file record: "LTL-IEEE" at byte 88, the FTP validation string.
    bool ok = false;
    const std::string bytes = mt_test::readWholeFile(c.file, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(bytes.size() % 1024, 0u);
    EXPECT_EQ(bytes.substr(88, 8), "LTL-IEEE");
    EXPECT_NE(bytes.substr(0, 1024).find("FTPSTR:"), std::string::npos);
  }
  // Text kernels: the kind on the first line, data between \begindata and
  // \begintext, lines under 80 characters.
  for (const char* f : {"demo_comet.tls", "demo_comet.tpc", "demo_comet.tf", "demo_probe.tsc", "demo_comet.tm"}) {
    SCOPED_TRACE(f);
    const std::string text = mt_test::readWholeFile(std::string(demo::kKernelDir) + "/" + f);
    EXPECT_EQ(text.rfind("KPL/", 0), 0u);
    EXPECT_NE(text.find("\n\\begindata\n"), std::string::npos);
    EXPECT_NE(text.find("\n\\begintext\n"), std::string::npos);
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
      EXPECT_LT(end - start, 80u) << text.substr(start, end - start);
  }
}

TEST_F(DemoMission, NamesAndCodesAreNotTheToolkitsOwn) {
  const std::pair<int, const char*> ours[] = {{demo::kCometId, demo::kCometName},
                                              {demo::kMoonletId, demo::kMoonletName},
                                              {demo::kProbeId, demo::kProbeName}};
  for (const auto& o : ours) {
    for (int i = 0; i < spice::kBuiltinBodyCount; ++i) {
      EXPECT_NE(spice::kBuiltinBodies[i].code, o.first) << spice::kBuiltinBodies[i].name;
      EXPECT_NE(spice::normalizeBodyName(spice::kBuiltinBodies[i].name), o.second);
    }
    int code = 0;
    EXPECT_TRUE(spice::bodyNameToCode(o.second, code));
    EXPECT_EQ(code, o.first);
  }
}

TEST_F(DemoMission, ShapesAreClosedBodiesOfTheirSize) {
  struct Case {
    const char* file;
    int facets;
    float length;  // extent along X, km
  };
  for (const Case& c : {Case{demo::kCometShapeFile, 200000, 4.1f}, Case{demo::kMoonletShapeFile, 8000, 0.64f}}) {
    SCOPED_TRACE(c.file);
    testing::internal::CaptureStdout();
    shapeModel s = loadShape(c.file);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(isShapeLoaded(s));
    EXPECT_EQ(s.nbFacets, c.facets);
    EXPECT_EQ(s.nbVertices, c.facets / 2 + 2);
    int open = 0;
    for (int i = 0; i < s.nbFacets; ++i)
      for (int k = 0; k < 3; ++k) open += s.facetArray[i]->neighbours[k] < 0;
    EXPECT_EQ(open, 0);
    // Outward facets: the signed volume (centre . normal x area / 3) equals
    // the volume the loader counts with absolute values.
    double signedVolume = 0;
    for (int i = 0; i < s.nbFacets; ++i) {
      const vect& p = s.facetVertexArray[i];
      const vect& n = s.normArray[i];
      signedVolume += (p.x * n.x + p.y * n.y + p.z * n.z) * s.facetArray[i]->facetArea / 3.0;
    }
    EXPECT_NEAR(signedVolume, s.totalVolume, 1e-3 * s.totalVolume);
    EXPECT_NEAR(s.maxX - s.minX, c.length, 0.15f * c.length);
    freeShape(&s);
  }
}

TEST(DemoMissionGenerator, WritesTheSameBytesAtEveryRun) {
  mt_test::tempDir a("demo-a"), b("demo-b");
  ASSERT_EQ(makeDemo(a.path()).status, 0);
  ASSERT_EQ(makeDemo(b.path()).status, 0);
  for (const char* f : kFiles) {
    bool okA = false, okB = false;
    const std::string x = mt_test::readWholeFile(a / f, &okA), y = mt_test::readWholeFile(b / f, &okB);
    ASSERT_TRUE(okA && okB) << f;
    EXPECT_TRUE(x == y) << f << " differs between two runs";
  }
  // Bad arguments: a message and status 1.
  auto env = mt_test::environmentWith("DISPLAY", nullptr);
  EXPECT_EQ(mt_test::runTool({mt_test::binaryDir() + "/tools/make_demo", a / "no/such/dir"}, env, 60).status, 1);
  EXPECT_EQ(mt_test::runTool({mt_test::binaryDir() + "/tools/make_demo", "x", "y"}, env, 60).status, 1);
}

// Files that cannot be written whole (a write limit, as on a full disk): the
// generator fails, and every file it had written before stays whole, with no
// temporary file left beside it.
TEST(DemoMissionGenerator, AFailedWriteKeepsTheFilesWrittenBefore) {
  mt_test::tempDir a("demo-limit");
  ASSERT_EQ(makeDemo(a.path()).status, 0);
  std::vector<std::string> before;
  for (const char* f : kFiles) before.push_back(mt_test::readWholeFile(a / f));
  mt_test::toolResult limited;
  {
    mt_test::writeLimit limit(4096);
    limited = makeDemo(a.path());
  }
  EXPECT_NE(limited.status, 0);
  for (size_t i = 0; i < before.size(); i++)
    EXPECT_TRUE(mt_test::readWholeFile(a / kFiles[i]) == before[i]) << kFiles[i];
  for (const char* folder : {"missions/Demo_Comet", "missions/Demo_Comet/images",
                             "missions/Demo_Comet/kernels"})
    for (const std::string& name : mt_test::folderNames(a / folder))
      EXPECT_NE(name[0], '.') << folder << "/" << name;
}

}  // namespace
