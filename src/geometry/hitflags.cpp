// Order of the crossings of one contour piece and the boundary hit table.
//
// The crossings that hit1 lists for one piece are sorted by their parameter along the
// piece; consecutive crossings that are neighbouring mesh points then mark the cell edge
// or cell diagonal between them, with the direction of travel (vacuum on the right).
// In plot mode the same points are written as the fitted boundary of the used shape.
#include "geometry/fitting.hpp"

#include "geometry/mesh.hpp"
#include "run/constants.hpp"
#include "run/params.hpp"
#include "run/plotfile.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Set flag d of hit-table cell c; a cell outside the table (a step from a start entry
// that lies left of the frame) sets nothing.
inline void sethit(long c, int d) {
  if (c < 1 || c > msz.NMESH || c > bc_data.ihit.n1) return;
  signed char &h = ihit(c, d);
  if (h == 0 && !bc_data.over) {
    if (static_cast<long>(bc_data.set.size()) < bc_data.ihit.n1 * bc_data.ihit.n2 / 8)
      bc_data.set.push_back(&h - bc_data.ihit.data());
    else
      bc_data.over = true;
  }
  h = -1;
}

} // namespace

namespace {

// Fenwick tree of counts over 1..n: add at a point, prefix sums, and the k-th counted point.
struct counts_t {
  std::vector<int> f;
  explicit counts_t(int n) : f(n + 1, 0) {}
  void add(int i, int d) {
    for (; i < static_cast<int>(f.size()); i += i & -i) f[i] += d;
  }
  int prefix(int i) const {
    int s = 0;
    for (; i > 0; i -= i & -i) s += f[i];
    return s;
  }
  // Smallest i with prefix(i) >= k (1 <= k <= prefix(n)).
  int kth(int k) const {
    int i = 0, step = 1;
    while (step * 2 < static_cast<int>(f.size())) step *= 2;
    for (; step > 0; step /= 2) {
      if (i + step < static_cast<int>(f.size()) && f[i + step] < k) {
        i += step;
        k -= f[i];
      }
    }
    return i + 1;
  }
};

} // namespace

// The crossings have always been ordered by an exchange sort: for p = 1 .. NFIT - 1 and
// q = p + 1 .. NFIT, entries p and q are swapped when TC(q) < TC(p). Its order of equal
// parameters is not the order of entry, and the hit flags of a piece depend on it, so the
// same order is produced here in O(n log n).
//
// Step p carries the entry at p to the right: whenever a strictly smaller parameter is met
// at q, the carried entry is put down at q and the smaller one carried on; the last one
// carried is put at p. Two facts follow.
//  - Restricted to the entries with parameters <= v, each step acts on them as one step of
//    the same sort acts on that subsequence alone (the larger entries only fill the places
//    left). So the order of the entries equal to v depends only on the subsequence of
//    entries <= v in their order of entry.
//  - In that subsequence, call the entries equal to v "V" and the smaller ones "S". A step
//    that starts on a V carries it to the first S; a step that starts on an S moves no V.
//    Read left to right, the V's thus form a queue: each V joins at the back, each S met
//    while the queue is not empty sends the front V to the back. Once all S are taken, the
//    V's leave in the order of the queue.
// The number of S between one V and the next is a count over positions (a Fenwick tree
// filled class by class in increasing parameter); the final places of the V's are found
// by running the queue backwards over the free places of the class (a second tree).
void sort_crossings(int NFIT, arr1<int> &IRC, arr1<int> &IZC, arr1<float> &TC) {
  const int n = NFIT;
  if (n <= 32) {
    // Short lists (most pieces): the exchange sort itself.
    for (int p = 1; p <= n - 1; ++p) {
      for (int q = p + 1; q <= n; ++q) {
        if (TC(q) < TC(p)) {
          std::swap(TC(p), TC(q));
          std::swap(IRC(p), IRC(q));
          std::swap(IZC(p), IZC(q));
        }
      }
    }
    return;
  }
  // The parameters are finite (hit1 stops on any other), so < orders them strictly weakly.
  std::vector<int> ord(n);
  for (int i = 0; i < n; ++i) ord[i] = i + 1;
  std::stable_sort(ord.begin(), ord.end(), [&](int a, int b) { return TC(a) < TC(b); });

  std::vector<int> out(ord);
  counts_t smaller(n); // entry positions of the classes already done
  std::vector<int> gap;
  for (int s = 0; s < n;) {
    int e = s + 1;
    while (e < n && !(TC(ord[s]) < TC(ord[e]))) ++e;
    const int c = e - s;
    if (c > 1) {
      // gap[j]: entries smaller than the class between its j-th entry and the next (or
      // the end of the list), in the order of entry.
      gap.assign(c, 0);
      for (int j = 0; j < c; ++j) {
        const int hi = j + 1 < c ? ord[s + j + 1] - 1 : n;
        gap[j] = smaller.prefix(hi) - smaller.prefix(ord[s + j]);
      }
      // Backwards: with t entries queued, the queue from its front is the free places
      // in increasing order starting at rank r (cyclically). Undo the t-th entry's
      // turns, take it off the back of the queue and give it its place.
      counts_t freep(c);
      for (int i = 1; i <= c; ++i) freep.add(i, 1);
      int r = 0;
      for (int t = c; t >= 1; --t) {
        const int rpre = ((r - gap[t - 1] % t) % t + t) % t;
        const int k = (rpre + t - 1) % t;
        const int place = freep.kth(k + 1);
        out[s + place - 1] = ord[s + t - 1];
        freep.add(place, -1);
        r = k < t - 1 ? k : 0;
      }
    }
    for (int j = s; j < e; ++j) smaller.add(ord[j], 1);
    s = e;
  }

  std::vector<float> t(n);
  std::vector<int> ir(n), iz(n);
  for (int i = 0; i < n; ++i) {
    t[i] = TC(out[i]);
    ir[i] = IRC(out[i]);
    iz[i] = IZC(out[i]);
  }
  for (int i = 0; i < n; ++i) {
    TC(i + 1) = t[i];
    IRC(i + 1) = ir[i];
    IZC(i + 1) = iz[i];
  }
}

void trace(int IPLOT, int NFIT, arr1<int> &IRC, arr1<int> &IZC, arr1<float> &TC, int &NPTW,
           int &IRLAST, int &IZLAST) {
  sort_crossings(NFIT, IRC, IZC, TC);

  const long nr = latc.NR;
  if (IPLOT == 0) {
    // Each step between neighbouring mesh points marks one edge or diagonal of a cell,
    // the cell being named by its lower-left corner.
    for (int m = 1; m <= NFIT - 1; ++m) {
      const int dz = IZC(m + 1) - IZC(m);
      const int dr = IRC(m + 1) - IRC(m);
      const long c0 = static_cast<long>(IZC(m)) * nr + IRC(m);
      if (dz == 1 && dr == 0) sethit(c0, 2);
      else if (dz == -1 && dr == 0) sethit(c0 - nr, 1);
      else if (dz == 0 && dr == 1) sethit(c0, 4);
      else if (dz == 0 && dr == -1) sethit(c0 - 1, 3);
      else if (dz == 1 && dr == 1) sethit(c0, 6);
      else if (dz == -1 && dr == -1) sethit(c0 - nr - 1, 5);
      else if (dz == 1 && dr == -1) sethit(c0 - 1, 7);
      else if (dz == -1 && dr == 1) sethit(c0 - nr, 8);
    }
    return;
  }

  // Plot mode: the fitted points, a repeated mesh point written once; the line piece
  // ends after 1021 points and the next one starts at the same point.
  for (int m = 1; m <= NFIT; ++m) {
    if (IZC(m) != IZLAST || IRC(m) != IRLAST) {
      const float z = static_cast<float>(IZC(m)) * latc.DDZ;
      const float r = (IRC(m) >= 1 && IRC(m) <= gr_data.gr.size()) ? gr(IRC(m)) : 0.0f;
      plotpiece_t pc{NPTW};
      plot_piece_point(pc, z, r, JOIN_SOLID_PLOT);
      NPTW = pc.n;
    }
    IZLAST = IZC(m);
    IRLAST = IRC(m);
  }
}

void initht() {
  bc_data_t &b = bc_data;
  signed char *p = b.ihit.data();
  const long size = b.ihit.n1 * b.ihit.n2;
  if (!b.over) {
    for (long k : b.set)
      if (k < size) p[k] = 0;
  } else {
    const long n = std::min<long>(msz.NMESH, b.ihit.n1);
    const int n2 = static_cast<int>(std::min<long>(8, b.ihit.n2));
    for (int d = 1; d <= n2; ++d) std::fill(p + (d - 1) * b.ihit.n1, p + (d - 1) * b.ihit.n1 + n, 0);
  }
  b.set.clear();
  b.over = false;
}
