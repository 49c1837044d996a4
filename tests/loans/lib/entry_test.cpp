// The loans list entry's option groups: every key sets its setting, the
// letters of I and J their bits, malformed groups change nothing, and an
// option that would overflow what the parser stores is refused.  The text
// outputs: one header per open, the reader mark lines.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXLOG.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXREW.h"

namespace entry_test {

namespace {

using namespace loans;

// Puts back what the groups set, for the tests that follow.
struct Reset {
  // Runs at the end of the test even when an assertion leaves it early, since the object is a
  // local of the test body.
  ~Reset() {
    MENUzer();
    MENUzerP();
    JOXopc = {};
  }
};

// Clears the settings before the text is read, so a value seen after one group does not come from
// the group before it.
int parse(const char* text) {
  MENUzer();
  MENUzerP();
  return MENUb9text(text);
}

// Each case pairs a group with a function that reads the result back. Where a group sets several
// settings, the function packs them into one number by decimal weights: {R=5,Z=6,X=7} gives 5 *
// 100 + 6 * 10 + 7 = 567, and {J=QT4V} gives 100 + 40 + 1 = 141.
TEST(LoansEntryOptions, KeysSetTheirSettings) {
  Reset reset;
  struct Case {
    const char* group;
    int (*value)();
    int expected;
  };
  // The bits are written as numbers on purpose: they are what the letters
  // of the list files have always set, whatever the names in optionbits.h.
  const Case cases[] = {
      {"{I=H-,J=N}", [] { return opcje.NIEdru2 & (16 | 16384); }, 16 | 16384},
      {"{I=H-,J=N}", [] { return opcje.NIEdru3; }, 1024 | 2048 | 4096},
      {"{J=N2}", [] { return opcje.NIEdru3; }, 2048},
      {"{I=TQVLMKUFJI#}", [] { return opcje.NIEdru1; }, 1 | 2 | 4 | 8 | 16 | 32 | 64 | 128 | 1024 | 2048 | 4096},
      {"{I=XZ}", [] { return opcje.NIEdru1; }, 8192},
      {"{I=X}", [] { return opcje.NIEdru2; }, 8},
      {"{I=G3}", [] { return opcje.POTWopu * 1000 + (opcje.NIEdru1 & 256); }, 3256},
      {"{I=B2}", [] { return NIEczyt; }, 5},
      {"{I=D}", [] { return opcje.DATjox; }, 1},
      {"{I=*}", [] { return opcje.DATjox; }, 2},
      {"{I=WSHAYCEP!@NO}", [] { return opcje.NIEdru2; }, 1 | 4 | 16 | 32 | 64 | 128 | 256 | 512 | 1024 | 2048 | 4096 | 8192},
      {"{J=GDRSXBCP}", [] { return opcje.NIEdru3; }, 2 | 4 | 8 | 16 | 32 | 64 | 256 | 512},
      {"{J=QT4V}", [] { return CZYsysH * 100 + opcje.REWjox[1] * 10 + opcje.REWovr; }, 141},
      {"{K=}", [] { return opcje.CyfKod; }, -1},
      {"{K=12}", [] { return opcje.CyfKod; }, 12},
      {"{UH=60}", [] { return opcje.DRUdlwS[1]; }, 60},
      {"{UA=1}", [] { return opcje.DRUdlwS[0] + opcje.DRUdlwS[1] + opcje.DRUdlwS[2] + opcje.DRUkomS[0]; }, -4},
      {"{UE=}", [] { return opcje.DRUkomS[0]; }, 0},
      {"{US=0}", [] { return opcje.DRUmonS; }, 0},
      {"{O=D}", [] { return loans::wskmen0; }, 1023 & ~4},
      {"{O=HUDPA}", [] { return loans::wskmen0; }, 1023 & ~31},
      {"{V=2}", [] { return opcje.CyfK; }, 0x0202},
      {"{VK=1,VC=3}", [] { return opcje.CyfK; }, 0x0103},
      {"{W=7}", [] { return opcje.OGRwsk; }, 7},
      {"{R=5,Z=6,X=7}", [] { return opcje.REJbr * 100 + opcje.IdSt * 10 + opcje.IdStK; }, 567},
      {"{G1=4}", [] { return opcje.PolWar1; }, 4},
      {"{C=K+9}", [] { return opcje.WARmonC1 * 100 + opcje.WARmonC2; }, 109},
      {"{C=C-9}", [] { return opcje.WARmonC1 * 100 + opcje.WARmonC2; }, -191},
      {"{P=K:3:4,P=C:5:6}", [] { return opcje.PODpps * 10000 + opcje.PODppsT[1][0] * 100 + opcje.PODppsT[1][1] * 10 + opcje.PODppsT[1][2]; },
       20156},
      {"{S=K:0Zm:1W}", [] { return opcje.StatuK2[0] * 1000 + opcje.StatuK2[1]; }, (3 | 4) * 1000 + 48},
      {"{Y=q,Y1=r}", [] { return opcje.NazZaz * 1000 + opcje.NazZaz1; }, 'q' * 1000 + 'r'},
      {"{H=AB^}", [] { return opcje.JOXhasL * 1000 + opcje.JOXhasT[2]; }, 3000 + '^'},
      {"{HC=12}", [] { return opcje.JOXhasLx[1]; }, 2},
      {"{F=rew.txt}", [] { return opcje.DRUpfi[2] * 10 + (std::strcmp(opcje.REWbuf, "rew.txt") == 0); }, 11},
      {"{D=,T=x}", [] { return opcje.DRUpfi[2] * 10 + (std::strcmp(opcje.REWbuf, "x") == 0); }, 1},
      {"{MF=mon.txt}", [] { return opcje.JAKmon; }, 'F'},
      {"{Q=1,K=3}", [] { return opcje.CyfKod; }, 3},
      {"{K", [] { return opcje.CyfKod; }, 0},
      {"K=3", [] { return opcje.CyfKod; }, 0},
      {"{I=HALI*,J=C}",
       [] {
         // One decimal digit for each setting: five that are 1 and datjox at 2 make 111112, so a
         // wrong digit tells which letter failed.
         return JOXopc.logLoh * 100000 + JOXopc.logLetter * 10000 + JOXopc.visitOnRes * 1000 +
                JOXopc.histOnMod * 100 + JOXopc.logTime * 10 + JOXopc.datjox;
       },
       111112},
      {"{X=\"200/a\",Z=1}", [] { return MenNaz3 * 100 + opcje.IdSt; }, 1201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    // The malformed groups "{K" and "K=3" return 0 as well; what shows that they were ignored is
    // the value staying at 0.
    EXPECT_EQ(parse(c.group), 0);
    EXPECT_EQ(c.value(), c.expected);
  }
}

// A refusal is -2, distinct from the 0 that a malformed group gives. The first list overruns
// single text values, for example with 41 characters after D= and 40 after MD=; the two built
// strings overrun tables by repeating an option.
TEST(LoansEntryOptions, OverflowIsRefused) {
  Reset reset;
  for (const char* group : {"{H=1234567890}", "{HK=abcdefghij}", "{G2=abcdef}", "{D=" 
                            "12345678901234567890123456789012345678901}",
                            "{MD=1234567890123456789012345678901234567890}"}) {
    SCOPED_TRACE(group);
    EXPECT_EQ(parse(group), -2);
  }
  std::string many = "{";
  for (int i = 0; i < 21; ++i) many += "P=K:1:1,";
  // A valid option closes the group after the last comma, so the refusal can come only from the
  // repeated ones.
  many += "K=1}";
  EXPECT_EQ(parse(many.c_str()), -2) << "21 highlighted fields";
  std::string names = "{";
  // The count follows kMenNaz3, so the test still goes exactly one over if the table is resized.
  for (int i = 0; i < kMenNaz3 + 1; ++i) names += "X=\"200/a\",";
  names += "K=1}";
  EXPECT_EQ(parse(names.c_str()), -2) << "one deferred name too many";
  // One name moves MenNaz3 on by 12, as the X case above shows (12 * 100 + 1 = 1201), so the
  // quotient is the number of names stored. It must stay within the table even after a refusal.
  EXPECT_LE(MenNaz3 / 12, kMenNaz3);
}

// The outputs are opened by relative names, so each test works in a fresh directory of its own and
// finds no text left by another.
class LoansOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string t = std::string(base && *base ? base : "/tmp") + "/joxlogXXXXXX";
    // mkdtemp replaces the six X characters in place, which is why the template is copied into a
    // writable member; TearDown later uses the same member as the path.
    std::strcpy(dir_, t.c_str());
    ASSERT_NE(mkdtemp(dir_), nullptr);
    ASSERT_EQ(getcwd(old_, sizeof old_) != nullptr, true);
    ASSERT_EQ(chdir(dir_), 0);
  }
  void TearDown() override {
    // The outputs are closed before their files are unlinked and the directory goes.
    ZAMlog();
    (void)!chdir(old_);
    std::string cmd = dir_;
    // rmdir removes only an empty directory, so a file that a test creates must be in this list or
    // be unlinked by the test itself.
    for (const char* f : {"joxo.txt", "monity.txt", "czyt.zaz", "czyt.txt", "czyt.zaq"}) unlink((cmd + "/" + f).c_str());
    rmdir(dir_);
  }
  // Reads in binary so that sizes count the bytes as written. A file that cannot be opened reads
  // as an empty string.
  static std::string slurp(const char* name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  char dir_[256] = {};
  char old_[512] = {};
};

TEST_F(LoansOutputs, OneHeaderPerOpen) {
  opcje.NIEdru1 = 0;
  ASSERT_EQ(OTWlog(1), 0);
  // The second call finds the output already open and adds nothing; a second header would make the
  // size 52 here.
  ASSERT_EQ(OTWlog(1), 0);
  std::string one = slurp("joxo.txt");
  // The 26 bytes are four newlines, ten characters with a point as the fifth, two blanks, eight
  // characters and two newlines.
  ASSERT_EQ(one.size(), 26u);
  EXPECT_EQ(one.substr(0, 4), "\n\n\n\n");
  EXPECT_EQ(one[8], '.');
  EXPECT_EQ(one.substr(14, 2), "  ");
  EXPECT_EQ(one.substr(24), "\n\n");
  ZAMlog();
  ASSERT_EQ(OTWlog(1), 0);
  // After a close, opening again appends a second header to the first: 2 * 26 = 52.
  EXPECT_EQ(slurp("joxo.txt").size(), 52u);
  EXPECT_EQ(OTWlog(2), -1);
}

TEST_F(LoansOutputs, ReminderFileRewrittenOrBare) {
  opcje.NIEdru1 = kOpt1RemindersNew;  // option I letter J
  ASSERT_EQ(OTWlog(0), 0);
  // FDmowy[0] is the descriptor that OTWlog(0) opened. The file now holds 26 + 6 = 32 bytes, so
  // the 26 found after the next open proves that it was started anew and not appended to.
  ASSERT_EQ(write(FDmowy[0], "monit\n", 6), 6);
  ZAMlog();
  ASSERT_EQ(OTWlog(0), 0);
  EXPECT_EQ(slurp("monity.txt").size(), 26u) << "only the last run's header";
  ZAMlog();
  opcje.NIEdru1 = kOpt1RemindersRaw;  // option I letter U
  // With this option the output goes to a name without an extension, "monity" instead of
  // "monity.txt".
  ASSERT_EQ(OTWlog(0), 0);
  EXPECT_EQ(slurp("monity"), "") << "no header";
  ZAMlog();
  // TearDown does not list this name, and the directory could not be removed with the file in it.
  unlink("monity");
  opcje.NIEdru1 = 0;
}

// The first argument picks the file: 1 goes to .zaz, 2 to .zaq and 3 to .txt. The number is set
// right in eight columns, 0 is written as eight blanks, and a text follows after one blank. Two
// calls for the same file give two lines.
TEST_F(LoansOutputs, ReaderMarkLines) {
  std::strcpy(NAZbazC, "czyt");
  // The length of the name just copied; the two must be changed together.
  NAZbazCd = 4;
  opcje.NazZaz = 0;
  opcje.NazZaz1 = 'q';
  WPIdoZAZ(1, 12, nullptr);
  WPIdoZAZ(1, 0, nullptr);
  WPIdoZAZ(3, 7, "uwaga");
  WPIdoZAZ(2, 5, nullptr);
  EXPECT_EQ(slurp("czyt.zaz"), "      12\n        \n");
  EXPECT_EQ(slurp("czyt.txt"), "       7 uwaga\n");
  EXPECT_EQ(slurp("czyt.zaq"), "       5\n");
}

}  // namespace

}  // namespace entry_test
