// Monopole time step (MROT = 0): Er, Ez, Hphi on the staggered (r, z) mesh, leap-frog
// in integral form, one step of dt = DDZ/(MTE*c); the bunch (1 C, moving at c) crosses
// one column in MTE steps and drives Ez on the ring IRDRIVE.
//
//   Faraday on the dual cell around Hphi(i, j) (r_i + gdr/2, z_j + DDZ/2):
//     mu0 dHphi/dt = dEz/dr - dEr/dz
//     Hphi -= w*FACH*((Ez(i) - Ez(i+1))*DDZ/gdr(i) + Er(j+1) - Er(j)),  FACH = dt/(mu0*DDZ)
//   with w = 2 in a cell cut by a diagonal (half of its area is metal).
//   Ampere around Er(i, j) and through the ring cell of Ez(i, j):
//     eps0 dEr/dt = -dHphi/dz,  eps0 dEz/dt = (1/r) d(r Hphi)/dr - Jz
//     Er += s1*FACE*(Hphi(j-1) - Hphi(j))
//     Ez += s3*FACE*ex4*(ex5*Hphi(i) - ex6*Hphi(i-1)),           FACE = dt/(eps0*DDZ)
//   on the axis Ez += 4*FACE*ex1(1)*Hphi(1) (the disc of radius gdr(1)/2), and the beam
//   current c*q (q the line density, 1/m) enters as -4*q*ex1(1)/(FACQ*gdr(1)) on the axis
//   or -0.5*q*ex1/(FACQ*gr) on a ring.
//
// s1, s3 are the edge factors of the node (1 where the component lies in vacuum); metal
// cells are skipped. The geometry is read as one byte per node (celc_data); the edge
// factors are exactly 0 or 1, so the selected factor gives the same arithmetic.
#include <algorithm>
#include <cstdint>

#include "geometry/mesh.hpp"
#include "run/constants.hpp"
#include "run/params.hpp"
#include "solver/equations.hpp"
#include "solver/fields.hpp"
#include "solver/modes.hpp"

void mecoef() {
  left_pipe();
  const int NR = latc.NR;
  const float DDZ = latc.DDZ;
  for (arr1<float> *x : {&cm3_data.ex1, &cm3_data.ex4, &cm3_data.ex5, &cm3_data.ex6})
    if (x->size() < NR) x->alloc(NR);
  // ex1: DDZ over the radial step of the line. ex4: DDZ over the centre radius of the
  // ring cell of Ez(i), which runs from gr(i) - gdr(i-1)/2 to gr(i) + gdr(i)/2; ex5, ex6:
  // the radii of its upper and lower edge over its height (gdr(i) + gdr(i-1))/2, so that
  // ex4*(ex5*Hphi(i) - ex6*Hphi(i-1)) is DDZ times (1/r) d(r Hphi)/dr over the cell.
  for (int i = 1; i <= NR; ++i) cm3_data.ex1(i) = DDZ / gdr(i);
  for (int i = 2; i <= NR; ++i) {
    const float h2 = 2.0f * DDZ / (gdr(i) + gdr(i - 1));
    cm3_data.ex4(i) = DDZ / (gr(i) + (gdr(i) - gdr(i - 1)) / 4.0f);
    cm3_data.ex5(i) = h2 / (DDZ / (gr(i) + gdr(i) / 2.0f));
    cm3_data.ex6(i) = h2 / (DDZ / (gr(i) - gdr(i - 1) / 2.0f));
  }
}

// Magnetic update of one column, lines 1 .. NR: h the column's Hphi (updated in place),
// r, z its Er, Ez, rr the Er of the column to its right, k its cell codes, u its runs.
// Line NR lies under the wall: the Ez of a line NR + 1 counts as 0, so it is updated on
// its own after the loops.
[[gnu::always_inline]] static inline void hcol(int NR, float fach, const unsigned char *__restrict k,
                                               runs_t u, const float *__restrict r,
                                               const float *__restrict rr, const float *__restrict z,
                                               float *__restrict h, const float *__restrict ex1) {
  auto any = [&](int i) {
    const std::uint32_t c = k[i];
    const float w = static_cast<float>(1u + kcbit(c, KC_CUT)); // 2 in a cut cell
    const float h0 = h[i];
    const float hn = hp0_upd(h0, w * fach, ex1[i], z[i], z[i + 1], rr[i], r[i]);
    h[i] = sel(0u - kcbit(c, KC_OPEN), hn, h0);
  };
  const int p = std::min(u.P, NR - 1), q = std::min(u.U, NR - 1);
  for (int i = 0; i < std::min(1, NR - 1); ++i) any(i);
  for (int i = 1; i < p; ++i) h[i] = hp0_upd(h[i], fach, ex1[i], z[i], z[i + 1], rr[i], r[i]);
  for (int i = std::max(p, 1); i < q; ++i) any(i);
  const int i = NR - 1;
  const std::uint32_t c = k[i];
  if (kcbit(c, KC_OPEN)) {
    const float zup = 0.0f;
    const float w = static_cast<float>(1u + kcbit(c, KC_CUT));
    h[i] = hp0_upd(h[i], w * fach, ex1[i], z[i], zup, rr[i], r[i]);
  }
}

// Electric update of lines 2 .. u.U of one column (the runs end at or below NR): r, z its Er, Ez (updated in place), h
// its new Hphi, hl the new Hphi of the column to its left; u its runs.
[[gnu::always_inline]] static inline void ecol(float face, const unsigned char *__restrict k,
                                               runs_t u, float *__restrict r, float *__restrict z,
                                               const float *__restrict h, const float *__restrict hl,
                                               const float *__restrict ex4, const float *__restrict ex5,
                                               const float *__restrict ex6) {
  for (int i = 1; i < u.P; ++i) {
    r[i] = er0_upd(r[i], face, hl[i], h[i]);
    z[i] = ez0_upd(z[i], face, ex4[i], ex5[i], h[i], ex6[i], h[i - 1]);
  }
  for (int i = std::max(u.P, 1); i < u.U; ++i) {
    const std::uint32_t c = k[i];
    const float s1 = static_cast<float>(kcbit(c, KC_ER)); // Er edge factor
    const float s3 = static_cast<float>(kcbit(c, KC_EZ)); // Ez edge factor
    const float r0 = r[i], z0 = z[i];
    const float rn = er0_upd(r0, s1 * face, hl[i], h[i]);
    const float zn = ez0_upd(z0, s3 * face, ex4[i], ex5[i], h[i], ex6[i], h[i - 1]);
    const std::uint32_t keep = 0u - kcbit(c, KC_OPEN);
    r[i] = sel(keep, rn, r0);
    z[i] = sel(keep, zn, z0);
  }
}


namespace {

// Column 1 while the back of the window is there: lines below the left pipe, the Hphi of
// the ghost column 0 from the left delay lines, no metal test. k the codes of column 1 (its
// edge factors, exactly 0 or 1); r, z, h column 1; the head of the bunch in column K + 1.
void col1_update(const mono_t::sw &s, int K, const unsigned char *k, float *r, float *z, const float *h) {
  const mono_t &m = s.m;
  const int IRD = m.IRD;
  const float FACE = m.FACE, FACQ = m.FACQ;
  const float q = m.qt.at(K + 1);
  for (int i = 1; i <= m.nleft; ++i) {
    const float G = left_ghost_mono(i, K);
    const float s1 = static_cast<float>(kcbit(k[i - 1], KC_ER));
    const float s3 = static_cast<float>(kcbit(k[i - 1], KC_EZ));
    r[i - 1] = er0_upd(r[i - 1], s1 * FACE, G, h[i - 1]);
    if (i == 1)
      z[0] = ez0_axis(z[0], FACE, m.ex1[0], h[0]);
    else
      z[i - 1] = ez0_upd(z[i - 1], s3 * FACE, m.ex4[i - 1], m.ex5[i - 1], h[i - 1], m.ex6[i - 1], h[i - 2]);
    if (i == IRD && (s3 != 0.0f || IRD == 1)) {
      if (i == 1)
        z[0] = ez0_beam(z[0], 4.0f, q, m.ex1[0], FACQ, m.gdr1);
      else
        z[i - 1] = ez0_beam(z[i - 1], 0.5f, q, m.ex1[i - 1], FACQ, m.grd);
    }
  }
}

} // namespace

// Column j of step NSTEP + st, the head of the bunch in column K + 1: its magnetic update
// (Hphi from its Er, Ez and the Er of the next column), then its electric update with the
// beam source from its new Hphi and the new Hphi of the column before it; the parts the
// sweep asks for.
inline void mono_t::col(const sw &s, int st, int j, const col_t &c, const col_t &next, const col_t &prev,
                        col_part part) {
  const mono_t &m = s.m;
  const int NR = s.NR;
  const int K = m.Ks[st];
  const unsigned char *kc = s.kc + static_cast<long>(j - s.IZMWL) * NR;
  const runs_t u = runs(s.run[j - s.IZMWL]);
  float *const r = c.x[0], *const z = c.x[1], *const h = c.x[2];
  if (j < s.J1s[st] && (part & COL_H)) hcol(NR, m.FACH, kc, u, r, next.x[0], z, h, m.ex1);
  if (!(part & COL_E)) return;
  const float *hl = prev.x[2];
  if (j == 1 && m.col1) {
    col1_update(s, K, kc, r, z, h);
  } else if (j > s.J0s[st]) {
    const float q = m.qt.at(K - j + 2);
    // Axis node.
    if (kcbit(kc[0], KC_OPEN)) {
      const float s1 = kcbit(kc[0], KC_ER) ? 1.0f : 0.0f;
      r[0] = er0_upd(r[0], s1 * m.FACE, hl[0], h[0]);
      z[0] = ez0_axis(z[0], m.FACE, m.ex1[0], h[0]);
      if (m.IRD == 1) z[0] = ez0_beam(z[0], 4.0f, q, m.ex1[0], m.FACQ, m.gdr1);
    }
    ecol(m.FACE, kc, u, r, z, h, hl, m.ex4, m.ex5, m.ex6);
    // Source on the drive ring.
    if (m.IRD >= 2 && m.IRD <= NR) {
      const int i = m.IRD - 1;
      if (kcbit(kc[i], KC_OPEN) && kcbit(kc[i], KC_EZ)) z[i] = ez0_beam(z[i], 0.5f, q, m.ex1[i], m.FACQ, m.grd);
    }
  }
}

// Opening of step NSTEP: the window with the cell flags of a new front column, delay
// lines, stored window; the right open end; the factors of the sweep.
void mono_t::open(int NSTEP, mono_t &m) {
  step_open<mono_t>(NSTEP);
  // Right open end: Hphi of column NZ below the right pipe from the delay lines; no
  // magnetic update of the step writes column NZ, its electric update reads it.
  if (eline.JFRONT == latc.NZ) right_end();
  // One sweep over the columns JBACK .. JFRONT (those held in memory): the magnetic
  // update of the columns held with their right neighbour, the electric update with the
  // beam source of the columns after JBACK, and column 1 while the back of the window is
  // there.
  m.col1 = eline.JBACK == 1 && lfrbk.IZMWL == 1;
  for (int n = 0; n < GROUPMAX; ++n) m.Ks[n] = (NSTEP + n - 1) / latc.MTE;
  m.IRD = latc.IRDRIVE;
  m.FACE = tstep.FACE;
  m.FACH = tstep.FACH;
  m.FACQ = tstep.FACQ;
  m.gdr1 = latc.NR >= 1 ? gdr(1) : 0.0f;
  m.grd = m.IRD >= 2 && m.IRD <= latc.NR ? gr(m.IRD) : 0.0f;
  m.qt = qtable();
  m.nleft = std::min({pipes.IRPL - 1, latc.NR, static_cast<int>(stk_data.hvstk.n1)});
  m.ex1 = cm3_data.ex1.data();
  m.ex4 = cm3_data.ex4.data();
  m.ex5 = cm3_data.ex5.data();
  m.ex6 = cm3_data.ex6.data();
}

// One step: a group of one.
void mefld(int NSTEP) { mefld_steps(NSTEP, 1); }

int mono_t::steps(int NSTEP, int nmax) { return fld_steps<mono_t>(NSTEP, nmax); }
int mefld_steps(int NSTEP, int nmax) { return mono_t::steps(NSTEP, nmax); }
