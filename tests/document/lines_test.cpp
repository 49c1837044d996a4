// Line operations on the edit buffer: line arithmetic, inserting and
// deleting lines, shifting text within a line, new elements at the cursor
// and deleting an empty field occurrence.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

namespace lines_test {

using doctest::clearMessage;
using doctest::E;
using doctest::EditTest;
using doctest::element;
using doctest::Entries;
using doctest::entries;
using doctest::F3;
using doctest::lastMessage;
using doctest::line;
using doctest::positions;
using doctest::setEntries;
using doctest::setLines;
using doctest::store;
using doctest::structure;

namespace {

class Lines : public EditTest {};

TEST_F(Lines, LineArithmetic) {
  struct Case {
    int p, width, pocz, kon, kon1;
  } cases[] = {
      {0, 80, 0, 79, 79},           {79, 80, 0, 79, 79},          {80, 80, 80, 159, 159},
      {165, 60, 160, 239, 219},     {65519, 80, 65440, 65519, 65519},
      // A print width over 80 fills a line of the edit buffer, never more.
      {40000, 132, 40000, 40079, 40079}, {40000, 0, 40000, 40079, 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    EKRdlw = c.width;
    EXPECT_EQ(POCZ(c.p), c.pocz);
    EXPECT_EQ(KON(c.p), c.kon);
    EXPECT_EQ(KON1(c.p), c.kon1);
  }
}

// Ctrl+Z: the next character after the cursor that texts must not hold (a
// control byte, a byte of 128 or more that is no Polish letter of the code
// page nor one of the marks 0xBA 0xFC 0xFD 0xFE), found by the display's
// search; none to the end: message 612 and the cursor stays.
TEST_F(Lines, CtrlZGoesToTheNextCharacterTextsMustNotHold) {
  setLines({"ab\x01" "cd", "ok \xFC\xFD\xBA", "x\x81" "y"});
  BUFxy = 0;
  clearMessage();
  ASSERT_EQ(KLFUNMz(), 0);
  EXPECT_EQ(BUFxy, 2);
  ASSERT_EQ(KLFUNMz(), 0);
  EXPECT_EQ(BUFxy, 161) << "0x81 is no letter of any code page";
  ASSERT_EQ(KLFUNMz(), 0);
  EXPECT_EQ(BUFxy, 161);
  EXPECT_EQ(lastMessage(), 612);
}

TEST_F(Lines, CopyLineOverAnother) {
  setLines({"first", "second", "third"});
  ASSERT_EQ(MOVWSP(160, 0), 0);
  EXPECT_EQ(line(0), "third");
  EXPECT_EQ(line(1), "second");
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(BUFmy, 240);
}

TEST_F(Lines, InsertBlankLine) {
  setLines({"zero", "one", "two"});
  setEntries({{0, 0}, {1, 85}, {2, 160}});
  BUFxy = 170;
  ASSERT_EQ(PUSHB(85), 0);
  EXPECT_EQ(line(0), "zero");
  EXPECT_EQ(line(1), "");
  EXPECT_EQ(line(2), "one");
  EXPECT_EQ(line(3), "two");
  EXPECT_EQ(BUFmy, 320);
  EXPECT_EQ(positions(), (std::vector<int>{0, 85, 160}));  // left to the caller
  EXPECT_EQ(BUFxy, 170);
  EXPECT_EQ(PUSHB(320), 0);  // at BUFmy: appends
  EXPECT_EQ(BUFmy, 400);
  EXPECT_EQ(PUSHB(401), -1);
  EXPECT_EQ(PUSHB(-1), -1);
  EXPECT_EQ(BUFmy, 400);
  EXPECT_EQ(lastMessage(), 0);
}

TEST_F(Lines, InsertedLineMovesTheBlockMarks) {
  struct Case {
    int pzz, kzz;  // before PUSHB(165): line 2 from 160
    int pzz2, kzz2;
  } cases[] = {
      {170, 250, 250, 330},  // the block behind
      {200, 210, 280, 290},
      {162, 170, 242, 250},  // on the line, before the position given
      {10, 170, 10, 250},    // the block spans the inserted line
      {10, 20, 10, 20},      // before
      {0, 0, 0, 0},          // no block
      {0, 200, 0, 280},      // a block from position 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pzz * 1000 + c.kzz);
    setLines({"a", "b", "c", "d"});
    BUFpzz = c.pzz;
    BUFkzz = c.kzz;
    ASSERT_EQ(PUSHB(165), 0);
    EXPECT_EQ(BUFpzz, c.pzz2);
    EXPECT_EQ(BUFkzz, c.kzz2);
  }
}

TEST_F(Lines, FullBufferRefusesALine) {
  struct Case {
    int dlbuf, bufmy;
  } cases[] = {{65520, 65520}, {32760, 32720}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dlbuf);
    DLBUF = c.dlbuf;
    BUFWY = DLBUF / 80;
    std::memset(BUFOR, 'x', sizeof BUFOR);
    BUFmy = c.bufmy;
    setEntries({{0, 0}, {1, 100}});
    BUFpzz = 100;
    BUFkzz = 200;
    BUFxy = 100;
    clearMessage();
    const std::vector<unsigned char> before(BUFOR, BUFOR + sizeof BUFOR);
    EXPECT_EQ(PUSHB(80), -1);
    EXPECT_EQ(lastMessage(), 565);
    EXPECT_EQ(BUFmy, c.bufmy);
    EXPECT_EQ(BUFpzz, 100);
    EXPECT_EQ(BUFkzz, 200);
    EXPECT_TRUE(std::vector<unsigned char>(BUFOR, BUFOR + sizeof BUFOR) == before);
    clearMessage();
    EXPECT_EQ(DOpus(), -1);
    EXPECT_EQ(lastMessage(), 565);
    EXPECT_EQ(positions(), (std::vector<int>{0, 100}));
    EXPECT_EQ(BUFxy, 100);
  }
}

TEST_F(Lines, DeleteLine) {
  setLines({"zero", "one", "two"});
  setEntries({{0, 0}, {1, 80}, {2, 160}});
  ASSERT_EQ(PULLB(90), 0);
  EXPECT_EQ(line(0), "zero");
  EXPECT_EQ(line(1), "two");
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(BUFmy, 160);
  EXPECT_EQ(positions(), (std::vector<int>{0, 80, 160}));
  EXPECT_EQ(PULLB(160), 0);
  EXPECT_EQ(BUFmy, 160);
  EXPECT_EQ(PULLB(-5), -1);
}

TEST_F(Lines, DeleteBytesAndTheBlockMarks) {
  struct Case {
    int pzz, kzz;  // PULLBn(100, 160) removes 80..239
    int pzz2, kzz2;
  } cases[] = {
      {80, 239, 0, 0},     // wholly inside
      {100, 200, 0, 0},
      {20, 100, 20, 80},   // the end inside
      {100, 300, 80, 140}, // the start inside
      {250, 300, 90, 140}, // behind
      {10, 70, 10, 70},    // before
      {10, 400, 10, 240},  // around
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pzz * 1000 + c.kzz);
    setLines({"zero", "one", "two", "three", "four", "five"});
    BUFpzz = c.pzz;
    BUFkzz = c.kzz;
    ASSERT_EQ(PULLBn(100, 160), 0);
    EXPECT_EQ(BUFpzz, c.pzz2);
    EXPECT_EQ(BUFkzz, c.kzz2);
    EXPECT_EQ(BUFmy, 320);
    EXPECT_EQ(line(1), "three");
    EXPECT_EQ(line(3), "five");
    EXPECT_EQ(line(4), "");
  }
}

TEST_F(Lines, OpenLineAtTheCursor) {
  setLines({"TYT" + F3 + "ax" + E, "AUT" + F3 + "ay" + E});
  setEntries({{0, 0}, {1, 6}, {2, 80}, {3, 86}});
  BUFxy = 80;
  ASSERT_EQ(DOpus(), 0);
  EXPECT_EQ(line(1), "");
  EXPECT_EQ(line(2), "AUT" + F3 + "ay" + E);
  EXPECT_EQ(positions(), (std::vector<int>{0, 6, 160, 166}));
  EXPECT_EQ(BUFxy, 80);
  // From the middle of a line the whole line moves, its entries with it.
  BUFxy = 163;
  ASSERT_EQ(DOpus(), 0);
  EXPECT_EQ(line(3), "AUT" + F3 + "ay" + E);
  EXPECT_EQ(positions(), (std::vector<int>{0, 6, 240, 246}));
}

TEST_F(Lines, ShiftRestOfLine) {
  struct Case {
    int p, d, cursor;
    std::string after;
    int cursor2;
  } cases[] = {
      {2, 3, 2, "ab   cdefgh", 5},
      {2, 3, 4, "ab   cdefgh", 7},   // a cursor further on follows its character
      {2, 3, 1, "ab   cdefgh", 1},
      {2, 0, 2, "abcdefgh", 2},
      {0, 75, 0, std::string(75, ' ') + "abcde", 75},  // "fgh" pushed past column 79
      {0, 75, 7, std::string(75, ' ') + "abcde", 79},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p * 100 + c.d);
    setLines({"abcdefgh", "next"});
    setEntries({{0, 0}, {1, 2}, {2, 5}, {3, 80}});
    BUFxy = c.cursor;
    BUFpzz = c.cursor;
    BUFkzz = 80;
    ASSERT_EQ(MOVWP(c.p, c.d), 0);
    EXPECT_EQ(line(0), c.after);
    EXPECT_EQ(line(1), "next");
    EXPECT_EQ(BUFxy, c.cursor2);
    EXPECT_EQ(BUFpzz, c.cursor2);
    EXPECT_EQ(BUFkzz, 80);
    if (c.d < 70) {
      const int d = c.d;
      EXPECT_EQ(positions(), (std::vector<int>{0, 2 + d, 5 + d, 80}));
    }
  }
}

TEST_F(Lines, MoveLineEndToNextLine) {
  // "three" (columns 8-12) moves into the gap the caller opened.
  setLines({"one two three   ", "      next"});
  setEntries({{0, 0}, {1, 4}, {2, 10}, {3, 86}});
  BUFxy = 9;
  BUFpzz = 4;
  BUFkzz = 12;
  ASSERT_EQ(MOVQN(0, 5), 0);
  EXPECT_EQ(line(0), "one two");
  EXPECT_EQ(line(1), "three next");
  EXPECT_EQ(positions(), (std::vector<int>{0, 4, 82, 86}));
  EXPECT_EQ(BUFxy, 81);
  EXPECT_EQ(BUFpzz, 4);
  EXPECT_EQ(BUFkzz, 84);
  // A cursor behind the line's text goes to the last moved character.
  setLines({"one two three", "      next"});
  BUFxy = 20;
  BUFpzz = BUFkzz = 0;
  ASSERT_EQ(MOVQN(0, 5), 0);
  EXPECT_EQ(BUFxy, 84);
  EXPECT_EQ(BUFpzz, 0);
  EXPECT_EQ(BUFkzz, 0);
}

TEST_F(Lines, SqueezeLine) {
  struct Case {
    int from, to;  // cursor (and an entry) before and after
  } cases[] = {
      {7, 3},  // "cd" moves to column 3
      {8, 4},
      {2, 0},  // "ab"
      {1, 0},  // leading blanks: column 0
      {4, 2},  // inside the removed run: the blank kept after "ab"
      {5, 2},
      {30, 5}, // behind the text: the blank after "cd"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    setLines({"  ab   cd", "  next"});
    setEntries({{0, c.from}, {1, 82}});
    BUFxy = c.from;
    BUFpzz = c.from;
    BUFkzz = 82;
    ASSERT_EQ(COMPRW(0), 0);
    EXPECT_EQ(line(0), "ab cd");
    EXPECT_EQ(line(1), "  next");
    EXPECT_EQ(positions(), (std::vector<int>{c.to, 82}));
    EXPECT_EQ(BUFxy, c.to);
    EXPECT_EQ(BUFpzz, c.to);
    EXPECT_EQ(BUFkzz, 82);
  }
}

TEST_F(Lines, SqueezeKeepsNameAndEndBytesAsWords) {
  // A subfield entry right after the end mark of the one before moves
  // with its word.
  setLines({"TYT" + F3 + "a  Ala   ma" + E + "bkot" + E});
  setEntries({{0, 0}, {1, 6}, {2, 18}});
  ASSERT_EQ(COMPRW(0), 0);
  EXPECT_EQ(line(0), "TYT" + F3 + "a Ala ma" + E + "bkot" + E);
  EXPECT_EQ(positions(), (std::vector<int>{0, 6, 15}));
}

class Elements : public Lines {
 protected:
  // TYT a b, then AUT a, laid out in edit form.
  void SetUp() override {
    Lines::SetUp();
    structure({{"TYT", {"a", "b"}}, {"AUT", {"a"}}, {"UW", {"x", "y"}}});
  }
  void layout(const std::vector<doctest::Stored>& s) {
    store(s);
    ASSERT_EQ(BUFDPR(1), 0);
  }
};

TEST_F(Elements, TextLengthsAndAddresses) {
  layout({{0, ""}, {1, "Stary  dom"}, {2, "  "}, {3, ""}, {4, "Prus"}});
  // "TYT" F3 "aStary  dom" E "b  " E / "AUT" F3 "aPrus" E
  EXPECT_EQ(USTDLQ(1), 10);
  EXPECT_EQ(USTDLQ(2), 2);
  EXPECT_EQ(USTDLQ(4), 4);
  EXPECT_EQ(LICQ(0), 0);
  EXPECT_EQ(LICQ(1), 8);
  EXPECT_EQ(LICQ(2), 0);
  EXPECT_EQ(LICQ(4), 4);
  int field = -9, start = -9, end = -9;
  ASSERT_EQ(USTADR(2, field, start, end), 0);
  EXPECT_EQ(field, 0);
  EXPECT_EQ(start, 19);
  EXPECT_EQ(end, 21);
  ASSERT_EQ(USTADR(4, field, start, end), 0);
  EXPECT_EQ(field, 3);
  EXPECT_EQ(start, 87);
  EXPECT_EQ(end, 91);
  EXPECT_EQ(BUFOR[end], 0xFD);
}

TEST_F(Elements, NewFieldAtTheCursor) {
  layout({{0, ""}, {1, "Lalka"}, {3, ""}, {4, "Prus"}});
  BUFxy = 80;  // the AUT line
  ASSERT_EQ(DOpbuf(5, 2), 0);
  EXPECT_EQ(line(1), "UW" + F3);
  EXPECT_EQ(line(2), "AUT" + F3 + "aPrus" + E);
  EXPECT_EQ(entries(), (Entries{{0, 0}, {1, 6}, {5, 80}, {3, 160}, {4, 166}}));
  EXPECT_EQ(BUFxy, 85);
  EXPECT_EQ(BUFmy, 240);
  // A subfield after it, on the same line.
  ASSERT_EQ(DOqbuf(6, 3), 3);
  EXPECT_EQ(line(1), "UW" + F3 + "x");
  EXPECT_EQ(entries(), (Entries{{0, 0}, {1, 6}, {5, 80}, {6, 85}, {3, 160}, {4, 166}}));
  EXPECT_EQ(BUFxy, 86);
  EXPECT_EQ(ADRtre(3), 86);
}

TEST_F(Elements, NewSubfieldAtTheLineEndStartsANewLine) {
  layout({{0, ""}, {1, std::string(70, 'z')}, {3, ""}, {4, "Prus"}});
  // The end mark of TYT a stands at column 77.
  ASSERT_EQ(BUFOR[77], 0xFD);
  BUFxy = 78;
  ASSERT_EQ(DOqbuf(2, 2), 2);
  EXPECT_EQ(line(1), "b");
  EXPECT_EQ(line(2), "AUT" + F3 + "aPrus" + E);
  EXPECT_EQ(entries(), (Entries{{0, 0}, {1, 6}, {2, 80}, {3, 160}, {4, 166}}));
  EXPECT_EQ(BUFxy, 81);
  // With the buffer full the entry is taken back and nothing changes.
  BUFmy = DLBUF;
  BUFxy = 158;
  clearMessage();
  const Entries before = entries();
  EXPECT_EQ(DOqbuf(2, 3), -1);
  EXPECT_EQ(lastMessage(), 565);
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(BUFxy, 158);
  EXPECT_EQ(DOpbuf(5, 3), -1);
  EXPECT_EQ(entries(), before);
}

TEST_F(Elements, NewSubfieldNameThatStillFitsStaysOnTheLine) {
  layout({{0, ""}, {1, std::string(69, 'z')}, {3, ""}, {4, "Prus"}});
  ASSERT_EQ(BUFOR[76], 0xFD);
  BUFxy = 77;  // the name ends at column 77, before the line's last
  ASSERT_EQ(DOqbuf(2, 2), 2);
  EXPECT_EQ(line(0), "TYT" + F3 + "a" + std::string(69, 'z') + E + "b");
  EXPECT_EQ(entries(), (Entries{{0, 0}, {1, 6}, {2, 77}, {3, 80}, {4, 86}}));
  EXPECT_EQ(BUFxy, 78);
  EXPECT_EQ(BUFmy, 160);
}

TEST_F(Elements, NewElementRefusedWhenTheFormIsFull) {
  layout({{0, ""}, {1, "Lalka"}});
  OPIdok.h.count = kDocEntryRoom;
  BUFxy = 80;
  const int my = BUFmy;
  EXPECT_EQ(DOpbuf(3, 2), -1);
  EXPECT_EQ(DOqbuf(4, 2), -1);
  EXPECT_EQ(BUFmy, my);
  EXPECT_EQ(OPIdok.e[0].position, 0);
  EXPECT_EQ(OPIdok.e[1].position, 6);
  EXPECT_EQ(BUFxy, 80);
}

TEST_F(Elements, DeleteEmptyFieldOccurrence) {
  struct Case {
    std::string b;  // text of UW's subfield y
    int at;         // entry given
    int result;
  } cases[] = {
      {"   ", 2, 0},
      {" . ", 2, -1},  // one character is enough to keep it
      {"   ", 3, -1},  // a subfield entry
      {"   ", 9, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b + std::to_string(c.at));
    layout({{0, ""}, {1, "Lalka"}, {5, ""}, {6, ""}, {7, c.b}, {3, ""}, {4, "Prus"}});
    // TYT a / UW x y / AUT a
    ASSERT_EQ(positions(), (std::vector<int>{0, 6, 80, 85, 87, 160, 166}));
    BUFxy = 170;
    BUFpzz = 166;
    BUFkzz = 170;
    const Entries before = entries();
    EXPECT_EQ(SKPOLE(c.at), c.result);
    if (c.result == 0) {
      EXPECT_EQ(entries(), (Entries{{0, 0}, {1, 6}, {3, 80}, {4, 86}}));
      EXPECT_EQ(line(1), "AUT" + F3 + "aPrus" + E);
      EXPECT_EQ(BUFmy, 160);
      EXPECT_EQ(BUFxy, 90);
      EXPECT_EQ(BUFpzz, 86);
      EXPECT_EQ(BUFkzz, 90);
    } else {
      EXPECT_EQ(entries(), before);
      EXPECT_EQ(BUFmy, 240);
      EXPECT_EQ(BUFxy, 170);
    }
  }
}

TEST_F(Elements, DeleteTheLastFieldOccurrence) {
  layout({{0, ""}, {1, "Lalka"}, {5, ""}, {6, " "}});
  ASSERT_EQ(BUFmy, 160);
  ASSERT_EQ(SKPOLE(2), 0);
  EXPECT_EQ(BUFmy, 80);
  EXPECT_EQ(entries(), (Entries{{0, 0}, {1, 6}}));
  EXPECT_EQ(line(1), "");
}

}  // namespace

}  // namespace lines_test
