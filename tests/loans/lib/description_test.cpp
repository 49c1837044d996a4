// The steps of reading a pair's description, over hand-made tables: the
// identifier and status elements found by their loan flags, the mask's
// orders and its identifier and status never hidden, the readers mask's
// three pseudo-elements, and the ordered index list sorted by display
// order with the entry's chosen indexes in front.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXOPI.h"
#include "support/globals.h"

namespace description_test {

namespace {

using namespace loans;

class PairDescription : public ::testing::Test {
 protected:
  qeltest::SavedGlobals saved_{OPIstrD, OPInazD, OPIindC, OPIindD, nrjox, kminD, kmaxD, SygSlu, firstIndex};
};

// A structure of fields ('F') and subfields ('S') with their flags.
void structure(int d, const std::vector<std::pair<char, uint8_t>>& els) {
  OPIstrD[d].count = static_cast<int16_t>(els.size());
  for (size_t e = 0; e < els.size(); ++e) {
    OPIstrD[d].el[e] = StructureElement{};
    OPIstrD[d].el[e].flags = static_cast<uint8_t>((els[e].first == 'S' ? kElemSubfield : 0) | els[e].second);
  }
}

TEST_F(PairDescription, IdentifierAndStatusByTheirLoanFlags) {
  const struct {
    const char* name;
    std::vector<std::pair<char, uint8_t>> els;
    int id, status;
  } cases[] = {
      {"both", {{'F', 0}, {'S', 0}, {'S', 0x04}, {'F', 0}, {'S', 0x40}, {'S', 0x40}}, 2, 4},
      {"the first of two identifiers", {{'F', 0}, {'S', 0x04}, {'S', 0x04 | 0x08}}, 1, -1},
      {"one element with both", {{'F', 0}, {'S', 0x44}}, 1, 1},
      {"none", {{'F', 0}, {'S', 0x08}, {'S', 0x80}}, -1, -1},
      {"an empty structure", {}, -1, -1},
  };
  for (const auto& c : cases) {
    for (int d = 0; d < 2; ++d) {
      structure(d, c.els);
      EXPECT_EQ(CZYTopit(d), c.id) << c.name << " d " << d;
      EXPECT_EQ(CZYTopix(d), c.status) << c.name << " d " << d;
    }
  }
}

TEST_F(PairDescription, MaskOrdersAndShownElements) {
  // 0 field, 1 subfield, 2 subfield (identifier), 3 field, 4 subfield
  // (status), 5 field.
  const struct {
    const char* name;
    int d;
    uint16_t orders[6];
    int status;        // nrjox[8 + d]
    int kmin, kmax;
    uint8_t hidden[6]; // hidden flag after the step
  } cases[] = {
      {"books", 0, {30, 0, 0, 10, 0, 700}, 4, 10, 700, {0, 1, 0, 0, 0, 1}},
      {"readers", 1, {30, 0, 0, 10, 0, 700}, 4, 10, 700, {0, 1, 0, 0, 0, 1}},
      {"every order past 512", 0, {600, 0, 0, 900, 0, 513}, 4, 512, 900, {0, 1, 0, 0, 0, 1}},
      {"no status element", 0, {5, 0, 0, 6, 0, 7}, -1, 5, 7, {0, 1, 0, 1, 1, 1}},
      // Subfields' orders are no field orders.
      {"a subfield's order", 0, {5, 1, 999, 6, 0, 7}, 4, 5, 7, {0, 1, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    structure(c.d, {{'F', 0}, {'S', 0}, {'S', 0x04}, {'F', 0}, {'S', 0x40}, {'F', 0}});
    nrjox[c.d ? 2 : 0] = 2;
    nrjox[c.d ? 9 : 8] = c.status;
    MaskRecord& m = OPInazD[c.d];
    m.count = 6;
    for (int e = 0; e < 6; ++e) {
      m.el[e] = MaskElement{};
      m.el[e].order = c.orders[e];
      m.el[e].flags = kMaskHidden | kMaskObligatory;
    }
    EXPECT_EQ(CZopin1(c.d), 0);
    EXPECT_EQ(kminD[c.d], c.kmin) << c.name;
    EXPECT_EQ(kmaxD[c.d], c.kmax) << c.name;
    for (int e = 0; e < 6; ++e) {
      EXPECT_EQ((m.el[e].flags & kMaskHidden) != 0, c.hidden[e] != 0) << c.name << " element " << e;
      EXPECT_TRUE(m.el[e].flags & kMaskObligatory) << c.name << " element " << e;
    }
  }
}

TEST_F(PairDescription, ReadersMaskPseudoElements) {
  for (int column = 0; column < 2; ++column) {
    SygSlu = column;
    structure(1, {{'F', 0}, {'S', 0x04}, {'F', 0}, {'S', 0x20}, {'S', 0x20}});
    // The structure's pseudo-elements as left by an earlier read.
    OPIstrD[1].el[2].flags = 0x55;
    nrjox[1] = 2;
    kmaxD[1] = 77;
    MaskRecord& m = OPInazD[1];
    m.count = 2;
    EXPECT_EQ(CZopin2(), 0);
    ASSERT_EQ(m.count, 5);
    EXPECT_EQ(m.el[2].order, 77);
    EXPECT_EQ(m.el[2].flags, 1);
    EXPECT_EQ(std::string(m.el[2].name, m.el[2].nameLen), "STAN");
    EXPECT_EQ(m.el[3].flags, column ? 1 : 0);
    EXPECT_EQ(std::string(m.el[3].name, m.el[3].nameLen), "_");
    EXPECT_EQ(m.el[3].shortName[0], column ? 0 : ':');
    EXPECT_EQ(m.el[3].shortName[1], column ? 0 : ' ');
    EXPECT_EQ(m.el[4].flags, 1);
    EXPECT_EQ(std::string(m.el[4].name, m.el[4].nameLen), " ");
    EXPECT_EQ(m.el[4].shortName[0], 0);
    const uint8_t flags[3] = {0, kElemSubfield, kElemSubfield};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(OPIstrD[1].el[2 + k].flags, flags[k]) << k;
      EXPECT_EQ(OPIstrD[1].el[2 + k].index, 0) << k;
    }
  }
  // A mask of 9997 elements takes the three up to the table's 10000; one
  // more is refused.
  for (int count : {9997, 9998}) {
    OPInazD[1].count = static_cast<int16_t>(count);
    nrjox[1] = count;
    BLAnr = 0;
    EXPECT_EQ(CZopin2(), count == 9997 ? 0 : -1) << count;
    EXPECT_EQ(OPInazD[1].count, count == 9997 ? kMaxElements : 9998) << count;
    EXPECT_EQ(BLAnr, count == 9997 ? 0 : 675) << count;
  }
}

TEST_F(PairDescription, IndexListOrderAndChosenFirst) {
  std::vector<char> names(1024, 0);
  char* keep = PTRB0;
  PTRB0 = names.data();
  const struct {
    const char* name;
    int d, first;                 // database, its first entry in the combined table
    std::vector<uint8_t> list;    // the list into the combined table
    std::vector<uint8_t> order;   // display order of combined entries 0..
    std::vector<uint8_t> chosen;  // the entry's chosen index numbers (from 1)
    std::vector<uint8_t> sorted, result;
  } cases[] = {
      {"sorted, equal orders keep their place", 0, 0, {0, 1, 2, 3}, {5, 1, 3, 1}, {}, {1, 3, 2, 0}, {1, 3, 2, 0}},
      {"two chosen in their order", 0, 0, {0, 1, 2, 3}, {5, 1, 3, 1}, {3, 1}, {1, 3, 2, 0}, {2, 0, 1, 3}},
      {"one not listed passed over", 0, 0, {0, 2, 3}, {1, 2, 3, 4}, {2, 9, 4}, {0, 2, 3}, {3, 0, 2}},
      {"the readers' from their first entry", 1, 4, {4, 5, 6}, {0, 0, 0, 0, 9, 8, 7}, {2}, {6, 5, 4}, {5, 6, 4}},
      {"the readers' own numbers only", 1, 4, {4, 5, 6}, {0, 0, 0, 0, 1, 2, 3}, {6}, {4, 5, 6}, {4, 5, 6}},
  };
  for (const auto& c : cases) {
    std::memset(&OPIindC, 0, sizeof OPIindC);
    for (size_t i = 0; i < c.order.size(); ++i) OPIindC.e[i].order = c.order[i];
    OrderedIndexList& l = OPIindD[c.d];
    l.count = static_cast<int16_t>(c.list.size());
    for (size_t i = 0; i < c.list.size(); ++i) l.index[i] = c.list[i];
    firstIndex[c.d] = c.first;
    unsigned char* area = reinterpret_cast<unsigned char*>(PTRB0) + (c.d ? kEntryIndexesReaders : kEntryIndexesBooks);
    area[0] = static_cast<unsigned char>(c.chosen.size());
    for (size_t k = 0; k < c.chosen.size(); ++k) area[1 + k] = c.chosen[k];
    EXPECT_EQ(CZYTij1(c.d), 0);
    EXPECT_EQ(std::vector<uint8_t>(l.index, l.index + l.count), c.sorted) << c.name;
    EXPECT_EQ(CZYTij3(c.d), 0);
    EXPECT_EQ(std::vector<uint8_t>(l.index, l.index + l.count), c.result) << c.name;
  }
  PTRB0 = keep;
}

}  // namespace

}  // namespace description_test
