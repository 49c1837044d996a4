// QEL's authority look-ups in-process: the documents of one heading
// gathered in the record buffer, and the references chosen from an
// authority document by the authority-relation table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/MENU.h"
#include "document/BUFOR.h"
#include "programs/qel/PIN.h"
#include "programs/qelshell/REFS.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/IND.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "support/fixture.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace pin_test {

namespace {

// Elements: 0 100, 1 100/a (indexed), 2 500, 3 500/a, 4 500/b.
const char* const kStructure =
    "index HA haslo 30\n"
    "field 100\n"
    "sub a index HA\n"
    "field 500\n"
    "sub a\n"
    "sub b\n";

constexpr int kField500 = 2;
constexpr int k500a = 3;
constexpr int k500b = 4;
constexpr int kAuxSlot = 2;

// The texts of the record buffer's entries, in entry order.
std::vector<std::string> texts() {
  std::vector<std::string> out;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    std::string s;
    for (int p = OPIdok1.e[i].position; p < BUFmy1 && BUFOR1[p] != kTextEnd; ++p) s += static_cast<char>(BUFOR1[p]);
    out.push_back(s);
  }
  return out;
}

class Authority : public ::testing::Test {
 protected:
  void open(const std::string& docs) {
    ASSERT_EQ(qelfix::build("wzo", std::string(kStructure) + docs), "");
    ASSERT_EQ(qelfix::open("wzo", 'r'), 0);
    opened_ = true;
    nrind = -1;
    for (int p = 0; p < OPIindI.count; ++p)
      if (std::memcmp(OPIind.e[OPIindI.index[p]].symbol, "HA", 2) == 0) nrind = p;
    ASSERT_GE(nrind, 0);
  }
  // The first document of the heading index read, as a look-up reads it.
  void readFirst() {
    std::memset(IND0.key, 0, sizeof IND0.key);
    IND0.reference = 0;
    ASSERT_EQ(KLUdaj('A'), 0);
    ASSERT_EQ(CZYTbaz(0, IND0.reference), 0);
  }
  void TearDown() override {
    if (opened_) qelfix::close();
    qeltest::drop_script();
  }

  qeltest::ScratchDir dir_;
  qeltest::SavedGlobals saved_{nrind, IND0, CZYss2, TabKhw0, TabKhw1, TabKhw2, TabKhw4, TabKhw5, vvv1, OPIindI, llind};
  bool opened_ = false;
};

std::string doc(const std::string& heading, const std::string& ref) {
  return "doc\n100 $a " + heading + "\n500 $a " + ref + "\n";
}

// The export of duplicate groups, piece by piece, on documents of the
// structure above: reading a group's copy, sorting a field's occurrences,
// writing one occurrence and the merged record.
class DuplicateExport : public Authority {
 protected:
  // A group document from "element:text" pairs.
  static GroupDoc group(const std::vector<std::pair<int, std::string>>& entries) {
    GroupDoc d;
    for (const auto& [e, t] : entries) {
      d.entries.emplace_back(e, static_cast<int32_t>(d.text.size()));
      d.text.insert(d.text.end(), t.begin(), t.end());
      d.text.push_back(kTextEnd);
    }
    return d;
  }
};

TEST_F(DuplicateExport, AGroupsCopyIsTheStoredDocument) {
  open(doc("Nowak", "alfa"));
  const std::vector<int32_t> num = qelfix::built();
  GroupDoc d = group({{0, "stale"}});
  OPRBUFi5c(num[0], d);
  ASSERT_EQ(d.entries.size(), 4u);
  EXPECT_EQ(d.entries[1].first, 1);
  EXPECT_EQ(d.entries[3].first, k500a);
  // A document that cannot be read counts as empty.
  OPRBUFi5c(num[0] + 1000, d);
  EXPECT_TRUE(d.entries.empty());
  EXPECT_TRUE(d.text.empty());
}

TEST_F(DuplicateExport, OccurrencesOfAFieldSorted) {
  open(doc("Nowak", "alfa"));
  const std::vector<GroupDoc> docs = {
      group({{kField500, ""}, {k500b, "q"}, {kField500, ""}, {k500a, "beta"}}),
      group({{kField500, ""}, {k500a, "alfa"}, {kField500, ""}, {k500a, "beta"}, {kField500, ""}}),
  };
  struct Case {
    const char* name;
    std::vector<Occurrence> in;
    std::vector<std::pair<int, int>> out;  // (doc, first) in turn
  } cases[] = {
      {"by the subfield's element first", {{0, 0, 2}, {0, 2, 2}}, {{0, 2}, {0, 0}}},
      {"then by the text", {{0, 2, 2}, {1, 0, 2}}, {{1, 0}, {0, 2}}},
      {"equal texts keep their order", {{1, 2, 2}, {0, 2, 2}}, {{1, 2}, {0, 2}}},
      {"an occurrence without subfields first", {{1, 0, 2}, {1, 4, 1}}, {{1, 4}, {1, 0}}},
      {"several", {{0, 0, 2}, {0, 2, 2}, {1, 0, 2}, {1, 2, 2}}, {{1, 0}, {0, 2}, {1, 2}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Occurrence> occ = c.in;
    OPRBUFi5h(docs, occ);
    std::vector<std::pair<int, int>> got;
    for (const Occurrence& o : occ) got.emplace_back(o.doc, o.first);
    EXPECT_EQ(got, c.out);
    // The same order as exchanging out-of-order neighbours, from the first
    // again after each exchange, until none is left.
    std::vector<Occurrence> swapped = c.in;
    for (size_t k = 1; k < swapped.size();) {
      std::vector<Occurrence> pair = {swapped[k], swapped[k - 1]};
      std::vector<Occurrence> two = {swapped[k - 1], swapped[k]};
      OPRBUFi5h(docs, two);
      if (two[0].doc == pair[0].doc && two[0].first == pair[0].first) {
        OPRBUFi5j(swapped, k);
        k = 1;
      } else {
        ++k;
      }
    }
    std::vector<std::pair<int, int>> byExchange;
    for (const Occurrence& o : swapped) byExchange.emplace_back(o.doc, o.first);
    EXPECT_EQ(byExchange, c.out);
  }
  std::vector<Occurrence> two = {{0, 0, 2}, {1, 0, 2}};
  OPRBUFi5j(two, 1);
  EXPECT_EQ(two[0].doc, 1);
  OPRBUFi5j(two, 2);  // no neighbour: nothing
  EXPECT_EQ(two[0].doc, 1);
}

TEST_F(DuplicateExport, TheMergedRecord) {
  open(doc("Nowak", "alfa"));
  const std::vector<GroupDoc> docs = {
      group({{0, ""}, {1, "Nowak"}, {kField500, ""}, {k500a, "beta"}}),
      group({{0, ""}, {1, "Nowak"}, {kField500, ""}, {k500a, "alfa 5%"}, {k500b, "x"}}),
  };
  MarcText m;
  OPRBUFi5k(m, docs, Occurrence{1, 2, 3});
  EXPECT_EQ(m.text(), "\n500  %aalfa 5~R %bx");
  // Fields in structure order, occurrences sorted, the repeated 100 once.
  EXPECT_EQ(OPRBUFi5d(docs, 2, 7), "\n\nXXX  %x7\n100  %aNowak\n500  %aalfa 5~R %bx\n500  %abeta");
  EXPECT_EQ(OPRBUFi5d(docs, 1, 1), "\n\nXXX  %x1\n100  %aNowak\n500  %abeta");
}

TEST_F(Authority, DocumentsOfOneHeadingAreGatheredNewestFirst) {
  open(doc("Nowak Ewa", "one") + doc("Nowak Ewa", "two") + doc("Nowak Ewa", "three"));
  readFirst();
  OPRBsynX3(0);
  // A field's entry points at its first subfield's text.
  const std::vector<std::string> want = {"Nowak Ewa", "Nowak Ewa", "three", "three", "Nowak Ewa", "Nowak Ewa",
                                         "two",       "two",       "Nowak Ewa", "Nowak Ewa", "one", "one"};
  EXPECT_EQ(texts(), want);
}

// The documents gathered so far stay whole when the next one does not fit
// beside them: the look-up goes on with them after message 1275.
TEST_F(Authority, AnOverflowKeepsTheDocumentsGatheredBefore) {
  const std::string big(30000, 'x');
  open(doc("Nowak Ewa", "one " + big) + doc("Nowak Ewa", "two " + big) + doc("Nowak Ewa", "three " + big));
  readFirst();
  BLAtek[0] = 0;
  qeltest::feed_keys("\\ESC");
  OPRBsynX3(0);
  EXPECT_EQ(qeltest::last_message(), 1275);
  const std::vector<std::string> got = texts();
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[0], "Nowak Ewa");
  EXPECT_TRUE(got[3] == "two " + big) << got[3].substr(0, 20);
  EXPECT_EQ(got[4], "Nowak Ewa");
  EXPECT_TRUE(got[7] == "one " + big) << got[7].substr(0, 20);
}

// Relation rows that repeat an element make joined texts longer than the
// document: what does not fit in the record buffer is left out after
// message 1275, nothing is written past it.
TEST_F(Authority, ReferencesThatDoNotFitAreLeftOut) {
  open("doc\n100 $a Nowak Ewa\n500 $a " + std::string(7000, 'y') + "\n");
  readFirst();
  OPIstr.el[k500a].rowMask = static_cast<uint8_t>(OPIstr.el[k500a].rowMask | (1 << kAuxSlot));
  OPIstr.el[kField500].rowMask = static_cast<uint8_t>(OPIstr.el[kField500].rowMask & ~(1 << kAuxSlot));
  TabKhw0 = 50;
  for (int r = 0; r < 50; ++r) {
    TabKhw1[r] = static_cast<int16_t>(r == 0 ? kField500 : k500a);
    TabKhw4[r] = 0;
    TabKhw5[r] = static_cast<uint8_t>(0x03 | (1 << (kAuxSlot + 1)));
  }
  nrind = 0;
  BLAtek[0] = 0;
  qeltest::feed_keys("\\ESC");
  EXPECT_EQ(OPRBsynX2(kAuxSlot, 0, 0), 0);
  EXPECT_EQ(qeltest::last_message(), 1275);
  EXPECT_EQ(OPIdok1.h.count, 0);
}

struct RefCase {
  const char* what;
  std::vector<int> rows;  // elements of the relation rows, in order
  std::vector<std::string> refs;
  uint16_t positions = 0;  // the rows' position mask (0: every position)
  int from = 0;            // the list position the look-up starts from
};

class References : public Authority, public ::testing::WithParamInterface<RefCase> {};

// A reference field that is not valid for the slot gives its subfields'
// texts joined by "-", in the order of the rows after its own when those
// name valid elements, else in document order.
TEST_P(References, ChosenByTheRelationTable) {
  const RefCase& c = GetParam();
  open("doc\n100 $a Nowak Ewa\n500 $a Pierwszy $b Drugi\n");
  readFirst();
  for (int e : {k500a, k500b}) OPIstr.el[e].rowMask = static_cast<uint8_t>(OPIstr.el[e].rowMask | (1 << kAuxSlot));
  OPIstr.el[kField500].rowMask = static_cast<uint8_t>(OPIstr.el[kField500].rowMask & ~(1 << kAuxSlot));
  TabKhw0 = static_cast<int>(c.rows.size());
  for (size_t r = 0; r < c.rows.size(); ++r) {
    TabKhw1[r] = static_cast<int16_t>(c.rows[r]);
    TabKhw4[r] = c.positions;
    TabKhw5[r] = static_cast<uint8_t>(0x03 | (1 << (kAuxSlot + 1)));
  }
  nrind = c.from;
  EXPECT_EQ(OPRBsynX2(kAuxSlot, 0, 0), static_cast<int>(c.refs.size())) << c.what;
  EXPECT_EQ(texts(), c.refs) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, References,
    ::testing::Values(RefCase{"a valid subfield itself", {k500b}, {"Drugi"}},
                      RefCase{"the field, in document order", {kField500}, {"Pierwszy-Drugi"}},
                      RefCase{"the field, in the order of the rows after it", {kField500, k500b, k500a},
                              {"Drugi-Pierwszy"}},
                      RefCase{"no applicable row", {99}, {}},
                      // Bit n of the mask: the look-up from list position n - 1.
                      RefCase{"a row for another list position", {k500b}, {}, 1 << 5, 0},
                      RefCase{"a row for this list position", {k500b}, {"Drugi"}, 1 << 5, 4},
                      RefCase{"from position 15 every row applies", {k500b}, {"Drugi"}, 1 << 5, 15}),
    [](const ::testing::TestParamInfo<RefCase>& i) { return std::to_string(i.index); });

// The filter's steps on their own: the candidate entries, the validity of
// an element for a slot, and the joined text of a reference field.
TEST_F(Authority, ReferenceFilterSteps) {
  open("doc\n100 $a Nowak Ewa\n500 $a Pierwszy $b Drugi\n");
  for (int e : {k500a, k500b}) OPIstr.el[e].rowMask = static_cast<uint8_t>(OPIstr.el[e].rowMask | (1 << kAuxSlot));
  OPIstr.el[kField500].rowMask = static_cast<uint8_t>(OPIstr.el[kField500].rowMask & ~(1 << kAuxSlot));
  struct Valid {
    int element, slot;
    bool valid;
  } valid[] = {{k500a, kAuxSlot, true}, {kField500, kAuxSlot, false}, {k500a, 8, false},
               {k500a, -1, false},      {-1, kAuxSlot, false},        {9999, kAuxSlot, false}};
  for (const Valid& v : valid) EXPECT_EQ(OPRBsynX2c(v.element, v.slot), v.valid) << v.element << "/" << v.slot;

  // An entry sharing the text position of the one before it is left out
  // when its text has one or two characters, kept otherwise.
  Gathered g;
  const std::string text = std::string("ab") + char(kTextEnd) + "abc" + char(kTextEnd) + "Pierwszy" + char(kTextEnd) +
                           "Drugi" + char(kTextEnd);
  g.text.assign(text.begin(), text.end());
  g.entries = {{kField500, 0}, {k500a, 0}, {k500b, 3}, {k500b, 3}, {kField500, 7}, {k500a, 7}, {k500b, 16}};
  std::vector<int> at;
  const std::vector<ElementEntry> e = OPRBsynX2a(g, at);
  EXPECT_EQ(at, (std::vector<int>{0, 2, 3, 4, 5, 6}));
  ASSERT_EQ(e.size(), 6u);

  // The field at candidate 3 joins the valid entries after it (4 and 5).
  struct Join {
    const char* name;
    std::vector<int> rows;
    size_t from;
    size_t end;
    std::string text;
  } joins[] = {{"in document order", {kField500}, 3, 6, "Pierwszy-Drugi"},
               {"in the order of the rows after its own", {kField500, k500b, k500a}, 3, 6, "Drugi-Pierwszy"},
               {"rows after it that are not valid: document order", {kField500, 100 + kField500}, 3, 6,
                "Pierwszy-Drugi"},
               {"nothing valid after it", {kField500}, 5, 6, ""},
               {"stops at the next entry not valid", {kField500}, 0, 3, "abc-abc"}};
  for (const Join& j : joins) {
    SCOPED_TRACE(j.name);
    TabKhw0 = static_cast<int>(j.rows.size());
    for (size_t r = 0; r < j.rows.size(); ++r) TabKhw1[r] = static_cast<int16_t>(j.rows[r]);
    std::string out;
    EXPECT_EQ(OPRBsynX2d(g, e, j.from, 0, kAuxSlot, out), j.end);
    EXPECT_EQ(out, j.text);
  }
}

// ---- the offered indexes

// Positions 0-2 of slot 0 and 3-5 of slot 2, each slot offering two: the
// third of each run is not offered.
TEST(OfferedIndexes, NumberedAcrossDatabases) {
  qeltest::SavedGlobals saved{OPIindI, llind};
  OPIindI.count = 6;
  const uint8_t slots[6] = {0, 0, 0, 2, 2, 2};
  for (int p = 0; p < 6; ++p) {
    OPIindI.index[p] = static_cast<uint8_t>(p);
    OPIindI.slot[p] = slots[p];
  }
  llind[0] = 2;
  llind[2] = 2;
  const int numbers[6] = {0, 1, -1, 2, 3, -1};
  for (int p = 0; p < 6; ++p) EXPECT_EQ(USTinwi(0, p), numbers[p]) << "position " << p;
  const int positions[5] = {0, 1, 3, 4, -1};
  for (int n = 0; n < 5; ++n) EXPECT_EQ(USTinwi(1, n), positions[n]) << "number " << n;
}

// ---- entries as criteria, switching indexes

const char* const kFour =
    "index AA alfa 10\n"
    "index BB beta 10\n"
    "index CC gamma 10\n"
    "index DD delta 10\n"
    "field 100\n"
    "sub a index AA\n"
    "doc\n"
    "100 $a Jeden\n";

class Browse : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qelfix::build("cztery", kFour), "");
    llind[0] = 64;  // every index of the database offered
    ASSERT_EQ(qelfix::open("cztery", 'r'), 0);
    opened_ = true;
    ASSERT_EQ(OPIindI.count, 4);
    nrind = 0;
    KRYTileU(0);
    std::memset(IND0.saved, 0, sizeof IND0.saved);
    IND0.saved[0] = 7;
  }
  void TearDown() override {
    if (opened_) qelfix::close();
    qeltest::drop_script();
  }
  // F5 (0) or Shift+F5 (1): the message it showed, 0 none.
  int add(int range) {
    BLAtek[0] = 0;
    qeltest::feed_keys("\\ESC");
    KLUsz(range);
    return qeltest::last_message();
  }

  qeltest::ScratchDir dir_;
  qeltest::SavedGlobals saved_{nrind, IND0, KRYT, zilu, wsklub, OPIindI, EKRind, KLUnr, llind};
  bool opened_ = false;
};

TEST_F(Browse, SingleKeysAndRangesAreNotMixed) {
  struct Step {
    int range;
    int message;
    int rows;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"two single keys", {{0, 0, 1}, {0, 0, 2}}},
      {"a range has two rows", {{1, 0, 1}, {1, 0, 2}, {1, 440, 2}}},
      {"a single key after a range bound", {{1, 0, 1}, {0, 440, 1}}},
      {"a range bound after a single key", {{0, 0, 1}, {1, 440, 1}}},
  };
  for (const Case& c : cases) {
    KRYTileU(0);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(add(c.steps[i].range), c.steps[i].message) << c.what << " step " << i;
      EXPECT_EQ(KRYTile(), c.steps[i].rows) << c.what << " step " << i;
    }
  }
}

TEST_F(Browse, ARangeIsFromTheFirstBoundUpToTheSecond) {
  add(1);
  EXPECT_EQ(KRYTrange(), 0);
  add(1);
  EXPECT_EQ(KRYTmain(), kKrytNone);
  EXPECT_EQ(KRYTrange(), ' ');
  EXPECT_EQ(KRYop(0), '>');
  EXPECT_EQ(KRYop2(0), '=');
  EXPECT_EQ(KRYop(1), '<');
  EXPECT_EQ(KRYop2(1), '=');
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(KRYel(r), 0);
    EXPECT_EQ(KRYstate(r), 1);
    EXPECT_EQ(KRYval(r)[0], 7);
  }
}

TEST_F(Browse, TheFifteenthCriterionIsRefused) {
  for (int i = 0; i < 14; ++i) add(0);
  EXPECT_EQ(KRYTile(), 14);
  EXPECT_EQ(add(0), 0);  // only the bell
  EXPECT_EQ(KRYTile(), 14);
}

TEST_F(Browse, CriteriaStayInOneDatabase) {
  add(0);
  OPIindI.slot[1] = 2;
  nrind = 1;
  EXPECT_EQ(add(0), 235);
  EXPECT_EQ(KRYTile(), 1);
}

// Shift+F2/F3 skip the number typed; Ctrl+F3 looks for the index of the
// same name and comes back when there is none.
TEST_F(Browse, IndexSwitches) {
  struct Case {
    const char* what;
    int key;
    const char* typed;
    int from, to;
  };
  const std::vector<Case> cases = {
      {"F3", 61, "", 0, 1},
      {"F2 wraps", 60, "", 0, 3},
      {"Shift+F3 with 0", 86, "0 \\ENTE", 0, 1},
      {"Shift+F3 with 2", 86, "2 \\ENTE", 0, 3},
      {"Shift+F2 with 1", 85, "1 \\ENTE", 3, 1},
      {"Ctrl+F3, no other of the name", 96, "", 1, 1},
  };
  for (const Case& c : cases) {
    nrind = c.from;
    qeltest::feed_keys(c.typed);
    OPRBUFi4(c.key);
    EXPECT_EQ(nrind, c.to) << c.what;
  }
  // An index of the same name further on.
  OPIindI.index[3] = OPIindI.index[1];
  nrind = 1;
  OPRBUFi4(96);
  EXPECT_EQ(nrind, 3);
}

// The special operations: letters pair to a batch operation; others end
// the menu or are passed over.
TEST(SpecialOperations, LettersAndKeys) {
  struct Case {
    const char* what;
    int key;
    const char* next;
    int result;
  };
  const std::vector<Case> cases = {
      {"X passed over", 'X', "", 0},   {"MX ends", 'M', "X", -1},  {"C ends", 'C', "", -1},
      {"NU numbers", 'N', "U", 9},     {"US deletes", 'U', "S", 1}, {"MT tests", 'M', "T", 10},
      {"NX ends", 'N', "X", -1},
  };
  for (const Case& c : cases) {
    qeltest::feed_keys(c.next);
    EXPECT_EQ(INDpro1(c.key), c.result) << c.what;
  }
  qeltest::drop_script();
  EXPECT_EQ(INDpro2(68), -1);
  EXPECT_EQ(INDpro2(60), 0);
}

}  // namespace

}  // namespace pin_test
