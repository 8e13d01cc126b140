// The monopole solver against analytic physics: the wake of a smooth pipe, the TM010
// frequency and the long-time stability of a pillbox, and thread-count independence.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "run/driver/timeloop.hpp"
#include "deckrun.hpp"
#include "wakeline.hpp"

namespace {

// A cylinder of radius R (m) from z1 to z2 between beam pipes of radius b; a smooth pipe
// when R = b. The contour runs along the axis, the left pipe, the cavity, the right pipe.
std::string pillbox_deck(float R, float b, float z1, float z2, float zend, float h, float sig,
                         float ubt, int mt, const std::string &wake_extra = "",
                         const std::string &beam_extra = "") {
  std::ostringstream d;
  d << " &FILE  LSAV=F, ITEST=0 /\n"
    << "TEST STRUCTURE\n"
    << " &MESH  DDZ=" << h << ", DDR(1)=" << h << " /\n"
    << "#CAVITYSHAPE\n0.\n"
    << "0.0 0.0\n"
    << b << " 0.0\n";
  if (R == b) d << b << " " << 0.5f * (z1 + z2) << "\n";
  else d << b << " " << z1 << "\n" << R << " " << z1 << "\n" << R << " " << z2 << "\n" << b << " " << z2 << "\n";
  d << b << " " << zend << "\n"
    << "0.0 " << zend << "\n"
    << "0.0 0.0\n"
    << "9999. 0.\n"
    << " &BEAM  SIG=" << sig << ", MROT=0" << beam_extra << " /\n"
    << " &TIME  MT=" << mt << " /\n"
    << " &WAKE  UBT=" << ubt << wake_extra << " /\n"
    << " &PLOT  /\n &PRIN  /\nSTOP\n";
  return d.str();
}

// Run a deck's time loop; the longitudinal wake wz(1 .. NW).
std::vector<float> run_wake(const std::string &deck) {
  deck_setup(deck);
  time_loop();
  std::vector<float> w(mp.NW);
  for (int s = 1; s <= mp.NW; ++s) w[s - 1] = wzwy_data.wz(s);
  return w;
}

float maxabs(const std::vector<float> &w, std::size_t a, std::size_t b) {
  float m = 0.0f;
  for (std::size_t s = a; s < b && s < w.size(); ++s) m = std::max(m, std::fabs(w[s]));
  return m;
}

} // namespace

// Pillbox R = 10 cm, L = 10 cm with pipes of 1 cm, mesh 2 mm, MT = 3, a wake of 6 m.
const std::vector<float> &long_pillbox_wake() {
  static const std::vector<float> w =
      run_wake(pillbox_deck(0.10f, 0.01f, 0.05f, 0.15f, 0.20f, 0.002f, 0.01f, 6.0f, 3));
  return w;
}

// The bunch field of a smooth pipe travels with the bunch: the wake on a line inside the
// pipe (ring and path at 1 cm in a 2 cm pipe) is left only by the mesh dispersion, small
// against the wake of a cavity and falling with the square of the mesh step.
TEST(Physics, SmoothPipeWakeVanishesWithRefinement) {
  const std::string path = ", LNONAP=T, RWAK=0.01", ring = ", RDRIVE=0.01";
  std::vector<float> cav = run_wake(pillbox_deck(0.10f, 0.02f, 0.05f, 0.25f, 0.3f, 0.002f, 0.01f, 0.3f, 3, path, ring));
  std::vector<float> p2 = run_wake(pillbox_deck(0.02f, 0.02f, 0.05f, 0.25f, 0.3f, 0.002f, 0.01f, 0.3f, 3, path, ring));
  std::vector<float> p1 = run_wake(pillbox_deck(0.02f, 0.02f, 0.05f, 0.25f, 0.3f, 0.001f, 0.01f, 0.3f, 3, path, ring));
  const float wc = maxabs(cav, 0, cav.size()), w2 = maxabs(p2, 0, p2.size()), w1 = maxabs(p1, 0, p1.size());
  EXPECT_GT(wc, 1e11f);
  EXPECT_LT(w2, 0.1f * wc) << "pipe " << w2 << " cavity " << wc;
  EXPECT_LT(w1, 0.4f * w2) << "mesh 1 mm " << w1 << " mesh 2 mm " << w2;
}

// The TM010 line of the long-range wake against f = 2.405*c/(2*pi*R).
TEST(Physics, PillboxTM010Frequency) {
  const std::vector<float> &w = long_pillbox_wake();
  const double f0 = 2.405 * 299792458.0 / (2.0 * 3.141592653589793 * 0.10);
  const double f = peak_frequency(w, 0.002, 100, 0.8 * f0, 1.2 * f0);
  // 1.0004 today: the mesh dispersion of 2 mm steps and the openings of the pipes.
  EXPECT_NEAR(f / f0, 1.0, 0.003) << "f " << f << " f0 " << f0;
}

// No late-time growth at MT = 3: behind the bunch the trapped modes beat but keep their
// amplitude; the r.m.s. wake of every metre stays at that of the first metre.
TEST(Physics, PillboxLongWakeDoesNotGrow) {
  const std::vector<float> &w = long_pillbox_wake();
  ASSERT_GE(w.size(), 3000u);
  auto rms = [&](std::size_t a) {
    double r = 0.0;
    for (std::size_t q = a; q < a + 500; ++q) r += double(w[q]) * w[q];
    return std::sqrt(r / 500.0);
  };
  const double early = rms(50);
  EXPECT_GT(early, 1e11);
  for (std::size_t a = 550; a + 500 <= w.size(); a += 500)
    EXPECT_LT(rms(a), 1.15 * early) << "metre from s = " << a * 0.002 << " m";
}

// 1 thread against 8: a window of over 32768 nodes (stepped in parallel) behind a long
// left pipe, with the stored window moving; wakes and fields bit for bit.
TEST(Physics, ThreadCountDoesNotChangeResults) {
  const std::string deck =
      " &FILE  LSAV=F, ITEST=0 /\nTHREADS\n &MESH  DDZ=0.001, DDR(1)=0.001 /\n#CAVITYSHAPE\n0.\n"
      "0.0 0.0\n0.05 0.0\n0.05 0.35\n0.1 0.35\n0.1 0.45\n0.05 0.45\n0.05 0.5\n0.0 0.5\n0.0 0.0\n"
      "9999. 0.\n &BEAM  SIG=0.005, MROT=0 /\n &TIME  MT=3 /\n &WAKE  UBT=0.34 /\n &PLOT  /\n"
      " &PRIN  /\nSTOP\n";
  std::vector<float> res[2];
  const int saved = omp_get_max_threads();
  int nt[2] = {1, 8};
  for (int r = 0; r < 2; ++r) {
    omp_set_num_threads(nt[r]);
    deck_setup(deck);
    int jb, jf;
    wndpair(mp.KSTART + 1, jb, jf);
    EXPECT_GT(static_cast<long>(latc.NR) * (jf - jb + 1), 32768L);
    time_loop();
    EXPECT_GT(lfrbk.IZMWL, 1); // the stored window moved
    for (int s = 1; s <= mp.NW; ++s) res[r].push_back(wzwy_data.wz(s));
    for (int s = 1; s <= mp.NW; ++s) res[r].push_back(wzwy_data.wy(s));
    for (int k = 1; k <= 3; ++k)
      for (long m = 1; m <= msz.NMESH; ++m) {
        res[r].push_back(ev(k, m));
        res[r].push_back(hv(k, m));
      }
  }
  omp_set_num_threads(saved);
  ASSERT_EQ(res[0].size(), res[1].size());
  EXPECT_GT(maxabs(res[0], 0, mp.NW), 0.0f);
  EXPECT_EQ(std::memcmp(res[0].data(), res[1].data(), res[0].size() * sizeof(float)), 0);
}
