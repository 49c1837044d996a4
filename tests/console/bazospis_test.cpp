// The database-list file and its option blocks, in process: a table of
// list texts (and second arguments), each with the globals its entry must
// set, or the refusal of the entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <algorithm>
#include <string>
#include <unistd.h>

#include "console/DOS-EKR.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "support/globals.h"

namespace bazospis_test {

namespace {

// Applying a list entry sets these globals (defaults() below); each test puts them back.
class DatabaseList : public ::testing::Test {
  // A global that an entry changes but that is missing here would leak into the next test. Tests
  // that touch more, such as MenNaz, save those in a SavedGlobals of their own.
  qeltest::SavedGlobals saved_{PEXA, WARws2, TabKhw0, PODpp0, KODkreQ, TABjak, MENwskI, MENwskI1, MENwskI2, MENwskIm, INDkro, OPIkhwL, TABinnL, TABsynL, nrind, YPisoN1, WSKmas, MISTA, wskdop4, PODczyt, PODwie, DRUjak, TABaut, DATjak, WARmm, nrmas0, ILEgwz, MACnr, NRoper, llind, wskmen0, wskdop5, wsklic, czylicS, czylicI, PODppK, DRUbatW, CZYsysH, baz0, qeld, wsklit4, wskmen, wskop1, wskop2, wskop3, wskop4, NRba, argvM, argvD, BUFOR};
};

// The state an entry is applied to. It is set again before each list, because the fixture restores
// the globals only between tests while one test runs through a whole table of lists. Several
// values are deliberately not 0, such as -1 in nrmas0 and 1 in NRoper, so a check can tell a
// global left alone from one set to 0.
void defaults() {
  PEXA = WARws2 = TabKhw0 = PODpp0 = 0;
  KODkreQ = 0;
  TABjak = MENwskI = MENwskI1 = MENwskI2 = MENwskIm = INDkro = 0;
  OPIkhwL = TABinnL = TABsynL = nrind = YPisoN1 = WSKmas = 0;
  for (int m = 0; m < 32; ++m) MISTA[m] = 0;
  for (int k = 0; k < 6; ++k) wskdop4[k] = 0;
  PODczyt[0] = PODczyt[1] = PODczyt[2] = 0;
  PODwie[0] = PODwie[1] = 0;
  DRUjak[0] = 0;
  // Only slot 0 goes back to -1 here; the other slots keep what an earlier list left in them.
  TABaut[0] = -1;
  DATjak = WARmm = nrmas0 = -1;
  ILEgwz = MACnr = NRoper = 1;
  for (int k = 0; k < 8; ++k) llind[k] = 0;
  // Rows with a refused index limit look for this 64 to see that the limit was not touched.
  llind[0] = 64;
  wskmen0 = 512;
  wskdop5 = 0;
  wsklic = czylicS = czylicI = 0;
  PODppK[0] = 0x0A;
  // A name has to stand here first, or the row with an empty DW= could not show that the option
  // clears it.
  std::snprintf(DRUbatW, sizeof DRUbatW, "vzawbaz.bat");
  MenSpec(-1);
  CZYsysH = 0;
  baz0 = 0;
  qeld = 0;
  wsklit4 = 0;
  wskmen = 0;
  wskop1 = wskop2 = 0;
  wskop3 = wskop4 = 0;
}

// A list text as a temporary file that lives as long as the object. argvM points into its path, so
// it must be cleared before the object goes.
struct Listed {
  std::string path;
  explicit Listed(const std::string& text) {
    char tmpl[] = "/tmp/bazospisXXXXXX";
    int fd = mkstemp(tmpl);
    // mkstemp writes the real name over the X's, so the path can be copied only after the call.
    path = tmpl;
    if (fd >= 0) {
      ssize_t w = write(fd, text.data(), text.size());
      (void)w;
      close(fd);
    }
  }
  ~Listed() { std::remove(path.c_str()); }
};

// Reads the list as a program does and applies entry k; the result of the
// entry (0 applied, -1 refused).
int apply(const std::string& text, int k, const char* arg2 = nullptr) {
  DAJAREB(0, 0);
  defaults();
  Listed f(text);
  // The first argument names the list file; the second, when given, is an option block applied
  // together with the entry's own.
  argvM = f.path.c_str();
  argvD = arg2;
  // The order matters: MENUb1 takes the list from argvM, MENUb3 reads it and returns the number of
  // its entries, and MENUb9 applies the entry that NRba selects, counted from 0. Entry k therefore
  // needs a count of at least k + 1.
  EXPECT_EQ(MENUb1(), 0);
  int n = MENUb3();
  EXPECT_GT(n, k);
  MENUb5();
  NRba = k;
  int r = MENUb9();
  // A descriptor may still be open after the entry. Closing it here keeps the many lists of one
  // test from using up descriptors, and -1 keeps the next run from closing it again.
  if (FDwe >= 0) close(FDwe);
  FDwe = -1;
  // The path belongs to the local Listed and ends with it, so no pointer to it may remain.
  argvM = argvD = nullptr;
  return r;
}

// The zero-ended text at a fixed place in BUFOR. The rows below read the three paths at 0, 100 and
// 200, the path of the auxiliary group at 1000 and the label at 5000.
std::string at(int offset) { return reinterpret_cast<const char*>(BUFOR) + offset; }

// One list with the outcome of its entry. The check may be null when only the refusal matters.
struct Case {
  const char* name;
  std::string list;
  const char* arg2;
  int result;
  std::function<void()> check;
};

// Each row runs on fresh defaults, so the rows do not depend on their order.
TEST_F(DatabaseList, EntriesAndOptionsSetTheirGlobals) {
  // Values are often stored shifted. O=HWK starts from 4095, twelve bits set, and clears 0x001,
  // 0x004 and 0x040, together 0x045, which leaves 0xFBA. T=3* stores the digit one higher, 4, and
  // adds 0x100 for the star. Z=2 becomes 102, while Z=3 is out of range and leaves 0.
  const Case cases[] = {
      {"write with journal", "SYS\nKatalog TK C:\\BAZY\\KAT\n", nullptr, 0,
       [] {
         EXPECT_EQ(wskop1, 'w');
         EXPECT_EQ(wskop2, 'w');
         EXPECT_EQ(wskop4, 1);
         EXPECT_EQ(wskop3, 0);
         EXPECT_EQ(at(0), "C:\\BAZY\\KAT");
         EXPECT_EQ(at(5000), "Katalog");
       }},
      {"modifier bits", "SYS\nx TWMy p\n", nullptr, 0, [] { EXPECT_EQ(wskop3, 0x6C); }},
      {"read-only drops modifiers", "SYS\nx RWUO p\n", nullptr, 0,
       [] {
         EXPECT_EQ(wskop1, 'r');
         // The letters W, U and O after R would ask for modifier bits, but none of them may remain
         // with read access.
         EXPECT_EQ(wskop3, 0);
       }},
      {"search with modification", "SYS\nx CZ p\n", nullptr, 0,
       [] {
         EXPECT_EQ(wskop1, 'c');
         EXPECT_EQ(wskop2, 'r');
         EXPECT_EQ(wskop4, 2);
       }},
      {"P then O=", "SYS\nx P {O=HWK} p\n", nullptr, 0, [] { EXPECT_EQ(wskmen0, 4095 & ~0x045); }},
      {"P alone", "SYS\nx P p\n", nullptr, 0, [] { EXPECT_EQ(wskmen0, 1); }},
      {"synonym row and first index", "SYS\nx {S=12:1:3,N=2} T p\n", nullptr, 0,
       [] {
         // TABsynL counts values, not rows: one row of three gives 3. The middle value, a database
         // number, is stored one higher, so 1 becomes 2.
         EXPECT_EQ(TABsynL, 3);
         EXPECT_EQ(TABsynN[0], 12);
         EXPECT_EQ(TABsynN[1], 2);
         EXPECT_EQ(TABsynN[2], 3);
         EXPECT_EQ(nrind, 2);
       }},
      {"A with four values", "SYS\nx T {A=5,1,2,7} p\n", nullptr, 0,
       [] {
         // The second value is stored one higher, 1 as 2. The last two slots are filled only as a
         // pair from five values, so with four the 7 is dropped and both stay at -1.
         EXPECT_EQ(TABaut[0], 5);
         EXPECT_EQ(TABaut[1], 2);
         EXPECT_EQ(TABaut[2], 2);
         EXPECT_EQ(TABaut[3], -1);
         EXPECT_EQ(TABaut[4], -1);
       }},
      {"P twice, PP", "SYS\nx T {P=5,P=7,PP=14} p\n", nullptr, 0,
       [] {
         // Each P= takes the next place in PODpp and PODpp0 counts them; PP= has a slot of its own
         // and does not count. A fourth P= refuses the entry, as a row further down shows.
         EXPECT_EQ(PODpp0, 2);
         EXPECT_EQ(PODpp[0], 5);
         EXPECT_EQ(PODpp[1], 7);
         EXPECT_EQ(PODppK[0], 14);
       }},
      {"three-letter key", "SYS\nx T {XPP=9} p\n", nullptr, 0, [] { EXPECT_EQ(PODppK[0], 9); }},
      {"T with dashes", "SYS\nx T {T=3*} p\n", nullptr, 0, [] { EXPECT_EQ(TABjak, 4 | 0x100); }},
      {"T with a letter", "SYS\nx T {T=x} p\n", nullptr, 0, [] { EXPECT_EQ(TABjak, 9); }},
      {"Z out of range", "SYS\nx T {Z=3} p\n", nullptr, 0, [] { EXPECT_EQ(wskdop5, 0); }},
      {"Z in range", "SYS\nx T {Z=2} p\n", nullptr, 0, [] { EXPECT_EQ(wskdop5, 102); }},
      {"I switches", "SYS\nx T {I=L1S0GX} p\n", nullptr, 0,
       [] {
         // L and S keep the digit as a character, not as a number. G adds 0x20 and X adds 0x80.
         EXPECT_EQ(wsklic, '1');
         EXPECT_EQ(czylicS, '0');
         EXPECT_EQ(MENwskI, 0x20 | 0x80);
       }},
      {"I with XX and D", "SYS\nx T {I=XXD2*5} p\n", nullptr, 0,
       [] {
         // The second X adds 0x1000 to the 0x80 of the first. D and the star put their numbers in
         // globals of their own and set no bit here.
         EXPECT_EQ(MENwskI, 0x1080);
         EXPECT_EQ(MENwskI1, 2);
         EXPECT_EQ(ILEgwz, 5);
       }},
      {"J switches", "SYS\nx R {J=BQV-} p\n", nullptr, 0,
       [] {
         // The entry has access R, yet B turns it into writing. V gives 0x001 and the dash after
         // it 0x100.
         EXPECT_EQ(wskop1, 'w');
         EXPECT_EQ(CZYsysH, 1);
         EXPECT_EQ(MENwskI2, 0x101);
       }},
      {"J=Q not from the command line", "SYS\nx T p\n", "{J=Q}", 0, [] { EXPECT_EQ(CZYsysH, 0); }},
      {"quoted name before }", "SYS\nx T {P=\"245/a\"} p\n", nullptr, 0,
       [] {
         // A name is not a number yet, so the slot holds -1 and MenNaz records the field, the
         // subfield and the address of the slot that waits for it.
         EXPECT_EQ(PODpp[0], -1);
         ASSERT_EQ(MenNaz.count, 1);
         EXPECT_EQ(std::string(MenNaz.rec[0].field, 3), "245");
         EXPECT_EQ(MenNaz.rec[0].sub, 'a');
         EXPECT_EQ(MenNaz.rec[0].t32, &PODpp[0]);
       }},
      {"quoted name ending the argument", "SYS\nx T p\n", "{P=\"100/^\"", 0,
       [] {
         // The text stops right after the closing quote, with no bracket behind it, and the name
         // must still be recorded.
         ASSERT_EQ(MenNaz.count, 1);
         EXPECT_EQ(MenNaz.rec[0].sub, '^');
       }},
      {"argument block wins", "SYS\nx {N=2} T p\n", "{N=7}", 0, [] { EXPECT_EQ(nrind, 7); }},
      {"C, W, K", "SYS\nx T {C=-2:7:9,W=85:3,K=(5,6)} p\n", nullptr, 0,
       [] {
         // A minus before the database number adds 100, so -2 gives 102. Of the columns in W, 85
         // lies past 80 and is stored as 5.
         EXPECT_EQ(PODczyt[0], 102);
         EXPECT_EQ(PODczyt[1], 7);
         EXPECT_EQ(PODczyt[2], 9);
         EXPECT_EQ(PODwie[0], 5);
         EXPECT_EQ(PODwie[1], 3);
         EXPECT_EQ(wskdop4[0], 5);
         // The second element of K goes to slot 2; slot 1 is passed over.
         EXPECT_EQ(wskdop4[2], 6);
       }},
      {"E and EE", "SYS\nx T {EE=10,2,11,3,12} p\n", nullptr, 0,
       [] {
         // The values form pairs, so of five only four are kept and the lone 12 is dropped. The
         // doubled key adds 0x400.
         EXPECT_EQ(TABinnL, 4);
         EXPECT_EQ(TABinnN[2], 11);
         EXPECT_EQ(MENwskI, 0x400);
       }},
      {"ISO 2709 options", "SYS\nx T {YK=A,YN=x.mrc,YP=100:200,YS=1:2:3,YR=1} p\n", nullptr, 0,
       [] {
         EXPECT_EQ(WskKod3, 2);
         EXPECT_EQ(WskKod1a, 1);
         EXPECT_STREQ(ISOnaz, "x.mrc");
         EXPECT_EQ(YPisoN1, 7);
         // Seven bytes are one length byte, 3, and the two tags of three characters; YPisoN1
         // counts them all. The literal is split because the hex escape would otherwise take the
         // digits after it as its own.
         EXPECT_EQ(std::string(reinterpret_cast<char*>(YPisoN2), 7), "\x03" "100200");
         EXPECT_EQ(SprDupl0[2], 3);
         EXPECT_EQ(MENwskIm, 0x08);
       }},
      {"authority rows", "SYS\nx T {S1=1AB12I3I5:2^C7,ST=3XY9} p\n", nullptr, 0,
       [] {
         ASSERT_EQ(TabKhw0, 3);
         EXPECT_EQ(TabKhw5[0], 0x08 | 1);
         EXPECT_EQ(std::string(TabKhw2, 6), "AB CXY");
         EXPECT_EQ(TabKhw1[0], 12);
         EXPECT_EQ(TabKhw4[0], (1 << 3) | (1 << 5));
         EXPECT_EQ(TabKhw1[1], 7);
         EXPECT_EQ(TabKhw5[2], 0x78 | 3);
       }},
      {"print scripts", "SYS\nx T {DW=druk,D0=1,D=4} p\n", nullptr, 0,
       [] {
         EXPECT_STREQ(DRUbatW, "druk.bat");
         EXPECT_EQ(DRUjak[0], 1);
         EXPECT_EQ(DATjak, 4);
       }},
      {"empty print script blocks printing", "SYS\nx T {DW=,D0=0} p\n", nullptr, 0,
       [] { EXPECT_STREQ(DRUbatW, ""); }},
      {"mask list", "SYS\nx T 3[0,3,5] p\n", nullptr, 0,
       [] {
         // The number before the bracket is the current mask. In MISTA a listed mask has 0 and one
         // left out has 1, so masks 0 and 5 are 0 and mask 1 is 1.
         EXPECT_EQ(nrmas0, 3);
         EXPECT_EQ(WSKmas, 1);
         EXPECT_EQ(MISTA[0], 0);
         EXPECT_EQ(MISTA[1], 1);
         EXPECT_EQ(MISTA[5], 0);
       }},
      {"index token and preferred indexes", "SYS\nx T (12HX[3D,5Q,70] p\n", nullptr, 0,
       [] {
         // H is the first letter of the operation table, which gives -1, and the X after it takes
         // off another 100.
         EXPECT_EQ(llind[0], 12);
         EXPECT_EQ(NRoper, -101);
         // BUFOR[280] is the count, the index numbers follow from 281 and the codes of their
         // letters from 321, 40 bytes further: D is 1 and Q is 3. The number 70 is dropped and not
         // counted, so the count is 2.
         EXPECT_EQ(BUFOR[280], 2);
         EXPECT_EQ(BUFOR[281], 3);
         EXPECT_EQ(BUFOR[321], 1);
         EXPECT_EQ(BUFOR[282], 5);
         EXPECT_EQ(BUFOR[322], 3);
       }},
      // The mask and index numbers are read whole: a number past 31 is no
      // mask, the largest signed 32-bit limit is taken; a run past what a
      // number holds refuses the entry, never another mask or limit.
      {"mask number 32 is none", "SYS\nx T 32 p\n", nullptr, 0, [] { EXPECT_EQ(nrmas0, -1); }},
      {"mask number 2^32 + 3", "SYS\nx T 4294967299 p\n", nullptr, -1, [] { EXPECT_EQ(nrmas0, -1); }},
      {"mask number of 20 digits", "SYS\nx T 99999999999999999999 p\n", nullptr, -1, [] {}},
      {"index limit the largest", "SYS\nx T (2147483647 p\n", nullptr, 0, [] { EXPECT_EQ(llind[0], 2147483647); }},
      {"index limit 2^32 + 12", "SYS\nx T (4294967308 p\n", nullptr, -1, [] { EXPECT_EQ(llind[0], 64); }},
      {"index limit of 20 digits", "SYS\nx T (99999999999999999999H p\n", nullptr, -1, [] {}},
      {"W operation needs entering", "SYS\nx TM (W p\n", nullptr, 0, [] { EXPECT_EQ(NRoper, 1); }},
      {"W operation when entering", "SYS\nx TW (W p\n", nullptr, 0, [] { EXPECT_EQ(NRoper, -9); }},
      {"three paths", "SYS\nx T +C:\\A\\B *D:\\IND *E:\\ORG\n", nullptr, 0,
       [] {
         // The signs before the paths are not stored; each path has its own place, 100 bytes from
         // the one before.
         EXPECT_EQ(at(0), "C:\\A\\B");
         EXPECT_EQ(at(100), "D:\\IND");
         EXPECT_EQ(at(200), "E:\\ORG");
       }},
      {"auxiliary group", "SYS\nx T C:\\A {X=1} (5 C:\\AUX\n", nullptr, 0,
       [] {
         // The second group has a path and an index limit of its own: the 5 goes to llind[2] and
         // not to llind[0].
         EXPECT_EQ(at(1000), "C:\\AUX");
         EXPECT_EQ(llind[2], 5);
         EXPECT_EQ(WARmm, 1);
       }},
      {"path cut to 58", "SYS\nx T " + std::string(70, 'a') + "\n", nullptr, 0,
       [] { EXPECT_EQ(at(0), std::string(58, 'a')); }},
      {"second entry", "SYS\n$ tekst\nA T pa\nB Z pb\n", nullptr, 0, [] { EXPECT_EQ(at(0), "pb"); }},
      {"no path", "SYS\nx T\n", nullptr, -1, nullptr},
      {"label too long", "SYS\n" + std::string(17, 'L') + " T p\n", nullptr, -1, nullptr},
      {"password too long", "SYS\nx|" + std::string(17, 'h') + " T p\n", nullptr, -1, nullptr},
      {"P table full", "SYS\nx T {P=1,P=2,P=3,P=4} p\n", nullptr, -1, nullptr},
      {"script outside its directory", "SYS\nx T p\n", "{DW=..\\zly}", -1, nullptr},
      {"script with a drive", "SYS\nx T p\n", "{DP=C:zly}", -1, nullptr},
      {"script name too long", "SYS\nx T {DW=" + std::string(101, 'd') + "} p\n", nullptr, -1, nullptr},
      {"preferred indexes beyond 38", "SYS\nx T (5[" + [] {
         // The list has 39 numbers, 0 to 38, one more than is taken. The numbers themselves stay
         // small, so it is their count that refuses the entry.
         std::string s;
         for (int i = 0; i < 39; ++i) s += std::to_string(i % 60) + ",";
         return s;
       }() + "] p\n", nullptr, -1, nullptr},
  };
  int second = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row is picked by its name: only "second entry" applies entry 1, and under another name
    // it would apply entry 0. The comparison goes through std::string because two char pointers
    // would compare addresses.
    int k = std::string(c.name) == "second entry" ? 1 : 0;
    second += k;
    EXPECT_EQ(apply(c.list, k, c.arg2), c.result);
    // The check runs after a refusal too: the rows with too large a number use it to see that the
    // old mask or limit is still there.
    if (c.check) c.check();
  }
}

// Each letter of TABnoper, with and without X, under each access letter:
// the letter at position i starts operation -(i + 1) whatever the access
// (E, I and W, which depend on it, have rows of their own above).
TEST_F(DatabaseList, IndexTokenLetterStartsItsOperation) {
  const char* accesses[] = {"T", "TW", "R", "C", "CW", "M", "P", "U"};
  for (const char* access : accesses) {
    // The table ends with a zero, so a letter added to it is tested without a change here.
    for (int i = 0; TABnoper[i] != 0; ++i) {
      for (bool x : {false, true}) {
        std::string list = std::string("SYS\nx ") + access + " (5" + TABnoper[i] + (x ? "X" : "") + " p\n";
        SCOPED_TRACE(list);
        // The name is qualified because the std::string argument also brings in std::apply by
        // argument-dependent lookup, and with two arguments its template would match better than
        // the function above.
        ASSERT_EQ(bazospis_test::apply(list, 0), 0);
        // For the first letter, i = 0, this is -1 without X and -101 with it.
        EXPECT_EQ(NRoper, -(i + 1) - (x ? 100 : 0));
        EXPECT_EQ(llind[0], 5);
      }
    }
  }
  // A letter outside the table leaves the operation alone.
  ASSERT_EQ(bazospis_test::apply("SYS\nx T (5Q p\n", 0), 0);
  EXPECT_EQ(NRoper, 1);
}

TEST_F(DatabaseList, HeaderLettersAndAccessWord) {
  // The list, the second argument, and then the values expected in Has, wskcen, baz0, qeld,
  // wsklit4 and MENdru. In the first row DW72, DO2 and DD come together as (722 << 8) | 4, which
  // is 184836. The third row has an access word of 17 characters, of which 12 are kept, and its J9
  // leaves qeld at 0.
  struct H {
    std::string list;
    const char* arg2;
    const char* word;
    int cen, one, q, v;
    int32_t dru;
  } cases[] = {
      {"SYS *F1 J3 V DW72 DO2 DD\nx T p\n", nullptr, "", 3, 1, 3, 1, (722 << 8) | 4},
      {"sysadm\nx T p\n", nullptr, "", 0, 0, 0, 0, 0},
      {"#tajnehaslo123456 J9\nx T p\n", "1*", "#tajnehaslo1", 1, 1, 0, 0, 0},
      {"haslo XF\nx T p\n", nullptr, "haslo", 0, 0, 0, 0, 0},
  };
  for (const H& h : cases) {
    SCOPED_TRACE(h.list);
    // Has, wskcen and MENdru are not among the globals that defaults() resets. The zeros of the
    // second row, after the 3 of the first, therefore also show that nothing is carried over from
    // the list before.
    apply(h.list, 0, h.arg2);
    EXPECT_STREQ(Has, h.word);
    EXPECT_EQ(wskcen, h.cen);
    EXPECT_EQ(baz0, h.one);
    EXPECT_EQ(qeld, h.q);
    EXPECT_EQ(wsklit4, h.v);
    EXPECT_EQ(MENdru, h.dru);
  }
}

TEST_F(DatabaseList, NormalisationJoinsAndTrims) {
  // In the first row the tab, the doubled blank, the carriage return and the empty line go, and
  // the last line gets a line end. Lines join without a blank only when one ends with a dash right
  // after its text and the next begins with one: "a-", "-b" gives "ab", but "a-", "b" gives "a b".
  // A line that begins with $ keeps its blanks, and the character 0x1A ends the text.
  struct N {
    const char* in;
    const char* out;
  } cases[] = {
      {"\t a  b \r\n\n   c", "a b\nc\n"},
      {"h\na-\n-b\n", "h\nab\n"},
      {"h\na -\n- b\n", "h\na b\n"},
      {"h\na-\nb\n", "h\na b\n"},
      {"h\na -\nb\n", "h\na b\n"},
      {"h\n$  x  y\n", "h\n$  x  y\n"},
      {"h\nx\x1Ay\n", "h\nx\n"},
  };
  for (const N& n : cases) {
    // The zeroed buffer ends the copied text and leaves room for the line end that may be added,
    // since the work is done in place.
    unsigned char buf[256] = {};
    std::memcpy(buf, n.in, std::strlen(n.in));
    MENUb3n(buf);
    EXPECT_STREQ(reinterpret_cast<char*>(buf), n.out) << n.in;
  }
}

// The helper apply() cannot serve here: it resets the globals and reads the list again each time,
// and that would hide tables that grow.
TEST_F(DatabaseList, AnEntryAppliedTwiceFillsItsTablesOnce) {
  std::string list = "SYS\nx T {P=5,S1=1AB12,YP=100:200} p\n";
  DAJAREB(0, 0);
  defaults();
  char tmpl[] = "/tmp/bazospisXXXXXX";
  int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, list.data(), list.size()), static_cast<ssize_t>(list.size()));
  close(fd);
  argvM = tmpl;
  ASSERT_EQ(MENUb1(), 0);
  ASSERT_EQ(MENUb3(), 1);
  MENUb5();
  NRba = 0;
  EXPECT_EQ(MENUb9(), 0);
  // Nothing is reset between the two calls, so MENUb9 itself must empty its tables. If it only
  // added to them, PODpp0 and TabKhw0 would be 2 and YPisoN1 would be 14.
  EXPECT_EQ(MENUb9(), 0);
  EXPECT_EQ(PODpp0, 1);
  EXPECT_EQ(TabKhw0, 1);
  EXPECT_EQ(YPisoN1, 7);
  close(FDwe);
  FDwe = -1;
  argvM = nullptr;
  std::remove(tmpl);
}

// The one reader of the list and its normalisation at the list's bound: a
// list of up to kListRead bytes is read whole, a longer one to kListRead
// bytes; the line end the normalisation adds to a last line without one,
// and the zero after it, stay inside a buffer of kListRoom bytes (a heap
// block of exactly that size: the sanitizer build tells a byte past it).
// Sizes: below, at and one past the bound, the buffer's size, twice that;
// each without a final line end and with one, and an empty file.
TEST(ListReader, BoundedWithWhatItsNormalisationAdds) {
  struct Case {
    size_t size;
    bool lineEnd;
  };
  // The empty file stands alone because a text of no bytes cannot have a line end.
  std::vector<Case> cases = {{0, false}};
  for (size_t size : {size_t{100}, size_t(kListRead - 1), size_t(kListRead), size_t(kListRead + 1),
                      size_t(kListRoom - 1), size_t(kListRoom), size_t(2 * kListRoom)})
    for (bool lineEnd : {false, true}) cases.push_back({size, lineEnd});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.lineEnd ? " ended" : " not ended"));
    // A screen-text line keeps its bytes: nothing is squeezed out, so the
    // text reaches the bound as it stands.
    std::string list = "SYS 1\nKatalog T kat\n$ ";
    if (c.size == 0) list.clear();
    else if (c.size < list.size()) list.resize(c.size);
    else list += std::string(c.size - list.size() - (c.lineEnd ? 1 : 0), 'x') + (c.lineEnd ? "\n" : "");
    ASSERT_EQ(list.size(), c.size);
    char tmpl[] = "/tmp/bazospisXXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, list.data(), list.size()), static_cast<ssize_t>(list.size()));
    // The same descriptor was just written and stands at its end, so without the step back the
    // reader would get nothing.
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kListRoom]);
    const int32_t got = MENUczytL(fd, buffer.get());
    close(fd);
    // The file is removed before the results are compared, so a failed check leaves nothing
    // behind.
    std::remove(tmpl);
    const size_t read = std::min(c.size, static_cast<size_t>(kListRead));
    EXPECT_EQ(got, static_cast<int32_t>(read));
    const int n = MENUb3n(buffer.get());
    // What was read, with a line end when it had none.
    std::string want = list.substr(0, read);
    // This also covers a list that had a line end past the bound: at kListRead + 1 bytes the cut
    // takes off just that character, and a new one is added.
    if (!want.empty() && want.back() != '\n') want += '\n';
    ASSERT_EQ(n, static_cast<int>(want.size()));
    // The comparison is made first, so a failure does not print two texts of the full size.
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(buffer.get()), static_cast<size_t>(n)) == want);
    EXPECT_EQ(buffer[static_cast<size_t>(n)], 0);
  }
}

// The value readers over the list text read in: digits, none (-1, or 0
// for a plain number), nine digits at most growing the value, a quoted
// element name pended for a slot or read as no number without one, a
// 16-bit value kept at 32767; each returns the position after it.
TEST_F(DatabaseList, ValueReadersOfTheListText) {
  // MenNaz is not among the globals the fixture saves, and the readers add names to it.
  qeltest::SavedGlobals names{MenNaz};
  DAJAREB(0, 0);
  defaults();
  Listed f("SYS\nx T {Q=12,Q=,Q=\"245/a\"x,Q=1234567890123,Q=40000} p\n");
  argvM = f.path.c_str();
  ASSERT_EQ(MENUb1(), 0);
  ASSERT_GT(MENUb3(), 0);
  argvM = nullptr;
  // After MENUb3 the normalised list lies in rob, and the readers take positions in it, not in the
  // file.
  const char* text = reinterpret_cast<const char*>(rob);
  // The k-th value's position, after its "Q=".
  auto value = [&](int k) {
    // Each step moves past one more "Q=". The list has five of them, so k must be 0 to 4; beyond
    // that strstr would return null.
    const char* q = text;
    for (int i = 0; i <= k; ++i) q = std::strstr(q, "Q=") + 2;
    return static_cast<int>(q - text);
  };
  // A long number is still passed over whole: 1234567890123 gives 123456789 but a length of 13.
  // The name "245/a" is 7 characters with its quotes, and the x behind it is left unread. Slot -1
  // means that there is no slot to record a name for.
  struct Case {
    int k, reader, slot;  // reader 1, 2 or 3
    int32_t result;
    int length;           // the value's length read
    int pended;
  } cases[] = {
      {0, 1, -1, 12, 2, 0},          {0, 2, -1, 12, 2, 0},    {0, 3, -1, 12, 2, 0},
      {1, 1, -1, 0, 0, 0},           {1, 2, -1, -1, 0, 0},    {1, 3, -1, -1, 0, 0},
      {2, 2, 0, -1, 7, 1},           {2, 3, 1, -1, 7, 1},     {2, 2, -1, -1, 7, 0},
      {2, 1, -1, 0, 0, 0},           {3, 1, -1, 123456789, 13, 0},
      {4, 2, -1, 40000, 5, 0},       {4, 3, -1, 32767, 5, 0},
  };
  for (const Case& c : cases) {
    MenNaz.count = 0;
    const int p = value(c.k);
    // No row expects 77, so a reader that leaves its result unset is noticed.
    int32_t v32 = 77;
    int16_t v16 = 77;
    const int end = c.reader == 1   ? MENUb9cY1(p, &v32)
                    : c.reader == 2 ? MENUb9cY2(p, c.slot, &v32)
                                    : MENUb9cY3(p, c.slot, &v16);
    if (c.reader == 3) v32 = v16;
    EXPECT_EQ(v32, c.result) << c.k << " reader " << c.reader;
    EXPECT_EQ(end - p, c.length) << c.k << " reader " << c.reader;
    EXPECT_EQ(MenNaz.count, c.pended) << c.k << " reader " << c.reader;
  }
  MenNaz.count = 0;
}

// The sub-parsers of the option keys, each on its value read in a list:
// the globals it sets, the length of the value it reads (to the "}" for
// most, to ")" for K, two characters before the next key's "=" for a
// value table) and the element names it pends.
TEST_F(DatabaseList, OptionKeySubParsers) {
  // These are the globals the sub-parsers touch beyond those the fixture saves.
  qeltest::SavedGlobals more{MenNaz, TABsynN, TABinnN, OPIkhwN, TabKhw1, TabKhw2, TabKhw4, TabKhw5, KODkreZ, KODkreF,
                             RozKHWn, RozKHWm, RozKHWw, DRUbatP, wskdop3, wprnast, RDwe3};
  // The value is set after a "Q=" in a list, and parse is called on its position and returns the
  // position where it stopped; length is the difference of the two.
  struct Case {
    const char* name;
    const char* value;
    std::function<int(int)> parse;
    int length;
    int pended;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"S one synonym row, database stored one higher", "12:1:3", [](int p) { return MENUb9cS(p, 'S'); }, 6, 0,
       [] {
         EXPECT_EQ(TABsynL, 3);
         EXPECT_EQ(TABsynN[0], 12);
         EXPECT_EQ(TABsynN[1], 2);
         EXPECT_EQ(TABsynN[2], 3);
       }},
      {"S database 0 stays 0, a part row dropped", "12,0,3,7", [](int p) { return MENUb9cS(p, 'S'); }, 8, 0,
       [] {
         // The 7 begins a second row that is never completed, so it is read, as the length of 8
         // shows, but not kept.
         EXPECT_EQ(TABsynL, 3);
         EXPECT_EQ(TABsynN[1], 0);
       }},
      {"A with four values leaves the range empty", "5:2:4:1", [](int p) { return MENUb9cS(p, 'A'); }, 7, 0,
       [] {
         // Here 2 is stored as 3, the third value stays as it is, and the fourth is dropped for
         // want of a fifth.
         EXPECT_EQ(TABaut[0], 5);
         EXPECT_EQ(TABaut[1], 3);
         EXPECT_EQ(TABaut[2], 4);
         EXPECT_EQ(TABaut[3], -1);
         EXPECT_EQ(TABaut[4], -1);
       }},
      {"A with a name in slot 0", "\"245/a\":1:2:3:4", [](int p) { return MENUb9cS(p, 'A'); }, 15, 1,
       [] {
         // The name takes 7 of the 15 characters. Slot 0 waits at -1 while the four numbers after
         // it fill the others, so a name does not shift what follows.
         EXPECT_EQ(TABaut[0], -1);
         EXPECT_EQ(TABaut[1], 2);
         EXPECT_EQ(TABaut[3], 3);
         EXPECT_EQ(TABaut[4], 4);
         EXPECT_EQ(MenNaz.rec[0].slot, 0);
       }},
      {"E ends two characters before the next key", "100,3,N=5", [](int p) { return MENUb9cS(p, 'E'); }, 5, 0,
       [] {
         // The reading stops after "100,3". The comma and the N are left because the "=" shows
         // that the N belongs to the next key.
         EXPECT_EQ(TABinnL, 2);
         EXPECT_EQ(TABinnN[0], 100);
         EXPECT_EQ(TABinnN[1], 3);
       }},
      {"HW one row", "1:10:20:3", [](int p) { return MENUb9cS(p, 'H'); }, 9, 0,
       [] {
         // The first value of the row is the one stored higher, 1 as 2; the other three stay as
         // they are.
         EXPECT_EQ(OPIkhwL, 4);
         EXPECT_EQ(OPIkhwN[0], 2);
         EXPECT_EQ(OPIkhwN[1], 10);
         EXPECT_EQ(OPIkhwN[2], 20);
         EXPECT_EQ(OPIkhwN[3], 3);
       }},
      {"S1 row with two index bits", "1ab12I3I15", [](int p) { return MENUb9cST(p, '1'); }, 10, 0,
       [] {
         // Indexes 3 and 15 set the bits 0x0008 and 0x8000, and the digit 1 joins 0x08 to give
         // 0x09. The two letters keep their case.
         EXPECT_EQ(TabKhw0, 1);
         EXPECT_EQ(TabKhw5[0], 0x09);
         EXPECT_EQ(TabKhw2[0], 'a');
         EXPECT_EQ(TabKhw2[1], 'b');
         EXPECT_EQ(TabKhw1[0], 12);
         EXPECT_EQ(TabKhw4[0], 0x8008);
       }},
      {"ST: caret a blank, a row of three characters dropped", "0^x7:2yz", [](int p) { return MENUb9cST(p, 'T'); }, 8,
       0,
       [] {
         // The second row, "2yz", has no number after its characters and is dropped, though its
         // text is passed over.
         EXPECT_EQ(TabKhw0, 1);
         EXPECT_EQ(TabKhw5[0], 0x78);
         EXPECT_EQ(TabKhw2[0], ' ');
         EXPECT_EQ(TabKhw2[1], 'x');
         EXPECT_EQ(TabKhw1[0], 7);
         EXPECT_EQ(TabKhw4[0], 0);
       }},
      {"I digit switches", "L1S0", [](int p) { return MENUb9cI(p); }, 4, 0,
       [] {
         EXPECT_EQ(wsklic, '1');
         EXPECT_EQ(czylicS, '0');
         EXPECT_EQ(MENwskI, 0);
       }},
      {"I XX, # and D2", "xx#D2", [](int p) { return MENUb9cI(p); }, 5, 0,
       [] {
         // Small letters work like capitals: xx gives 0x0080 and 0x1000, and # adds 0x0200.
         EXPECT_EQ(MENwskI, 0x0080 | 0x1000 | 0x0200);
         EXPECT_EQ(MENwskI1, 2);
       }},
      {"I a digit out of range is not consumed", "I3*5", [](int p) { return MENUb9cI(p); }, 4, 0,
       [] {
         EXPECT_EQ(czylicI, 0);
         EXPECT_EQ(ILEgwz, 5);
       }},
      {"J A and B", "AB", [](int p) { return MENUb9cJ(p); }, 2, 0,
       [] {
         EXPECT_EQ(MISTA[0], 0);
         EXPECT_EQ(nrmas0, 0);
         EXPECT_EQ(NRoper, 1);
         EXPECT_EQ(wskop1, 'w');
         EXPECT_EQ(wskop2, 'w');
         EXPECT_EQ(wskop4, 0);
       }},
      {"J V- and F", "V-F", [](int p) { return MENUb9cJ(p); }, 3, 0,
       [] { EXPECT_EQ(MENwskI2, 0x001 | 0x100 | 0x020); }},
      {"J P then O", "PO", [](int p) { return MENUb9cJ(p); }, 2, 0, [] { EXPECT_EQ(MENwskI2, 0); }},
      {"O H, W, K offered", "HWK", [](int p) { return MENUb9cO(p); }, 3, 0,
       [] { EXPECT_EQ(wskmen0, 4095 & ~(0x001 | 0x004 | 0x040)); }},
      {"O i for export and import", "i", [](int p) { return MENUb9cO(p); }, 1, 0,
       [] { EXPECT_EQ(wskmen0, 4095 & ~0x010); }},
      {"BC tak", "tak", [](int p) { return MENUb9cB(p, 'C'); }, 3, 0, [] { EXPECT_EQ(PEXA, 1); }},
      {"BC TA", "TA", [](int p) { return MENUb9cB(p, 'C'); }, 2, 0, [] { EXPECT_EQ(PEXA, 0); }},
      {"C database 2", "2:5:7", [](int p) { return MENUb9cC(p); }, 5, 0,
       [] {
         EXPECT_EQ(PODczyt[0], 2);
         EXPECT_EQ(PODczyt[1], 5);
         EXPECT_EQ(PODczyt[2], 7);
       }},
      {"C minus, database 1 gives 0", "-1:5:7", [](int p) { return MENUb9cC(p); }, 6, 0,
       [] { EXPECT_EQ(PODczyt[0], 100); }},
      {"C database past 5", "9:1:\"100/.\"", [](int p) { return MENUb9cC(p); }, 11, 1,
       [] {
         // A database number above 5 is held at 5. The quoted name in third place leaves -1 and is
         // recorded for slot 5.
         EXPECT_EQ(PODczyt[0], 5);
         EXPECT_EQ(PODczyt[2], -1);
         EXPECT_EQ(MenNaz.rec[0].slot, 5);
       }},
      {"D digit", "7", [](int p) { return MENUb9cD(p, 0); }, 1, 0, [] { EXPECT_EQ(DATjak, 7); }},
      {"D letter is the default", "x", [](int p) { return MENUb9cD(p, 0); }, 1, 0, [] { EXPECT_EQ(DATjak, -1); }},
      {"D0", "1", [](int p) { return MENUb9cD(p, '0'); }, 1, 0, [] { EXPECT_EQ(DRUjak[0], 1); }},
      {"DP name", "pdfdruk", [](int p) { return MENUb9cD(p, 'P'); }, 7, 0,
       [] { EXPECT_STREQ(DRUbatP, "pdfdruk.bat"); }},
      {"DW empty blocks the method", "", [](int p) { return MENUb9cD(p, 'W'); }, 0, 0,
       [] { EXPECT_STREQ(DRUbatW, ""); }},
      {"FK element and file", "245:etyk", [](int p) { return MENUb9cF(p, 1); }, 8, 0,
       [] {
         // The second argument of the parser tells FK from DK and ends up in KODkreF.
         EXPECT_EQ(KODkreF, 1);
         EXPECT_EQ(KODkreQ, 245);
         EXPECT_STREQ(KODkreZ, "etyk");
       }},
      {"DK without a file", "245:", [](int p) { return MENUb9cF(p, 0); }, 4, 0,
       [] {
         EXPECT_EQ(KODkreF, 0);
         // Without a file name the element number is not kept either: 245 is read, but the result
         // is -1.
         EXPECT_EQ(KODkreQ, -1);
       }},
      {"K five elements", "(1,2,3,4,5)", [](int p) { return MENUb9cK(p); }, 10, 0,
       [] {
         // Five elements fill slots 0, 2, 3, 4 and 5, with slot 1 passed over. The length is 10 of
         // 11 characters because the closing bracket is not consumed.
         EXPECT_EQ(wskdop4[0], 1);
         EXPECT_EQ(wskdop4[1], 0);
         EXPECT_EQ(wskdop4[2], 2);
         EXPECT_EQ(wskdop4[5], 5);
       }},
      {"K empty is 0", "(,7)", [](int p) { return MENUb9cK(p); }, 3, 0,
       [] {
         EXPECT_EQ(wskdop4[0], 0);
         EXPECT_EQ(wskdop4[2], 7);
       }},
      {"K without its bracket", "7", [](int p) { return MENUb9cK(p); }, 1, 0, [] { EXPECT_EQ(wskdop4[0], 0); }},
      {"T 3 with dashes dropped", "3*", [](int p) { return MENUb9cT(p); }, 2, 0,
       [] { EXPECT_EQ(TABjak, 4 | 0x100); }},
      {"T 0", "0", [](int p) { return MENUb9cT(p); }, 1, 0, [] { EXPECT_EQ(TABjak, 1); }},
      {"T 8", "8", [](int p) { return MENUb9cT(p); }, 1, 0, [] { EXPECT_EQ(TABjak, 9); }},
      {"T a letter", "x", [](int p) { return MENUb9cT(p); }, 1, 0, [] { EXPECT_EQ(TABjak, 9); }},
      {"W columns past 80", "85:14", [](int p) { return MENUb9cW(p); }, 5, 0,
       [] {
         EXPECT_EQ(PODwie[0], 5);
         EXPECT_EQ(PODwie[1], 14);
       }},
      {"W 0 is off", "0:3", [](int p) { return MENUb9cW(p); }, 3, 0,
       [] {
         EXPECT_EQ(PODwie[0], 0);
         EXPECT_EQ(PODwie[1], 3);
       }},
      {"YYN keeps the punctuation switch", "1,2,\"245/a\"", [](int p) { return MENUb9cYY(p, 1); }, 11, 1,
       [] {
         // RozKHWn[0] is the number of values, 3, and the values follow it; the quoted one waits
         // as -1.
         EXPECT_EQ(RozKHWn[0], 3);
         EXPECT_EQ(RozKHWn[1], 1);
         EXPECT_EQ(RozKHWn[2], 2);
         EXPECT_EQ(RozKHWn[3], -1);
         EXPECT_EQ(RozKHWm, 1);
         EXPECT_EQ(RozKHWw, 1);
       }},
      {"YYM ends two before the next key", "4:5,A=1", [](int p) { return MENUb9cYY(p, 0); }, 3, 0,
       [] {
         EXPECT_EQ(RozKHWn[0], 2);
         EXPECT_EQ(RozKHWn[2], 5);
         // The loop below sets RozKHWw to 1 before each row, so the 0 shows that this variant
         // clears it, while the one above leaves it.
         EXPECT_EQ(RozKHWw, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DAJAREB(0, 0);
    defaults();
    MenNaz.count = 0;
    TabKhw0 = 0;
    // These starting values differ from what the rows expect, so that a result must really be
    // written. With DATjak at 5 the row for the letter x sees the change to -1, which the default
    // of -1 would have hidden.
    RozKHWm = 0;
    RozKHWw = 1;
    KODkreF = -1;
    DRUbatP[0] = 0;
    DATjak = 5;
    // Q only marks the place of the value. The entry is not applied here, so the key itself is
    // never interpreted, and each parser is called directly.
    Listed f(std::string("SYS\nx T {Q=") + c.value + "} p\n");
    argvM = f.path.c_str();
    ASSERT_EQ(MENUb1(), 0);
    ASSERT_GT(MENUb3(), 0);
    argvM = nullptr;
    const char* text = reinterpret_cast<const char*>(rob);
    const int p = static_cast<int>(std::strstr(text, "Q=") + 2 - text);
    EXPECT_EQ(c.parse(p) - p, c.length);
    EXPECT_EQ(MenNaz.count, c.pended);
    c.check();
  }
  MenNaz.count = 0;
}

// The list's screen: row 7's invitation, "(F10 - koniec)" on the plain list
// without a password, the F1 line on row 20 unless wskcen bit 2.
TEST_F(DatabaseList, TheListScreen) {
  // The header of a list sets these two, and the cases below set them again by hand.
  qeltest::SavedGlobals more{Has, wskcen};
  struct Case {
    int menu, centre;
    const char* password;
    bool f10, f1;
  } cases[] = {
      {0, 0, "", true, true}, {0, 2, "", true, false}, {0, 0, "abc", false, true}, {2, 0, "", false, false},
  };
  for (const Case& c : cases) {
    DAJAREB(0, 0);
    defaults();
    Listed f("SYS\nKatalog T p\nDrugi T q\n");
    argvM = f.path.c_str();
    ASSERT_EQ(MENUb1(), 0);
    ASSERT_GT(MENUb3(), 1);
    argvM = nullptr;
    CLREKR();
    // The values of the case go in after the list has been read, so that its header cannot
    // overwrite them.
    wskmen = c.menu;
    wskcen = c.centre;
    std::snprintf(Has, sizeof Has, "%s", c.password);
    MENUb7();
    // The screen is 80 cells to a row, one byte of text each, so a position is row * 80 + column.
    auto cells = [](int pos, int n) { return std::string(reinterpret_cast<const char*>(ekranZ) + pos, n); };
    EXPECT_EQ(cells(7 * 80, 7), "Wybierz") << c.menu << c.centre << c.password;
    // Comparing the match with the flag tests both ways: the text must be there when it is
    // expected and missing when it is not.
    EXPECT_EQ(cells(7 * 80 + 32, 4) == "(F10", c.f10) << c.menu << c.centre << c.password;
    EXPECT_EQ(cells(20 * 80, 4) == "F1 -", c.f1) << c.menu << c.centre << c.password;
  }
}

// A grid cell highlighted and back: its 16 cells, four cells to a row of
// the grid from row 9, 20 columns apart; nothing beside it changes.
TEST_F(DatabaseList, TheHighlightedCell) {
  // The row is 9 + k / 4 and the column is 20 * (k % 4): for k = 43 this is 9 + 10 = 19 and 20 * 3
  // = 60.
  struct Case {
    int k, row, column;
  } cases[] = {{0, 9, 0}, {3, 9, 60}, {4, 10, 0}, {5, 10, 20}, {43, 19, 60}};
  for (const Case& c : cases) {
    CLREKR();
    const int first = c.row * 80 + c.column;
    const unsigned char before = ekranS[first + 16];
    // A cell in column 0 has no neighbour on its left in the same row, so this value is only a
    // filler and is not compared.
    const unsigned char left = c.column > 0 ? ekranS[first - 1] : before;
    MENUb8a(c.k, 1);
    // ekranS holds the colours beside the characters of ekranZ, so a highlight is 16 equal bytes
    // of EreviZ.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ekranS[first + i], EreviZ) << c.k << " cell " << i;
    EXPECT_EQ(ekranS[first + 16], before) << c.k;
    if (c.column > 0) {
      EXPECT_EQ(ekranS[first - 1], left) << c.k;
    }
    // With 0 the same 16 cells must all be rewritten; one left over would keep the highlight on
    // the screen.
    MENUb8a(c.k, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ekranS[first + i], EnoriZ) << c.k << " cell " << i;
  }
}

}  // namespace

}  // namespace bazospis_test
