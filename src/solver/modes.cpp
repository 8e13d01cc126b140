// The field step of the run's mode: the mode records, each with its own number MROT, and
// the run's MROT choosing among them.
#include "solver/modes.hpp"

#include "geometry/mesh.hpp"

namespace {
// The records of the modes that have a field step; a call for mode MROT goes to the
// record whose MROT it is, and to none for another number.
template <field_mode... M> struct mode_list {
  static int steps(int MROT, int NSTEP, int nmax) {
    int n = 1;
    (void)((M::MROT == MROT && (n = M::steps(NSTEP, nmax), true)) || ...);
    return n;
  }
  static void coefficients(int MROT) { (void)((M::MROT == MROT && (M::coefficients(), true)) || ...); }
};
using modes = mode_list<mono_t, dip_t>;
} // namespace

int mode_steps(int MROT, int NSTEP, int nmax) { return modes::steps(MROT, NSTEP, nmax); }

void step_coefficients(int MROT) {
  // The steps take no step on a mesh without lines or without time steps per column.
  if (latc.NR < 1 || latc.MTE < 1) return;
  modes::coefficients(MROT);
}
