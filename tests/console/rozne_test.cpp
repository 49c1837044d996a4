// Dates, day numbers, number formatting, the history file and small services.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "console/mazovia.h"
#include "console/ROZNE.h"
#include "platform/dosfile.h"
#include "support/globals.h"

namespace rozne_test {

namespace {

// The globals these tests set, put back after each.
class RozneTest : public ::testing::Test {
  qeltest::SavedGlobals saved_{Bacl, BUFOR1, DLBUF, Daty, OPIdok1, OPIstr, OPInaz1, TypDok, czylicI, czylicS, szulic, wsklic, wsklitE, wsklitK, wsklitM, wsklub, wsknaz, insrep};
};
using Dates = RozneTest;
using Numbers = RozneTest;
using Services = RozneTest;
using StatusMarks = RozneTest;
using History = RozneTest;

// Made for the child process of a death test, where a failed EXPECT would not reach the parent:
// the exit code tells which check failed. Codes must differ from 0, which means success, and be
// unique within a function. std::_Exit runs no destructors or exit handlers.
#define CHECK_OR_EXIT(cond, code) \
  do {                            \
    if (!(cond)) std::_Exit(code); \
  } while (0)

TEST_F(Dates, StoredDateInEveryForm) {
  struct Case {
    int form;
    const char* text;
  } cases[] = {
      {0, "24.03.05"}, {1, "240305"}, {2, "2024.03.05"}, {3, "2024/03/05"}, {4, "2024-03-05"},
      {5, "2024.03"},  {6, "20240305"}, {7, "030524"}, {8, "2024"}, {9, "05.03.2024"},
  };
  for (const Case& t : cases) {
    char out[16];
    // The filler shows how far BDATk writes; callers must use the returned length, as the text has
    // no end mark.
    std::memset(out, '#', sizeof out);
    int n = BDATk("240305", out, t.form);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), t.text) << t.form;
    EXPECT_EQ(out[n], '#') << "no terminator is written";
  }
  char out[16];
  // The century follows from the two-digit year: 99 is taken as 1999 but 89 as 2089.
  EXPECT_EQ(std::string(out, static_cast<size_t>(BDATk("991231", out, 2))), "1999.12.31");
  EXPECT_EQ(std::string(out, static_cast<size_t>(BDATk("891231", out, 2))), "2089.12.31");
  // Forms outside 0 to 9 give length 0.
  EXPECT_EQ(BDATk("240305", out, -1), 0);
  EXPECT_EQ(BDATk("240305", out, 10), 0);
}

// Day 0 is 1 January 1992. That is a leap year, so day 59 (31 + 28) is 29 February and day 365 is
// still in 1992. Day 39446 ends 2099, and numbers on either side of the range return -1.
TEST_F(Dates, DayNumbersAtBothEndsOfTheirRange) {
  struct Case {
    int32_t day;
    int result;
    const char* date;
  } cases[] = {
      {0, 0, "19920101"},     {59, 0, "19920229"},    {60, 0, "19920301"},  {365, 0, "19921231"},
      {366, 0, "19930101"},   {424, 0, "19930228"},   {425, 0, "19930301"}, {2982, 0, "20000301"},
      {39446, 0, "20991231"}, {39447, -1, nullptr},   {-1, -1, nullptr},
  };
  for (const Case& t : cases) {
    // Daty holds eight date characters, then the day number in four bytes. The dashes show that a
    // refused number leaves the text untouched.
    std::memcpy(Daty, "--------", 8);
    std::memcpy(Daty + 8, &t.day, sizeof t.day);
    EXPECT_EQ(DatyBiZn(), t.result) << t.day;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Daty), 8), t.date ? t.date : "--------") << t.day;
  }
}

void ClockOnTheScreen() {
  // The clock of the headless console: 2024-03-05 09:07:45.
  char out[16];
  CHECK_OR_EXIT(std::string(out, static_cast<size_t>(BDAT(out, 2))) == "2024.03.05", 1);
  CHECK_OR_EXIT(std::string(out, static_cast<size_t>(BDAT(out, 7))) == "030524", 2);
  CHECK_OR_EXIT(BTIM2(out) == 6 && std::string(out, 6) == "090745", 3);
  CHECK_OR_EXIT(BTIM(out) == 9 && std::string(out, 9) == "09:07:45 ", 4);
  // 09:07:45 gives 3 hours here, not 9, so BTIM1 does not count from midnight; the checks below
  // use it for differences.
  CHECK_OR_EXIT(BTIM1() == 3 * 3600 + 7 * 60 + 45, 5);
  CLREKR();
  // The hundreds of the first argument are the screen row. The second chooses the content: 1 the
  // date, 7 date and time, 2 and 0 the time alone.
  DTIM(100, 2);
  DTIM(200, 1);
  DTIM(300, 7);
  DTIM(400, 0);
  auto row = [](int r, int n) { return std::string(reinterpret_cast<char*>(ekranZ) + r * 80, static_cast<size_t>(n)); };
  CHECK_OR_EXIT(row(1, 9) == "09:07:45 ", 6);
  CHECK_OR_EXIT(row(2, 11) == "05/03/2024 ", 7);
  CHECK_OR_EXIT(row(3, 17) == "05/03/2024 09:07 ", 8);
  CHECK_OR_EXIT(row(4, 9) == "09:07:45 ", 9);
  // Day number 60 set byte by byte, lowest first: 1 March 1992, as in the day number table above.
  Daty[8] = 60;
  Daty[9] = Daty[10] = Daty[11] = 0;
  DISPdat(500);
  CHECK_OR_EXIT(row(5, 11) == "1992.03.01 ", 10);
  // ekranY is one more than the row index into ekranZ: the text stands in row 5 and ekranY is 6.
  CHECK_OR_EXIT(ekranX == 11 && ekranY == 6, 11);
  // With no key waiting a wait runs its time out.
  int start = BTIM1();
  CHECK_OR_EXIT(BTIMsek(2) == 0, 12);
  CHECK_OR_EXIT(BTIM1() - start >= 3, 13);
  // BTIM3 answers 1 for a start at least 3 seconds back with a limit of 2, and 0 for a start taken
  // just now.
  CHECK_OR_EXIT(BTIM3(start, 2) == 1 && BTIM3(BTIM1(), 2) == 0, 14);
  std::_Exit(0);
}

TEST_F(Dates, TodayAndTheClockFromTheConsole) {
  // The threadsafe style runs the test binary anew for the child, which starts with fresh globals.
  // What the child does to the screen and clock state never reaches this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ClockOnTheScreen(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Dates, StampsTheCurrentDocument) {
  // Both dates differ from the clock's 240305, so a kept date can be told from a stamped one.
  std::memcpy(OPIdok.h.entryDate, "990101", 6);
  std::memcpy(OPIdok.h.modDate, "991231", 6);
  USTdat(0);  // a new document: entered today, never modified
  EXPECT_EQ(std::string(OPIdok.h.entryDate, 6), "240305");
  EXPECT_EQ(std::string(OPIdok.h.modDate, 6), "      ");
  std::memcpy(OPIdok.h.entryDate, "990101", 6);
  USTdat(1);  // a modification keeps the entry date
  EXPECT_EQ(std::string(OPIdok.h.entryDate, 6), "990101");
  EXPECT_EQ(std::string(OPIdok.h.modDate, 6), "240305");
}

TEST_F(Dates, DocumentTypeFromTheLeaderOfTheCurrentDocument) {
  // Structure: TYT, LDR with subfields c and d, 008; names under mask 0.
  const struct {
    const char* name;
    uint8_t flags;
  } elements[] = {{"TYT", 0}, {"ldr", 0}, {"c", 1}, {"d", 1}, {"008", 0}};
  OPIstr.count = OPInaz1.count = 5;
  for (int i = 0; i < 5; ++i) {
    // Flag 0 marks a field and 1 a subfield of the field before it, so c and d belong to "ldr".
    // That name is in lower case, so the leader is found whatever its case.
    OPIstr.el[i].flags = elements[i].flags;
    OPInaz1.el[i].nameLen = static_cast<uint8_t>(std::strlen(elements[i].name));
    std::memcpy(OPInaz1.el[i].name, elements[i].name, OPInaz1.el[i].nameLen);
  }
  unsigned char record[64] = {};
  // BUFOR1 points at a local array from here on; the fixture puts the old pointer back when the
  // test is over.
  BUFOR1 = record;
  DLBUF = sizeof record;
  // A document of entries (element, text) laid into the record.
  auto document = [&](std::vector<std::pair<int, std::string>> entries) {
    // Each text is laid down with 0xFD after it, and its entry keeps the offset of its first byte:
    // "a" and "m" give a, FD, m, FD with positions 0 and 2.
    int pos = 0;
    OPIdok1.h.count = static_cast<int16_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      OPIdok1.e[i].element = entries[i].first;
      OPIdok1.e[i].position = static_cast<uint16_t>(pos);
      for (char ch : entries[i].second) record[pos++] = static_cast<unsigned char>(ch);
      record[pos++] = 0xFD;
    }
  };
  struct Case {
    std::vector<std::pair<int, std::string>> entries;
    int result, type;
  } cases[] = {
      {{{0, "Tytul"}, {2, "a"}, {3, "m"}}, 0, 1},
      {{{2, "A"}, {3, "S"}}, 0, 2},           // values are case-free
      {{{2, "t"}, {3, "x"}}, 0, 12},
      {{{2, "a"}, {2, "c"}, {3, "m"}}, 0, 3},  // the last entry counts
      {{{2, "q"}, {3, "m"}}, 0, 0},
      {{{2, "a"}}, -1, 0},                     // no level in the document
  };
  for (const auto& c : cases) {
    document(c.entries);
    // A value no case expects, so a result of 0 proves that TypDok was written, also when the call
    // returns -1.
    TypDok = 99;
    EXPECT_EQ(UstTypD1(), c.result);
    EXPECT_EQ(TypDok, c.type);
  }
  // A structure without a leader field.
  OPInaz1.el[1].name[0] = 'X';
  document({{2, "a"}, {3, "m"}});
  // Subfields c and d are still there with good values, but under "Xdr" they do not count. This
  // case comes last because it changes the structure for good.
  EXPECT_EQ(UstTypD1(), -1);
  EXPECT_EQ(TypDok, 0);
}

TEST_F(Numbers, FixedWidthTexts) {
  char b[16];
  std::memset(b, '#', sizeof b);
  // Too many digits lose the high ones, 12345 in 3 places being "345"; too few are filled with
  // zeros. No terminator follows.
  itoa0(12345, b, 3);
  EXPECT_EQ(std::string(b, 4), "345#");
  itoa0(7, b, 4);
  EXPECT_EQ(std::string(b, 4), "0007");
  // The text is set to the right over blanks, and the result is the length the whole number needs,
  // sign included, even when it is cut: 123456 in 4 places leaves "3456" and returns 6. A result
  // above n therefore tells of a cut.
  struct Case {
    int32_t value;
    int n;
    const char* text;
    int used;
  } cases[] = {
      {42, 6, "    42", 2},  {-42, 6, "   -42", 3},          {0, 3, "  0", 1},
      {-2147483647 - 1, 12, " -2147483648", 11}, {123456, 4, "3456", 6},
  };
  for (const Case& t : cases) {
    std::memset(b, '#', sizeof b);
    EXPECT_EQ(ltoa0(t.value, b, t.n), t.used) << t.value;
    EXPECT_EQ(std::string(b, static_cast<size_t>(t.n)), t.text) << t.value;
    EXPECT_EQ(b[t.n], '#');
  }
}

TEST_F(Services, PrintedWidthOfMarkup) {
  // Markup does not count as its two characters: "#c" prints 3 wide, "#A" 22, and "#R", "#Y" and
  // "#Z" take no width. "#?x" counts as the three characters it is written with.
  EXPECT_EQ(RAMAodp1("#c"), 3);
  EXPECT_EQ(RAMAodp1("#A"), 22);
  EXPECT_EQ(RAMAodp1("ab#Rc"), 3);
  EXPECT_EQ(RAMAodp1("#Y#Z"), 0);
  EXPECT_EQ(RAMAodp1("#?x"), 3);
  EXPECT_EQ(RAMAodp1(""), 0);
}

TEST_F(Services, DocumentTypeFromTheLeader) {
  // For type "a" the level decides: m or b give 1, s gives 2, c gives 0. Type "t" gives 12 even
  // with the level "x", and letters of either case are taken.
  struct Case {
    char type, level;
    int result;
  } cases[] = {{'a', 'm', 1}, {'A', 'b', 1}, {'A', 'S', 2}, {'A', 'C', 0}, {'t', 'x', 12},
               {'c', 'a', 3}, {'M', ' ', 11}, {'z', 'a', 0}, {'i', 'm', 8}};
  for (const Case& t : cases) {
    UstTypD(t.type, t.level);
    EXPECT_EQ(TypDok, t.result) << t.type << t.level;
  }
}

TEST_F(Services, OperatorPositions) {
  EXPECT_STREQ(TABkryOP, " =<>#!^@-+/1*&~`$|");
  // Compares addresses, not texts: entry 5 of TABtek must be the very table TABkryOP.
  EXPECT_EQ(TABtek[5], TABkryOP);
  for (int i = 0; TABkryOP[i]; ++i) EXPECT_EQ(JAKIopR(static_cast<unsigned char>(TABkryOP[i])), i);
  // A character not in the table gives 18, the table's length and one past its last position, 17.
  // Callers have to check for it before using the result as an index.
  EXPECT_EQ(JAKIopR('x'), 18);
  EXPECT_EQ(JAKIopR(0), 18);
  EXPECT_EQ(MIN(3, -2), -2);
  EXPECT_EQ(MAX(3, -2), 3);
  EXPECT_EQ(isdigin('7'), 1);
  EXPECT_EQ(isdigin('a'), 0);
}

TEST_F(Services, SmallServicesOfTwoIntegersAndDigits) {
  // The last pair spans the whole range of int, where a comparison by subtraction would overflow.
  const struct {
    int a, b, min, max;
  } pairs[] = {{3, -2, -2, 3}, {-2, 3, -2, 3}, {5, 5, 5, 5}, {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}};
  for (const auto& p : pairs) {
    EXPECT_EQ(MIN(p.a, p.b), p.min) << p.a << " " << p.b;
    EXPECT_EQ(MAX(p.a, p.b), p.max) << p.a << " " << p.b;
  }
  // "/" and ":" are the neighbours of "0" and "9" in ASCII, and 0xB0 is "0" with the high bit set.
  const struct {
    int c, digit;
  } chars[] = {{'0', 1}, {'9', 1}, {'/', 0}, {':', 0}, {' ', 0}, {0, 0}, {0xB0, 0}};
  for (const auto& c : chars) EXPECT_EQ(isdigin(c.c), c.digit) << c.c;
  // MOVtek copies n bytes, overlapping ranges included, and nothing for n 0.
  const struct {
    int from, to, n;
    const char* after;
  } moves[] = {{0, 4, 3, "abcdabch"}, {2, 0, 5, "cdefgfgh"}, {0, 4, 0, "abcdefgh"}, {1, 2, 6, "abbcdefg"}};
  for (const auto& m : moves) {
    char buffer[] = "abcdefgh";
    // The source comes first and the target second, the reverse of memmove. In the last case six
    // bytes move up by one, where a plain copy from low to high would repeat the "b" to the end.
    EXPECT_EQ(MOVtek(buffer + m.from, buffer + m.to, m.n), 0);
    EXPECT_EQ(std::string(buffer), m.after) << m.from << " " << m.to << " " << m.n;
  }
}

std::string row(int r) { return std::string(reinterpret_cast<char*>(ekranZ) + r * 80, 80); }
// Only blanks at the end go; those in front stay, so a comparison also checks the column where the
// text starts.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST_F(StatusMarks, ModesShownInTheBars) {
  wsklitE = wsklitK = wsklitM = 1;
  GOTOXY2(0x2000);
  USTir(1);
  EXPECT_EQ(insrep, 1);
  EXPECT_EQ(trimmed(row(21)), std::string(48, ' ') + " INS:  DOPISYWANIE    ZAMIANA");
  // Attributes lie in ekranS at the same index as the characters in ekranZ. With 1 the bar starts
  // at column 67, around "ZAMIANA"; with 0 it moves to column 54, around "DOPISYWANIE", and column
  // 67 turns normal again.
  EXPECT_EQ(ekranS[21 * 80 + 67], EreviZ);
  EXPECT_EQ(ekranS[21 * 80 + 66], EnoriZ);
  EXPECT_EQ(ekranK, 99);
  USTir(0);
  EXPECT_EQ(ekranS[21 * 80 + 54], EreviZ);
  EXPECT_EQ(ekranS[21 * 80 + 67], EnoriZ);
  EXPECT_EQ(ekranK, 20);

  wsklub = 1;
  szulic = 2;
  czylicS = 0;
  USTsl();
  EXPECT_EQ(ekranS[1 * 80 + 38], EreviZ);
  EXPECT_EQ(ekranS[1 * 80 + 37], EnoriZ);
  EXPECT_EQ(ekranS[2 * 80 + 42], EreviZ);
  EXPECT_EQ(ekranZ[2 * 80 + 39], '*');
  szulic = 10;
  USTsl();
  // The label takes columns 29 to 50 and so covers column 39, where the "*" stood for szulic 2.
  EXPECT_EQ(row(2).substr(29, 22), " WYBIERANIE DO ZBIORU ");
  wsklub = 0;
  szulic = 0;

  // The first argument ends up in wsklic, the second in czylicI.
  USTlic(0, 2);
  EXPECT_EQ(wsklic, 0);
  EXPECT_EQ(czylicI, 2);
  EXPECT_EQ(row(22).substr(48, 6), "#    *");

  wsknaz = 4096;
  USTpn(1);
  // The 4096 set before stays and 1287 is added to it: 4096 + 1287 = 5383.
  EXPECT_EQ(wsknaz, 5383);
  // The screen holds one byte for each character, so the letter is given as its byte; the blank
  // after it also ends the hex escape.
  EXPECT_EQ(row(21).substr(53, 26), std::string("         F6  POMI\xE3  nazwy "));
  EXPECT_EQ(ekranS[21 * 80 + 65], EreviZ);
}

// Binary mode keeps zero bytes and the exact size, which the history checks compare. A file that
// cannot be opened reads as an empty string.
std::string slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Returning 0 lets an operation go ahead; an error code makes it fail, here after 100 bytes.
int fail_writes(plat::FileOp op, int, uint32_t, uint32_t* short_write) {
  if (op != plat::FileOp::Write) return 0;
  *short_write = 100;  // part of the history reaches the disk, then it fails
  return ENOSPC;
}

void HistoryFileSurvivesAFailedWrite() {
  char dir[] = "/tmp/qelhist-XXXXXX";
  CHECK_OR_EXIT(mkdtemp(dir) && chdir(dir) == 0, 1);
  // The file is six lists of 1200 bytes, each line in it 100 bytes long. Offset 1200 is thus the
  // first line of list 1, and IniBuf must find one line there and none in list 0.
  std::string old(7200, '\0');
  old.replace(1200, 5, "stary");
  {
    std::ofstream out("qel.ini", std::ios::binary);
    out << old;
  }
  IniBuf();
  CHECK_OR_EXIT(Bacl[1] == 1 && Bacl[0] == 0, 2);
  // The second line of list 1: 1200 + 100. The five bytes include the terminator, and the count in
  // Bacl has to be raised along with it.
  std::memcpy(Bacb + 1300, "nowy", 5);
  Bacl[1] = 2;
  // A run that has said a failed write already: the history's failure is
  // noted for the run's end, not said again (no wait for a key here).
  plat::note_write_failure(EIO);
  // Taken after the failure noted above, so that a higher count can only come from ZapBuf.
  const int noted = plat::write_failures();
  plat::set_fault_injector(fail_writes);
  ZapBuf();
  plat::set_fault_injector(nullptr);
  CHECK_OR_EXIT(plat::write_failures() > noted, 10);
  plat::forget_write_failures();
  // After the failed write the old file is whole, byte for byte, and the temporary file, named
  // with the process number, is gone.
  CHECK_OR_EXIT(slurp("qel.ini") == old, 3);
  CHECK_OR_EXIT(access(("qel.in~" + std::to_string(getpid())).c_str(), F_OK) != 0, 4);
  ZapBuf();
  std::string now = slurp("qel.ini");
  // The length 5 is given outright because the string holds a zero byte, at which a plain literal
  // would end.
  CHECK_OR_EXIT(now.size() == 7200 && now.compare(1300, 5, std::string("nowy\0", 5)) == 0, 5);
  CHECK_OR_EXIT(now[1400] == 0, 6);  // the list is ended after its last line
  CHECK_OR_EXIT(access(("qel.in~" + std::to_string(getpid())).c_str(), F_OK) != 0, 7);
  // A file of another size is ignored.
  {
    std::ofstream out("qel.ini", std::ios::binary);
    out << std::string(7199, 'x');
  }
  IniBuf();
  // Bacl[1] was 2 before this call, so IniBuf must clear the counts even when it rejects the file.
  for (int i = 0; i < 6; ++i) CHECK_OR_EXIT(Bacl[i] == 0, 8);
  // The child ends without exit handlers: its scratch folder goes here.
  CHECK_OR_EXIT(chdir("/") == 0, 9);
  // The form with an error code does not throw, and a failed removal does not fail the test.
  std::error_code gone;
  std::filesystem::remove_all(dir, gone);
  std::_Exit(0);
}

TEST_F(History, FileIsReplacedOnlyWhenTheNewOneIsComplete) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(HistoryFileSurvivesAFailedWrite(), ::testing::ExitedWithCode(0), "");
}

// A number typed as a prompt's whole answer: taken from low to high,
// leading zeros and all; past the bound, past 32 bits, with a sign, a
// blank or a letter refused with message 0935, never cut or wrapped.
TEST(TypedNumber, TakenInItsRangeRefusedWithAMessageOtherwise) {
  // (The message does not wait for Esc here.)
  const qeltest::SavedGlobals saved{BLAbezEsc};
  BLAbezEsc = 1;
  const struct {
    // The result is 1 for a number taken, 0 for an empty answer and -1 for a refusal. Leading
    // zeros do not count towards the size: 22 digits that make 255 are taken.
    const char* answer;
    int result;
    int32_t value;
  } cases[] = {
      {"", 0, 0},
      {"0", 1, 0},
      {"7", 1, 7},
      {"0007", 1, 7},
      {"255", 1, 255},
      {"0000000000000000000255", 1, 255},
      {"256", -1, 0},
      {"300", -1, 0},   // 44 in its low byte
      {"2147483647", -1, 0},
      {"2147483648", -1, 0},
      {"4294967296", -1, 0},  // 0 in 32 bits
      {"99999999999999999999", -1, 0},
      {"-5", -1, 0},
      {"+5", -1, 0},
      {" 5", -1, 0},
      {"5 ", -1, 0},
      {"5x", -1, 0},
      {"abc", -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.answer + "\"");
    // Both start with values no case expects: v must become 0 on a refusal or an empty answer, and
    // BLAtek may change only on a refusal.
    std::strcpy(BLAtek, "-");
    int32_t v = -7;
    EXPECT_EQ(LICZodp(c.answer, 0, 255, &v), c.result);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(std::string(BLAtek), c.result < 0 ? MZ("Niepoprawny numer") : "-");
  }
  // The lower bound, and the whole range of 32 bits.
  int32_t v = 0;
  EXPECT_EQ(LICZodp("0", 1, 20, &v), -1);
  EXPECT_EQ(LICZodp("20", 1, 20, &v), 1);
  EXPECT_EQ(v, 20);
  EXPECT_EQ(LICZodp("21", 1, 20, &v), -1);
  // The largest 32-bit value is still taken when it is the bound itself; one more is refused and
  // does not wrap to a negative number.
  EXPECT_EQ(LICZodp("2147483647", 0, INT32_MAX, &v), 1);
  EXPECT_EQ(v, INT32_MAX);
  EXPECT_EQ(LICZodp("2147483648", 0, INT32_MAX, &v), -1);
}

}  // namespace

}  // namespace rozne_test
