// Questions: the image of the current question, stored questions, the
// standard question and question files written and read byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "console/MENU.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "retfix.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/OPRKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/USTKRY.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NUXF.h"
#include "tests/support/inproc.h"

namespace question_test {

using namespace rettest;

namespace {

std::string slurp(const std::string& path) {
  std::string data;
  plat::read_file(path, data);
  return data;
}

void spit(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A line of the question file as the rules lay it out: blanks, the given
// texts at their offsets, CR LF at the end (text mode).
std::string line(int length, const std::vector<std::pair<int, std::string>>& at) {
  std::string s(static_cast<size_t>(length - 1), ' ');
  for (const auto& [pos, text] : at) s.replace(static_cast<size_t>(pos), text.size(), text);
  return s + "\r\n";
}

std::string nul(const std::string& digits) { return digits + std::string(1, '\0'); }

// The 40 value numbers of a row from offset 15.
std::vector<std::pair<int, std::string>> values(const std::vector<int>& bytes) {
  std::vector<std::pair<int, std::string>> v;
  for (int j = 0; j < 40; ++j) v.push_back({15 + 4 * j, nul(std::to_string(j < static_cast<int>(bytes.size()) ? bytes[j] : 0))});
  return v;
}

std::vector<std::pair<int, std::string>> join(std::vector<std::pair<int, std::string>> a,
                                              const std::vector<std::pair<int, std::string>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ------------------------------------------------------------------ image

TEST(Image, RowsTravelWithoutValuesAndKeepALeadingStar) {
  big();
  table({{0, RK, ">=", "5"}, {1, A245, "@", "*tadeusz"}, {1, A100, "^", "KOW"}, {2, 10005, "+", ""}}, 1);
  USTkry8();
  const uint8_t expected[1 + 4 * 5] = {4,
                                       RK, 0, 0, '>', '=',
                                       A245, 0, 1, '@', '@',  // the marker: the value began with '*'
                                       A100, 0, 1, '^', ' ',
                                       10005 & 0xFF, 10005 >> 8, 2, '+', ' '};
  EXPECT_EQ(std::memcmp(OPIpyt, expected, sizeof expected), 0);

  USTkry9();
  ASSERT_EQ(KRYTile(), 4);
  EXPECT_EQ(KRYel(3), 10005);
  EXPECT_EQ(KRYkind(3), 2);
  EXPECT_EQ(KRYop2(0), '=');
  // The pattern row comes back as one star followed by empty cells.
  EXPECT_EQ(KRYop(1), '@');
  EXPECT_EQ(KRYop2(1), ' ');
  EXPECT_EQ(KRYval(1)[0], '*');
  for (int k = 1; k < 40; ++k) EXPECT_EQ(KRYval(1)[k], 176) << k;
  EXPECT_EQ(KRYval(2)[0], 176);
  for (int k = 0; k < kKrytValue; ++k) EXPECT_EQ(KRYval(0)[k], 0);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(KRYstate(r), 2);
    EXPECT_EQ(KRYdok(r), 0);
  }
}

// --------------------------------------------------------- stored questions

StoredQuestion question(int count, int mode, const std::vector<QuestionRow>& rows, const char* name) {
  StoredQuestion q{};
  q.header = static_cast<uint8_t>(count | (mode << 5));
  for (size_t i = 0; i < rows.size(); ++i) q.rows[i] = rows[i];
  std::memset(q.name, ' ', sizeof q.name);
  std::memcpy(q.name, name, std::strlen(name));
  return q;
}

TEST(Stored, IndexRowsTurnIntoListPositions) {
  big();
  static StoredQuestion q[kQuestions];
  std::memset(q, 0, sizeof q);
  // Index table numbers: 3 is RK (list position 2), 9 does not exist.
  q[4] = question(4, 2,
                  {{3, 0, 0, '>', ' '}, {9, 0, 0, '=', ' '}, {A100, 0, 1, '=', ' '}, {10002 & 0xFF, 10002 >> 8, 2, '@', '@'}},
                  "moje pytanie");
  packQuestions(q, BUFOR);
  NRszu = 5;
  wsklub = 0;
  KRYTileU(3);
  ASSERT_EQ(USTkry3(0), 0);
  EXPECT_EQ(wsklub, 2);
  EXPECT_EQ(KRYTile(), 0);
  const uint8_t expected[1 + 3 * 5] = {3, RK, 0, 0, '>', ' ', A100, 0, 1, '=', ' ', 10002 & 0xFF, 10002 >> 8, 2, '@', '@'};
  EXPECT_EQ(std::memcmp(OPIpyt, expected, sizeof expected), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(OPIpyt + kOPIpytName), 12), "moje pytanie");
}

TEST(Stored, ReloadReadsTheDescriptionAndAFailureForgetsIt) {
  big();
  static StoredQuestion q[kQuestions];
  std::memset(q, 0, sizeof q);
  q[31] = question(1, 1, {{A900, 0, 1, '=', ' '}}, "ostatnie");
  packQuestions(q, BUFOR);
  const int32_t before = OPIorg.questionRec;
  ASSERT_EQ(ZAPopip(0, before ? 1 : 0), 0);
  ASSERT_EQ(ZAPopio(0, 1), 0);
  std::memset(BUFOR, 0, kQuestionsSize);
  NRszu = 32;
  ASSERT_EQ(USTkry3(1), 0);
  EXPECT_EQ(OPIpyt[0], 1);
  EXPECT_EQ(OPIpyt[1], A900);
  EXPECT_EQ(wsklub, 1);
  EXPECT_NE(PYTmas[31], 0);

  // A record that is no question record: the questions are forgotten.
  const int32_t kept = OPIorg.questionRec;
  OPIorg.questionRec = OPIorg.structRec;
  EXPECT_EQ(USTkry3(1), -1);
  EXPECT_EQ(OPIorg.questionRec, 0);
  EXPECT_EQ(NRszu, -1);
  OPIorg.questionRec = kept;
}

TEST(Standard, OneIndexRowPerIndex) {
  big();
  std::memset(OPIpyt, 0x55, sizeof OPIpyt);
  USTkry4();
  ASSERT_EQ(KRYTile(), 5);
  const uint8_t expected[1 + 5 * 5] = {5, AU, 0, 0, ' ', ' ', TY, 0, 0, ' ', ' ', RK, 0, 0, ' ', ' ',
                                       HA, 0, 0, ' ', ' ', SY, 0, 0, ' ', ' '};
  EXPECT_EQ(std::memcmp(OPIpyt, expected, sizeof expected), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(OPIpyt + kOPIpytName), 40), std::string(40, ' '));
}

// ---------------------------------------------------------- question files

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    big();
    ILEgwz = 1;
    ::remove("q1.pyt");
    ::remove("q2.pyt");
    ::remove("zly.pyt");
  }
  void TearDown() override { qeltest::drop_script(); }
};

TEST_F(FileTest, WrittenAsTheLayoutSaysAndReadBack) {
  table({{1, A100, "=", "Ab"}, {2, 10005, ">=", "3"}}, 2);
  szulic = 3;
  USTdisp();  // the question is written from the criteria screen
  keys("q1\\Enter");
  ASSERT_EQ(PISZkry(0), 0);
  const std::string head = line(80, {{0, "PYT"}, {10, nul("2")}, {14, nul("3")}, {18, nul("2")}});
  const std::string row1 = line(200, join({{0, nul("1")}, {5, nul("1")}, {8, nul("2")}, {12, "= "}}, values({2, 4})));
  // A five-digit element: its NUL gives way to the kind.
  const std::string row2 = line(200, join({{0, "10005"}, {5, nul("2")}, {8, nul("2")}, {12, ">="}}, values({'3'})));
  EXPECT_EQ(slurp("q1.pyt"), head + row1 + row2);

  // Read back into an emptied table, with the mode and the action.
  std::memset(KRYT, 0, sizeof KRYT);
  wsklub = 0;
  szulic = 0;
  keys("q1\\Enter");
  ASSERT_EQ(USTkry6(), 0);
  EXPECT_EQ(wsklub, 2);
  EXPECT_EQ(szulic, 3);
  ASSERT_EQ(KRYTile(), 2);
  EXPECT_EQ(KRYel(1), 10005);
  EXPECT_EQ(KRYkind(1), 2);
  EXPECT_EQ(KRYop(1), '>');
  EXPECT_EQ(KRYop2(1), '=');
  EXPECT_EQ(KRYval(1)[0], '3');
  EXPECT_EQ(KRYval(0)[0], 2);
  EXPECT_EQ(KRYval(0)[1], 4);

  // And written again: the same bytes.
  keys("q2\\Enter");
  ASSERT_EQ(PISZkry(0), 0);
  EXPECT_EQ(slurp("q2.pyt"), slurp("q1.pyt"));
}

TEST_F(FileTest, ActionTenIsWrittenAsZeroAndNotReadBack) {
  table({{1, A900, "+", ""}});
  szulic = 10;
  USTdisp();
  keys("q1\\Enter");
  ASSERT_EQ(PISZkry(0), 0);
  EXPECT_EQ(slurp("q1.pyt").substr(14, 2), nul("0"));
  keys("q1\\Enter");
  ASSERT_EQ(USTkry6(), 0);
  EXPECT_EQ(szulic, 10);
}

TEST_F(FileTest, AnExistingFileIsRefused) {
  spit("q1.pyt", "x");
  table({{1, A900, "+", ""}});
  USTdisp();
  BLAtek[0] = 0;
  keys("q1\\Enter \\Esc q2\\Enter");
  ASSERT_EQ(PISZkry(0), 0);
  EXPECT_EQ(slurp("q1.pyt"), "x");
  EXPECT_FALSE(slurp("q2.pyt").empty());
}

// A question file the disk does not take (every write refused with
// ENOSPC, as on a full disk, or the close): message 0075, the failure
// counted for the run (it does not end with 0), and the file, which did
// not exist, not left half written.
namespace refused {
int g_errno = 0;
int writes(plat::FileOp op, int, uint32_t, uint32_t*) { return op == plat::FileOp::Write ? g_errno : 0; }
}  // namespace refused

TEST_F(FileTest, ANotWrittenFileIsSaidCountedAndNotLeft) {
  for (const int err : {ENOSPC, EIO}) {
    SCOPED_TRACE(err);
    ::remove("q1.pyt");
    plat::forget_write_failures();
    table({{1, A100, "=", "Ab"}, {2, 10005, ">=", "3"}}, 2);
    USTdisp();
    keys("q1\\Enter \\Esc");
    refused::g_errno = err;
    plat::set_fault_injector(refused::writes);
    BLAtek[0] = 0;
    EXPECT_EQ(PISZkry(0), 0);
    plat::set_fault_injector(nullptr);
    EXPECT_EQ(qeltest::last_message(), 75);
    EXPECT_EQ(plat::write_failure(), err);
    EXPECT_EQ(BLAwewyKod(0), 5);
    EXPECT_FALSE(plat::exists("q1.pyt"));
  }
  plat::forget_write_failures();
}

TEST_F(FileTest, AnEmptyQuestionIsNotWritten) {
  table({});
  USTdisp();
  BLAtek[0] = 0;
  EXPECT_EQ(PISZkry(0), -1);
  EXPECT_EQ(qeltest::last_message(), 240);
}

TEST_F(FileTest, AnInvalidQuestionIsNotWrittenWithTheCheck) {
  table({{0, RK, ">", "1"}, {0, AU, ">", "A"}});
  USTdisp();
  BLAtek[0] = 0;
  EXPECT_EQ(PISZkry(1), -1);
  EXPECT_EQ(qeltest::last_message(), 445);
}

struct BadFile {
  const char* what;
  std::string bytes;
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }

std::string goodHead(const char* mode = "1", const char* action = "2", const char* count = "1") {
  return line(80, {{0, "PYT"}, {10, nul(mode)}, {14, nul(action)}, {18, nul(count)}});
}
std::string goodRow(const char* element = "1", const char* kind = "1", const char* value0 = "2") {
  return line(200, join({{0, nul(element)}, {5, nul(kind)}, {8, nul("2")}, {12, "= "}},
                        join(values({}), {{15, nul(value0)}})));
}

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

// A refused file leaves the table empty and the mode and action as they
// were, whatever part of it is wrong.
TEST_P(BadFileTest, RefusedWhole) {
  big();
  spit("zly.pyt", GetParam().bytes);
  wsklub = 0;
  szulic = 0;
  KRYTileU(2);
  BLAtek[0] = 0;
  keys("zly\\Enter");
  EXPECT_EQ(USTkry6(), -1) << GetParam().what;
  EXPECT_EQ(qeltest::last_message(), 500);
  EXPECT_EQ(KRYTile(), 0);
  EXPECT_EQ(wsklub, 0);
  EXPECT_EQ(szulic, 0);
  qeltest::drop_script();
}

const BadFile kBadFiles[] = {
    {"another magic", "PYX" + goodHead().substr(3) + goodRow()},
    {"mode 3", goodHead("3") + goodRow()},
    {"action 4", goodHead("1", "4") + goodRow()},
    {"16 rows", goodHead("1", "2", "16") + goodRow()},
    {"no rows", goodHead("1", "2", "0")},
    {"a short head", goodHead().substr(0, 60)},
    {"a row missing", goodHead("1", "2", "2") + goodRow()},
    {"a short row", goodHead() + goodRow().substr(0, 150)},
    {"kind 3", goodHead() + goodRow("1", "3")},
    {"a value above 255", goodHead() + goodRow("1", "1", "256")},
    {"a value that is no number", goodHead() + goodRow("1", "1", "x")},
    {"an element the structure lacks", goodHead() + goodRow("900")},
    {"a system variable out of range", goodHead() + goodRow("10008", "2")},
};

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::ValuesIn(kBadFiles));

TEST_F(FileTest, TheActionIsNotCheckedWhenFixed) {
  spit("zly.pyt", goodHead("1", "9") + goodRow());
  szulic = 10;
  keys("zly\\Enter");
  EXPECT_EQ(USTkry6(), 0);
  EXPECT_EQ(szulic, 10);
  EXPECT_EQ(wsklub, 1);
  szulic = 0;
}

}  // namespace

}  // namespace question_test
