// Field solver entry points: the computation window and its shift, the open ends,
// the monopole and dipole time steps, the wake integration along the path and the
// set-up of the first window of a run.
#pragma once
#include <string>
#include <vector>

#include "run/arrays.hpp"

// ---------------------------------------------------------------- window (window.cpp)
// Window pair (JB, JF) of step NSTEP: the columns a step computes.
void wndpair(int NSTEP, int &JB, int &JF);
// The window records eline, nzin and lfrbk are written by these routines only.
// First boundary frame (columns 1 .. NZW - 2) and stored window (1 .. NZW) of a run that
// holds NZW columns.
void window_first(int NZW);
// Boundary frame and stored window over the whole mesh, columns 1 .. NZ.
void window_whole(int NZ);
// The boundary frame moves when a new front reaches its last column: two columns
// before that column on, over NZW - 2 columns.
bool frame_must_move(int JFRONT, int JFPREV);
void move_frame(int NZW);
// The stored window moves when the back has moved and the front has just left it: local
// column 1 then holds column JBACK.
bool stored_must_move(int JBACK, int JFRONT, int JBPREV, int JFPREV);
void move_stored(int JBACK, int NZW);
// First window of a run: the first boundary frame with its hit table and the stored
// window, the previous window (1, 1), the cell flags of columns 1 and 2.
void window_start();
// Replay of the window rule over the steps 0 .. KSTART without computing fields: the
// cell flags follow the front, the stored window follows the back.
void window_replay(int KSTART);
// Window (1, 2) of the first field step, which classifies its own window.
void window_first_step();
// Window of step NSTEP into JBACK, JFRONT; bcdet when it differs from the previous
// pair. Returns true when bcdet was called.
bool window(int NSTEP);
// Move the stored window by one column when the front has just left it (fields and
// cell codes); a no-op otherwise. Returns true when it moved.
bool shift();
// Presets of a run: edge factors, fields, cell codes and the four delay lines to 0.
void initjd();
// Cell codes of the field steps from iflg and sjdg: for column j, or for every node
// held in memory.
void celcol(int j);
void celall();
// The runs of the columns whose codes changed since they were last taken (all of them
// after celall, initjd or a new mesh), from the codes; called at the opening of a step.
void kc_runs_update();
// Per-line coefficients of the field step of mode MROT (0 monopole, 1 dipole: the mode
// record's own, mecoef, or hecoef and eecoef), built once per run in its set-up from the
// radial mesh and DDZ; nothing for a mode without a field step.
void step_coefficients(int MROT);
void mecoef();
void hecoef(); // magnetic coefficients cx of the dipole step
void eecoef(); // electric coefficients dx of the dipole step
// The dipole field of the drive ring inside the left pipe on the mesh (ghd_data), from
// the coefficients cx and dx; called by eecoef.
void ringfield();
// Closing of a field step: the pair of this step becomes the previous pair.
void step_close();

// ---------------------------------------------------------------- open ends (open_ends.cpp)
// Push val into line i, component k of delay line x: the 2*MTE + 1 newest slots move
// down by one, slot 40 takes val.
void delay_push(arr3<float> &x, int i, int k, float val);
// The same move for lines 1 .. n of both components at once (slot by slot, contiguous);
// the caller then sets slot 40 of each of those lines.
void delay_shift(arr3<float> &x, int n);
// Push the magnetic field of columns 1, 2 into the left delay lines.
void push_left(int NSTEP);
// Push the magnetic field of columns NZ - 1, NZ - 2 into the right delay lines.
void push_right();
// Hphi of column NZ below the right pipe radius, extrapolated from the delay lines.
void right_end();
// Magnetic component k (1 Hr, 2 Hphi) of the ghost column 0 on line i (i < IRPL),
// from the left delay lines.
float left_ghost(int k, int i);
// The ghost value of component k (1 Hr, 2 Hphi) on line i as the incident field inc0 of
// column 0 plus the extrapolation of the scattered field: the delay-line values less the
// incident field inc1, inc2 at their columns and steps.
float left_ghost_tfsf(int k, int i, float inc0, float inc1, float inc2);
// The columns of the left pipe that a wave sent back by the structure crosses twice
// (lpipe_data), from the contour; once per run with the coefficients.
void left_pipe();
// Hphi of the ghost column 0 on line i for the monopole step whose bunch head is in
// column K + 1: on the lines at and above the drive ring the bunch's own field, exactly
// until a wave sent back by the structure can have reached the left end, then with the
// extrapolation of the rest (left_ghost_tfsf); below the ring left_ghost(2, i).
float left_ghost_mono(int i, int K);
// The ghost column 0 of the dipole step NSTEP on line i for a drive ring inside the left
// pipe: Hr into GR, Hphi into GP, the ring's field on the mesh times the line density of
// column 0, with the extrapolation of the rest once a wave sent back by the structure can
// have reached the left end; false when the ring is not inside the pipe.
bool left_ghost_dip(int NSTEP, int i, float &GR, float &GP);
// Line density qkst(n), 0 outside 1..NQ and outside the table.
float qkval(int n);

// ---------------------------------------------------------------- time steps
void mefld(int NSTEP); // monopole (MROT = 0)
// A group of steps NSTEP, NSTEP + 1, ... (at most nmax) in one sweep over memory, as
// many as the window allows (group_fits, group_blocks), else the one step NSTEP; returns
// the number of steps done. The fields and delay lines they leave are bit for bit those
// of the steps one by one. With more than one step, the lines the wake integration reads
// (wake_band) of the fields of each step of the group are left in wkline (slot 0 the
// first) for that step's wake integration.
inline constexpr int GROUPMAX = 8;
int mefld_steps(int NSTEP, int nmax); // monopole
int hefld_steps(int NSTEP, int nmax); // dipole
// The same for the mode MROT, by the mode record that has that number; 1 without a step
// for a mode that has no field step.
int mode_steps(int MROT, int NSTEP, int nmax);
// Lines I0 .. I1 of each field component (Er, Ephi, Ez, Hr, Hphi, Hz: v[n][0 .. 5] for
// slot n, I1 - I0 + 1 values per column from IZMWL, sized for the stored window IZMWL ..
// IZMWR of that step; empty for a component the run does not hold) as step n of a group
// left them, in the columns of the step's window and two on either side (the others are
// left as they were); the wake integration of step n reads them through wkfld_slot(n).
struct wkline_t {
  int I0 = 0, I1 = -1, IZMWL = 1, IZMWR = 0;
  std::vector<float> v[GROUPMAX][6];
};
extern wkline_t wkline;
// The lines the run's wake integration reads: KMIN for the straight line; for the
// Napoly contour those from the axis to the highest of the pipe lines, the line IRWAK and
// the legs (lines 1 .. NR at most; I0 > I1 when there are none).
void wake_band(int &I0, int &I1);
// The most steps of a group whose kept lines take at most a quarter of the memory of the
// field components they come from (S bands of wake_band on NR lines): GROUPMAX for one
// line, fewer (down to single steps) for a wide band of the Napoly contour.
int group_band_max(int NR);
// Slot n sized for the stored window and the lines of wake_band; then the columns ja .. jb
// of it from the field arrays as they are (the sweep of a group puts in the columns it
// computes).
void wkline_open(int n);
void wkline_take(int n, int ja, int jb);
// At most GROUP steps per sweep (1: always one by one).
// TEAMNODES: the scale of the team size of each mode's sweeps (0: the mode's own; the
// bench sets it to measure it).
struct stepping_t {
  int GROUP = GROUPMAX;
  long TEAMNODES[2] = {0, 0};
  // WAKE: a group of steps also does the straight-line wake integration of its steps
  // (wkgroup_t); the time loop sets it while it runs.
  bool WAKE = false;
};
extern stepping_t stepping;
// Where the time of the loop goes (wall seconds), summed while ON (the bench sets it; off,
// nothing is timed): the sweeps of the field steps, and the thread time their teams spent
// waiting at the join for the slowest block; the wake integration; the boundary work of
// the columns entering the window (flags, edge factors, cell codes and runs); the open
// ends (delay-line pushes and the end columns taken from them); the shift of the stored
// window; and the whole loop.
struct steptime_t {
  bool ON = false;
  double SWEEP = 0.0, WAIT = 0.0, WAKE = 0.0, BOUND = 0.0, ENDS = 0.0, SHIFT = 0.0, LOOP = 0.0;
  long SWEEPS = 0;
};
extern steptime_t steptime;
double steptime_now(); // omp_get_wtime() while ON, else 0
// Instruction set of the field-step loops (vecisa): 1 the baseline x86-64 code (4 floats
// per instruction), 3 AVX2, 4 AVX-512 (both 8 floats); below 1 the widest the processor
// has, taken at the first step. The levels give the same bits: only the instructions
// differ.
struct vecisa_t { int LEVEL = -1; };
extern vecisa_t vecisa;
int vecisa_widest();
// Division of a sweep's columns J0 .. J1 among T threads (balance, one per mode, 0 the
// monopole): cuts of blocks of equal measured time, from the time per unit of work of each
// column in the steps before (cost, by column, < 0 where not measured; the work of a
// column is col_work of its runs) and the time of each block in the step (tau).
// block_cols gives block t, columns a .. b: from cut when it holds ncut = T blocks, else in
// equal parts. Every division gives the same values. The runs are those of the stored
// window (run[j - IZMWL] for column j).
struct colrun_t;
struct balance_t {
  std::vector<double> cost, tau;
  std::vector<int> cut;
};
extern balance_t balance[2];
void block_cols(int J0, int J1, const int *cut, int ncut, int t, int T, int &a, int &b);
// Cuts for the step (nullptr: equal parts); tau sized for T.
const int *balance_cuts(balance_t &bal, int J0, int J1, int T, const colrun_t *run, int IZMWL);
// Room in the costs per column for columns up to J1 (before a sweep of them).
void balance_room(balance_t &bal, int J1);
// The time tau[t] of block t of the step's T blocks into the costs of its columns (by the
// thread of the block: each writes only its own columns).
void balance_take(balance_t &bal, int J0, int J1, const int *cut, int ncut, int t, int T, const colrun_t *run,
                  int IZMWL);
// The work of the sweep of columns J0 .. J1 of one step (the sum of col_work).
long window_work(const colrun_t *run, int IZMWL, int J0, int J1);
void hefld(int NSTEP); // dipole (MROT = 1)
// Parts of the dipole step: the left open end with the beam's own dipole field (pushes
// the left delay lines), the right open end (column NZ), the coefficients and column 1 of
// the electric update. The electric update of the columns JBACK + 1 .. JFRONT (heff8) is
// done column by column in the sweep of hefld, each column after its magnetic update.
void heff1(int NSTEP);
void heff6();
void heff7(int NSTEP);

// ---------------------------------------------------------------- wake integration
void wakecl();
// Step frame of the wake routines that interpolate where the witness crosses a column
// (jmpbm, napl1, napl2): the window of step KSTEP, whether the bunch completes a mesh
// step in it, the neighbour direction, and the witness counter of its columns. A
// crossing step raises KX by one for the next step, whether or not a column feeds a
// witness; the columns of this step keep the count from before (f.KX).
struct wkframe_t {
  int JB = 1, JF = 0;   // columns of the step
  bool cross = false;   // (KSTEP + 1) a multiple of MTE
  bool after = false;   // KSTEP a multiple of MTE: the step after a crossing (and KSTEP = 0)
  int d = 1;            // neighbour direction: +1, or -1 for the counter-rotating beam
  int KX = 0;           // witness counter of the columns of this step
  int smax = 0;         // highest witness index fed: NW + 2 (within the accumulators)
};
void wkframe(int KSTEP, int &KX, int NW, wkframe_t &f);
// Column j of the frame: the column jj in the direction of travel (NZ - j + 1 for the
// counter-rotating beam) and the witness index s = KX - jc + 1 it feeds; false when s
// lies outside 1 .. NW + 2.
bool wkcol(const wkframe_t &f, int j, int &jj, int &s);
// The fields a wake routine integrates, handed to it by the caller: one field component
// (wkcomp_t) holds the node of line i, column j at x[(j - IZMWL)*sj + i - I0] for the lines
// I0 .. I1 and the columns IZMWL .. IZMWR, n values in all (0: the run does not hold the
// component). wkfld_t holds the six components Er, Ephi, Ez, Hr, Hphi, Hz (c[0 .. 5]).
struct wkcomp_t {
  const float *x = nullptr;
  long n = 0;
  int I0 = 1, I1 = 0, IZMWL = 1, IZMWR = 0;
  long sj = 0;
};
struct wkfld_t {
  wkcomp_t c[6];
};
// The field arrays as they are, every line of the stored window: the fields of a step
// taken alone, which the wake integration reads right after it.
wkfld_t wkfld_held();
// Line wkline.I of step n of a group (slot n of wkline), over the stored window of that
// step: the fields of a step whose group's sweep has already moved on.
wkfld_t wkfld_slot(int n);
void jmpbm(int KSTEP, int &KX, int NW, const wkfld_t &L);
void conbm(int KSTEP, int &KX, int &KY, int NW, const wkfld_t &L);
// The frame of conbm's step: its window, the highest witness fed, and which components
// the witness passes in it, with the counters as raised for it.
struct cbframe_t {
  int JB = 1, JF = 0, smax = 0, KX = 0, KY = 0;
  bool ez = false, ep = false; // it passes the z of Ez and Hr; of Ephi
};
// The straight-line wake integration (jmpbm, or conbm with tavo) of the S steps of a
// group, done by the threads of its sweep: wake_group_open takes the frames of the steps
// KSTEP .. KSTEP + S - 1 one after the other (they raise the witness counters) before the
// sweep, and once the blocks are swept each thread adds the steps in their order to its
// own share of the witnesses (wake_block). Every witness receives the same terms in the
// same order as step by step, so the sums are the same bits with any team.
struct wkgroup_t {
  int S = 0, smax = 0;
  bool tavo = false;
  wkframe_t f[GROUPMAX];
  cbframe_t g[GROUPMAX];
  wkfld_t L[GROUPMAX]; // the lines of the steps in wkline
};
void wake_group_open(int KSTEP, int S, int &KX, int &KY, int NW, bool tavo, wkgroup_t &w);
// The share of the thread whose part of the sweep's columns starts at column c0, the next
// part at column c1 (first: the first part, last: the last): the witnesses fed by the
// columns of its part in the group's first step, and those beyond the window at either end.
void wake_block(const wkgroup_t &w, int c0, int c1, bool first, bool last);
void napl1(int KSTEP, int &KX, int NW, const wkfld_t &L);
void napl2(int KSTEP, int &KX, int NW, const wkfld_t &L);
// Component x on radial line i of column j; 0 when the node is not held (j outside
// IZMWL..IZMWR, i outside I0..I1, beyond the values held). The accessor of the wake
// routines.
inline float wkget(const wkcomp_t &x, int i, int j) {
  if (i < x.I0 || i > x.I1 || j < x.IZMWL || j > x.IZMWR) return 0.0f;
  const long m = static_cast<long>(j - x.IZMWL) * x.sj + (i - x.I0);
  return m < x.n ? x.x[m] : 0.0f;
}
// Line i of component x along the columns: at(j) is wkget(x, i, j), the tests of the line
// and of the values held done once (the straight-line integration reads one line).
struct wkrow_t {
  const float *x = nullptr; // the node of column IZMWL
  long sj = 0;
  int IZMWL = 1, jmax = 0; // columns IZMWL .. jmax held
  float at(int j) const { return j >= IZMWL && j <= jmax ? x[(j - IZMWL) * sj] : 0.0f; }
};
inline wkrow_t wkrow(const wkcomp_t &x, int i) {
  wkrow_t r;
  const long off = i - x.I0; // the node of line i in column IZMWL
  if (i < x.I0 || i > x.I1 || off >= x.n) return r;
  r.x = x.x + off;
  r.sj = x.sj;
  r.IZMWL = x.IZMWL;
  r.jmax = x.sj > 0 ? static_cast<int>(std::min<long>(x.IZMWR, x.IZMWL + (x.n - 1 - off) / x.sj)) : x.IZMWR;
  return r;
}

// ---------------------------------------------------------------- save file (field_records.cpp)
// Field records after the main program's records of a save (unit 1): wz, wy in chunks
// of 8000 entries; the left, then the right delay-line pairs, slot by slot, component
// by component, in chunks of 400 radial lines; hv, then ev, component by component in
// chunks of 8000 nodes. Sizes MSZW, NRN, NMESH of the run.
void store();
// The same records read back from the restart file (unit 2) into the arrays of the
// restored run, whose sizes must be those the records were written with: a record of
// another length ends the process with a fatal read error naming it. keep false: the
// records are read and checked alike, their values dropped.
void reload(bool keep = true);

// ---------------------------------------------------------------- run set-up (advance.cpp)
// Witness counters, skip of a field-free left pipe, first boundary frame and columns,
// window replay up to the step before the first one. LREC marks the restored run.
void advan(bool LREC, int &KX, int &KY, int &KSTART);
// The records of the restart file after the inputs: the witness counters KX, KY and the
// field records, read and checked (a record missing, cut or of another length, counters
// or a first step KSTART outside the run end the process with a fatal read error). keep
// false: the arrays of the run are left as they are, for a run that takes no step but
// accepts only a whole save.
void restart_records(bool keep, int &KX, int &KY, int KSTART);

// ---------------------------------------------------------------- growth (growth.cpp)
// The field c/(2*pi*r*DDZ) (A/m) of the whole bunch of 1 C packed into one mesh step, at
// the radius r of the drive ring (half the first radial step when the ring is the axis);
// 0 when the mesh gives no such radius.
float hscale();
// Largest magnitude of the magnetic field held in memory (the components the mode MROT
// steps); NaN or infinity as soon as one value is not finite.
float hmax_held(int MROT);
