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
#include "solver/fields.hpp"
#include "solver/step.hpp"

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

namespace {

// The small pillbox (pipes of radius 2 cm, cavity of radius 5 cm and length 4 cm, sigma
// 1 cm, MT = 3, mesh 2.5 mm), its left pipe 2 cm long or `extra` metres longer. The
// bunch is 10 cm long, so with the short pipe the waves the cavity sends back reach the
// left end while the bunch still enters there.
std::string pillbox_deck(int mrot, const char *rdrive, double extra, bool half) {
  std::ostringstream d;
  d << " &FILE  /\nPILLBOX WITH A LEFT PIPE OF " << 0.02 + extra << " M\n"
    << " &MESH  DDZ=0.0025, DDR(1)=0.0025 /\n";
  if (half) {
    d << "##CAVITYSHAPE\n0.\n0.0 0.0\n0.05 0.0\n0.05 0.02\n0.02 0.02\n0.02 " << 0.04 + extra
      << "\n0.0 " << 0.04 + extra << "\n0.0 0.0\n9999. 0.\n";
  } else {
    const double z = extra;
    d << "#CAVITYSHAPE\n0.\n0.0 0.0\n0.02 0.0\n0.02 " << 0.02 + z << "\n0.05 " << 0.02 + z << "\n0.05 "
      << 0.06 + z << "\n0.02 " << 0.06 + z << "\n0.02 " << 0.08 + z << "\n0.0 " << 0.08 + z
      << "\n0.0 0.0\n9999. 0.\n";
  }
  d << " &BEAM  SIG=0.01, MROT=" << mrot << rdrive << " /\n &TIME  MT=3 /\n &WAKE  UBT=0.1, LCBACK=F /\n"
    << " &PLOT  LPLE=T, LPLC=T /\n &PRIN  /\nSTOP\n";
  return d.str();
}

// The largest value of the report's line that starts with key ("... MIN/MAX=lo/ hi").
float report_max(const std::string &deck, const std::string &key) {
  const run_result r = run_zelk(deck, "case.in", "case.in", "OMP_NUM_THREADS=2");
  EXPECT_EQ(r.status, 0) << r.err_terminal;
  const std::string out = slurp(r.dir / "case.out");
  std::filesystem::remove_all(r.dir);
  const std::size_t at = out.find(key);
  if (at == std::string::npos) return std::nanf("");
  const std::size_t slash = out.find('/', at + key.size());
  return slash == std::string::npos ? std::nanf("") : std::strtof(out.c_str() + slash + 1, nullptr);
}

} // namespace

// Waves that the structure sends back into a left pipe shorter than the bunch must leave
// through the left end as they would travel on into a long pipe: the wake of the pillbox
// with its 2 cm left pipe must be that of the same pillbox with a pipe 10 cm longer. The
// end takes the bunch's own field and extrapolates only the rest; holding the ghost
// column to the bunch field alone reflected those waves (1.3 % high for the ring on the
// axis, 2.3 % low for the dipole ring at 5 mm), and extrapolating the whole field gave
// 0.6 % and 1.3 %. The monopole keeps a rest of 0.5 % that the treatment of the bunch
// field does not touch: extrapolating the whole field leaves the same.
TEST(PipeEntrance, ShortLeftPipeGivesTheWakeOfALongOne) {
  const struct {
    int mrot;
    const char *rdrive, *key;
    float tol; // relative
  } cases[] = {
      {0, "", "LONGITUDINAL WAKE   MIN/MAX=", 0.0055f},
      {1, ", RDRIVE=0.005", "AZIMUTHAL    WAKE   MIN/MAX=", 0.003f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("MROT = ") + std::to_string(c.mrot) + ", " + c.key);
    const float s = report_max(pillbox_deck(c.mrot, c.rdrive, 0.0, false), c.key);
    const float l = report_max(pillbox_deck(c.mrot, c.rdrive, 0.10, false), c.key);
    EXPECT_LT(std::fabs(s - l), c.tol * std::fabs(l)) << "short pipe " << s << ", long pipe " << l;
  }
}

// The end of the left pipe, from which the first wave comes back, is read from the
// contour: for the whole structure from its left end, for half-cell input from the pipe
// end of the given half, which the mirror puts on the left. 2 cm at 2.5 mm are 8 columns,
// crossed twice.
TEST(PipeEntrance, FirstEchoFromTheEndOfTheLeftPipe) {
  const struct {
    double extra;
    bool half;
    int kecho;
  } cases[] = {{0.0, false, 16}, {0.05, false, 56}, {0.0, true, 16}, {0.05, true, 56}};
  for (const auto &c : cases) {
    SCOPED_TRACE("extra " + std::to_string(c.extra) + (c.half ? " half" : " whole"));
    deck_setup(pillbox_deck(0, "", c.extra, c.half));
    left_pipe();
    EXPECT_EQ(lpipe_data.KECHO, c.kecho);
  }
}
