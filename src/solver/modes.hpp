// The mode records of the field step: what the sweep (sweep.hpp) needs of each mode, its
// column, its factors and coefficients, and the mode's own actions. The column update and
// the opening of each are defined with its equations, in monopole_step.cpp and
// dipole_step.cpp.
#pragma once
#include "solver/fields.hpp"
#include "solver/step.hpp"
#include "solver/sweep.hpp"

// The monopole mode (MROT = 0): the column Er, Ez, Hphi, the factors and coefficients of
// the step.
struct mono_t {
  static constexpr int NC = 3, NE = 2, MROT = 0;
  static constexpr int COMP[NC] = {0, 2, 4}; // Er, Ez, Hphi
  static constexpr long TEAMNODES = 1500;
  static constexpr bool COL1_LATE = false;
  bool col1; // column 1 is J0 and takes the treatment of the left end
  int IRD;
  int nleft; // the lines of column 1 below the left pipe (held by the delay lines)
  int Ks[GROUPMAX]; // the head of the bunch of step NSTEP + st in column Ks[st] + 1
  float FACE, FACH, FACQ;
  float gdr1, grd; // gdr(1), and gr(IRDRIVE) for a ring off the axis
  qtable_t qt;     // the line-charge table
  const float *ex1, *ex4, *ex5, *ex6;
  using sw = sweep_t<mono_t>;
  using col_t = swcol_t<NC>;
  static void coefficients() { mecoef(); }
  // The left delay lines take Hphi and Hr of columns 1 and 2.
  static void push_left(int NSTEP) { ::push_left(NSTEP); }
  // Plain lines by the codes of Er, Ez and the cut flag.
  static runs_t runs(const colrun_t &r) { return {r.P[0], r.U}; }
  static balance_t &bal() { return balance[MROT]; }
  static void open(int NSTEP, mono_t &m);
  [[gnu::always_inline]] static inline void col(const sw &s, int st, int j, const col_t &c, const col_t &next,
                                                const col_t &prev, col_part part);
  // Between two steps of a group: the left delay lines take the push of the later step.
  static void between(const sw &s, int st) { push_left(s.NSTEP + st); }
  // Right open end of a later step of a group: Hphi of column NZ.
  static void right(const sw &) { right_end(); }
  static void close(const sw &, int) {}
  static int steps(int NSTEP, int nmax); // mefld_steps
};

// The dipole mode (MROT = 1): the column Er, Ephi, Ez, Hr, Hphi, Hz, the factors and
// coefficients of the step.
struct dip_t {
  static constexpr int NC = 6, NE = 3, MROT = 1;
  static constexpr int COMP[NC] = {0, 1, 2, 3, 4, 5};
  static constexpr long TEAMNODES = 1500;
  static constexpr bool COL1_LATE = true;
  int IRD, MTE;
  bool tavo; // the line density from the bunch shape at every step (LTAVO), else the table
  qtable_t qt;
  float FACH, FACE, den, dxd;
  const float *cx1, *cx2, *cx3, *cx5, *cx6;
  const float *dx2, *dx3, *dx4, *dx5, *dx6;
  using sw = sweep_t<dip_t>;
  using col_t = swcol_t<NC>;
  static void coefficients() {
    hecoef();
    eecoef();
  }
  // The left open end with the beam's own dipole field (heff1).
  static void push_left(int NSTEP) { heff1(NSTEP); }
  // Plain lines by the codes of Er, Ephi, Ez and the cut flag.
  static runs_t runs(const colrun_t &r) { return {r.P[1], r.U}; }
  static balance_t &bal() { return balance[MROT]; }
  static void open(int NSTEP, dip_t &m);
  [[gnu::always_inline]] static inline void col(const sw &s, int st, int j, const col_t &c, const col_t &next,
                                                const col_t &prev, col_part part);
  // Between two steps of a group, once the earlier step has given columns 1 and 2:
  // column 1 takes the earlier step's electric update (heff7) and the left delay lines
  // the later step's push.
  static void between(const sw &s, int st) {
    heff7(s.NSTEP + st - 1);
    push_left(s.NSTEP + st);
  }
  // Right open end of a later step of a group: the magnetic field of column NZ from the
  // delay lines and the electric field the earlier step left in column NZ.
  static void right(const sw &) { heff6(); }
  // Column 1 of the last step (heff7) comes after the sweep: it reads the new magnetic
  // field of column 1 and writes electric components that no other update of the step
  // reads.
  static void close(const sw &s, int S) {
    heff7(s.NSTEP + S - 1);
    if (S > 1 && s.push) wkline_take(S - 1, 1, 1); // column 1 after its electric update
  }
  static int steps(int NSTEP, int nmax); // hefld_steps
};
