// The copies of the loans file a compression keeps (kat.jxs beside the
// books, rob.jox in the current folder): the one that holds every entry of
// the other and more, else the one whose latest recorded day is later,
// read as dates of the window 1992-2099 (the tests' today is 2024-03-05):
// a day of 1999 is older than every day of 2000 on, whatever its text; a
// copy that is not whole is never named.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXPLIK.h"
#include "loanstest.h"
#include "platform/dosfile.h"
#include "storage/btree.h"

namespace keptcopies_test {

namespace {

using loanstest::LoansTest;

// A loans file with the six indexes and one open history entry per date
// (YYMMDD) given; "" or what failed.
std::string copyWith(const std::string& name, const std::vector<std::string>& dates) {
  int32_t h = 0;
  if (MAKEX(name.c_str(), loans::kJoxPage) != ST_OK || OPENX(name.c_str(), 'W', &h) != ST_OK) return "make";
  const int32_t keep = loans::FDjox;
  loans::FDjox = h;
  const int made = loans::MAKEind();
  loans::FDjox = keep;
  if (made != 0) return "indexes";
  int i = 0;
  for (const std::string& d : dates) {
    uint8_t key[77] = {};
    std::memcpy(key, d.data(), 6);
    std::memcpy(key + 6, "000000", 6);
    key[12] = static_cast<uint8_t>('A' + i++);
    const uint8_t none[1] = {0};
    if (ADDKEY(h, "st", key, 1, none) != ST_OK) return "st " + d;
  }
  return CLOSEX(h) == ST_OK ? "" : "close";
}

// The copy's modification time a minute on (the engine may have named it
// in capitals).
void writtenLast(const std::string& name) {
  namespace fs = std::filesystem;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string on = fs::exists(name) ? name : upper;
  fs::last_write_time(on, fs::file_time_type::clock::now() + std::chrono::seconds(60));
}

struct Row {
  const char* name;
  std::vector<std::string> jxs, rob;  // the dates each copy records
  const char* last;                   // the copy written last
  const char* named;                  // the copy JOXnajnowsza names
};

const Row kRows[] = {
    {"1999 against 2000", {"990315"}, {"000101"}, "kat.jxs", "rob.jox"},
    {"1999 in both, a later loan in kat.jxs", {"991231", "240301"}, {"991231"}, "rob.jox", "kat.jxs"},
    {"the window's first day against the end of 1992", {"920101"}, {"921231"}, "kat.jxs", "rob.jox"},
    {"today against 1999 and yesterday", {"240305"}, {"990101", "240304"}, "kat.jxs", "kat.jxs"},
    {"the same latest day of 1999", {"991231"}, {"950101", "991231"}, "rob.jox", "rob.jox"},
    {"the same latest day of 2000", {"000101", "960101"}, {"000101"}, "kat.jxs", "kat.jxs"},
    // A copy that holds every entry of the other and more is named, even
    // written first: the other holds a loan fewer (a compression that left
    // entries out), whatever day they reach.
    {"the same latest day, the one written last an entry short", {"240305", "240301"}, {"240305"}, "rob.jox",
     "kat.jxs"},
    {"the same latest day of 1999, the one written last an entry short", {"991231", "991230"}, {"991231"},
     "rob.jox", "kat.jxs"},
    {"the other way round", {"240305"}, {"240305", "240301"}, "kat.jxs", "rob.jox"},
    // Neither holds all the other holds: the one written last.
    {"the same latest day, each with an entry of its own", {"240305", "240301"}, {"240305", "240302"}, "rob.jox",
     "rob.jox"},
};

TEST_F(LoansTest, KeptCopiesAreWeighedByDatesOfTheWindowNotByTexts) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(copyWith("kat.jxs", row.jxs), "");
    ASSERT_EQ(copyWith("rob.jox", row.rob), "");
    writtenLast(row.last);
    EXPECT_EQ(loans::JOXnajnowsza("kat.jox"), row.named);
    plat::remove("kat.jxs");
    plat::remove("rob.jox");
  }
}

// The day numbers of six-character dates: 92-99 are 1992-1999 while this
// year is before 2092, 00-91 are 2000-2091; no date is -1.
TEST_F(LoansTest, SixCharacterDatesReadInTheWindow) {
  EXPECT_EQ(loans::Dat6Bi("920101"), 0);
  EXPECT_EQ(loans::Dat6Bi("991231"), 2921);
  EXPECT_EQ(loans::Dat6Bi("000101"), 2922);
  EXPECT_EQ(loans::Dat6Bi("240305"), loanstest::kToday);
  EXPECT_EQ(loans::Dat6Bi("910101") > loans::Dat6Bi("240305"), true);
  EXPECT_EQ(loans::Dat6Bi("000000"), -1);
  EXPECT_EQ(loans::Dat6Bi("99023X"), -1);
  EXPECT_EQ(loans::Dat6Bi("990229"), -1);
}

// A rob.jox a killed compression left (cut in the middle of a page) is
// never named, even written last beside a whole kat.jxs, nor alone.
TEST_F(LoansTest, AKeptCopyThatIsNotWholeIsNeverNamed) {
  ASSERT_EQ(copyWith("kat.jxs", {"990101"}), "");
  std::vector<std::string> many;
  for (int i = 0; i < 60; ++i) many.push_back(i % 2 ? "240301" : "240302");
  ASSERT_EQ(copyWith("rob.jox", many), "");
  std::string bytes;
  ASSERT_TRUE(plat::read_file("rob.jox", bytes));
  ASSERT_GT(bytes.size(), 3000u);
  plat::remove("rob.jox");
  std::string cut = bytes.substr(0, bytes.size() - 1000);
  {
    std::ofstream out("rob.jox", std::ios::binary);
    out << cut;
  }
  writtenLast("rob.jox");
  EXPECT_EQ(loans::JOXnajnowsza("kat.jox"), "kat.jxs");
  plat::remove("kat.jxs");
  EXPECT_EQ(loans::JOXnajnowsza("kat.jox"), "");
}

}  // namespace

}  // namespace keptcopies_test
