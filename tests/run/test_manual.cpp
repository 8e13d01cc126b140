// The user's manual in docs/ kept in step with the program: the group tables of
// docs/deck.md against the program's table of deck variables, and every complete deck
// quoted in the manual or the README (a fenced block tagged "deck") run to a normal end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "run/driver/deck.hpp"
#include "run_binary.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kDocs = fs::path(ZELK_SOURCE_DIR) / "docs";

std::string trim(const std::string &s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The cells of a table row "| a | b | c |".
std::vector<std::string> cells(const std::string &row) {
  std::vector<std::string> v;
  std::size_t p = row.find('|');
  while (p != std::string::npos) {
    const std::size_t q = row.find('|', p + 1);
    if (q == std::string::npos) break;
    v.push_back(trim(row.substr(p + 1, q - p - 1)));
    p = q;
  }
  return v;
}

std::string unquote(std::string s) {
  std::string r;
  for (char c : s)
    if (c != '`') r += c;
  return trim(r);
}

// The first text in backquotes of a line, or "".
std::string first_code(const std::string &line) {
  const std::size_t a = line.find('`');
  if (a == std::string::npos) return "";
  const std::size_t b = line.find('`', a + 1);
  return b == std::string::npos ? "" : line.substr(a + 1, b - a - 1);
}

// One row of a group table of the reference.
struct doc_row {
  std::string group, name, kind, def;
  int line;
};

const char *const kHeader = "| Variable | Kind | Default | Unit | What it does |";
const std::set<std::string> kGroups = {"FILE", "BOUN", "MESH", "BEAM", "TIME", "WAKE", "PLOT", "PRIN"};

// The rows of every group table: a table under a heading "## `GROUP` ..." whose head is
// kHeader. A group table under any other heading is itself a fault of the reference.
std::vector<doc_row> reference_rows(const std::string &text, std::vector<std::string> &faults) {
  std::vector<doc_row> rows;
  const std::vector<std::string> lines = lines_of(text);
  std::string group;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].rfind("#", 0) == 0) {
      const std::string g = first_code(lines[k]);
      group = lines[k].rfind("## ", 0) == 0 && kGroups.count(g) ? g : "";
      continue;
    }
    if (trim(lines[k]) != kHeader) continue;
    if (group.empty()) faults.push_back("line " + std::to_string(k + 1) + ": a variable table under no group heading");
    for (k += 2; k < lines.size() && trim(lines[k]).rfind('|', 0) == 0; ++k) {
      const std::vector<std::string> c = cells(lines[k]);
      if (c.size() != 5) {
        faults.push_back("line " + std::to_string(k + 1) + ": a row without five cells");
        continue;
      }
      rows.push_back({group, unquote(c[0]), c[1], unquote(c[2]), static_cast<int>(k + 1)});
    }
  }
  return rows;
}

std::string kind_text(const deckvar_t &v) {
  const std::string k = v.kind == 'L' ? "switch" : v.kind == 'I' ? "integer" : "real";
  return v.dim > 1 ? k + " (" + std::to_string(v.dim) + ")" : k;
}

// True when the default written in the reference is the program's.
bool same_default(const deckvar_t &v, const std::string &d) {
  if (v.preset == PRESET_NONE) return d == "none";
  if (d.empty()) return false;
  if (v.kind == 'L') return d == (v.def != 0.0f ? "T" : "F");
  char *end = nullptr;
  if (v.kind == 'I') {
    const long x = std::strtol(d.c_str(), &end, 10);
    return *end == '\0' && x == static_cast<long>(v.def);
  }
  const float x = std::strtof(d.c_str(), &end);
  return *end == '\0' && d.find('.') != std::string::npos && x == v.def;
}

} // namespace

// Every variable of the program's table stands in the group table of its group, once,
// with its kind and default; the tables name no variable the program does not read.
TEST(Manual, DeckReferenceMatchesTheProgramsTable) {
  const std::string text = slurp(kDocs / "deck.md");
  ASSERT_FALSE(text.empty()) << "no " << (kDocs / "deck.md");
  std::vector<std::string> faults;
  const std::vector<doc_row> rows = reference_rows(text, faults);
  for (const std::string &f : faults) ADD_FAILURE() << "deck.md " << f;
  ASSERT_FALSE(rows.empty()) << "deck.md holds no group table headed " << kHeader;

  std::map<std::string, const deckvar_t *> program;
  for (const deckvar_t &v : deck_table()) program[v.name] = &v;
  std::map<std::string, int> seen;
  for (const doc_row &r : rows) {
    SCOPED_TRACE("deck.md line " + std::to_string(r.line) + ": " + r.name);
    ++seen[r.name];
    const auto it = program.find(r.name);
    if (it == program.end()) {
      ADD_FAILURE() << "the program reads no variable " << r.name;
      continue;
    }
    const deckvar_t &v = *it->second;
    EXPECT_EQ(r.group, v.group) << "listed under the wrong group";
    EXPECT_EQ(r.kind, kind_text(v));
    EXPECT_TRUE(same_default(v, r.def))
        << "default \"" << r.def << "\", the program's is "
        << (v.preset == PRESET_NONE ? std::string("none") : std::to_string(v.def));
  }
  for (const deckvar_t &v : deck_table()) {
    EXPECT_EQ(seen[v.name], 1) << v.name << " (group " << v.group << ") must stand once in the tables of deck.md";
  }
}

// Every block tagged "deck" in docs/*.md and in the README is a complete deck that ends
// normally.
TEST(Manual, QuotedDecksRunToANormalEnd) {
  ASSERT_TRUE(fs::is_directory(kDocs)) << kDocs;
  std::vector<fs::path> pages = {fs::path(ZELK_SOURCE_DIR) / "README.md"};
  for (const auto &e : fs::directory_iterator(kDocs))
    if (e.path().extension() == ".md") pages.push_back(e.path());
  for (const fs::path &page : pages) {
    const std::vector<std::string> lines = lines_of(slurp(page));
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (trim(lines[k]) != "```deck") continue;
      const std::size_t first = k + 1;
      std::string deck;
      for (++k; k < lines.size() && trim(lines[k]) != "```"; ++k) deck += lines[k] + "\n";
      SCOPED_TRACE(fs::relative(page, ZELK_SOURCE_DIR).string() + " line " + std::to_string(first) + ": " +
                   (first < lines.size() ? lines[first] : ""));
      ASSERT_LT(k, lines.size()) << "the block is not closed";
      const run_result r = run_zelk(deck, "case.in", "case.in", "OMP_NUM_THREADS=2");
      EXPECT_EQ(r.status, 0) << r.err_terminal;
      EXPECT_NE(slurp(r.dir / "case.out").find("ZELK_MP ENDED WITHOUT ERROR"), std::string::npos)
          << "the report has no end block";
      if (r.status == 0) fs::remove_all(r.dir);
    }
  }
}
