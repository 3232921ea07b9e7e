// The scene at a time on real missions: NEAR at Eros and Hayabusa at Itokawa,
// with the real kernels and shape models of tests/data read in place, checked
// against the original toolkit's values in tests/data/reference. Also the
// failure paths that need a toolkit: bad times, times outside the kernels,
// bad meta-kernels, and the menu's meta-kernel.
#include <FL/Fl_Widget.H>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MT_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MT_ADDRESS_SANITIZER 1
#endif
#ifdef MT_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "reference_values.h"
#include "scene/camera.h"
#include "scene/mission_load.h"
#include "scene/mission_package.h"
#include "scene/picking.h"
#include "scene/scene_at_time.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "scene/set_time.h"
#include "spice/kernels.h"
#include "spice/spice.h"
#include "support/headless_scene_hooks.h"
#include "support/paths.h"
#include "support/real_missions.h"
#include "support/scene_fixtures.h"
#include "support/temp_dir.h"
#include "support/write_limit.h"

namespace {

using scene_test::referencePxform;
using scene_test::referenceSpkpos;
using scene_test::extraObject;
using scene_test::kHayabusa;
using scene_test::kNear;
using scene_test::missionJson;
using scene_test::missionSpec;

// Row-major 3x3 helpers in double.
std::vector<double> transpose(const std::vector<double>& m) {
  if (m.size() != 9) return {};
  return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
}

std::vector<double> product(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != 9 || b.size() != 9) return {};
  std::vector<double> p(9, 0.0);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++)
      for (int k = 0; k < 3; k++) p[3 * r + c] += a[3 * r + k] * b[3 * k + c];
  return p;
}

void expectMatrix(const float got[3][3], const std::vector<double>& want, const char* what) {
  ASSERT_EQ(want.size(), 9u) << what << ": no reference";
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++)
      EXPECT_NEAR(got[r][c], want[3 * r + c], 1e-7) << what << " [" << r << "][" << c << "]";
}

// A float stored from a double: equal to the double rounded, within float
// rounding of the computation.
void expectStored(float got, double want, const char* what) {
  EXPECT_NEAR(got, want, std::fabs(want) * 3e-7 + 1e-12) << what;
}

void expectVect(vect got, const std::vector<double>& want, const char* what) {
  ASSERT_GE(want.size(), 3u) << what << ": no reference";
  expectStored(got.x, want[0], what);
  expectStored(got.y, want[1], what);
  expectStored(got.z, want[2], what);
}

class RealMission : public ::testing::Test {
 protected:
  scene_test::ScratchDir dir;
  scene_test::ScriptedDialogs dialogs;

  void SetUp() override { freshScene(); }
  // The scene of a fresh process, with the picked point's data not shown: a
  // new scene then keeps the boresight's surface distance it computed (the
  // picked point's data would replace it with the distance to that point).
  void freshScene() {
    scene_test::resetScene();
    _dispCoordinates = false;
  }
  void TearDown() override {
    if (failed_c()) reset_c();
    scene_test::releaseLoadedMission();
    scene_test::resetScene();
  }

  // Writes the mission's package and meta-kernel, loads it and makes its
  // first camera current, as start-up does.
  void load(const missionSpec& m, const std::vector<extraObject>& more = {},
            const std::vector<std::string>& extraKernels = {}) {
    std::string mk = scene_test::writeMetaKernel(dir, m.set, extraKernels);
    dir.write("missions/test/pkg.json", missionJson(m, mk, more));
    loadMissionPackage("missions/test/pkg.json");
    ASSERT_TRUE(dialogs.alerts.empty()) << dialogs.alerts[0];
    ASSERT_TRUE(_isMissionLoaded);
    ASSERT_TRUE(_isSpiceLoaded);
    _camera = _cameras[0];
  }

  int setTime(const char* text) {
    char buffer[256];
    snprintf(buffer, sizeof buffer, "%s", text);
    return spiceInit(buffer);
  }

  // Every value of the scene against the reference, for camera `cam`.
  void checkScene(const missionSpec& m, int cam) {
    const char* set = m.set;
    const char* camFrame = m.instruments[cam].frame;
    std::vector<double> sun = referenceSpkpos(set, "SUN", m.et, m.bodyFrame, m.body);
    std::vector<double> sc = referenceSpkpos(set, m.spacecraft, m.et, m.bodyFrame, m.body);
    ASSERT_EQ(sun.size(), 4u);
    ASSERT_EQ(sc.size(), 4u);

    double sunDist = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    double scDist = std::sqrt(sc[0] * sc[0] + sc[1] * sc[1] + sc[2] * sc[2]);
    expectStored(_spiceK.sunDist, sunDist, "sunDist");
    expectStored(_spiceK.scDist, scDist, "scDist");
    expectVect(_Sun, {sun[0] / sunDist, sun[1] / sunDist, sun[2] / sunDist}, "_Sun");
    expectVect(_spiceK.sunDir, {sun[0] / sunDist, sun[1] / sunDist, sun[2] / sunDist}, "sunDir");
    expectVect(_Spacecraft, sc, "_Spacecraft");
    expectVect(_spiceK.scDir, {sc[0] / scDist, sc[1] / scDist, sc[2] / scDist}, "scDir");
    expectVect(_camera->position, sc, "camera position");
    expectVect(_missionObjects[0].scPos, sc, "object 0 scPos");

    std::vector<double> camToBody = referencePxform(set, camFrame, m.bodyFrame, m.et);
    std::vector<double> camToSc = referencePxform(set, camFrame, m.spacecraftFrame, m.et);
    expectMatrix(_spiceK.cameraToBody, camToBody, "cameraToBody");
    expectMatrix(_spiceK.bodyToCamera, transpose(camToBody), "bodyToCamera");
    expectMatrix(_spiceK.scToCamera, transpose(camToSc), "scToCamera");
    expectMatrix(_missionObjects[0].toCamera, transpose(camToBody), "object 0 toCamera");

    // Object 0's centre from the spacecraft, in the camera frame: -R sc.
    std::vector<double> bodyToCam = transpose(camToBody), target(3);
    for (int r = 0; r < 3; r++)
      target[r] = -(bodyToCam[3 * r] * sc[0] + bodyToCam[3 * r + 1] * sc[1] +
                    bodyToCam[3 * r + 2] * sc[2]);
    for (int k = 0; k < 3; k++) {
      float got = k == 0 ? _spiceK.targetInCamera.x
                         : k == 1 ? _spiceK.targetInCamera.y : _spiceK.targetInCamera.z;
      EXPECT_NEAR(got, target[k], scDist * 1e-6) << "targetInCamera " << k;
    }

    // Camera vectors: the instrument's directions turned into the body frame.
    float c2b[3][3];
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) c2b[r][c] = (float)camToBody[3 * r + c];
    const TrackBallCamera* instrument = _cameras[cam];
    vect up = rotateVec(instrument->camUp, c2b);
    vect right = rotateVec(instrument->camRight, c2b);
    vect bore = vectMult(rotateVec(instrument->camBoresight, c2b), (float)scDist);
    for (auto [got, want, what] : {std::tuple<vect, vect, const char*>{_spiceK.camUp, up, "camUp"},
                                   {_spiceK.camRight, right, "camRight"},
                                   {_spiceK.boresight, bore, "boresight"}}) {
      EXPECT_NEAR(got.x, want.x, 1e-6 * (1 + std::fabs(want.x))) << what;
      EXPECT_NEAR(got.y, want.y, 1e-6 * (1 + std::fabs(want.y))) << what;
      EXPECT_NEAR(got.z, want.z, 1e-6 * (1 + std::fabs(want.z))) << what;
    }

    // The boresight's surface point, searched here facet by facet.
    vect origin = vectDefine((float)sc[0], (float)sc[1], (float)sc[2]);
    vect point = vectAdd(origin, bore);
    float dist = (float)scDist;
    int facetIndex = scene_test::plainNearestFacetHit(_shape, origin, bore, &point, &dist);
    EXPECT_NEAR(_spiceK.surfDist, dist, 1e-5 * dist);
    EXPECT_NEAR(_spiceK.aimPoint.x, point.x, 1e-4);
    EXPECT_NEAR(_spiceK.aimPoint.y, point.y, 1e-4);
    EXPECT_NEAR(_spiceK.aimPoint.z, point.z, 1e-4);
    lastFacet = facetIndex;

    EXPECT_TRUE(_timeSet);
    EXPECT_EQ(_zoom, 1.0f);
    EXPECT_FALSE(_camera->dragged);
  }
  int lastFacet = -1;
};

TEST_F(RealMission, NearAtErosThroughBothCameras) {
  // The second camera, on the spacecraft bus, looks at Eros's centre at the
  // reference epoch (its direction taken from the reference values).
  missionSpec m = kNear;
  std::vector<double> sc = referenceSpkpos(m.set, "NEAR", m.et, "EROS_FIXED", "EROS");
  std::vector<double> busToBody = referencePxform(m.set, "NEAR_SC_BUS", "EROS_FIXED", m.et);
  ASSERT_EQ(sc.size(), 4u);
  ASSERT_EQ(busToBody.size(), 9u);
  double d[3];
  for (int r = 0; r < 3; r++)
    d[r] = -(busToBody[r] * sc[0] + busToBody[3 + r] * sc[1] + busToBody[6 + r] * sc[2]);
  // Unit vectors, up across the boresight and right = boresight x up, as the
  // loader requires of camera vectors.
  const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (double& v : d) v /= n;
  double u[3] = {-d[1] * d[0], 1 - d[1] * d[1], -d[1] * d[2]};  // +Y less its part along d
  const double un = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  for (double& v : u) v /= un;
  const double r[3] = {d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2],
                       d[0] * u[1] - d[1] * u[0]};
  char toCentre[128], up[128], right[128];
  snprintf(toCentre, sizeof toCentre, "[%.17g, %.17g, %.17g]", d[0], d[1], d[2]);
  snprintf(up, sizeof up, "[%.17g, %.17g, %.17g]", u[0], u[1], u[2]);
  snprintf(right, sizeof right, "[%.17g, %.17g, %.17g]", r[0], r[1], r[2]);
  m.instruments[1].boresight = toCentre;
  m.instruments[1].up = up;
  m.instruments[1].right = right;

  load(m);
  _zoom = 4.0f;
  _camera->dragged = true;
  ASSERT_EQ(setTime(m.time), 1);
  ASSERT_TRUE(dialogs.alerts.empty()) << dialogs.alerts[0];
  checkScene(m, 0);
  EXPECT_EQ(lastFacet, -1) << "at this instant MSI looks just past Eros's limb";
  EXPECT_EQ(_spiceK.surfDist, _spiceK.scDist);
  EXPECT_STREQ(_spiceK.timeString, m.time);
  EXPECT_STREQ(_displayTime, "2000-02-25T11:39:12");

  // Ctrl+2: the same time through the second camera.
  cb_FoV(nullptr, (void*)(fl_intptr_t)1);
  ASSERT_TRUE(dialogs.alerts.empty()) << dialogs.alerts[0];
  EXPECT_EQ(_currentCamera, 1);
  EXPECT_EQ(_camera, _cameras[1]);
  checkScene(m, 1);
  EXPECT_GE(lastFacet, 0);
  EXPECT_LT(_spiceK.surfDist, _spiceK.scDist - 5.0f) << "the near side of Eros";
}

// The trace says when the boresight meets no object, and which objects are
// in the camera's field then: at the reference epoch MSI looks just past
// Eros's limb; with the instrument kernel's +X taken for the boresight of
// the frame that looks along +Z, nothing is in the field.
TEST_F(RealMission, ABoresightThatMeetsNoObjectIsSaidInTheTrace) {
  // MSI's boresight turned onto Eros's centre (from the reference values).
  std::vector<double> sc = referenceSpkpos(kNear.set, "NEAR", kNear.et, "EROS_FIXED", "EROS");
  std::vector<double> msiToBody = referencePxform(kNear.set, "NEAR_MSI", "EROS_FIXED", kNear.et);
  ASSERT_EQ(sc.size(), 4u);
  ASSERT_EQ(msiToBody.size(), 9u);
  double d[3];
  for (int r = 0; r < 3; r++)
    d[r] = -(msiToBody[r] * sc[0] + msiToBody[3 + r] * sc[1] + msiToBody[6 + r] * sc[2]);
  const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (double& v : d) v /= n;
  // Up: -Y less its part along the boresight, as the loader requires; right
  // = boresight x up.
  double u[3] = {d[1] * d[0], d[1] * d[1] - 1, d[1] * d[2]};
  const double un = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  for (double& v : u) v /= un;
  char toCentre[128], upOfIt[128], rightOfIt[128];
  snprintf(toCentre, sizeof toCentre, "[%.17g, %.17g, %.17g]", d[0], d[1], d[2]);
  snprintf(upOfIt, sizeof upOfIt, "[%.17g, %.17g, %.17g]", u[0], u[1], u[2]);
  snprintf(rightOfIt, sizeof rightOfIt, "[%.17g, %.17g, %.17g]", d[1] * u[2] - d[2] * u[1],
           d[2] * u[0] - d[0] * u[2], d[0] * u[1] - d[1] * u[0]);

  const char* const kMiss = "  - The boresight meets no object";
  struct Case {
    const char* boresight;
    const char* up;
    const char* right;
    const char* said;  // the line, or null for none
  } cases[] = {
      {"[0, 0, 1]", "[0, -1, 0]", "[1, 0, 0]", "  - The boresight meets no object; in the camera's field: EROS\n"},
      {"[1, 0, 0]", "[0, 0, 1]", "[0, -1, 0]",
       "  - The boresight meets no object and no object is in the camera's field: check the camera's "
       "boresight, up and right vectors against its frame\n"},
      {toCentre, upOfIt, rightOfIt, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boresight);
    missionSpec m = kNear;
    m.instruments[0].boresight = c.boresight;
    m.instruments[0].up = c.up;
    m.instruments[0].right = c.right;
    scene_test::releaseLoadedMission();
    freshScene();
    ASSERT_NO_FATAL_FAILURE(load(m));
    testing::internal::CaptureStdout();
    const int ok = setTime(m.time);
    const std::string trace = testing::internal::GetCapturedStdout();
    ASSERT_EQ(ok, 1);
    if (c.said) {
      EXPECT_NE(trace.find(c.said), std::string::npos) << trace;
      EXPECT_EQ(_spiceK.surfDist, _spiceK.scDist);
    } else {
      EXPECT_EQ(trace.find(kMiss), std::string::npos) << trace;
      EXPECT_LT(_spiceK.surfDist, _spiceK.scDist - 5.0f);
    }
  }
}

TEST_F(RealMission, HayabusaAtItokawa) {
  load(kHayabusa);
  ASSERT_EQ(setTime(kHayabusa.time), 1);
  ASSERT_TRUE(dialogs.alerts.empty()) << dialogs.alerts[0];
  checkScene(kHayabusa, 0);
  EXPECT_GE(lastFacet, 0) << "NIRS sees Itokawa";
  cb_FoV(nullptr, (void*)(fl_intptr_t)1);
  checkScene(kHayabusa, 1);
}

// A second object: the Sun itself, in its IAU frame. Positions of every
// object in every other's frame, and its angles rebuild the frame change.
TEST_F(RealMission, SecondObjectPositionsAnglesAndRelativePositions) {
  dir.write("tetra.shape", "4 4\n1 1 1\n1 -1 -1\n-1 1 -1\n-1 -1 1\n1 2 3\n1 4 2\n1 3 4\n2 4 3\n");
  load(kHayabusa, {{"tetra.shape", "SUN", "IAU_SUN"}});
  ASSERT_EQ(_nbMissionObjects, 2);
  ASSERT_EQ(setTime(kHayabusa.time), 1);
  ASSERT_TRUE(dialogs.alerts.empty()) << dialogs.alerts[0];
  const char* set = kHayabusa.set;
  const double et = kHayabusa.et;
  expectVect(_missionObjects[1].position, referenceSpkpos(set, "SUN", et, "ITOKAWA_FIXED", "ITOKAWA"),
             "object 1 position");
  expectVect(_missionObjects[0].relPos[1], referenceSpkpos(set, "SUN", et, "ITOKAWA_FIXED", "ITOKAWA"),
             "relPos 0 1");
  expectVect(_missionObjects[1].relPos[0], referenceSpkpos(set, "ITOKAWA", et, "IAU_SUN", "SUN"),
             "relPos 1 0");
  expectVect(_missionObjects[1].scPos, referenceSpkpos(set, "HAYABUSA", et, "IAU_SUN", "SUN"),
             "object 1 scPos");
  EXPECT_TRUE(vectEqual(_missionObjects[0].relPos[0], vectDefine(0, 0, 0)));
  EXPECT_TRUE(vectEqual(_missionObjects[1].relPos[1], vectDefine(0, 0, 0)));

  // angles (x about X, y about Y, z about Z, degrees with pi = 3.141592) give
  // back M = [z]Z [y]Y [x]X, the change from EROS_FIXED to IAU_SUN.
  std::vector<double> m = product(referencePxform(set, "J2000", "IAU_SUN", et),
                                  transpose(referencePxform(set, "J2000", "ITOKAWA_FIXED", et)));
  ASSERT_EQ(m.size(), 9u);
  const double k = 3.141592 / 180.0;
  double a1 = _missionObjects[1].angles.x * k, a2 = _missionObjects[1].angles.y * k,
         a3 = _missionObjects[1].angles.z * k;
  auto rot = [](int axis, double a, double out[3][3]) {
    double c = std::cos(a), s = std::sin(a);
    int i = (axis + 1) % 3, j = (axis + 2) % 3;
    for (int r = 0; r < 3; r++)
      for (int q = 0; q < 3; q++) out[r][q] = r == q ? 1 : 0;
    out[i][i] = c;
    out[j][j] = c;
    out[i][j] = s;
    out[j][i] = -s;
  };
  double X[3][3], Y[3][3], Z[3][3], ZY[3][3], M[3][3];
  rot(0, a1, X);
  rot(1, a2, Y);
  rot(2, a3, Z);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      ZY[r][c] = 0;
      for (int q = 0; q < 3; q++) ZY[r][c] += Z[r][q] * Y[q][c];
    }
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      M[r][c] = 0;
      for (int q = 0; q < 3; q++) M[r][c] += ZY[r][q] * X[q][c];
      EXPECT_NEAR(M[r][c], m[3 * r + c], 2e-6) << r << c;  // float degrees, pi to 7 digits
    }
}

// An object whose frame is object 0's turned by 30 degrees about Z.
TEST_F(RealMission, AnObjectTurnedThirtyDegreesAboutZ) {
  std::string tk = dir.write("turned.tf",
                             "KPL/FK\n\\begindata\n"
                             "FRAME_ITOKAWA_TURNED = 1425143\n"
                             "FRAME_1425143_NAME = 'ITOKAWA_TURNED'\n"
                             "FRAME_1425143_CLASS = 4\n"
                             "FRAME_1425143_CLASS_ID = 1425143\n"
                             "FRAME_1425143_CENTER = 2025143\n"
                             "TKFRAME_1425143_RELATIVE = 'ITOKAWA_FIXED'\n"
                             "TKFRAME_1425143_SPEC = 'ANGLES'\n"
                             "TKFRAME_1425143_UNITS = 'DEGREES'\n"
                             "TKFRAME_1425143_AXES = ( 3, 2, 1 )\n"
                             "TKFRAME_1425143_ANGLES = ( -30, 0, 0 )\n"
                             "\\begintext\n");
  dir.write("tetra.shape", "4 4\n1 1 1\n1 -1 -1\n-1 1 -1\n-1 -1 1\n1 2 3\n1 4 2\n1 3 4\n2 4 3\n");
  load(kHayabusa, {{"tetra.shape", "ITOKAWA", "ITOKAWA_TURNED"}}, {tk});
  // The kernel says what it should: the turned X axis is (cos 30, sin 30, 0).
  double m[3][3];
  pxform_c("ITOKAWA_FIXED", "ITOKAWA_TURNED", kHayabusa.et, m);
  ASSERT_FALSE(failed_c());
  ASSERT_NEAR(m[0][0] * std::cos(M_PI / 6) + m[0][1] * std::sin(M_PI / 6), 1.0, 1e-12);
  ASSERT_EQ(setTime(kHayabusa.time), 1);
  vect a = _missionObjects[1].angles;
  EXPECT_NEAR(a.x, 0, 1e-5);
  EXPECT_NEAR(a.y, 0, 1e-5);
  EXPECT_NEAR(a.z, 30, 1e-4);
}

// ---- Failures -------------------------------------------------------------------------

TEST_F(RealMission, ABadTimeChangesNothingAndAGoodOneThenWorks) {
  load(kHayabusa);
  ASSERT_EQ(setTime(kHayabusa.time), 1);
  const vect sun = _Sun, sc = _Spacecraft;
  const float scDist = _spiceK.scDist;
  _zoom = 2.0f;
  const char* bad[] = {"garbage time", "2000-02-30T00:00:00",
                       "2005-09-20T11:02:00",  // between the two windows of the kernels
                       "2001-01-01T00:00:00"};
  for (const char* t : bad) {
    dialogs.alerts.clear();
    EXPECT_EQ(setTime(t), 0) << t;
    ASSERT_EQ(dialogs.alerts.size(), 1u) << t;
    // The alert says what happens (the program goes on as it was) and names
    // the toolkit's log, which is there.
    EXPECT_EQ(dialogs.alerts[0].rfind("SPICE errors were detected: what they concern was not "
                                      "done, and the program goes on as it was.\nSee "
                                      "'spice_errors.txt' in the working directory for details.",
                                      0),
              0u)
        << dialogs.alerts[0];
    EXPECT_EQ(dialogs.alerts[0].find("Close the program"), std::string::npos);
    EXPECT_EQ(access("spice_errors.txt", R_OK), 0) << "the file the alert names";
    EXPECT_FALSE(failed_c()) << "reset after the alert";
    EXPECT_STREQ(_spiceK.timeString, kHayabusa.time) << t;
    EXPECT_TRUE(vectEqual(_Sun, sun));
    EXPECT_TRUE(vectEqual(_Spacecraft, sc));
    EXPECT_EQ(_spiceK.scDist, scDist);
    EXPECT_EQ(_zoom, 2.0f);
    EXPECT_TRUE(_timeSet);
  }
  dialogs.alerts.clear();
  ASSERT_EQ(setTime("2005-09-20T11:06:00"), 1);
  EXPECT_TRUE(dialogs.alerts.empty());
  EXPECT_GT(_spiceK.scDist, 1.0f);
  EXPECT_STREQ(_displayTime, "2005-09-20T11:06:00");
}

TEST_F(RealMission, ATimeOutsideTheEphemerisNamesTheMissingEphemeris) {
  // The first failing request is the cause the alert shows, not what the
  // requests after it report (an unknown body frame).
  load(kNear);
  const char* outside[] = {"2000-02-25T11:33:00",  // between the two windows of the kernels
                           "2000-02-25T11:41:29"};  // just after the second
  for (const char* t : outside) {
    dialogs.alerts.clear();
    EXPECT_EQ(setTime(t), 0) << t;
    ASSERT_EQ(dialogs.alerts.size(), 1u) << t;
    EXPECT_NE(dialogs.alerts[0].find("Insufficient ephemeris data"), std::string::npos)
        << dialogs.alerts[0];
    EXPECT_EQ(dialogs.alerts[0].find("not recognized"), std::string::npos) << dialogs.alerts[0];
    EXPECT_FALSE(failed_c());
  }
}

TEST_F(RealMission, ImageNamesAreConvertedInTheCallersBuffer) {
  load(kHayabusa);
  // FC name whose fixed positions give 2005-263T11:08:00 (20 September).
  char name[64] = "FC21A0012345_05263110800F1.IMG";
  ASSERT_EQ(spiceInit(name), 1);
  EXPECT_STREQ(name, "2005-263T11:8:0");
  EXPECT_STREQ(_spiceK.timeString, "2005-263T11:8:0");
  EXPECT_STREQ(_displayTime, "2005-09-20T11:08:00");
}

TEST_F(RealMission, SetTimeDialogEndToEnd) {
  load(kHayabusa);
  _isRClicked = false;
  dialogs.answers = {"not a time", "2005-09-20T11:07:00"};
  cb_setTime(nullptr, nullptr);
  EXPECT_EQ(dialogs.inputDefaults[0], kHayabusa.time) << "the mission's default time";
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_FALSE(_timeSet);
  cb_setTime(nullptr, nullptr);
  EXPECT_TRUE(_timeSet);
  EXPECT_STREQ(_spiceK.timeString, "2005-09-20T11:07:00");
  EXPECT_EQ(_camera, _cameras[0]);
  EXPECT_EQ(dialogs.alerts.size(), 1u);
  // With a time set the dialog offers it; a bad answer keeps the camera view.
  dialogs.answers = {"2099-13-45"};
  const vect sun = _Sun;
  cb_setTime(nullptr, nullptr);
  EXPECT_EQ(dialogs.inputDefaults.back(), "2005-09-20T11:07:00");
  EXPECT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_TRUE(_timeSet);
  EXPECT_TRUE(vectEqual(_Sun, sun));
  EXPECT_STREQ(_spiceK.timeString, "2005-09-20T11:07:00");
}

// "View/Set time ": the new scene is coloured once, and the picked point is
// searched for (with its trace) only when the user has clicked one.
int g_colourings = 0;
void countColouring() { g_colourings++; }

TEST_F(RealMission, SetTimeColoursOnceAndPicksOnlyAClickedPoint) {
  load(kHayabusa);
  sceneHooks hooks = mt_test::headlessSceneHooks();
  hooks.updateColors = countColouring;
  _sceneHooks = hooks;
  _dispCoordinates = true;  // the picked point's data shown, as at start-up
  struct {
    bool clicked;
    const char* time;
  } cases[] = {{false, "2005-09-20T11:07:00"}, {true, "2005-09-20T11:08:00"}};
  for (const auto& c : cases) {
    _isRClicked = c.clicked;
    _unProj = c.clicked ? _spiceK.aimPoint : vect{0, 0, 0};  // a surface point, or none
    g_colourings = 0;
    dialogs.answers = {c.time};
    testing::internal::CaptureStdout();
    cb_setTime(nullptr, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(_timeSet) << c.time;
    EXPECT_EQ(g_colourings, 1) << c.time;
    EXPECT_EQ(out.find("Clicked on") != std::string::npos, c.clicked) << out;
    EXPECT_EQ(_missionObjects[0].shape.selectedFacet >= 0, c.clicked) << c.time;
  }
}

TEST_F(RealMission, ACameraThatCannotBeUsedAtTheTimeKeepsThePreviousOne) {
  // The second camera's frame is unknown to the kernels.
  missionSpec m = kHayabusa;
  m.instruments[1].frame = "NO_SUCH_FRAME";
  load(m);
  ASSERT_EQ(setTime(m.time), 1);
  cb_FoV(nullptr, (void*)(fl_intptr_t)1);
  EXPECT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(_currentCamera, 0);
  EXPECT_EQ(_camera, _cameras[0]);
  checkScene(kHayabusa, 0);
}

TEST_F(RealMission, AFailingMetaKernelLeavesTheEarlierMission) {
  load(kHayabusa);
  TrackBallCamera* cam0 = _cameras[0];
  dir.write("bad.tm", "KPL/MK\n\\begindata\nKERNELS_TO_LOAD = ( '" + dir.path() +
                          "/absent.bsp' )\n\\begintext\n");
  dir.write("bad.json", missionJson(kNear, "bad.tm"));
  loadMissionPackage("bad.json");
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_NE(dialogs.alerts[0].find("absent.bsp"), std::string::npos) << dialogs.alerts[0];
  EXPECT_FALSE(failed_c());
  EXPECT_EQ(_cameras[0], cam0);
  EXPECT_STREQ(_missionObjects[0].spiceName, "ITOKAWA");
  EXPECT_STREQ(_spiceK.scName, "HAYABUSA");
  // A package that is not even JSON: the same.
  dir.write("broken.json", "{ \"mission\": ");
  loadMissionPackage("broken.json");
  EXPECT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_EQ(_cameras[0], cam0);
  dialogs.alerts.clear();
  ASSERT_EQ(setTime(kHayabusa.time), 1);
  EXPECT_TRUE(dialogs.alerts.empty());
  checkScene(kHayabusa, 0);
}

// Packages whose meta-kernel is no kernel: a folder, a pipe, a meta-kernel
// listing itself, one listing a folder (".") or a pipe. Each is an alert with
// the toolkit's message, never an exception, a stack overflow or a wait for a
// pipe's writer, and the earlier mission stays on screen.
TEST_F(RealMission, AMetaKernelThatIsAFolderAPipeOrListsItselfIsAnAlert) {
  load(kHayabusa);
  TrackBallCamera* cam0 = _cameras[0];
  dir.write("self.tm", "KPL/MK\n\\begindata\nKERNELS_TO_LOAD = ( '" + dir.path() +
                           "/self.tm' )\n\\begintext\n");
  dir.write("dot.tm", "KPL/MK\n\\begindata\nKERNELS_TO_LOAD = ( '.' )\n\\begintext\n");
  ASSERT_EQ(mkfifo((dir.path() + "/pipe.tm").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir.path() + "/entry.bsp").c_str(), 0600), 0);
  dir.write("entry.tm", "KPL/MK\n\\begindata\nKERNELS_TO_LOAD = ( '" + dir.path() +
                            "/entry.bsp' )\n\\begintext\n");
  const std::pair<std::string, std::string> cases[] = {
      {dir.path(), "Attempt to read from file '" + dir.path() + "' failed. IOSTAT = -1."},
      {"self.tm", "a meta-kernel cannot load another meta-kernel"},
      {"dot.tm", "Attempt to read from file '.' failed. IOSTAT = -1."},
      {"pipe.tm", "The file 'pipe.tm' is not a regular file."},
      {"entry.tm", "The file '" + dir.path() + "/entry.bsp' is not a regular file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    dialogs.alerts.clear();
    dir.write("bad.json", missionJson(kNear, c.first));
    loadMissionPackage("bad.json");
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_NE(dialogs.alerts[0].find(c.second), std::string::npos) << dialogs.alerts[0];
    EXPECT_FALSE(failed_c());
    EXPECT_EQ(_cameras[0], cam0);
    EXPECT_STREQ(_missionObjects[0].spiceName, "ITOKAWA");
  }
}

// When the toolkit cannot write its log (a full disk, here a write limit; a
// pipe at its name), the alert says so instead of sending the user to it, and
// nothing waits for a reader of the pipe.
TEST_F(RealMission, AnErrorLogThatCannotBeWrittenIsSaidInTheAlert) {
  load(kHayabusa);
  ASSERT_EQ(setTime(kHayabusa.time), 1);
  std::remove("spice_errors.txt");
  const std::string head =
      "SPICE errors were detected: what they concern was not done, and the program goes on as it "
      "was.\nThe details could not be written to 'spice_errors.txt' in the working directory (";
  {
    mt_test::writeLimit full(0);
    dialogs.alerts.clear();
    EXPECT_EQ(setTime("garbage time"), 0);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].rfind(head + "File too large).\n\n", 0), 0u) << dialogs.alerts[0];
  }
  std::remove("spice_errors.txt");
  ASSERT_EQ(mkfifo("spice_errors.txt", 0600), 0);
  dialogs.alerts.clear();
  EXPECT_EQ(setTime("garbage time"), 0);
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].rfind(head + "not a regular file).\n\n", 0), 0u) << dialogs.alerts[0];
  std::remove("spice_errors.txt");
  // Written again, the log is named as before.
  dialogs.alerts.clear();
  EXPECT_EQ(setTime("garbage time"), 0);
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_NE(dialogs.alerts[0].find("\nSee 'spice_errors.txt' in the working directory for details.\n"),
            std::string::npos)
      << dialogs.alerts[0];
  EXPECT_NE(mt_test::readWholeFile("spice_errors.txt").find("SPICE("), std::string::npos);
  EXPECT_FALSE(failed_c());
}

// A package whose meta-kernel loads the current mission's kernels again and
// then fails: the kernels loaded before stay loaded, each as it was, and the
// current mission's times still work. Also when the failing meta-kernel is
// the current mission's own one, changed on disk since.
TEST_F(RealMission, AFailedPackageSharingKernelsLeavesExactlyTheKernelsLoadedBefore) {
  load(kHayabusa);
  auto table = [] {
    std::vector<std::string> rows;
    for (const spice::LoadedKernel& k : spice::loadedKernels())
      rows.push_back(k.path + " " + k.kind + " " + k.source);
    return rows;
  };
  const std::vector<std::string> before = table();
  ASSERT_FALSE(before.empty());
  const std::string failing =
      scene_test::metaKernelText(kHayabusa.set, {dir.path() + "/absent.bsp"});
  for (const char* metaKernel : {"shared.tm", "hayabusa_itokawa_nirs_fixture.tm"}) {
    SCOPED_TRACE(metaKernel);
    dialogs.alerts.clear();
    dir.write(metaKernel, failing);
    dir.write("other.json", missionJson(kNear, metaKernel));
    loadMissionPackage("other.json");
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_NE(dialogs.alerts[0].find("absent.bsp"), std::string::npos) << dialogs.alerts[0];
    EXPECT_FALSE(failed_c());
    EXPECT_EQ(table(), before);
    EXPECT_STREQ(_spiceK.scName, "HAYABUSA");
    dialogs.alerts.clear();
    ASSERT_EQ(setTime(kHayabusa.time), 1);
    EXPECT_TRUE(dialogs.alerts.empty()) << dialogs.alerts[0];
    checkScene(kHayabusa, 0);
  }
}

// Bytes the heap holds for the program: small blocks and large mapped ones.
// Under AddressSanitizer its own allocator serves every block (malloc's
// counters stay still) and keeps freed ones in quarantine for a while, so its
// count of the live blocks' bytes is the one to read there.
size_t heapInUse() {
#ifdef MT_ADDRESS_SANITIZER
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// Every switch releases the mission it replaces: after many switches back
// and forth the heap holds what it held after the first ones.
TEST_F(RealMission, SwitchingMissionsKeepsTheMemoryFlat) {
  for (const missionSpec* m : {&kNear, &kHayabusa}) {
    std::string mk = scene_test::writeMetaKernel(dir, m->set);
    dir.write(std::string("missions/") + m->set + "/pkg.json", missionJson(*m, mk));
  }
  auto switchTwice = [&] {
    for (const missionSpec* m : {&kNear, &kHayabusa}) {
      loadMissionPackage((std::string("missions/") + m->set + "/pkg.json").c_str());
      ASSERT_TRUE(dialogs.alerts.empty()) << dialogs.alerts[0];
      ASSERT_STREQ(_spiceK.scName, m->spacecraft);
    }
  };
  const size_t start = heapInUse();
  switchTwice();
  const size_t afterOne = heapInUse();
  for (int k = 0; k < 6; k++) switchTwice();
  const size_t afterSeven = heapInUse();
  // The two missions take megabytes: a leak of either would show.
  EXPECT_GT(afterOne, start + (size_t(2) << 20));
  EXPECT_LT(afterSeven, afterOne + (size_t(1) << 20))
      << "grew by " << (afterSeven - afterOne) / 6 << " bytes a round trip";
  // The current camera is one of the mission on screen.
  _camera = _cameras[0];
  ASSERT_EQ(setTime(kHayabusa.time), 1);
  checkScene(kHayabusa, 0);
}

TEST_F(RealMission, TheMenuUnloadsTheKernelItLoadedBefore) {
  load(kNear);
  std::string a = dir.write("a.tf",
                            "KPL/FK\n\\begindata\nFRAME_FRAME_A = 1400501\n"
                            "FRAME_1400501_NAME = 'FRAME_A'\nFRAME_1400501_CLASS = 4\n"
                            "FRAME_1400501_CLASS_ID = 1400501\nFRAME_1400501_CENTER = 2000433\n"
                            "TKFRAME_1400501_RELATIVE = 'EROS_FIXED'\n"
                            "TKFRAME_1400501_SPEC = 'ANGLES'\nTKFRAME_1400501_UNITS = 'DEGREES'\n"
                            "TKFRAME_1400501_AXES = ( 3, 2, 1 )\n"
                            "TKFRAME_1400501_ANGLES = ( 10, 0, 0 )\n\\begintext\n");
  std::string b = dir.write("b.tf", "KPL/FK\n\\begindata\nSOMETHING_ELSE = 1\n\\begintext\n");
  double m[3][3];
  dialogs.files = {a.c_str(), b.c_str()};
  cb_loadSpiceKernel(nullptr, nullptr);
  EXPECT_STREQ(_spiceK.metaKernelPath, a.c_str());
  pxform_c("EROS_FIXED", "FRAME_A", kNear.et, m);
  EXPECT_FALSE(failed_c()) << "a is loaded";
  cb_loadSpiceKernel(nullptr, nullptr);
  EXPECT_STREQ(_spiceK.metaKernelPath, b.c_str());
  pxform_c("EROS_FIXED", "FRAME_A", kNear.et, m);
  EXPECT_TRUE(failed_c()) << "a was unloaded before b was loaded";
  reset_c();
  cb_loadSpiceKernel(nullptr, nullptr);  // cancelled: nothing changes
  EXPECT_STREQ(_spiceK.metaKernelPath, b.c_str());
  EXPECT_TRUE(dialogs.alerts.empty());
  // A file the toolkit cannot load is reported at once, and the scene works on.
  std::string absent = dir.path() + "/absent.tm";
  dialogs.files = {absent.c_str()};
  cb_loadSpiceKernel(nullptr, nullptr);
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].rfind("SPICE errors were detected: ", 0), 0u);
  EXPECT_FALSE(failed_c());
  dialogs.alerts.clear();
  EXPECT_EQ(setTime("2000-02-25T11:40:00"), 1);
  EXPECT_TRUE(dialogs.alerts.empty());
}

}  // namespace
