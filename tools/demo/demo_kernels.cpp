// The demo mission's SPICE kernels (see demo_kernels.h).
#include "demo/demo_kernels.h"

#include <cmath>
#include <vector>

#include "spice/errors.h"
#include "spice/rotation_math.h"
#include "spice/spice.h"
#include "spice/writers.h"

namespace demo {
namespace {

// Every kernel lies under kKernelDir, so kernel("demo_comet.tf") gives
// "missions/Demo_Comet/kernels/demo_comet.tf".
std::string kernel(const char* name) { return std::string(kKernelDir) + "/" + name; }

// Passes ok through unchanged and, on failure only, fills *error with the label and both of the
// writer's messages, so each writer call can be checked and reported in one if.
bool written(bool ok, const spice::DafError& err, const std::string& what, std::string* error) {
  if (!ok) *error = what + ": " + err.shortMsg + " " + err.longMsg;
  return ok;
}

// Grid of epochs from start to end (both included) at `step`.
std::vector<double> grid(const Epochs& e, double step) {
  std::vector<double> t;
  // The step count is rounded and the last epoch is then forced to the end time, which stretches
  // or shortens the final interval. For example, start 0, end 7250 and step 3600 give n =
  // lround(2.01) = 2, so the epochs 0, 3600, 7200 become 0, 3600, 7250.
  const int n = static_cast<int>(std::lround((e.end - e.start) / step));
  for (int i = 0; i <= n; ++i) t.push_back(e.start + i * step);
  t.back() = e.end;
  return t;
}

spice::State state(const std::array<double, 6>& s) { return {s[0], s[1], s[2], s[3], s[4], s[5]}; }

// The data block of a text kernel's assignments (between \begindata and
// \begintext), to splice into another kernel of the same kind.
std::string dataBlock(const std::vector<spice::KernelAssignment>& as) {
  // The assignments are rendered by the general text-kernel writer, and only what lies between the
  // 12-character "\begindata\n\n" marker and the last \begintext is kept. The kind and comment
  // passed here therefore never reach the result.
  const std::string text = spice::textKernel("FK", "", as);
  const size_t from = text.find("\\begindata\n\n") + 12, to = text.rfind("\\begintext");
  return text.substr(from, to - from);
}

}  // namespace

bool writeLeapsecondsAndEpochs(Epochs* epochs, std::string* error) {
  static const spice::LeapSecond table[] = {
      {10, "1972-JAN-1"}, {11, "1972-JUL-1"}, {12, "1973-JAN-1"}, {13, "1974-JAN-1"}, {14, "1975-JAN-1"},
      {15, "1976-JAN-1"}, {16, "1977-JAN-1"}, {17, "1978-JAN-1"}, {18, "1979-JAN-1"}, {19, "1980-JAN-1"},
      {20, "1981-JUL-1"}, {21, "1982-JUL-1"}, {22, "1983-JUL-1"}, {23, "1985-JUL-1"}, {24, "1988-JAN-1"},
      {25, "1990-JAN-1"}, {26, "1991-JAN-1"}, {27, "1992-JUL-1"}, {28, "1993-JUL-1"}, {29, "1994-JUL-1"},
      {30, "1996-JAN-1"}, {31, "1997-JUL-1"}, {32, "1999-JAN-1"}, {33, "2006-JAN-1"}, {34, "2009-JAN-1"},
      {35, "2012-JUL-1"}, {36, "2015-JUL-1"}, {37, "2017-JAN-1"}};
  spice::DafError err;
  const std::string lsk = kernel("demo_comet.tls");
  if (!written(spice::writeTextFile(lsk, spice::leapsecondsKernel({std::begin(table), std::end(table)}), &err), err,
               lsk, error))
    return false;
  // str2et_c needs the leapseconds loaded to turn the UTC strings into TDB seconds past J2000. The
  // kernel is unloaded right afterwards, and the meta-kernel loads it again later.
  furnsh_c(lsk.c_str());
  str2et_c(kDefaultTime, &epochs->reference);
  str2et_c(kCoverageStart, &epochs->start);
  str2et_c(kCoverageEnd, &epochs->end);
  unload_c(lsk.c_str());
  // One check after all four toolkit calls catches a failure in any of them. reset_c clears the
  // error status, because while it stays set later toolkit calls would return at once.
  if (failed_c()) {
    *error = lsk + ": " + spice::longMessage();
    reset_c();
    return false;
  }
  return true;
}

bool writeKernels(const Epochs& e, std::string* error) {
  spice::DafError err;

  // Pole and spin.
  spice::PckBody comet, moonlet;
  comet.id = kCometId;
  comet.radii = {2.1, 1.1, 1.0};
  // The pole angles carry no rate terms and the moonlet shares the comet's pole, so both bodies
  // spin about one fixed axis. The prime meridian grows linearly, the same law cometW and moonletW
  // apply.
  comet.poleRa = {kPoleRa, 0.0, 0.0};
  comet.poleDec = {kPoleDec, 0.0, 0.0};
  comet.pm = {kCometW0, kCometSpin, 0.0};
  moonlet.id = kMoonletId;
  moonlet.radii = {0.32, 0.26, 0.22};
  moonlet.poleRa = comet.poleRa;
  moonlet.poleDec = comet.poleDec;
  moonlet.pm = {kMoonletW0, kMoonletSpin, 0.0};
  const std::string pck = kernel("demo_comet.tpc");
  if (!written(spice::writeTextFile(pck, spice::pckKernel({comet, moonlet}, "Demo comet: pole and spin (made up)."),
                                    &err),
               err, pck, error))
    return false;

  // Names, frames.
  std::vector<spice::FrameDefinition> frames(5);
  // The third field is the frame class: 2 for the body-fixed PCK frames, whose class ID is the
  // body's own code; 3 for the probe's C-kernel frame; and 4 for the camera frames, fixed to the
  // probe frame by a constant rotation.
  frames[0] = {kCometFrame, kCometFrameId, 2, kCometId, kCometId, "", {}, 0, 0};
  frames[1] = {kMoonletFrame, kMoonletFrameId, 2, kMoonletId, kMoonletId, "", {}, 0, 0};
  frames[2] = {kProbeFrame, kProbeFrameId, 3, kProbeFrameId, kProbeId, "", {}, kProbeId, kProbeId};
  frames[3] = {kNacFrame, kNacFrameId, 4, kNacFrameId, kProbeId, kProbeFrame, nacToProbe(), 0, 0};
  frames[4] = {kWacFrame, kWacFrameId, 4, kWacFrameId, kProbeId, kProbeFrame, wacToProbe(), 0, 0};
  std::string fk = spice::framesKernel(
      frames,
      "Demo comet mission: made-up bodies and frames.\n"
      "The probe's frame comes from its C-kernel; both cameras are fixed to it,\n"
      "with +Z the boresight, +X up and +Y right in their images.");
  // framesKernel writes only frame definitions, so the body name/code assignments are spliced in
  // before its last \begintext, which keeps them inside the data section. The names and codes pair
  // up by position.
  fk.insert(fk.rfind("\\begintext"),
            dataBlock({{"NAIF_BODY_NAME", {}, {kCometName, kMoonletName, kProbeName}, {}},
                       {"NAIF_BODY_CODE", {double(kCometId), double(kMoonletId), double(kProbeId)}, {}, {}}}));
  const std::string fkPath = kernel("demo_comet.tf");
  if (!written(spice::writeTextFile(fkPath, fk, &err), err, fkPath, error)) return false;

  // Clock: ticks = 65536 x TDB seconds past J2000.
  spice::SclkDefinition clock;
  clock.sc = kProbeId;
  clock.coefficients = {{0.0, 0.0, 1.0}};
  const std::string sclk = kernel("demo_probe.tsc");
  if (!written(spice::writeTextFile(sclk, spice::sclkKernel(clock, "Demo probe clock."), &err), err, sclk, error))
    return false;

  // Trajectories.
  spice::DafWriter spk("SPK", 2, 6, "DEMO COMET SPK", "Demo comet mission: made-up trajectories.");
  std::vector<double> t = grid(e, kCometStep);
  std::vector<spice::State> s;
  for (double et : t) s.push_back(state(cometFromSun(e, et)));
  // Each segment is in frame 1 (J2000) and spans the full coverage, with interpolation degree 7.
  // The comet is given relative to body 10, and the moonlet and probe relative to the comet, so
  // the toolkit chains the segments.
  if (!written(spice::spkAddType9(spk, {kCometId, 10, 1, e.start, e.end, "DEMO COMET"}, 7, s, t, &err), err,
               "comet segment", error))
    return false;
  t = grid(e, kMoonletStep);
  s.clear();
  for (double et : t) s.push_back(state(moonletFromComet(e, et)));
  if (!written(spice::spkAddType9(spk, {kMoonletId, kCometId, 1, e.start, e.end, "DEMO MOONLET"}, 7, s, t, &err),
               err, "moonlet segment", error))
    return false;
  t = grid(e, kProbeStep);
  s.clear();
  for (double et : t) s.push_back(state(probeFromComet(e, et)));
  // The probe uses type 13, which interpolates positions together with their velocities, unlike
  // the two type 9 segments above.
  if (!written(spice::spkAddType13(spk, {kProbeId, kCometId, 1, e.start, e.end, "DEMO PROBE"}, 7, s, t, &err), err,
               "probe segment", error))
    return false;
  const std::string spkPath = kernel("demo_comet.bsp");
  if (!written(spk.write(spkPath, &err), err, spkPath, error)) return false;

  // Attitude.
  spice::DafWriter ck("CK", 2, 6, "DEMO PROBE CK", "Demo comet mission: made-up attitude of the probe.");
  std::vector<double> ticks;
  std::vector<spice::Quaternion> q;
  // Each J2000-to-probe matrix is copied row by row into the 3x3 form. Mat is row-major, as
  // multiply shows.
  for (double et : grid(e, kPointingStep)) {
    const Mat m = j2000ToProbe(e, et);
    double c[3][3], quat[4];
    for (int i = 0; i < 9; ++i) c[i / 3][i % 3] = m[static_cast<size_t>(i)];
    spice::matrixToQuaternion(c, quat);
    // q and -q are the same rotation, so a quaternion is negated whenever its dot product with the
    // previous one is negative. Neighbours then lie in the same hemisphere, and interpolating
    // between them turns the short way, not nearly a full turn.
    if (!q.empty() && quat[0] * q.back()[0] + quat[1] * q.back()[1] + quat[2] * q.back()[2] +
                              quat[3] * q.back()[3] < 0)
      for (double& v : quat) v = -v;  // the same rotation, next to the previous one
    // These ticks follow the clock written above: et = 10 s gives 655360 ticks.
    ticks.push_back(et * kTicksPerSecond);
    q.push_back({quat[0], quat[1], quat[2], quat[3]});
  }
  // The single interval start at the first tick makes the whole segment one interpolation
  // interval.
  if (!written(spice::ckAddType3(ck, {kProbeFrameId, 1, ticks.front(), ticks.back(), false, "DEMO PROBE"}, ticks, q,
                                 {}, {ticks.front()}, &err),
               err, "pointing segment", error))
    return false;
  const std::string ckPath = kernel("demo_probe.bc");
  if (!written(ck.write(ckPath, &err), err, ckPath, error)) return false;

  // Meta-kernel: paths relative to the working directory.
  const std::string mk =
      "KPL/MK\n\n"
      "Demo comet mission (generated): every kernel the program needs.\n"
      "Paths are relative to the working directory of the program.\n\n"
      "\\begindata\n\n"
      "PATH_VALUES = ( '" + std::string(kKernelDir) + "' )\n"
      "PATH_SYMBOLS = ( 'DEMO' )\n"
      "KERNELS_TO_LOAD = ( '$DEMO/demo_comet.tls'\n"
      "                    '$DEMO/demo_comet.tpc'\n"
      "                    '$DEMO/demo_comet.tf'\n"
      "                    '$DEMO/demo_probe.tsc'\n"
      "                    '$DEMO/demo_comet.bsp'\n"
      "                    '$DEMO/demo_probe.bc' )\n\n"
      "\\begintext\n";
  // The meta-kernel is written last, after every kernel it lists. '$DEMO' expands to kKernelDir,
  // so loading works only from the directory that holds "missions".
  return written(spice::writeTextFile(kMetaKernel, mk, &err), err, kMetaKernel, error);
}

}  // namespace demo
