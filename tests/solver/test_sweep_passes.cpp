// The two passes of a group's sweep over blocks of columns, on a mode whose "fields" are
// the number of updates each column has had: every update of every step is done once,
// finds its inputs at the level its equations need, and the updates that may run at the
// same time on two threads (the boundary's second pass and the rest of the first pass of
// the thread on its right, once that thread has set its mark) touch different columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "solver/sweep.hpp"

namespace {

// Column j holds E (component 0) and H (component 1), one line each, as the count of the
// updates done. The magnetic update of step st reads the electric field of columns j and
// j + 1 after step st - 1; the electric update reads the new magnetic field of columns
// j and j - 1 (the window's end columns take the update without the column beyond).
struct lvl_t;
struct lvl_log_t {
  int t = 0, pass = 1;         // the thread and the pass now running
  std::vector<int> a, b;       // the blocks
  int S = 0;
  std::vector<std::vector<int>> done; // parts done, by step and column
  std::vector<std::string> err;
};
lvl_log_t lvl_log;

struct lvl_t {
  static constexpr int NC = 2, NE = 1;
  static constexpr bool COL1_LATE = false;
  static void between(const sweep_t<lvl_t> &, int) {}
  static void right(const sweep_t<lvl_t> &) {}
  static void col(const sweep_t<lvl_t> &s, int st, int j, const swcol_t<NC> &c, const swcol_t<NC> &next,
                  const swcol_t<NC> &prev, col_part part) {
    lvl_log_t &L = lvl_log;
    std::ostringstream where;
    where << "thread " << L.t << " pass " << L.pass << " step " << st << " column " << j << ": ";
    auto bad = [&](const std::string &what) { L.err.push_back(where.str() + what); };
    int lo = j, hi = j; // the columns this update touches
    if (part & COL_H) {
      if (c.x[1][0] != st || c.x[0][0] != st) bad("magnetic update on a column not at the step before");
      if (j < s.J1s[st]) {
        if (!next.x[0] || next.x[0][0] != st) bad("magnetic update reads the next column's E at the wrong step");
        hi = j + 1;
      }
      c.x[1][0] = static_cast<float>(st + 1);
    }
    if (part & COL_E) {
      if (c.x[0][0] != st || c.x[1][0] != st + 1) bad("electric update before the column's magnetic one");
      if (j > s.J0s[st]) {
        if (!prev.x[1] || prev.x[1][0] != st + 1) bad("electric update reads the previous column's H at the wrong step");
        lo = j - 1;
      }
      c.x[0][0] = static_cast<float>(st + 1);
    }
    L.done[st][j] += static_cast<int>(part);
    const int t = L.t, S = L.S;
    if (L.pass == 1) {
      // Before its mark a first pass stays within its block (and reads E of the column
      // after it); after it, away from the columns the boundary on its left takes.
      if (lo < L.a[t] || hi > L.b[t] + 1) bad("first pass outside its block");
      if (t > 0 && s.mark[t].group.load() == s.group && lo < L.a[t] + S)
        bad("first pass after its mark touches the columns of the boundary on its left");
    } else {
      // The boundary on the right of block t: its own last columns and the next block's first.
      if (lo < L.a[t] + S || hi > L.a[t + 1] + S - 1) bad("second pass outside its triangle");
    }
  }
};

// A group of S steps over the blocks of the given widths (columns from 1), all first
// passes (last block first), then the boundaries: the errors found.
std::vector<std::string> run_passes(int S, const std::vector<int> &widths) {
  const int T = static_cast<int>(widths.size());
  lvl_log = lvl_log_t{};
  lvl_log.S = S;
  std::vector<int> cut(1, 1);
  for (int w : widths) cut.push_back(cut.back() + w);
  const int J1 = cut.back() - 1;
  for (int t = 0; t < T; ++t) {
    lvl_log.a.push_back(cut[t]);
    lvl_log.b.push_back(cut[t + 1] - 1);
  }
  lvl_log.done.assign(S, std::vector<int>(J1 + 2, 0));
  std::vector<float> E(J1, 0.0f), H(J1, 0.0f);
  sweep_t<lvl_t> s{};
  s.NR = 1;
  s.J0 = 1;
  s.J1 = J1;
  for (int n = 0; n < S; ++n) {
    s.J0s[n] = 1;
    s.J1s[n] = J1;
  }
  s.IZMWL = 1;
  s.f[0] = E.data();
  s.f[1] = H.data();
  s.cut = cut.data();
  s.ncut = T;
  s.nst = S;
  s.I0 = 1;
  s.I1 = 0; // no wake lines
  s.mark = sweep_marks(T);
  s.group = sweep_group_next();
  for (int t = T - 1; t >= 0; --t) {
    lvl_log.t = t;
    lvl_log.pass = 1;
    sweepS_block(s, t, T);
    if (t > 0 && s.mark[t].group.load() != s.group) lvl_log.err.push_back("block " + std::to_string(t) + " set no mark");
  }
  for (int t = 0; t + 1 < T; ++t) {
    lvl_log.t = t;
    lvl_log.pass = 2;
    sweepS_seams(s, t, T);
  }
  for (int st = 0; st < S; ++st)
    for (int j = 1; j <= J1; ++j)
      if (lvl_log.done[st][j] != COL_HE)
        lvl_log.err.push_back("step " + std::to_string(st) + " column " + std::to_string(j) + ": parts done " +
                              std::to_string(lvl_log.done[st][j]) + ", not both once");
  for (int j = 1; j <= J1; ++j)
    if (E[j - 1] != S || H[j - 1] != S) lvl_log.err.push_back("column " + std::to_string(j) + " not at the last step");
  return lvl_log.err;
}

} // namespace

// Blocks of the least width a group allows (2 S columns) and of uneven widths, for every
// group size and one to five threads.
TEST(SweepPasses, EachUpdateOnceWithItsInputsAndApartFromTheOtherThreads) {
  for (int S = 2; S <= GROUPMAX; ++S) {
    const std::vector<std::vector<int>> cases = {
        {2 * S},
        {2 * S, 2 * S},
        {2 * S, 2 * S, 2 * S, 2 * S, 2 * S},
        {3 * S + 1, 2 * S, 5 * S + 3},
        {2 * S + 1, 7 * S, 2 * S, 2 * S + 2},
    };
    for (const std::vector<int> &w : cases) {
      const std::vector<std::string> err = run_passes(S, w);
      std::ostringstream c;
      for (int x : w) c << ' ' << x;
      EXPECT_TRUE(err.empty()) << "S = " << S << ", blocks" << c.str() << ": " << err.size() << " faults, first: "
                               << err.front();
    }
  }
}
