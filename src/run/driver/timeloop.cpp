// The time loop of a run: one field step of the run's azimuthal mode and one step of
// its wake integration per time step, progress lines on the terminal at every tenth of
// the steps, the stop test of the CPU-time monitor and the field-line snapshots.
#include "run/driver/timeloop.hpp"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "geometry/mesh.hpp"
#include "results/snapshots.hpp"
#include "run/constants.hpp"
#include "run/params.hpp"
#include "run/records.hpp"
#include "run/interrupts.hpp"
#include "run/units.hpp"
#include "solver/fields.hpp"
#include "solver/step.hpp"

void cpulft(float TSOS, float TMAX, bool &LSTOP) {
  // The reserve is compared with a fixed hour of time left; TMAX plays no part.
  (void)TMAX;
  LSTOP = TSOS > 3600.0f;
}

// Time sum of Hphi in the Hz slot (unused by the monopole step) for the field-line plot;
// all columns from 1 are held, since this runs only without LCBACK.
static void hphisum() {
  const long NR = latc.NR;
  if (NR < 1) return;
  const int jf = std::min<long>(eline.JFRONT, he_data.h[3].size() / NR);
  float *__restrict hz = he_data.h[3].data();
  const float *__restrict hp = he_data.h[2].data();
#pragma omp parallel for schedule(static)
  for (int j = 1; j <= jf; ++j) {
    const long b = (j - 1) * NR;
    for (long i = 0; i < NR; ++i) hz[b + i] = hz[b + i] + hp[b + i];
  }
}

// Fields that grow without bound reach the wake accumulators as infinity or NaN. They
// are looked at once per progress line and at the end of the loop: a run whose wake is
// no longer finite stops there, with the step and the time-step data that explain it.
// Every sample that a result reads is looked at: the extrema take one beyond the NW
// reported ones, the loss and kick factors the NQ samples of the bunch, which are more
// than NW when the wake is shorter than the bunch.
static void check_wakes(int nstep) {
  const long n = std::max<long>(static_cast<long>(mp.NW) + 1, qkar.NQ);
  for (const arr1<float> *w : {&wzwy_data.wz, &wzwy_data.wp, &wzwy_data.wy, &wzwy_data.wt}) {
    const float *p = w->data();
    const long m = std::min<long>(n, w->size());
    for (long i = 0; i < m; ++i) {
      if (std::isfinite(p[i])) continue;
      rec(ndev.NOUT, "(1X,A,I7,A,I10,A,I7,A,G13.5)", "*** STOP *** MT =", latc.MTE,
          " LETS THE FIELDS GROW WITHOUT BOUND: THE WAKE IS NOT FINITE AT TIME STEP", nstep,
          ". RECOMMENDED MT =", tstep.MTREC, ", LARGEST DDZ/DDR =", tstep.RATIO);
      zstop();
    }
  }
}

// Fields that grow without bound, caught before they overflow. hscale is the field of
// the whole bunch packed into one mesh step at its ring: the fields of the stable runs
// of the test and example decks stay below 0.6 of it in both modes, and an unstable
// solution grows by orders of magnitude per tenth of the run. So a field above
// GROWTH_LIMIT times hscale, or above hscale and GROWTH_RATE times what it was at the
// previous check, comes from a growing solution of the scheme, not from the structure.
// Looked at with every progress line and at the end of the loop, before any result.
inline constexpr float GROWTH_LIMIT = 1000.0f;
inline constexpr float GROWTH_RATE = 4.0f;
static float growth_prev = 0.0f; // hmax/hscale at the previous check of the run

static void check_growth(int nstep) {
  const float hs = hscale();
  if (!(hs > 0.0f)) return;
  const float g = hmax_held(wpl.MROT) / hs;
  const bool grows = g > 1.0f && growth_prev > 0.0f && g > GROWTH_RATE * growth_prev;
  if (!(g <= GROWTH_LIMIT) || grows) {
    const bool ends = tstep.RATIOE > 1.0f;
    const char *tail = ends ? ": NO MT IS STABLE AT THE OPEN ENDS, USE DDZ <= DDR." : ".";
    // Fields that have overflowed between two checks give no size to print.
    if (std::isfinite(g))
      rec(ndev.NOUT, "(1X,A,I7,A,I10,A,G13.5,A,I7,A,G13.5,A)", "*** STOP *** MT =", latc.MTE,
          " LETS THE FIELDS GROW WITHOUT BOUND: AT TIME STEP", nstep, " THE MAGNETIC FIELD IS", g,
          " TIMES THAT OF THE WHOLE BUNCH IN ONE MESH STEP. RECOMMENDED MT =", tstep.MTREC,
          ", DDZ/DDR IN THE BEAM PIPES =", tstep.RATIOE, tail);
    else
      rec(ndev.NOUT, "(1X,A,I7,A,I10,A,I7,A,G13.5,A)", "*** STOP *** MT =", latc.MTE,
          " LETS THE FIELDS GROW WITHOUT BOUND: AT TIME STEP", nstep,
          " THE MAGNETIC FIELD IS NOT FINITE. RECOMMENDED MT =", tstep.MTREC, ", DDZ/DDR IN THE BEAM PIPES =",
          tstep.RATIOE, tail);
    zstop();
  }
  if (std::isfinite(g)) growth_prev = g;
}

// The wake integration of time step k (its field step k + 1 done), from the fields L of
// that step (the field arrays, or the lines a group kept of it).
static void wake_step(int k, const wkfld_t &L) {
  const int MROT = wpl.MROT;
  const int NW = mp.NW;
  if (wpl2.LNAPOLY && MROT == 0) napl1(k, mp.KX, NW, L);
  else if (wpl2.LNAPOLY && MROT == 1) napl2(k, mp.KX, NW, L);
  else if (!win2.LTAVO || MROT == 0) jmpbm(k, mp.KX, NW, L);
  else if (MROT == 1) conbm(k, mp.KX, mp.KY, NW, L);
}

void time_loop() {
  const int NT = wind.NT;
  const int MROT = wpl.MROT;
  const int KSTART = mp.KSTART;
  const int STEP10 = (NT - KSTART - 1) / 10;
  int next = KSTART + STEP10;
  int tenth = 1;
  // Field steps share one sweep over memory where nothing between them reads the fields
  // but the wake integration, from the lines a group keeps of each step: not with the
  // field-line snapshots or the CPU-time monitor, and not across a progress line.
  // Snapshots only of the monopole field, whose Hphi is the stream function they draw.
  const bool snaps = MROT == 0 && mp.LPLEC && !win2.LCBACK;
  const bool groups = (MROT == 0 || MROT == 1) && !snaps && !mp.LCPUTM;
  growth_prev = 0.0f;
  // A group integrates the straight-line wake of its steps in its sweep; the Napoly
  // contour of each step is integrated here from the lines the group kept.
  stepping.WAKE = groups && !wpl2.LNAPOLY;
  int ahead = 0, slot = -1; // field steps done beyond step k + 1; the lines of step k
  const double t0 = steptime_now();
  for (int k = KSTART; k <= NT - 1; ++k) {
    // A signal ends the run here, between two steps (or groups of steps).
    interrupt_check(k, NT);
    mp.KEND = k;
    if (k == next) {
      check_wakes(k);
      check_growth(k);
      rec(NTERM, "(A,I4,A)", " > ", 10 * tenth, "% OVER");
      next += STEP10;
      ++tenth;
    }

    if (ahead > 0) {
      --ahead;
      ++slot;
    } else {
      int nmax = groups ? std::min(stepping.GROUP, NT - k) : 1;
      if (next > k) nmax = std::min(nmax, next - k);
      const int n = mode_steps(MROT, k + 1, nmax);
      ahead = n - 1;
      slot = n > 1 ? 0 : -1; // a group leaves the lines of each of its steps
    }
    if (slot < 0 || !stepping.WAKE) {
      const double tw = steptime_now();
      wake_step(k, slot >= 0 ? wkfld_slot(slot) : wkfld_held());
      if (steptime.ON) steptime.WAKE += omp_get_wtime() - tw;
    }

    if (mp.LCPUTM) {
      bool LSTOP = false;
      cpulft(mp.TSOS, mp.TMAX, LSTOP);
      if (LSTOP) break;
    }

    if (snaps) {
      if (!mp.LPLC) hphisum();
      if (k + 1 >= mp.KSNAP) {
        eplot(mp.TITLE, mp.NPLOT, k + 1, mp.LPLE, mp.LPALL);
        mp.TSNAP = mp.TSNAP + mp.DTSNAP;
        mp.KSNAP = nint(mp.TSNAP);
      }
    }
  }
  stepping.WAKE = false;
  interrupt_check(-1, 0);
  check_wakes(mp.KEND + 1);
  if (steptime.ON) steptime.LOOP += omp_get_wtime() - t0;
  check_growth(mp.KEND + 1);
}
