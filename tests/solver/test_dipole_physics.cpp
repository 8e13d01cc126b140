// The dipole solver against physics that nobody here computed: a smooth pipe has no
// wake, the TM110 frequency of a pillbox, the transverse wake from Panofsky-Wenzel
// against the one integrated directly, the TAVO method against the plain one.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "deckrun.hpp"
#include "wakeline.hpp"
#include "results/wakes.hpp"
#include "run/driver/timeloop.hpp"

namespace {

struct dipole_case {
  float R = 0.02f;    // cavity radius (m); R = b gives a smooth pipe
  float b = 0.005f;   // pipe radius (m)
  float zl = 0.01f;   // left pipe length (m)
  float g = 0.01f;    // gap (m)
  float zr = 0.01f;   // right pipe length (m)
  float h = 0.0005f;  // DDZ = DDR (m)
  float sig = 0.01f;  // bunch length (m)
  float ubt = 0.1f;   // wake length (m)
  int mt = 3;
  std::string beam;   // more of &BEAM
  std::string wake;   // more of &WAKE
};

// Pipe of radius b, a cylinder of radius R and length g after zl, a right pipe of zr.
std::string dipole_deck(const dipole_case &c) {
  std::ostringstream d;
  const float z1 = c.zl, z2 = c.zl + c.g, ze = c.zl + c.g + c.zr;
  d << " &FILE  LSAV=F, ITEST=0 /\n"
    << "DIPOLE TEST STRUCTURE\n"
    << " &MESH  DDZ=" << c.h << ", DDR(1)=" << c.h << " /\n"
    << "#CAVITYSHAPE\n0.\n"
    << "0.0 0.0\n"
    << c.b << " 0.0\n";
  if (c.R == c.b) d << c.b << " " << z1 << "\n";
  else d << c.b << " " << z1 << "\n" << c.R << " " << z1 << "\n" << c.R << " " << z2 << "\n" << c.b << " " << z2 << "\n";
  d << c.b << " " << ze << "\n"
    << "0.0 " << ze << "\n"
    << "0.0 0.0\n"
    << "9999. 0.\n"
    << " &BEAM  SIG=" << c.sig << ", MROT=1" << c.beam << " /\n"
    << " &TIME  MT=" << c.mt << " /\n"
    << " &WAKE  UBT=" << c.ubt << c.wake << " /\n"
    << " &PLOT  /\n &PRIN  /\nSTOP\n";
  return d.str();
}

struct wakes {
  std::vector<float> wz, wy, wt;
  float kz = 0.0f, ky = 0.0f, kt = 0.0f; // sum of W(k)*lambda(k)*DDZ (V/C)
};

// The whole run of a deck (loop, completion, report in memory); the wakes it leaves.
wakes run_dipole(const std::string &deck) {
  deck_read(deck);
  one_run(false);
  wakes w;
  for (int s = 1; s <= mp.NW; ++s) {
    w.wz.push_back(wzwy_data.wz(s));
    w.wy.push_back(wzwy_data.wy(s));
    w.wt.push_back(wzwy_data.wt(s));
  }
  for (long k = 1; k <= mp.NW; ++k) {
    const float q = wdens(k) * latc.DDZ;
    w.kz += wzwy_data.wz(k) * q;
    w.ky += wzwy_data.wy(k) * q;
    w.kt += wzwy_data.wt(k) * q;
  }
  return w;
}

float maxabs(const std::vector<float> &w, std::size_t from = 0) {
  float m = 0.0f;
  for (std::size_t s = from; s < w.size(); ++s) m = std::max(m, std::fabs(w[s]));
  return m;
}

} // namespace

// A smooth pipe with the drive ring at half its radius and the wake line inside it: the
// bunch field travels with the bunch at c, so the force on a witness at c (Ez, and
// Ephi + Z0*Hr, which cancel in the pipe field) vanishes; what is left is the mesh
// dispersion, which falls as h**2. The scale is the wake of a pillbox on the same pipe.
// With the ring on the pipe wall nothing is in the pipe: every field stays exactly 0.
TEST(DipolePhysics, SmoothPipeHasNoWake) {
  float got[2] = {0.0f, 0.0f};
  float scale = 0.0f;
  for (int r = 0; r < 2; ++r) {
    dipole_case c;
    c.R = c.b = 0.01f;
    c.zl = 0.05f;
    c.h = r == 0 ? 0.001f : 0.0005f;
    c.sig = 0.01f;
    c.ubt = 0.05f;
    c.beam = ", RDRIVE=0.005";
    c.wake = ", LNONAP=T, RWAK=0.003";
    const wakes w = run_dipole(dipole_deck(c));
    got[r] = std::max({maxabs(w.wz), maxabs(w.wy), maxabs(w.wt)});
    if (r == 0) {
      c.R = 0.02f;
      c.zl = 0.02f;
      c.g = 0.01f;
      c.zr = 0.02f;
      const wakes p = run_dipole(dipole_deck(c));
      scale = std::max({maxabs(p.wz), maxabs(p.wy), maxabs(p.wt)});
    }
  }
  EXPECT_GT(got[1], 0.0f);
  EXPECT_LT(got[0], 0.05f * scale) << "coarse mesh";
  EXPECT_LT(got[1], 0.3f * got[0]) << "halved mesh step: " << got[1] << " against " << got[0];

  // The ring on the wall: no field anywhere, no wake.
  dipole_case c;
  c.R = c.b = 0.01f;
  c.zl = 0.05f;
  c.h = 0.001f;
  c.ubt = 0.05f;
  const wakes w = run_dipole(dipole_deck(c));
  EXPECT_EQ(std::max({maxabs(w.wz), maxabs(w.wy), maxabs(w.wt)}), 0.0f);
  float fmax = 0.0f;
  for (int k = 1; k <= 3; ++k)
    for (long m = 1; m <= msz.NMESH; ++m) fmax = std::max({fmax, std::fabs(ev(k, m)), std::fabs(hv(k, m))});
  EXPECT_EQ(fmax, 0.0f);
}

// Pillbox of radius R = 2 cm and gap 1 cm between pipes of 2 mm: the long-range dipole
// wake rings at the TM110 frequency 3.8317*c/(2*pi*R) (the bunch of 1 cm excites the
// higher dipole modes hardly at all; pipes this narrow hardly shift the mode). After the
// run the axis holds Hr = Hphi and Ez = 0 in every column held.
TEST(DipolePhysics, PillboxRingsAtTM110) {
  dipole_case c;
  c.b = 0.002f;
  c.ubt = 0.5f;
  const wakes w = run_dipole(dipole_deck(c));
  const double c0 = 299792458.0, pi = 3.141592653589793;
  const double f110 = 3.8317 * c0 / (2.0 * pi * c.R);
  const std::size_t from = static_cast<std::size_t>(6.0f * c.sig / c.h);
  for (const std::vector<float> *x : {&w.wz, &w.wy}) {
    const double f = peak_frequency(*x, c.h, from, 0.5 * f110, 1.5 * f110);
    EXPECT_NEAR(f / f110, 1.0, 0.01) << "f = " << f << " Hz, TM110 " << f110 << " Hz";
  }
  const int NR = latc.NR;
  long checked = 0;
  for (int j = lfrbk.IZMWL; j <= lfrbk.IZMWR; ++j) {
    const long m = static_cast<long>(j - lfrbk.IZMWL) * NR + 1;
    EXPECT_EQ(hv(1, m), hv(2, m)) << "column " << j;
    EXPECT_EQ(ev(3, m), 0.0f) << "column " << j;
    checked += hv(2, m) != 0.0f;
  }
  EXPECT_GT(checked, 0);
}

// The transverse wake derived from the longitudinal one (Panofsky-Wenzel, wt) against
// the one integrated directly (-wy): within 5 % of the peak of wt, closer on the mesh of
// half the step.
TEST(DipolePhysics, TransverseWakeTwoWays) {
  float dev[2];
  for (int r = 0; r < 2; ++r) {
    dipole_case c;
    c.h = r == 0 ? 0.0005f : 0.00025f;
    c.ubt = 0.1f;
    const wakes w = run_dipole(dipole_deck(c));
    float d = 0.0f;
    for (std::size_t s = 0; s < w.wt.size(); ++s) d = std::max(d, std::fabs(w.wt[s] + w.wy[s]));
    dev[r] = d / maxabs(w.wt);
    EXPECT_LT(dev[r], 0.05f) << "h = " << c.h;
  }
  EXPECT_LT(dev[1], dev[0]);
}

// The TAVO method samples each component where the witness passes it; the plain method
// interpolates (MT = 4 for both). The kick and loss factors agree within 3 %. A bunch
// of 5 mm in a gap of 2 cm, so that the longitudinal loss is not a small difference.
TEST(DipolePhysics, TavoAgainstThePlainMethod) {
  dipole_case c;
  c.g = 0.02f;
  c.sig = 0.005f;
  c.mt = 4;
  c.ubt = 0.1f;
  const wakes plain = run_dipole(dipole_deck(c));
  c.wake = ", LTAVO=T";
  const wakes tavo = run_dipole(dipole_deck(c));
  EXPECT_NE(plain.kz, 0.0f);
  EXPECT_NEAR(tavo.kz / plain.kz, 1.0f, 0.03f) << "loss";
  EXPECT_NEAR(tavo.ky / plain.ky, 1.0f, 0.03f) << "azimuthal kick";
  EXPECT_NEAR(tavo.kt / plain.kt, 1.0f, 0.03f) << "transverse kick";
}
