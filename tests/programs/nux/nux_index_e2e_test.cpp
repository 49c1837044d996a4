// NUX end to end: the index screens (F4 of the main menu) and the subfield
// parameters (F3).  After each operation the index table, the structure's
// index bytes and the index file's directory must agree: every entry in use
// has its tree (symbol, key length, type "a "), no tree lacks its entry,
// and every element's link names an entry in use of the right kind.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "document/BUFOR.h"
#include "storage/DOKUM.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/smalldisk.h"
#include "tests/batch/audit.h"

namespace nux_index_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

// The structure (element numbers are positions):
//   0 100, 1 100/a (autor), 2 100/d, 3 245, 4 245/a (tytul, words),
//   5 245/b, 6 260, 7 260/a, 8 260/b, 9 020, 10 020/a
std::string fixtureText(int documents) {
  std::string t =
      "index AU autor 40 flags 02\n"
      "index TY tytul 30 flags 08\n"
      "field 100\n"
      "sub a index AU\n"
      "sub d\n"
      "field 245\n"
      "sub a index TY\n"
      "sub b\n"
      "field 260\n"
      "sub a\n"
      "sub b\n"
      "field 020\n"
      "sub a\n";
  for (int i = 1; i <= documents; ++i) {
    const std::string n = std::to_string(i);
    t += "doc\n100 $a Autor " + n + "\n245 $a Tytul numer " + n;
    if (i % 3 == 0) t += " $b dalszy";
    t += "\n260 $a Warszawa $b 19" + std::to_string(50 + i % 40) + "\n";
    t += "020 $a 83-" + std::to_string(1000 + i % 7) + "\n";
  }
  return t;
}

void buildFixture(Sandbox& box, int documents = 12, const std::string& text = "") {
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  qeltest::inDir(box, [&] {
    EXPECT_EQ(qelfix::build("kat", text.empty() ? fixtureText(documents) : text), "");
    return 0;
  });
}

const std::string kOpen = "kat \\ENTE T ";
const std::string kIndexes = kOpen + "\\F4 ";
// From the index menu: back to the main menu, leave it, end the program.
const std::string kLeave = "\\F0 \\F0 \\ENTE";

// ------------------------------------------------------------ the state

struct Tree {
  int32_t elements = 0;
  char type = 0;
  char dups = 0;
  int32_t keys = 0;
  bool operator==(const Tree&) const = default;
};

struct State {
  IndexTable ind{};
  StructureTable str{};
  std::map<std::string, Tree> trees;  // by symbol, "00" included
  int32_t dupRec = 0;
};

State readState(const Sandbox& box) {
  return qeltest::inDir(box, [&] {
    static State s;
    s = State{};
    if (qelfix::open("kat", 'r') != 0) {
      ADD_FAILURE() << "kat does not open";
      return s;
    }
    s.ind = OPIind;
    s.str.count = OPIstr.count;
    for (int e = 0; e < OPIstr.count; ++e) s.str.el[e] = OPIstr.el[e];
    s.dupRec = OPIorg.dupRec;
    for (const IndexDescriptor& d : metbpo) {
      if (d.handle == 0 || d.handle != id[0][1]) continue;
      const std::string sym(d.symbol, 2);
      s.trees[sym] = Tree{d.elements, d.keyType, d.dups, d.keys};
    }
    qelfix::close();
    return s;
  });
}

std::string entrySymbol(const IndexEntry& e) { return std::string(e.symbol, 2); }
std::string entryName(const IndexEntry& e) { return std::string(e.name, e.nameLen); }

// The definitions, the trees and the links agree.
void expectAgree(const State& s) {
  std::set<std::string> owned = {"00"};
  for (int k = 1; k < s.ind.count; ++k) {
    const IndexEntry& e = s.ind.e[k];
    if (e.keyLen == 0) continue;
    const std::string sym = entrySymbol(e);
    EXPECT_TRUE(owned.insert(sym).second) << "symbol twice: " << sym;
    auto t = s.trees.find(sym);
    if (t == s.trees.end()) {
      ADD_FAILURE() << "entry " << k << " (" << entryName(e) << ") has no tree " << sym;
      continue;
    }
    EXPECT_EQ(t->second.elements, e.keyLen) << sym;
    EXPECT_EQ(t->second.type, 'A') << sym;
  }
  if (s.dupRec != 0) owned.insert("SS");
  for (const auto& [sym, tree] : s.trees) EXPECT_TRUE(owned.count(sym)) << "tree without an entry: " << sym;
  EXPECT_TRUE(s.ind.count <= 1 || s.ind.e[s.ind.count - 1].keyLen != 0 || s.ind.e[s.ind.count - 1].order == 64)
      << "the count covers free entries at its end";
  for (int el = 0; el < s.str.count; ++el) {
    const StructureElement& x = s.str.el[el];
    if (x.index == 0) continue;
    ASSERT_LT(x.index, s.ind.count) << "element " << el;
    const IndexEntry& e = s.ind.e[x.index];
    EXPECT_NE(e.keyLen, 0) << "element " << el << " linked to a free entry";
    const bool composite = e.flags & kIdxComposite;
    const bool sub = x.flags & kElemSubfield;
    if (composite) EXPECT_FALSE(sub) << "subfield " << el << " in byte 1 of a composite index";
    else EXPECT_TRUE(sub) << "field " << el << " linked to a simple index";
  }
}

}  // namespace

// ------------------------------------------------------------- defining

namespace {

TEST(NuxIndexes, DefineTakesTheFirstFreeEntryAndItsNumberAsSymbol) {
  Sandbox box;
  buildFixture(box);
  // F3: name, duplicates T, composite N, right adjustment N, length 30.
  RunResult r = box.run("NUX", {},
                        kIndexes + "\\F3 " + typed("miejsce") + "\\ENTE T N N 3 0 \\ENTE \\ENTE " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const State s = readState(box);
  expectAgree(s);
  ASSERT_EQ(s.ind.count, 4);
  const IndexEntry& e = s.ind.e[3];
  EXPECT_EQ(entryName(e), "miejsce");
  EXPECT_EQ(entrySymbol(e), "03");
  EXPECT_EQ(e.keyLen, 30);
  EXPECT_EQ(e.flags, 0);
  EXPECT_EQ(s.trees.at("03"), (Tree{30, 'A', 'D', 0}));
}

// The index questions name their keys, the one Enter gives in capitals:
// for a new index its default (values may repeat, simple, not adjusted),
// for a modified one what it has (so Enter to every question leaves it
// and its keys as they were), and Enter keeps an index's kind.
TEST(NuxIndexes, QuestionsNameTheirKeysAndEnterAnswersThem) {
  Sandbox box;
  buildFixture(box);
  const RunResult asked = box.run("NUX", {}, kIndexes + "\\F3 " + typed("miejsce") + "\\ENTE \\ENTE");
  EXPECT_TRUE(asked.screen_contains("czy wartości w indeksie mogą występować wielokrotnie  [T/n] T"))
      << asked.screen_text();
  EXPECT_TRUE(asked.screen_contains("czy indeks ma być złożeniem wielu podpól  [t/N]")) << asked.screen_text();
  const RunResult defined =
      box.run("NUX", {}, kIndexes + "\\F3 " + typed("miejsce") + "\\ENTE \\ENTE \\ENTE \\ENTE 3 0 \\ENTE \\ENTE " + kLeave);
  ASSERT_EQ(defined.exit_code, 0) << defined.screen_text();
  const State before = readState(box);
  expectAgree(before);
  ASSERT_EQ(entryName(before.ind.e[3]), "miejsce");
  EXPECT_EQ(before.ind.e[3].keyLen, 30);
  EXPECT_EQ(before.ind.e[3].flags, 0);
  EXPECT_EQ(before.trees.at("03"), (Tree{30, 'A', 'D', 0}));
  ASSERT_EQ(before.trees.at("AU").keys, 12);
  // autor (punctuation kept): its length again, Enter to the four
  // questions it is asked, Q at tytul.  Then miejsce, which no element
  // feeds: Enter to whether it becomes composite, its length, Enter to the
  // six questions of a simple index.
  const RunResult modified = box.run(
      "NUX", {}, kIndexes + "\\F4 T 4 0 \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE Q \\F4 N N T \\ENTE 3 0 \\ENTE \\ENTE \\ENTE \\ENTE "
                            "\\ENTE \\ENTE \\ENTE " + kLeave);
  ASSERT_EQ(modified.exit_code, 0) << modified.screen_text();
  const State after = readState(box);
  expectAgree(after);
  EXPECT_EQ(after.ind.e[1].flags, before.ind.e[1].flags);
  EXPECT_EQ(after.trees.at("AU"), before.trees.at("AU"));
  EXPECT_EQ(after.ind.e[3].flags, 0);
  EXPECT_EQ(after.trees.at("03"), before.trees.at("03"));
}

// ------------------------------------------- Enter keeps an index as it is

// Every kind of index the flag byte holds, each fed by a field of its own
// and holding keys.  The questions a modification asks are those of its
// kind, and every property the index has: Enter to each of them, after its
// own length, must leave the description file byte for byte and the index
// with its keys.
struct KeptCase {
  const char* name;
  int keyLen;
  uint8_t flags;
  bool unique;
  int questions;  // asked after the length, Enter answering each
};

const KeptCase kKept[] = {
    // Simple: duplicates, adjustment, special characters, words, semicolon,
    // brackets, as each applies.
    {"calosc", 30, 0x00, false, 6},
    {"znaki", 30, kIdxPunct, false, 4},  // special kept: no semicolon or brackets
    {"slowa", 30, kIdxPerWord, false, 5},  // words: no semicolon
    {"tytul", 30, kIdxPerWord | kIdxPunct, false, 4},  // the demo's title: words keeping punctuation
    {"prawo", 10, kIdxRightAlign, false, 5},  // right-adjusted: no special
    {"nawiasy", 30, kIdxSkipParens, false, 6},
    {"srednik", 30, kIdxSemicolon, false, 6},
    {"slownaw", 30, kIdxPerWord | kIdxSkipParens, false, 5},
    {"isbn", 20, kIdxPunct, true, 4},  // special kept though values may not repeat
    {"jedyny", 30, 0x00, true, 5},     // values may not repeat: no special
    {"znnaw", 30, kIdxPunct | kIdxSkipParens, false, 5},
    {"prznaki", 20, kIdxPunct | kIdxRightAlign, false, 4},
    {"prslowa", 20, kIdxPerWord | kIdxRightAlign, false, 4},
    {"stare", 30, kIdxPerWord | kIdxOutdated, false, 5},  // keys out of date
    // Composite: no adjustment or semicolon; concatenation.
    {"zlozony", 40, kIdxComposite, false, 5},
    {"ciagi", 40, kIdxComposite | kIdxSeparator, false, 5},
    {"zlslowa", 40, kIdxComposite | kIdxPerWord, false, 5},
    {"zlznaki", 40, kIdxComposite | kIdxPunct, false, 3},
};

// The fixture: kKept's indexes in entries 1, 2, ... (symbols IA, IB ...),
// each fed by field 5NN of its own (a composite one by its subfields a and
// b); two documents filling every field.
std::string keptFixture() {
  std::string t;
  const size_t n = std::size(kKept);
  auto sym = [](size_t i) { return "I" + std::string(1, static_cast<char>('A' + i)); };
  for (size_t i = 0; i < n; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", kKept[i].flags);
    t += "index " + sym(i) + " " + kKept[i].name + " " + std::to_string(kKept[i].keyLen) + " flags " + hex +
         (kKept[i].unique ? " unique" : "") + "\n";
  }
  for (size_t i = 0; i < n; ++i) {
    const std::string field = std::to_string(501 + i);
    if (kKept[i].flags & kIdxComposite) t += "field " + field + " index " + sym(i) + "\nsub a key 0/1\nsub b key 0/2\n";
    else t += "field " + field + "\nsub a index " + sym(i) + "\nsub b\n";
  }
  for (const char* text : {"\"Quo vadis\". Powieść (wyd. 2); tom 1896", "Lalka, t. 1 (1890); Prus 1887"}) {
    t += "doc\n";
    for (size_t i = 0; i < n; ++i) t += std::to_string(501 + i) + " $a " + text + " $b tom\n";
  }
  return t;
}

// The index file of database `name` as its keys and directory stand: every
// write open counts in its header (bytes 94-97), which is left out.
std::string indexBytes(const Sandbox& box, const std::string& name) {
  std::string b = box.read(qeltest::actual(box, name + ".ind"));
  if (b.size() >= 98) b.replace(94, 4, 4, '\0');
  return b;
}

class NuxIndexKept : public ::testing::TestWithParam<size_t> {};

TEST_P(NuxIndexKept, EnterToEveryQuestionLeavesTheIndexAsItWas) {
  const size_t k = GetParam();
  const KeptCase& c = kKept[k];
  Sandbox box;
  buildFixture(box, 0, keptFixture());
  const State before = readState(box);
  const int entry = static_cast<int>(k) + 1;
  const IndexEntry& e = before.ind.e[entry];
  ASSERT_EQ(entryName(e), c.name);
  ASSERT_EQ(e.flags, c.flags);
  const std::string sym = entrySymbol(e);
  ASSERT_GT(before.trees.at(sym).keys, 0) << c.name;
  const std::string org = box.read(qeltest::actual(box, "kat.org"));
  const std::string ind = indexBytes(box, "kat");
  ASSERT_FALSE(org.empty() || ind.empty());
  // N to the indexes before it, T, its own length, Enter to each question,
  // Q at the next one.
  std::string keys = "\\F4 ";
  for (int i = 1; i < entry; ++i) keys += "N ";
  keys += "T " + typed(std::to_string(e.keyLen)) + "\\ENTE ";
  for (int i = 0; i < c.questions; ++i) keys += "\\ENTE ";
  const RunResult r = box.run("NUX", {}, kIndexes + keys + "Q " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const State after = readState(box);
  expectAgree(after);
  EXPECT_EQ(after.ind.e[entry].flags, e.flags) << c.name;
  EXPECT_EQ(after.trees.at(sym), before.trees.at(sym)) << c.name;
  EXPECT_TRUE(box.read(qeltest::actual(box, "kat.org")) == org) << c.name << ": the description file changed";
  EXPECT_TRUE(indexBytes(box, "kat") == ind) << c.name << ": the index file changed";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, NuxIndexKept, ::testing::Range<size_t>(0, std::size(kKept)),
                         [](const ::testing::TestParamInfo<size_t>& i) {
                           return std::string(kKept[i.param].name);
                         });

// A word index keeping punctuation, as the demo's titles are: defined with
// F3, given its properties with F4 while it is new and empty, linked and
// filled; QEL then finds a title by a word as it stands, quote and all.
TEST(NuxIndexKept, AWordIndexKeepingPunctuationDefinedAndFound) {
  Sandbox box;
  buildFixture(box, 0,
               "index AU autor 40 flags 02\n"
               "field 100\n"
               "sub a index AU\n"
               "field 245\n"
               "sub a\n"
               "doc\n"
               "100 $a Sienkiewicz, Henryk\n"
               "245 $a \"Quo vadis\"\n"
               "doc\n"
               "100 $a Prus, Bolesław\n"
               "245 $a Quo vadis\n");
  // F3: duplicates T, simple, not adjusted, 30.  F4: autor N; tytul T,
  // Enter keeps it simple, 30, Enter to duplicates and adjustment, T to
  // special characters and to words.
  const std::string define = "\\F3 " + typed("tytul") + "\\ENTE T N N 3 0 \\ENTE \\ENTE " +
                             "\\F4 N T \\ENTE 3 0 \\ENTE \\ENTE \\ENTE T T ";
  const std::string link = "\\F6 " + typed("tytul") + "\\ENTE 2 4 5 \\ENTE a \\ENTE \\ENTE \\ENTE \\ENTE ";
  const std::string fill = "\\F7 \\F4 N T E 1 \\ENTE \\ESC \\F0 ";
  const RunResult r = box.run("NUX", {}, kIndexes + define + link + fill + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const State s = readState(box);
  expectAgree(s);
  ASSERT_EQ(entryName(s.ind.e[2]), "tytul");
  EXPECT_EQ(s.ind.e[2].flags, kIdxPunct | kIdxPerWord);
  EXPECT_EQ(s.trees.at("02").keys, 4);  // "Quo, vadis", Quo, vadis
  // The standard question's second row: a word as the title holds it.
  struct Find {
    std::string word;
    std::string found;
  } finds[] = {{"vadis\"", "a\"Quo vadis\""}, {"\"Quo", "a\"Quo vadis\""}, {"vadis", "aQuo vadis"}};
  for (const Find& f : finds) {
    const RunResult q = box.run("QEL", {}, "kat \\ENTE N \\F6 I \\STD " + typed(f.word) + "\\ENTE \\ESC");
    EXPECT_TRUE(q.screen_contains(f.found)) << f.word << "\n" << q.screen_text();
  }
}

// The demo catalogue: its title index (words keeping punctuation) modified
// with Enter to every question keeps its keys, and QEL still finds
// Przedwiośnie by its title.
TEST(NuxIndexKept, TheDemoTitleIndexKeptAndSearched) {
  Sandbox box;
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  std::ifstream in(qeltest::source_path("programs/qel/demo/katalog.txt"), std::ios::binary);
  ASSERT_TRUE(in) << "the demo's text";
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  qeltest::inDir(box, [&] {
    EXPECT_EQ(qelfix::build("katalog", text), "");
    return 0;
  });
  const std::string org = box.read(qeltest::actual(box, "katalog.org"));
  const std::string ind = indexBytes(box, "katalog");
  ASSERT_FALSE(org.empty() || ind.empty());
  // autor N; tytuł T, 30, Enter to duplicates, adjustment, special
  // characters and words; hasło N; isbn T, 20, Enter to duplicates,
  // adjustment, special characters and words; Q.
  const RunResult r = box.run("NUX", {},
                              "katalog \\ENTE T \\F4 \\F4 N T 3 0 \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE "
                              "N T 2 0 \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE Q " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_TRUE(box.read(qeltest::actual(box, "katalog.org")) == org) << "the description file changed";
  EXPECT_TRUE(indexBytes(box, "katalog") == ind) << "the index file changed";
  const RunResult q = box.run("QEL", {}, "katalog \\ENTE N \\F6 I \\STD " + qeltest::typedUtf8("Przedwiośnie") + "\\ENTE \\ESC");
  EXPECT_TRUE(q.screen_contains("aPrzedwiośnie")) << q.screen_text();
  // The words question follows special characters, Enter its answer the
  // index's.
  const RunResult asked = box.run("NUX", {}, "katalog \\ENTE T \\F4 \\F4 N T 3 0 \\ENTE \\ENTE \\ENTE \\ENTE");
  EXPECT_TRUE(asked.screen_contains("czy do ind. wprowadzać znaki specjalne (przecinek, kropka itp.) [T/n] T"))
      << asked.screen_text();
  EXPECT_TRUE(asked.screen_contains("czy do indeksu wpisywać poszczególne słowa (zamiast całego tekstu) [T/n]"))
      << asked.screen_text();
}


}  // namespace

// ------------------------------------------------- the operations' table

namespace {

// Element numbers of the fixture.
constexpr int kAuthor = 1, kTitle = 4, kPlaceField = 6, kPlace = 7, kYear = 8;

struct OpCase {
  const char* what;
  std::string keys;  // from the index menu, back in it at the end
  std::function<void(const State& before, const State& after)> check;
};
void PrintTo(const OpCase& c, std::ostream* os) { *os << c.what; }

const std::string kDefinePlace = "\\F3 " + typed("miejsce") + "\\ENTE T N N 3 0 \\ENTE \\ENTE ";
const std::string kDefineEdition = "\\F3 " + typed("wydanie") + "\\ENTE T T 4 0 \\ENTE \\ENTE ";

// A new index defined with F3 is displayed after the indexes set in order
// (the fixture's are 1 and 2), so that it is the last row of the standard
// question, below the author's; while no order is set (Shift+F8 cancelled
// it) it is listed by its entry number (order 0).  Before those put last
// with Shift+F3 (64) in both cases.
TEST(NuxIndexes, ANewIndexIsDisplayedAfterThoseInOrder) {
  struct Case {
    const char* what;
    std::string keys;  // in the index menu, before "miejsce" is defined
    int entry;         // the new index's entry
    int order;         // its display order
  } cases[] = {
      {"in order", "", 3, 3},
      {"no order set", "\\FS8 ", 3, 0},
      // "rok" in entry 3 with 64; the entry taken for the next name is
      // left free (Enter), the first free one for F3.
      {"one put last", "\\FS3 " + typed("rok") + "\\ENTE T N N 4 \\ENTE \\ENTE ", 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    buildFixture(box);
    RunResult r = box.run("NUX", {}, kIndexes + c.keys + kDefinePlace + kLeave);
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    const State s = readState(box);
    expectAgree(s);
    ASSERT_EQ(entryName(s.ind.e[c.entry]), "miejsce");
    EXPECT_EQ(s.ind.e[c.entry].order, c.order);
  }
  // The standard question: a row per index in display order.
  Sandbox box;
  buildFixture(box);
  ASSERT_EQ(box.run("NUX", {}, kIndexes + kDefinePlace + kLeave).exit_code, 0);
  const RunResult q = box.run("QEL", {}, "kat \\ENTE N \\F6 I");
  EXPECT_EQ(q.row(4).rfind("autor", 0), 0u) << q.screen_text();
  EXPECT_EQ(q.row(5).rfind("tytul", 0), 0u) << q.screen_text();
  EXPECT_EQ(q.row(6).rfind("miejsce", 0), 0u) << q.screen_text();
}

// The unlinking question (Shift+F6 on an emptied index) says its keys and
// that Enter keeps the element in the index, within the 80 columns.
TEST(NuxIndexScreens, TheUnlinkQuestionSaysEnterKeepsTheLink) {
  Sandbox box;
  buildFixture(box);
  const RunResult r = box.run("NUX", {}, kIndexes + "\\F7 \\F2 N T \\F0 \\FS6 " + typed("tytul") + "\\ENTE");
  EXPECT_EQ(r.row(21), "Dla każdego elementu indeksu odpowiedz, czy go usunąć [T/N/Q, Enter = N]") << r.screen_text();
}

class NuxIndexOperation : public ::testing::TestWithParam<OpCase> {};

TEST_P(NuxIndexOperation, KeepsDefinitionsTreesAndLinksInStep) {
  Sandbox box;
  buildFixture(box);
  const State before = readState(box);
  expectAgree(before);
  RunResult r = box.run("NUX", {}, kIndexes + GetParam().keys + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const State after = readState(box);
  expectAgree(after);
  GetParam().check(before, after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NuxIndexOperation,
    ::testing::Values(
        OpCase{"define at the end", "\\FS3 " + typed("miejsce") + "\\ENTE N N N 9 9 \\ENTE \\ENTE ",
               [](const State&, const State& a) {
                 // 99 is taken as 72; Enter at the next name leaves the entry
                 // taken for it free at the end, listed last.
                 ASSERT_EQ(a.ind.count, 5);
                 EXPECT_EQ(entryName(a.ind.e[3]), "miejsce");
                 EXPECT_EQ(a.ind.e[3].keyLen, 72);
                 EXPECT_EQ(a.ind.e[3].order, 64);
                 EXPECT_EQ(a.trees.at("03"), (Tree{72, 'A', 'N', 0}));
                 EXPECT_EQ(a.ind.e[4].keyLen, 0);
                 EXPECT_EQ(a.ind.e[4].order, 64);
               }},
        OpCase{"a name taken", "\\F3 " + typed("autor") + "\\ENTE \\ESC \\ENTE ",
               [](const State& b, const State& a) {
                 EXPECT_EQ(a.ind.count, b.ind.count);
                 EXPECT_EQ(a.trees.size(), b.trees.size());
               }},
        OpCase{"a key length of 0", "\\F3 " + typed("miejsce") + "\\ENTE T N N \\ENTE \\ENTE ",
               [](const State& b, const State& a) {
                 EXPECT_EQ(a.ind.count, b.ind.count);
                 EXPECT_EQ(a.trees.size(), b.trees.size());
               }},
        OpCase{"a composite index", kDefineEdition,
               [](const State&, const State& a) {
                 // Composite: no adjustment question.
                 EXPECT_EQ(a.ind.e[3].flags, kIdxComposite);
                 EXPECT_EQ(a.ind.e[3].keyLen, 40);
               }},
        OpCase{"delete a linked index", "\\F2 T N ",
               [](const State& b, const State& a) {
                 EXPECT_EQ(a.ind.count, b.ind.count);
                 EXPECT_EQ(a.ind.e[1].keyLen, 0);
                 EXPECT_EQ(std::string(a.ind.e[1].symbol, 2), "  ");
                 EXPECT_FALSE(a.trees.count("AU"));
                 EXPECT_EQ(a.str.el[kAuthor].index, 0);
                 EXPECT_EQ(a.str.el[kTitle].index, 2);
               }},
        OpCase{"delete the last entry", "\\F2 T T ",
               [](const State&, const State& a) {
                 // The count drops past every free entry below it.
                 EXPECT_EQ(a.ind.count, 1);
                 EXPECT_EQ(a.trees.size(), 1u);
               }},
        OpCase{"a deleted entry's number again", "\\F2 T N " + kDefinePlace,
               [](const State&, const State& a) {
                 EXPECT_EQ(entryName(a.ind.e[1]), "miejsce");
                 EXPECT_EQ(entrySymbol(a.ind.e[1]), "01");
                 EXPECT_EQ(a.trees.at("01"), (Tree{30, 'A', 'D', 0}));
               }},
        OpCase{"modify with the same answers", "\\F4 N T 3 0 \\ENTE T N N T N ",
               [](const State& b, const State& a) {
                 EXPECT_EQ(a.trees.at("TY"), b.trees.at("TY"));
                 EXPECT_GT(a.trees.at("TY").keys, 0);
                 EXPECT_EQ(a.ind.e[2].flags, b.ind.e[2].flags);
               }},
        OpCase{"modify the length", "\\F4 N T 2 5 \\ENTE T N N T N ",
               [](const State&, const State& a) {
                 EXPECT_EQ(a.ind.e[2].keyLen, 25);
                 EXPECT_EQ(a.trees.at("TY"), (Tree{25, 'A', 'D', 0}));
               }},
        OpCase{"modify a property", "\\F4 N T 3 0 \\ENTE T N N N N N ",
               [](const State&, const State& a) {
                 EXPECT_EQ(a.ind.e[2].flags, 0);
                 EXPECT_EQ(a.trees.at("TY").keys, 0);
               }},
        OpCase{"modify an unlinked index into a composite one", kDefinePlace + "\\F4 N N T T 3 0 \\ENTE T N N N N ",
               [](const State&, const State& a) {
                 // Composite: no adjustment or semicolon question; N to the
                 // concatenation question sets its bit.
                 EXPECT_EQ(a.ind.e[3].flags, kIdxComposite | kIdxSeparator);
               }},
        OpCase{"modify only the kind", kDefinePlace + "\\F4 N N T T 3 0 \\ENTE T N N N T ",
               [](const State&, const State& a) {
                 // Every answer as before, the kind changed: a change.
                 EXPECT_EQ(a.ind.e[3].flags, kIdxComposite);
               }},
        OpCase{"no duplicates: no special characters asked", "\\F4 N T 3 0 \\ENTE N N N N N ",
               [](const State&, const State& a) {
                 EXPECT_EQ(a.ind.e[2].flags, 0);
                 EXPECT_EQ(a.trees.at("TY"), (Tree{30, 'A', 'N', 0}));
               }},
        // Special characters kept: words asked, whole text answered, and
        // nothing more.
        OpCase{"special characters, whole text", "\\F4 N T 3 0 \\ENTE T N T N ",
               [](const State&, const State& a) { EXPECT_EQ(a.ind.e[2].flags, kIdxPunct); }},
        OpCase{"special characters in words", "\\F4 N T 3 0 \\ENTE T N T T ",
               [](const State&, const State& a) {
                 EXPECT_EQ(a.ind.e[2].flags, kIdxPunct | kIdxPerWord);
                 EXPECT_EQ(a.trees.at("TY"), (Tree{30, 'A', 'D', 0}));
               }},
        // autor keeps special characters: asked though values may no longer
        // repeat, and kept (an ISBN index) or dropped as answered.
        OpCase{"no duplicates: special characters kept", "\\F4 T 4 0 \\ENTE N N T N Q ",
               [](const State&, const State& a) {
                 EXPECT_EQ(a.ind.e[1].flags, kIdxPunct);
                 EXPECT_EQ(a.trees.at("AU"), (Tree{40, 'A', 'N', 0}));
               }},
        OpCase{"no duplicates: special characters dropped", "\\F4 T 4 0 \\ENTE N N N N N N Q ",
               [](const State&, const State& a) {
                 EXPECT_EQ(a.ind.e[1].flags, 0);
                 EXPECT_EQ(a.trees.at("AU"), (Tree{40, 'A', 'N', 0}));
               }},
        OpCase{"right adjustment: no special characters asked", "\\F4 N T 3 0 \\ENTE T T N N N ",
               [](const State&, const State& a) { EXPECT_EQ(a.ind.e[2].flags, kIdxRightAlign); }},
        OpCase{"the length only", "\\FS4 N T 2 0 \\ENTE ",
               [](const State& b, const State& a) {
                 EXPECT_EQ(a.ind.e[2].keyLen, 20);
                 EXPECT_EQ(a.ind.e[2].flags, b.ind.e[2].flags);
                 EXPECT_EQ(a.trees.at("TY"), (Tree{20, 'A', 'D', 0}));
               }},
        OpCase{"the same length only", "\\FS4 N T 3 0 \\ENTE ",
               [](const State& b, const State& a) { EXPECT_EQ(a.trees.at("TY"), b.trees.at("TY")); }},
        OpCase{"link a subfield", kDefinePlace + "\\F6 " + typed("miejsce") + "\\ENTE 2 6 0 \\ENTE a \\ENTE \\ENTE \\ENTE \\ENTE ",
               [](const State&, const State& a) { EXPECT_EQ(a.str.el[kPlace].index, 3); }},
        OpCase{"link through the pick-lists",
               kDefinePlace + "\\F6 ? \\ENTE m \\ENTE ? \\ENTE \\ESC ? \\ENTE 2 2 \\ENTE ? \\ENTE b \\ENTE \\ENTE \\ENTE \\ENTE ",
               [](const State&, const State& a) {
                 // "?" at the index name lists the indexes, m picks
                 // miejsce; "?" at the field: Esc leaves the list, then 2 twice picks
                 // 260 (the second name beginning with 2); "?" at the
                 // subfield lists 260's own, b picks 260/b.
                 EXPECT_EQ(a.str.el[kYear].index, 3);
                 EXPECT_EQ(a.str.el[kPlace].index, 0);
               }},
        OpCase{"link a subfield already linked", "\\F6 " + typed("autor") + "\\ENTE 2 4 5 \\ENTE a \\ENTE \\ENTE \\ENTE \\ENTE ",
               [](const State&, const State& a) {
                 EXPECT_EQ(a.str.el[kTitle].index, 2);
                 EXPECT_EQ(a.str.el[kAuthor].index, 1);
               }},
        OpCase{"link a composite group", kDefineEdition + "\\F6 " + typed("wydanie") + "\\ENTE 2 6 0 \\ENTE a \\ENTE b \\ENTE \\ENTE \\ENTE ",
               [](const State&, const State& a) {
                 EXPECT_EQ(a.str.el[kPlaceField].index, 3);
                 EXPECT_EQ(a.str.el[kPlace].composite, 0x01);
                 EXPECT_EQ(a.str.el[kYear].composite, 0x02);
                 EXPECT_EQ(a.str.el[kPlace].index, 0);
               }},
        OpCase{"a second composite group", kDefineEdition + "\\F6 " + typed("wydanie") + "\\ENTE 2 6 0 \\ENTE a \\ENTE \\ENTE * \\ENTE 2 6 0 \\ENTE b \\ENTE \\ENTE \\ENTE ",
               [](const State&, const State& a) {
                 EXPECT_EQ(a.str.el[kPlace].composite, 0x01);
                 EXPECT_EQ(a.str.el[kYear].composite, 0x11);
               }},
        OpCase{"unlink from a filled index", "\\FS6 " + typed("tytul") + "\\ENTE \\ESC \\ENTE ",
               [](const State&, const State& a) { EXPECT_EQ(a.str.el[kTitle].index, 2); }},
        OpCase{"unlink from an emptied index", "\\F7 \\F2 N T \\F0 \\FS6 " + typed("tytul") + "\\ENTE T \\ENTE ",
               [](const State&, const State& a) {
                 EXPECT_EQ(a.str.el[kTitle].index, 0);
                 EXPECT_EQ(a.trees.at("TY").keys, 0);
               }},
        OpCase{"unlink from an emptied index: Enter keeps the link",
               "\\F7 \\F2 N T \\F0 \\FS6 " + typed("tytul") + "\\ENTE \\ENTE \\ENTE ",
               [](const State&, const State& a) { EXPECT_EQ(a.str.el[kTitle].index, 2); }},
        OpCase{"unlink a composite group", kDefineEdition + "\\F6 " + typed("wydanie") + "\\ENTE 2 6 0 \\ENTE a \\ENTE b \\ENTE \\ENTE \\ENTE \\FS6 " + typed("wydanie") + "\\ENTE T \\ENTE ",
               [](const State&, const State& a) {
                 EXPECT_EQ(a.str.el[kPlaceField].index, 0);
                 EXPECT_EQ(a.str.el[kPlace].composite, 0);
                 EXPECT_EQ(a.str.el[kYear].composite, 0);
               }},
        OpCase{"unlink one member of a group", kDefineEdition + "\\F6 " + typed("wydanie") + "\\ENTE 2 6 0 \\ENTE a \\ENTE b \\ENTE \\ENTE \\ENTE \\FS6 " + typed("wydanie") + "\\ENTE \\ESC T N \\ENTE ",
               [](const State&, const State& a) {
                 // The member after it moves down a position.
                 EXPECT_EQ(a.str.el[kPlaceField].index, 3);
                 EXPECT_EQ(a.str.el[kPlace].composite, 0);
                 EXPECT_EQ(a.str.el[kYear].composite, 0x01);
               }},
        OpCase{"empty an index", "\\F7 \\F2 N T \\F0 ",
               [](const State& b, const State& a) {
                 EXPECT_EQ(a.trees.at("TY"), (Tree{30, 'A', 'D', 0}));
                 EXPECT_EQ(a.trees.at("AU"), b.trees.at("AU"));
                 EXPECT_EQ(a.ind.e[2].keyLen, 30);
               }},
        OpCase{"drop a root", "\\F7 \\FA2 T A K T N \\F0 ",
               [](const State&, const State& a) { EXPECT_EQ(a.trees.at("AU").keys, 0); }},
        OpCase{"drop a root refused", "\\F7 \\FA2 t \\FA2 T A N \\F0 ",
               [](const State& b, const State& a) { EXPECT_EQ(a.trees, b.trees); }},
        OpCase{"rename", "\\F1 T " + typed("autorzy") + "\\ENTE N ",
               [](const State&, const State& a) { EXPECT_EQ(entryName(a.ind.e[1]), "autorzy"); }},
        OpCase{"rename backward after F4", "\\F1 \\F5 \\F4 T " + typed("osoby") + "\\ENTE ",
               [](const State&, const State& a) {
                 // After the renaming of entry 1 the walk goes backward
                 // and ends (the keys that follow leave the menus).
                 EXPECT_EQ(entryName(a.ind.e[1]), "osoby");
                 EXPECT_EQ(entryName(a.ind.e[2]), "tytul");
               }},
        OpCase{"rename past a removed entry", "\\F2 T N \\F1 T " + typed("tytuly") + "\\ENTE ",
               [](const State&, const State& a) {
                 EXPECT_EQ(a.ind.e[1].keyLen, 0);
                 EXPECT_EQ(entryName(a.ind.e[2]), "tytuly");
               }},
        OpCase{"rename to a name taken", "\\F1 T " + typed("tytul") + "\\ENTE \\ESC \\F0 ",
               [](const State&, const State& a) { EXPECT_EQ(entryName(a.ind.e[1]), "autor"); }}));

}  // namespace

// ------------------------------------------------ subfield parameters (F3)

namespace {

TEST(NuxSubfieldParameters, RepetitionCountsAndSortedFlags) {
  Sandbox box;
  buildFixture(box, 2);
  // Counts: 100/a 7, 100/d empty answer (0), then F5 to 245: 245/a 99
  // (skipped), F10.  Sorted: 100/a T, 100/d N, Enter over 245/a, T at
  // 245/b, then up arrow back to 245/a and N, F10.
  RunResult r = box.run("NUX", {},
                        kOpen + "\\F3 \\F2 T 7 \\ENTE T \\ENTE \\F5 T 9 9 \\ENTE \\F0 "
                                "\\F3 T N \\ENTE T \\STG N \\F0 \\F0 \\F0 \\ENTE");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const State s = readState(box);
  EXPECT_EQ(s.str.el[kAuthor].repeats, 7);
  EXPECT_EQ(s.str.el[2].repeats, 0);
  EXPECT_EQ(s.str.el[kTitle].repeats, 99);
  EXPECT_EQ(s.str.el[5].repeats, 99);  // as the fixture made it
  EXPECT_TRUE(s.str.el[kAuthor].flags & kElemSorted);
  EXPECT_FALSE(s.str.el[2].flags & kElemSorted);
  EXPECT_FALSE(s.str.el[kTitle].flags & kElemSorted);
  EXPECT_TRUE(s.str.el[5].flags & kElemSorted);
  // Nothing else of the elements changed.
  EXPECT_EQ(s.str.el[kAuthor].index, 1);
  EXPECT_EQ(s.str.el[kTitle].index, 2);
}

// ------------------------------------------------------- display order

// The order bytes of entries 1..count-1 after the moves (typed as pairs
// "a b" of display numbers), for three indexes A, B, C.
struct OrderCase {
  const char* what;
  std::string moves;
  std::vector<int> order;  // of entries 1, 2, 3
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }

class NuxDisplayOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NuxDisplayOrder, NumbersTheEntriesAndMovesThem) {
  Sandbox box;
  buildFixture(box, 2);
  RunResult r = box.run("NUX", {}, kIndexes + kDefinePlace + "\\FS8 \\F8 " + GetParam().moves + "\\ENTE " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const State s = readState(box);
  ASSERT_EQ(s.ind.count, 4);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.ind.e[k].order, GetParam().order[k - 1]) << "entry " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, NuxDisplayOrder,
    ::testing::Values(OrderCase{"none", "", {1, 2, 3}},
                      OrderCase{"3 behind 1", "3 \\ENTE 1 \\ENTE ", {1, 3, 2}},
                      OrderCase{"1 behind 3", "1 \\ENTE 3 \\ENTE ", {3, 1, 2}},
                      OrderCase{"2 behind itself", "2 \\ENTE 2 \\ENTE ", {1, 2, 3}},
                      OrderCase{"a number past the count", "4 \\ENTE 1 \\ENTE ", {1, 2, 3}},
                      OrderCase{"behind 0", "3 \\ENTE 0 \\ENTE ", {1, 2, 3}},
                      OrderCase{"the second question left", "3 \\ENTE \\ENTE ", {1, 2, 3}},
                      OrderCase{"two moves", "3 \\ENTE 1 \\ENTE 1 \\ENTE 3 \\ENTE ", {3, 2, 1}}));

// Shift+F8 sets every order byte to 0; an index defined with Shift+F3
// afterwards is listed last (64).
TEST(NuxDisplayOrder, CancelledThenOneDefinedAtTheEnd) {
  Sandbox box;
  buildFixture(box, 2);
  RunResult r = box.run("NUX", {},
                        kIndexes + "\\F8 2 \\ENTE 1 \\ENTE \\ENTE \\FS8 \\FS3 " + typed("miejsce") +
                            "\\ENTE T N N 3 0 \\ENTE " + typed("rok") + "\\ENTE T N N 4 \\ENTE \\ENTE " +
                            kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const State s = readState(box);
  expectAgree(s);
  EXPECT_EQ(s.ind.e[1].order, 0);
  EXPECT_EQ(s.ind.e[2].order, 0);
  EXPECT_EQ(entryName(s.ind.e[3]), "miejsce");
  EXPECT_EQ(s.ind.e[3].order, 64);
  EXPECT_EQ(entryName(s.ind.e[4]), "rok");
  EXPECT_EQ(s.ind.e[4].order, 64);
}

// ------------------------------------------------------------ filling

// F7 F4 fills the chosen index from the documents: afterwards the index
// holds exactly the keys rebuilt from them; QEL's index chooser shows them.
TEST(NuxFilling, FillsALinkedIndexAsTheDocumentsGiveIt) {
  Sandbox box;
  buildFixture(box);
  const std::string link = kDefinePlace + "\\F6 " + typed("miejsce") + "\\ENTE 2 6 0 \\ENTE a \\ENTE \\ENTE \\ENTE ";
  // Filling: autor N, tytul N, miejsce T; errors on the screen; from 1.
  RunResult r = box.run("NUX", {}, kIndexes + link + "\\F7 \\F4 N N T E 1 \\ENTE \\ESC \\F0 " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const State s = readState(box);
  expectAgree(s);
  EXPECT_EQ(s.trees.at("03").keys, 12);
  qeltest::inDir(box, [&] {
    batchtest::expectAudit("kat", "scratch", true);
    return 0;
  });
  EXPECT_FALSE(box.exists("TMP/kat.tmp")) << "the lock stays after the run";
  // The new index comes after those in order in the chooser (the third),
  // its keys beside it.
  RunResult qel = box.run("QEL", {}, "kat \\ENTE N \\F7 \\STD \\STD");
  EXPECT_TRUE(qel.screen_contains("miejsce")) << qel.screen_text();
  EXPECT_TRUE(qel.screen_contains("WARSZAWA")) << qel.screen_text();
}

// Filling and emptying hold the database lock while they run.
TEST(NuxFilling, FillingAndEmptyingHoldTheDatabaseLock) {
  for (const std::string& keys : {std::string("\\F7 \\F4 N T E \\<pause>"), std::string("\\F7 \\F2 \\<pause>"),
                                 std::string("\\F4 \\<pause>")}) {
    Sandbox box;
    buildFixture(box);
    RunOptions o;
    o.signal_at_pause = SIGKILL;
    RunResult r = box.run("NUX", {}, kIndexes + keys, o);
    ASSERT_TRUE(r.signal_sent) << keys << "\n" << r.screen_text();
    EXPECT_TRUE(box.exists("TMP/kat.tmp")) << keys << ": no lock file";
  }
}

}  // namespace

// ------------------------------------------------- the consistency check

namespace {

// The check of tytul (F7 F8, autor passed over) stopped after `escapes`
// messages: the screen of the message shown then.
const std::string kCheckTitle = "\\F7 \\F8 N T ";

std::vector<uint8_t> coded(const std::string& ascii, int length) {
  std::vector<uint8_t> k(static_cast<size_t>(length), 0);
  for (size_t i = 0; i < ascii.size() && i < k.size(); ++i) {
    const char c = ascii[i];
    k[i] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? 2 * c - 128 : c >= '0' && c <= '9' ? c + 16 : 0);
  }
  return k;
}

// Whether the sandbox holds the file, whatever the case of its name (the
// block files name theirs in capitals).
bool has(const Sandbox& box, const std::string& name) {
  const auto f = qeltest::filesLower(box);
  return std::find(f.begin(), f.end(), name) != f.end();
}

// Removes the first key of tytul and adds an extra one ("ZZZ") for the
// document `extraDoc`; the removed key's document.
int32_t seedDifferences(const Sandbox& box, int32_t extraDoc) {
  return qeltest::inDir(box, [&] {
    EXPECT_EQ(qelfix::open("kat", 'w'), 0);
    uint8_t key[kMaxKey] = {};
    int32_t ref = 0;
    EXPECT_EQ(GETKEY(id[0][1], "TY", key, &ref, 'A', nullptr, 0, nullptr), 0);
    EXPECT_EQ(DELKEY(id[0][1], "TY", key, ref), 0);
    const std::vector<uint8_t> extra = coded("ZZZ", 30);
    EXPECT_EQ(ADDKEY(id[0][1], "TY", extra.data(), extraDoc, nullptr), 0);
    qelfix::close();
    return ref;
  });
}

TEST(NuxCheck, ACleanIndexReportsNothing) {
  Sandbox box;
  buildFixture(box);
  RunResult r = box.run("NUX", {}, kIndexes + kCheckTitle);
  EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains("Koniec sprawdzania indeksu")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Faza 2")) << r.screen_text();
  // Nothing left for phase 3.
  EXPECT_FALSE(r.screen_contains("Faza 3")) << r.screen_text();
  RunResult done = box.run("NUX", {}, kIndexes + kCheckTitle + "\\ESC \\F0 " + kLeave);
  EXPECT_EQ(done.exit_code, 0) << done.screen_text();
  EXPECT_FALSE(has(box, "qel1.rob"));
  EXPECT_FALSE(has(box, "qel2.rob"));
}

// One key removed and one added: each reported once, in its phase, and the
// check then ends.  A message waits for Esc; the screen of a run whose keys
// end at a message shows that message.  The first message is 1015 for the
// added key; after two Escs the end message 1070 stands, so exactly one
// more message came between, and phase 3 had shown the removed key.
TEST(NuxCheck, EachSeededDifferenceIsReportedOnce) {
  Sandbox box;
  buildFixture(box);
  const int32_t removedDoc = seedDifferences(box, 9);
  RunResult end = box.run("NUX", {}, kIndexes + kCheckTitle + "\\ESC \\ESC ");
  EXPECT_EQ(end.exit_code, qeltest::kKeysUsedUp);
  EXPECT_TRUE(end.screen_contains("Koniec sprawdzania indeksu")) << end.screen_text();
  EXPECT_TRUE(end.screen_contains("Faza 3")) << end.screen_text();
  // The removed key is the lowest one: NUMER of the first document.
  EXPECT_EQ(end.row(17), "     NUMER") << end.screen_text();
  EXPECT_NE(end.row(16).find(std::to_string(removedDoc)), std::string::npos) << end.row(16);
  // (A run stopped inside the check leaves its work files: it goes last.)
  RunResult first = box.run("NUX", {}, kIndexes + kCheckTitle);
  EXPECT_EQ(first.exit_code, qeltest::kKeysUsedUp);
  EXPECT_TRUE(first.screen_contains("Brak w/wym wartości w dokumencie")) << first.screen_text();
  EXPECT_NE(first.row(24).find(" 9 "), std::string::npos) << first.row(24);
  EXPECT_EQ(first.row(13), "     ZZZ");
  EXPECT_FALSE(first.screen_contains("Faza 3")) << first.screen_text();
}

// A document of 125 title words: message 1030 in phase 1; the five words
// beyond the first 120 are not collected, and phase 2 reports each (they
// are the highest keys: W121 .. W125) before the end message.
TEST(NuxCheck, ADocumentOfTooManyValues) {
  Sandbox box;
  std::string words;
  for (int w = 1; w <= 125; ++w) {
    char b[8];
    std::snprintf(b, sizeof b, " w%03d", w);
    words += b;
  }
  buildFixture(box, 0, fixtureText(0) + "doc\n100 $a Autor\n245 $a" + words + "\n");
  auto dropLeftovers = [&box] {
    for (const char* f : {"qel1.rob", "qel2.rob"}) std::remove(box.path(qeltest::actual(box, f)).c_str());
  };
  struct Step {
    std::string escapes, message, row13;
  };
  for (const Step& s : {Step{"", "za dużo wartości", ""}, Step{"\\ESC \\ESC \\ESC ", "Brak w/wym wartości w dokumencie", "W123"},
                        Step{"\\ESC \\ESC \\ESC \\ESC \\ESC ", "Brak w/wym wartości w dokumencie", "W125"},
                        Step{"\\ESC \\ESC \\ESC \\ESC \\ESC \\ESC ", "Koniec sprawdzania indeksu", ""}}) {
    RunResult r = box.run("NUX", {}, kIndexes + kCheckTitle + s.escapes);
    dropLeftovers();
    EXPECT_TRUE(r.screen_contains(s.message)) << s.escapes << "\n" << r.screen_text();
    if (!s.row13.empty()) {
      EXPECT_EQ(r.row(13), "     " + s.row13) << s.escapes;
    }
  }
}

TEST(NuxCheck, AnIndexNoElementFeedsIsPassedOver) {
  Sandbox box;
  buildFixture(box);
  RunResult r = box.run("NUX", {}, kIndexes + kDefinePlace + "\\F7 \\F8 N N T ");
  EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp);
  EXPECT_FALSE(r.screen_contains("Faza 1")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("WYPEŁNIANIE INDEKSÓW, USUWANIE ZAWARTOŚCI")) << r.screen_text();
}

// The work files of a check that runs in the same directory (held open by
// it) are neither used nor removed: the second check is refused.  Files
// nobody holds are a stopped check's leftovers: refused once and removed,
// so the next check runs.
TEST(NuxCheck, WorkFilesOfAnotherCheckAreLeftAlone) {
  Sandbox box;
  buildFixture(box);
  int32_t h1 = 0, h2 = 0;
  qeltest::inDir(box, [&] {
    int32_t len = 0;
    EXPECT_EQ(MAKEF("qel1.rob", 30), 0);
    EXPECT_EQ(OPENF("qel1.rob", 'W', &h1, &len), 0);
    EXPECT_EQ(MAKEX("qel2.rob", 2048), 0);
    EXPECT_EQ(OPENX("qel2.rob", 'W', &h2), 0);
    return 0;
  });
  RunResult r = box.run("NUX", {}, kIndexes + kCheckTitle);
  EXPECT_TRUE(r.screen_contains("Nie można otworzyć zbioru roboczego")) << r.screen_text();
  RunResult after = box.run("NUX", {}, kIndexes + kCheckTitle + "\\ESC \\F0 " + kLeave);
  EXPECT_EQ(after.exit_code, 0) << after.screen_text();
  EXPECT_TRUE(has(box, "qel1.rob"));
  EXPECT_TRUE(has(box, "qel2.rob"));
  CLOSEF(h1);
  CLOSEX(h2);

  RunResult left = box.run("NUX", {}, kIndexes + kCheckTitle + "\\ESC \\F0 " + kLeave);
  EXPECT_TRUE(left.exit_code == 0) << left.screen_text();
  EXPECT_FALSE(has(box, "qel1.rob"));
  EXPECT_FALSE(has(box, "qel2.rob"));
  RunResult next = box.run("NUX", {}, kIndexes + kCheckTitle);
  EXPECT_TRUE(next.screen_contains("Koniec sprawdzania indeksu")) << next.screen_text();
}

}  // namespace

// ------------------------------------------------- the duplicate index

namespace {

// Titles and years: four groups of three documents with the same title
// and year, and two documents alone.
struct DupDoc {
  std::string title, year;
};
std::vector<DupDoc> dupDocs() {
  static const char* const kTitles[4] = {"Pan Tadeusz", "Lalka", "Potop", "Quo vadis"};
  std::vector<DupDoc> d;
  for (int i = 0; i < 12; ++i) d.push_back({kTitles[i % 4], i % 2 ? "1991" : "1990"});
  d.push_back({"Faraon", "1995"});
  d.push_back({"Lalka", "1993"});
  return d;
}

std::string dupFixture() {
  std::string t =
      "index AU autor 40 flags 02\n"
      "index TY tytul 30 flags 08\n"
      "field 100\nsub a index AU\nsub d\n"
      "field 245\nsub a index TY\nsub b\n"
      "field 260\nsub a\nsub b\n"
      "field 020\nsub a\n";
  for (const DupDoc& d : dupDocs())
    t += "doc\n100 $a Autor\n245 $a " + d.title + "\n260 $a Warszawa $b " + d.year + "\n";
  return t;
}

// The key codes of a text as an index key codes it: letters by their
// capital (A 2 .. Z 52), digits 64-73, anything else one 0 between words.
std::string codes(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (c >= 'A' && c <= 'Z') out += static_cast<char>(2 * c - 128);
    else if (c >= '0' && c <= '9') out += static_cast<char>(c + 16);
    else if (!out.empty() && out.back() != 0) out += '\0';
  }
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}
// At most n code bytes, no 0 at the end.
std::string cut(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  while (!s.empty() && s.back() == 0) s.pop_back();
  return s;
}

// The duplicate key of a document for the definition 245/a 5 characters,
// 260/b 0: pass 1 the first codes of texts with N > 0, pass 2 the digits
// of every text, pass 3 the codes of the last N characters of texts longer
// than N; a 0 after each contribution; 72 bytes.
std::string dupKey(const DupDoc& d) {
  std::string k;
  auto add = [&k](const std::string& part) {
    k += part;
    if (!k.empty() && k.back() != 0) k += '\0';
  };
  add(cut(codes(d.title), 5));
  add("");
  std::string digits;
  for (char c : d.title) if (c >= '0' && c <= '9') digits += static_cast<char>(c + 16);
  add(digits);
  digits.clear();
  for (char c : d.year) if (c >= '0' && c <= '9') digits += static_cast<char>(c + 16);
  add(digits);
  if (d.title.size() > 5) add(cut(codes(d.title.substr(d.title.size() - 5)), 5));
  k.resize(72, '\0');
  return k;
}

// The decoded text of a key, trailing blanks dropped.
std::string decodedKey(const std::string& key) {
  std::string t;
  for (const char ch : key) {
    const int c = static_cast<uint8_t>(ch);
    t += c == 0 ? ' ' : c <= 52 ? static_cast<char>(c / 2 + 64) : static_cast<char>(c - 16);
  }
  while (t.size() > 1 && t.back() == ' ') t.pop_back();
  return t;
}

struct DupEntry {
  std::string key;
  int32_t doc;
  bool operator<(const DupEntry& o) const { return key != o.key ? key < o.key : doc < o.doc; }
  bool operator==(const DupEntry&) const = default;
};

// Builds the fixture; the entries of every document, and of the groups.
std::vector<int32_t> g_dupNumbers;
void buildDup(Sandbox& box) {
  buildFixture(box, 0, dupFixture());
  qeltest::inDir(box, [&] {
    qelfix::buffers();
    g_dupNumbers = qelfix::built();
    return 0;
  });
}
std::vector<DupEntry> modelEntries(bool groupsOnly) {
  const std::vector<DupDoc> docs = dupDocs();
  std::map<std::string, int> count;
  for (const DupDoc& d : docs) ++count[dupKey(d)];
  std::vector<DupEntry> out;
  for (size_t i = 0; i < docs.size(); ++i)
    if (!groupsOnly || count[dupKey(docs[i])] > 1) out.push_back({dupKey(docs[i]), g_dupNumbers[i]});
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<DupEntry> ssEntries(const Sandbox& box) {
  return qeltest::inDir(box, [&] {
    std::vector<DupEntry> out;
    if (qelfix::open("kat", 'r') != 0) return out;
    uint8_t key[kMaxKey] = {};
    int32_t ref = 0;
    for (char mode = 'A'; GETKEY(id[0][1], "ss", key, &ref, mode, nullptr, 0, nullptr) == 0; mode = 'N')
      out.push_back({std::string(reinterpret_cast<char*>(key), 72), ref});
    qelfix::close();
    return out;
  });
}

const std::string kDefineDup = "\\F9 \\F3 2 4 5 \\ENTE a \\ENTE 5 \\ENTE 2 6 0 \\ENTE b \\ENTE 0 \\ENTE \\ENTE \\ESC ";
// From the duplicate menu back to the index menu, then out.
const std::string kDupLeave = "\\F0 " + kLeave;

TEST(NuxDuplicates, DefinedAndFilledAsTheKeyRuleSays) {
  Sandbox box;
  buildDup(box);
  ASSERT_EQ(g_dupNumbers.size(), 14u);
  RunResult r = box.run("NUX", {}, kIndexes + kDefineDup + "\\F7 N 1 \\ENTE \\ESC " + kDupLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const State s = readState(box);
  expectAgree(s);
  ASSERT_NE(s.dupRec, 0);
  EXPECT_EQ(s.trees.at("SS"), (Tree{72, 'A', 'D', 14}));
  qeltest::inDir(box, [&] {
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    EXPECT_EQ(CZYTdup(0), 0);
    EXPECT_EQ(IOPIdup.count, 2);
    EXPECT_EQ(IOPIdup.items[0].element, kTitle);
    EXPECT_EQ(IOPIdup.items[0].chars, 5);
    EXPECT_EQ(IOPIdup.items[1].element, kYear);
    EXPECT_EQ(IOPIdup.items[1].chars, 0);
    qelfix::close();
    return 0;
  });
  EXPECT_EQ(ssEntries(box), modelEntries(false));
  // The whole pass ends on the last document, which the log names.
  const std::string log = box.read("qel.log");
  EXPECT_NE(log.find("Ostatni opracowany dokument: " + std::to_string(g_dupNumbers.back()) + "\r\n"),
            std::string::npos)
      << log;
}

TEST(NuxDuplicates, SinglesRemovedAndTheGroupsListed) {
  Sandbox box;
  buildDup(box);
  RunResult r = box.run("NUX", {},
                        kIndexes + kDefineDup + "\\FS7 N 1 \\ENTE \\ESC \\F9 T " + typed("lista") + "\\ENTE " + kDupLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<DupEntry> groups = modelEntries(true);
  ASSERT_EQ(groups.size(), 12u);
  EXPECT_EQ(ssEntries(box), groups);
  // The list: the database's name, then the numbers in key order, nine to
  // a line, ", " between, two line ends after the last.
  std::string want = "kat\n";
  for (size_t i = 0; i < groups.size(); ++i) want += std::to_string(groups[i].doc) + ((i + 1) % 9 == 0 ? "\n" : ", ");
  want += "\n\n";
  EXPECT_EQ(box.read(qeltest::actual(box, "lista.zaz")), want);
}

// A list that cannot be written whole, on a disk left full once the index
// was filled (the file is made, its write fails), or whose close fails
// after the write went through: said with message 0105 or 0660, no list
// file is left behind, and NUX ends with 5.
TEST(NuxDuplicates, AListThatCannotBeWrittenIsSaidAndNotLeft) {
  struct Case {
    const char* what;
    bool fullDisk;  // else the close fails
    const char* message;
  };
  for (const Case& c : {Case{"a full disk", true, "Brak pamięci dyskowej"},
                        Case{"a failed close", false, "Wystąpił błąd wejścia - wyjścia"}}) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    std::unique_ptr<qeltest::SmallDisk> disk;
    if (c.fullDisk) {
      disk = std::make_unique<qeltest::SmallDisk>(box.dir(), 4 << 20);
      if (!disk->ok()) GTEST_SKIP() << disk->why();
    }
    buildDup(box);
    ASSERT_EQ(box.run("NUX", {}, kIndexes + kDefineDup + "\\FS7 N 1 \\ENTE \\ESC " + kDupLeave).exit_code, 0);
    RunOptions o;
    if (c.fullDisk) ASSERT_TRUE(disk->leaveFree(0));
    else o.close_fault = "lista.zaz:" + std::to_string(EIO);
    const std::string list = kIndexes + "\\F9 \\F9 T " + typed("lista") + "\\ENTE";
    RunResult r = box.run("NUX", {}, list + " \\ESC " + kDupLeave, o);
    EXPECT_EQ(r.exit_code, 5) << r.screen_text();
    EXPECT_FALSE(box.exists(qeltest::actual(box, "lista.zaz")));
    // The message, where the run above passed it with Esc.
    r = box.run("NUX", {}, list, o);
    EXPECT_EQ(r.row(24).rfind(c.message, 0), 0u) << r.screen_text();
  }
}

// The keys written back into the documents as 100/a, an element that feeds
// the index autor: the documents' keys follow (the audit passes) and each
// document of a group holds its key's text.
TEST(NuxDuplicates, KeysWrittenBackKeepTheIndexesInStep) {
  Sandbox box;
  buildDup(box);
  RunResult r = box.run("NUX", {},
                        kIndexes + kDefineDup + "\\FS7 N 1 \\ENTE \\ESC \\FS9 1 0 0 \\ENTE a \\ENTE \\ESC " + kDupLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  qeltest::inDir(box, [&] {
    batchtest::expectAudit("kat", "scratch", true);
    return 0;
  });
  const std::vector<DupEntry> groups = modelEntries(true);
  qeltest::inDir(box, [&] {
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    for (const DupEntry& g : groups) {
      if (CZYTbaz(0, g.doc) != 0) {
        ADD_FAILURE() << "document " << g.doc << " unreadable";
        continue;
      }
      std::vector<std::string> authors;
      for (int i = 0; i < OPIdok1.h.count; ++i) {
        if (OPIdok1.e[i].element != kAuthor) continue;
        const char* t = reinterpret_cast<const char*>(BUFOR1 + OPIdok1.e[i].position);
        authors.emplace_back(t, std::strchr(t, '\xFD') - t);
      }
      EXPECT_EQ(authors, (std::vector<std::string>{"Autor", decodedKey(g.key)})) << g.doc;
    }
    qelfix::close();
    return 0;
  });
}

}  // namespace

namespace {

// Defining with no subfield creates nothing; emptying keeps the index
// defined and empty; deleting removes the tree and the definition.
TEST(NuxDuplicates, DefineNothingEmptyAndDelete) {
  struct Case {
    const char* what;
    std::string keys;  // from the index menu
    bool defined;
    int32_t keysLeft;  // in "ss" when defined
  };
  const std::string fill = "\\F7 N 1 \\ENTE \\ESC ";
  for (const Case& c : {Case{"nothing defined", "\\F9 \\F3 \\ENTE ", false, 0},
                        Case{"emptied", kDefineDup + fill + "\\FS2 T \\ESC ", true, 0},
                        Case{"deleted", kDefineDup + fill + "\\F2 T \\ESC ", false, 0},
                        Case{"deletion not confirmed", kDefineDup + fill + "\\F2 t ", true, 14}}) {
    Sandbox box;
    buildDup(box);
    RunResult r = box.run("NUX", {}, kIndexes + c.keys + kDupLeave);
    ASSERT_EQ(r.exit_code, 0) << c.what << "\n" << r.screen_text();
    const State s = readState(box);
    expectAgree(s);
    EXPECT_EQ(s.dupRec != 0, c.defined) << c.what;
    EXPECT_EQ(s.trees.count("SS") == 1, c.defined) << c.what;
    if (c.defined && s.trees.count("SS")) {
      EXPECT_EQ(s.trees.at("SS").keys, c.keysLeft) << c.what;
    }
  }
}

}  // namespace

namespace {

// The duplicate index's filling and its write-back hold the database lock
// while they run.
TEST(NuxDuplicates, FillingAndWritingBackHoldTheDatabaseLock) {
  for (const std::string& keys : {kDefineDup + "\\F7 N \\<pause>",
                                  kDefineDup + "\\F7 N 1 \\ENTE \\ESC \\FS9 1 0 0 \\ENTE a \\ENTE \\<pause>"}) {
    Sandbox box;
    buildDup(box);
    RunOptions o;
    o.signal_at_pause = SIGKILL;
    RunResult r = box.run("NUX", {}, kIndexes + keys, o);
    ASSERT_TRUE(r.signal_sent) << keys << "\n" << r.screen_text();
    EXPECT_TRUE(box.exists("TMP/kat.tmp")) << keys << ": no lock file";
  }
}

}  // namespace

}  // namespace nux_index_e2e_test
