// Wake integration along the straight line r = gr(KMIN).
//
// A witness charge at distance S = (s - 1)*DDZ behind the head moves with the bunch at
// c; its wake is the integral of the force along its path,
//   wz(s) = integral Ez dz,   wy(s) = integral (Ephi + Z0*Hr) dz   (V/C for 1 C),
// accumulated step by step: in every time step the witness of every column in the window
// advances dz = DDZ/MTE. The witness of index s sits in column KX - s + 1, KX counting
// the mesh steps travelled. jmpbm interpolates the field to the witness position where
// it passes a column; conbm (TAVO) samples each component where and when the witness
// passes its mesh position.
#include <algorithm>

#include "geometry/mesh.hpp"
#include "run/constants.hpp"
#include "run/params.hpp"
#include "solver/fields.hpp"
#include "solver/step.hpp"

wkfld_t wkfld_held() {
  wkfld_t L;
  const int NR = latc.NR;
  const arr1<float> *x[6] = {&he_data.e[1], &he_data.e[2], &he_data.e[3],
                             &he_data.h[1], &he_data.h[2], &he_data.h[3]};
  for (int c = 0; c < 6; ++c) {
    wkcomp_t &k = L.c[c];
    k.x = x[c]->data();
    k.n = x[c]->size();
    k.I0 = 1;
    k.I1 = NR;
    k.IZMWL = lfrbk.IZMWL;
    k.IZMWR = lfrbk.IZMWR;
    k.sj = NR;
  }
  return L;
}

wkfld_t wkfld_slot(int n) {
  wkfld_t L;
  const int I0 = wkline.I0, I1 = wkline.I1;
  const bool inside = I0 >= 1 && I1 <= latc.NR && I0 <= I1;
  for (int c = 0; c < 6; ++c) {
    const std::vector<float> &v = wkline.v[n][c];
    wkcomp_t &k = L.c[c];
    k.x = v.data();
    k.n = inside ? static_cast<long>(v.size()) : 0;
    k.I0 = I0;
    k.I1 = I1;
    k.IZMWL = wkline.IZMWL;
    k.IZMWR = wkline.IZMWR;
    k.sj = inside ? I1 - I0 + 1 : 1;
  }
  return L;
}

void wakecl() {
  arr1<float> *w[4] = {&wzwy_data.wz, &wzwy_data.wy, &wzwy_data.wt, &wzwy_data.wp};
  for (arr1<float> *x : w) {
    const long n = std::min<long>(x->size(), msz.MSZW);
    float *p = x->data();
#pragma omp parallel for schedule(static)
    for (long s = 0; s < n; ++s) p[s] = 0.0f;
  }
}

// Highest witness index that a step may add to.
static int smax(int NW) {
  return static_cast<int>(std::min<long>({static_cast<long>(NW) + 2, wzwy_data.wz.size(),
                                          wzwy_data.wy.size()}));
}

void wkframe(int KSTEP, int &KX, int NW, wkframe_t &f) {
  const int MTE = latc.MTE > 0 ? latc.MTE : 1;
  wndpair(KSTEP + 1, f.JB, f.JF);
  f.cross = (KSTEP + 1) % MTE == 0; // the bunch completes a mesh step
  f.after = KSTEP % MTE == 0;
  f.d = crbw.LCRBW ? -1 : 1;
  f.KX = KX;
  f.smax = smax(NW);
  if (f.cross) KX = KX + 1;
}

bool wkcol(const wkframe_t &f, int j, int &jj, int &s) {
  const bool back = crbw.LCRBW;
  jj = back ? latc.NZ - j + 1 : j;
  const int jc = back ? crbw.ISEP - j + 1 : j;
  s = f.KX - jc + 1;
  return s >= 1 && s <= f.smax;
}

// The columns j that feed the witnesses s0 .. s1 when the witness counter is KX: s = KX - jc + 1,
// jc = j, or ISEP - j + 1 for the counter-rotating beam.
static void witness_cols(int KX, int s0, int s1, int &ja, int &jb) {
  if (crbw.LCRBW) {
    ja = s0 + crbw.ISEP - KX;
    jb = s1 + crbw.ISEP - KX;
  } else {
    ja = KX + 1 - s1;
    jb = KX + 1 - s0;
  }
}

// The weights of jmpbm are those of one rule: along the witness path each component is
// taken constant over a mesh cell z_j .. z_j + DDZ (its cell value: Ez(j) and Hr(j), whose
// nodes sit at the cell middle z_j + DDZ/2, and the mean (Ephi(j) + Ephi(j + 1))/2 of the
// two faces that carry Ephi), and linear in time between the leap-frog levels of the
// field. A field level then weighs with a hat of half-width dt about its own time, of
// area dt, and the step adds c*dt = CDT times the cell values under that hat.
//  - E of step KSTEP = k lives at t(k+1), the hat spans t(k) .. t(k+2). The witness
//    changes cell only at the end of a crossing step, t(k+1): the middle of the hat, so
//    half of it weighs the cell left and half the cell entered, (Ez(j) + Ez(j + d))/2;
//    for Ephi the same mean of two cell values, (Ephi(j) + 2*Ephi(j + d) + Ephi(j + 2d))/4.
//    In every other step the hat lies in one cell.
//  - H of step k lives at t(k+1/2), half a step before E; its hat spans t(k-1/2) ..
//    t(k+3/2). A crossing at t(k+1), half a step after the peak, cuts off the triangle
//    of base dt/2 and height 1/2, an eighth of the area: (7*Hr(j) + Hr(j + d))/8 in the
//    crossing step. The crossing at t(k), half a step before the peak, gives the step
//    after a crossing its eighth of the cell left behind: (7*Hr(j) + Hr(j - d))/8.
// Every cell value thus weighs DDZ in all, as in a midpoint rule over the cells; the
// interpolation only moves the switch from one cell to the next to the time the witness
// crosses the face. With MTE = 1 every step is a crossing step and takes only the eighth
// ahead (the one behind stays with Hr(j)). In the last column (and the first, behind)
// there is no neighbour cell and the cell value is taken alone.
// The witnesses s0 .. s1 of the frame f: the columns that feed them, and nothing else.
static void jmpbm_cols(const wkframe_t &f, const wkfld_t &L, int s0, int s1) {
  const int NZ = latc.NZ;
  const int KMIN = pint.KMIN;
  const int d = f.d;
  const float CDT = tstep.CDT;
  const float ZCDT = tstep.ZCDT;
  const wkrow_t Ez = wkrow(L.c[2], KMIN), Ephi = wkrow(L.c[1], KMIN), Hr = wkrow(L.c[3], KMIN);
  int ja, jb;
  witness_cols(f.KX, s0, s1, ja, jb);
  for (int j = std::max(f.JB, ja); j <= std::min(f.JF, jb); ++j) {
    int jj, s;
    if (!wkcol(f, j, jj, s)) continue;
    const float ez0 = Ez.at(j);
    const float ep0 = Ephi.at(j);
    const float hr0 = Hr.at(j);
    float dz, de, dh;
    if (f.cross) {
      dz = jj == NZ ? ez0 * CDT : (ez0 + Ez.at(j + d)) * CDT / 2.0f;
      de = jj < NZ - 1 ? (ep0 + 2.0f * Ephi.at(j + d) + Ephi.at(j + 2 * d)) * CDT / 4.0f : ep0 * CDT;
      dh = jj == NZ ? hr0 * ZCDT : (7.0f * hr0 + Hr.at(j + d)) * ZCDT / 8.0f;
    } else {
      dz = ez0 * CDT;
      de = jj < NZ ? (ep0 + Ephi.at(j + d)) * CDT / 2.0f : ep0 * CDT;
      if (f.after)
        dh = jj < 2 ? hr0 * ZCDT : (7.0f * hr0 + Hr.at(j - d)) * ZCDT / 8.0f;
      else
        dh = hr0 * ZCDT;
    }
    wzwy_data.wz(s) = wzwy_data.wz(s) + dz;
    wzwy_data.wy(s) = wzwy_data.wy(s) + de + dh;
  }
}

void jmpbm(int KSTEP, int &KX, int NW, const wkfld_t &L) {
  wkframe_t f;
  wkframe(KSTEP, KX, NW, f);
  jmpbm_cols(f, L, 1, f.smax);
}

// The frame of conbm's step KSTEP, the counters raised as the witness passes.
static cbframe_t cbframe(int KSTEP, int &KX, int &KY, int NW) {
  cbframe_t f;
  const int MTE = latc.MTE > 0 ? latc.MTE : 1;
  wndpair(KSTEP + 1, f.JB, f.JF);
  f.smax = smax(NW);
  const int ph = (KSTEP + 1) % MTE;
  f.ez = ph == MTE / 2;
  f.ep = ph == 0;
  if (f.ez) KX = KX + 1;
  if (f.ep) KY = KY + 1;
  f.KX = KX;
  f.KY = KY;
  return f;
}

// The witnesses s0 .. s1 of the frame f.
static void conbm_cols(const cbframe_t &f, const wkfld_t &L, int s0, int s1) {
  const int KMIN = pint.KMIN;
  const bool crbw_ = crbw.LCRBW;
  const float DDZ = latc.DDZ;
  const wkrow_t Ez = wkrow(L.c[2], KMIN), Ephi = wkrow(L.c[1], KMIN), Hr = wkrow(L.c[3], KMIN);
  int ja, jb;
  if (f.ez) {
    witness_cols(f.KX, s0, s1, ja, jb);
    for (int j = std::max(f.JB, ja); j <= std::min(f.JF, jb); ++j) {
      const int jc = crbw_ ? crbw.ISEP - j + 1 : j;
      const int s = f.KX - jc + 1;
      if (s < std::max(1, s0) || s > std::min(f.smax, s1)) continue;
      wzwy_data.wz(s) = wzwy_data.wz(s) + Ez.at(j) * DDZ;
      wzwy_data.wy(s) = wzwy_data.wy(s) + cons.Z0 * Hr.at(j) * DDZ;
    }
  }
  if (f.ep) {
    witness_cols(f.KY, s0, s1, ja, jb);
    for (int j = std::max(f.JB, ja); j <= std::min(f.JF, jb); ++j) {
      const int jc = crbw_ ? crbw.ISEP - j + 1 : j;
      const int s = f.KY - jc + 1;
      if (s < std::max(1, s0) || s > std::min(f.smax, s1)) continue;
      wzwy_data.wy(s) = wzwy_data.wy(s) + Ephi.at(j) * DDZ;
    }
  }
}

void conbm(int KSTEP, int &KX, int &KY, int NW, const wkfld_t &L) {
  const cbframe_t f = cbframe(KSTEP, KX, KY, NW);
  conbm_cols(f, L, 1, f.smax);
}

void wake_group_open(int KSTEP, int S, int &KX, int &KY, int NW, bool tavo, wkgroup_t &w) {
  w.S = std::min(S, GROUPMAX);
  w.tavo = tavo;
  w.smax = smax(NW);
  for (int n = 0; n < w.S; ++n) {
    if (tavo) w.g[n] = cbframe(KSTEP + n, KX, KY, NW);
    else wkframe(KSTEP + n, KX, NW, w.f[n]);
    w.L[n] = wkfld_slot(n);
  }
}

void wake_block(const wkgroup_t &w, int c0, int c1, bool first, bool last) {
  if (w.S < 1) return;
  // s = KX - jc + 1 falls as the column j rises (jc = j), and rises with it for the
  // counter-rotating beam (jc = ISEP - j + 1). The shares of the blocks, first to last,
  // cut 1 .. smax into ranges that meet.
  const int KX = w.tavo ? w.g[0].KX : w.f[0].KX;
  int lo, hi;
  if (crbw.LCRBW) {
    lo = first ? 1 : KX - crbw.ISEP + c0;
    hi = last ? w.smax : KX - crbw.ISEP + c1 - 1;
  } else {
    hi = first ? w.smax : KX + 1 - c0;
    lo = last ? 1 : KX + 2 - c1;
  }
  lo = std::max(lo, 1);
  hi = std::min(hi, w.smax);
  if (lo > hi) return;
  for (int n = 0; n < w.S; ++n) {
    if (w.tavo) conbm_cols(w.g[n], w.L[n], lo, hi);
    else jmpbm_cols(w.f[n], w.L[n], lo, hi);
  }
}
