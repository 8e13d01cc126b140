// Interruption of a run by SIGINT, SIGTERM or SIGHUP.
//
// Once the output files are open, the signals only set zelk_signal (and restore the
// default action, so that a second signal ends the process at once); the run ends at the
// next interrupt check: the time loop makes one at the start of every time step (with the
// step and the number of steps; step < 0 once it has left), and the record writer makes
// one before every record it writes. interrupt_point writes " *** STOP *** RUN
// INTERRUPTED BY SIGNAL s AT TIME STEP k OF NT." (or "OUTSIDE THE TIME LOOP.") on the
// report, closes every file, writes "zelk: run interrupted by signal s, see case.out" on
// standard error and exits with 128 + s. A signal that is ignored when the process starts
// (SIGHUP under nohup, SIGINT of a background job) stays ignored.
//
// This lies between the units, whose files it closes, and the record writer, which
// takes the check: it writes its one record straight onto the report unit.
#pragma once
#include <csignal>

extern volatile std::sig_atomic_t zelk_signal;
extern long interrupt_step, interrupt_nsteps;
void guard_interrupts();
void interrupt_point();
inline void interrupt_check(long step, long nsteps) {
  interrupt_step = step;
  interrupt_nsteps = nsteps;
  if (zelk_signal != 0) interrupt_point();
}
