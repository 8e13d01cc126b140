// The end columns that sum an update equation's terms in their own order keep that order:
// each variant against its equation on values where the two orders round differently.
// 1 - 0.75 ulp rounds down to 1 - 2**-24 and 1 + 0.375 ulp of the binade above back to 1,
// so the term taken before or after the cancellation of the two ones decides the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "solver/equations.hpp"

namespace {
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
} // namespace

TEST(Equations, EndColumnVariantsKeepTheirSummationOrder) {
  const float t26 = std::ldexp(3.0f, -26), t25 = std::ldexp(3.0f, -25);
  struct row {
    const char *what;
    float variant, regular; // the variant and its equation on the same values
    float want;             // the variant's order worked out by hand
  } rows[] = {
      // Ephi on the axis in column 1: (Hr - dx2*Hz) - ghost Hr, against (Hr - Hr_l) - dx2*Hz.
      {"axis Ephi, column 1", ep_axis_col1(0.0f, 1.0f, 1.0f, t26, 1.0f, 1.0f),
       ep_axis(0.0f, 1.0f, 1.0f, t26, 1.0f, 1.0f), -t26},
      // Ez in column 1: (dx5*Hphi - dx6*Hphi_b) - Hr, against (dx5*Hphi - Hr) - dx6*Hphi_b.
      {"Ez, column 1", ez_upd_col1(0.0f, 1.0f, 1.0f, 1.0f, 1.0f, t26, 1.0f, 1.0f),
       ez_upd(0.0f, 1.0f, 1.0f, 1.0f, 1.0f, t26, 1.0f, 1.0f), -t26},
      // Hz at the right end: (cx5*Ephi_u + Er) - cx6*Ephi, against (cx5*Ephi_u - cx6*Ephi) + Er.
      {"Hz, column NZ", hz_upd_end(0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, t25),
       hz_upd(0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, t25), -std::ldexp(1.0f, -23)},
  };
  for (const row &r : rows) {
    EXPECT_TRUE(same_bits(r.variant, r.want)) << r.what << ": got " << r.variant << ", want " << r.want;
    EXPECT_FALSE(same_bits(r.variant, r.regular)) << r.what << ": the values do not tell the orders apart";
  }
}
