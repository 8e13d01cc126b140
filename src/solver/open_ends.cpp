// Open ends of the structure: both beam pipes continue to infinity.
//
// Waves leave through a pipe along the outgoing characteristic: in MTE steps light moves
// one column, so the end value now is twice the value one column inside MTE steps ago
// minus the value two columns inside 2*MTE steps ago. The delay lines keep that history
// of Hr and Hphi (slot 40 the newest, one slot per step). At the left end the bunch
// enters with its own field c*lambda/(2*pi*r) in the pipe (A/m for 1 C): the ghost column
// receives that field exactly and extrapolates only the rest, the histories less the
// bunch field at their own column and step.
#include <algorithm>
#include <cstdlib>

#include "geometry/mesh.hpp"
#include "run/constants.hpp"
#include "run/params.hpp"
#include "solver/fields.hpp"
#include "solver/step.hpp"

float qkval(int n) {
  if (n < 1 || n > qkar.NQ || n > wzwy_data.qkst.size()) return 0.0f;
  return wzwy_data.qkst(n);
}

// Magnetic component k (1 Hr, 2 Hphi) of column j as the pushes read it: line i is
// p[i - 1] for i <= n, and 0 (not held) above, as wkget gives it.
namespace {
struct hcol_t {
  const float *p;
  long n;
  float at(int i) const { return i <= n ? p[i - 1] : 0.0f; }
};
hcol_t held_col(int k, int j) {
  const arr1<float> &x = he_data.h[k];
  const long NR = latc.NR;
  if (j < lfrbk.IZMWL || j > lfrbk.IZMWR || NR < 1) return {nullptr, 0};
  const long m0 = static_cast<long>(j - lfrbk.IZMWL) * NR;
  return {x.data() + m0, std::max(0L, std::min<long>(NR, x.size() - m0))};
}
} // namespace

// Shift the 2*MTE + 1 newest slots of line i, component k down by one; then slot 40
// takes the new value.
void delay_push(arr3<float> &x, int i, int k, float val) {
  const int MTE = latc.MTE;
  for (int s = std::max(2, NPT - 2 * MTE); s <= NPT; ++s) x(i, k, s - 1) = x(i, k, s);
  x(i, k, NPT) = val;
}

void delay_shift(arr3<float> &x, int n) {
  const int MTE = latc.MTE;
  n = std::min<long>(n, x.n1);
  if (n < 1 || x.n2 < 2) return;
  // Slot s of component k holds lines 1 .. n1 contiguously, component 2 right after 1.
  float *p = x.data();
  const long plane = 2 * x.n1;
  for (int s = std::max(2, NPT - 2 * MTE); s <= NPT; ++s) {
    const float *from = p + (s - 1) * plane;
    float *to = p + (s - 2) * plane;
    if (n == x.n1) {
      std::copy(from, from + plane, to);
    } else {
      std::copy(from, from + n, to);
      std::copy(from + x.n1, from + x.n1 + n, to + x.n1);
    }
  }
}

// Number of delay-line lines that a pipe of radial index irp serves.
static int nlines(int irp) {
  return std::min({irp - 1, latc.NR, static_cast<int>(stk_data.hvstk.n1)});
}

void push_left(int) {
  const int n = nlines(pipes.IRPL);
  delay_shift(stk_data.hvstk, n);
  delay_shift(stk_data.hvstk1, n);
  if (n < 1) return;
  const hcol_t c1[2] = {held_col(1, 1), held_col(2, 1)}, c2[2] = {held_col(1, 2), held_col(2, 2)};
  float *const s1 = &stk_data.hvstk(1, 1, NPT), *const s2 = &stk_data.hvstk1(1, 1, NPT);
  const long n1 = stk_data.hvstk.n1, m1 = stk_data.hvstk1.n1;
  for (int k = 0; k < 2; ++k)
    for (int i = 1; i <= n; ++i) {
      s1[k * n1 + i - 1] = c1[k].at(i);
      s2[k * m1 + i - 1] = c2[k].at(i);
    }
}

void push_right() {
  const int NZ = latc.NZ;
  const int n = nlines(pipes.IRPR);
  delay_shift(stk_data.hvstl, n);
  delay_shift(stk_data.hvstl1, n);
  if (n < 1) return;
  const hcol_t c1[2] = {held_col(1, NZ - 1), held_col(2, NZ - 1)};
  const hcol_t c2[2] = {held_col(1, NZ - 2), held_col(2, NZ - 2)};
  float *const s1 = &stk_data.hvstl(1, 1, NPT), *const s2 = &stk_data.hvstl1(1, 1, NPT);
  const long n1 = stk_data.hvstl.n1, m1 = stk_data.hvstl1.n1;
  for (int k = 0; k < 2; ++k)
    for (int i = 1; i <= n; ++i) {
      s1[k * n1 + i - 1] = c1[k].at(i);
      s2[k * m1 + i - 1] = c2[k].at(i);
    }
}

void right_end() {
  const int MTE = latc.MTE;
  const int NZ = latc.NZ;
  const long NR = latc.NR;
  if (NZ < lfrbk.IZMWL || NZ > lfrbk.IZMWR) return;
  const int n = nlines(pipes.IRPR);
  const int s1 = std::max(1, NPT + 1 - MTE), s2 = std::max(1, NPT + 1 - 2 * MTE);
  const long m0 = static_cast<long>(NZ - lfrbk.IZMWL) * NR;
  arr1<float> &hp = he_data.h[2];
  for (int i = 1; i <= n && m0 + i <= hp.size(); ++i)
    hp(m0 + i) = 2.0f * stk_data.hvstl(i, 2, s1) - stk_data.hvstl1(i, 2, s2);
}

// Hphi of the ghost column 0 on line i for the monopole step whose bunch head is in
// column K + 1. On the lines at and above the drive ring the bunch carries its own field
// c*q/(2*pi*r) in the pipe, r the midpoint of lines i and i + 1: at v = c its whole field
// in a uniform pipe. The ghost takes it exactly (total field) and extrapolates only the
// rest (scattered field): the delay-line values less the bunch field at their own column
// and step. The field of column j at step n follows the line density of that column at
// that step, qkst((n - 1)/MTE - j + 2): column 0 at this step has qkst(K + 2), column 1
// at MTE steps before qkst(K), column 2 at 2*MTE steps before qkst(K - 2); before the
// first step the field and these densities are 0. Once the bunch has passed, all three
// are 0 and the ghost is the plain extrapolation.
//   Until a wave sent back by the structure can have reached the left end (the head has
// crossed the left pipe twice, KECHO columns) and while the bunch lies at column 0, the
// rest is 0 and the ghost the bunch field alone: the rest that the histories then hold
// is the ringing that the jump of the cut head leaves behind it on the mesh as it enters
// (its high frequencies lag behind c), and extrapolated it would enter as a static field
// a few pipe radii deep that grows as 1/DDZ.
float left_ghost_mono(int i, int K) {
  const int IRD = latc.IRDRIVE;
  if (i < IRD || i + 1 > static_cast<long>(gr_data.gr.size())) return left_ghost(2, i);
  const float F = cons.CLIGHT / (cons.PI * (gr(i) + gr(i + 1)));
  if (K < lpipe_data.KECHO && K + 2 <= qkar.NQ) return F * qkval(K + 2);
  return left_ghost_tfsf(2, i, F * qkval(K + 2), F * qkval(K), F * qkval(K - 2));
}

float left_ghost_tfsf(int k, int i, float inc0, float inc1, float inc2) {
  const int MTE = latc.MTE;
  const int s1 = std::max(1, NPT + 1 - MTE), s2 = std::max(1, NPT + 1 - 2 * MTE);
  return inc0 + (2.0f * (stk_data.hvstk(i, k, s1) - inc1) - (stk_data.hvstk1(i, k, s2) - inc2));
}

// Columns of the left pipe from the contour: the run of lines at the left pipe radius
// from the left end, up to the first point off that radius or an arc. For half-cell
// input the pipe end of the given half, which the mirror puts on the left: its end point
// NLAST stands one column short of the closing point NLAST + 1 on the axis, which holds
// the end column.
void left_pipe() {
  const int NLAST = lat2.NLAST, IRPL = pipes.IRPL;
  const bool half = symt.LHALF;
  const int k0 = half ? NLAST : 2, dk = half ? -1 : 1;
  int k = k0;
  while (k + dk >= 1 && k + dk <= NLAST && geo.RR(k + dk) > -1.0f && latc.IR(k + dk) == IRPL) k += dk;
  const int end = half ? latc.IZ(NLAST + 1) : latc.IZ(k0);
  lpipe_data.KECHO = 2 * std::abs(latc.IZ(k) - end);
}

float left_ghost(int k, int i) {
  const int MTE = latc.MTE;
  const int s1 = std::max(1, NPT + 1 - MTE), s2 = std::max(1, NPT + 1 - 2 * MTE);
  return 2.0f * stk_data.hvstk(i, k, s1) - stk_data.hvstk1(i, k, s2);
}
