// Cell flags, edge factors and the boundary frame.
//
// A mesh cell (column j to j+1, line i to i+1) is vacuum (0), metal (5) or cut in half
// by one of its diagonals (1 to 4, the number telling which corner holds the vacuum
// triangle). The flags of the column entering at the window's front are read off the
// boundary hit table: scanning the column upwards from the axis, each boundary edge or
// diagonal crossed switches the state between vacuum and metal, its direction of travel
// telling which side is vacuum (the contour runs with the vacuum on its right). The edge
// factors then mark the electric components Er, Ephi, Ez that lie in vacuum.
#include "geometry/fitting.hpp"

#include "geometry/mesh.hpp"
#include "run/params.hpp"
#include "solver/fields.hpp"
#include "solver/step.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Vacuum on the side of a cell's lower or left edge, seen from the cell above or right.
inline bool open_below(int f) { return f == 0 || f == 1 || f == 3; }
inline bool open_left(int f) { return f == 0 || f == 1 || f == 4; }

inline bool hit(long c, int d) { return c >= 1 && c <= bc_data.ihit.n1 && ihit(c, d) != 0; }

// Nodes held in every array of flags and factors: 1 .. mesh_nodes().
inline long mesh_nodes() {
  return std::min({static_cast<long>(msz.NMESH), flg_data.iflg.size(), flg_data.sj[1].size(),
                   flg_data.sj[2].size(), flg_data.sj[3].size()});
}

inline bool in_mesh(long m) { return m >= 1 && m <= mesh_nodes(); }

// Flag of node m as a whole number; nodes outside memory count as metal.
inline int flag_at(long m) { return in_mesh(m) ? static_cast<int>(iflg(m)) : 5; }

// Flags of column j (node base mb: node of line i is mb + i), from the hit table cells
// of the frame (cell of line i is cb + i).
void classify_flags(int j, long mb, long cb) {
  const int nr = latc.NR;
  // Whether any flag of the cell of line i is set (most cells of a column have none), for
  // the whole column in one pass over each of the 8 planes of the table; cells outside the
  // table have none.
  static std::vector<unsigned char> any;
  any.assign(static_cast<std::size_t>(nr) + 1, 0);
  const long n1 = bc_data.ihit.n1;
  const int n2 = static_cast<int>(std::min<long>(8, bc_data.ihit.n2));
  const long i0 = std::max(1L, 1 - cb), i1 = std::min(static_cast<long>(nr), n1 - cb);
  unsigned char *__restrict a = any.data();
  for (int d = 0; d < n2; ++d) {
    const signed char *__restrict p = bc_data.ihit.data() + d * n1 + cb - 1; // p[i]: cell cb + i
    for (long i = i0; i <= i1; ++i) a[i] |= static_cast<unsigned char>(p[i]);
  }
  // The column lies whole in memory (no node to skip).
  const bool whole = mb >= 0 && mb + nr <= mesh_nodes();
  int state = 0;
  for (int i = 1; i <= nr; ++i) {
    const long m = mb + i;
    const long c = cb + i;
    if (!whole && !in_mesh(m)) continue;
    if (!any[i]) { // no edge or diagonal of the boundary: the state goes on
      iflg(m) = static_cast<float>(state);
      continue;
    }
    const bool h1 = hit(c, 1), h2 = hit(c, 2), h3 = hit(c, 3), h4 = hit(c, 4);
    const bool h5 = hit(c, 5), h6 = hit(c, 6), h7 = hit(c, 7), h8 = hit(c, 8);
    // On line 1 the cell below (across the axis) counts as metal.
    const int below = i == 1 ? 5 : flag_at(m - 1);
    int f;
    // The first row that applies decides.
    if (h5 && h6) {
      // A diagonal wall walked both ways: the cell takes the side of the cell below.
      f = open_below(below) ? 0 : 5;
      state = f;
    } else if (h5) {
      f = 3;
      state = 0;
    } else if (h6) {
      f = 4;
      state = 5;
    } else if (h7 && h8) {
      f = open_below(below) ? 0 : 5;
      state = f;
    } else if (h7) {
      f = 2;
      state = 5;
    } else if (h8) {
      f = 1;
      state = 0;
    } else if (h1 && h2) {
      f = state;
    } else if (h1) {
      f = 0;
      state = 0;
    } else if (h2) {
      f = 5;
      state = 5;
    } else if (h3 && h4) {
      // A radial wall walked both ways: the side of the left neighbour; in the first
      // column of the mesh there is none.
      if (j == 1 || !in_mesh(m - nr)) {
        f = state;
      } else {
        f = open_left(flag_at(m - nr)) ? 0 : 5;
        state = f;
      }
    } else if (h3) {
      f = 5;
      state = 5;
    } else if (h4) {
      f = 0;
      state = 0;
    } else {
      f = state;
    }
    iflg(m) = static_cast<float>(f);
  }
}

// Er on the left edge, Ez on the bottom edge, Ephi at the lower-left corner of a node
// whose cell has flag fc, the cell to its left fl, below it fb, below left fbl.
inline bool er_open(int fc, int fl) { return (fc == 0 || fc == 2 || fc == 3) && (fl == 0 || fl == 1 || fl == 4); }
inline bool ez_open(int fc, int fb) { return (fc == 0 || fc == 2 || fc == 4) && (fb == 0 || fb == 1 || fb == 3); }
inline bool ephi_open(int fc, int fl, int fb, int fbl) {
  return (fc == 0 || fc == 2) && (fl == 0 || fl == 4) && (fb == 0 || fb == 3) && (fbl == 0 || fbl == 1);
}

// Edge factors of column j: 1.0 for each electric component that lies in vacuum.
void classify_factors(int j, long mb) {
  const int nr = latc.NR;
  if (j != 1 && mb - nr >= 1 && mb + nr <= mesh_nodes()) {
    // The column and the one to its left in memory: F[i] and L[i] the flags of line i.
    const float *F = flg_data.iflg.data() + (mb - 1), *L = F - nr;
    float *s1 = flg_data.sj[1].data() + (mb - 1), *s2 = flg_data.sj[2].data() + (mb - 1),
          *s3 = flg_data.sj[3].data() + (mb - 1);
    for (int i = 1; i <= nr; ++i) {
      const int fc = static_cast<int>(F[i]), fl = static_cast<int>(L[i]);
      const int fb = i == 1 ? 5 : static_cast<int>(F[i - 1]);
      const int fbl = i == 1 ? 0 : static_cast<int>(L[i - 1]);
      s1[i] = er_open(fc, fl) ? 1.0f : s1[i];
      s3[i] = ez_open(fc, fb) ? 1.0f : s3[i];
      s2[i] = ephi_open(fc, fl, fb, fbl) ? 1.0f : s2[i];
    }
    return;
  }
  for (int i = 1; i <= nr; ++i) {
    const long m = mb + i;
    if (!in_mesh(m)) continue;
    const int fc = flag_at(m);
    const bool first = j == 1 || !in_mesh(m - nr);
    const int fl = first ? fc : flag_at(m - nr);
    int fb, fbl;
    if (i == 1) {
      fb = 5;
      fbl = 0;
    } else {
      fb = flag_at(m - 1);
      fbl = first ? fb : flag_at(m - nr - 1);
    }
    if (er_open(fc, fl)) sjdg(1, m) = 1.0f;
    if (ez_open(fc, fb)) sjdg(3, m) = 1.0f;
    if (ephi_open(fc, fl, fb, fbl)) sjdg(2, m) = 1.0f;
  }
}

} // namespace

void flgclr() {
  const long n = std::min<long>(msz.NMESH, flg_data.iflg.size());
  float *f = flg_data.iflg.data();
#pragma omp parallel for schedule(static)
  for (long m = 1; m <= n; ++m) f[m - 1] = 5.0f;
}

void bcdet(int JBACK, int JFRONT, int JBPREV, int JFPREV) {
  const int nr = latc.NR;
  if (nr < 1) return;
  const int nzw = msz.NMESH / nr;

  // New boundary frame two columns before the front, and its hit table.
  if (frame_must_move(JFRONT, JFPREV)) {
    move_frame(nzw);
    hit1(0);
  }

  // Memory shift: the columns JBPREV+1..JFPREV move to the start of memory, the freed
  // tail becomes metal with every component shut off. The target lies below the source,
  // so a forward copy (memmove) is the node-by-node copy in order.
  int origin = lfrbk.IZMWL;
  if (stored_must_move(JBACK, JFRONT, JBPREV, JFPREV)) {
    const long n = mesh_nodes();
    const long src = static_cast<long>(JBPREV + 1 - lfrbk.IZMWL) * nr; // 0-based offset
    const long keep = std::max(0L, static_cast<long>(JFPREV - JBPREV) * nr);
    // Node k of the moved columns (0-based) goes from src + k to k, where it lies in
    // memory; the back of the window never moves back (JBPREV >= IZMWL), so src > 0.
    const long ncopy = std::min(keep, n - src);
    float *arrs[4] = {flg_data.iflg.data(), flg_data.sj[1].data(), flg_data.sj[2].data(), flg_data.sj[3].data()};
    if (src > 0 && ncopy > 0)
      for (float *x : arrs) std::memmove(x, x + src, static_cast<std::size_t>(ncopy) * sizeof(float));
    const long from = std::max(0L, keep), to = std::min<long>(msz.NMESH, flg_data.iflg.size());
    for (long m = from; m < to; ++m) flg_data.iflg.data()[m] = 5.0f;
    for (int k = 1; k <= 3; ++k)
      if (from < n) std::fill(arrs[k] + from, arrs[k] + n, 0.0f);
    origin = JBACK;
  }

  // The front column: flags first, then the factors that depend on them.
  if (JFPREV == latc.NZ) return;
  const int j = JFRONT;
  const long mb = static_cast<long>(j - origin) * nr;
  const long cb = static_cast<long>(j - lfrbk.IZFRL) * nr;
  classify_flags(j, mb, cb);
  classify_factors(j, mb);
}
