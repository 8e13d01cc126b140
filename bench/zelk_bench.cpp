// Speed of the field step: sets up the run of a deck as the main program does, runs its
// time loop and prints node-updates per second (a node-update is one node of the computed
// window advanced by one step) with the wall time of the time loop alone.
#include <omp.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "run/teamwait.hpp"
#include "run/driver/timeloop.hpp"
#include "../tests/solver/deckrun.hpp"

int main(int argc, char **argv) {
  team_wait_setup(argv);
  teamcom.FOLLOW = true;
  if (argc < 2) {
    std::fprintf(stderr, "usage: zelk_bench DECK\n");
    return 2;
  }
  std::ifstream f(argv[1]);
  std::stringstream ss;
  ss << f.rdbuf();
  deck_setup(ss.str());
  // The scale of the team size of the run's mode (bench/team.sh).
  if (const char *e = std::getenv("ZELK_BENCH_TEAMNODES"))
    if (wpl.MROT == 0 || wpl.MROT == 1) stepping.TEAMNODES[wpl.MROT] = std::atol(e);
  // At most this many steps per sweep, to measure what longer groups give.
  if (const char *e = std::getenv("ZELK_BENCH_GROUP")) stepping.GROUP = std::max(1, std::min(GROUPMAX, std::atoi(e)));
  const double n = node_updates();
  const int nthr = omp_get_max_threads();
  steptime = steptime_t{};
  steptime.ON = std::getenv("ZELK_BENCH_PROFILE") != nullptr;
  const double t0 = omp_get_wtime();
  time_loop();
  const double t = omp_get_wtime() - t0;
  int jb0, jf0;
  wndpair(mp.KSTART + 1, jb0, jf0);
  const double w0 = static_cast<double>(latc.NR) * (jf0 - jb0 + 1);
  const double w1 = static_cast<double>(latc.NR) * (eline.JFRONT - eline.JBACK + 1);
  // The team follows the free cores: its size at the end of the loop.
  std::printf("BENCH MROT %d threads %d (at the end %d) NR %d NZ %d MTE %d steps %d window "
              "%.0f..%.0f nodes time %.3f s node-updates/s %.4g\n",
              wpl.MROT, nthr, omp_get_max_threads(), latc.NR, latc.NZ, latc.MTE, wind.NT - mp.KSTART,
              w0, w1, t, n / t);
  // Where the time of the loop went (wall seconds; the waiting in thread seconds).
  if (steptime.ON) {
    const steptime_t &T = steptime;
    const double other = T.LOOP - T.SWEEP - T.WAKE - T.BOUND - T.ENDS - T.SHIFT;
    std::printf("PROFILE loop %.3f s: sweeps %.3f (%ld, team waiting %.3f thread-s), wake "
                "integration %.3f, entering columns %.3f, open ends %.3f, shift %.3f, other %.3f\n",
                T.LOOP, T.SWEEP, T.SWEEPS, T.WAIT, T.WAKE, T.BOUND, T.ENDS, T.SHIFT, other);
  }
  // Peak resident size of the process (Linux), for the memory per mesh node.
  std::ifstream st("/proc/self/status");
  for (std::string line; std::getline(st, line);)
    if (line.rfind("VmHWM:", 0) == 0)
      std::printf("PEAK NMESH %ld %s\n", static_cast<long>(msz.NMESH), line.c_str() + 6);
  std::fflush(stdout);
  return 0;
}
