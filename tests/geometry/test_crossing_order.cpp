// Order of the crossings of a contour piece: the fast sort must leave every list, equal
// parameters included, exactly as the exchange sort (swap p and q when TC(q) < TC(p), for
// p < q) leaves it, because the hit flags follow the order of equal parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "geometry/fitting.hpp"

namespace {

struct entry {
  float t;
  int ir, iz;
};

std::vector<entry> exchange_sorted(std::vector<entry> v) {
  for (std::size_t p = 0; p + 1 < v.size(); ++p)
    for (std::size_t q = p + 1; q < v.size(); ++q)
      if (v[q].t < v[p].t) std::swap(v[p], v[q]);
  return v;
}

std::vector<entry> fast_sorted(const std::vector<entry> &v) {
  const int n = static_cast<int>(v.size());
  arr1<int> IRC(n), IZC(n);
  arr1<float> TC(n);
  for (int i = 1; i <= n; ++i) {
    TC(i) = v[i - 1].t;
    IRC(i) = v[i - 1].ir;
    IZC(i) = v[i - 1].iz;
  }
  sort_crossings(n, IRC, IZC, TC);
  std::vector<entry> w(n);
  for (int i = 1; i <= n; ++i) w[i - 1] = {TC(i), IRC(i), IZC(i)};
  return w;
}

// Entry i carries i in IRC and its bit pattern check in IZC, so that any difference of
// order, of carried indices or of the sign of a zero shows.
void expect_same_order(const std::vector<entry> &v, const char *what) {
  const std::vector<entry> want = exchange_sorted(v), got = fast_sorted(v);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].ir, want[i].ir) << what << ", n " << v.size() << ", place " << i + 1;
    ASSERT_EQ(got[i].iz, want[i].iz) << what << ", place " << i + 1;
    ASSERT_EQ(std::signbit(got[i].t), std::signbit(want[i].t)) << what << ", place " << i + 1;
    ASSERT_EQ(got[i].t, want[i].t) << what << ", place " << i + 1;
  }
}

std::vector<entry> from_values(const std::vector<float> &t) {
  std::vector<entry> v;
  for (std::size_t i = 0; i < t.size(); ++i)
    v.push_back({t[i], static_cast<int>(i) + 1, 1000 - static_cast<int>(i)});
  return v;
}

} // namespace

TEST(CrossingOrder, RandomListsWithManyTiesAsTheExchangeSort) {
  std::mt19937 gen(20261212);
  // Few distinct values (many ties), some values, all distinct; lengths on both sides of
  // the short-list limit; zeros of both signs, which compare equal.
  const int distinct[] = {1, 2, 3, 5, 12, 1000000};
  for (int nd : distinct) {
    for (int rep = 0; rep < 60; ++rep) {
      const int n = std::uniform_int_distribution<int>(1, 400)(gen);
      std::uniform_int_distribution<int> pick(0, nd - 1);
      std::vector<float> t(n);
      for (float &x : t) {
        const int k = pick(gen);
        x = k == 0 ? (gen() % 2 ? -0.0f : 0.0f) : 0.125f * static_cast<float>(k);
        if (nd > 100) x = std::uniform_real_distribution<float>(-1.0f, 2.0f)(gen);
      }
      expect_same_order(from_values(t), "random");
    }
  }
}

TEST(CrossingOrder, ShapedListsAsTheExchangeSort) {
  struct {
    const char *what;
    std::vector<float> t;
  } cases[] = {{"decreasing with repeats", {}}, {"sawtooth", {}}, {"one tie class among larger", {}},
               {"arc end markers", {}}};
  for (int i = 0; i < 300; ++i) cases[0].t.push_back(static_cast<float>((300 - i) / 3));
  for (int i = 0; i < 300; ++i) cases[1].t.push_back(static_cast<float>(i % 7));
  for (int i = 0; i < 300; ++i) cases[2].t.push_back(i % 4 == 0 ? 0.5f : 1.0f + static_cast<float>(i));
  // An ellipse's list: start marker, crossings with equal angles, end marker.
  cases[3].t.push_back(-9999.0f);
  for (int i = 0; i < 200; ++i) cases[3].t.push_back(0.01f * static_cast<float>(i % 50));
  cases[3].t.push_back(9998.0f);
  for (auto &c : cases) expect_same_order(from_values(c.t), c.what);
}
