// ckgp_c: pointing of an instrument at a spacecraft clock time, within a
// tolerance, in a requested reference frame.
#include <cstring>

#include "spice/ck.h"
#include "spice/errors.h"
#include "spice/frames.h"
#include "spice/kernels.h"
#include "spice/rotation_math.h"
#include "spice/sclk.h"
#include "spice/spice.h"

extern "C" void ckgp_c(int inst, double sclkdp, double tol, const char* ref, double cmat[3][3], double* clkout,
                       int* found) try {
  if (spice::returnNow()) return;
  spice::CallScope scope("ckgp_c");
  if (found) *found = 0;
  if (!ref || !cmat || !clkout || !found) {
    spice::setError("SPICE(NULLPOINTER)", "An argument pointer of ckgp_c is null.");
    return;
  }
  if (!spice::checkInString(ref, "ref")) return;
  // The toolkit's search starts by checking that a C-kernel is loaded,
  // before it looks at the frame.
  if (!spice::kernelKindLoaded("CK")) {
    spice::setError("SPICE(NOLOADEDFILES)",
                    "At least one CK file must be loaded by CKLPF before beginning a search.");
    return;
  }
  int refId = 0;
  if (!spice::frameNameToId(ref, refId)) {
    spice::setError("SPICE(UNKNOWNFRAME)",
                    "The reference frame '" + std::string(ref) + "' is not recognised.");
    return;
  }
  if (tol < 0) return;
  double seg[3][3], clk = 0;
  int segRef = 0;
  if (!spice::ckPointing(inst, sclkdp, tol, seg, &segRef, &clk)) return;
  double out[3][3];
  if (segRef == refId) {
    std::memcpy(out, seg, sizeof out);
  } else {
    // cmat(requested) = cmat(segment frame) * rotation(requested -> segment frame)
    // at the epoch of the pointing.
    double et = 0, r[3][3];
    if (!spice::sclkTicksToEt(spice::ckClockId(inst), clk, &et)) return;
    if (!spice::rotationById(refId, segRef, et, r)) return;
    spice::matMul(seg, r, out);
  }
  std::memcpy(cmat, out, sizeof out);
  *clkout = clk;
  *found = 1;
} catch (...) {
  spice::signalCaughtException();
}
