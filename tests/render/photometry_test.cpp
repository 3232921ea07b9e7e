// Photometric models against their formulas and the special cases where two
// models coincide.
#include "render/photometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

vect unit(float x, float y, float z) { return normalize(vectDefine(x, y, z)); }

const vect kUp = {0, 0, 1};

// Without real colours the expected values follow 0.7 times the cosine plus 0.2, so square light
// gives 0.9 and grazing light gives 0.2; with real colours the offset is 0, so grazing gives 0.
TEST(Photometry, LambertGainAndOffset) {
  // Facing the Sun squarely; grazing Sun.
  EXPECT_FLOAT_EQ(photometricIntensity(kUp, 0, kUp, kUp, false, 0), 0.9f);
  EXPECT_FLOAT_EQ(photometricIntensity(kUp, 0, kUp, kUp, true, 0), 0.9f);
  EXPECT_FLOAT_EQ(photometricIntensity(kUp, 0, unit(1, 0, 0), kUp, false, 0), 0.2f);
  EXPECT_FLOAT_EQ(photometricIntensity(kUp, 0, unit(1, 0, 0), kUp, true, 0), 0.0f);
  // Sun behind the element counts as grazing; unknown model numbers are Lambert.
  EXPECT_FLOAT_EQ(photometricIntensity(kUp, 0, unit(0, 0, -1), kUp, false, 0), 0.2f);
  // The Sun is 45 degrees off the normal, so with kUp as the normal the Lambert cosine is s.z.
  vect s = unit(1, 0, 1);
  EXPECT_FLOAT_EQ(photometricIntensity(kUp, 7, s, kUp, false, 0),
                  photometricIntensity(kUp, 0, s, kUp, false, 0));
  EXPECT_FLOAT_EQ(photometricIntensity(kUp, -1, s, kUp, true, 0), 0.9f * s.z);
}

// With the Sun and the observer at one angle, mu0 / (mu0 + mu) is 1/2 at every angle, so the
// result is 0.7 / 2 + 0.2 = 0.55, or 0.9 / 2 = 0.45 with real colours.
TEST(Photometry, LommelSeeligerEqualAnglesGiveHalfGain) {
  for (float deg : {0.0f, 20.0f, 45.0f, 80.0f}) {
    float r = deg * 3.141592f / 180.0f;
    vect d = vectDefine(std::sin(r), 0, std::cos(r));
    EXPECT_NEAR(photometricIntensity(kUp, 1, d, d, false, 0), 0.7f / 2 + 0.2f, 1e-6) << deg;
    EXPECT_NEAR(photometricIntensity(kUp, 1, d, d, true, 0), 0.45f, 1e-6) << deg;
  }
}

TEST(Photometry, ModelsAgainstTheirFormulas) {
  const vect n = unit(0.2f, -0.1f, 1);
  const vect s = unit(1, 0.5f, 1.5f);
  const vect o = unit(-0.5f, 0.2f, 1);
  // mu0 is the cosine of incidence and mu the cosine of emission; both are positive for these
  // three vectors.
  const double mu0 = dot(n, s), mu = dot(n, o);
  for (bool real : {false, true}) {
    // These are the gain and offset of each colour mode used by every formula below.
    const double a = real ? 0.9 : 0.7, b = real ? 0.0 : 0.2;
    EXPECT_NEAR(photometricIntensity(n, 0, s, o, real, 0), a * mu0 + b, 1e-6);
    EXPECT_NEAR(photometricIntensity(n, 1, s, o, real, 0), a * mu0 / (mu0 + mu) + b, 1e-6);
    // Model 2 weights a doubled Lommel-Seeliger term by L and Lambert by 1 - L; 0.49 is also its
    // default parameter.
    for (double L : {0.0, 0.49, 1.0}) {
      EXPECT_NEAR(photometricIntensity(n, 2, s, o, real, (float)L),
                  a * (2 * L * mu0 / (mu0 + mu) + (1 - L) * mu0) + b, 1e-6);
    }
    // Model 3 is Minnaert with exponent k; 0.42 is its default parameter.
    for (double k : {0.42, 1.0, 1.7}) {
      EXPECT_NEAR(photometricIntensity(n, 3, s, o, real, (float)k),
                  a * std::pow(mu0, k) * std::pow(mu, k - 1) + b, 1e-6);
    }
  }
}

TEST(Photometry, SpecialParametersReduceToOtherModels) {
  const vect n = unit(0.3f, 0.1f, 1);
  const vect s = unit(1, 0.5f, 1.5f);
  const vect o = unit(-0.5f, 0.2f, 1);
  const float lambert = photometricIntensity(n, 0, s, o, false, 0);
  // L = 0 drops the Lommel-Seeliger term, and k = 1 makes mu^(k-1) equal 1, so both reduce to a *
  // mu0 + b.
  EXPECT_NEAR(photometricIntensity(n, 2, s, o, false, 0), lambert, 1e-6);
  EXPECT_NEAR(photometricIntensity(n, 3, s, o, false, 1), lambert, 1e-6);
  const double mu0 = dot(n, s), mu = dot(n, o);
  EXPECT_NEAR(photometricIntensity(n, 2, s, o, false, 1), 2 * 0.7 * mu0 / (mu0 + mu) + 0.2, 1e-6);
}

// Here mu0 = mu = -1; each model must return the bare offset, since model 3 with k = 0.42 would
// otherwise raise a negative cosine to a fractional power.
TEST(Photometry, FacingAwayFromSunAndObserverStaysFinite) {
  const vect down = {0, 0, -1};
  for (int model = 0; model <= 3; ++model) {
    for (float p : {0.0f, 0.42f, 1.0f}) {
      float v = photometricIntensity(kUp, model, down, down, false, p);
      EXPECT_TRUE(std::isfinite(v)) << model;
      EXPECT_FLOAT_EQ(v, 0.2f) << model;
    }
  }
  // Minnaert k < 1 with the observer at grazing view: the limb gives the offset.
  EXPECT_FLOAT_EQ(photometricIntensity(kUp, 3, kUp, unit(1, 0, 0), false, 0.42f), 0.2f);
}

TEST(Photometry, ParameterDefaultsWithoutSlider) {
  EXPECT_FLOAT_EQ(currentPhotParameter(2), 0.49f);
  EXPECT_FLOAT_EQ(currentPhotParameter(3), 0.42f);
}

}  // namespace
