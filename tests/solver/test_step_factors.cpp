// The field steps of both modes take dt only from the time-step record: factors set there
// by hand, far from those of the mesh's MTE, are the ones the step applies.
#include <gtest/gtest.h>

#include "minirun.hpp"


// Step 4 with MTE = 3 computes columns 1 .. 3 and puts the head in column 2. From
// Er(column 3) = 1 and all else 0, the magnetic update gives Hphi(i, 2) = -FACH and the
// electric one Er(i, 2) = FACE*(Hphi(i, 1) - Hphi(i, 2)) = FACE*FACH; from zero fields
// the ring source alone gives Ez(IRDRIVE, 2) = -a*q*DDZ/gdr/(FACQ*r), a = 0.5 for the
// monopole's ring, 1 for the dipole's. Powers of two keep the expected values exact.
TEST(StepFactors, TheStepUsesTheFactorsOfTheTimeStepRecord) {
  const float FACH = 0.25f, FACE = 0.5f, FACQ = 2.0f;
  for (int mrot : {0, 1})
    for (bool source : {false, true}) {
      const minirun_t c = short_run(3);
      mini_setup(c);
      wpl.MROT = mrot;
      vacuum_cells();
      celall();
      if (source) {
        qkar.NQ = 1;
        wzwy_data.qkst(1) = 8.0f;
      } else {
        for (int i = 1; i <= c.NR; ++i) ev(1, node(i, 3)) = 1.0f;
      }
      ASSERT_NE(tstep.FACH, FACH);
      tstep.FACH = FACH;
      tstep.FACE = FACE;
      tstep.FACQ = FACQ;
      hold_window(4);
      if (mrot == 0) mefld(4);
      else hefld(4);
      const std::string what = std::string(mrot ? "dipole" : "monopole") + (source ? ", source" : ", fields");
      if (source) {
        const float a = mrot == 0 ? 0.5f : 1.0f;
        const float want = -(a * 8.0f * (latc.DDZ / gdr(3))) / (FACQ * gr(3));
        EXPECT_FLOAT_EQ(ev(3, node(3, 2)), want) << what;
      } else {
        for (int i = 1; i < c.NR; ++i) {
          EXPECT_EQ(hv(2, node(i, 2)), -FACH) << what << " line " << i;
          EXPECT_EQ(ev(1, node(i, 2)), FACE * FACH) << what << " line " << i;
        }
      }
    }
}
