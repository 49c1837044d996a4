// Adding the elements of another document to the edit form, and typing one
// subfield text of it at the cursor.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/KODUJ.h"
#include "console/MENU.h"
#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/COMPR2.h"
#include "document/MAS.h"
#include "document/OPISTR.h"
#include "retrieval/IND.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

namespace adding_test {

using doctest::DocTest;
using doctest::E;
using doctest::element;
using doctest::F3;
using doctest::lastMessage;
using doctest::line;
using doctest::store;
using doctest::Stored;
using doctest::structure;

namespace {

using Texts = std::vector<std::pair<int, std::string>>;

// Everything an addition may change.
struct State {
  std::string text;
  std::vector<std::pair<int, int>> entries;
  int used;
  bool operator==(const State&) const = default;
};

State state() {
  State s;
  s.text.assign(reinterpret_cast<const char*>(BUFOR), static_cast<size_t>(DLBUF));
  s.entries = doctest::entries();
  s.used = BUFmy;
  return s;
}

// Packs the edit form: every stored entry with its text (fields: "").
Texts packed() {
  Texts t;
  if (BUFCPR() != 0) return t;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int e = OPIdok1.e[i].element;
    std::string s;
    if (CZYpoleN(i, 1))
      for (int p = OPIdok1.e[i].position; BUFOR1[p] != kTextEnd; ++p) s += static_cast<char>(BUFOR1[p]);
    t.emplace_back(e, s);
  }
  return t;
}

int entryOf(int e, int nth = 0) {
  for (int i = 0; i < OPIdok.h.count; ++i)
    if (OPIdok.e[i].element == e && nth-- == 0) return i;
  return -1;
}

class Adding : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    structure({{"TYT", {"a", "b"}}, {"UWA", {"d"}}, {"AUT", {"c"}}});
    OPInaz.el[element("UWA", "d")].flags = 0x02;  // hidden by the mask
    wskdop2 = 0;
  }
  int TYT = 0, a = 0, b = 0, UWA = 0, d = 0, AUT = 0, c = 0;
  void names() {
    TYT = element("TYT"), a = element("TYT", "a"), b = element("TYT", "b");
    UWA = element("UWA"), d = element("UWA", "d");
    AUT = element("AUT"), c = element("AUT", "c");
  }
  // The document under edit: TYT a 'Stary dom' b 'opis', AUT c 'Kowalski';
  // the cursor on TYT a.
  void edited() {
    names();
    store({{TYT, ""}, {a, "Stary dom"}, {b, "opis"}, {AUT, ""}, {c, "Kowalski"}});
    ASSERT_EQ(BUFDPR(1), 0);
    current(a);
  }
  void current(int e, int nth = 0) {
    BUFiq = entryOf(e, nth);
    BUFip = DAJppd(BUFiq + 1, 0);
    BUFxy = ADRtre(BUFiq);
  }
};

TEST_F(Adding, WholeDocumentAfterTheCurrentField) {
  struct Case {
    int mode;
    int copy;
    std::vector<std::string> lines;
  } cases[] = {
      // the display rules: the hidden UWA is left out
      {0, 2, {"TYT" + F3 + "aNowy" + E, "AUT" + F3 + "cNowak" + E, "AUT" + F3 + "cKowalski" + E}},
      // copy mode D: every occurrence
      {1, 0,
       {"TYT" + F3 + "aNowy" + E, "UWA" + F3 + "dtajne" + E, "AUT" + F3 + "cNowak" + E,
        "AUT" + F3 + "cKowalski" + E}},
  };
  for (const Case& k : cases) {
    edited();
    store({{TYT, ""}, {a, "Nowy"}, {UWA, ""}, {d, "tajne"}, {AUT, ""}, {c, "Nowak"}});
    wskdop2 = k.copy;
    doctest::clearMessage();
    ASSERT_EQ(BUFDPR0(k.mode), 0);
    EXPECT_EQ(lastMessage(), 0);
    EXPECT_EQ(line(0), "TYT" + F3 + "aStary dom" + E + "bopis" + E) << k.mode;
    for (size_t n = 0; n < k.lines.size(); ++n) EXPECT_EQ(line(static_cast<int>(n) + 1), k.lines[n]) << k.mode;
    EXPECT_EQ(BUFmy, 80 * static_cast<int>(k.lines.size() + 1)) << k.mode;
    EXPECT_EQ(OPIdok.h.count, 5 + 2 * static_cast<int>(k.lines.size() - 1)) << k.mode;
    EXPECT_EQ(OPIdok.e[entryOf(AUT, 1)].position, 80 * static_cast<int>(k.lines.size()));
  }
  // The last case packs back to both documents, the added ones in between.
  EXPECT_EQ(packed(), (Texts{{TYT, ""}, {a, "Stary dom"}, {b, "opis"}, {TYT, ""}, {a, "Nowy"}, {UWA, ""},
                             {d, "tajne"}, {AUT, ""}, {c, "Nowak"}, {AUT, ""}, {c, "Kowalski"}}));
}

TEST_F(Adding, OccurrencesOfTheCurrentField) {
  edited();
  store({{TYT, ""}, {a, "Nowy"}, {AUT, ""}, {c, "Nowak"}, {AUT, ""}, {c, "Zieli\xA4ski"}});
  wskdop2 = 1;
  // The current field AUT is the last element: the copies go to the end.
  current(c);
  ASSERT_EQ(BUFDPR0(1), 0);
  EXPECT_EQ(lastMessage(), 0);
  EXPECT_EQ(line(1), "AUT" + F3 + "cKowalski" + E);
  EXPECT_EQ(line(2), "AUT" + F3 + "cNowak" + E);
  EXPECT_EQ(line(3), "AUT" + F3 + "cZieli\xA4ski" + E);
  EXPECT_EQ(BUFmy, 320);
  EXPECT_EQ(OPIdok.h.count, 9);
  // With the cursor in TYT only the TYT occurrence comes, after it.
  edited();
  store({{TYT, ""}, {a, "Nowy"}, {AUT, ""}, {c, "Nowak"}});
  ASSERT_EQ(BUFDPR0(1), 0);
  EXPECT_EQ(line(1), "TYT" + F3 + "aNowy" + E);
  EXPECT_EQ(line(2), "AUT" + F3 + "cKowalski" + E);
  EXPECT_EQ(BUFmy, 240);
}

TEST_F(Adding, CurrentSubfieldFollowedOnItsLine) {
  edited();
  store({{TYT, ""}, {a, "X1"}, {b, "y"}, {TYT, ""}, {a, "X2"}, {AUT, ""}, {c, "Nowak"}});
  wskdop2 = 2;
  ASSERT_EQ(BUFDPR0(1), 0);
  EXPECT_EQ(lastMessage(), 0);
  EXPECT_EQ(line(0), "TYT" + F3 + "aStary dom" + E);
  EXPECT_EQ(line(1), "aX1" + E + "aX2" + E);
  // The subfield that followed on the line starts the line after the copies.
  EXPECT_EQ(line(2), "bopis" + E);
  EXPECT_EQ(line(3), "AUT" + F3 + "cKowalski" + E);
  EXPECT_EQ(BUFmy, 320);
  std::vector<std::pair<int, int>> want = {{TYT, 0}, {a, 6}, {a, 80}, {a, 84}, {b, 160}, {AUT, 240}, {c, 246}};
  EXPECT_EQ(state().entries, want);
  EXPECT_EQ(packed(), (Texts{{TYT, ""}, {a, "Stary dom"}, {a, "X1"}, {a, "X2"}, {b, "opis"}, {AUT, ""},
                             {c, "Kowalski"}}));
}

TEST_F(Adding, CurrentSubfieldLastOnItsLine) {
  edited();
  current(b);
  store({{TYT, ""}, {b, "nowy opis"}});
  wskdop2 = 2;
  ASSERT_EQ(BUFDPR0(1), 0);
  EXPECT_EQ(line(0), "TYT" + F3 + "aStary dom" + E + "bopis" + E);
  EXPECT_EQ(line(1), "bnowy opis" + E);
  EXPECT_EQ(line(2), "AUT" + F3 + "cKowalski" + E);
  EXPECT_EQ(BUFmy, 240);
}

TEST_F(Adding, CursorBlockMarksAndDisplayCodesMoveWithTheText) {
  edited();
  // The cursor in 'opis' (after the insertion point), a block from 'p' of
  // 'opis' to 'w' of 'Kowalski', and a display code on 'o' of 'opis'.
  BUFxy = 19;
  BUFpzz = 19;
  BUFkzz = 89;
  ASSERT_NE(BUFOR3, nullptr);
  BUFOR3[18] = 1;
  store({{TYT, ""}, {a, "X1"}});
  wskdop2 = 2;
  ASSERT_EQ(BUFDPR0(1), 0);
  ASSERT_EQ(line(1), "aX1" + E);
  ASSERT_EQ(line(2), "bopis" + E);
  // 'opis' now begins at 161, 'Kowalski' at 247.
  EXPECT_EQ(BUFxy, 162);
  EXPECT_EQ(BUFpzz, 162);
  EXPECT_EQ(BUFkzz, 249);
  EXPECT_EQ(BUFOR[BUFkzz], 'w');
  EXPECT_EQ(BUFOR3[161], 1);
  EXPECT_EQ(BUFOR3[18], 0);
  // The cursor before the insertion point stays.
  edited();
  BUFxy = 8;
  BUFpzz = BUFkzz = 0;
  ASSERT_EQ(BUFDPR0(1), 0);
  EXPECT_EQ(BUFxy, 8);
  EXPECT_EQ(BUFpzz, 0);
  EXPECT_EQ(BUFkzz, 0);
}

TEST_F(Adding, SubfieldsLeftOutByTheConditionAreNotCounted) {
  // Only the subfields 'a' that meet the condition are shown: the other
  // document's occurrence brings fewer entries than its subfields.
  edited();
  WARpp = TYT;
  WARqq = a;
  WARtt0 = 4;
  std::memset(WARtt, 0, sizeof WARtt);
  std::memcpy(WARtt, "NOWY", 4);
  WARws = 1;
  store({{TYT, ""}, {a, "Nowy"}, {a, "Inny"}, {b, "x"}, {AUT, ""}, {c, "Nowak"}});
  const int r = BUFDPR0(0);
  WARpp = WARqq = -1;
  WARws = 0;
  WARtt0 = 0;
  ASSERT_EQ(r, 0);
  EXPECT_EQ(lastMessage(), 0);
  EXPECT_EQ(line(1), "TYT" + F3 + "aNowy" + E + "bx" + E);
  EXPECT_EQ(line(2), "AUT" + F3 + "cNowak" + E);
  EXPECT_EQ(line(3), "AUT" + F3 + "cKowalski" + E);
  EXPECT_EQ(BUFmy, 320);
  EXPECT_EQ(state().entries, (std::vector<std::pair<int, int>>{{TYT, 0},
                                                              {a, 6},
                                                              {b, 17},
                                                              {TYT, 80},
                                                              {a, 86},
                                                              {b, 92},
                                                              {AUT, 160},
                                                              {c, 166},
                                                              {AUT, 240},
                                                              {c, 246}}));
}

TEST_F(Adding, NothingToAdd) {
  edited();
  const State before = state();
  // No occurrence of the current field in the other document.
  store({{AUT, ""}, {c, "Nowak"}});
  wskdop2 = 1;
  current(b);
  EXPECT_EQ(BUFDPR0(1), 0);
  EXPECT_EQ(lastMessage(), 255);
  EXPECT_EQ(state(), before);
  // An empty edit form and nothing to add: -1.
  OPIdok.h.count = 0;
  store({});
  doctest::clearMessage();
  EXPECT_EQ(BUFDPR0(0), -1);
  EXPECT_EQ(lastMessage(), 255);
}

TEST_F(Adding, IntoAnEmptyEditForm) {
  names();
  OPIdok.h.count = 0;
  BUFmy = 0;
  std::memset(BUFOR, ' ', static_cast<size_t>(DLBUF));
  BUFiq = BUFip = 0;
  store({{TYT, ""}, {a, "Nowy"}});
  ASSERT_EQ(BUFDPR0(0), 0);
  EXPECT_EQ(line(0), "TYT" + F3 + "aNowy" + E);
  EXPECT_EQ(BUFmy, 80);
  EXPECT_EQ(OPIdok.h.count, 2);
}

// One field F with n subfields 'a' of one character each.
std::vector<Stored> many(int n) {
  std::vector<Stored> s = {{element("F"), ""}};
  for (int k = 0; k < n; ++k) s.push_back({element("F", "a"), "x"});
  return s;
}

TEST_F(Adding, TwentyThousandEntriesAtMost) {
  for (int extra : {9999, 10000}) {
    structure({{"F", {"a"}}});
    store(many(9999));
    ASSERT_EQ(BUFDPR(1), 0);
    ASSERT_EQ(OPIdok.h.count, 10000);
    BUFiq = 1;
    BUFip = 0;
    const State before = state();
    store(many(extra));
    doctest::clearMessage();
    wskdop2 = 0;
    EXPECT_EQ(BUFDPR0(1), 0);
    if (extra == 9999) {
      EXPECT_EQ(lastMessage(), 0);
      EXPECT_EQ(OPIdok.h.count, 20000);
    } else {
      EXPECT_EQ(lastMessage(), 680);
      EXPECT_EQ(state(), before);
    }
  }
}

// A text of `words` words of n letters each.
std::string longWords(int words, int n) {
  std::string s;
  for (int w = 0; w < words; ++w) {
    if (w) s += ' ';
    s += std::string(static_cast<size_t>(n), static_cast<char>('k' + w % 10));
  }
  return s;
}

TEST_F(Adding, NoRoomChangesNothing) {
  struct Case {
    int editWords;  // words of 70 letters in the edited document
    int words;      // words of 380 letters in the other document
  } cases[] = {
      // plainly too long
      {600, 100},
      // counted word by word it would fit; with the soft breaks the layout
      // writes into each word it does not
      {300, 100},
  };
  for (const Case& k : cases) {
    edited();
    // The long text follows the insertion point, where an overrun would land.
    store({{TYT, ""}, {a, "Stary dom"}, {AUT, ""}, {c, longWords(k.editWords, 70)}});
    ASSERT_EQ(BUFDPR(1), 0);
    current(a);
    const State before = state();
    store({{TYT, ""}, {a, longWords(k.words, 380)}});
    doctest::clearMessage();
    EXPECT_EQ(BUFDPR0(1), 0);
    EXPECT_EQ(lastMessage(), 665) << k.editWords;
    EXPECT_EQ(state(), before) << k.editWords;
  }
}

TEST_F(Adding, LongWordsDoNotOverwriteTheFollowingText) {
  struct Case {
    int words, n;
  } cases[] = {{1, 150}, {1, 380}, {3, 380}, {1, 1000}, {4, 76}};
  for (const Case& k : cases) {
    edited();
    const std::string text = longWords(k.words, k.n);
    store({{TYT, ""}, {a, text}, {AUT, ""}, {c, "Nowak"}});
    ASSERT_EQ(BUFDPR0(1), 0);
    EXPECT_EQ(lastMessage(), 0) << k.n;
    // The edited document's AUT is the last line, untouched.
    EXPECT_EQ(line(BUFmy / 80 - 1), "AUT" + F3 + "cKowalski" + E) << k.words << "x" << k.n;
    EXPECT_EQ(line(BUFmy / 80 - 2), "AUT" + F3 + "cNowak" + E) << k.words << "x" << k.n;
    EXPECT_EQ(packed(), (Texts{{TYT, ""}, {a, "Stary dom"}, {b, "opis"}, {TYT, ""}, {a, text}, {AUT, ""},
                               {c, "Nowak"}, {AUT, ""}, {c, "Kowalski"}}))
        << k.words << "x" << k.n;
  }
}

TEST_F(Adding, ReservedSpaceFitsUnderEveryDisplayFlag) {
  const std::string text = "ala|ma \xBAkota " + std::string(380, 'z') + " x~{abc}y " + std::string(150, 'q');
  for (unsigned flags : {0x0000u, 0x0004u, 0x0040u, 0x0080u, 0x00A0u, 0x0100u, 0x0200u, 0x0003u, 0x0800u, 0x1000u,
                         0x2000u, 0x4000u, 0x0A45u}) {
    // The last occurrence's first text ends at every column near the line
    // end, right after its name.
    for (int n = 60; n < 80; ++n) {
      structure({{"TYT", {"a", "b"}}, {"UWA", {"d"}}, {"AUT", {"c"}}}, flags);
      OPInaz.el[element("TYT")].flags = 0x01;  // its own line under 0x0080
      edited();
      const int lines = BUFmy / 80;
      // The following text: from AUT's name to its line end (under 0x0200
      // AUT goes on the line of TYT, and moves to a line start of its own).
      const int at = OPIdok.e[entryOf(AUT)].position;
      const std::string last = line(at / 80).substr(static_cast<size_t>(at % 80));
      store({{TYT, ""}, {a, text}, {b, "opis"}, {TYT, ""}, {a, std::string(static_cast<size_t>(n), 'o')}, {b, "x"}});
      doctest::clearMessage();
      ASSERT_EQ(BUFDPR0(1), 0);
      const std::string c = std::to_string(flags) + " " + std::to_string(n);
      EXPECT_EQ(lastMessage(), 0) << c;
      EXPECT_GT(BUFmy / 80, lines) << c;
      // The following text is intact and comes right after the added lines.
      EXPECT_EQ(line(BUFmy / 80 - 1), last) << c;
      EXPECT_NE(line(BUFmy / 80 - 2), "") << c;
    }
  }
}

TEST_F(Adding, AddedLinesCountTheSoftBreaks) {
  struct Case {
    std::string text;
    int size;
  } cases[] = {
      {"Nowy", 80},
      // the name line, then 75 letters and "~{} " a line, 5 more letters
      {std::string(380, 'z'), 560},
      // a word of 70 fits after the name area
      {std::string(70, 'z'), 80},
      {std::string(71, 'z') + " " + std::string(71, 'y'), 160},
  };
  for (const Case& k : cases) {
    edited();
    const int used = BUFmy, count = OPIdok.h.count;
    store({{TYT, ""}, {a, k.text}});
    doctest::clearMessage();
    ASSERT_EQ(BUFDPR0(1), 0);
    EXPECT_EQ(lastMessage(), 0) << k.text.size();
    EXPECT_EQ(BUFmy - used, k.size) << k.text.size();
    EXPECT_EQ(OPIdok.h.count - count, 2) << k.text.size();
  }
}

// The measure of an addition: the bytes, in whole lines, that the elements
// a kind selects will take, soft breaks of long words included, and the
// entries they add; the edit form is left as it was.
TEST_F(Adding, MeasureOfAnAddition) {
  struct Case {
    std::string text;
    int size;
  } cases[] = {
      {"Nowy", 80},
      {std::string(380, 'z'), 560},
      {std::string(70, 'z'), 80},
      {std::string(71, 'z') + " " + std::string(71, 'y'), 160},
  };
  for (const Case& k : cases) {
    names();
    BUFiq = BUFip = 0;
    OPIdok.h.count = 0;
    store({{TYT, ""}, {a, k.text}});
    const int used = BUFmy;
    const std::vector<unsigned char> form(BUFOR, BUFOR + used);
    int count = -1;
    EXPECT_EQ(BUFile(1, count), k.size) << k.text.size();
    EXPECT_EQ(count, 2) << k.text.size();
    EXPECT_EQ(BUFmy, used) << k.text.size();
    EXPECT_EQ(OPIdok.h.count, 0) << k.text.size();
    EXPECT_TRUE(std::vector<unsigned char>(BUFOR, BUFOR + used) == form) << k.text.size();
  }
  // Nothing selected: no entries, no bytes (kind 2 wants a current field).
  names();
  OPIdok.h.count = 0;
  BUFiq = BUFip = 0;
  store({{TYT, ""}, {a, "Nowy"}});
  int count = -1;
  EXPECT_EQ(BUFile(2, count), 0);
  EXPECT_EQ(count, 0);
}

// The measure of one text from a running size: each word its length + 1,
// a word that does not fit the rest of the line from the next line start,
// and a word longer than a line its soft breaks "~{} " (four bytes at the
// line end, 75 letters a line): 100 letters take 106 bytes, not 101.
TEST_F(Adding, MeasureOfOneText) {
  struct Case {
    std::string text;
    int size, after;
  } cases[] = {
      {"ab cd", 0, 6},
      {"ab cd", 75, 83},
      {"ab cd", 78, 86},
      {std::string(78, 'z'), 0, 79},
      {std::string(100, 'z'), 0, 106},
      {std::string(160, 'z'), 0, 171},
      {std::string(100, 'z'), 10, 186},
      {"ab " + std::string(100, 'z'), 0, 186},
  };
  for (const Case& k : cases) {
    names();
    OPIdok.h.count = 0;
    store({{TYT, ""}, {a, k.text}});
    const int used = BUFmy;
    EXPECT_EQ(BUFile3(OPIdok1.e[1].position, k.size), k.after) << k.text.size() << " from " << k.size;
    EXPECT_EQ(BUFmy, used);
    EXPECT_EQ(OPIdok.h.count, 0);
  }
}

// The measure of one field occurrence in whole lines: as the addition of
// that occurrence alone measures it; an entry the kind does not select
// leaves the running size as it was.
TEST_F(Adding, MeasureOfOneField) {
  struct Case {
    std::string text;
    int size, after;
  } cases[] = {
      {"Nowy", 0, 80},
      {"Nowy", 160, 240},
      {std::string(70, 'z'), 0, 80},
      {std::string(380, 'z'), 0, 560},
      {std::string(71, 'z') + " " + std::string(71, 'y'), 0, 160},
  };
  for (const Case& k : cases) {
    names();
    BUFiq = BUFip = 0;
    OPIdok.h.count = 0;
    store({{TYT, ""}, {a, k.text}});
    const int used = BUFmy;
    EXPECT_EQ(BUFile2(1, 0, k.size), k.after) << k.text.size() << " from " << k.size;
    int count = -1;
    if (k.size == 0) {
      EXPECT_EQ(BUFile(1, count), k.after) << k.text.size();
    }
    // The subfield entry is not a field occurrence of its own.
    EXPECT_EQ(BUFile2(1, 1, k.size), k.size) << k.text.size();
    EXPECT_EQ(BUFmy, used);
    EXPECT_EQ(OPIdok.h.count, 0);
  }
  // A field the mask hides adds nothing to the display kind.
  names();
  OPIdok.h.count = 0;
  store({{UWA, ""}, {d, "ukryte"}});
  EXPECT_EQ(BUFile2(0, 0, 80), 80);
  EXPECT_GT(BUFile2(1, 0, 80), 80);
}

class TypingOneValue : public Adding {
 protected:
  void SetUp() override {
    Adding::SetUp();
    edited();
    std::memset(&OPIind, 0, sizeof OPIind);
    std::memset(&OPIindI, 0, sizeof OPIindI);
    OPIind.count = 2;
    OPIindI.count = 1;
    OPIindI.index[0] = 1;
    nrind = 0;
    std::memset(&IND0, 0, sizeof IND0);
  }
  void index(int flags, int keyLen) {
    OPIind.e[1].flags = static_cast<uint8_t>(flags);
    OPIind.e[1].keyLen = static_cast<int16_t>(keyLen);
  }
  // The cursor in AUT c, after 'Kowal'.
  void cursorInAuthor() {
    current(c);
    BUFxy = ADRtre(BUFiq) + 5;
  }
};

TEST_F(TypingOneValue, TextOfTheSlotsElement) {
  wskdop2 = 4;
  NRbazy = 2;
  wskdop4[2] = c;
  EKRind[0] = 40;
  store({{TYT, ""}, {a, "Nowy"}, {AUT, ""}, {c, "Nowak"}, {AUT, ""}, {c, "Inny"}});
  BUFxy = ADRtre(BUFiq) + 6;  // before 'dom'
  ASSERT_EQ(BUFDPR0(1), 0);
  EXPECT_EQ(line(0), "TYT" + F3 + "aStary Nowakdom" + E + "bopis" + E);
  EXPECT_EQ(OPIdok.e[entryOf(b)].position, 22);
  EXPECT_EQ(BUFxy, 18);
  EXPECT_EQ(NRbazy, 0);
  EXPECT_EQ(EKRind[0], 0);
  // A slot without a text-copy element (K= value 0) types nothing.
  const std::string before = line(0);
  NRbazy = 2;
  wskdop4[2] = 0;
  ASSERT_EQ(BUFDPR0(1), 0);
  EXPECT_EQ(line(0), before);
}

TEST_F(TypingOneValue, ValueEqualToTheIndexKey) {
  struct Case {
    int flags, keyLen;
    std::vector<uint8_t> key;  // key of the current index entry
    std::vector<std::string> values;
    std::string line1;
  } cases[] = {
      // 'NOWAK' coded: the second value is typed
      {0, 20, {}, {"Kowalski", "Nowak"}, "AUT" + F3 + "cKowalNowakski" + E},
      // a numeric key right-aligned in 8 bytes: '23' is six zeros, then 2 3
      {0x01, 8, {0, 0, 0, 0, 0, 0, 66, 67}, {"7", "23"}, "AUT" + F3 + "cKowal23ski" + E},
      // one key per word: the value holding the word
      {0x08, 20, {}, {"Jan Kowalski", "Jan Nowak"}, "AUT" + F3 + "cKowalJan Nowakski" + E},
      // no value codes to the key: nothing is typed
      {0, 20, {}, {"Kowalski", "Nowicki"}, "AUT" + F3 + "cKowalski" + E},
  };
  for (const Case& k : cases) {
    edited();
    index(k.flags, k.keyLen);
    std::memset(IND0.key, 0, sizeof IND0.key);
    if (k.key.empty()) {
      const uint8_t nowak[] = "Nowak";
      int start = 0;
      KODt0(nowak, &start, 5, IND0.key, 72, 1, 0);
    } else {
      std::memcpy(IND0.key, k.key.data(), k.key.size());
    }
    std::vector<Stored> other = {{TYT, ""}, {a, "Nowak"}};
    for (const std::string& v : k.values) {
      other.push_back({AUT, ""});
      other.push_back({c, v});
    }
    store(other);
    cursorInAuthor();
    wskdop2 = 3;
    ASSERT_EQ(BUFDPR0(1), 0);
    EXPECT_EQ(line(0), "TYT" + F3 + "aStary dom" + E + "bopis" + E) << k.flags;
    EXPECT_EQ(line(1), k.line1) << k.flags;
  }
}

TEST(CopyModes, KeyLettersAndNames) {
  const char letters[] = {'D', 'P', 'Q', '1', 'X'};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(TABkop[k][0], letters[k]);
  EXPECT_STREQ(TABkop[0], "Ddokument");
  EXPECT_STREQ(TABkop[3], "1warto\x9E\x8D");
}

}  // namespace

}  // namespace adding_test
