// Impedance and loss-factor spectra: the windowed direct Fourier sum of a wake at 624
// frequencies from 0 to FMAX, divided by the Gaussian bunch spectrum (impedances) or
// multiplied by twice it (loss-factor spectra), written as plot frames and, with LSVF,
// as blocks of the table file.
#include "results/impedance.hpp"

#include <cfloat>
#include <cmath>

#include "geometry/mesh.hpp"
#include "results/tables.hpp"
#include "run/constants.hpp"
#include "run/params.hpp"
#include "run/plotfile.hpp"
#include "run/records.hpp"
#include "solver/fields.hpp"

namespace {

constexpr int NF = 624; // spectrum points

// A value beyond the range of a 32-bit real is limited to +-3.4028235E+38.
float lim(double v) {
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}
float limf(float v) { return std::isinf(v) ? (v > 0.0f ? FLT_MAX : -FLT_MAX) : v; }

// The polynomials of Abramowitz and Stegun for I0: 9.8.1 in y = (x/3.75)^2 for
// |x| < 3.75, and 9.8.2, sqrt(x) exp(-x) I0(x), in y = 3.75/|x| beyond.
double i0_small(double ax) {
  const double y = (ax / 3.75) * (ax / 3.75);
  return 1.0 + y * (3.5156229 + y * (3.0899424 + y * (1.2067492 + y * (0.2659732 +
                    y * (0.360768e-1 + y * 0.45813e-2)))));
}
double i0_large_poly(double ax) {
  const double y = 3.75 / ax;
  return 0.39894228 + y * (0.1328592e-1 + y * (0.225319e-2 + y * (-0.157565e-2 +
         y * (0.916281e-2 + y * (-0.2057706e-1 + y * (0.2635537e-1 + y * (-0.1647633e-1 +
         y * 0.392377e-2)))))));
}
// ln I0(ax) in double, for arguments whose I0 overflows even a double.
double ln_i0(double ax) {
  if (ax < 3.75) return std::log(i0_small(ax));
  return ax - 0.5 * std::log(ax) + std::log(i0_large_poly(ax));
}
// I0(ax) in double with the exponential in double (finite up to ax of about 709).
double i0_double(double ax) {
  if (ax < 3.75) return i0_small(ax);
  return std::exp(ax) / std::sqrt(ax) * i0_large_poly(ax);
}

// Kaiser-Bessel window I0(b sqrt(1 - x^2)) / I0(b), b = PI*ALPHA, in double throughout.
struct kaiser_t {
  double b = 0.0;
  double i0b = 1.0;
  bool by_logs = false; // I0(b) beyond a double: the ratio from the logarithms
  explicit kaiser_t(float alpha) {
    b = std::fabs(static_cast<double>(cons.PI) * static_cast<double>(alpha));
    by_logs = b > 700.0;
    if (by_logs) i0b = ln_i0(b);
    else i0b = i0_double(b);
  }
  float operator()(float x) const {
    const double xd = x;
    const double a = b * std::sqrt(std::fmax(0.0, 1.0 - xd * xd));
    if (by_logs) return static_cast<float>(std::exp(ln_i0(a) - i0b));
    return static_cast<float>(i0_double(a) / i0b);
  }
};

// Window weight at x in [-1, 1] (LWNDW set; NWFUN 0 or below counts as 1).
struct window_t {
  int kind;
  float alpha;
  kaiser_t kaiser;
  window_t(int nwfun, float a) : kind(nwfun <= 1 ? 1 : (nwfun == 2 ? 2 : 3)), alpha(a), kaiser(a) {}
  float operator()(float x) const {
    const float PI = cons.PI;
    if (kind == 1) return kaiser(x);
    if (kind == 2)
      // 4-term Blackman-Harris, -74 dB side lobes, on the centred argument.
      return 0.40217f + 0.49703f * std::cos(PI * x) + 0.09392f * std::cos(2.0f * PI * x) +
             0.00183f * std::cos(3.0f * PI * x);
    const float t = alpha * x;
    return std::exp(-0.5f * (t * t));
  }
};

// INT(v) of a float, limited to [lo, hi]; NaN gives lo.
long long int_limited(float v, long long lo, long long hi) {
  if (!(v == v)) return lo;
  const double t = std::trunc(static_cast<double>(v));
  if (t <= static_cast<double>(lo)) return lo;
  if (t >= static_cast<double>(hi)) return hi;
  return static_cast<long long>(t);
}

// Label row of a frame (1 .. 3) of a spectrum of the given kind; 0: no such frame.
int label_of(spectrum_kind KIND, int frame, int MROT) {
  static const int rows[7][3] = {
      {0, 0, 0}, {1, 2, 15}, {3, 4, 16}, {5, 6, 17}, {9, 10, 19}, {11, 12, 0}, {13, 14, 0}};
  if (KIND == SPEC_LONGITUDINAL && MROT != 0) {
    // Dipole units; higher modes take the dipole labels.
    static const int dip[3] = {7, 8, 18};
    return dip[frame - 1];
  }
  return rows[KIND][frame - 1];
}

// One spectrum frame: header, titles, limits, the curve, the table block, the bunch
// spectrum of the loss spectra and the zero line.
void spectrum_frame(const fix1<std::string, 10> &TITLE, int IALEG, const arr1<float> &FR,
                    const arr1<float> &Y, float FMAX, const arr1<float> &BS, float M) {
  const int u = ndev.NTOP;
  const spectrum_label_t &lab = SPECTRUM_LABEL[IALEG];
  plot_header(PK_SPECTRA, lab.MAIN, lab.BOTTOM, lab.LEFT, lab.CASES, &TITLE);
  plot_datetime();
  plot_mode_title();
  const int nzs = plot_zone_count();
  plot_zone_steps(nzs < 4 ? nzs : 4);
  rec(u, "(1X,A,2G13.5)", " SET LIMIT X ", 0.0f, FMAX);
  for (int i = 1; i <= NF; ++i) plot_point(FR(i), Y(i));
  const bool join1 = IALEG == 12 || IALEG == 14 || IALEG >= 15;
  rec(u, "(1X,A)", join1 ? " JOIN 1 " : " JOIN ");
  if (ffts.LSVF) zprin(TITLE, FR, Y, NF, IALEG);
  if (IALEG == 11 || IALEG == 13) {
    // The bunch spectrum exp(-u^2), scaled to the peak of the loss spectrum, and its legend.
    for (int i = 1; i <= NF; ++i) plot_point(FR(i), M * BS(i));
    rec(u, "(1X,A)", " JOIN DOTS ");
    const float A = FMAX / 20.0f;
    plot_point(12.0f * A, 0.9f * M);
    plot_point(12.0f * A + 3.0f * A, 0.9f * M);
    rec(u, "(1X,A)", " JOIN DOTS ");
    rec(u, "(1X,A,2G13.5,A,A,A,A)", " TITLE ", 12.0f * A + 3.5f * A, 0.9f * M,
        " DATA SIZE 1.5 ", "'", "Bunch Spectrum", "'");
  }
  rec(u, "(1X,A)", " SET ORDER X Y ");
  plot_point(0.0f, 0.0f);
  plot_point(FMAX, 0.0f);
  rec(u, "(1X,A)", " JOIN DOTDASH ");
}

} // namespace

float bessi0(float X) {
  const float ax = std::fabs(X);
  if (ax < 3.75f) return lim(i0_small(ax));
  // exp(|X|) in single precision; beyond the float range in double.
  const float ef = std::exp(ax);
  const double e = std::isinf(ef) ? std::exp(static_cast<double>(ax)) : static_cast<double>(ef);
  return lim(e / std::sqrt(static_cast<double>(ax)) * i0_large_poly(ax));
}

namespace {

// A spectrum of NF points: the frequencies FR (GHz) up to FMAX in steps DF, the two
// curves of frames 1 and 2 (real and imaginary impedance in kOhm, or the loss spectrum
// in V/pC/GHz and its integral, the loss factor up to FR, in V/pC), the integrated
// impedance of frame 3, the bunch spectrum exp(-u^2) of the loss spectra and the peak
// M of the first curve (at least 0).
struct spectrum_t {
  float FMAX = 0.0f, DF = 0.0f;
  arr1<float> FR{NF}, ZR{NF}, ZI{NF}, ZINT{NF, 0.0f}, BS{NF, 0.0f};
  float M = 0.0f;
  bool frame3 = false;
};

bool is_loss(spectrum_kind KIND) { return KIND == SPEC_LOSS || KIND == SPEC_LOSS_LOG; }

// Frequency range (GHz): FQ where the Gaussian bunch spectrum has fallen by EXPFAC
// (0.3 is c in m/ns to one figure), FN the highest frequency that DDZ resolves; a
// CUTOFF between 0.001 and FN replaces both.
void spectrum_range(float CUTOFF, spectrum_t &sp) {
  const float PI = cons.PI, CLIGHT = cons.CLIGHT;
  const float SIG = latc.SIG, DDZ = latc.DDZ;
  const float FQ = 0.3f * std::sqrt(2.0f * std::log(expfr.EXPFAC)) / (2.0f * PI * SIG);
  const float FN = CLIGHT * 5.0E-10f / DDZ;
  float FMAX = FQ < FN ? FQ : FN;
  if (CUTOFF > 0.001f && CUTOFF < FN) FMAX = CUTOFF;
  sp.FMAX = FMAX;
  sp.DF = FMAX / static_cast<float>(NF);
}

// Placing of the wake in the window: wake sample j sits at window position NPAD + j, so
// that the bunch centre (sample NSTART + 1) falls on the middle of the NTOT positions.
struct placing_t {
  long long NPAD = 0, NTOT = 0;
  long nn = 0; // samples held
  long j0 = 1; // first sample with weight (positions below 1 weigh nothing)
};
placing_t placing(const arr1<float> &W, int NN) {
  placing_t p;
  const long long NSTART = int_limited(cals.SIGCUT * latc.SIG / latc.DDZ + 0.5f, -(1LL << 40), 1LL << 40);
  p.NPAD = static_cast<long long>(NN) - 2 * NSTART - 1;
  if (crbw.LCRBW) p.NPAD += 2 * (static_cast<long long>(crbw.ISEP) - latc.NZ);
  p.NTOT = NN + p.NPAD;
  p.nn = NN < W.size() ? NN : W.size();
  p.j0 = p.NPAD >= 0 ? 1 : static_cast<long>(1 - p.NPAD);
  return p;
}

// Weight of wake sample j: the window value WIN(NPAD + j) with LWNDW, else 1; the window
// argument x runs from -1 to 1 over the NTOT positions by repeated addition of its step.
arr1<float> sample_weights(const placing_t &p) {
  arr1<float> wj(p.nn > 0 ? p.nn : 0, 0.0f);
  if (!ffts.LWNDW || p.NTOT == 1) {
    for (long j = p.j0; j <= p.nn; ++j) wj(j) = 1.0f;
    return wj;
  }
  const window_t win(wfun.NWFUN, wfun.ALPHA);
  const float step = 2.0f / static_cast<float>(p.NTOT - 1);
  const long long m0 = p.NPAD + p.j0;
  const long long m1 = p.NPAD + p.nn;
  float x = -1.0f;
  for (long long m = 1; m <= m1; ++m) {
    if (m >= m0) wj(static_cast<long>(m - p.NPAD)) = win(x);
    const float xn = x + step;
    if (xn == x) {
      // The step no longer moves x: every later position has the same weight.
      const float v = win(x);
      for (long long mm = m + 1 > m0 ? m + 1 : m0; mm <= m1; ++mm) wj(static_cast<long>(mm - p.NPAD)) = v;
      break;
    }
    x = xn;
  }
  return wj;
}

// The windowed Fourier sum of the wake (V/C) in kOhm,
//   Z(f) = -0.001 * FACT * DTS * sum_j SIGN*W(j)*wj(j) * exp(-i 2 pi f t_j),
// t_j (ns) counted from the bunch centre at the middle of the window; sample step DT in
// ns, DTS in s. SIGN reverses the azimuthal wake, FACT is the dipole factor.
void fourier_sum(const arr1<float> &W, const placing_t &p, const arr1<float> &wj, float SIGN,
                 float FACT, spectrum_t &sp) {
  const float PI = cons.PI, CLIGHT = cons.CLIGHT;
  const float DDZ = latc.DDZ;
  const float DT = DDZ / (CLIGHT * 1.0E-9f);
  const float DTS = DT * 1.0E-9f;
  const long nn = p.nn, j0 = p.j0;
  arr1<float> aw(nn > 0 ? nn : 0, 0.0f), tj(nn > 0 ? nn : 0, 0.0f);
  const float t0 = (static_cast<float>(p.NPAD) + 0.5f) * DT - static_cast<float>(p.NTOT) * DT / 2.0f;
  for (long j = j0; j <= nn; ++j) {
    aw(j) = SIGN * W(j) * wj(j);
    tj(j) = t0 + static_cast<float>(j - 1) * DT;
  }
  const float cr = -0.001f * FACT * DTS;
  const float ci = 0.001f * FACT * DTS;
  const float DF = sp.DF;
  const float *__restrict a = aw.data();
  const float *__restrict t = tj.data();
  float *__restrict zr = sp.ZR.data();
  float *__restrict zi = sp.ZI.data();
  const long jlo = j0 - 1, jhi = nn;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= NF; ++i) {
    const float w = 2.0f * PI * static_cast<float>(i - 1) * DF; // rad/ns
    float sr = 0.0f, si = 0.0f;
    for (long j = jlo; j < jhi; ++j) {
      const float ph = w * t[j];
      sr += a[j] * std::cos(ph);
      si += a[j] * std::sin(ph);
    }
    zr[i - 1] = limf(cr * sr);
    zi[i - 1] = limf(ci * si);
  }
}

// The bunch spectrum exp(-u^2/2), u = 2 pi f SIG/c: impedances are divided by it, loss
// spectra multiplied by twice it (and keep exp(-u^2) for their frame).
void bunch_spectrum(bool loss, spectrum_t &sp) {
  const float PI = cons.PI, CLIGHT = cons.CLIGHT, SIG = latc.SIG;
  for (int i = 1; i <= NF; ++i) sp.FR(i) = static_cast<float>(i - 1) * sp.DF;
  for (int i = 1; i <= NF; ++i) {
    const float uu = 2.0f * PI * sp.FR(i) * SIG / (CLIGHT * 1.0E-9f);
    const float h = uu * uu / 2.0f;
    const float E = std::exp(h);
    float &ZR = sp.ZR(i), &ZI = sp.ZI(i);
    if (!std::isinf(E)) {
      if (loss) {
        const float f = 2.0f / E;
        ZR = ZR * f;
        ZI = ZI * f;
      } else {
        ZR = limf(ZR * E);
        ZI = limf(ZI * E);
      }
    } else {
      // Far above the mesh limit: exp(u^2/2) beyond a float, taken in double.
      const double Ed = std::exp(static_cast<double>(h));
      const double f = loss ? 2.0 / Ed : Ed;
      ZR = ZR == 0.0f ? ZR : lim(static_cast<double>(ZR) * f);
      ZI = ZI == 0.0f ? ZI : lim(static_cast<double>(ZI) * f);
    }
    if (loss) sp.BS(i) = std::exp(-(uu * uu));
  }
}

// Integral over frequency of the first curve from 0 to FR(i), by the left sum: the loss
// factor up to FR(i) (into the second curve of a loss spectrum) or the integrated
// impedance of frame 3.
void frequency_integral(arr1<float> &Z, spectrum_t &sp) {
  float s = 0.0f;
  for (int i = 1; i <= NF; ++i) {
    s = limf(s + sp.ZR(i));
    Z(i) = limf(sp.DF * s);
  }
}

// The spectrum of KIND from the wake W of NN samples; false when the wake is too short
// to hold the bunch centre.
bool spectrum_of(const arr1<float> &W, int NN, spectrum_kind KIND, float CUTOFF, float FACTOR,
                 spectrum_t &sp) {
  const int MROT = wpl.MROT;
  const bool loss = is_loss(KIND);
  spectrum_range(CUTOFF, sp);
  const placing_t p = placing(W, NN);
  if (p.NTOT <= 0) return false;
  const float FACT = MROT == 0 ? 1.0f : FACTOR;
  const float SIGN = KIND == SPEC_AZIMUTHAL ? -1.0f : 1.0f;
  fourier_sum(W, p, sample_weights(p), SIGN, FACT, sp);
  bunch_spectrum(loss, sp);
  // Dipole phase of the transverse kinds: multiplication by -i.
  if (MROT == 1 && KIND != SPEC_LONGITUDINAL) {
    for (int i = 1; i <= NF; ++i) {
      const float r = sp.ZR(i);
      sp.ZR(i) = sp.ZI(i);
      sp.ZI(i) = -r;
    }
  }
  sp.frame3 = !loss && intr.LINTZ;
  if (loss) frequency_integral(sp.ZI, sp);
  else if (sp.frame3) frequency_integral(sp.ZINT, sp);
  sp.M = 0.0f;
  for (int i = 1; i <= NF; ++i)
    if (sp.ZR(i) > sp.M) sp.M = sp.ZR(i);
  return true;
}

} // namespace

void zplot(const fix1<std::string, 10> &TITLE, const arr1<float> &W, int NN, spectrum_kind KIND,
           float CUTOFF, float FACTOR) {
  if (KIND < SPEC_AZIMUTHAL || KIND > SPEC_LOSS_LOG) return;
  spectrum_t sp;
  if (!spectrum_of(W, NN, KIND, CUTOFF, FACTOR, sp)) {
    rec(ndev.NOUT, "(1X,A)", "*** SKIP *** WAKE TOO SHORT FOR THE SPECTRUM");
    return;
  }
  const int MROT = wpl.MROT;
  spectrum_frame(TITLE, label_of(KIND, 1, MROT), sp.FR, sp.ZR, sp.FMAX, sp.BS, sp.M);
  spectrum_frame(TITLE, label_of(KIND, 2, MROT), sp.FR, sp.ZI, sp.FMAX, sp.BS, sp.M);
  if (sp.frame3) spectrum_frame(TITLE, label_of(KIND, 3, MROT), sp.FR, sp.ZINT, sp.FMAX, sp.BS, sp.M);
}
