// Size of the fields held in memory, for the growth check of the time loop.
//
// A bunch of 1 C at c makes, at a distance r from its path, Hphi = c*lambda/(2*pi*r)
// (A/m), lambda its line density. Its density is at most 1/DDZ (the whole charge in one
// mesh step), and it drives the fields on the ring IRDRIVE, or on the axis at the radius
// gdr(1)/2 of the disc around it. hscale is that field: whatever the structure does with
// it (reflections, focusing on the axis, the sum of the bunches of a train), the field
// of a stable scheme stays within a small multiple of it, since the energy it holds is
// what the bunch has left behind.
#include <cmath>

#include "geometry/mesh.hpp"
#include "run/constants.hpp"
#include "run/params.hpp"
#include "solver/fields.hpp"
#include "solver/step.hpp"

float hscale() {
  const int IRD = latc.IRDRIVE;
  const long ngr = gr_data.gr.size();
  float r = 0.0f;
  if (IRD >= 2 && IRD <= ngr) r = gr(IRD);
  else if (ngr >= 1) r = 0.5f * gdr(1);
  if (!(r > 0.0f) || !(latc.DDZ > 0.0f)) return 0.0f;
  return cons.CLIGHT / (2.0f * cons.PI * r * latc.DDZ);
}

float hmax_held(int MROT) {
  // The monopole step leaves Hr at 0 and uses the Hz slot for the running sum of Hphi
  // of the field-line plot, which is no field: only Hphi counts there.
  const int c0 = MROT == 0 ? 2 : 1, c1 = MROT == 0 ? 2 : 3;
  float big = 0.0f;
  for (int c = c0; c <= c1; ++c) {
    const arr1<float> &h = he_data.h[c];
    const float *p = h.data();
    for (long m = 0; m < h.size(); ++m) {
      const float a = std::fabs(p[m]);
      if (!(a <= big)) big = a; // NaN and infinity end up in big
      if (!std::isfinite(big)) return big;
    }
  }
  return big;
}
