// Output names: the deck's name less its last extension, beside the deck; run-number
// suffixes.
#include <gtest/gtest.h>

#include "run/banners.hpp"
#include "run/driver/filenames.hpp"

TEST(FileNames, DeckNameLessItsLastExtension) {
  struct { const char *in, *out; } cases[] = {
      {"case.in", "case.out"},
      {"ubt0.05m.in", "ubt0.05m.out"},
      {"ubt0.1m.in", "ubt0.1m.out"},
      {"case.v2.in", "case.v2.out"},
      {"plain", "plain.out"},
      {"runs.v1/plain", "runs.v1/plain.out"},
      {"runs.v1/case.in", "runs.v1/case.out"},
      {"./case.in", "./case.out"},
      {"../plain", "../plain.out"},
      {"/tmp/a.b/c.d.in", "/tmp/a.b/c.d.out"},
      {"pillbox.", "pillbox.out"},
      // Points that open a name start no extension: two such decks keep apart.
      {".hidden", ".hidden.out"},
      {"../.deck.in", "../.deck.out"},
      {"..deck", "..deck.out"},
  };
  for (auto &c : cases) EXPECT_EQ(output_name(c.in, "out"), c.out) << c.in;
  EXPECT_EQ(output_name("case.v2.in", "pot"), "case.v2.pot");
  EXPECT_EQ(output_name("plain", "top"), "plain.top");
}

TEST(FileNames, RunSuffix) {
  struct { int n; const char *s; } cases[] = {{1, "ST"}, {2, "ND"}, {3, "RD"}, {4, "TH"},
                                              {11, "TH"}, {21, "TH"}, {22, "TH"}, {23, "TH"}};
  for (auto &c : cases) EXPECT_STREQ(run_suffix(c.n), c.s) << c.n;
}
