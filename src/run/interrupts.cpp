// Interruption of a run: the handler of SIGINT, SIGTERM and SIGHUP and the ending of the
// run at the next interrupt check.
#include "run/interrupts.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "run/constants.hpp"
#include "run/units.hpp"

namespace {

const int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};
// Which of them the process handles: not one that was ignored when it started.
bool interrupt_handled[3] = {};

void on_interrupt(int sig) {
  zelk_signal = sig;
  // The second signal ends the process at once; an ignored one stays ignored.
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  for (int k = 0; k < 3; ++k)
    if (interrupt_handled[k]) sigaction(interrupt_signals[k], &sa, nullptr);
}

} // namespace

volatile std::sig_atomic_t zelk_signal = 0;

void guard_interrupts() {
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  for (int s : interrupt_signals) sigaddset(&sa.sa_mask, s);
  // Slow system calls go on after the handler: the run ends at its own next check.
  sa.sa_flags = SA_RESTART;
  // A signal that the parent set to be ignored stays ignored: SIGHUP under nohup or a
  // batch system, SIGINT of a job started in the background. The disposition seen here
  // is the parent's: the restart of the process through exec keeps an ignored signal
  // ignored, and nothing before this point sets one.
  for (int k = 0; k < 3; ++k) {
    struct sigaction old {};
    if (sigaction(interrupt_signals[k], nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) &&
        old.sa_handler == SIG_IGN)
      continue;
    interrupt_handled[k] = true;
    sigaction(interrupt_signals[k], &sa, nullptr);
  }
}

long interrupt_step = -1, interrupt_nsteps = 0;

void interrupt_point() {
  const long step = interrupt_step, nsteps = interrupt_nsteps;
  const int sig = zelk_signal;
  if (sig == 0) return;
  // Taken once: nothing of the ending comes back here.
  zelk_signal = 0;
  const std::string where = step >= 0 ? "AT TIME STEP " + std::to_string(step) + " OF " + std::to_string(nsteps)
                                      : std::string("OUTSIDE THE TIME LOOP");
  const std::string report = uname(ndev.NOUT);
  // The record (1X,A): one blank, then the text.
  uput(ndev.NOUT, " *** STOP *** RUN INTERRUPTED BY SIGNAL " + std::to_string(sig) + " " + where + ".");
  uclose_files();
  std::fflush(stdout);
  std::fprintf(stderr, "zelk: run interrupted by signal %d, see %s\n", sig, report.c_str());
  std::exit(128 + sig);
}
