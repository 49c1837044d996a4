// NUX end to end: the index screens (F4 of the main menu) and the subfield
// parameters (F3).  After each operation the index table, the structure's
// index bytes and the index file's directory must agree: every entry in use
// has its tree (symbol, key length, type "a "), no tree lacks its entry,
// and every element's link names an entry in use of the right kind.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "tests/batch/audit.h"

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

// The entry of the named index; -1 none.
int entryNamed(const State& s, const std::string& name) {
  for (int k = 1; k < s.ind.count; ++k)
    if (s.ind.e[k].keyLen != 0 && entryName(s.ind.e[k]) == name) return k;
  return -1;
}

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
  EXPECT_EQ(e.order, 0);
  EXPECT_EQ(s.trees.at("03"), (Tree{30, 'A', 'D', 0}));
}

}  // namespace
