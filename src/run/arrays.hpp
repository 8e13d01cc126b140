// Array convention of the whole program.
//
// Every array is indexed from 1 in each dimension, as in the formulas of the field
// and mesh code: a(i) is element i, a(i, j) is element (i, j), and the first index
// runs fastest in memory (column order), so that a(c, m) of a (3, NMESH) array and
// the flat index (m - 1)*3 + c agree. A debug build (ZELK_CHECK_BOUNDS) checks every
// index and aborts on the first one outside its extent; Release builds do no checks.
//
// Hot loops take the raw pointer p = a.data() and index it with p[m - 1].
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <cassert>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>
#ifdef __linux__
#include <sys/mman.h>
#endif
#include <omp.h>

#ifdef ZELK_CHECK_BOUNDS
#define ZELK_BOUNDS(cond)                                                              \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      std::fprintf(stderr, "zelk: array index out of range at %s:%d\n", __FILE__,      \
                   __LINE__);                                                          \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)
#else
#define ZELK_BOUNDS(cond) ((void)0)
#endif

// Storage of the arrays. A large array (the fields, cell codes and flags of the mesh) is
// placed on 2 MiB boundaries and, on Linux, asked for huge pages before it is first
// touched: a field step streams the whole mesh column after column, and with 4 KiB pages
// the processor's prefetch stops at every page (about one column). Successive large
// arrays then start at different offsets within a page (a multiple of 576 bytes), so that
// the same node of the six field components does not fall on the same cache set and the
// loads of one component are not held up by the stores of another at an address with the
// same low bits. Only the speed depends on it.
template <class T> struct big_alloc {
  using value_type = T;
  static constexpr std::size_t HUGE_MIN = std::size_t{4} << 20, PAGE = std::size_t{2} << 20;
  static constexpr std::size_t SHIFT = 576, NSHIFT = 7; // offsets 576 .. 4032 bytes
  big_alloc() = default;
  template <class U> big_alloc(const big_alloc<U> &) {}
  T *allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < HUGE_MIN) return std::allocator<T>().allocate(n);
    static std::atomic<std::size_t> count{0};
    const std::size_t off = SHIFT * (1 + count++ % NSHIFT);
    const std::size_t round = (bytes + off + PAGE - 1) / PAGE * PAGE;
    char *p = static_cast<char *>(std::aligned_alloc(PAGE, round));
    if (!p) {
      // As operator new does: the program's new handler (the memory stop of the run), else
      // the exception.
      if (std::new_handler h = std::get_new_handler()) h();
      throw std::bad_alloc();
    }
#ifdef MADV_HUGEPAGE
    madvise(p, round, MADV_HUGEPAGE);
#endif
    // Nothing is written here: the block's start is the array's rounded down to a page
    // (off < PAGE), so the first touch of every page is left to the fill.
    return reinterpret_cast<T *>(p + off);
  }
  void deallocate(T *q, std::size_t n) {
    if (n * sizeof(T) < HUGE_MIN) std::allocator<T>().deallocate(q, n);
    else std::free(reinterpret_cast<void *>(reinterpret_cast<std::uintptr_t>(q) & ~(PAGE - 1)));
  }
  // An element made without a value is left as the memory holds it (default
  // initialisation), so that a new array's pages are first touched where it is filled.
  template <class U> void construct(U *p) noexcept(noexcept(::new (static_cast<void *>(p)) U)) {
    ::new (static_cast<void *>(p)) U;
  }
  template <class U, class... A> void construct(U *p, A &&...a) {
    ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
  }
  template <class U> bool operator==(const big_alloc<U> &) const { return true; }
};
template <class T> using big_vector = std::vector<T, big_alloc<T>>;

// The large arrays of one set-up made together. The first touch of a page is a fault in
// which the system clears it, and a huge page (2 MiB) is cleared whole by the one thread
// that touches it first: an array of a few huge pages filled alone keeps most of the
// threads waiting for the few that clear its pages. Between big_batch_begin() and
// big_batch_end() a large array made with the value 0 is only sized; big_batch_end()
// clears them all in one pass of the thread team, each thread its static share of each
// array in turn, so that all threads clear pages at once (and each first touches its part
// of the mesh, as big_assign does). Nothing may read these arrays in between.
struct big_batch_t {
  bool on = false;
  std::vector<std::pair<char *, std::size_t>> part; // arrays to clear: start, bytes
};
inline big_batch_t big_batch;
inline void big_batch_begin() { big_batch.on = true; }
inline void big_batch_end() {
  big_batch.on = false;
  const std::vector<std::pair<char *, std::size_t>> &part = big_batch.part;
  if (!part.empty()) {
#pragma omp parallel
    {
      const std::size_t T = omp_get_num_threads(), t = omp_get_thread_num();
      for (const auto &[p, n] : part) {
        const std::size_t a = n * t / T, b = n * (t + 1) / T;
        std::memset(p + a, 0, b - a);
      }
    }
  }
  big_batch.part.clear();
}

// v set to n elements of value x. A large array is filled by the thread team in a static
// division, so that its pages are first touched (and cleared by the system) in parallel
// and each thread's share of the mesh starts out in its own caches; the values do not
// depend on it.
template <class T> void big_assign(big_vector<T> &v, std::size_t n, const T &x) {
  if (n * sizeof(T) < big_alloc<T>::HUGE_MIN) {
    v.assign(n, x);
    return;
  }
  if (v.size() != n) {
    big_vector<T>().swap(v);
    v.resize(n); // no element written yet
  }
  static_assert(std::is_trivially_copyable_v<T>);
  const T zero{};
  if (big_batch.on && std::memcmp(&x, &zero, sizeof(T)) == 0) {
    big_batch.part.emplace_back(reinterpret_cast<char *>(v.data()), n * sizeof(T));
    return;
  }
  assert(!big_batch.on); // only cleared arrays wait for the batch
  T *p = v.data();
  const long m = static_cast<long>(n);
#pragma omp parallel for schedule(static)
  for (long i = 0; i < m; ++i) p[i] = x;
}

// One-dimensional array a(1..n). A negative extent counts as 0.
template <class T> struct arr1 {
  big_vector<T> v;
  arr1() = default;
  explicit arr1(long n, T init = T()) { alloc(n, init); }
  void alloc(long n, T init = T()) {
    big_assign(v, n > 0 ? static_cast<std::size_t>(n) : 0, init);
  }
  void release() { big_vector<T>().swap(v); }
  long size() const { return static_cast<long>(v.size()); }
  bool allocated() const { return !v.empty(); }
  T &operator()(long i) {
    ZELK_BOUNDS(i >= 1 && i <= size());
    return v[static_cast<std::size_t>(i - 1)];
  }
  const T &operator()(long i) const {
    ZELK_BOUNDS(i >= 1 && i <= size());
    return v[static_cast<std::size_t>(i - 1)];
  }
  T *data() { return v.data(); }
  const T *data() const { return v.data(); }
  void fill(T x) { big_assign(v, v.size(), x); }
};

// Two-dimensional array a(1..n1, 1..n2), first index fastest.
template <class T> struct arr2 {
  big_vector<T> v;
  long n1 = 0, n2 = 0;
  arr2() = default;
  arr2(long a, long b, T init = T()) { alloc(a, b, init); }
  void alloc(long a, long b, T init = T()) {
    n1 = a > 0 ? a : 0;
    n2 = b > 0 ? b : 0;
    big_assign(v, static_cast<std::size_t>(n1 * n2), init);
  }
  void release() {
    big_vector<T>().swap(v);
    n1 = n2 = 0;
  }
  bool allocated() const { return !v.empty(); }
  T &operator()(long i, long j) {
    ZELK_BOUNDS(i >= 1 && i <= n1 && j >= 1 && j <= n2);
    return v[static_cast<std::size_t>((i - 1) + (j - 1) * n1)];
  }
  const T &operator()(long i, long j) const {
    ZELK_BOUNDS(i >= 1 && i <= n1 && j >= 1 && j <= n2);
    return v[static_cast<std::size_t>((i - 1) + (j - 1) * n1)];
  }
  T *data() { return v.data(); }
  void fill(T x) { big_assign(v, v.size(), x); }
};

// Three-dimensional array a(1..n1, 1..n2, 1..n3), first index fastest.
template <class T> struct arr3 {
  big_vector<T> v;
  long n1 = 0, n2 = 0, n3 = 0;
  arr3() = default;
  void alloc(long a, long b, long c, T init = T()) {
    n1 = a > 0 ? a : 0;
    n2 = b > 0 ? b : 0;
    n3 = c > 0 ? c : 0;
    big_assign(v, static_cast<std::size_t>(n1 * n2 * n3), init);
  }
  void release() {
    big_vector<T>().swap(v);
    n1 = n2 = n3 = 0;
  }
  bool allocated() const { return !v.empty(); }
  T &operator()(long i, long j, long k) {
    ZELK_BOUNDS(i >= 1 && i <= n1 && j >= 1 && j <= n2 && k >= 1 && k <= n3);
    return v[static_cast<std::size_t>((i - 1) + ((j - 1) + (k - 1) * n2) * n1)];
  }
  const T &operator()(long i, long j, long k) const {
    ZELK_BOUNDS(i >= 1 && i <= n1 && j >= 1 && j <= n2 && k >= 1 && k <= n3);
    return v[static_cast<std::size_t>((i - 1) + ((j - 1) + (k - 1) * n2) * n1)];
  }
  T *data() { return v.data(); }
  void fill(T x) { big_assign(v, v.size(), x); }
};

// Fixed-size 1-based array for the dimensioned inputs of the deck (DDR(1000), RZ(2000)).
template <class T, long N> struct fix1 {
  T v[N] = {};
  static constexpr long size() { return N; }
  T &operator()(long i) {
    ZELK_BOUNDS(i >= 1 && i <= N);
    return v[i - 1];
  }
  const T &operator()(long i) const {
    ZELK_BOUNDS(i >= 1 && i <= N);
    return v[i - 1];
  }
  T *data() { return v; }
  const T *data() const { return v; }
};
