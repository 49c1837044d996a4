// Re-wrapping a paragraph of the edit form after typing past the end of a
// line.
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

namespace reflow_test {

using doctest::clearMessage;
using doctest::E;
using doctest::EditTest;
using doctest::Entries;
using doctest::entries;
using doctest::F3;
using doctest::lastMessage;
using doctest::line;
using doctest::setEntries;
using doctest::setLines;
using doctest::Soft;
using doctest::store;
using doctest::structure;

namespace {

bool blankish(unsigned char b) { return b == ' ' || b == 0xFC || b == 0xFD; }

class Reflow : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    // TYT a b, AUT a
    structure({{"TYT", {"a", "b"}}, {"AUT", {"a"}}});
  }
  // The cursor on an entry's text, as the editor keeps it.
  static void cursorAt(int p) {
    BUFxy = p;
    BUFiq = USTNRQ(p);
    BUFip = DAJppd(BUFiq + 1, 0);
  }
};

// Types c at the cursor as the editor's insert mode does: the rest of the
// row moves right (stopping where a blank is written over a blank), the
// entries behind the current one move with their bytes.
void typeAtCursor(unsigned char c) {
  const int p = BUFxy;
  const int end = POCZ(p) + 79;
  unsigned char carry = c;
  int q = p;
  for (; q <= end; ++q) {
    const unsigned char was = BUFOR[q];
    BUFOR[q] = carry;
    if (blankish(carry) && blankish(was)) break;
    carry = was;
  }
  const int last = q > end ? end : q;  // bytes from p up to last moved
  for (int k = BUFiq + 1; k < OPIdok.h.count; ++k)
    if (OPIdok.e[k].position >= p && OPIdok.e[k].position < last) ++OPIdok.e[k].position;
}

// After a typed byte: the reflow when column 79 of the cursor's row is
// taken; a row that is one word is broken at column 69 with a soft break.
int reflowCheck() {
  const int s = POCZ(BUFxy);
  if (BUFOR[s + 79] == ' ') return 0;
  bool breakable = false;
  for (int j = 0; j < 79; ++j)
    if (BUFOR[s + j] == ' ' || BUFOR[s + j] == 0xFD) breakable = true;
  if (breakable) return REBUF();
  const unsigned char keep = BUFOR[s + 69];
  BUFOR[s + 69] = ' ';
  const int r = REBUF();
  BUFOR[s + 69] = keep;
  if (r == 0) std::memcpy(BUFOR + s + 70, Soft.data(), 4);
  return r;
}

TEST_F(Reflow, TypingAtColumn78MovesTheLastWord) {
  const std::string x67(67, 'x');
  struct Case {
    std::string line1, line2;  // the text's next two lines
    std::string after1, after2;
  } cases[] = {
      // The next line passes its own last word on first.
      {std::string(70, 'y') + " zzzzzz", "end" + E,  //
       "kotXa " + std::string(70, 'y'), "zzzzzz end" + E},
      // A word longer than the room left moves whole.
      {"ab " + std::string(71, 'w'), "end" + E,  //
       "kotXa ab", std::string(71, 'w') + " end" + E},
      // A line without any break moves whole.
      {std::string(74, 'w'), "end" + E,  //
       "kotXa", std::string(74, 'w') + " end" + E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line1);
    setLines({"TYT" + F3 + "a" + x67 + " kota", c.line1, c.line2, "AUT" + F3 + "aPrus" + E});
    setEntries({{0, 0}, {1, 6}, {3, 240}, {4, 246}});
    cursorAt(78);
    typeAtCursor('X');
    ASSERT_EQ(BUFOR[79], 'a');
    ASSERT_EQ(REBUF(), 0);
    EXPECT_EQ(line(0), "TYT" + F3 + "a" + x67);
    EXPECT_EQ(line(1), c.after1);
    EXPECT_EQ(line(2), c.after2);
    EXPECT_EQ(line(3), "AUT" + F3 + "aPrus" + E);
    EXPECT_EQ(entries(), (Entries{{0, 0}, {1, 6}, {3, 240}, {4, 246}}));
    EXPECT_EQ(BUFxy, 83);  // on the typed X
    EXPECT_EQ(BUFmy, 320);
  }
}

TEST_F(Reflow, NextFieldGetsABlankLineInsteadOfBeingPushedInto) {
  const std::string x67(67, 'x');
  setLines({"TYT" + F3 + "a" + x67 + " kot" + E, "AUT" + F3 + "aPrus" + E});
  setEntries({{0, 0}, {1, 6}, {3, 80}, {4, 86}});
  cursorAt(77);
  BUFpzz = 76;
  BUFkzz = 87;
  typeAtCursor('X');
  ASSERT_EQ(BUFOR[79], 0xFD);
  ASSERT_EQ(REBUF(), 0);
  EXPECT_EQ(line(0), "TYT" + F3 + "a" + x67);
  EXPECT_EQ(line(1), "koXt" + E);
  EXPECT_EQ(line(2), "AUT" + F3 + "aPrus" + E);
  EXPECT_EQ(entries(), (Entries{{0, 0}, {1, 6}, {3, 160}, {4, 166}}));
  EXPECT_EQ(BUFxy, 82);
  EXPECT_EQ(BUFpzz, 81);   // the o of "koXt"
  EXPECT_EQ(BUFkzz, 167);  // the P of "Prus"
  EXPECT_EQ(BUFmy, 240);
}

TEST_F(Reflow, NextSubfieldMovesOnWithItsName) {
  setLines({"TYT" + F3 + "a" + std::string(60, 'x') + E + "b" + std::string(9, 'y') + E,
            "AUT" + F3 + "aPrus" + E});
  setEntries({{0, 0}, {1, 6}, {2, 68}, {3, 80}, {4, 86}});
  cursorAt(70);
  typeAtCursor('Q');
  ASSERT_EQ(REBUF(), 0);
  EXPECT_EQ(line(0), "TYT" + F3 + "a" + std::string(60, 'x') + E);
  EXPECT_EQ(line(1), "byQ" + std::string(8, 'y') + E);
  EXPECT_EQ(line(2), "AUT" + F3 + "aPrus" + E);
  EXPECT_EQ(entries(), (Entries{{0, 0}, {1, 6}, {2, 80}, {3, 160}, {4, 166}}));
  EXPECT_EQ(BUFxy, 82);
}

TEST_F(Reflow, TextEndingInItsEndMarkJoinsTheNextSubfieldWithoutABlank) {
  const std::string x67(67, 'x');
  setLines({"TYT" + F3 + "a" + x67 + " kot" + E, "bzz" + E, "AUT" + F3 + "aPrus" + E});
  setEntries({{0, 0}, {1, 6}, {2, 80}, {3, 160}, {4, 166}});
  cursorAt(77);
  typeAtCursor('X');
  ASSERT_EQ(REBUF(), 0);
  EXPECT_EQ(line(0), "TYT" + F3 + "a" + x67);
  EXPECT_EQ(line(1), "koXt" + E + "bzz" + E);
  EXPECT_EQ(line(2), "AUT" + F3 + "aPrus" + E);
  EXPECT_EQ(entries(), (Entries{{0, 0}, {1, 6}, {2, 85}, {3, 160}, {4, 166}}));
  EXPECT_EQ(BUFxy, 82);
}

TEST_F(Reflow, LineWithRoomLeftIsOnlySqueezed) {
  setLines({"TYT" + F3 + "a  Ala   ma" + E, "AUT" + F3 + "aPrus" + E});
  setEntries({{0, 0}, {1, 6}, {3, 80}, {4, 86}});
  cursorAt(15);  // the m
  ASSERT_EQ(REBUF(), 0);
  EXPECT_EQ(line(0), "TYT" + F3 + "a Ala ma" + E);
  EXPECT_EQ(line(1), "AUT" + F3 + "aPrus" + E);
  EXPECT_EQ(BUFxy, 12);
  EXPECT_EQ(BUFmy, 160);
}

TEST_F(Reflow, EndMarkInColumn78IsTheOnlyBreak) {
  // The typed row holds no blank before its end mark in column 78; the
  // name after it moves on, the row keeps its text.
  setLines({"TYT" + F3 + "a" + std::string(70, 'x') + E + "b", "yy" + E, "AUT" + F3 + "aPrus" + E});
  setEntries({{0, 0}, {1, 6}, {2, 78}, {3, 160}, {4, 166}});
  cursorAt(30);
  typeAtCursor('Q');
  ASSERT_EQ(BUFOR[78], 0xFD);
  ASSERT_EQ(BUFOR[79], 'b');
  ASSERT_EQ(REBUF(), 0);
  EXPECT_EQ(line(0), "TYT" + F3 + "a" + std::string(23, 'x') + "Q" + std::string(47, 'x') + E);
  EXPECT_EQ(line(1), "b yy" + E);
  EXPECT_EQ(line(2), "AUT" + F3 + "aPrus" + E);
  EXPECT_EQ(entries(), (Entries{{0, 0}, {1, 6}, {2, 80}, {3, 160}, {4, 166}}));
  EXPECT_EQ(BUFxy, 30);
}

TEST_F(Reflow, NoRoomLeft) {
  // The typed row is the last line the buffer has.
  DLBUF = 32760;
  BUFWY = 409;
  setLines({});
  BUFmy = 409 * 80;
  const int last = BUFmy - 80;
  const std::string row = "TYT" + F3 + "a" + std::string(62, 'x') + "  kot zzzz" + E;
  ASSERT_EQ(row.size(), 80u);
  std::memcpy(BUFOR + last, row.data(), 80);
  setEntries({{0, last}, {1, last + 6}});
  cursorAt(last + 75);
  clearMessage();
  EXPECT_EQ(REBUF(), -1);
  EXPECT_EQ(lastMessage(), 0);
  EXPECT_EQ(BUFmy, 409 * 80);
  // Squeezed as far as it went, nothing lost.
  EXPECT_EQ(line(408), "TYT" + F3 + "a" + std::string(62, 'x') + " kot zzzz" + E);
  EXPECT_EQ(BUFxy, last + 74);

  // The next field on the following line cannot get its blank line.
  DLBUF = 65520;
  BUFWY = 819;
  setLines({"TYT" + F3 + "a" + std::string(67, 'x') + " kotX" + E, "AUT" + F3 + "aPrus" + E});
  BUFmy = DLBUF;
  setEntries({{0, 0}, {1, 6}, {3, 80}, {4, 86}});
  cursorAt(78);
  clearMessage();
  EXPECT_EQ(REBUF(), -1);
  EXPECT_EQ(lastMessage(), 565);
  EXPECT_EQ(line(1), "AUT" + F3 + "aPrus" + E);
  EXPECT_EQ(entries(), (Entries{{0, 0}, {1, 6}, {3, 80}, {4, 86}}));
}

TEST_F(Reflow, CharactersALinePassesOn) {
  // The line, as it stands after squeezing, and the characters that come
  // into it from the line above.
  struct Case {
    std::string text;
    int carry;
    int passed;
  } cases[] = {
      {"abc", 0, 0},
      {std::string(77, 'x'), 0, 0},  // column 78 left free
      {std::string(79, 'x'), 0, 79},  // one word up to column 78 moves whole
      {std::string(70, 'x') + " " + std::string(8, 'y'), 0, 8},  // up to column 78
      {std::string(70, 'x') + " " + std::string(6, 'y'), 1, 0},  // room for 1 and a blank
      {std::string(70, 'x') + " " + std::string(6, 'y'), 2, 6},
      {std::string(70, 'x') + " " + std::string(6, 'y'), 10, 77},  // no break before column 68: all
      {std::string(70, 'a') + E + std::string(9, 'b'), 0, 9},      // the end mark is the break
      {std::string(60, 'a') + " " + std::string(12, 'b') + E + "ccc", 5, 16},  // not the mark at 73
      {std::string(78, 'x') + E + "b", 0, 1},  // the typed line keeps a mark in column 78
      {std::string(76, 'x') + E + "bb", 2, 79},  // a line below keeps no mark at the limit
      {"", 0, 0},
      {"", 79, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + "/" + std::to_string(c.carry));
    setLines({"", c.text});
    EXPECT_EQ(LICPRZW(80, c.carry), c.passed);
  }
}

TEST_F(Reflow, FirstPassCountsTheCarriesLineByLine) {
  const std::string row0 = "TYT" + F3 + "a" + std::string(67, 'x') + " kotXa";
  const std::string row1 = std::string(70, 'y') + " zzzzz" + E;
  setLines({row0, row1});
  setEntries({{0, 0}, {1, 6}});
  cursorAt(78);
  BUFCNT[2] = 99;
  // Line 0 passes "kotXa" on, line 1 then "zzzzz" and its end mark; a
  // blank line is appended to take them.
  EXPECT_EQ(LICPRZP(BUFxy), 80);
  EXPECT_EQ(BUFCNT[0], 5);
  EXPECT_EQ(BUFCNT[1], 6);
  EXPECT_EQ(BUFCNT[2], 0);
  EXPECT_EQ(BUFmy, 240);
  EXPECT_EQ(line(0), row0);  // nothing moves yet
  EXPECT_EQ(line(1), row1);
  EXPECT_EQ(line(2), "");

  // A cursor's line that carries nothing answers the line before it,
  // squeezed all the same.
  setLines({row0, "  ab  cd" + E});
  setEntries({{0, 0}, {1, 6}});
  cursorAt(83);
  EXPECT_EQ(LICPRZP(BUFxy), 0);
  EXPECT_EQ(line(1), "ab cd" + E);
  EXPECT_EQ(BUFmy, 160);
}

// ---------------------------------------------------------------- property

// The text of subfield entry k as packing reads it: line ends count as
// blanks, soft breaks join, runs of blanks become one, no blank at either
// end.
std::string cleanText(int k) {
  std::string raw;
  int q = ADRtre(k);
  const int start = q;
  for (; q < BUFmy && BUFOR[q] != 0xFD; ++q) {
    if (q > start && q % 80 == 0) raw += ' ';
    raw += static_cast<char>(BUFOR[q]);
  }
  std::string out;
  for (size_t j = 0; j < raw.size(); ++j) {
    if (raw.compare(j, 4, Soft) == 0) {
      j += 4;
      while (j < raw.size() && raw[j] == ' ') ++j;
      --j;
      continue;
    }
    if (raw[j] == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += raw[j];
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<std::pair<int, std::string>> editTexts() {
  std::vector<std::pair<int, std::string>> v;
  for (int k = 0; k < OPIdok.h.count; ++k)
    v.emplace_back(OPIdok.e[k].element, CZYpoleN(k, 0) ? cleanText(k) : std::string());
  return v;
}

std::vector<std::pair<int, std::string>> packedTexts() {
  std::vector<std::pair<int, std::string>> v;
  if (BUFCPR() != 0) return v;
  for (int k = 0; k < OPIdok1.h.count; ++k) {
    std::string t;
    if (CZYpoleN(k, 1))
      for (int q = OPIdok1.e[k].position; BUFOR1[q] != 0xFD; ++q) t += static_cast<char>(BUFOR1[q]);
    v.emplace_back(OPIdok1.e[k].element, t);
  }
  return v;
}

// Which character a position holds: its entry, the number of text bytes
// before it (blanks and soft breaks not counted) and the byte.
struct Ident {
  int entry, ordinal, byte;
  bool operator==(const Ident&) const = default;
};
Ident identify(int p) {
  const int k = USTNRQ(p);
  int n = 0;
  for (int q = ADRtre(k); q < p; ++q) {
    // A soft break, its blank possibly pushed past the line end.
    if (std::memcmp(BUFOR + q, Soft.data(), 3) == 0 && q + 3 <= p && ((q + 3) % 80 == 0 || BUFOR[q + 3] == ' ')) {
      q += 2;
      continue;
    }
    if (BUFOR[q] != ' ') ++n;
  }
  return Ident{k, n, BUFOR[p]};
}

// A random non-blank text byte, outside soft breaks; -1 when none found.
int randomTextByte(std::mt19937& rng) {
  for (int tries = 0; tries < 50; ++tries) {
    const int k = static_cast<int>(rng() % static_cast<unsigned>(OPIdok.h.count));
    if (!CZYpoleN(k, 0)) continue;
    const int len = USTDLQ(k);
    if (len == 0) continue;
    const int p = ADRtre(k) + static_cast<int>(rng() % static_cast<unsigned>(len));
    if (BUFOR[p] == ' ' || BUFOR[p] == '~' || BUFOR[p] == '{' || BUFOR[p] == '}') continue;
    return p;
  }
  return -1;
}

// The laid-out form is sound: column 79 blank, field entries at line
// starts, names in place, positions increasing, every text ending with its
// end mark before the next entry.
void expectSoundForm(const std::string& where) {
  SCOPED_TRACE(where);
  for (int s = 0; s < BUFmy; s += 80) ASSERT_EQ(BUFOR[s + 79], ' ') << "line " << s / 80;
  const int n = OPIdok.h.count;
  for (int k = 0; k < n; ++k) {
    const int p = OPIdok.e[k].position;
    const int e = OPIdok.e[k].element;
    const MaskElement& m = OPInaz.el[e];
    ASSERT_EQ(std::memcmp(BUFOR + p, m.name, m.nameLen), 0) << "entry " << k;
    const int next = k + 1 < n ? OPIdok.e[k + 1].position : BUFmy;
    if (!CZYpoleN(k, 0)) {
      ASSERT_EQ(p % 80, 0) << "entry " << k;
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(BUFOR) + p + m.nameLen, 3), F3);
      ASSERT_EQ(ADRtre(k), next) << "entry " << k;
    } else {
      const int end = ADRtre(k) + USTDLQ(k);
      ASSERT_LT(end, next) << "entry " << k;
      ASSERT_EQ(BUFOR[end], 0xFD) << "entry " << k;
    }
    if (k + 1 < n) {
      ASSERT_LT(p, next);
    }
  }
}

TEST_F(Reflow, TypingIntoRandomDocumentsKeepsTheFormSound) {
  structure({{"TYT", {"a", "bb", "tytul"}}, {"AUTOR", {"a", "d"}}, {"UWAGI", {"x"}}, {"HASLOPRZEDM", {"a", "y", "z"}}});
  std::mt19937 rng(20240305);
  auto word = [&](int len) {
    std::string w;
    for (int j = 0; j < len; ++j) w += static_cast<char>('a' + rng() % 26);
    return w;
  };
  int reflows = 0;
  for (int doc = 0; doc < 60; ++doc) {
    SCOPED_TRACE("document " + std::to_string(doc));
    // A random document: occurrences of random fields, every subfield with
    // a text of words (now and then a double blank or a word longer than a
    // line).
    std::vector<doctest::Stored> s;
    const int fields = 1 + static_cast<int>(rng() % 5);
    for (int f = 0; f < fields; ++f) {
      static const int kFields[] = {0, 4, 7, 9};
      const int fe = kFields[rng() % 4];
      s.push_back({fe, ""});
      const int subs = DAJLPS(fe) - 1;
      for (int j = 1; j <= subs; ++j) {
        if (rng() % 3 == 0 && j > 1) continue;
        std::string t;
        const int words = 1 + static_cast<int>(rng() % 30);
        for (int w = 0; w < words; ++w) {
          if (w) t += rng() % 10 == 0 ? "  " : " ";
          t += word(rng() % 40 == 0 ? 80 + static_cast<int>(rng() % 40) : 1 + static_cast<int>(rng() % 11));
        }
        s.push_back({fe + j, t});
      }
    }
    store(s);
    ASSERT_EQ(BUFDPR(1), 0);
    expectSoundForm("laid out");

    for (int round = 0; round < 25; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      int p = randomTextByte(rng);
      if (p < 0) break;
      cursorAt(p);
      // Type until the row's column 79 is taken.
      std::vector<std::pair<int, std::string>> expected;
      int guard = 0;
      while (BUFOR[POCZ(BUFxy) + 79] == ' ' && guard++ < 200) {
        typeAtCursor(rng() % 6 == 0 ? ' ' : static_cast<unsigned char>('A' + rng() % 26));
        if (BUFOR[POCZ(BUFxy) + 79] == ' ') ++BUFxy;
      }
      ASSERT_NE(BUFOR[POCZ(BUFxy) + 79], ' ');
      expected = editTexts();
      // The block marks on two text characters.
      int a = randomTextByte(rng), b = randomTextByte(rng);
      if (a > b) std::swap(a, b);
      if (a <= 0) a = b = 0;
      BUFpzz = a;
      BUFkzz = b;
      const bool cursorOnText = BUFOR[BUFxy] != ' ';
      const Ident cur = identify(BUFxy);
      const Ident ma = a ? identify(a) : Ident{};
      const Ident mb = b ? identify(b) : Ident{};
      ASSERT_EQ(reflowCheck(), 0);
      ++reflows;
      expectSoundForm("after reflow");
      if (HasFatalFailure()) return;
      EXPECT_EQ(editTexts(), expected);
      if (cursorOnText) {
        EXPECT_EQ(identify(BUFxy), cur);
      } else {
        EXPECT_EQ(USTNRQ(BUFxy), cur.entry);
      }
      if (a) {
        EXPECT_EQ(identify(BUFpzz), ma);
        EXPECT_EQ(identify(BUFkzz), mb);
      }
      EXPECT_EQ(packedTexts(), expected);
      ++BUFxy;
    }
  }
  EXPECT_GT(reflows, 1000);
}

}  // namespace

}  // namespace reflow_test
