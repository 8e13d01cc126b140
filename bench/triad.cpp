// What the memory system gives a field step: a STREAM-like triad a = b + s*c over three
// arrays whose sum is the working set of a computed window (the sweep streams the stored
// field components of the window once per step, or once per group of steps), swept again
// and again with the threads dividing it statically, each thread touching first the part
// it sweeps. Prints the bandwidth with the thread count of OMP_NUM_THREADS.
//   usage: triad MBYTES [SECONDS]
#include <omp.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: triad MBYTES [SECONDS]\n");
    return 2;
  }
  const double mb = std::atof(argv[1]);
  const double secs = argc > 2 ? std::atof(argv[2]) : 1.0;
  const long n = static_cast<long>(mb * 1048576.0 / (3.0 * sizeof(float)));
  if (n < 1) return 2;
  float *a = static_cast<float *>(std::malloc(n * sizeof(float)));
  float *b = static_cast<float *>(std::malloc(n * sizeof(float)));
  float *c = static_cast<float *>(std::malloc(n * sizeof(float)));
  if (!a || !b || !c) return 1;
#pragma omp parallel for schedule(static)
  for (long i = 0; i < n; ++i) {
    a[i] = 0.0f;
    b[i] = 1.0f;
    c[i] = 2.0f;
  }
  const float s = 0.5f;
  long reps = 0;
  const double t0 = omp_get_wtime();
  double t = 0.0;
  while (t < secs) {
#pragma omp parallel for schedule(static)
    for (long i = 0; i < n; ++i) a[i] = b[i] + s * c[i];
    // Keep b changing a little so that the sweeps cannot be folded into one.
    b[reps % n] = a[(reps * 7) % n];
    ++reps;
    t = omp_get_wtime() - t0;
  }
  // Bytes moved per sweep: two loads and one store of n floats.
  const double gbs = 3.0 * n * sizeof(float) * reps / t / 1e9;
  std::printf("TRIAD threads %d working set %.1f MB sweeps %ld time %.3f s GB/s %.4g\n",
              omp_get_max_threads(), 3.0 * n * sizeof(float) / 1048576.0, reps, t, gbs);
  std::free(a);
  std::free(b);
  std::free(c);
  return 0;
}
