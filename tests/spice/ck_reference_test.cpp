// C-kernel pointing and spacecraft clocks against the original toolkit's
// results for the mission kernel sets (tests/data/reference): the rotations
// between each spacecraft's CK frame and J2000, read through ckFrameRotation.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "spice/ck.h"
#include "spice/daf.h"
#include "spice/errors.h"
#include "spice/pool.h"
#include "spice/sclk.h"
#include "spice/spice.h"
#include "support/paths.h"
#include "toolkit_state.h"
#include "support/reference_cases.h"

namespace {

struct MissionCk {
  const char* set;
  const char* ckFrame;  // name of the spacecraft's CK frame in the reference
  int classId;          // its CK instrument ID
  double tol;           // per element
};

const MissionCk kMissions[] = {
    {"cassini", "CASSINI_SC_COORD", -82000, 1e-12},
    {"near_eros", "NEAR_SC_BUS_PRIME", -93000, 1e-12},
    {"hayabusa_itokawa_nirs", "HAYABUSA_SC_BUS_PRIME", -130000, 1e-12},
    {"orex_bennu", "ORX_SPACECRAFT", -64000, 1e-12},
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Loads the set's text kernels into the pool and its CKs into the CK table.
void loadSet(const mt_test::RefSet& rs, std::vector<std::string>* ckPaths) {
  spice::pool::clear();
  const std::string dir = mt_test::dataPath(rs.setDir);
  for (const std::string& k : rs.kernels) {
    const std::string path = dir + "/" + k;
    const std::string ext = k.substr(k.rfind('.') + 1);
    if (ext == "bc") {
      spice::DafError err;
      auto f = spice::DafFile::open(path, &err);
      ASSERT_TRUE(f) << err.longMsg;
      spice::ckLoad(f);
      ckPaths->push_back(path);
    } else if (ext == "tls" || ext == "tsc" || ext == "tf" || ext == "tpc" || ext == "ti") {
      std::vector<spice::pool::Assignment> as;
      spice::pool::KernelTextError err;
      ASSERT_TRUE(spice::pool::parseTextKernel(readFile(path), path, as, err))
          << path << ": " << err.longMsg;
      ASSERT_TRUE(spice::pool::apply(as, path, err)) << path << ": " << err.longMsg;
    }
  }
}

TEST(CkReference, SpacecraftFrameAgainstJ2000) {
  spice_test::freshToolkit();
  for (const MissionCk& m : kMissions) {
    SCOPED_TRACE(m.set);
    mt_test::RefSet rs;
    std::string err;
    ASSERT_TRUE(mt_test::loadReferenceSet(mt_test::dataPath(std::string("reference/") + m.set + ".json"), rs, err))
        << err;
    std::vector<std::string> cks;
    loadSet(rs, &cks);
    int checked = 0, gaps = 0;
    for (const mt_test::RefCase& c : rs.cases) {
      if (c.call != "pxform" || c.args.size() != 3) continue;
      const std::string from = c.args[0].text, to = c.args[1].text;
      const bool forward = from == m.ckFrame && to == "J2000";
      const bool backward = from == "J2000" && to == m.ckFrame;
      if (!forward && !backward) continue;
      SCOPED_TRACE("case " + std::to_string(c.index) + " " + from + " -> " + to);
      const double et = c.args[2].number;
      double cmat[3][3];
      int ref = 0;
      spice::resetError();
      const bool ok = spice::ckFrameRotation(m.classId, et, cmat, &ref);
      EXPECT_FALSE(spice::failed()) << spice::shortMessage() << " " << spice::longMessage();
      if (!c.errorShort.empty()) {
        // The toolkit found no pointing: the frame system reports it.
        EXPECT_EQ(c.errorShort, "SPICE(NOFRAMECONNECT)");
        EXPECT_FALSE(ok);
        ++gaps;
        continue;
      }
      ASSERT_TRUE(ok);
      EXPECT_EQ(ref, 1);
      ASSERT_EQ(c.result.size(), 9u);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          // CK frame -> J2000 is the transpose of the C-matrix.
          const double mine = forward ? cmat[j][i] : cmat[i][j];
          EXPECT_NEAR(mine, c.result[static_cast<size_t>(3 * i + j)], m.tol) << "element " << i << "," << j;
        }
      ++checked;
    }
    EXPECT_GE(checked, 11);
    EXPECT_GE(gaps, 3);
    for (const std::string& p : cks) spice::ckUnload(p);
  }
  spice::pool::clear();
  spice::resetError();
}

// ckgp_c on the Cassini kernels: the pointing found with and without
// tolerance, in the segment's frame and in another one (compared with
// pxform_c, which takes the same C-kernel through the frame system).
TEST(CkReference, CkgpInRequestedFrames) {
  spice_test::freshToolkit();
  {
    spice_test::WorkingDir wd(mt_test::dataPath("kernels/cassini"));
    ASSERT_TRUE(wd.ok());
    furnsh_c("cassini.tm");
  }
  ASSERT_FALSE(failed_c()) << spice::longMessage();

  const std::vector<double> cover = spice::ckCoverage(-82000);
  ASSERT_EQ(cover.size(), 6u);  // three interpolation intervals
  struct Case {
    double sclk, tol;
    const char* ref;
    bool found;
    double clk;
  };
  const double mid = 0.5 * (cover[0] + cover[1]);
  const double gap = 0.5 * (cover[1] + cover[2]);  // 36 s gap: 9216 ticks
  const Case cases[] = {
      {mid, 0, "J2000", true, mid},
      {mid, 0, "ECLIPJ2000", true, mid},
      {mid, 0, "IAU_SATURN", true, mid},
      {gap, 0, "J2000", false, 0},
      {gap, 4000, "J2000", false, 0},
      {gap, 5000, "J2000", true, cover[2]},  // exactly midway: the later pointing
      {gap - 500, 5000, "J2000", true, cover[1]},
      {cover[2] - 100, 5000, "IAU_SATURN", true, cover[2]},
      {cover[5] + 10, 0, "J2000", false, 0},
      {mid, -1, "J2000", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sclk) + " tol " + std::to_string(c.tol) + " " + c.ref);
    double cmat[3][3] = {{0}}, clk = -1;
    int found = -1;
    ckgp_c(-82000, c.sclk, c.tol, c.ref, cmat, &clk, &found);
    ASSERT_FALSE(failed_c()) << spice::longMessage();
    ASSERT_EQ(found, c.found ? 1 : 0);
    if (!c.found) continue;
    EXPECT_EQ(clk, c.clk);
    double et = 0, r[3][3];
    sct2e_c(-82, clk, &et);
    pxform_c(c.ref, "CASSINI_SC_COORD", et, r);
    ASSERT_FALSE(failed_c()) << spice::longMessage();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(cmat[i][j], r[i][j], 1e-14);
  }
  double cmat[3][3], clk;
  int found = -1;
  ckgp_c(-82000, mid, 0, "NOSUCHFRAME", cmat, &clk, &found);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(spice::shortMessage(), "SPICE(UNKNOWNFRAME)");
  reset_c();
  {
    spice_test::WorkingDir wd(mt_test::dataPath("kernels/cassini"));
    unload_c("cassini.tm");
  }
  ckgp_c(-82000, mid, 0, "J2000", cmat, &clk, &found);
  EXPECT_EQ(found, 0);  // nothing loaded any more
  reset_c();
}

}  // namespace
