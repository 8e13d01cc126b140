// Size of the fields held in memory, for the growth check of the time loop.
//
// A bunch of 1 C at c makes, at a distance r from its path, Hphi = c*lambda/(2*pi*r)
// (A/m), lambda its line density. Its density is at most 1/DDZ (the whole charge in one
// mesh step), and it drives the fields on the ring IRDRIVE, or on the axis at the radius
// gdr(1)/2 of the disc around it. hscale is that field: whatever the structure does with
// it (reflections, focusing on the axis, the sum of the bunches of a train), the field
// of a stable scheme stays within a small multiple of it, since the energy it holds is
// what the bunch has left behind.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {

// Largest magnitude of x[0 .. n-1], or its first value that is not finite. Each thread
// scans its own static share in order and keeps its maximum, or the first NaN or infinity
// it meets, in its own slot; the slots are then taken in the order of the shares. A
// maximum does not depend on the order, and the first non-finite value of the lowest share
// that holds one is the first in the array: the same value with any number of threads.
float amax(const float *x, long n) {
  const int nthr = n >= 65536 ? omp_get_max_threads() : 1;
  std::vector<float> part(static_cast<std::size_t>(nthr), 0.0f);
#pragma omp parallel num_threads(nthr)
  {
    const int T = omp_get_num_threads(), t = omp_get_thread_num();
    const long lo = n * t / T, hi = n * (t + 1) / T;
    float big = 0.0f;
    for (long m = lo; m < hi; ++m) {
      const float a = std::fabs(x[m]);
      if (!(a <= big)) big = a; // NaN and infinity end up in big
      if (!std::isfinite(big)) break;
    }
    part[static_cast<std::size_t>(t)] = big;
  }
  float big = 0.0f;
  for (const float p : part) {
    if (!std::isfinite(p)) return p;
    big = std::max(big, p);
  }
  return big;
}

} // namespace

float hmax_held(int MROT) {
  // The monopole step leaves Hr at 0 and uses the Hz slot for the running sum of Hphi
  // of the field-line plot, which is no field: only Hphi counts there.
  const int c0 = MROT == 0 ? 2 : 1, c1 = MROT == 0 ? 2 : 3;
  float big = 0.0f;
  for (int c = c0; c <= c1; ++c) {
    const arr1<float> &h = he_data.h[c];
    const float b = amax(h.data(), h.size());
    if (!std::isfinite(b)) return b;
    big = std::max(big, b);
  }
  return big;
}
