// NUX end to end, the system actions of Shift+F9: the statistics and their
// tables in qel.log (golden files written from the rules, and a generated
// 1,000-document database whose tables the test computes itself), the
// distinct keys of an index, the notice, the document numbers by index,
// and the removal of never-filled fields and subfields, checked against the
// test's own renumbering of the fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "document/BUFOR.h"
#include "storage/DOKUM.h"
#include "storage/NUXF.h"
#include "storage/blockfile.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "nuxe2e.h"

namespace nux_system_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

using nuxe2e::withHelp;

// Into the system actions of the database "kat".
const std::string kSystem = "kat \\ENTE T \\FS9 ";
// From the system-actions menu to the end of the program.
const std::string kEnd = "\\F0 \\F0 \\ENTE";

std::string text(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// Six documents and a deleted one.  Stored lengths (texts with their end
// bytes, 6 per element entry, 22 of header): 36, 64, 63, 71, 130, 50; so
// classes 0 (1-64 bytes): 36, 63, 50; 1: 64, 71; 2: 130.
std::string statsFixture() {
  return "index AU autor 40 flags 02\n"
         "index TY tytul 60\n"
         "field 100\nsub a index AU\n"
         "field 245\nsub a index TY\nsub b\n"
         "field 650\nsub a\n"
         "doc\n245 $a X\n"
         "doc\n245 $a " + text('b', 29) + "\n"
         "doc\n245 $a " + text('c', 28) + "\n"
         "doc\n100 $a Prus\n245 $a Lalka $b powiesc\n"
         "doc deleted\n245 $a Skreslony\n"
         "doc\n245 $a " + text('d', 95) + "\n"
         "doc\n245 $a A\n245 $a B\n";
}

std::string build(const Sandbox& box, const std::string& fixture) {
  return inDir(box, [&] { return qelfix::build("kat", fixture); });
}

// Lines ended as the log ends them (CR LF).
std::string crlf(const std::string& lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The golden file, UTF-8 with "\n" line ends, in the log's code page and
// line ends.
std::string golden(const std::string& file) {
  std::ifstream in(qeltest::source_path("tests/programs/nux/golden/" + file), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return crlf(qelfix::mz(s.str()));
}

// The session log without the lines that carry a date or a time (its
// opening and closing lines) and the empty line after each closing.
std::string tables(const std::string& log) {
  std::istringstream in(log);
  std::string out, line;
  bool afterClose = false;
  while (std::getline(in, line)) {
    // "YYYY.MM.DD  HH:MM:SS  ..."
    const bool stamped = line.size() > 10 && line[4] == '.' && line[7] == '.';
    if (stamped) {
      afterClose = line.find(qelfix::mz("Zamknięcie logu")) != std::string::npos;
      continue;
    }
    if (afterClose && line == "\r") {
      afterClose = false;
      continue;
    }
    afterClose = false;
    out += line + "\n";
  }
  return out;
}

// ------------------------------------------------------------- statistics

TEST(NuxStatistics, TheLogTablesAreWhatTheRulesGive) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box, statsFixture()), "");
  const std::string keys = kSystem + "\\F2 \\FS2 \\ESC \\FS3 \\ESC \\FS4 \\ESC \\FS5 \\ESC \\F0 " + kEnd;
  RunResult r = box.run("NUX", {}, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_TRUE(box.exists("qel.log"));
  EXPECT_EQ(tables(box.read("qel.log")), golden("stats_lengths.txt") + golden("stats_storage.txt") +
                                             golden("stats_fields.txt") + golden("stats_subfields.txt"));
}

TEST(NuxStatistics, TheScreenShowsTheCounts) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box, statsFixture()), "");
  RunResult lengths = box.run("NUX", {}, kSystem + "\\F2 \\F2");
  EXPECT_TRUE(lengths.screen_contains("Przejrzano 6 dokumentów")) << lengths.screen_text();
  EXPECT_EQ(lengths.row(2), "   do   64b do  128b do  192b do  256b do  320b do  384b do  448b do  512b");
  EXPECT_TRUE(lengths.screen_contains("        3        2        1        0")) << lengths.screen_text();
  RunResult counts = box.run("NUX", {}, kSystem + "\\F2 \\F5");
  // " i podpól" goes at column 21, one past the end of the title.
  EXPECT_EQ(counts.row(0), "Liczba wystąpień pól  i podpól");
  // A line: the element number + 1 in 3 columns, 3 blanks, the name in
  // 12, the count in 12.
  auto line = [](int number, const char* name, int count) {
    char b[64];
    std::snprintf(b, sizeof b, "%3d   %-12s%12d", number, name, count);
    return std::string(b);
  };
  EXPECT_TRUE(counts.screen_contains(line(3, "245", 7))) << counts.screen_text();
  EXPECT_TRUE(counts.screen_contains(line(5, "b", 1))) << counts.screen_text();
  // The subfields of a field that never occurs are not listed.
  EXPECT_TRUE(counts.screen_contains(line(6, "650", 0))) << counts.screen_text();
  EXPECT_FALSE(counts.screen_contains(line(7, "a", 0))) << counts.screen_text();
}

TEST(NuxStatistics, TheLengthsWaitForAKeyBeforeTheTenthRow) {
  Sandbox box;
  withHelp(box);
  // One document of 5,100 + 1 + 12 + 22 = 5,135 bytes: class 80, so 81
  // classes in 11 rows of eight.
  ASSERT_EQ(build(box, "field 245\nsub a\ndoc\n245 $a " + text('x', 5100) + "\n"), "");
  RunResult waits = box.run("NUX", {}, kSystem + "\\F2 \\F2");
  // Row 9 (classes 64-71, up to 4,608 bytes) is shown, row 10 not yet.
  EXPECT_TRUE(waits.screen_contains(" do 4608b")) << waits.screen_text();
  EXPECT_FALSE(waits.screen_contains(" do 4672b")) << waits.screen_text();
  RunResult goes = box.run("NUX", {}, kSystem + "\\F2 \\F2 \\SPAC");
  EXPECT_TRUE(goes.screen_contains(" do 5184b")) << goes.screen_text();
  EXPECT_TRUE(goes.screen_contains("Naciśnij jakiś klawisz")) << goes.screen_text();
}

TEST(NuxStatistics, AnEmptyDatabaseCountsNothing) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box, "field 245\nsub a\n"), "");
  RunResult r = box.run("NUX", {}, kSystem + "\\F2 \\FS2 \\ESC \\F2");
  EXPECT_TRUE(r.screen_contains("Przejrzano 0 dokumentów")) << r.screen_text();
  EXPECT_FALSE(r.screen_contains(" do ")) << r.screen_text();
  EXPECT_EQ(tables(box.read("qel.log")), golden("stats_empty.txt"));
}

// The 1,000 generated documents: document i has a title of i % 300 + 1
// characters, every third one an author, every seventh a second title.
struct Generated {
  std::string fixture;
  int32_t lic[256] = {};
  int32_t count[5] = {};  // 100, 100/a, 245, 245/a, 650
};

Generated generated() {
  Generated g;
  g.fixture = "index TY tytul 60\nfield 100\nsub a\nfield 245\nsub a index TY\nfield 650\n";
  for (int i = 0; i < 1000; ++i) {
    const int title = i % 300 + 1;
    int32_t texts = title + 1, entries = 2;
    g.fixture += "doc\n";
    if (i % 3 == 0) {
      g.fixture += "100 $a Autor\n";
      texts += 6;
      entries += 2;
      ++g.count[0];
      ++g.count[1];
    }
    g.fixture += "245 $a " + text('t', title) + "\n";
    g.count[2] += 1;
    g.count[3] += 1;
    if (i % 7 == 0) {
      g.fixture += "245 $a Drugi\n";
      texts += 6;
      entries += 2;
      g.count[2] += 1;
      g.count[3] += 1;
    }
    const int32_t length = texts + 6 * entries + 22;
    ++g.lic[std::min<int32_t>(length / 64, 255)];
  }
  return g;
}

TEST(NuxStatistics, AThousandDocumentsAgainstTheTestsOwnCount) {
  Sandbox box;
  withHelp(box);
  const Generated g = generated();
  ASSERT_EQ(inDir(box, [&] { return qelfix::build("kat", g.fixture, 2048); }), "");
  RunResult r = box.run("NUX", {}, kSystem + "\\F2 \\FS2 \\ESC \\FS3 \\ESC \\FS4 \\ESC \\F0 " + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  std::string want = crlf(qelfix::mz("Przejrzano dokumentów:     1000\n    Długość           liczba\n"
                                "   dokumentów       dokumentów\n   (w bajtach)\n"));
  int top = 0;
  for (int c = 0; c < 256; ++c) {
    if (g.lic[c] == 0) continue;
    top = c;
    char line[64];
    std::snprintf(line, sizeof line, "  %4d - %4d  %12d\n", c * 64 + 1, (c + 1) * 64, g.lic[c]);
    want += crlf(line);
  }
  want += crlf(qelfix::mz("Zajętość pamięci w zależności od długości rekordów\n  dł. rek.    zajętość\n"
                     "(w bajtach)    (w Kb)\n"));
  for (int s = 0; s <= top; ++s) {
    const int64_t L = (s + 1) * 64;
    int64_t blocks = 0;
    for (int c = 0; c <= top; ++c) blocks += g.lic[c] * (((c + 1) * 64 - 1) / L + 1);
    char line[64];
    std::snprintf(line, sizeof line, "  %4d   %12lld\n", static_cast<int>(L),
                  static_cast<long long>(blocks * (L + 10) / 1000));
    want += crlf(line);
  }
  want += crlf(qelfix::mz("L.p. pole              liczba wystąpień\n"));
  const char* const names[] = {"100", "245", "650"};
  const int fieldAt[] = {0, 2, 4};
  for (int f = 0; f < 3; ++f) {
    char line[64];
    std::snprintf(line, sizeof line, "%3d  %-12s    %12d\n", f + 1, names[f], g.count[fieldAt[f]]);
    want += crlf(line);
  }
  EXPECT_EQ(tables(box.read("qel.log")), want);
}

TEST(NuxStatistics, F10StopsTheCount) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box, statsFixture()), "");
  // F10 typed ahead is seen by the poll after the first number (the first
  // document of a new file is number 5).
  RunResult r = box.run("NUX", {}, kSystem + "\\F2 \\<ahead> \\F0 \\</ahead> \\F2");
  EXPECT_TRUE(r.screen_contains("Przejrzano 0 dokumentów")) << r.screen_text();
}

// --------------------------------------------------------- distinct keys

struct KeyCase {
  const char* what;
  const char* keys;   // after F3
  const char* shown;  // on the screen when the keys are used up
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class NuxDistinctKeys : public ::testing::TestWithParam<KeyCase> {};

// Authors: Prus twice, Orzeszkowa, Sienkiewicz; one document has two
// authors (the subfield repeated), so the index holds 5 entries with 3
// values.
const char* const kKeysFixture =
    "index AU autor 40 flags 02\n"
    "index TY tytul 60\n"
    "field 100\nsub a index AU\n"
    "field 245\nsub a index TY\n"
    "doc\n100 $a Prus $a Orzeszkowa $a Sienkiewicz\n245 $a Lalka\n"
    "doc\n100 $a Prus\n245 $a Emancypantki\n"
    "doc\n100 $a Orzeszkowa\n245 $a Nad Niemnem\n";

TEST_P(NuxDistinctKeys, Count) {
  const KeyCase& c = GetParam();
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box, kKeysFixture), "");
  RunResult r = box.run("NUX", {}, kSystem + "\\F3 " + c.keys);
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains(c.shown)) << r.screen_text();
}

INSTANTIATE_TEST_SUITE_P(
    Index, NuxDistinctKeys,
    ::testing::Values(KeyCase{"a repeated key counts once", "a u t o r \\ENTE", "liczba wartości:      3"},
                      KeyCase{"every title once", "t y t u l \\ENTE", "liczba wartości:      3"},
                      KeyCase{"an unknown name", "x y z \\ENTE", "Nie ma takiego indeksu"},
                      KeyCase{"an empty answer goes back", "\\ENTE", "F3: obliczenie liczby"}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::to_string(i.index); });

TEST(NuxNotice, ShowsTheTextAndChangesNothing) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box, kKeysFixture), "");
  std::map<std::string, std::string> before;
  for (const std::string& f : box.files()) before[f] = box.read(f);
  RunResult r = box.run("NUX", {}, kSystem + "\\F7");
  EXPECT_TRUE(r.screen_contains("Taka operacje należy wykonac starym programem NUX.")) << r.screen_text();
  EXPECT_EQ(r.row(2), "Uwaga! przed wykonaniem tej operacji uważnie przeczytaj poniższy tekst");
  EXPECT_EQ(r.cursor_row, 21);
  EXPECT_EQ(r.cursor_col, 55);
  RunResult ended = box.run("NUX", {}, kSystem + "\\F7 \\ESC " + kEnd);
  EXPECT_EQ(ended.exit_code, 0);
  for (const auto& [f, bytes] : before) EXPECT_EQ(box.read(f), bytes) << f;
}

// ---------------------------------------------------- numbers by index

TEST(NuxNumbers, EveryEntryInKeyOrderAfterTheText) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box, kKeysFixture), "");
  const std::vector<int32_t> n = inDir(box, [] { return qelfix::built(); });
  ASSERT_EQ(n.size(), 3u);
  RunResult r = box.run("NUX", {}, kSystem + "\\F8 a u t o r \\ENTE N r ^ d o k . \\ENTE");
  EXPECT_TRUE(r.screen_contains("Zakończono wypisywanie numerów")) << r.screen_text();
  // Keys in order: Orzeszkowa (documents 1 and 3), Prus (1, 2),
  // Sienkiewicz (1): the first document three times, at its keys' places.
  const int32_t order[] = {n[0], n[2], n[0], n[1], n[0]};
  std::vector<std::string> lines;
  for (int row = 0; row < 25; ++row)
    if (r.row(row).rfind("Nr dok.  ", 0) == 0) lines.push_back(r.row(row));
  ASSERT_EQ(lines.size(), 5u) << r.screen_text();
  for (int i = 0; i < 5; ++i) {
    char want[40];
    std::snprintf(want, sizeof want, "Nr dok.  %10d", order[i]);
    EXPECT_EQ(lines[i], want);
  }
}

TEST(NuxNumbers, AnUnknownIndexEndsWithTheDatabaseClosed) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box, kKeysFixture), "");
  RunResult r = box.run("NUX", {}, kSystem + "\\F8 x \\ENTE \\ESC " + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
}

// ------------------------------------------- removal of never-filled elements

// Elements: 0 100, 1 100/a, 2 100/d, 3 245, 4 245/a, 5 245/b, 6 300,
// 7 300/a, 8 650, 9 650/a.  No document fills 100/d, 245/b or field 300:
// the removal takes 2, 5, 6 and 7, and the others become 0 1 _ 2 3 _ _ _ 4
// 5.
const char* const kRemovalFixture =
    "index AU autor 40 flags 02\n"
    "index TY tytul 60\n"
    "field 100\nsub a index AU\nsub d\n"
    "field 245\nsub a index TY\nsub b\n"
    "field 300\nsub a\n"
    "field 650\nsub a\n"
    "question 1 Tytul elem:245/a:= elem:245/b:=\n"
    "question 2 Opis elem:300/a:=\n"
    "question 3 Haslo elem:650/a:=\n"
    "sortset 1 Tytul 245/a -650/a\n"
    "sortset 2 Opis 300/a 100/a\n"
    "dup 245/a:5 245/b:3\n"
    "mask 1 Krotka hide 650 650/a\n"
    "doc\n100 $a Prus\n245 $a Lalka\n650 $a Powiesc\n"
    "doc\n245 $a Emancypantki\n"
    "doc deleted\n245 $a Skreslony\n"
    "doc\n100 $a Orzeszkowa\n245 $a Nad Niemnem\n650 $a Powiesc $a Litwa\n";
const int32_t kNewNumber[] = {0, 1, -1, 2, 3, -1, -1, -1, 4, 5};

// A document as field/subfield=text items in their order, named through
// the structure and mask 0 read last.
std::vector<std::string> namedEntries() {
  std::vector<std::string> out;
  auto nameOf = [](int e) {
    const MaskElement& m = OPInaz.el[e];
    return std::string(m.name, m.nameLen);
  };
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int e = OPIdok1.e[i].element;
    if (e < 0 || e >= OPIstr.count) {
      out.push_back("?" + std::to_string(e));
      continue;
    }
    if (!(OPIstr.el[e].flags & kElemSubfield)) {
      out.push_back(nameOf(e));
      continue;
    }
    int f = e;
    while (f > 0 && (OPIstr.el[f].flags & kElemSubfield)) --f;
    std::string t;
    for (const uint8_t* p = BUFOR1 + OPIdok1.e[i].position; *p != kTextEnd; ++p) t += static_cast<char>(*p);
    out.push_back(nameOf(f) + "/" + nameOf(e) + "=" + t);
  }
  return out;
}

// What the removal touches, read back through the storage layer.
struct Described {
  std::vector<std::vector<std::string>> documents;  // named entries
  std::vector<std::vector<int32_t>> numbers;        // element numbers
  std::string structure;                            // F/S and names
  std::vector<std::string> mask0;                   // per element: order, flags, name
  std::vector<int> mask1Hidden;                     // hidden elements of mask 1
  int mask1Count = -1;
  std::vector<std::vector<int>> questions;          // header, then row elements
  std::vector<std::vector<int>> sortSets;           // values up to the first 0
  std::vector<int> dup;                             // count, then element:chars
};

Described describe(const Sandbox& box) {
  return inDir(box, [] {
    Described d;
    if (qelfix::open("kat", 'r') != 0) return d;
    for (const int32_t n : qelfix::built()) {
      if (CZYTbaz(0, n) != 0) continue;
      d.documents.push_back(namedEntries());
      std::vector<int32_t> numbers;
      for (int i = 0; i < OPIdok1.h.count; ++i) numbers.push_back(OPIdok1.e[i].element);
      d.numbers.push_back(numbers);
    }
    for (int e = 0; e < OPIstr.count; ++e) {
      const MaskElement& m = OPInaz.el[e];
      d.structure += (OPIstr.el[e].flags & kElemSubfield) ? " S" : " F";
      d.structure += std::string(m.name, m.nameLen);
      d.mask0.push_back(std::to_string(m.order) + "/" + std::to_string(m.flags) + "/" +
                        std::string(m.name, sizeof m.name) + std::string(m.shortName, 2));
    }
    if (CZYTopip(0) == 0) {
      StoredQuestion q[kQuestions];
      unpackQuestions(reinterpret_cast<const uint8_t*>(BUFOR), q);
      for (int i = 0; i < 3; ++i) {
        std::vector<int> v{q[i].header};
        for (int r = 0; r < (q[i].header & 0x1F); ++r) v.push_back(q[i].rows[r].elementLow | q[i].rows[r].elementHigh << 8);
        d.questions.push_back(v);
      }
    }
    if (CZYTopir(0) == 0) {
      SortKeySet sets[kSortKeySets];
      unpackSortKeySets(reinterpret_cast<const uint8_t*>(BUFOR), sets);
      for (int i = 0; i < 2; ++i) {
        std::vector<int> v;
        for (int k = 0; k < 16 && sets[i].values[k] != 0; ++k) v.push_back(sets[i].values[k]);
        d.sortSets.push_back(v);
      }
    }
    if (OPIorg.dupRec != 0 && CZYTdup(0) == 0) {
      d.dup.push_back(IOPIdup.count);
      for (int i = 0; i < IOPIdup.count; ++i) d.dup.push_back(IOPIdup.items[i].element * 100 + IOPIdup.items[i].chars);
    }
    if (CZYTopin(0, 1) == 0) {
      d.mask1Count = OPInaz.count;
      for (int e = 0; e < OPInaz.count; ++e)
        if (OPInaz.el[e].flags & kMaskHidden) d.mask1Hidden.push_back(e);
    }
    qelfix::close();
    return d;
  });
}

// The files of the sandbox (a directory as "(directory)") but the input
// history and the session log.
std::map<std::string, std::string> snapshot(const Sandbox& box) {
  std::map<std::string, std::string> out;
  for (const std::string& f : box.files()) {
    if (f == "qel.ini" || f == "qel.log") continue;
    out[f] = plat::is_directory(box.path(f)) ? "(directory)" : box.read(f);
  }
  return out;
}

TEST(NuxRemoval, TheNeverFilledElementsLeaveDocumentsMasksAndStructure) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box, kRemovalFixture), "");
  const Described before = describe(box);
  ASSERT_EQ(before.documents.size(), 3u);
  RunResult r = box.run("NUX", {}, kSystem + "\\F2 \\F6 T A K " + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const Described after = describe(box);

  EXPECT_EQ(after.structure, " F100 Sa F245 Sa F650 Sa");
  // Mask 0 keeps the entries of the elements kept, whole (the counts were
  // kept apart from it).
  std::vector<std::string> keptMask0;
  for (size_t e = 0; e < before.mask0.size(); ++e)
    if (kNewNumber[e] >= 0) keptMask0.push_back(before.mask0[e]);
  EXPECT_EQ(after.mask0, keptMask0);
  // Every document says the same by name, and its numbers are the old
  // ones renumbered.
  EXPECT_EQ(after.documents, before.documents);
  ASSERT_EQ(after.numbers.size(), before.numbers.size());
  for (size_t d = 0; d < before.numbers.size(); ++d) {
    std::vector<int32_t> want;
    for (int32_t e : before.numbers[d]) want.push_back(kNewNumber[e]);
    EXPECT_EQ(after.numbers[d], want) << "document " << d;
  }
  // Mask 1 hid 650 and 650/a (8 and 9): now 4 and 5 of six.
  EXPECT_EQ(after.mask1Count, 6);
  EXPECT_EQ(after.mask1Hidden, (std::vector<int>{4, 5}));
  // Question 1 loses its 245/b row, question 2 (300/a only) is emptied,
  // question 3 moves from 9 to 5.
  ASSERT_EQ(before.questions, (std::vector<std::vector<int>>{{2, 4, 5}, {1, 7}, {1, 9}}));
  EXPECT_EQ(after.questions, (std::vector<std::vector<int>>{{1, 3}, {0}, {1, 5}}));
  // Sort sets: 245/a 4 -> 3, the descending 650/a 16384-9 -> 16384-5; set
  // 2 loses 300/a and keeps 100/a (1).
  ASSERT_EQ(before.sortSets, (std::vector<std::vector<int>>{{4, 16384 - 9}, {7, 1}}));
  EXPECT_EQ(after.sortSets, (std::vector<std::vector<int>>{{3, 16384 - 5}, {1}}));
  // The duplicate record keeps 245/a (now 3) with its 5 characters.
  EXPECT_EQ(after.dup, (std::vector<int>{1, 305}));
  // QEL opens the database and finds by the title index.
  RunResult qel = box.run("QEL", {}, "kat \\ENTE T N");
  EXPECT_TRUE(qel.screen_contains("KONIEC PRACY")) << qel.screen_text();
}

struct RefusalCase {
  const char* what;
  const char* fixture;  // "" the removal fixture
  const char* keys;     // after Shift+F9
  const char* shown;    // on the screen when the keys are used up
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

class NuxRemovalRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(NuxRemovalRefused, LeavesTheFilesAsTheyWere) {
  const RefusalCase& c = GetParam();
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box, *c.fixture ? c.fixture : kRemovalFixture), "");
  const auto before = snapshot(box);
  RunResult r = box.run("NUX", {}, kSystem + c.keys);
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains(c.shown)) << r.screen_text();
  const auto after = snapshot(box);
  for (const auto& [f, bytes] : before) EXPECT_EQ(after.count(f) ? after.at(f) : "(gone)", bytes) << f;
  for (const auto& [f, bytes] : after) EXPECT_TRUE(before.count(f)) << f << " made";
}

INSTANTIATE_TEST_SUITE_P(
    Removal, NuxRemovalRefused,
    ::testing::Values(
        RefusalCase{"after a count stopped by F10", "", "\\F2 \\<ahead> \\F0 \\</ahead> \\F6",
                    "Liczenie niepełne lub nieaktualne, pól nie usunięto"},
        RefusalCase{"without T A K", "", "\\F2 \\F6 T A X", "F10:koniec"},
        RefusalCase{"lower-case t a k", "", "\\F2 \\F6 t a k", "F10:koniec"},
        RefusalCase{"every element filled", "field 245\nsub a\ndoc\n245 $a Lalka\n", "\\F2 \\F6 T A K",
                    "Wszystkie poldpola są wypełnione"}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::to_string(i.index); });

}  // namespace

namespace {

TEST(NuxRemoval, F10InTheEmptinessCheckStopsItWithNothingChanged) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box, kRemovalFixture), "");
  const std::string keys = kSystem + "\\F2 \\F6 T A K \\<ahead> \\F0 \\</ahead> T";
  RunResult r = box.run("NUX", {}, keys);
  EXPECT_TRUE(r.screen_contains("SPRAWDZANIE, CZY SKREŚLANE POLA / PODPOLA SĄ PUSTE")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Operację przerwano")) << r.screen_text();
  // Ended properly, the run leaves the files as they were and no lock
  // directory (a run ended by the end of its keys keeps the empty one).
  Sandbox other;
  withHelp(other);
  ASSERT_EQ(build(other, kRemovalFixture), "");
  const auto files = snapshot(other);
  RunResult ended = other.run("NUX", {}, keys + " \\ESC " + kEnd);
  EXPECT_EQ(ended.exit_code, 0) << ended.screen_text();
  EXPECT_EQ(snapshot(other), files);
}

}  // namespace

namespace {

// A removal stopped in the middle: killed (SIGKILL) at a write of the
// document or the description file, the database is, once the repair
// program has replayed the journals of the files left open, as it was or as
// the removal made it, never half made; stopped from outside (SIGTERM) the
// removal is let finish first.
struct StopCase {
  const char* what;
  const char* file;
  int signal;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }

class NuxRemovalStopped : public ::testing::TestWithParam<StopCase> {};

TEST_P(NuxRemovalStopped, LeavesTheDatabaseWhole) {
  const StopCase& c = GetParam();
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box, kRemovalFixture), "");
  const Described before = describe(box);
  qeltest::RunOptions o;
  // Past the 128-byte header, which the write open marks first.
  o.write_signal = std::string(c.file) + ":" + std::to_string(c.signal) + ":128";
  RunResult r = box.run("NUX", {}, kSystem + "\\F2 \\F6 T A K " + kEnd, o);
  if (c.signal == SIGKILL) {
    RunResult repair = box.run("GOZ", {"kat", "/N", "/P"}, "\\ESC \\ESC \\ESC \\ESC");
    EXPECT_EQ(repair.exit_code, 0) << repair.screen_text();
  }
  const Described after = describe(box);
  EXPECT_EQ(after.documents, before.documents) << r.exit_code;
  if (c.signal == SIGKILL) {
    EXPECT_EQ(r.signal, SIGKILL);
    EXPECT_TRUE(after.structure == before.structure || after.structure == " F100 Sa F245 Sa F650 Sa")
        << after.structure;
  } else {
    EXPECT_EQ(r.exit_code, 128 + c.signal) << r.screen_text();
    EXPECT_EQ(after.structure, " F100 Sa F245 Sa F650 Sa");
  }
  // Whatever the structure, the documents' numbers name it.
  for (const auto& d : after.documents)
    for (const std::string& entry : d) EXPECT_EQ(entry.find('?'), std::string::npos) << entry;
}

INSTANTIATE_TEST_SUITE_P(
    Removal, NuxRemovalStopped,
    ::testing::Values(StopCase{"killed writing the documents", "KAT.BAZ", SIGKILL},
                      StopCase{"killed writing the description", "KAT.ORG", SIGKILL},
                      StopCase{"terminated writing the documents", "KAT.BAZ", SIGTERM}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::to_string(i.index); });

}  // namespace

}  // namespace nux_system_e2e_test
