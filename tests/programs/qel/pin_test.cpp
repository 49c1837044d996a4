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
#include "retrieval/IND.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "support/fixture.h"
#include "support/globals.h"
#include "support/inproc.h"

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
  qeltest::SavedGlobals saved_{nrind, IND0, CZYss2, TabKhw0, TabKhw1, TabKhw2, TabKhw4, TabKhw5, vvv1};
  bool opened_ = false;
};

std::string doc(const std::string& heading, const std::string& ref) {
  return "doc\n100 $a " + heading + "\n500 $a " + ref + "\n";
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

struct RefCase {
  const char* what;
  std::vector<int> rows;  // elements of the relation rows, in order
  std::vector<std::string> refs;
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
    TabKhw4[r] = 0;
    TabKhw5[r] = static_cast<uint8_t>(0x03 | (1 << (kAuxSlot + 1)));
  }
  nrind = 0;
  EXPECT_EQ(OPRBsynX2(kAuxSlot, 0, 0), static_cast<int>(c.refs.size())) << c.what;
  EXPECT_EQ(texts(), c.refs) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, References,
    ::testing::Values(RefCase{"a valid subfield itself", {k500b}, {"Drugi"}},
                      RefCase{"the field, in document order", {kField500}, {"Pierwszy-Drugi"}},
                      RefCase{"the field, in the order of the rows after it", {kField500, k500b, k500a},
                              {"Drugi-Pierwszy"}},
                      RefCase{"no applicable row", {99}, {}}),
    [](const ::testing::TestParamInfo<RefCase>& i) { return std::to_string(i.index); });

}  // namespace
