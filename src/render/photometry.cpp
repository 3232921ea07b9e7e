/*
 * Computes a surface element's grey level from one of four photometric models.
 * photometricIntensity is the pure computation with every input given explicitly, and
 * intensityFromPhotModel feeds it _realColors and the L or k parameter. That parameter comes from
 * the slider, or from a fixed start value while no slider exists.
 */
#include "render/photometry.h"

#include <FL/Fl_Valuator.H>

#include <cmath>

#include "render/render_globals.h"

float photometricIntensity(vect normal, int model, vect sunDir, vect obsDir, bool realColors,
                           float parameter) {
  const float a = realColors ? 0.9f : 0.7f;
  const float b = realColors ? 0.0f : 0.2f;
  float mu0 = dot(normal, sunDir);
  // !(mu0 > 0) also maps NaN to 0.
  if (!(mu0 > 0.0f)) mu0 = 0.0f;
  // Any model outside 1..3 is treated as Lambert, and is returned before mu is computed.
  if (model < PHOT_LOMMEL_SEELIGER || model > PHOT_MINNAERT) return a * mu0 + b;

  float mu = dot(normal, obsDir);
  if (!(mu > 0.0f)) mu = 0.0f;
  const float sum = mu0 + mu;
  switch (model) {
    case PHOT_LOMMEL_SEELIGER: {
      float ratio = sum > 0.0f ? mu0 / sum : 0.0f;
      return a * ratio + b;
    }
    case PHOT_LUNAR_LAMBERT: {
      const double L = parameter;
      // Example with L 0.49, mu0 = mu = 0.5 and real colours: 0.9 * (2 * 0.49 * 0.5 + 0.51 * 0.5)
      // = 0.9 * 0.745 = 0.6705.
      double ratio = sum > 0.0f ? (double)mu0 / (double)(mu0 + mu) : 0.0;
      return (float)(a * (2.0 * L * ratio + (1.0 - L) * mu0) + b);
    }
    default: {  // PHOT_MINNAERT
      const double k = parameter;
      // Returns b where pow(0, k - 1) would be infinite. With k >= 1 the power stays finite; for
      // example, k = 1 gives pow(0, 0) = 1.
      if (mu == 0.0f && k < 1.0) return b;
      float mu0k = std::pow(mu0, (float)k);
      return (float)(a * (double)mu0k * std::pow((double)mu, k - 1.0) + b);
    }
  }
}

float currentPhotParameter(int model) {
  if (_photSlider) return (float)_photSlider->value();
  return model == PHOT_MINNAERT ? 0.42f : 0.49f;
}

float intensityFromPhotModel(vect normal, int model, vect sunDir, vect obsDir) {
  return photometricIntensity(normal, model, sunDir, obsDir, _realColors,
                              currentPhotParameter(model));
}
