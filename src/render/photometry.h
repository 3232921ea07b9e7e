// Photometric models: the grey level of a surface element for a unit normal,
// a unit Sun direction and a unit observer direction (all in one frame).
//
//   model 0 (and any value other than 1, 2, 3)  Lambert          a mu0 + b
//   model 1                                     Lommel-Seeliger  a mu0 / (mu0 + mu) + b
//   model 2                                     Lunar-Lambert    a (2 L mu0 / (mu0 + mu) + (1 - L) mu0) + b
//   model 3                                     Minnaert         a mu0^k mu^(k - 1) + b
//
// mu0 = normal . sunDir and mu = normal . obsDir, each replaced by 0 when not
// positive; gain a = 0.9, offset b = 0 with real colours, else a = 0.7,
// b = 0.2. Lambert and Lommel-Seeliger are computed in single precision,
// Lunar-Lambert and Minnaert in double (mu0^k in single).
//
// Degenerate input: where mu0 + mu is 0 (the element faces away from both the
// Sun and the observer) the ratio mu0 / (mu0 + mu) is taken as 0, so the
// result is b; Minnaert with mu = 0 and k < 1 (infinite at the limb) also
// gives b.
#pragma once

#include "geometry/vectors.h"

// The models (_photModel, the "View/Photometric model... " rows in order).
enum {
  PHOT_LAMBERT = 0,          // a mu0 + b
  PHOT_LOMMEL_SEELIGER = 1,  // a mu0 / (mu0 + mu) + b
  PHOT_LUNAR_LAMBERT = 2,    // parameter L (slider "Adjust 'L'")
  PHOT_MINNAERT = 3,         // parameter k (slider "Adjust 'k'")
};

// The model computed with an explicit parameter (L or k) and colour setting.
float photometricIntensity(vect normal, int model, vect sunDir, vect obsDir, bool realColors,
                           float parameter);

// The parameter of models 2 and 3: the value of _photSlider, or the slider's
// start value (0.49 for L, 0.42 for k) while no slider exists.
float currentPhotParameter(int model);

// The model with _realColors and the current parameter.
float intensityFromPhotModel(vect normal, int model, vect sunDir, vect obsDir);
