// The sweep of the field step over the columns of its window, for either mode: the
// division of the columns among the threads in blocks, the private copies of the columns
// at block edges of a single step and the second pass over the block boundaries of a group
// that keep the values independent of the division, the sweep of a group of steps in one
// pass over memory, the balance of the blocks and the choice of the
// instruction set, and the bookkeeping of a group of steps and of its wake lines. A mode
// is described by a small record M (the concept field_mode states it):
//   NC, NE        the components of a column, its NE electric ones first;
//   COMP[NC]      which field component each is (0 .. 5: Er, Ephi, Ez, Hr, Hphi, Hz);
//   MROT          the mode;
//   TEAMNODES     the scale of the team size: T threads step a window whose work is
//                 T*T*TEAMNODES line updates or more (sweep_team, window_work);
//   coefficients  the mode's per-line coefficients, once per run;
//   push_left     the push of the left delay lines at the opening of a step while column 1
//                 was in the previous window;
//   runs          the plain and metal lines of a column, from its runs in celc_data;
//   bal           the balance of the blocks of the mode's sweeps;
//   open          opening of the step (window, open ends) and M's factors and coefficients;
//   col           the updates of one column of one step of the group that the sweep asks
//                 for (col_part): its magnetic update from its own and the next column's
//                 electric field, its electric update and beam source from its own and
//                 the previous column's new magnetic field, or both in turn; on columns
//                 held in memory or in private copies;
//   between       what is done between two steps of a group before the later one reaches
//                 column 1 (the push of the left delay lines); COL1_LATE when it updates
//                 column 1 of the earlier step, whose wake line is then taken again. It
//                 runs on the thread of block 0, which holds column 1 in place (asserted
//                 where it is called), and may write shared state that only column 1 reads;
//   right         the right open end of a later step of a group near the right end: the
//                 magnetic field of column NZ from the right delay lines, before the step's
//                 electric update of column NZ, on the thread of the last block;
//   close         what follows the sweep.
#pragma once
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <concepts>
#include <vector>

#include "geometry/mesh.hpp"
#include "run/params.hpp"
#include "run/teamwait.hpp"
#include "solver/fields.hpp"
#include "solver/step.hpp"

// The mark a thread of a group's sweep sets once its first pass has left the columns next
// to the block on its left (the group's number), which that block's thread waits for
// before it does what the first passes left at their boundary (sweepS_seams). One cache
// line each, so that a thread's mark and its neighbour's do not share one.
struct alignas(64) sweep_mark_t {
  std::atomic<long> group{0};
};

// One column of a sweep: its NC components, in place or in a private copy.
template <int NC> struct swcol_t {
  float *x[NC] = {};
};
// The updates of one column of one step that a sweep asks of the mode's col: the magnetic
// update, the electric update (the magnetic one done before), or both in turn.
enum col_part : unsigned { COL_H = 1u, COL_E = 2u, COL_HE = 3u };

// What one sweep of a step or a group of steps reads.
template <class M> struct sweep_t {
  int NR, J0, J1; // the columns of the sweep: those of the windows of all its steps
  // The window of step st: columns J0s[st] .. J1s[st], magnetic update up to J1s[st] - 1,
  // electric from J0s[st] + 1. The steps of a group may differ by the moves of the window
  // between them (group_fits), each end moving forward.
  int J0s[GROUPMAX], J1s[GROUPMAX];
  int IZMWL;      // first column of the stored window
  int NSTEP;      // the (first) step
  const unsigned char *kc; // cell codes, NR per column from IZMWL
  const colrun_t *run;     // runs of the codes, one per column from IZMWL
  float *f[M::NC];         // the components, NR per column from IZMWL
  float *scr; // per thread 2*NC*NR floats for the private columns of a single step
  const int *cut; // block t is columns cut[t] .. cut[t + 1] - 1 for ncut blocks, or none
  int ncut;
  // A group of nst steps NSTEP .. NSTEP + nst - 1 in one sweep (nst = 1: one step):
  // whether column 1 is in the window (the left delay lines take their push between the
  // steps), and the lines I0 .. I1 of the fields of each step into cap (I1 - I0 + 1 values
  // per column from IZMWL; none when I0 > I1).
  int nst, I0, I1;
  bool push;
  // Near the right end: the pushes of the right delay lines (front at NZ - 1 or NZ) and the
  // right open end (front at NZ) of the later steps, by the thread of the last block.
  bool rpush, rend;
  float *cap[GROUPMAX][M::NC];
  const wkgroup_t *wake; // the group's wake integration, or none
  sweep_mark_t *mark;    // one per thread of the team (a group on several threads)
  long group;            // the number of this sweep among the run's groups, from 1
  M m; // the mode's factors and coefficients
};

// The line-charge table as the column routines read it: q(n) = qkst(n) for n = 1 .. n,
// 0 outside (qkval).
struct qtable_t {
  const float *q = nullptr;
  long n = 0;
  float at(int k) const { return k >= 1 && k <= n ? q[k - 1] : 0.0f; }
};
inline qtable_t qtable() { return {wzwy_data.qkst.data(), std::min<long>(qkar.NQ, wzwy_data.qkst.size())}; }

// What the sweep requires of a mode record M.
template <class M>
concept field_mode = requires(M &m, const sweep_t<M> &s, const swcol_t<M::NC> &c, int n, col_part e,
                              const colrun_t &r) {
  requires M::NE >= 1 && M::NE < M::NC;
  { M::COMP[0] } -> std::convertible_to<int>;
  { M::MROT } -> std::convertible_to<int>;
  { M::TEAMNODES } -> std::convertible_to<long>;
  { M::COL1_LATE } -> std::convertible_to<bool>;
  M::coefficients();
  M::push_left(n);
  { M::runs(r) } -> std::same_as<runs_t>;
  { M::bal() } -> std::same_as<balance_t &>;
  M::open(n, m);
  M::col(s, n, n, c, c, c, e);
  M::between(s, n);
  M::right(s);
  M::close(s, n);
};

// After the opening of step NSTEP, how many steps from NSTEP on (at most nmax) can share
// its sweep: at the right end the stored window holds the front, and with column 1 in the
// window the stored window starts at column 1. The window of each later step is that of
// the step before it or moves forward by a column at either end, where opening it changes
// nothing that an earlier step of the group reads: its new front column is classified
// (bcdet writes the flags and edge factors of that column alone, and the cell codes of the
// column before it come out as they were), the boundary frame and the stored window stay,
// column 1 stays in every window or in none, and a moving front stays below NZ - 2, away
// from the right open end.
int group_fits(int NSTEP, int nmax);
// Every block of the sweep of a group of S steps holds 2*S columns at least, so that the
// updates left at its two boundaries (group_part1, sweepS_seams) do not meet.
bool group_blocks(int J0, int J1, const int *cut, int ncut, int T, int S);
// The size of a group of at most S steps for the sweep of columns J0 .. J1 in the blocks
// given by cut on T threads (after the opening of its first step): less until
// group_blocks, and near the right end until columns NZ - 2 .. NZ are held in place by the
// last block.
int group_size(int S, int J0, int J1, const int *cut, int ncut, int T);
// Opening of the later steps of a group of S steps from step NSTEP, before its sweep: the
// window of each, with the cell flags and codes of a new front column (the pushes of the
// delay lines are done between the steps in the sweep).
void group_open(int NSTEP, int S);
// The wake lines of the S steps of a group: slots 0 .. S - 1 opened, with the two columns
// on either side of the window J0[n] .. J1[n] of step n (which its sweep does not compute,
// and its wake integration reads) taken.
void group_lines(int S, const int *J0, const int *J1);

// Opening of a field step of mode M: the window of step NSTEP with the cell flags of a
// new front column (bcdet), the mode's push of the left delay lines while column 1 was in
// the previous window, the right push once the previous front reached NZ - 1 (the pushes
// take the magnetic field of the previous step, so they come before the stored window
// moves), the stored-window shift and the cell codes of the columns just classified.
template <field_mode M> void step_open(int NSTEP) {
  steptime_t &T = steptime;
  const double t0 = steptime_now();
  const bool moved = window(NSTEP);
  const double t1 = steptime_now();
  if (nzin.JBPREV <= 1) M::push_left(NSTEP);
  if (nzin.JFPREV >= latc.NZ - 1) push_right();
  const double t2 = steptime_now();
  shift();
  const double t3 = steptime_now();
  if (moved) {
    celcol(eline.JFRONT - 1);
    celcol(eline.JFRONT);
  }
  kc_runs_update();
  if (T.ON) {
    const double t4 = steptime_now();
    T.BOUND += (t1 - t0) + (t4 - t3);
    T.ENDS += t2 - t1;
    T.SHIFT += t3 - t2;
  }
}

// Private boundary columns of the blocks (either mode).
extern std::vector<float> sweep_scratch;
// The marks of the threads of a group's sweep, n at least (kept from sweep to sweep), and
// the number of the next group.
sweep_mark_t *sweep_marks(int n);
long sweep_group_next();
// The instruction set of the sweeps (vecisa.LEVEL, the widest at the first call).
int sweep_level();

// Block of thread t of T in a sweep: columns a .. b, and whether the electric field of
// column a and of column b (when b > a) is computed in a private copy: a column next to
// another block.
struct col_block_t {
  int a, b;
  bool pa, pb;
};
inline col_block_t col_block(int J0, int J1, const int *cut, int ncut, int t, int T) {
  col_block_t k;
  block_cols(J0, J1, cut, ncut, t, T, k.a, k.b);
  k.pa = t > 0 || (k.a == k.b && t < T - 1);
  k.pb = t < T - 1 && k.b > k.a;
  return k;
}
// The block of thread t of T in the sweep of a group, columns a .. b, with a block on its
// left (first) or on its right (last).
struct group_block_t {
  int a, b;
  bool first, last;
};
inline group_block_t group_block(int J0, int J1, const int *cut, int ncut, int t, int T) {
  group_block_t g;
  block_cols(J0, J1, cut, ncut, t, T, g.a, g.b);
  g.first = t > 0;
  g.last = t < T - 1;
  return g;
}
// The updates of column c in step st (0 .. S - 1) that the first pass of a group's sweep
// does in block g, none (0) where a value from the neighbour's block is not yet there.
// Next to a block on its right, the magnetic update of column b in step st reads the
// electric field of b + 1 after step st - 1, which that block gives only once its own left
// column has the new magnetic field of b: step st updates the columns up to b - st. Next
// to a block on its left, the electric update of column a reads the new magnetic field of
// a - 1: step st updates the magnetic field of columns a + st on and the electric field of
// a + st + 1 on. What is left at each boundary, a triangle of S*S updates, is done once
// both blocks are through the columns next to it (sweepS_seams). Nothing is computed twice, and every value read
// across a boundary in the first pass is one that the other block does not write in it:
// the electric field of b + 1 as it was before the group.
inline unsigned group_part1(const group_block_t &g, int c, int st) {
  if (c < g.a || c > g.b || (g.last && c > g.b - st)) return 0;
  if (g.first && c <= g.a + st) return c == g.a + st ? unsigned{COL_H} : 0u;
  return COL_HE;
}

// Column j held in memory.
template <class M> [[gnu::always_inline]] inline swcol_t<M::NC> held(const sweep_t<M> &s, int j) {
  swcol_t<M::NC> c;
  const long m = static_cast<long>(j - s.IZMWL) * s.NR;
  for (int k = 0; k < M::NC; ++k) c.x[k] = s.f[k] + m;
  return c;
}
// Components k0 .. k1 - 1 of column c copied into p (NR floats each), c then set on the
// copies.
template <int NC> inline void to_private(int NR, float *p, swcol_t<NC> &c, int k0, int k1) {
  for (int k = k0; k < k1; ++k) {
    float *q = p + static_cast<long>(k - k0) * NR;
    std::copy(c.x[k], c.x[k] + NR, q);
    c.x[k] = q;
  }
}

// The sweep of one thread's block of columns a .. b for one step. A column's magnetic
// update is followed by its electric update, which reads the new magnetic field of the
// column and of the one before it; the magnetic update reads the old electric field of
// the column and of the next one. At a block boundary the neighbour's values are not
// waited for: the first column's electric field and the last column's electric and
// magnetic field are computed in private copies (written back after all blocks are done),
// so that every value read across a boundary is the old one, and the new magnetic field of
// the column before the block is computed here a second time, from the same old values,
// bit for bit the neighbour's.
template <class M> [[gnu::always_inline]] inline void sweep_block(const sweep_t<M> &s, int t, int T) {
  constexpr int NC = M::NC, NE = M::NE;
  const int NR = s.NR;
  const col_block_t k = col_block(s.J0, s.J1, s.cut, s.ncut, t, T);
  const int a = k.a, b = k.b;
  if (a > b) return;
  const bool first = t > 0, last = t < T - 1;
  float *const ea = s.scr + 2L * NC * NR * t; // electric field of column a
  float *const eb = ea + NE * NR;             // electric field of column b (a < b)
  float *const hb = ea + 2 * NE * NR;         // magnetic field of column b
  float *const hl = hb + (NC - NE) * NR;      // new magnetic field of column a - 1
  swcol_t<NC> prev;                           // the column before, with its new magnetic field
  if (a > s.IZMWL) prev = held(s, a - 1);
  if (first) {
    to_private(NR, hl, prev, NE, NC);
    M::col(s, 0, a - 1, prev, held(s, a), swcol_t<NC>{}, COL_H);
  }
  for (int j = a; j <= b; ++j) {
    swcol_t<NC> c = held(s, j), next;
    if (j < s.J1) next = held(s, j + 1); // the next column, read before it is updated
    if (j == b && last) to_private(NR, hb, c, NE, NC);
    if ((j == a && k.pa) || (j == b && k.pb)) to_private(NR, j == a ? ea : eb, c, 0, NE);
    M::col(s, 0, j, c, next, prev, COL_HE);
    prev = c;
  }
}

// The lines of column c after step st kept for the wake integration of the group (wake_band),
// and for each later step whose back has left the column, as this step left it.
template <class M> [[gnu::always_inline]] inline void group_capture(const sweep_t<M> &s, int st, int c,
                                                                   const swcol_t<M::NC> &x) {
  if (s.I0 < 1 || s.I1 > s.NR || s.I0 > s.I1) return;
  const long nb = s.I1 - s.I0 + 1, n = c - s.IZMWL;
  // The straight wake line keeps one line: a store, not a call of the library's copy.
  for (int q = st; q < s.nst && (q == st || c < s.J0s[q]); ++q)
    for (int k = 0; k < M::NC; ++k) {
      const float *v = x.x[k] + (s.I0 - 1);
      float *to = s.cap[q][k] + n * nb;
      if (nb == 1) *to = *v;
      else std::copy(v, v + nb, to);
    }
}

// The updates part of column c in step st of a group, in place: the column, the next one
// for the magnetic update, the one before for the electric update (before the stored
// window: none); the lines for the wake once the column has both.
template <class M> [[gnu::always_inline]] inline void group_col(const sweep_t<M> &s, int st, int c, unsigned part) {
  const swcol_t<M::NC> x = held(s, c);
  swcol_t<M::NC> next, prev;
  if (c < s.J1s[st]) next = held(s, c + 1);
  if ((part & COL_E) && c > s.IZMWL) prev = held(s, c - 1);
  M::col(s, st, c, x, next, prev, static_cast<col_part>(part));
  if (part & COL_E) group_capture(s, st, c, x);
}

// The updates of diagonal j of the first pass of a group in block g of thread t: step st
// on column j - st, for every step. Only the first 2*S diagonals of a block hold magnetic
// updates alone (at its left boundary); the others (HOT) take both updates wherever they
// take any, and are compiled without the other case, whose code would crowd the
// registers of the line loops.
template <bool HOT, class M>
[[gnu::always_inline]] inline void sweepS_diagonal(const sweep_t<M> &s, const group_block_t &g, int t, int j) {
  const int S = s.nst, b = g.b;
  [[maybe_unused]] const int a = g.a;
  for (int st = 0; st < S; ++st) {
    const int c = j - st;
    if (c < s.J0s[st] || c > s.J1s[st]) continue;
    // On the hot diagonals c > a + st: only the right boundary stops a step short.
    const unsigned part = HOT ? (c <= b - (g.last ? st : 0) ? unsigned{COL_HE} : 0u) : group_part1(g, c, st);
    if (!part) continue;
    if (c == 1 && st >= 1 && s.push) {
      // The work between the steps writes shared state from inside the thread team: the
      // left delay lines, loccom and (dipole) the electric field of column 1 in place.
      // That is safe because column 1 is the first column of block 0: with column 1 in
      // the window the stored window starts there (group_fits), so column 1 is J0; every
      // other block starts 2*S columns on at least (group_blocks), so the updates left at
      // the boundaries never reach column 1; and nothing else of the sweep reads the left
      // delay lines.
      assert(t == 0 && s.J0 == 1 && s.IZMWL == 1 && a == 1 && a + 2 * S - 1 <= b);
      M::between(s, st);
      if (M::COL1_LATE) group_capture(s, st - 1, 1, held(s, 1));
    }
    // The right delay lines take columns NZ - 1 and NZ - 2 as the earlier step left
    // them (its column NZ - 1 is done, this step's NZ - 2 not yet). The right open end
    // of this step follows the earlier step's column NZ, which reads the magnetic field
    // there, and precedes the push of the next step, which moves the delay lines it
    // reads; this step's column NZ - 1 does not read it. Both are done by the thread of
    // the last block, which updates columns NZ - 2 .. NZ in this pass (group_size), and
    // nothing else of the sweep reads the right delay lines or column NZ's magnetic field.
    if (st >= 1 && s.rend && c == latc.NZ - 1) M::right(s);
    if (st >= 1 && s.rpush && c == latc.NZ - 2) push_right();
    if constexpr (HOT) {
      assert(part == COL_HE);
      group_col(s, st, c, COL_HE);
    } else {
      group_col(s, st, c, part);
    }
  }
}

// The first pass of a group of S steps over the block of thread t, in place: step s + 1
// follows step s one column behind, so that it reads the fields step s left in a column
// and its neighbours while they are still in cache. Next to another block each step stops
// short of the boundary by the updates whose inputs that block has not yet given
// (group_part1); sweepS_seams does them once the blocks on either side are through the
// columns next to the boundary. Each step updates only the columns of its own window,
// whose ends move within the first block (the back) and the last (the front) (group_fits,
// group_blocks). Before step s + 1 reaches column 1 (steps s of columns 1 and 2 done) the
// mode's work between the steps is done.
template <class M> [[gnu::always_inline]] inline void sweepS_block(const sweep_t<M> &s, int t, int T) {
  const int S = s.nst;
  const group_block_t g = group_block(s.J0, s.J1, s.cut, s.ncut, t, T);
  const int a = g.a, b = g.b;
  const int j2 = std::min(a + 2 * S, b + S);
  for (int j = a; j < j2; ++j) sweepS_diagonal<false>(s, g, t, j);
  // Once the updates of diagonal a + 2*S - 1 are done, nothing of this pass reads or
  // writes columns a .. a + S - 1 again, where the thread on the left then does the
  // updates left at the boundary (sweepS_seams).
  if (g.first) s.mark[t].group.store(s.group, std::memory_order_release);
  for (int j = j2; j <= b + S - 1; ++j) sweepS_diagonal<true>(s, g, t, j);
}

// The second pass of a group over the boundary between the block of thread t and the next
// one (columns b and b + 1), once both first passes are through the columns next to it
// (the thread's own, and the next thread's mark): the updates the first passes left
// there, step by step, the columns of each step in order. In step st both updates of
// columns b - st + 1 .. b + st, whose inputs the blocks on either side gave in the first
// pass or this pass gave in step st - 1 and before it, and the electric update of column
// b + st + 1, whose magnetic update the next block did. The boundaries' triangles lie
// 2*S columns apart at least and do not meet (group_blocks).
template <class M> [[gnu::always_inline]] inline void sweepS_seams(const sweep_t<M> &s, int t, int T) {
  const int S = s.nst;
  const group_block_t g = group_block(s.J0, s.J1, s.cut, s.ncut, t, T);
  if (!g.last || g.a > g.b) return;
  for (int st = 0; st < S; ++st)
    for (int c = g.b - st + 1; c <= g.b + st + 1; ++c)
      if (c >= s.J0s[st] && c <= s.J1s[st]) group_col(s, st, c, c <= g.b + st ? COL_HE : COL_E);
}

// The private copies of the boundary columns of block t of a single step into place, by
// the thread of the block once all blocks are swept (a group sweeps in place).
template <class M> void sweep_back(const sweep_t<M> &s, int t, int T) {
  constexpr int NC = M::NC, NE = M::NE;
  const int NR = s.NR;
  const col_block_t k = col_block(s.J0, s.J1, s.cut, s.ncut, t, T);
  if (k.a > k.b || s.nst > 1) return;
  auto put = [&](int j, const float *v, int k0, int k1) {
    const swcol_t<NC> m = held(s, j);
    for (int q = k0; q < k1; ++q, v += NR) std::copy(v, v + NR, m.x[q]);
  };
  const float *ea = s.scr + 2L * NC * NR * t, *eb = ea + NE * NR, *hb = ea + 2 * NE * NR;
  if (k.pa) put(k.a, ea, 0, NE);
  if (k.pb) put(k.b, eb, 0, NE);
  if (t < T - 1) put(k.b, hb, NE, NC);
}

// The share of thread t of T in the wake integration of group w: the witnesses that the
// t-th of T equal parts of the sweep's columns feed. Each witness takes one column per
// step whatever the column's height, so the parts are equal in columns, not cut as the
// blocks of the sweep are (by the work of the field update, small in a beam pipe); the
// lines of every column are complete once the sweep is, and each witness is summed by
// one thread in the order of the steps, whatever the division.
template <class M> void wake_share(const wkgroup_t &w, const sweep_t<M> &s, int t, int T) {
  int a, b, a1 = s.J1 + 1, b1;
  block_cols(s.J0, s.J1, nullptr, 0, t, T, a, b);
  if (t < T - 1) block_cols(s.J0, s.J1, nullptr, 0, t + 1, T, a1, b1);
  wake_block(w, a, a1, t == 0, t == T - 1);
}

// The sweep of block t: a group of steps (its first pass, or with seams its second) or one
// step. Compiled for each instruction set
// below; the AVX-512 version works on 8 floats per instruction as AVX2 does: the columns
// start at every alignment, and a 64-byte load at an address that is not a multiple of 64
// reads two cache lines; measured on the bench deck, 16 floats per instruction ran 10 to
// 25 % slower.
template <class M> [[gnu::always_inline]] inline void sweep_any(const sweep_t<M> &s, int t, int T, bool seams) {
  if (s.nst == 1) sweep_block(s, t, T);
  else if (seams) sweepS_seams(s, t, T);
  else sweepS_block(s, t, T);
}

// The sweep of block t of T compiled for the instruction sets of the processor: AVX-512
// (8 floats per instruction), AVX2 and the baseline; the arithmetic is the same element
// by element (no contraction), so every version gives the same bits. level as in vecisa.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZELK_WIDE_SWEEP 1
template <class M>
[[gnu::target("arch=x86-64-v4,prefer-vector-width=256")]] void sweep_v4(const sweep_t<M> &s, int t, int T,
                                                                        bool seams) {
  sweep_any(s, t, T, seams);
}
template <class M>
[[gnu::target("arch=x86-64-v3")]] void sweep_v3(const sweep_t<M> &s, int t, int T, bool seams) {
  sweep_any(s, t, T, seams);
}
#endif
template <class M> void sweep_v1(const sweep_t<M> &s, int t, int T, bool seams) { sweep_any(s, t, T, seams); }
template <class M> void sweep(int level, const sweep_t<M> &s, int t, int T, bool seams = false) {
#ifdef ZELK_WIDE_SWEEP
  if (level >= 4) return sweep_v4(s, t, T, seams);
  if (level >= 3) return sweep_v3(s, t, T, seams);
#endif
  sweep_v1(s, t, T, seams);
}

// The wake integration of a group w after its sweep s, on the same blocks.
template <class M> void team_wake(const wkgroup_t &w, const sweep_t<M> &s, bool par, int tmax) {
  const double t0 = steptime_now();
#pragma omp parallel num_threads(tmax) if (par)
  {
    int T = omp_get_num_threads(), t = omp_get_thread_num();
    if (T != tmax) T = 1;
    if (t < T) wake_share(w, s, t, T);
  }
  if (steptime.ON) steptime.WAKE += omp_get_wtime() - t0;
}

// A pause in the wait for another thread's mark: the processor's spin-wait hint.
inline void sweep_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The threads that step a window of ncol columns whose work is nodes (window_work, in
// line updates), at most maxt: as many as pay off. Each thread's share of the work falls
// as 1/T, while what a team costs grows with T: its start and join, and at each boundary
// between blocks the private copies of a single step or the second pass of a group. The
// time is least
// near T = sqrt(nodes/teamnodes), so T threads take a window of T*T*teamnodes or more;
// teamnodes is measured for each mode (bench/team.sh). The values do not depend on T.
inline int sweep_team(long nodes, long ncol, long teamnodes, int maxt) {
  int T = 1;
  while (T < maxt && T < ncol && static_cast<long>(T + 1) * (T + 1) * teamnodes <= nodes) ++T;
  return T;
}

// The sweep of a step or a group of steps over its blocks, on tmax threads when par: for a
// group each thread sweeps its block in place and then the boundary on its right, once the
// next thread's first pass is through the columns next to it (a wait on that thread
// alone: the threads do not wait for the slowest between the passes); for one step each
// thread sweeps its block and puts its private end columns in place once all blocks are
// swept. Then each adds its share of the group's wake
// integration (the lines the sweep left are complete then); each block's time goes into
// the balance bal of the mode. A team of another size than asked for sweeps on its first
// thread alone (the cuts are for tmax blocks).
template <class M> void team_sweep(const sweep_t<M> &s, int level, bool par, int tmax, balance_t &bal) {
  int nt = 1;
  double wake0 = 0.0; // the wake share of the first thread
  if (par) balance_room(bal, s.J1);
  const double w0 = steptime_now();
#pragma omp parallel num_threads(tmax) if (par)
  {
    int T = omp_get_num_threads(), t = omp_get_thread_num();
    if (T != tmax) T = 1;
    if (t == 0) nt = T;
    double th = 0.0; // the time of the block's sweep
    if (t < T) {
      const double t0 = omp_get_wtime();
      sweep(level, s, t, T);
      th = omp_get_wtime() - t0;
    }
    if (s.nst > 1 && t < T - 1) {
      const std::atomic<long> &next = s.mark[t + 1].group;
      while (next.load(std::memory_order_acquire) != s.group) sweep_pause();
      const double t0 = omp_get_wtime();
      sweep(level, s, t, T, true);
      th += omp_get_wtime() - t0;
    }
    if (t < T) {
      bal.tau[t] = th;
      if (par) balance_take(bal, s.J0, s.J1, s.cut, s.ncut, t, T, s.run, s.IZMWL);
    }
    // The write-back of a single step and the wake of a group wait for all blocks; a group
    // without its wake here has nothing left but the join.
    if (s.nst == 1 || s.wake) {
#pragma omp barrier
    }
    if (t < T) {
      sweep_back(s, t, T);
      if (s.wake) {
        const double t1 = steptime_now();
        wake_share(*s.wake, s, t, T);
        if (t == 0 && steptime.ON) wake0 = omp_get_wtime() - t1;
      }
    }
  }
  if (steptime.ON) {
    const double w = omp_get_wtime() - w0 - wake0;
    steptime.SWEEP += w;
    steptime.WAKE += wake0;
    ++steptime.SWEEPS;
    if (par)
      for (int t = 0; t < nt; ++t) steptime.WAIT += std::max(0.0, w - bal.tau[t]);
  }
}

// A group of steps NSTEP, NSTEP + 1, ... (at most nmax) of mode M in one sweep, as many as
// the window allows, else the one step NSTEP; returns the number of steps done (mefld_steps,
// hefld_steps), on the threads that pay off for the size of the window (sweep_team).
template <field_mode M> int fld_steps(int NSTEP, int nmax) {
  team_follow(); // the thread count of this group
  if (latc.NR < 1 || latc.MTE < 1) return 1;
  sweep_t<M> s{};
  steptime_t &ST = steptime;
  const double t0 = steptime_now(), in0 = ST.BOUND + ST.ENDS + ST.SHIFT;
  M::open(NSTEP, s.m); // window, open ends, the mode's factors
  // The opening beyond the parts step_open timed: the right open end (and the factors).
  if (ST.ON) ST.ENDS += (omp_get_wtime() - t0) - (ST.BOUND + ST.ENDS + ST.SHIFT - in0);
  const int NR = latc.NR;
  s.NR = NR;
  s.J0 = std::max(eline.JBACK, lfrbk.IZMWL);
  s.J1 = std::min(eline.JFRONT, lfrbk.IZMWR);
  s.IZMWL = lfrbk.IZMWL;
  s.NSTEP = NSTEP;
  s.kc = celc_data.kc.data();
  s.run = celc_data.run.data();
  for (int k = 0; k < M::NC; ++k) {
    const int c = M::COMP[k];
    s.f[k] = (c < 3 ? he_data.e[c + 1] : he_data.h[c - 2]).data();
  }
  s.nst = 1;
  // The steps the windows allow, then as many of them as the blocks of their columns
  // allow: the columns of the sweep, J0 .. J1, are those of all its steps' windows, and the
  // team and the cuts follow them.
  int S = std::min(s.J1 >= s.J0 ? group_fits(NSTEP, nmax) : 1, group_band_max(NR));
  const long teamnodes = stepping.TEAMNODES[M::MROT] > 0 ? stepping.TEAMNODES[M::MROT] : M::TEAMNODES;
  int tmax = 1;
  balance_t &bal = M::bal();
  for (;;) {
    int JB, JF;
    wndpair(NSTEP + S - 1, JB, JF);
    s.J1 = S > 1 ? std::min(JF, lfrbk.IZMWR) : std::min(eline.JFRONT, lfrbk.IZMWR);
    const long ncol = s.J1 - s.J0 + 1;
    tmax = sweep_team(window_work(s.run, s.IZMWL, s.J0, s.J1), ncol, teamnodes, omp_get_max_threads());
    if (s.J1 >= s.J0) {
      s.cut = balance_cuts(bal, s.J0, s.J1, tmax, s.run, s.IZMWL);
      s.ncut = tmax;
    }
    const int S2 = group_size(S, s.J0, s.J1, s.cut, s.ncut, tmax);
    if (S2 == S) break;
    S = S2;
  }
  const bool par = tmax > 1;
  // The window of each step; the later steps are opened now, before the sweep (their new
  // front columns classified), since the steps of the group advance together.
  s.J0s[0] = s.J0;
  s.J1s[0] = std::min(eline.JFRONT, lfrbk.IZMWR);
  if (S > 1) {
    s.push = eline.JBACK <= 1; // column 1 in the window of every step
    s.rpush = eline.JFRONT >= latc.NZ - 1;
    s.rend = eline.JFRONT == latc.NZ;
    group_open(NSTEP, S);
    for (int n = 1; n < S; ++n) {
      int JB, JF;
      wndpair(NSTEP + n, JB, JF);
      s.J0s[n] = std::max(JB, lfrbk.IZMWL);
      s.J1s[n] = std::min(JF, lfrbk.IZMWR);
    }
    group_lines(S, s.J0s, s.J1s); // the sweep puts in the columns it computes
    s.nst = S;
    s.I0 = wkline.I0; // the lines group_lines opened the slots for
    s.I1 = wkline.I1;
    for (int n = 0; n < S; ++n)
      for (int k = 0; k < M::NC; ++k) s.cap[n][k] = wkline.v[n][M::COMP[k]].data();
  }
  // The group's wake integration goes with its sweep, unless the mode updates column 1 of
  // the last step after the sweep (close).
  wkgroup_t wake;
  const bool wake_after = M::COL1_LATE && s.push;
  if (S > 1 && stepping.WAKE) {
    wake_group_open(NSTEP - 1, S, mp.KX, mp.KY, mp.NW, win2.LTAVO && M::MROT == 1, wake);
    if (!wake_after) s.wake = &wake;
  }
  if (s.J1 >= s.J0) {
    const std::size_t need = S > 1 ? 0 : static_cast<std::size_t>(2 * M::NC) * NR * tmax;
    if (sweep_scratch.size() < need) sweep_scratch.resize(need);
    s.scr = sweep_scratch.data();
    s.mark = sweep_marks(tmax);
    s.group = sweep_group_next();
    team_sweep(s, sweep_level(), par, tmax, bal);
  }
  step_close(); // the window of the last step becomes the previous one
  M::close(s, S);
  if (S > 1 && stepping.WAKE && wake_after) team_wake(wake, s, par, tmax);
  return S;
}
