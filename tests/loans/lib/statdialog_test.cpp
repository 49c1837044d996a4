// The dialog of a statistic's description driven by keys: rows entered by
// database, field and subfield names, classifier and parameter; a product
// of class counts of 1 000 000 or more refused and the dialog asked again;
// a description saved, loaded back and saved again byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/KODUJ.h"
#include "loans/lib/JOXALG.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXDEF.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXSTA.h"
#include "platform/dosfile.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace statdialog_test {

namespace {

class StatDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    wsklitM = 0;
    loans::LAXopis = {};
    loans::LAXrodz = 0;
    loans::BLAnr = 0;
    // Books: AUT (N), JEZ (K); readers: ROK (R).
    build(0, {{"AUT", false}, {"N", true}, {"JEZ", false}, {"K", true}});
    build(1, {{"ROK", false}, {"R", true}});
  }
  void build(int d, std::initializer_list<std::pair<const char*, bool>> els) {
    loans::OPIstrD[d].count = static_cast<int16_t>(els.size() + 1);
    loans::OPInazD[d].count = loans::OPIstrD[d].count;
    int e = 1;
    loans::OPIstrD[d].el[0] = {};
    loans::OPInazD[d].el[0] = {};
    for (const auto& [name, sub] : els) {
      loans::OPIstrD[d].el[e] = {};
      loans::OPIstrD[d].el[e].flags = sub ? kElemSubfield : 0;
      loans::OPInazD[d].el[e] = {};
      loans::OPInazD[d].el[e].nameLen = static_cast<uint8_t>(std::strlen(name));
      std::memcpy(loans::OPInazD[d].el[e].name, name, std::strlen(name));
      ++e;
    }
  }
  static std::string row(const char* db, const char* field, const char* sub, const char* alg, const char* par) {
    std::string k = std::string(db) + " " + field + " \\ENTE " + sub + " \\ENTE " + alg + " \\ENTE ";
    if (par) k += std::string(par) + " \\ENTE ";
    return k;
  }
  qeltest::ScratchDir dir_;
  qeltest::SavedGlobals saved_{wsklitM, loans::LAXopis, loans::LAXrodz, loans::LAXele, loans::BLAnr,
                               loans::EKRllpp, loans::OPIstrD, loans::OPInazD};
};

// 501 x 52 x 43 = 1 120 236 classes: refused, the dialog asked again and
// given up; 501 x 52 x 27 = 703 404: accepted, saved, and loaded back the
// same, its file written again byte for byte.
TEST_F(StatDialog, ProductLimitSaveAndReload) {
  qeltest::feed_keys("N " + row("K", "AUT", "N", "8", "0") + row("K", "JEZ", "K", "6", "3") +
                     row("K", "JEZ", "K", "7", nullptr) + "\\ENTE N T \\ESC \\F0");
  EXPECT_EQ(loans::LAXdef(), -1);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(loans::BLAnr, 670);
  EXPECT_EQ(loans::LAXopis.n, 3);

  loans::BLAnr = 0;
  qeltest::feed_keys("N " + row("K", "AUT", "N", "8", "0") + row("K", "JEZ", "K", "6", "3") +
                     row("C", "ROK", "R", "1", "1") + "\\ENTE T opis \\ENTE T");
  ASSERT_EQ(loans::LAXdef(), 0);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(loans::BLAnr, 0);
  const loans::StatisticsDescription entered = loans::LAXopis;
  ASSERT_EQ(entered.n, 3);
  const int db[3] = {0, 0, 1}, alg[3] = {8, 6, 1}, el[3] = {2, 4, 2}, par[3] = {0, 3, 1}, cls[3] = {501, 52, 27};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entered.database[i], db[i]);
    EXPECT_EQ(entered.classifier[i], alg[i]);
    EXPECT_EQ(entered.element[i], el[i]);
    EXPECT_EQ(entered.parameter[i], par[i]);
    EXPECT_EQ(entered.classCount[i], cls[i]);
  }
  std::string saved;
  ASSERT_TRUE(plat::read_file(dir_.path() + "/opis.lax", saved));
  EXPECT_EQ(saved.size(), 4u * 20u);

  loans::LAXopis = {};
  qeltest::feed_keys("T opis \\ENTE T");
  ASSERT_EQ(loans::LAXdef(), 0);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(std::memcmp(loans::LAXopis.database, entered.database, sizeof entered.database), 0);
  EXPECT_EQ(std::memcmp(loans::LAXopis.classifier, entered.classifier, sizeof entered.classifier), 0);
  EXPECT_EQ(std::memcmp(loans::LAXopis.element, entered.element, sizeof entered.element), 0);
  EXPECT_EQ(std::memcmp(loans::LAXopis.parameter, entered.parameter, sizeof entered.parameter), 0);
  EXPECT_EQ(std::memcmp(loans::LAXopis.classCount, entered.classCount, sizeof entered.classCount), 0);
  qeltest::feed_keys("a g a i n \\ENTE ");
  ASSERT_EQ(loans::PISZlax(12), 0);
  std::string again;
  ASSERT_TRUE(plat::read_file(dir_.path() + "/again.lax", again));
  EXPECT_EQ(again, saved);
  // The description shown: the names from the masks.
  EXPECT_EQ(qeltest::screen_row(6), "Baza  pole          podpole       algorytm  parametr");
  EXPECT_EQ(qeltest::screen_row(7), " K    AUT           N                 8         0");
  EXPECT_EQ(qeltest::screen_row(9), " C    ROK           R                 1         1");
}

// Classifier 12 in the first row closes the rows at once; Enter at the
// first row's database gives the statistic up.
TEST_F(StatDialog, FirstRowEndsOrGivesUp) {
  qeltest::feed_keys("N " + row("K", "AUT", "N", "12", nullptr) + "N T");
  EXPECT_EQ(loans::LAXdef(), 0);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(loans::LAXopis.n, 1);
  qeltest::feed_keys("N \\ENTE");
  EXPECT_EQ(loans::LAXdef(), -1);
  EXPECT_TRUE(qeltest::script_used());
}

// A statistic of the books database: the counted subfield asked after the
// acceptance; an unknown field name is refused and asked again.
TEST_F(StatDialog, CountedSubfieldOfADatabase) {
  loans::LAXrodz = 1;
  qeltest::feed_keys("N XYZ \\ENTE \\ESC AUT \\ENTE N \\ENTE 7 \\ENTE \\ENTE N T P JEZ \\ENTE K \\ENTE");
  EXPECT_EQ(loans::LAXdef(), 0);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(loans::LAXopis.n, 1);
  EXPECT_EQ(loans::LAXele, 4);
}

}  // namespace

}  // namespace statdialog_test
