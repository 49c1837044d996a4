// The index browser end to end (indprobe on the headless console): the
// window and its counts, typed prefixes, paging at both ends, the text
// search, the scans, see-references, the occurrence filter, the results of
// the keys that end it and the authority merge.  Expected screens come
// from the authors of tests/retrieval/indcase.h, ordered here by the
// collation rule (blank, then letters, then digits).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/harness.h"
#include "tests/retrieval/indcase.h"

namespace ind_e2e_test {

namespace {

constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

// A heading as the window shows it: upper case, a run of blanks and
// punctuation as one blank, none at the ends.
std::string shown(const std::string& s) {
  std::string out;
  bool gap = false;
  for (unsigned char c : s) {
    if (std::isalnum(c)) {
      if (gap && !out.empty()) out += ' ';
      gap = false;
      out += static_cast<char>(std::toupper(c));
    } else {
      gap = true;
    }
  }
  return out;
}

int rank(char c) {
  if (c == ' ') return 0;
  if (c >= 'A' && c <= 'Z') return 1 + (c - 'A');
  return 100 + (c - '0');
}

bool before(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return rank(x) < rank(y); });
}

// The distinct headings in index order with their document counts.
struct Heading {
  std::string text;
  int count;
};
std::vector<Heading> headings(const std::vector<std::string>& docs) {
  std::map<std::string, int> n;
  for (const std::string& d : docs) ++n[shown(d)];
  std::vector<Heading> out;
  for (const auto& [t, c] : n) out.push_back({t, c});
  std::sort(out.begin(), out.end(), [](const Heading& a, const Heading& b) { return before(a.text, b.text); });
  return out;
}

const std::vector<Heading>& own() {
  static const std::vector<Heading> h = headings(indcase::authorDocuments());
  return h;
}

int at(const std::string& text) {
  for (size_t i = 0; i < own().size(); ++i)
    if (own()[i].text == text) return static_cast<int>(i);
  ADD_FAILURE() << "no heading " << text;
  return 0;
}

// A window line: the key in 40 columns and its count in 6.
std::string line(const Heading& h) {
  std::string s = h.text;
  s.resize(40, ' ');
  std::string c = std::to_string(h.count);
  return s + std::string(6 - c.size(), ' ') + c;
}

struct Probe {
  qeltest::RunResult r;
  std::string out;
};

Probe browse(const std::string& keys, const std::vector<std::string>& settings = {}) {
  qeltest::Sandbox box;
  Probe p;
  p.r = box.run("indprobe", settings, keys);
  p.out = p.r.out;
  return p;
}

// Rows 0..19 hold the headings from `from` on, then blank rows.
void expectWindow(const qeltest::RunResult& r, int from, int rows = 20) {
  for (int i = 0; i < rows; ++i) {
    const size_t k = static_cast<size_t>(from + i);
    EXPECT_EQ(r.row(i), k < own().size() ? line(own()[k]) : "") << "row " << i;
  }
}

std::string result(int rc, int nr, int lic, const std::string& saved, int count, int men2 = 0,
                   const std::string& list = "") {
  return "rc " + std::to_string(rc) + " nr " + std::to_string(nr) + " lic " + std::to_string(lic) + " saved " +
         saved + " count " + std::to_string(count) + " men2 " + std::to_string(men2) + " list" + list + "\n";
}

TEST(IndexBrowser, OpensOnTheFirstPageWithCountsAndHighlight) {
  ASSERT_EQ(own().size(), 40u);
  Probe p = browse("\\F0");
  ASSERT_EQ(p.r.exit_code, 0) << p.r.err;
  expectWindow(p.r, 0);
  EXPECT_EQ(p.r.attr(0, 0), 0x71);
  EXPECT_EQ(p.r.attr(1, 0), 0x0F);
  EXPECT_EQ(p.out, result(68, 0, 20, own()[0].text, own()[0].count));
}

TEST(IndexBrowser, TypedPrefixPositionsAndLeadingBlanksDoNotCount) {
  for (const char* keys : {"NOW \\ENTE \\F0", "\\SPAC \\SPAC now \\ENTE \\F0"}) {
    SCOPED_TRACE(keys);
    Probe p = browse(keys);
    ASSERT_EQ(p.r.exit_code, 0) << p.r.err;
    expectWindow(p.r, at("NOWAK ANNA"));
    EXPECT_EQ(p.out, result(68, 0, 5, "NOWAK ANNA", 1));
  }
}

TEST(IndexBrowser, RepositionsWhileTypingWhenAsked) {
  Probe p = browse("NOW \\F0", {"typing=1"});
  ASSERT_EQ(p.r.exit_code, 0) << p.r.err;
  expectWindow(p.r, at("NOWAK ANNA"));
}

TEST(IndexBrowser, PagesAtBothEnds) {
  struct Case {
    const char* keys;
    int first;
    int lic;
  };
  const Case cases[] = {
      {"\\PGD \\F0", 19, 20},
      {"\\PGD \\PGD \\F0", 38, 2},
      {"\\PGD \\PGD \\PGD \\F0", 39, 1},
      {"\\END \\PGD \\F0", 39, 1},
      {"\\PGU \\F0", 0, 20},
      {"\\PGD \\PGU \\F0", 0, 20},
      {"\\PGD \\PGD \\PGU \\F0", 19, 20},
      // From "AUTOR 10" there are too few keys above for a page.
      {"autor \\SPAC 10 \\ENTE \\PGU \\F0", 0, 20},
      {"\\END \\F0", 39, 1},
      {"\\PGD \\END \\HOM \\F0", 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Probe p = browse(c.keys);
    ASSERT_EQ(p.r.exit_code, 0) << p.r.err;
    expectWindow(p.r, c.first);
    EXPECT_EQ(p.out.substr(0, p.out.find(" saved")), "rc 68 nr 0 lic " + std::to_string(c.lic));
  }
}

TEST(IndexBrowser, LinesMoveTheHighlightThenScroll) {
  std::string down;
  for (int i = 0; i < 20; ++i) down += "\\STD ";
  Probe p = browse(down + "\\F0");
  ASSERT_EQ(p.r.exit_code, 0) << p.r.err;
  expectWindow(p.r, 1);
  EXPECT_EQ(p.r.attr(19, 0), 0x71);
  EXPECT_EQ(p.out, result(68, 19, 20, own()[20].text, own()[20].count));

  Probe up = browse("\\PGD \\STG \\STG \\F0");
  expectWindow(up.r, 17);
  EXPECT_EQ(up.out, result(68, 0, 20, own()[17].text, own()[17].count));

  Probe right = browse("\\STP \\F0");
  expectWindow(right.r, 1);
  EXPECT_EQ(right.out, result(68, 0, 20, own()[1].text, own()[1].count));
}

TEST(IndexBrowser, EndingKeys) {
  struct Case {
    const char* keys;
    int rc;
    int men2;
  };
  const Case cases[] = {
      {"\\ENTE", 64, 0}, {"?", 395, 0}, {"/", 395, 0}, {"\\TBL", 15, 0}, {"\\INS", 89, 0},
      {"\\F6", 64, 0}, {"\\FC0", 68, 1}, {"\\F2", 60, 0}, {"\\COF", 64, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Probe p = browse(c.keys);
    ASSERT_EQ(p.r.exit_code, 0) << p.r.err;
    EXPECT_EQ(p.out, result(c.rc, 0, 20, own()[0].text, own()[0].count, c.men2));
  }
}

TEST(IndexBrowser, PositionPastTheEndWrapsWithMessage220) {
  Probe waiting = browse("zzz \\ENTE");
  EXPECT_EQ(waiting.r.exit_code, kKeysUsedUp);
  EXPECT_NE(waiting.r.row(24).find("Koniec indeksu"), std::string::npos) << waiting.r.row(24);
  Probe p = browse("zzz \\ENTE \\ESC \\F0");
  ASSERT_EQ(p.r.exit_code, 0) << p.r.err;
  expectWindow(p.r, 0);
}

TEST(IndexBrowser, TextSearchFindsTheNextKeyHoldingThePrefix) {
  Probe p = browse("kow \\ENTE + + + \\F0");
  ASSERT_EQ(p.r.exit_code, 0) << p.r.err;
  expectWindow(p.r, at("NOWAKOWSKI PIOTR"));
  // The matched part of the first line is highlighted.
  EXPECT_EQ(p.r.attr(0, 4), 0x0A);
  EXPECT_EQ(p.r.attr(0, 6), 0x0A);
  EXPECT_EQ(p.r.attr(0, 7), 0x71);

  Probe back = browse("kow \\ENTE + + - \\F0");
  expectWindow(back.r, at("KOWALSKI JAN"));

  // "*" recalls the prefix; "+" from there goes on.
  Probe recall = browse("kow \\ENTE \\END * + \\F0");
  expectWindow(recall.r, at("KOWALSKI JAN"));
}

TEST(IndexBrowser, TextSearchWithoutHitComesBackWithMessage115) {
  Probe waiting = browse("qqq \\ENTE +");
  EXPECT_EQ(waiting.r.exit_code, kKeysUsedUp);
  EXPECT_NE(waiting.r.row(24).find("Brak szukanego tekstu"), std::string::npos) << waiting.r.row(24);
  Probe p = browse("qqq \\ENTE + \\ESC \\F0");
  expectWindow(p.r, at("SMITH 1990"));
}

TEST(IndexBrowser, ScansStopAtTheFirstPair) {
  struct Case {
    const char* keys;
    const char* first;
  };
  const Case cases[] = {
      {"\\<F12> \\F0", "AUTOR 01"},
      {"autor \\SPAC 30 \\ENTE \\<F12> \\F0", "SMITH 1990"},
      {"autor \\SPAC 30 \\ENTE \\<S-F12> \\F0", "KOWALSKA JAN"},
      {"smith \\SPAC 1990 \\ENTE \\<F12> \\F0", "SMITH 1990"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Probe p = browse(c.keys);
    ASSERT_EQ(p.r.exit_code, 0) << p.r.err;
    expectWindow(p.r, at(c.first));
  }
  // No pair up to the end: message 725.
  Probe end = browse("smith \\SPAC 1991 \\ENTE \\<F12>");
  EXPECT_EQ(end.r.exit_code, kKeysUsedUp);
  EXPECT_NE(end.r.row(24).find("Koniec"), std::string::npos) << end.r.row(24);
}

TEST(IndexBrowser, LoggedScanWritesEveryPairAndRunsToTheEnd) {
  qeltest::Sandbox box;
  auto r = box.run("indprobe", {"log=1"}, "\\<F12> \\ESC \\F0");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  expectWindow(r, 0);
  const std::string log = box.read("qel.log");
  auto padded = [](const std::string& s) { return s + std::string(72 - s.size(), ' ') + "\r\n"; };
  std::string pairs;
  for (int i = 1; i < 30; ++i) {
    char a[16], b[16];
    std::snprintf(a, sizeof a, "AUTOR %02d", i);
    std::snprintf(b, sizeof b, "AUTOR %02d", i + 1);
    pairs += padded(a) + padded(b) + "\r\n";
  }
  pairs += padded("SMITH 1990") + padded("SMITH 1991") + "\r\n";
  EXPECT_NE(log.find(pairs), std::string::npos) << log;
}

TEST(IndexBrowser, AltF12CollectsTheFirstDocumentOfEachKey) {
  Probe p = browse("now \\ENTE \\<A-F12> \\ESC \\F0");
  ASSERT_EQ(p.r.exit_code, 0) << p.r.err;
  // The documents are numbered in the order of the author table.
  EXPECT_EQ(p.out, result(68, 0, 5, "NOWAK ANNA", 1, 0, " 35 36 37 38 39"));
}

TEST(IndexBrowser, SeeReferenceIsFollowed) {
  Probe p = browse("mic \\ENTE \\COF \\F0");
  ASSERT_EQ(p.r.exit_code, 0) << p.r.err;
  expectWindow(p.r, at("KOWALSKI JAN"));
  Probe alt = browse("mic \\ENTE \\<e28> \\F0");
  expectWindow(alt.r, at("KOWALSKI JAN"));
}

TEST(IndexBrowser, OccurrenceFilterHidesKeysOfOneDocument) {
  Probe p = browse("\\F0", {"min=2"});
  ASSERT_EQ(p.r.exit_code, 0) << p.r.err;
  std::vector<std::string> many;
  for (const Heading& h : own())
    if (h.count >= 2) many.push_back(line(h));
  ASSERT_EQ(many.size(), 4u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(p.r.row(i), i < 4 ? many[static_cast<size_t>(i)] : "") << i;
}

TEST(IndexBrowser, NarrowWindowShowsNoCounts) {
  Probe p = browse("\\F7 \\F0", {"right=45"});
  ASSERT_EQ(p.r.exit_code, 0) << p.r.err;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(p.r.row(i), own()[static_cast<size_t>(i)].text) << i;
}

TEST(IndexBrowser, AuthorityHeadingsAreMergedAndMarked) {
  Probe p = browse("bar \\ENTE \\F0", {"merge=1"});
  ASSERT_EQ(p.r.exit_code, 0) << p.r.err;
  EXPECT_EQ(p.r.row(0), "BARAN ADAM ===>");
  EXPECT_EQ(p.r.row(1), line(own()[at("KOWALSKA JAN")]));
  // A heading in both databases is the own one, with its count.
  EXPECT_EQ(p.r.row(2), line(own()[at("KOWALSKI JAN")]));
  EXPECT_EQ(p.r.row(7), line(own()[at("SMITH 1991")]));
  EXPECT_EQ(p.r.row(8), "ZEROMSKI ===>");
  EXPECT_EQ(p.r.row(9), line(own()[at("ZIELINSKI")]));
  EXPECT_EQ(p.r.row(10), "");

  Probe enter = browse("bar \\ENTE \\ENTE", {"merge=1"});
  ASSERT_EQ(enter.r.exit_code, 0) << enter.r.err;
  EXPECT_EQ(enter.out.substr(0, 6), "rc 139");
}

}  // namespace

namespace {

// An index whose tree comes round (a child link back to pages met before):
// stepping line by line reaches the looping link and the browser stops
// with the damage code (772 forward, 773 backward, at place 8 of the fatal
// stop) instead of showing the same keys again and again.  The keys typed
// and the count limit (max=50) bound the walk: a browser that went on
// would count to the limit and use the keys up without the message.
TEST(IndexBrowser, SteppingThroughALoopingIndexStopsWithTheDamageCode) {
  std::string down, up;
  for (int i = 0; i < 40; ++i) {
    down += "\\STD ";
    up += "\\STG ";
  }
  struct Case {
    const char* loop;
    std::string keys;
    const char* code;
  } cases[] = {
      {"loop=1", down, "(8772)"},
      {"loop=2", "\\END " + up, "(8773)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    // The message waits for Esc at the bottom row.
    Probe p = browse(c.keys, {c.loop, "last=5", "max=50"});
    EXPECT_EQ(p.r.exit_code, kKeysUsedUp) << p.r.err;
    EXPECT_EQ(p.r.row(24).rfind(std::string("BŁĄD FATALNY; PROGRAM ZOSTANIE ZAKOŃCZONY ") + c.code, 0), 0u)
        << p.r.screen_text();
    EXPECT_EQ(p.out, "");
    // Esc ends the program through the fatal stop.
    Probe end = browse(c.keys + " \\Esc \\Esc", {c.loop, "last=5", "max=50"});
    EXPECT_EQ(end.r.exit_code, 5) << end.r.screen_text();
    EXPECT_EQ(end.out, "");
  }
}

}  // namespace

}  // namespace ind_e2e_test
