// Chebyshev series, as SPK and PCK segments store them, and the record of
// equal intervals that covers a time.
#pragma once

#include <cmath>

namespace spice {

// Sum of c[i] T_i(s) for i < n (Clenshaw's recurrence); s in [-1, 1]. Each
// step adds the coefficient to the whole recurrence term, c + (2s w1 - w2),
// which is the toolkit's grouping and so its last bit.
inline double chebyshevSum(const double* c, int n, double s) {
  double w0 = 0.0, w1 = 0.0, w2 = 0.0;
  const double s2 = 2.0 * s;
  for (int j = n - 1; j >= 1; --j) {
    w2 = w1;
    w1 = w0;
    w0 = c[j] + (s2 * w1 - w2);
  }
  return n > 0 ? c[0] + (s * w0 - w1) : 0.0;
}

// Derivative with respect to s of the sum of c[i] T_i(s) for i < n.
inline double chebyshevDerivative(const double* c, int n, double s) {
  double w0 = 0.0, w1 = 0.0, w2 = 0.0, d0 = 0.0, d1 = 0.0, d2 = 0.0;
  const double s2 = 2.0 * s;
  for (int j = n - 1; j >= 1; --j) {
    w2 = w1;
    w1 = w0;
    w0 = c[j] + (s2 * w1 - w2);
    d2 = d1;
    d1 = d0;
    d0 = w1 * 2.0 + d1 * s2 - d2;
  }
  return n > 0 ? w0 + s * d0 - d1 : 0.0;
}

// floor(x) kept within 0..n-1 (0 for NaN) before it becomes an integer: x is
// a time in units of a record's length, far outside the records for a time
// far outside the segment.
inline long recordIndex(double x, long n) {
  if (!(x >= 0.0)) return 0;
  if (x >= double(n - 1)) return n - 1;
  return long(std::floor(x));
}

}  // namespace spice
