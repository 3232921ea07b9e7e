// Euler angles: m2eul_c recovers the angles of every valid axis sequence
// from the matrix built with them, including the degenerate middle angles.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "spice/rotation.h"
#include "spice/spice.h"
#include "toolkit_state.h"

TEST(Rotation, EveryAxisSequenceRoundTrips) {
  spice_test::freshToolkit();
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-3.0, 3.0);
  int sequences = 0;
  for (int a3 = 1; a3 <= 3; ++a3)
    for (int a2 = 1; a2 <= 3; ++a2)
      for (int a1 = 1; a1 <= 3; ++a1) {
        // Skipping middle axes equal to a neighbour leaves 6 sequences with three different axes
        // plus 6 with a3 == a1, hence the 12 checked below.
        if (a2 == a3 || a2 == a1) continue;
        ++sequences;
        for (int trial = 0; trial < 50; ++trial) {
          // Halving keeps the middle angle in (-1.5, 1.5), inside the (-pi/2, pi/2) range that
          // three-different-axis sequences recover.
          double t3 = u(rng), t2 = u(rng) / 2.0, t1 = u(rng);
          if (a3 == a1) t2 = std::fabs(t2) + 0.01;  // middle angle in (0, pi)
          double r[3][3], b3, b2, b1;
          spice::eulerToMatrix(t3, t2, t1, a3, a2, a1, r);
          m2eul_c(r, a3, a2, a1, &b3, &b2, &b1);
          ASSERT_FALSE(failed_c());
          EXPECT_NEAR(b3, t3, 1e-12) << a3 << a2 << a1;
          EXPECT_NEAR(b2, t2, 1e-12) << a3 << a2 << a1;
          EXPECT_NEAR(b1, t1, 1e-12) << a3 << a2 << a1;
        }
        // Degenerate middle angle: angle3 is 0 and angle1 carries the turn.
        double r[3][3], b3, b2, b1;
        // Zero for repeated-axis sequences and pi/2 otherwise; only a combination of angle3 and
        // angle1 is fixed there, so the matrix rebuilt from the results is compared instead of the
        // angles.
        const double mid = a3 == a1 ? 0.0 : M_PI / 2;
        spice::eulerToMatrix(0.4, mid, 0.3, a3, a2, a1, r);
        m2eul_c(r, a3, a2, a1, &b3, &b2, &b1);
        double back[3][3];
        spice::eulerToMatrix(b3, b2, b1, a3, a2, a1, back);
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) EXPECT_NEAR(back[i][j], r[i][j], 1e-12) << a3 << a2 << a1;
        EXPECT_EQ(b3, 0.0);
      }
  EXPECT_EQ(sequences, 12);
  double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, a, b, c;
  m2eul_c(r, 0, 2, 1, &a, &b, &c);
  EXPECT_EQ(spice_test::shortMessage(), "SPICE(BADAXISNUMBERS)");
  // Clears the BADAXISNUMBERS error so the next expectation reads only the next call's message.
  spice_test::freshToolkit();
  // Twice the identity keeps orthogonal directions but has determinant 8, so it is no rotation.
  const double scaled[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  m2eul_c(scaled, 3, 2, 1, &a, &b, &c);
  EXPECT_EQ(spice_test::shortMessage(), "SPICE(NOTAROTATION)");
  spice_test::freshToolkit();
}
