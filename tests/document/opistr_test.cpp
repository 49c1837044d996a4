// Questions asked of the structure, the mask and the two entry tables, and
// the insertion and removal of elements and entries.
#include <cstring>
#include <string>
#include <vector>

#include "docfix.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

namespace opistr_test {

using doctest::DocTest;
using doctest::element;
using doctest::structure;

namespace {

// Checks the lookups and edits that work on a small made-up structure, its mask and two entry
// tables, the edit form OPIdok and the stored form OPIdok1. The first fixture lays out nine
// elements, and the second builds on it by filling both forms, so expected numbers depend on those
// layouts. The tables are shared globals that tests overwrite freely, which is why SetUp lays them
// out again before a test. Lookups are asked for element or entry numbers, with -1 for nothing
// found, while insertions and removals are judged by return code, count and neighbouring elements
// or entries.
const unsigned char* U(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// Entries of a form as {element, position} pairs.
void setForm(DocumentDescriptor& d, const std::vector<std::pair<int, int>>& entries) {
  // Entries beyond the new count keep their old contents, so a shorter form laid over a longer one
  // relies on the count alone to end it.
  d.h.count = static_cast<int16_t>(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    d.e[k].element = entries[k].first;
    d.e[k].position = static_cast<uint16_t>(entries[k].second);
  }
}

// Only the counted entries are compared, and positions widen from unsigned 16 bits to int, so
// 65439 comes back as 65439 and not as a negative number.
std::vector<std::pair<int, int>> formOf(const DocumentDescriptor& d) {
  std::vector<std::pair<int, int>> v;
  for (int k = 0; k < d.h.count; ++k) v.emplace_back(d.e[k].element, d.e[k].position);
  return v;
}

class Accessors : public DocTest {
 protected:
  // Elements: 0 AUTOR, 1 a, 2 b, 3 UWAGI (no subfields), 4 TYTUL (name
  // followed by 0xFC filler), 5 a, 6 TEMAT, 7 x, 8 y.
  void SetUp() override {
    DocTest::SetUp();
    structure({{"AUTOR", {"a", "b"}}, {"UWAGI", {}}, {"TYTUL", {"a"}}, {"TEMAT", {"x", "y"}}});
    // The two filler bytes count in nameLen, so the five-letter TYTUL is 7 wide. The name searches
    // and the ADRtre test both depend on this.
    OPInaz.el[4].nameLen = 7;
    OPInaz.el[4].name[5] = OPInaz.el[4].name[6] = static_cast<char>(0xFC);
  }
};

// The numbers -1 and 9 lie just outside the nine elements and are legal starting points. Stepping
// forward from -1 gives the first field, 0, and stepping back from 9 gives the last, 6. From a
// subfield the backward step gives its own field, as 5 gives 4.
TEST_F(Accessors, StructureSteps) {
  struct Case {
    int e, czy, nps, pps;
  } cases[] = {
      {-1, 0, 0, -1}, {0, 0, 3, -1}, {1, 1, 3, 0}, {2, 1, 3, 0}, {3, 0, 4, 0},
      {5, 1, 6, 4},   {6, 0, -1, 4}, {8, 1, -1, 6}, {9, 0, -1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e);
    EXPECT_EQ(CZYpole(c.e), c.czy);
    EXPECT_EQ(DAJNPS(c.e), c.nps);
    EXPECT_EQ(DAJPPS(c.e), c.pps);
  }
  // The count takes in the field itself: AUTOR, a and b make 3, and UWAGI alone makes 1. TEMAT has
  // no field after it, so there the end of the table closes the run.
  EXPECT_EQ(DAJLPS(0), 3);
  EXPECT_EQ(DAJLPS(3), 1);
  EXPECT_EQ(DAJLPS(6), 3);
}

TEST_F(Accessors, NameWidths) {
  structure({{"DATA", {"a", "xyz"}}});
  // A field's width is its name length plus 3, here 4 + 3 = 7, while a subfield's is the bare name
  // length. Number 3 is past this three-element structure and gives 0.
  EXPECT_EQ(DLNstr(0), 7);
  EXPECT_EQ(DLNstr(1), 1);
  EXPECT_EQ(DLNstr(2), 3);
  EXPECT_EQ(DLNstr(3), 0);
}

TEST_F(Accessors, FieldAndSubfieldByName) {
  struct Case {
    const char* name;
    int len;
    int field;   // SZSTRP
    int prefix;  // SZSTRPQx(0, ...)
  } cases[] = {
      {"TYTUL", 5, 4, 4},   // trailing filler reads as blanks
      {"TYTUL  ", 7, 4, 4}, // so do trailing blanks of the text
      {"TYT", 3, -1, 4},    // three letters only begin the name
      {"AUTOR", 5, 0, 0},
      {"AUTORX", 6, -1, -1},
      {"a", 1, -1, -1},     // subfields are not fields
      {"T", 1, -1, 4},      // the first field the text begins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SZSTRP(U(c.name), c.len), c.field);
    EXPECT_EQ(SZSTRPQx(0, U(c.name), c.len, -1), c.prefix);
  }
  // The last argument is the field element whose subfields are searched, so "b" is 2 under AUTOR
  // but is not found under TYTUL, which has only "a".
  EXPECT_EQ(SZSTRQ(U("b"), 1, 0), 2);
  EXPECT_EQ(SZSTRQ(U("a"), 1, 4), 5);
  EXPECT_EQ(SZSTRQ(U("b"), 1, 4), -1);
  EXPECT_EQ(SZSTRQ(U("a"), 1, -1), -1);
  EXPECT_EQ(SZSTRQ(U("a"), 1, 3), -1);  // a field without subfields
  EXPECT_EQ(SZSTRPQ(U("TEMAT"), 5, U("y"), 1), 8);
  EXPECT_EQ(SZSTRPQ(U("TEMATY"), 6, U("y"), 1), -1);
  EXPECT_EQ(SZSTRPQx(1, U("y"), 1, 6), 8);
  EXPECT_EQ(SZSTRPQx(1, U("a"), 1, 6), -1);  // only the field's own subfields
  EXPECT_EQ(SZSTRPQx(1, U("a"), 1, -1), -1);
}

TEST_F(Accessors, ExactNameBeatsAnEarlierPrefix) {
  // This numbers TYTUL 0, ab 1, a 2 and TYT 3. A search that stopped at the first name the text
  // begins would answer 0 and 1 below instead of 3 and 2.
  structure({{"TYTUL", {"ab", "a"}}, {"TYT", {}}});
  EXPECT_EQ(SZSTRPQx(0, U("TYT"), 3, -1), 3);
  EXPECT_EQ(SZSTRPQx(1, U("a"), 1, 0), 2);
  // Letter case counts in this match, so "A" begins neither "ab" nor "a".
  EXPECT_EQ(SZSTRPQx(1, U("A"), 1, 0), -1);
}

TEST_F(Accessors, CriterionCycleVisitsEveryElementOnce) {
  // Indexed subfields: 2, 5 and 8.
  OPIstr.el[2].index = 3;
  OPIstr.el[5].index = 1;
  OPIstr.el[8].index = 2;
  OPIstr.el[0].index = 4;  // a field feeding an index is not an indexed subfield
  std::vector<int> fwd;
  int e = -1;
  // The value -1 both starts the walk and ends it. The limit of 40 steps keeps a cycle that never
  // returns to -1 from hanging the test.
  for (int k = 0; k < 40 && (e = DAJnqq(e)) != -1; ++k) fwd.push_back(e);
  // Indexed subfields come first in element order, whatever their index numbers (3, 1, 2), and the
  // remaining elements follow in element order.
  EXPECT_EQ(fwd, (std::vector<int>{2, 5, 8, 0, 1, 3, 4, 6, 7}));
  EXPECT_EQ(DAJnqq(-1), 2);  // and round again
  std::vector<int> back;
  e = -1;
  for (int k = 0; k < 40 && (e = DAJpqq(e)) != -1; ++k) back.push_back(e);
  EXPECT_EQ(back, std::vector<int>(fwd.rbegin(), fwd.rend()));
}

// With no indexed subfield the leading group is empty, so the walk is plain element order and its
// reverse.
TEST_F(Accessors, CriterionCycleWithoutIndexedSubfields) {
  std::vector<int> fwd, back;
  int e = -1;
  for (int k = 0; k < 40 && (e = DAJnqq(e)) != -1; ++k) fwd.push_back(e);
  EXPECT_EQ(fwd, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  e = -1;
  for (int k = 0; k < 40 && (e = DAJpqq(e)) != -1; ++k) back.push_back(e);
  EXPECT_EQ(back, (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST_F(Accessors, IndexesInDisplayOrder) {
  OPIind = IndexTable{};
  OPIind.count = 4;
  auto def = [](int k, const char* name, int keyLen) {
    OPIind.e[k].nameLen = static_cast<uint8_t>(std::strlen(name));
    std::memcpy(OPIind.e[k].name, name, std::strlen(name));
    OPIind.e[k].keyLen = static_cast<int16_t>(keyLen);
  };
  def(1, "AUTOR", 30);
  def(2, "AUT", 0);  // not defined
  def(3, "AUT", 20);
  OPIindI.count = 3;
  OPIindI.index[0] = 3;
  OPIindI.index[1] = 2;
  OPIindI.index[2] = 1;
  // The argument is an index number and the result its place in the display list 3, 2, 1. Index 1
  // therefore stands at place 2 and index 3 at place 0.
  EXPECT_EQ(DAJopiI(1), 2);
  EXPECT_EQ(DAJopiI(3), 0);
  EXPECT_EQ(DAJopiI(0), -1);
  EXPECT_EQ(SZUind(U("AUTOR"), 5), 2);
  // Two indexes are named AUT. Number 2 has key length 0 and is passed over, so the answer is the
  // place of number 3; answering with number 2 would give 1.
  EXPECT_EQ(SZUind(U("AUT"), 3), 0);
  EXPECT_EQ(SZUind(U("AU"), 2), -1);
}

TEST_F(Accessors, InsertAndRemoveStructureElements) {
  ASSERT_EQ(WPSTRQ(0x01, "ab c", 3, 7), 0);
  ASSERT_EQ(OPIstr.count, 10);
  ASSERT_EQ(OPInaz.count, 10);
  EXPECT_EQ(OPIstr.el[3].flags, 0x01);
  EXPECT_EQ(OPIstr.el[3].index, 0);
  // The blank inside the name is stored as 0xFC, as is the unused rest of the 12 bytes. The
  // literal is split because "c" is a hex digit and would otherwise be read as part of the escape.
  EXPECT_EQ(std::string(OPInaz.el[3].name, 12), "ab\xFC" "c" + std::string(8, '\xFC'));
  EXPECT_EQ(OPInaz.el[3].nameLen, 4);
  EXPECT_EQ(OPInaz.el[3].order, 7);
  EXPECT_EQ(OPInaz.el[3].flags, 0);
  EXPECT_EQ(element("UWAGI"), 4);  // later elements moved up
  EXPECT_EQ(SZSTRQ(U("ab c"), 4, 0), 3);

  // A long name keeps its first 12 characters.
  ASSERT_EQ(WPSTRQ(0, "ABCDEFGHIJKLMNOP", 10, 1), 0);
  EXPECT_EQ(OPInaz.el[10].nameLen, 12);
  EXPECT_EQ(std::string(OPInaz.el[10].name, 12), "ABCDEFGHIJKL");

  // Removing elements 1..3 (a, b and the new one).
  ASSERT_EQ(USSTRQ(4, 1), 0);
  // The first argument of the removal is the end, not itself removed, and the second is the start.
  // Elements 1, 2 and 3 go, leaving 11 - 3 = 8.
  EXPECT_EQ(OPIstr.count, 8);
  EXPECT_EQ(OPInaz.count, 8);
  EXPECT_EQ(element("UWAGI"), 1);
  EXPECT_EQ(element("TEMAT", "y"), 6);
  EXPECT_EQ(DAJLPS(0), 1);
}

TEST_F(Accessors, StructureOfTenThousandElementsRefusesAnother) {
  // Only the counts are raised. The flag set in the last place serves as a marker: a refused
  // insertion that had already shifted elements would disturb it or move AUTOR from 0.
  OPIstr.count = kMaxElements;
  OPInaz.count = kMaxElements;
  OPIstr.el[kMaxElements - 1].flags = 0x01;
  EXPECT_EQ(WPSTRQ(0, "NOWE", 0, 1), -1);
  EXPECT_EQ(OPIstr.count, kMaxElements);
  EXPECT_EQ(OPInaz.count, kMaxElements);
  EXPECT_EQ(element("AUTOR"), 0);
  EXPECT_EQ(OPIstr.el[kMaxElements - 1].flags, 0x01);
  // One fewer: the last place is taken.
  ASSERT_EQ(USSTRQ(kMaxElements, kMaxElements - 1), 0);
  EXPECT_EQ(WPSTRQ(0, "NOWE", 0, 1), 0);
  EXPECT_EQ(OPIstr.count, kMaxElements);
  EXPECT_EQ(SZSTRP(U("NOWE"), 4), 0);
}

class Entries : public Accessors {
 protected:
  // The edit form repeats AUTOR, and the stored form holds TEMAT's y before its x, so entry order
  // can be told apart from structure order. A stored field shares the position of its first
  // subfield.
  void SetUp() override {
    Accessors::SetUp();
    // Edit form: AUTOR a b | TEMAT x | AUTOR b | TYTUL a
    setForm(OPIdok, {{0, 0}, {1, 8}, {2, 15}, {6, 80}, {7, 88}, {0, 160}, {2, 168}, {4, 240}, {5, 250}});
    // Stored form: TEMAT y x | UWAGI
    setForm(OPIdok1, {{6, 0}, {8, 0}, {7, 4}, {3, 9}});
  }
};

TEST_F(Entries, FieldEntrySteps) {
  struct Case {
    int i;
    int npd0, npd1, npd2, npd3;
    int ppd0, ppd1;
    int lpd;
  } cases[] = {
      {-1, 0, 0, 0, 0, -1, -1, 0},
      {0, 3, 3, 3, 3, -1, -1, 3},
      {1, 3, 3, 3, 3, 0, 0, 0},
      {3, 5, -1, 5, 4, 0, 0, 2},
      {5, 7, -1, 7, 4, 3, 3, 2},
      {7, -1, -1, 9, 4, 5, 3, 2},
      {8, -1, -1, 9, 4, 7, 3, 0},
      {9, -1, -1, 9, 4, 7, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i);
    // In the second argument, 1 selects the stored form, and 2 asks for the entry count instead of
    // -1 when no field follows. From entry 7 the four answers are thus -1, -1, 9 and 4.
    EXPECT_EQ(DAJnpd(c.i, 0), c.npd0);
    EXPECT_EQ(DAJnpd(c.i, 1), c.npd1);
    EXPECT_EQ(DAJnpd(c.i, 2), c.npd2);
    EXPECT_EQ(DAJnpd(c.i, 3), c.npd3);
    EXPECT_EQ(DAJppd(c.i, 0), c.ppd0);
    EXPECT_EQ(DAJppd(c.i, 1), c.ppd1);
    // The length is asked only at field entries of the edit form, so the lpd values in the other
    // rows are never compared.
    if (c.i >= 0 && c.i < 9 && !CZYpoleN(c.i, 0)) {
      EXPECT_EQ(DAJLPD(c.i), c.lpd);
    }
  }
  EXPECT_EQ(CZYpoleN(1, 0), 1);
  EXPECT_EQ(CZYpoleN(3, 0), 0);
  EXPECT_EQ(CZYpoleN(9, 0), 0);
  EXPECT_EQ(CZYpoleN(1, 1), 1);
  EXPECT_EQ(CZYpoleN(3, 1), 0);
  BUFip = 3;
  // The step starts at the entry in BUFip: from 3, argument 0 gives the next field entry, 5, and
  // argument 1 the previous one, 0.
  EXPECT_EQ(DAJxpd(0), 5);
  EXPECT_EQ(DAJxpd(1), 0);
  BUFip = 7;
  EXPECT_EQ(DAJxpd(0), -1);
}

TEST_F(Entries, EntriesByName) {
  EXPECT_EQ(SZDOKP(U("TEMAT"), 5), 3);
  EXPECT_EQ(SZDOKP(U("AUTOR"), 5), 0);
  EXPECT_EQ(SZDOKP(U("UWAGI"), 5), -1);  // not in the document
  EXPECT_EQ(SZDOKP(U("NIC"), 3), -1);
  // The third argument is a field entry, not an element, so the two occurrences of AUTOR, at
  // entries 0 and 5, give different answers for the same "b".
  EXPECT_EQ(SZDOKQ(U("b"), 1, 0), 2);
  EXPECT_EQ(SZDOKQ(U("b"), 1, 5), 6);
  EXPECT_EQ(SZDOKQ(U("a"), 1, 5), -1);  // not in this occurrence
  EXPECT_EQ(SZDOKQ(U("y"), 1, 3), -1);
  EXPECT_EQ(SZDOKQ(U("a"), 1, 7), 8);
}

TEST_F(Entries, EntryAtAPositionAndMovingPositions) {
  struct Case {
    int p, entry;
  } cases[] = {{0, 0}, {7, 0}, {8, 1}, {87, 3}, {1000, 8}, {249, 7}};
  // The answer is the last entry starting at or before the position: 87 lies between entry 3 at 80
  // and entry 4 at 88, so it belongs to 3.
  for (const Case& c : cases) EXPECT_EQ(USTNRQ(c.p), c.entry) << c.p;
  setForm(OPIdok, {{0, 5}, {1, 8}});
  EXPECT_EQ(USTNRQ(4), -1);
  setForm(OPIdok, {{0, 0}, {1, 80}, {2, 400}});
  // Entries at or past the first argument move by the second: 80 becomes 240 and 400 becomes 560,
  // while the entry at 0 stays.
  MODMAP(80, 160);
  EXPECT_EQ(formOf(OPIdok), (std::vector<std::pair<int, int>>{{0, 0}, {1, 240}, {2, 560}}));
  setForm(OPIdok, {{0, 0}, {1, 60000}, {2, 65519}});
  MODMAP(60000, -80);  // positions above 32767 are plain unsigned numbers
  EXPECT_EQ(formOf(OPIdok), (std::vector<std::pair<int, int>>{{0, 0}, {1, 59920}, {2, 65439}}));
  EXPECT_EQ(USTNRQ(65438), 1);
  EXPECT_EQ(USTNRQ(65439), 2);
}

TEST_F(Entries, RemoveAndInsertEntries) {
  ASSERT_EQ(USDOKQ(1), 0);
  EXPECT_EQ(OPIdok.h.count, 8);
  EXPECT_EQ(OPIdok.e[1].element, 2);
  // The earlier removal left 8 entries, numbered 0 to 7, so 8 is now out of range and is refused.
  EXPECT_EQ(USDOKQ(8), -1);
  ASSERT_EQ(USDOKQ1(0), 0);
  EXPECT_EQ(formOf(OPIdok1), (std::vector<std::pair<int, int>>{{8, 0}, {7, 4}, {3, 9}}));

  ASSERT_EQ(WPDOKQ1(1, 6, 2), 0);  // stored form, its position
  EXPECT_EQ(formOf(OPIdok1), (std::vector<std::pair<int, int>>{{8, 0}, {6, 2}, {7, 4}, {3, 9}}));
  ASSERT_EQ(WPDOKQ1(8, 7, -1), 0);  // edit form, position 0, at the end
  EXPECT_EQ(OPIdok.h.count, 9);
  EXPECT_EQ(OPIdok.e[8].element, 7);
  EXPECT_EQ(OPIdok.e[8].position, 0);
  EXPECT_EQ(OPIdok1.h.count, 4);

  ASSERT_EQ(WPDOKP(6, 3), 0);  // TEMAT x y
  // The field brings its subfields along, so 9 + 3 = 12. The old entry 3, x at position 88, is
  // pushed to 6.
  EXPECT_EQ(OPIdok.h.count, 12);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(OPIdok.e[3 + k].element, 6 + k);
    EXPECT_EQ(OPIdok.e[3 + k].position, 0);
  }
  EXPECT_EQ(OPIdok.e[2].element, 6);  // the entries around keep theirs
  EXPECT_EQ(OPIdok.e[6].element, 7);
  EXPECT_EQ(OPIdok.e[6].position, 88);
}

TEST_F(Entries, FullFormsRefuseMoreEntries) {
  auto fill = [](DocumentDescriptor& d, int n) {
    d.h.count = static_cast<int16_t>(n);
    for (int k = 0; k < n; ++k) d.e[k] = ElementEntry{k % 2 ? 1 : 0, static_cast<uint16_t>(k)};
  };
  fill(OPIdok1, kDocEntryRoom);
  EXPECT_EQ(WPDOKQ1(0, 3, 5), -1);
  EXPECT_EQ(OPIdok1.h.count, kDocEntryRoom);
  EXPECT_EQ(OPIdok1.e[0].element, 0);
  EXPECT_EQ(OPIdok1.e[kDocEntryRoom - 1].position, kDocEntryRoom - 1);

  fill(OPIdok, kDocEntryRoom - 1);
  EXPECT_EQ(WPDOKQ1(0, 3, -1), 0);
  EXPECT_EQ(OPIdok.h.count, kDocEntryRoom);
  EXPECT_EQ(WPDOKQ1(0, 3, -1), -1);

  fill(OPIdok, kDocEntryRoom - 2);  // AUTOR needs 3 entries
  // Two places are free and AUTOR with a and b needs three. The insertion is refused whole, with
  // no part of the field left behind.
  EXPECT_EQ(WPDOKP(0, 0), -1);
  EXPECT_EQ(OPIdok.h.count, kDocEntryRoom - 2);
  EXPECT_EQ(OPIdok.e[0].element, 0);
  EXPECT_EQ(OPIdok.e[1].element, 1);
  EXPECT_EQ(WPDOKP(3, 0), 0);  // UWAGI alone
  EXPECT_EQ(OPIdok.h.count, kDocEntryRoom - 1);
}

TEST_F(Entries, HowNamesAreShown) {
  // Entry 0 field, 1 first subfield, 2 later subfield.
  struct Case {
    unsigned flags;
    int toggled;  // mask flag 0x04 on the later subfield b
    int field, first, later;
  } cases[] = {
      {0x0000, 0, 1, 1, 1},
      {0x0100, 0, 0, 1, 1},
      {0x0002, 0, 1, 0, 1},
      {0x0001, 0, 1, 1, 0},
      {0x2000, 0, 2, 2, 2},
      {0x2001, 0, 2, 2, 0},
      {0x0081, 1, 1, 1, 1},
      {0x0080, 1, 1, 1, 0},
      {0x0001, 1, 1, 1, 0},  // the element's own flag needs 0x80
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    wsknaz = static_cast<uint16_t>(c.flags);
    OPInaz.el[2].flags = c.toggled ? 0x04 : 0;
    // Results are 0 for hidden, 1 for shown and 2 for shown under 0x2000; hiding wins, as 0x2001
    // gives 0 for the later subfield. With 0x80 set, the element's 0x04 reverses the 0x01 setting:
    // 0x0081 shows b and 0x0080 hides it.
    EXPECT_EQ(JAKnaz1(0, 0), c.field);
    EXPECT_EQ(JAKnaz1(1, 0), c.first);
    EXPECT_EQ(JAKnaz1(2, 0), c.later);
  }
  // The stored form: TEMAT, its first subfield y, its later subfield x.
  OPInaz.el[2].flags = 0;
  wsknaz = 0x0002;
  EXPECT_EQ(JAKnaz1(0, 1), 1);
  // "First" means first in entry order: y is hidden here although the structure lists x before it.
  EXPECT_EQ(JAKnaz1(1, 1), 0);
  EXPECT_EQ(JAKnaz1(2, 1), 1);
  EXPECT_EQ(JAKnaz1(4, 1), 0);
  wsknaz = 0;
  for (int k = 0; k < OPIdok.h.count; ++k) EXPECT_EQ(JAKnaz1(k, 0), 1) << k;
  EXPECT_EQ(JAKnaz1(9, 0), 0);
  EXPECT_EQ(JAKnaz1(-1, 0), 0);
}

TEST_F(Entries, TextStartsAfterTheNameArea) {
  EXPECT_EQ(ADRtre(0), 8);    // AUTOR + 3 filler bytes
  EXPECT_EQ(ADRtre(1), 9);    // a
  // The start is the entry's position plus its name width: 240 + 7 + 3 = 250, which is also where
  // the following subfield entry begins.
  EXPECT_EQ(ADRtre(7), 250);  // TYTUL with its filler: 7 + 3
}

}  // namespace

}  // namespace opistr_test
