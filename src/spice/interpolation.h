// Polynomial interpolation of tabulated values, as the SPK and CK segment
// types with time tags use it. At most 32 nodes. The order of operations is
// the toolkit's (Neville's tableau for Lagrange, the doubled-node tableau for
// Hermite), so the results agree with it to the last bit.
#pragma once

namespace spice {

// Lagrange interpolation of values y[k*stride] at nodes x[k], at t.
inline double lagrange(const double* x, const double* y, int stride, int n, double t) {
  double p[32];
  for (int i = 0; i < n; ++i) p[i] = y[i * stride];
  for (int j = 1; j < n; ++j)
    for (int i = 0; i < n - j; ++i) {
      const double c1 = x[i + j] - t, c2 = x[i] - t, den = x[i + j] - x[i];
      p[i] = (c1 * p[i] - c2 * p[i + 1]) / den;
    }
  return p[0];
}

// Hermite interpolation of values f and derivatives df at n nodes x, at t;
// each derivative is first multiplied by dscale (1 for times as they are).
// The interpolating polynomial's derivative at t goes to *deriv when given
// (in the units of the scaled derivatives).
inline double hermite(const double* x, const double* f, const double* df, int fstride, int n, double t,
                      double* deriv = nullptr, double dscale = 1.0) {
  if (n < 1 || n > 32) return 0.0;
  double w[64], dw[64];
  for (int i = 0; i < n; ++i) {
    w[2 * i] = f[i * fstride];
    w[2 * i + 1] = df[i * fstride] * dscale;
  }
  // First column: the Taylor line at each node (odd entries) and the chord
  // between neighbouring nodes (even entries), at t; their derivatives
  // before the values they depend on are replaced.
  for (int i = 0; i + 1 < n; ++i) {
    const double c1 = x[i + 1] - t, c2 = t - x[i], den = x[i + 1] - x[i];
    dw[2 * i] = w[2 * i + 1];
    dw[2 * i + 1] = (w[2 * i + 2] - w[2 * i]) / den;
    const double taylor = w[2 * i + 1] * (t - x[i]) + w[2 * i];
    w[2 * i + 1] = (c1 * w[2 * i] + c2 * w[2 * i + 2]) / den;
    w[2 * i] = taylor;
  }
  dw[2 * n - 2] = w[2 * n - 1];
  w[2 * n - 2] = w[2 * n - 1] * (t - x[n - 1]) + w[2 * n - 2];
  // Further columns, each node counted twice.
  for (int j = 2; j <= 2 * n - 1; ++j)
    for (int i = 1; i <= 2 * n - j; ++i) {
      const int xi = (i + 1) / 2 - 1, xij = (i + j + 1) / 2 - 1;
      const double c1 = x[xij] - t, c2 = t - x[xi], den = x[xij] - x[xi];
      if (deriv) dw[i - 1] = (c1 * dw[i - 1] + c2 * dw[i] + (w[i] - w[i - 1])) / den;
      w[i - 1] = (c1 * w[i - 1] + c2 * w[i]) / den;
    }
  if (deriv) *deriv = dw[0];
  return w[0];
}

// The nodes 1, 2, ..., n of a table of equally spaced times, for
// interpolating on the normalised time (t - first) / step + 1.
inline void unitNodes(double* x, int n) {
  for (int i = 0; i < n; ++i) x[i] = double(i + 1);
}

}  // namespace spice
