// The parts of the sweep of the field step that do not depend on the mode: the division
// of the columns among the threads and the instruction set of the loops.
#include "solver/sweep.hpp"

#include <omp.h>

#include <algorithm>
#include <memory>
#include <vector>

std::vector<float> sweep_scratch;

namespace {
std::unique_ptr<sweep_mark_t[]> marks;
int nmarks = 0;
long ngroups = 0;
} // namespace

sweep_mark_t *sweep_marks(int n) {
  // New marks are 0, below every group's number.
  if (n > nmarks) {
    marks = std::make_unique<sweep_mark_t[]>(static_cast<std::size_t>(n));
    nmarks = n;
  }
  return marks.get();
}

long sweep_group_next() { return ++ngroups; }

vecisa_t vecisa;

int vecisa_widest() {
#ifdef ZELK_WIDE_SWEEP
  __builtin_cpu_init();
  if (__builtin_cpu_supports("x86-64-v4")) return 4;
  if (__builtin_cpu_supports("x86-64-v3")) return 3;
#endif
  return 1;
}

// Blocks of equal time rather than equal size. The columns do not all cost the same: a
// column in a beam pipe has a few open lines and one in a cavity many (col_work), and
// where the field is tiny (ahead of the bunch's wave front, in the tail of its
// distribution) the arithmetic on subnormal numbers is several times slower, so that the
// block that holds them holds up the step. The time of each block in a step, spread over
// its columns by their work, gives a time per unit of work of each column (smoothed over
// the steps); the next step's cuts divide the summed time equally. Every division of the
// window gives the same values, so this changes only the time. One record per mode.
balance_t balance[2];

void block_cols(int J0, int J1, const int *cut, int ncut, int t, int T, int &a, int &b) {
  if (cut && ncut == T) {
    a = cut[t];
    b = cut[t + 1] - 1;
  } else {
    const long N = J1 - J0 + 1;
    a = J0 + static_cast<int>(N * t / T);
    b = J0 + static_cast<int>(N * (t + 1) / T) - 1;
  }
}

long window_work(const colrun_t *run, int IZMWL, int J0, int J1) {
  long w = 0;
  for (int j = J0; j <= J1; ++j) w += col_work(run[j - IZMWL]);
  return w;
}

const int *balance_cuts(balance_t &bal, int J0, int J1, int T, const colrun_t *run, int IZMWL) {
  if (static_cast<int>(bal.tau.size()) < T) bal.tau.resize(T);
  if (T < 2 || J1 - J0 + 1 < T) return nullptr;
  if (static_cast<int>(bal.cost.size()) < J1 + 2) bal.cost.resize(J1 + 2, -1.0);
  // Columns not measured take the time per unit of work of the nearest measured one
  // before or after them.
  double last = -1.0;
  for (int j = J0; j <= J1; ++j)
    if (bal.cost[j] >= 0.0) {
      last = bal.cost[j];
      break;
    }
  if (last < 0.0) return nullptr;
  double tot = 0.0;
  for (int j = J0; j <= J1; ++j) {
    if (bal.cost[j] < 0.0) bal.cost[j] = last;
    last = bal.cost[j];
    tot += last * col_work(run[j - IZMWL]);
  }
  if (!(tot > 0.0)) return nullptr;
  bal.cut.assign(T + 1, J0);
  bal.cut[T] = J1 + 1;
  double sum = 0.0;
  int t = 1;
  for (int j = J0; j <= J1 && t < T; ++j) {
    sum += bal.cost[j] * col_work(run[j - IZMWL]);
    while (t < T && sum >= tot * t / T) bal.cut[t++] = j + 1;
  }
  for (; t < T; ++t) bal.cut[t] = J1 + 1;
  // At least one column per block.
  for (t = 1; t < T; ++t) bal.cut[t] = std::max(bal.cut[t], J0 + t);
  for (t = T - 1; t >= 1; --t) bal.cut[t] = std::min(bal.cut[t], std::min(bal.cut[t + 1] - 1, J1 + 1 - (T - t)));
  return bal.cut.data();
}

void balance_room(balance_t &bal, int J1) {
  if (static_cast<int>(bal.cost.size()) < J1 + 2) bal.cost.resize(J1 + 2, -1.0);
}

void balance_take(balance_t &bal, int J0, int J1, const int *cut, int ncut, int t, int T, const colrun_t *run,
                  int IZMWL) {
  if (T < 2) return;
  int a, b;
  block_cols(J0, J1, cut, ncut, t, T, a, b);
  if (a > b) return;
  const double d = bal.tau[t] / static_cast<double>(window_work(run, IZMWL, a, b));
  for (int j = a; j <= b; ++j) bal.cost[j] = bal.cost[j] < 0.0 ? d : 0.875 * bal.cost[j] + 0.125 * d;
}

int sweep_level() {
  if (vecisa.LEVEL < 0) vecisa.LEVEL = vecisa_widest();
  return vecisa.LEVEL;
}

// ---------------------------------------------------------------- groups of steps

wkline_t wkline;
stepping_t stepping;
steptime_t steptime;

double steptime_now() { return steptime.ON ? omp_get_wtime() : 0.0; }

int group_fits(int NSTEP, int nmax) {
  // At the right end the sweep takes the right pushes and open end of the later steps
  // between them, from columns NZ - 2 .. NZ in memory.
  if (eline.JFRONT > latc.NZ - 2 && eline.JFRONT > lfrbk.IZMWR) return 1;
  if (eline.JBACK <= 1 && lfrbk.IZMWL != 1) return 1;
  int S = 1, JB = eline.JBACK, JF = eline.JFRONT;
  for (; S < std::min(nmax, GROUPMAX); ++S) {
    int JB2, JF2;
    wndpair(NSTEP + S, JB2, JF2);
    if (JB2 != JB || JF2 != JF) {
      if (JB2 < JB || JB2 > JB + 1 || JF2 < JF || JF2 > JF + 1) break;
      if (JB == 1 && JB2 != 1) break;
      if (JF2 != JF && (JF2 > latc.NZ - 2 || JF2 > lfrbk.IZMWR || frame_must_move(JF2, JF) ||
                        stored_must_move(JB2, JF2, JB, JF)))
        break;
    }
    JB = JB2;
    JF = JF2;
  }
  return S;
}

bool group_blocks(int J0, int J1, const int *cut, int ncut, int T, int S) {
  for (int t = 0; t < T; ++t) {
    int a, b;
    block_cols(J0, J1, cut, ncut, t, T, a, b);
    if (b - a + 1 < 2 * S) return false;
  }
  return true;
}

int group_size(int S, int J0, int J1, const int *cut, int ncut, int T) {
  if (J1 < J0) return 1;
  // Near the right end the pushes between the steps read columns NZ - 2 and NZ - 1 in
  // place: the last block must update them in its first pass, beyond the updates of the
  // S columns on its left that the boundary's second pass does.
  auto right_ok = [&](int S) {
    if (eline.JFRONT < latc.NZ - 1 || T < 1) return true;
    int a, b;
    block_cols(J0, J1, cut, ncut, T - 1, T, a, b);
    return a + S <= latc.NZ - 2;
  };
  while (S > 1 && (!group_blocks(J0, J1, cut, ncut, T, S) || !right_ok(S))) --S;
  return S;
}

void group_open(int NSTEP, int S) {
  const double t0 = steptime_now();
  for (int n = 1; n < S; ++n) {
    step_close();
    if (window(NSTEP + n)) {
      celcol(eline.JFRONT - 1);
      celcol(eline.JFRONT);
    }
  }
  kc_runs_update();
  if (steptime.ON) steptime.BOUND += omp_get_wtime() - t0;
}

void group_lines(int S, const int *J0, const int *J1) {
  // The wake integration of a step reads its window and two columns on either side. Those
  // beyond its front no step before it has computed; those behind its back the sweep puts
  // in as the last step that computed them left them.
  for (int n = 0; n < S; ++n) {
    wkline_open(n);
    wkline_take(n, J0[n] - 2, J0[n] - 1);
    wkline_take(n, J1[n] + 1, J1[n] + 2);
  }
}

void wake_band(int &I0, int &I1) {
  const int NR = latc.NR;
  if (!wpl2.LNAPOLY) {
    I0 = I1 = pint.KMIN;
  } else {
    // napl1, napl2: Ez on the pipe lines and on IRWAK, Hz on the two lines below IRWAK,
    // the legs' lines IRVLO .. IRVUP and the line above each, and (dipole, unequal pipes)
    // the lines from the axis to IRWAK.
    I0 = 1;
    I1 = std::max({pipes.IRPL, pipes.IRPR, wprm.IRWAK, wprm.IRVUP(1) + 1, wprm.IRVUP(2) + 1});
  }
  if (I0 < 1 || I1 > NR) {
    I0 = std::max(I0, 1);
    I1 = std::min(I1, NR);
  }
}

int group_band_max(int NR) {
  int I0, I1;
  wake_band(I0, I1);
  const int nb = I1 - I0 + 1;
  if (nb <= 1) return GROUPMAX;
  return std::max(1, std::min(GROUPMAX, NR / (4 * nb)));
}

void wkline_open(int n) {
  const long ncol = std::max(0, lfrbk.IZMWR - lfrbk.IZMWL + 1);
  wake_band(wkline.I0, wkline.I1);
  const long nb = std::max(0, wkline.I1 - wkline.I0 + 1);
  wkline.IZMWL = lfrbk.IZMWL;
  wkline.IZMWR = lfrbk.IZMWR;
  const arr1<float> *x[6] = {&he_data.e[1], &he_data.e[2], &he_data.e[3],
                             &he_data.h[1], &he_data.h[2], &he_data.h[3]};
  for (int c = 0; c < 6; ++c) {
    const std::size_t want = x[c]->size() > 0 ? static_cast<std::size_t>(ncol * nb) : 0;
    if (wkline.v[n][c].size() != want) wkline.v[n][c].assign(want, 0.0f);
  }
}

void wkline_take(int n, int ja, int jb) {
  const long NR = latc.NR;
  const int I0 = wkline.I0, I1 = wkline.I1;
  if (I0 < 1 || I1 > NR || I0 > I1) return;
  const long nb = I1 - I0 + 1;
  ja = std::max(ja, wkline.IZMWL);
  jb = std::min(jb, wkline.IZMWR);
  const arr1<float> *x[6] = {&he_data.e[1], &he_data.e[2], &he_data.e[3],
                             &he_data.h[1], &he_data.h[2], &he_data.h[3]};
  for (int c = 0; c < 6; ++c) {
    std::vector<float> &v = wkline.v[n][c];
    if (v.empty()) continue;
    for (int j = ja; j <= jb; ++j)
      for (int i = I0; i <= I1; ++i) {
        const long m = static_cast<long>(j - wkline.IZMWL) * NR + i;
        v[static_cast<std::size_t>((j - wkline.IZMWL) * nb + (i - I0))] = m <= x[c]->size() ? (*x[c])(m) : 0.0f;
      }
  }
}
