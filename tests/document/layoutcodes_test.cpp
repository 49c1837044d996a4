// Code explanations: a display layout under a mask with display flags
// shows the codes listed on the database's help page "cNN" (NN the mask
// number) or "c99" as their explanations.
#include <cstdio>
#include <string>
#include <vector>

#include "console/HELP.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

namespace layoutcodes_test {

using doctest::DocTest;
using doctest::E;
using doctest::element;
using doctest::F3;
using doctest::line;
using doctest::store;
using doctest::structure;

namespace {

const std::string kLong(90, 'e');

void writeFile(const std::string& name, const std::string& text) {
  FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

class Codes : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    // The system help has a page of codes for mask 7 that the layout must
    // not take: only the database's own help pages count.
    writeFile("qelv.hlp", "$Hqel1\r\nPomoc\r\n$Hc071\r\nABC  Zle\r\n");
    writeFile("kat.hlp",
              "$Hqel1\r\nBaza\r\n"
              "$Hc051\r\n"
              "ABC  Akademia Biblioteczna\r\n"
              "X?Z  Iks cos zet\r\n"
              "$Pa\r\n"
              "PL   Polska\r\n"
              "$P(G)c$b\r\n"
              "DE   Niemcy\r\n"
              "$Y\r\n"
              "UK   Wielka Brytania\r\n"
              "$Hc991\r\n"
              "ABC  Wszystkie maski\r\n"
              "USD  dolar ($$)\r\n"
              "LNG  " + kLong + "\r\n");
    ASSERT_EQ(HLPotw("qel", 0), 0);
    ASSERT_EQ(HLPnrs, 2);
    ASSERT_EQ(HLPotw("kat.baz", 1), 0);
    ASSERT_EQ(HELP.count, 5);
    structure({{"F", {"a", "b"}}, {"G", {"c"}}}, 0x0800);
    store({{element("F"), ""},
           {element("F", "a"), "ABC PL DE UK XYZ"},
           {element("F", "b"), "PL DE UK"},
           {element("G"), ""},
           {element("G", "c"), "PL DE UK ABCD AB"}});
    nrmas = 5;
    MENwskI = kMenICodeHelp;
    MACsta = 0;
  }
  void TearDown() override {
    HLPkon();
    MENwskI = 0;
    nrmas = 0;
    CZYkodW = 1;
    DocTest::TearDown();
  }
};

TEST_F(Codes, CodesReplacedByTheirExplanations) {
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(CZYkodW, 0);
  // "X?Z" matches any middle letter; "PL" only in subfields named a; "DE"
  // in G's c and in subfields named b; "UK" after "$Y" everywhere; "ABCD"
  // and "AB" are not the code "ABC".
  EXPECT_EQ(line(0), "F" + F3 + "aAkademia Biblioteczna Polska DE Wielka Brytania Iks cos zet" + E + "bPL Niemcy");
  EXPECT_EQ(line(1), "Wielka Brytania" + E);
  EXPECT_EQ(line(2), "G" + F3 + "cPL Niemcy Wielka Brytania ABCD AB" + E);
  EXPECT_EQ(BUFmy, 240);
  EXPECT_EQ(OPIdok.e[2].position, 65);
}

TEST_F(Codes, ThePageForEveryMask) {
  nrmas = 7;
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(line(0), "F" + F3 + "aWszystkie maski PL DE UK XYZ" + E + "bPL DE UK" + E);
}

TEST_F(Codes, ADoubledDollarShowsOne) {
  nrmas = 7;
  store({{element("F"), ""}, {element("F", "a"), "10 USD"}});
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(line(0), "F" + F3 + "a10 dolar ($)" + E);
}

TEST_F(Codes, AnExplanationLongerThanALine) {
  nrmas = 7;
  store({{element("F"), ""}, {element("F", "a"), "LNG ok"}});
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(line(0), "F" + F3 + "a");
  EXPECT_EQ(line(1), kLong.substr(0, 79));
  EXPECT_EQ(line(2), kLong.substr(79) + " ok" + E);
}

TEST_F(Codes, WhenExplanationsAreOff) {
  struct Case {
    const char* what;
    int options, macro, kind;
    unsigned flags;
    int mask;
    bool closeHelp;
  } cases[] = {
      {"list option without Z", 0x00, 0, 0, 0x0800, 5, false},
      {"a macro running", 0x40, 1, 0, 0x0800, 5, false},
      {"the edit layout", 0x40, 0, 1, 0x0800, 5, false},
      {"no display flags", 0x40, 0, 0, 0x0000, 5, false},
      {"no page of the database's help", 0x40, 0, 0, 0x0800, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MENwskI = c.options;
    MACsta = c.macro;
    wsknaz = static_cast<uint16_t>(c.flags);
    nrmas = c.mask;
    if (c.closeHelp) HLPzam();
    ASSERT_EQ(BUFDPR(c.kind), 0);
    MACsta = 0;
    EXPECT_EQ(CZYkodW, 1);
    EXPECT_EQ(line(0), "F" + F3 + "aABC PL DE UK XYZ" + E + "bPL DE UK" + E);
    EXPECT_EQ(doctest::lastMessage(), 0);
  }
}

TEST_F(Codes, TheLookUpOfOneWord) {
  ASSERT_EQ(HLPdsp(HLPnrs + 1, FDhp1), 0);  // page c05
  const std::string text = "X-Z ABC";
  std::copy(text.begin(), text.end(), BUFOR1);
  BUFmy1 = static_cast<int>(text.size());
  int len = -1;
  const int at = BUFDPR6a(0, 3, len);
  ASSERT_GE(at, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(HLPbufS) + at, len), "Iks cos zet");
  EXPECT_GE(BUFDPR6a(4, 3, len), 0);
  EXPECT_EQ(len, 21);
  EXPECT_EQ(BUFDPR6a(4, 2, len), -1);  // "AB": the code is longer
  EXPECT_EQ(BUFDPR6a(0, 0, len), -1);  // no word
}

}  // namespace

}  // namespace layoutcodes_test
