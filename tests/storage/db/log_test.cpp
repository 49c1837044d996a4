// The change log and the session log, byte for byte.
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "dbtest.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/PULAPKA.h"

namespace db_log_test {

namespace {

// Runs the change log and the session log into real files and compares the bytes with text the
// tests build themselves. NAZbaz gives the change log its file name, kat.log, while the session
// log is qel.log and only mentions the database in its opening line. Session calls must run in
// order: OTWlog opens the handle FDwl, LOGwpi and LOGnrd write through it, ZAMlog sets it back to
// -1.
class LogTest : public dbtest::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    std::strcpy(NAZbaz, "kat");
  }
  // Today and now as the logs write them.
  static std::string date() {
    char d[16] = {};
    return std::string(d, static_cast<size_t>(BDAT(d, 2)));
  }
  static std::string time() {
    char t[16] = {};
    BTIM(t);
    return std::string(t, 8);
  }
};

// The tail is the number right-aligned in 11 columns, a blank, the letter, a blank, and LN padded
// or cut to 8. A zero number with M becomes nrdok with W, so 0 and 512 give "512 W"; with B or G
// the column stays blank.
struct ChangeCase {
  const char* name;
  int32_t number;
  char letter;
  const char* ln;  // nullptr: LN unset
  int32_t current; // nrdok
  const char* tail;  // columns 20-41
};

class ChangeLogTest : public LogTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeLogTest, LineHasItsLayout) {
  const ChangeCase& c = GetParam();
  if (c.ln) setenv("LN", c.ln, 1);
  nrdok = c.current;
  // This switch alone turns the change log on; wsklog does the same in a later test.
  MENwskI = kMenIChangeLog;
  std::string expected = date() + "  " + time() + c.tail + "\r\n";
  ASSERT_EQ(LOGlog(c.number, c.letter), 0);
  std::string got = dbtest::readFile("kat.log");
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got.size(), 44u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ChangeLogTest,
    ::testing::Values(
        ChangeCase{"Modified", 77, 'M', "ST1", 5, "         77 M ST1     "},
        ChangeCase{"NewDocumentNumbered", 0, 'M', nullptr, 512, "        512 W         "},
        ChangeCase{"IndexErrorHasNoNumber", 0, 'B', "kasa", 9, "            B kasa    "},
        ChangeCase{"LongWorkstationNameIsCut", 2147483647, 'U', "stanowisko12", 1, " 2147483647 U stanowis"},
        ChangeCase{"BatchStart", 0, 'G', "", 3, "            G         "}),
    [](const ::testing::TestParamInfo<ChangeCase>& i) { return std::string(i.param.name); });

TEST_F(LogTest, ChangeLogIsWrittenOnlyWhenSwitchedOn) {
  nrdok = 3;
  LOGlog(3, 'M');
  EXPECT_FALSE(dbtest::fileExists("kat.log"));
  wsklog = 1;
  LOGlog(3, 'M');
  LOGlog(4, 'U');
  std::string got = dbtest::readFile("kat.log");
  ASSERT_EQ(got.size(), 88u);
  EXPECT_EQ(got.substr(32, 1), "M");
  // Each line takes 44 bytes, so the second line's letter is at 44 + 32.
  EXPECT_EQ(got.substr(44 + 32, 1), "U");
}

// Needs no switch. Unlike LOGlog, a zero number prints as 0, and the text is split every 70
// characters: 75 become 70 and 5, then an empty line.
TEST_F(LogTest, DiagnosticLineIsWrittenAlways) {
  std::string text(75, 'x');
  std::string expected = date() + "  " + time() + std::string(10, ' ') + "0" + std::string(11, ' ') + "\r\n" +
                         std::string(70, 'x') + "\r\n" + "xxxxx\r\n\r\n";
  ASSERT_EQ(LOGlogV(text.c_str(), 0), 0);
  EXPECT_EQ(dbtest::readFile("kat.log"), expected);
}

TEST_F(LogTest, SessionLogLinesHaveTheirPrefixes) {
  nrdok = 512;
  BLwe = 2;
  std::string prefix = date() + "  " + time() + "  ";
  ASSERT_EQ(OTWlog(), 0);
  // First argument: 0 writes date and time, 1 no prefix, 2 the time alone. Last argument: 0 ends
  // the line, 1 leaves it open for the next call, 3 appends nrdok and ends it.
  LOGwpi(2, "x", 3);
  LOGwpi(0, "start", 1);
  LOGwpi(1, " dalej", 0);
  LOGnrd(0);
  // 1 | 4 drops the line ends on both sides; 2 drops the label.
  LOGnrd(1 | 4);
  LOGnrd(2);
  ASSERT_EQ(ZAMlog(), 0);
  EXPECT_EQ(FDwl, -1);
  std::string expected = prefix + "Otwarcie logu (baza kat)\r\n" + time() + "  x512\r\n" + prefix +
                         "start dalej\r\n" + "\r\ndokument: 512\r\n" + "dokument: 512" + "\r\n512\r\n" + prefix +
                         MZ("Zamknięcie logu") + "\r\n\r\n";
  EXPECT_EQ(dbtest::readFile("qel.log"), expected);
}

TEST_F(LogTest, SessionLogClosesSilentlyWhenErrorsGoToTheScreen) {
  BLwe = 1;
  ASSERT_EQ(OTWlog(), 0);
  ASSERT_EQ(ZAMlog(), 0);
  std::string got = dbtest::readFile("qel.log");
  EXPECT_EQ(got.find("Zamkni"), std::string::npos);
  EXPECT_EQ(got.substr(got.size() - 2), "\r\n");
}

TEST_F(LogTest, UnopenableSessionLogIsReported) {
  // A directory of that name makes the open fail.
  ASSERT_EQ(mkdir("qel.log", 0755), 0);
  EXPECT_EQ(OTWlog(), -1);
  EXPECT_EQ(dbtest::lastMessage(), MZ("Nie można otworzyć zbioru \"qel.log\""));
  EXPECT_EQ(FDwl, -1);
  EXPECT_EQ(LOGwpi(0, "nic", 0), 0);
}

}  // namespace

}  // namespace db_log_test
