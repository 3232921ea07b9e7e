// The demo mission's SPICE kernels, written by the project's own kernel
// writers (spice/writers.h) into <kMissionDir>/kernels, relative to the
// working directory:
//   demo_comet.tls  leapseconds (the public table up to 2017-JAN-1)
//   demo_comet.tpc  pole and spin of the comet and the moonlet
//   demo_comet.tf   names and ID codes of the bodies; the body-fixed frames,
//                   the probe's C-kernel frame and its two cameras' frames
//   demo_probe.tsc  the probe's clock (65536 ticks per TDB second)
//   demo_comet.bsp  comet from the Sun (type 9), moonlet from the comet
//                   (type 9), probe from the comet (type 13)
//   demo_probe.bc   the probe's attitude (type 3)
//   demo_comet.tm   the meta-kernel that lists them
#pragma once

#include <string>

#include "demo/demo_model.h"

namespace demo {

constexpr const char* kKernelDir = "missions/Demo_Comet/kernels";
constexpr const char* kMetaKernel = "missions/Demo_Comet/kernels/demo_comet.tm";

// Sampling of the recorded motions: every state of the SPK segments and
// every pointing instance of the C-kernel lies on this grid from
// Epochs::start to Epochs::end.
constexpr double kCometStep = 3600.0, kMoonletStep = 600.0, kProbeStep = 600.0, kPointingStep = 20.0;
constexpr double kTicksPerSecond = 65536.0;

// Writes the leapseconds kernel, loads it and gives the epochs of the
// mission's times; false with *error set.
bool writeLeapsecondsAndEpochs(Epochs* epochs, std::string* error);

// Writes every other kernel and the meta-kernel; false with *error set.
bool writeKernels(const Epochs& epochs, std::string* error);

}  // namespace demo
