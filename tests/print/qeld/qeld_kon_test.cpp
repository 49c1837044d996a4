// The console variant of QELD in process: its numbered messages from the
// pages of its help file and its macro player.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/HELP.h"
#include "console/keys.h"
#include "console/MAKRO.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "platform/console.h"
#include "print/qeld/QELDkon.h"
#include "qeld_support.h"
#include "storage/BLADY.h"
#include "support/inproc.h"

namespace qeld_kon_test {

namespace {

// Opens the help text as ".\qel.hlp" in a fresh directory.
int openHelp(const qeltest::Sandbox& box, const std::string& text) {
  box.write("qel.hlp", text);
  char here[4096];
  EXPECT_NE(getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(chdir(box.dir().c_str()), 0);
  HLPkon();
  const int r = HLPotwQ("QELD");
  EXPECT_EQ(chdir(here), 0);
  return r;
}

std::string message(int n) {
  BLAtek[0] = 0;
  BLAN1(n);
  return BLAtek;
}

TEST(QeldMessages, TextsComeFromThePageOfTheirFifty) {
  plat::set_closed_input_key(27);
  qeltest::Sandbox box;
  ASSERT_EQ(openHelp(box, qeldtest::helpFile({"0005 pierwszy", "  0120\tdrugi z tabulatorem", "0510 z bla",
                                               "0540 Operacja przerwana", "0541tuz po numerze"})),
            0);
  struct Case {
    int n;
    const char* text;
  } cases[] = {
      {5, "pierwszy"},                      // page bl0
      {120, "drugi z tabulatorem"},         // page bl2, blanks before the number
      {510, "z bla"},                       // page bla
      {540, "Operacja przerwana"},
      {541, "tuz po numerze"},              // no blank after the four digits
      {125, MZ("Nieznany błąd (0125)")},  // not on its page
      {1900, MZ("Nieznany błąd (1900)")},  // no such page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(message(c.n), c.text);
  }
}

TEST(QeldMessages, AHelpWithoutTwentySixMessagePagesIsRefused) {
  plat::set_closed_input_key(27);
  qeltest::Sandbox box;
  EXPECT_EQ(openHelp(box, qeldtest::helpFile({}, 10)), -1);
  EXPECT_EQ(openHelp(box, qeldtest::helpFile({}, 26)), 0);
  // A gap in the run: bl0 to bl9, then blb.
  std::string gap = qeldtest::helpFile({}, 10) + "$Hblb*\r\n";
  EXPECT_EQ(openHelp(box, gap), -1);
}

// The help file the build puts beside QELD: its message pages pass the
// check and give every numbered message of the core its text.
TEST(QeldMessages, TheShippedHelpFileHasEveryMessage) {
  plat::set_closed_input_key(27);
  std::ifstream in(qeltest::program_path("qel.hlp"), std::ios::binary);
  ASSERT_TRUE(in) << "qel.hlp is not beside the programs";
  std::stringstream text;
  text << in.rdbuf();
  qeltest::Sandbox box;
  ASSERT_EQ(openHelp(box, text.str()), 0);
  int checked = 0;
  for (int i = 0; TabBla[i][0] != 'q'; ++i) {
    const int n = std::stoi(std::string(TabBla[i], 4));
    if (n / 50 >= 36) continue;  // no page character beyond "z"
    SCOPED_TRACE(n);
    EXPECT_EQ(message(n), std::string(TabBla[i] + 5));
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// Replays the macro text (byte pairs) and collects the keys until it ends or
// pauses.
std::vector<int> play(const std::vector<uint8_t>& pairs) {
  std::memset(HLPbuf, 0, sizeof HLPbuf);
  std::memcpy(HLPbuf, pairs.data(), pairs.size());
  MACsta = 3;
  MAClic = 0;
  MAClicD = -1;
  std::vector<int> keys;
  for (int k; (k = getznM()) != -1;) keys.push_back(k);
  return keys;
}

TEST(QeldMacros, DatesAreTypedOneCharacterAKeyAndOtherCodesAsThemselves) {
  char date8[16] = {};
  BDAT(date8, 8);
  std::vector<int> expected;
  for (const char* p = date8; *p; ++p) expected.push_back(static_cast<unsigned char>(*p));
  EXPECT_EQ(play({1, 248}), expected);
  expected.erase(expected.begin(), expected.begin() + 2);
  EXPECT_EQ(play({1, 247}), expected);
  // The time (245) and a variable (244) are not codes here; kind 2 is a key.
  EXPECT_EQ(play({1, 'a', 1, 245, 1, 244, 2, 59}), (std::vector<int>{'a', 245, 244, -59}));
  EXPECT_EQ(MACsta, 0);
  // A pause ends the replay for now and keeps the macro.
  EXPECT_EQ(play({1, 'x', 1, 252, 1, 'y'}), (std::vector<int>{'x'}));
  EXPECT_EQ(MACsta, 1);
  MACsta |= 2;
  EXPECT_EQ(getznM(), 'y');
  // A repeat: the two entries before it twice more.
  EXPECT_EQ(play({1, 'a', 1, 'b', 3, 2, 2, 2}), (std::vector<int>{'a', 'b', 'a', 'b', 'a', 'b'}));
}

// The key-reading wrappers, each one call of the key reader: X returns a
// function key, A passes over it; tt passes over a character outside its
// set (after upper-casing with flags 2); 2 upper-cases, 3 also echoes.
TEST(QeldKeys, EachWrapperReadsItsKindOfKey) {
  struct Case {
    const char* name;
    int (*read)();
    const char* keys;
    int key;
    const char* echoed;  // row 5 from column 0 after the read
  };
  const Case cases[] = {
      {"znX0 function key", [] { return CZYTznX0(); }, "\\F2", kKeyF2, ""},
      {"znX0 letter as typed", [] { return CZYTznX0(); }, "a", 'a', ""},
      {"znX2 function key", [] { return CZYTznX2(); }, "\\F2", kKeyF2, ""},
      {"znX2 letter upper-cased", [] { return CZYTznX2(); }, "a", 'A', ""},
      {"znA0 function key passed over", [] { return CZYTznA0(); }, "\\F2 a", 'a', ""},
      {"znA2 function key passed over, upper-cased", [] { return CZYTznA2(); }, "\\F2 a", 'A', ""},
      {"znA0 Enter", [] { return CZYTznA0(); }, "\\ENTE", kKeyEnter, ""},
      {"ttX0 function key", [] { return CZYTttX0("ab"); }, "\\F2", kKeyF2, ""},
      {"ttX0 outside the set passed over", [] { return CZYTttX0("ab"); }, "zb", 'b', ""},
      {"ttX0 case kept", [] { return CZYTttX0("ab"); }, "Ab", 'b', ""},
      {"ttX2 upper-cased into the set", [] { return CZYTttX2("AB"); }, "zb", 'B', ""},
      {"ttA0 function key passed over", [] { return CZYTttA0("ab"); }, "\\F2 za", 'a', ""},
      {"ttA2 upper-cased", [] { return CZYTttA2("TN"); }, "\\F2 xn", 'N', ""},
      {"ttA3 upper-cased and echoed", [] { return CZYTttA3("TN"); }, "\\F2 xt", 'T', "T"},
      {"ttA2 not echoed", [] { return CZYTttA2("TN"); }, "t", 'T', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLREKRi(5);
    GOTOXY2(500);
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(c.read(), c.key);
    EXPECT_TRUE(qeltest::script_used());
    EXPECT_EQ(qeltest::screen_row(5), c.echoed);
  }
}

}  // namespace

}  // namespace qeld_kon_test
