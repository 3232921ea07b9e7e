// Polynomial interpolation of tabulated values, as the SPK and CK segment
// types with unequally spaced time tags use it. At most 32 nodes.
#pragma once

namespace spice {

// Lagrange interpolation (Neville) of values y[k*stride] at times x[k].
inline double lagrange(const double* x, const double* y, int stride, int n, double t) {
  double p[32];
  for (int i = 0; i < n; ++i) p[i] = y[i * stride];
  for (int j = 1; j < n; ++j)
    for (int i = 0; i < n - j; ++i) {
      const double c1 = t - x[i + j], c2 = x[i] - t, den = x[i] - x[i + j];
      p[i] = (c1 * p[i] + c2 * p[i + 1]) / den;
    }
  return p[0];
}

// Hermite interpolation of values f and derivatives df at n nodes x; the
// interpolating polynomial's derivative at t in *deriv when deriv is given.
inline double hermite(const double* x, const double* f, const double* df, int fstride, int n, double t,
                      double* deriv = nullptr) {
  double z[64] = {}, q[64] = {};
  const int m = 2 * n;
  for (int i = 0; i < n; ++i) {
    z[2 * i] = z[2 * i + 1] = x[i];
    q[2 * i] = q[2 * i + 1] = f[i * fstride];
  }
  // Divided differences in place; coef[k] = q[k] after pass k.
  double coef[64];
  coef[0] = q[0];
  double prev[64];
  for (int i = 0; i < m; ++i) prev[i] = q[i];
  for (int k = 1; k < m; ++k) {
    double cur[64];
    for (int i = 0; i < m - k; ++i) {
      const double dz = z[i + k] - z[i];
      if (k == 1 && dz == 0.0) cur[i] = df[(i / 2) * fstride];
      else cur[i] = (prev[i + 1] - prev[i]) / dz;
    }
    coef[k] = cur[0];
    for (int i = 0; i < m - k; ++i) prev[i] = cur[i];
  }
  double r = coef[m - 1], dr = 0.0;
  for (int k = m - 2; k >= 0; --k) {
    dr = dr * (t - z[k]) + r;
    r = r * (t - z[k]) + coef[k];
  }
  if (deriv) *deriv = dr;
  return r;
}

}  // namespace spice
