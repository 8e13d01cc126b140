// The field of a cut bunch where it enters the mesh through the left open end. A bunch at
// v = c in a uniform pipe has no longitudinal field, so a straight wake line inside the
// pipe integrates to 0 whatever the ring and the line. Before the left end took the
// bunch's own field on the lines that carry it, it extrapolated the ringing that the jump
// of the cut head leaves on the mesh, and the line read a field that grew as 1/DDZ:
// today's values below are those of that end, which the end must now beat tenfold at
// each mesh while the peak of the wake falls with the mesh step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "../run/run_binary.hpp"
#include "deckrun.hpp"

namespace {

// Uniform pipe of radius 10 mm, 0.22 m long, sigma 2 cm (cut at the default 5 sigma),
// drive ring at 3 mm, the straight line at RWAK, mesh step h in r and z.
std::string pipe_deck(int mrot, double rwak, double h) {
  std::ostringstream d;
  d << " &FILE  /\nUNIFORM PIPE WITH THE RING INSIDE\n"
    << " &MESH  DDZ=" << h << ", DDR(1)=" << h << " /\n"
    << "#CAVITYSHAPE\n0.\n0.0 0.0\n0.010 0.0\n0.010 0.22\n0.0 0.22\n0.0 0.0\n9999. 0.\n"
    << " &BEAM  SIG=0.02, MROT=" << mrot << ", RDRIVE=0.003 /\n"
    << " &TIME  /\n"
    << " &WAKE  LNONAP=T, RWAK=" << rwak << " /\n"
    << " &PLOT  /\n &PRIN  /\nSTOP\n";
  return d.str();
}

// The number after `key` on the report's line that holds it (NaN when missing).
float after(const std::string &out, const std::string &key) {
  const std::size_t at = out.find(key);
  if (at == std::string::npos) return std::nanf("");
  return std::strtof(out.c_str() + at + key.size(), nullptr);
}

struct pipe_result {
  float loss; // integrated longitudinal wake (V/pC, V/pC/m**2 for the dipole)
  float peak; // largest |Wz| of the report
};

pipe_result run_pipe(int mrot, double rwak, double h) {
  const run_result r = run_zelk(pipe_deck(mrot, rwak, h), "case.in", "case.in", "OMP_NUM_THREADS=2");
  EXPECT_EQ(r.status, 0) << r.err_terminal;
  const std::string out = slurp(r.dir / "case.out");
  std::filesystem::remove_all(r.dir);
  // " LONGITUDINAL WAKE   MIN/MAX=-3.247E-04/ 2.974E-04 V/PC/M**0, ..."
  float lo = std::nanf(""), hi = lo;
  const std::string key = "LONGITUDINAL WAKE   MIN/MAX=";
  const std::size_t at = out.find(key);
  if (at != std::string::npos) {
    char *end = nullptr;
    lo = std::strtof(out.c_str() + at + key.size(), &end);
    if (*end == '/') hi = std::strtof(end + 1, nullptr);
  }
  return {after(out, "INTEGRATED  LONGITUDINAL WAKE * CHARGE DENSITY ="), std::fmax(std::fabs(lo), std::fabs(hi))};
}

} // namespace

TEST(PipeEntrance, StraightLineInsideAUniformPipeVanishes) {
  const struct {
    int mrot;
    double rwak;
    float before_coarse, before_fine; // today's integral at h = 0.5 and 0.25 mm
  } cases[] = {
      {0, 0.003, -1.455e-5f, -3.022e-5f},
      {1, 0.005, 0.430f, -0.412f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("MROT = " + std::to_string(c.mrot));
    const pipe_result coarse = run_pipe(c.mrot, c.rwak, 0.0005), fine = run_pipe(c.mrot, c.rwak, 0.00025);
    EXPECT_LT(std::fabs(coarse.loss), 0.1f * std::fabs(c.before_coarse)) << coarse.loss;
    EXPECT_LT(std::fabs(fine.loss), 0.1f * std::fabs(c.before_fine)) << fine.loss;
    EXPECT_LT(fine.peak, 0.5f * coarse.peak) << "peak at 0.25 mm " << fine.peak << ", at 0.5 mm " << coarse.peak;
  }
}

// The dipole field that the left end gives a ring inside the pipe is the transverse
// solution of the dipole step on the radial mesh; on a fine mesh it must approach the
// field of a ring of radius rb in a pipe of radius b (c/(2*pi*rb) per unit density times
// (rb/b)**2 - 1 inside the ring; (rb/b)**2 - (rb/r)**2 for Hr and (rb/b)**2 + (rb/r)**2
// for Hphi outside it), and converge to it with the square of the mesh step.
TEST(PipeEntrance, DipoleRingFieldOnTheMeshIsThatOfTheRingInThePipe) {
  float worst[2] = {0.0f, 0.0f};
  const double hs[2] = {0.0005, 0.000125};
  for (int k = 0; k < 2; ++k) {
    deck_setup(pipe_deck(1, 0.005, hs[k]));
    const int IRD = latc.IRDRIVE, IRPL = pipes.IRPL;
    ASSERT_GT(ghd_data.NL, 0);
    ASSERT_EQ(ghd_data.NL, IRPL - 1);
    const double rb = gr(IRD), b = gr(IRPL), C = cons.CLIGHT / (2.0 * cons.PI * rb), bb = rb * rb / (b * b);
    for (int i = 1; i <= IRPL - 1; ++i) {
      const double rr = gr(i), rm = 0.5 * (gr(i) + gr(i + 1));
      const double wr = C * (i < IRD ? bb - 1.0 : bb - rb * rb / (rr * rr));
      const double wp = C * (i < IRD ? bb - 1.0 : bb + rb * rb / (rm * rm));
      // Relative to the largest field, that of the ring itself, 2*C.
      worst[k] = std::fmax(worst[k], std::fabs(ghd_data.ghr(i) - wr) / (2.0 * C));
      worst[k] = std::fmax(worst[k], std::fabs(ghd_data.ghp(i) - wp) / (2.0 * C));
    }
  }
  EXPECT_LT(worst[0], 0.01f) << "mesh 0.5 mm";
  EXPECT_LT(worst[1], 0.125f * worst[0]) << "mesh 0.125 mm " << worst[1] << " against 0.5 mm " << worst[0];
}
