// The option blocks of the database list and of the loans entry read side
// by side: the same blocks, well formed and malformed, given to the list's
// reader (the second argument's block) and to the loans entry's, each with
// what it sets.  The two find their keys differently (the list takes the
// one or two characters before each "=" and skips what lies between, the
// loans entry takes an item's first characters and passes over an item
// without its "=") and stop a long number differently (the list after its
// ninth digit, leading zeros counted; the loans entry at nine significant
// digits), and each keeps its way.
#include <gtest/gtest.h>

#include <string>

#include "console/MENU.h"
#include "loans/lib/JOXLST.h"
#include "support/globals.h"

namespace optionblocks_test {

namespace {

constexpr int kUnset = -7;

// One setting, named by its key, when the block changed it; a second
// value of the same key after a ":".
void put(std::string& s, const char* key, int value) {
  if (value == kUnset) return;
  if (!s.empty()) s += ' ';
  s += key + std::to_string(value);
}
void put(std::string& s, const char* key, int value, int second) {
  if (value == kUnset) return;
  put(s, key, value);
  s += ":" + std::to_string(second);
}

// What the list's reader sets: X WARmm, N nrind, L MACnrI, W PODwie (n:m),
// Z wskdop5, E the index table (count:second value), P the highlighted
// elements (count), n the pending element names.
std::string listReads(const char* block) {
  qeltest::SavedGlobals saved{WARmm, nrind, MACnrI, PODwie, wskdop5, TABinnL, TABinnN, PODpp, PODpp0, MenNaz};
  WARmm = nrind = MACnrI = wskdop5 = TABinnL = kUnset;
  PODwie[0] = PODwie[1] = kUnset;
  TABinnN[1] = kUnset;
  PODpp0 = 0;
  MenNaz.count = 0;
  EXPECT_EQ(MENUb9d(block, 0), 0) << block;
  std::string s;
  put(s, "X", WARmm);
  put(s, "N", nrind);
  put(s, "L", MACnrI);
  put(s, "W", PODwie[0], PODwie[1]);
  put(s, "Z", wskdop5);
  put(s, "E", TABinnL, TABinnN[1]);
  put(s, "P", PODpp0 ? PODpp0 : kUnset);
  put(s, "n", MenNaz.count ? MenNaz.count : kUnset);
  return s;
}

// What the loans entry's reader sets: X IdStK, W OGRwsk, Z IdSt, R REJbr,
// K CyfKod, V CyfK, PW PODppsW, n the deferred element names; r the
// result when not 0.
std::string loansReads(const char* block) {
  using loans::opcje;
  qeltest::SavedGlobals saved{opcje, loans::MenNaz3, loans::MenNazR};
  loans::MENUzer();
  loans::MENUzerP();
  opcje.IdStK = opcje.OGRwsk = opcje.IdSt = opcje.REJbr = opcje.CyfKod = opcje.CyfK = opcje.PODppsW = kUnset;
  const int r = loans::MENUb9text(block);
  std::string s;
  put(s, "X", opcje.IdStK);
  put(s, "W", opcje.OGRwsk);
  put(s, "Z", opcje.IdSt);
  put(s, "R", opcje.REJbr);
  put(s, "K", opcje.CyfKod);
  put(s, "V", opcje.CyfK);
  put(s, "PW", opcje.PODppsW);
  put(s, "n", loans::MenNaz3 ? loans::MenNaz3 / 12 : kUnset);
  put(s, "r", r ? r : kUnset);
  loans::MENUzer();
  loans::MENUzerP();
  return s;
}

TEST(OptionBlocks, EachReaderKeepsItsWayWithTheSameBlocks) {
  struct Case {
    const char* block;
    const char* list;
    const char* loans;
  } const kCases[] = {
      // Well formed.
      {"{X=12,W=3,Z=1}", "X12 W3:0 Z101", "X12 W3 Z1"},
      {"{x=5,w=7}", "X5 W7:0", "X5 W7"},
      {"{X=007}", "X7", "X7"},
      {"{W=5:9}", "W5:9", "W5"},
      {"{E=1,40000,V=300}", "E2:32767", "V11308"},
      {"{X=\"245/a\",W=1}", "X0 W1:0", "W1 n1"},
      // Long numbers: nine digits, leading zeros counted, or nine
      // significant ones.
      {"{X=0000000000123}", "X0", "X123"},
      {"{X=12345678901}", "X123456789", "X123456789"},
      {"{X=2147483647}", "X214748364", "X214748364"},
      // Over a value's own cap: Z above 2 is ignored by the list.
      {"{Z=3,X=4}", "X4", "X4 Z3"},
      // Keys: two characters before "=", a digit first, junk before a key.
      {"{xX=5}", "X5", ""},
      {"{1X=5}", "X5", ""},
      {"{junkX=5}", "", ""},
      {"{=5,X=6}", "X6", "X6"},
      // Separators: a doubled ",", an item without "=", junk after a value.
      {"{X=5,,W=7}", "X5 W7:0", "X5"},
      {"{X5,W=7}", "W7:0", "W7"},
      {"{X=5x,W=7}", "X5 W7:0", "X5 W7"},
      {"{P=W:4,P=W4}", "P2", "PW4"},
      // Empty or no number.
      {"{X=}", "X0", "X-1"},
      {"{X=-5}", "X0", "X-1"},
      {"{}", "", ""},
      {"", "", ""},
      {"X=5", "", ""},
      // The block's end: a blank, text after "}", no "}".
      {"{X=5 W=7}", "X5", "X5"},
      {"{X=5}W=7", "X5", "X5"},
      {"{X=5,W=7", "X5 W7:0", "X5 W7"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(listReads(c.block), c.list) << c.block;
    EXPECT_EQ(loansReads(c.block), c.loans) << c.block;
  }
}

}  // namespace

}  // namespace optionblocks_test
