// A binary kernel (SPK, CK or binary PCK) loaded with furnsh_c; every
// segment is then evaluated at its ends and middle: SPK segments by their
// evaluator and through spkpos_c, CK segments for pointing and coverage,
// PCK segments for orientation.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "spice/ck_segments.h"
#include "spice/daf.h"
#include "spice/pck.h"
#include "spice/spice.h"
#include "spice/spk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mt_fuzz::setUp();
  const std::string path = mt_fuzz::writeInput(data, size, "input.bsp");
  furnsh_c(path.c_str());
  reset_c();
  std::shared_ptr<spice::DafFile> daf =
      spice::DafFile::fromBytes(path, std::vector<unsigned char>(data, data + size), nullptr);
  if (daf) {
    for (const spice::DafSegment& seg : daf->segments()) {
      if (seg.dc.size() < 2 || seg.ic.size() < 5) continue;
      const double times[3] = {seg.dc[0], 0.5 * (seg.dc[0] + seg.dc[1]), seg.dc[1]};
      const double* w = daf->words(seg.begin, seg.end);
      const long n = long(seg.end) - long(seg.begin) + 1;
      for (double t : times) {
        if (daf->kind() == "SPK" && seg.ic.size() >= 6) {
          double p[3], v[3], lt;
          std::string err;
          if (w) spice::spkEvaluate(seg.ic[3], w, n, t, p, err);
          if (w) spice::spkEvaluate(seg.ic[3], w, n, t, p, err, v);
          spkpos_c(std::to_string(seg.ic[0]).c_str(), t, "J2000", "NONE",
                   std::to_string(seg.ic[1]).c_str(), p, &lt);
          reset_c();
        } else if (daf->kind() == "CK") {
          spice::CkSegmentInfo info;
          if (spice::ckSegmentInfo(*daf, seg, &info)) {
            double cmat[3][3], clk;
            std::string corrupt;
            spice::ckSegmentPointing(info, t, 1.0, cmat, &clk, &corrupt);
            std::vector<double> cover;
            spice::ckSegmentCoverage(info, &cover, &corrupt);
          }
        } else if (daf->kind() == "PCK") {
          double r[3][3];
          int ref;
          std::string s, l;
          spice::pckRotation(seg.ic[0], t, r, &ref, s, l);
        }
      }
    }
  }
  unload_c(path.c_str());
  reset_c();
  return 0;
}
