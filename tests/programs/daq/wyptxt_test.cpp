// The text writers of the export in-process: TUVO (kind 3), relational
// (8), HTML (10) and text (11) lines of documents of a small structure,
// written out by hand from the writers' rules; the escapes and quoting
// that keep values whole; the description reader's grammar and bounds;
// the edit-buffer bound of a line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "exchange/KODISO.h"
#include "exchange/KODWAR.h"
#include "platform/codepage.h"
#include "tests/exchange/storedforms.h"
#include "programs/daq/HTML.h"
#include "programs/daq/HTMLopis.h"
#include "programs/daq/TEXT.h"
#include "programs/daq/WYP3.h"
#include "programs/daq/WYP4.h"
#include "programs/daq/WYP8.h"
#include "programs/daq/WYPtxt.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/description.h"
#include "support/fixture.h"
#include "tests/programs/daq/sweeptexts.h"
#include "support/headless.h"
#include "support/inproc.h"

namespace wyptxt_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

// Elements: NR 0 (a 1), HA 2 (a 3, b 4), 008 5 (a 6), 100 7 (a 8),
// 245 9 (a 10, b 11, c 12).
const char* const kStructure =
    "field NR\nsub a\n"
    "field HA\nsub a\nsub b\n"
    "field 008\nsub a\n"
    "field 100\nsub a\n"
    "field 245\nsub a\nsub b\nsub c\n"
    "doc\n245 $a x\n";
enum : int { kNR = 0, kHA = 2, k008 = 5, k100 = 7, k100a = 8, k245 = 9, k245a = 10, k245b = 11, k245c = 12 };

class TextWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    textdb::buffers();
    ASSERT_EQ(qelfix::build("kat", kStructure), "");
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    wsknaz = 0;
    wsklitM = 0;
    pollit = 0;
    WskKod2 = REKplu = REKkre = CzyNazIm = 0;
    MENwskIm = 0;
    RDwy = 11;
    WYP8sep = " * ";
    WYP8jed = 0;
    WYP8occ = ' ';
  }
  void TearDown() override {
    qelfix::close();
    DLBUF = 65520;
    wsknaz = 0;
    RDwy = 0;
    WskKod2 = 0;
    UstPtrK(3);
    OPIhtm.clear();
  }
  void load(const std::string& lines) {
    textdb::Document d;
    ASSERT_TRUE(textdb::parseDocument(lines, d)) << lines;
    ASSERT_TRUE(textdb::load(d)) << lines;
  }
  // Only these elements' fields shown (the others hidden), columns taken.
  void show(std::vector<int> fields) {
    for (int e = 0; e < OPIstr.count; ++e) {
      int f = e;
      while (f > 0 && CZYpole(f)) --f;
      bool on = false;
      for (int s : fields) on = on || s == f;
      if (on) OPInaz.el[e].flags &= static_cast<uint8_t>(~kMaskHidden);
      else OPInaz.el[e].flags |= kMaskHidden;
    }
    wyp::prepareColumns();
  }
  std::string tuvo(const std::string& lines) {
    load(lines);
    std::string out;
    WYP3txt(out);
    return out;
  }
  std::string relational(const std::string& lines) {
    load(lines);
    std::string out;
    EXPECT_EQ(WYP8txt(out), 0);
    return out;
  }
  std::string text(const std::string& lines) {
    load(lines);
    std::string out;
    EXPECT_EQ(TEXTtxt(out), 0);
    return out;
  }
  qeltest::ScratchDir dir_;
};

// ---------------------------------------------------------------- TUVO

// HA's occurrences first even when HA stands later; every line begins with
// the number text (five characters of NR's first subfield); NR is never
// written; the text begins with a line break.
TEST_F(TextWriters, TuvoWritesHaFirstWithTheNumberOnEveryLine) {
  ASSERT_EQ(WYP3pre(), 0);
  EXPECT_EQ(tuvo("100 $a X\nNR $a 12345678\nHA $a h1 $b h2\n245 $a T"),
            "\n12345 ,*HA*,*h1*"
            "\n12345 ,*HA*,*h2*"
            "\n12345 ,*10*,*X*"
            "\n12345 ,*24*,*T*");
}

// Ten words of nine letters: seven (70 characters with their blanks) on the
// first line, the next word starts a continuation line.
TEST_F(TextWriters, TuvoWrapsAtSeventyValueCharacters) {
  ASSERT_EQ(WYP3pre(), 0);
  std::string value;
  for (int k = 0; k < 10; ++k) value += std::string(k ? " " : "") + "abcdefghi";
  std::string first, second;
  for (int k = 0; k < 7; ++k) first += "abcdefghi ";
  second = "abcdefghi abcdefghi abcdefghi";
  EXPECT_EQ(tuvo("NR $a 7\n245 $a " + value), "\n7 ,*24*,*" + first + "\n" + second + "*");
}

// "*", CR and LF of a value are written as "~{42}", "~{13}" and "~{10}"
// (counted as five characters each); nothing else changes.  A value that
// literally holds "~{42}" is written as it stands, so the reader gives "*"
// for it: the accepted edge of this escape.
TEST_F(TextWriters, TuvoEscapesStarsAndLineBreaks) {
  ASSERT_EQ(WYP3pre(), 0);
  EXPECT_EQ(tuvo("NR $a 1\n245 $a a*b\\x0D\\x0Ac ~{42} ~{43}x ~Ma"),
            "\n1 ,*24*,*a~{42}b~{13}~{10}c ~{42} ~{43}x ~Ma*");
}

TEST_F(TextWriters, TuvoWithoutHaOrNrFieldIsRefused) {
  OPInaz.el[kNR].name[0] = 'X';
  qeltest::feed_keys("\\ESC ");
  EXPECT_EQ(WYP3pre(), -1);
  EXPECT_EQ(NrSep2, -1);
  OPInaz.el[kHA].name[0] = 'X';
  qeltest::feed_keys("\\ESC ");
  EXPECT_EQ(WYP3pre(), -1);
  EXPECT_EQ(NrSep1, -1);
  qeltest::drop_script();
}

// The TUVO writer's steps: the lines of one field occurrence (WYP3wpr1)
// and of one subfield occurrence (WYP3wpr2), after what stood before.
TEST_F(TextWriters, TuvoStepRoutines) {
  std::string nine;  // ten words of nine letters: seven on the first line
  for (int k = 0; k < 10; ++k) nine += std::string(k ? " " : "") + "abcdefghi";
  std::string seven;
  for (int k = 0; k < 7; ++k) seven += "abcdefghi ";
  const std::string longWord(75, 'w');
  struct Row {
    const char* what;
    bool field;  // WYP3wpr1 of the field's entry, else WYP3wpr2 of its first subfield
    const char* number;
    std::string doc;
    int element;
    std::string want;
  };
  const Row rows[] = {
      {"one occurrence", false, "12345", "HA $a h1", kHA, "\n12345 ,*HA*,*h1*"},
      {"no number text", false, "", "245 $a T", k245, "\n ,*24*,*T*"},
      {"a value of ten nine-letter words is split at 70", false, "7", "245 $a " + nine, k245,
       "\n7 ,*24*,*" + seven + "\nabcdefghi abcdefghi abcdefghi*"},
      {"a word longer than 70 stays on its line", false, "7", "245 $a a " + longWord, k245,
       "\n7 ,*24*,*a \n" + longWord + "*"},
      {"\"*\" escaped", false, "1", "245 $a a*b", k245, "\n1 ,*24*,*a~{42}b*"},
      {"every subfield of the field", true, "9", "HA $a h1 $b h2\n245 $a T", kHA,
       "\n9 ,*HA*,*h1*\n9 ,*HA*,*h2*"},
      {"only this occurrence of the field", true, "9", "100 $a x\n100 $a y", k100, "\n9 ,*10*,*x*"},
  };
  for (const Row& r : rows) {
    load(r.doc);
    wyp::TUVOnr = r.number;
    int f = -1;
    for (int i = 0; i < wyp::entries() && f < 0; ++i)
      if (wyp::elementAt(i) == r.element) f = i;
    ASSERT_GE(f, 0) << r.what;
    std::string out = "<";
    if (r.field) WYP3wpr1(f, out);
    else WYP3wpr2(r.element, f + 1, out);
    EXPECT_EQ(out, "<" + r.want) << r.what;
  }
  wyp::TUVOnr.clear();
}

// --------------------------------------------------------- relational

// Three visible subfields, the document has only the second: separator,
// value, separator, separator.
TEST_F(TextWriters, RelationalColumnsOfMissingSubfieldsStayEmpty) {
  show({k245});
  EXPECT_EQ(relational("245 $b Y"), " * Y *  * \n");
}

// All occurrences joined by "/": x/y; with names only the first carries it;
// only the first occurrence when asked.
TEST_F(TextWriters, RelationalOccurrences) {
  show({k100});
  WYP8sep = ";";
  WYP8occ = '/';
  EXPECT_EQ(relational("100 $a x\n100 $a y"), "x/y;\n");
  CzyNazIm = 1;
  EXPECT_EQ(relational("100 $a x\n100 $a y"), "a x/y;\n");
  WYP8jed = 1;
  CzyNazIm = 0;
  EXPECT_EQ(relational("100 $a x\n100 $a y"), "x;\n");
}

// A cell holding the separator, a double quote, CR or LF is quoted with
// its quotes doubled; any other cell is written as it stands.
TEST_F(TextWriters, RelationalQuotesCellsThatWouldSplitTheRow) {
  show({k100});
  WYP8sep = ";";
  struct Case {
    const char* value;
    const char* cell;
  };
  const Case cases[] = {
      {"a;b", "\"a;b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"one\\x0Dtwo", "\"one\rtwo\""},
      {"one\\x0Atwo", "\"one\ntwo\""},
      {"a,b 'c'", "a,b 'c'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(relational(std::string("100 $a ") + c.value), std::string(c.cell) + ";\n") << c.value;
  WYP8sep = " * ";
  EXPECT_EQ(relational("100 $a 2 * 3"), "\"2 * 3\" * \n");
  EXPECT_EQ(relational("100 $a 2*3"), "2*3 * \n");
}

// With ordering (0x4000) fields by order number from kmin to kmax and
// subfields by theirs.
TEST_F(TextWriters, RelationalColumnOrderFollowsTheMask) {
  show({k100, k245});
  wsknaz = 0x4000;
  OPInaz.el[k100].order = 2;
  OPInaz.el[k245].order = 1;
  OPInaz.el[k245a].order = 3;
  OPInaz.el[k245b].order = 1;
  OPInaz.el[k245c].order = 2;
  kmin = 1;
  kmax = 2;
  wyp::prepareColumns();
  WYP8sep = "|";
  EXPECT_EQ(relational("100 $a X\n245 $a A $b B $c C"), "B|C|A|X|\n");
}

// The mask's display bits: 0x800 drops "|" and 0xBA; 0x1000 drops a
// "~{n}" escape up to its "}" (its letter stays) and shows any other escape
// as its display character (é of IBM Latin 2, 130); with the plain-Latin
// display a Polish letter becomes its Latin letter.
TEST_F(TextWriters, RelationalDisplayBits) {
  show({k100});
  WYP8sep = ";";
  const std::string value = "100 $a a|b\\xBA ~{261}x ~'e";
  EXPECT_EQ(relational(value), "a|b\xBA ~{261}x ~'e;\n");
  wsknaz = 0x0800;
  EXPECT_EQ(relational(value), "ab ~{261}x ~'e;\n");
  wsknaz = 0x1800;
  EXPECT_EQ(relational(value), "ab x \x82;\n");
  wsknaz = 0;
  pollit = 1;
  EXPECT_EQ(relational("100 $a żółć"), "zolc;\n");
  pollit = 0;
}

// The delimited file is in the database's code page, the characters
// outside it as their escapes; a byte an import could not read ("~N" and
// the byte) is one counted substitute, never the byte itself, which the
// code page would read as another character.
TEST_F(TextWriters, RelationalUnreadByteIsOneSubstitute) {
  show({k100});
  WYP8sep = ";";
  Lzast = 0;
  EXPECT_EQ(relational("100 $a a~N\\xAFb ~{261}x"), "a?b ~{261}x;\n");
  EXPECT_EQ(Lzast, 2);
  Lzast = 0;
}

TEST_F(TextWriters, RelationalLineBeyondTheEditBufferIsNotWritten) {
  show({k100});
  load("100 $a " + std::string(3000, 'x'));
  DLBUF = 2000;
  std::string out;
  EXPECT_EQ(WYP8txt(out), kWyTooLong);
}

// The relational writer's steps: the column (WYP8wpr1: the cell and the
// separator text), the cell (WYP8wpr2: the occurrences) and the value
// (WYP8wpr3: the display conversion), after what stood before.
TEST_F(TextWriters, RelationalStepRoutines) {
  enum Step { kColumn, kCell, kValue };
  struct Row {
    const char* what;
    Step step;
    const char* doc;
    int sub;
    int names, first, display, plain;  // CzyNazIm, WYP8jed, wsknaz, pollit
    const char* want;
    int substitutes = 0;  // Lzast: "~{n}" counted as outside the code page
  };
  const Row rows[] = {
      {"a column of a missing subfield", kColumn, "100 $a x", k245a, 0, 0, 0, 0, ";"},
      {"a column: the cell and the separator", kColumn, "100 $a x\n100 $a y", k100a, 0, 0, 0, 0, "x/y;"},
      {"a cell holding the separator is quoted", kColumn, "100 $a a;b", k100a, 0, 0, 0, 0, "\"a;b\";"},
      {"occurrences joined", kCell, "100 $a x\n100 $a y", k100a, 0, 0, 0, 0, "x/y"},
      {"the name before the first only", kCell, "100 $a x\n100 $a y", k100a, 1, 0, 0, 0, "a x/y"},
      {"the first occurrence only", kCell, "100 $a x\n100 $a y", k100a, 0, 1, 0, 0, "x"},
      {"a missing subfield: an empty cell", kCell, "100 $a x", k245b, 1, 0, 0, 0, ""},
      {"a value as stored", kValue, "100 $a a|b ~{261}x ~'e", k100a, 0, 0, 0, 0, "a|b ~{261}x ~'e", 1},
      {"bars hidden", kValue, "100 $a a|b\\xBAc", k100a, 0, 0, 0x0800, 0, "abc"},
      {"escapes as letters", kValue, "100 $a ~{261}x ~'e", k100a, 0, 0, 0x1000, 0, "x \x82", 1},
      {"plain Latin letters", kValue, "100 $a \xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", k100a, 0, 0, 0, 1, "zolc"},
      {"an unread byte is one substitute", kValue, "100 $a a~N\\xAFb", k100a, 0, 0, 0, 0, "a?b", 1},
  };
  show({k100, k245});
  WYP8sep = ";";
  WYP8occ = '/';
  for (const Row& r : rows) {
    load(r.doc);
    wyp::occurrences();
    CzyNazIm = r.names;
    WYP8jed = r.first;
    wsknaz = static_cast<uint16_t>(r.display);
    pollit = r.plain;
    Lzast = 0;
    std::string out = "<";
    switch (r.step) {
      case kColumn: WYP8wpr1(r.sub, out); break;
      case kCell: WYP8wpr2(r.sub, out); break;
      case kValue: WYP8wpr3(wyp::occurrencesOf(r.sub).at(0), out); break;
    }
    EXPECT_EQ(out, std::string("<") + r.want) << r.what;
    EXPECT_EQ(Lzast, r.substitutes) << r.what;
  }
  wsknaz = 0;
  pollit = 0;
  CzyNazIm = 0;
  Lzast = 0;
}

// ---------------------------------------------------------------- text

// Fields 100 (a X) and 245 (a Y, b Z), unordered: X, blank, Y, blank, Z,
// blank.
TEST_F(TextWriters, TextLineOfThreeValues) {
  show({k100, k245});
  EXPECT_EQ(text("245 $a Y $b Z\n100 $a X"), "X Y Z \n");
}

// 00x: "+" a blank and "!" "|" first; bars are dropped elsewhere but kept
// in the control field.
TEST_F(TextWriters, TextControlFieldReplacementsAndBars) {
  show({k008, k245});
  REKplu = 1;
  EXPECT_EQ(text("008 $a +++|\n245 $a a|b"), "   | a|b \n");
  REKkre = 1;
  EXPECT_EQ(text("008 $a +++|\n245 $a a|b"), "   | ab \n");
}

// A hidden subfield still gets its blank; names before values when asked.
TEST_F(TextWriters, TextHiddenSubfieldKeepsItsBlankAndNames) {
  show({k245});
  OPInaz.el[k245b].flags |= kMaskHidden;
  EXPECT_EQ(text("245 $a Y $b Z $c W"), "Y  W \n");
  CzyNazIm = 1;
  EXPECT_EQ(text("245 $a Y $c W"), "a Y c W \n");
}

// With ordering, one pass per order number from the smallest to the
// largest; each pass writes a blank after every occurrence it examines.
TEST_F(TextWriters, TextOrderedPasses) {
  show({k245});
  wsknaz = 0x4000;
  OPInaz.el[k245].order = 1;
  OPInaz.el[k245a].order = 2;
  OPInaz.el[k245b].order = 1;
  kmin = kmax = 1;
  wyp::prepareColumns();
  // Pass 1 writes b, pass 2 writes a; two occurrences examined in each.
  EXPECT_EQ(text("245 $a A $b B"), " B A  \n");
}

// UTF-8: Polish letters, escapes and "~{n}" are valid UTF-8; Windows 1250
// and ISO 6937 bytes of the same letters; the euro sign in Windows 1250 as
// its byte (0x80), in ISO 6937, which has none, as a substitute.
TEST_F(TextWriters, TextCodings) {
  show({k100});
  const std::string value = "100 $a żółć ~'e ~{8364}E";
  struct Case {
    int coding;
    const char* line;
  };
  const Case cases[] = {
      {3, "\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xC3\xA9 \xE2\x82\xAC \n"},
      {4, "\xBF\xF3\xB3\xE6 \xE9 \x80 \n"},
      {1, "\xC7z\xC2o\xF8\xC2\x63 \xC2\x65 ? \n"},
  };
  for (const Case& c : cases) {
    WskKod2 = c.coding;
    UstPtrK(c.coding);
    EXPECT_EQ(text(value), c.line) << c.coding;
  }
}

// A subfield name beyond ASCII before its value: in every coding the
// name's letter as that coding writes it, as a value's is (in UTF-8 the
// line stays valid), in no coding its byte.
TEST_F(TextWriters, TextNamesInEveryCoding) {
  show({k100});
  CzyNazIm = 1;
  load("100 $a X");
  OPInaz.el[k100a].name[0] = '\x86';  // Mazovia ą
  struct Case {
    int coding;
    const char* line;
  };
  const Case cases[] = {
      {3, "\xC4\x85 X \n"},      // UTF-8
      {1, "\xCE" "a X \n"},       // ISO 6937: the ogonek before its letter
      {2, "\xF1" "a X \n"},       // ANSEL: the right hook before its letter
      {4, "\xB9 X \n"},           // Windows 1250
      {0, "\x86 X \n"},           // no coding: the database's byte
  };
  for (const Case& c : cases) {
    WskKod2 = c.coding;
    UstPtrK(c.coding);
    std::string out;
    ASSERT_EQ(TEXTtxt(out), 0);
    EXPECT_EQ(out, c.line) << c.coding;
  }
}

TEST_F(TextWriters, TextLineBeyondTheEditBufferIsNotWritten) {
  show({k100});
  load("100 $a " + std::string(3000, 'x'));
  DLBUF = 2000;
  std::string out;
  EXPECT_EQ(TEXTtxt(out), kWyTooLong);
}

// The value conversion of the text line: a control field's "+" and "!"
// replaced first when asked and its "|" kept, "|" dropped elsewhere when
// asked, no ISIS blanks, a line break of a value a blank.
TEST_F(TextWriters, TextValueConversion) {
  struct Case {
    const char* value;
    bool control;
    int plus, bars;
    const char* out;
  };
  const Case cases[] = {
      {"+++|", true, 1, 0, "   |"},
      {"+++|", true, 0, 0, "+++|"},
      {"+++|", true, 1, 1, "   |"},
      {"a|b!", false, 1, 1, "ab!"},
      {"a|b", false, 0, 0, "a|b"},
      {"a#b^c", false, 0, 0, "a#b^c"},
      {"a\r\nb\rc\nd", false, 0, 0, "a b c d"},
      {"d~Marc", false, 0, 0, "d'arc"},
      {"", true, 1, 1, ""},
  };
  for (const Case& c : cases) {
    REKplu = c.plus;
    REKkre = c.bars;
    std::string out = "x";
    TEXTwyp3(reinterpret_cast<const uint8_t*>(c.value), static_cast<int>(std::strlen(c.value)), c.control, out);
    EXPECT_EQ(out, std::string("x") + c.out) << c.value << " control " << c.control;
  }
}

// One subfield occurrence: the mask name and a blank when asked, then the
// value; one pass over a field's subfields (by order number with
// ordering), a blank after each examined; one occurrence of a field, its
// control-ness by its mask name.
TEST_F(TextWriters, TextStepsOfOneField) {
  show({k008, k245});
  load("245 $a A $b B $c C\n008 $a +!");
  wyp::occurrences();
  const int f245 = wyp::occurrencesOf(k245).front();
  const int f008 = wyp::occurrencesOf(k008).front();
  struct Case {
    int names, ordered, pass, hiddenB;
    const char* out;
  };
  const Case passes[] = {
      {0, 0, 0, 0, "A B C "},
      {1, 0, 0, 0, "a A b B c C "},
      {0, 0, 0, 1, "A  C "},
      {0, 1, 1, 0, " B  "},
      {0, 1, 2, 0, "  C "},
      {0, 1, 3, 0, "A   "},
      {0, 1, 4, 0, "   "},
  };
  OPInaz.el[k245a].order = 3;
  OPInaz.el[k245b].order = 1;
  OPInaz.el[k245c].order = 2;
  for (const Case& c : passes) {
    CzyNazIm = c.names;
    wsknaz = c.ordered ? kDispByOrder : 0;
    if (c.hiddenB) OPInaz.el[k245b].flags |= kMaskHidden;
    else OPInaz.el[k245b].flags &= static_cast<uint8_t>(~kMaskHidden);
    std::string out;
    TEXTwyp1a(f245, f245 + 4, c.pass, false, out);
    EXPECT_EQ(out, c.out) << c.names << c.ordered << c.pass << c.hiddenB;
  }
  OPInaz.el[k245b].flags &= static_cast<uint8_t>(~kMaskHidden);
  CzyNazIm = 0;
  std::string out;
  wsknaz = kDispByOrder;
  TEXTwyp1(f245, out);
  EXPECT_EQ(out, " B    C A   ");
  wsknaz = 0;
  REKplu = 1;
  out.clear();
  TEXTwyp1(f008, out);
  EXPECT_EQ(out, " | ");
  out.clear();
  CzyNazIm = 1;
  TEXTwyp2(f245 + 2, false, out);
  EXPECT_EQ(out, "b B");
}

// ---------------------------------------------------------------- HTML

class HtmlWriter : public TextWriters {
 protected:
  static void writeFile(const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Reads the description (as a file would give it).
  int describe(const std::string& d) {
    size_t where = 0;
    return HTMLopis(reinterpret_cast<const uint8_t*>(d.data()), d.size(), HTMLnaz, OPIhtm, &where);
  }
  std::string html(const std::string& lines) {
    load(lines);
    std::string out;
    EXPECT_EQ(HTMLtxt(out), 0);
    return out;
  }
};

// The document, field 245 and its subfield a ($Q): html-start, h-start,
// Title, h-end, html-end.
TEST_F(HtmlWriter, DocumentFieldAndSubfieldTexts) {
  ASSERT_EQ(describe("$D\n$Phtml-start\n$Khtml-end\n$\"245/.\"\n$Ph-start\n$Kh-end\n$\"245/a\"\n$Q\n"), 0);
  ASSERT_EQ(OPIhtm.size(), 3u);
  EXPECT_EQ(html("245 $a Title"), "html-starth-startTitleh-endhtml-end");
}

// Two occurrences in a row: the between text, not closing and opening;
// $R only the first occurrence's value; $X the first word; $Y from the
// first blank on.
TEST_F(HtmlWriter, BetweenTextAndValueKinds) {
  ASSERT_EQ(describe("$10\n$P<b>\n$K</b>\n$T, \n$Q\n"), 0);
  EXPECT_EQ(html("245 $a x $a y"), "<b>x, y</b>");
  struct Case {
    const char* kind;
    const char* out;
  };
  for (const Case& c : {Case{"$R", "ab cd, "}, Case{"$X", "ab, ef"}, Case{"$Y", " cd,  gh"}}) {
    ASSERT_EQ(describe(std::string("$10\n$T, \n") + c.kind + "\n"), 0);
    EXPECT_EQ(html("245 $a ab cd $a ef gh"), c.out) << c.kind;
  }
}

// The grammar: the first character counts as "$"; ";" a comment, ";;"
// one ";"; "^" a blank; backslash-n a line break; case-free letters; the
// element by number or by reference (blank: the element after the field).
TEST_F(HtmlWriter, DescriptionGrammar) {
  ASSERT_EQ(describe("xd ; the document\n$p<p>;;^\\n ; comment\n$\"245/b\" rest ignored\n$q\n$9\n$k</f>"), 0);
  ASSERT_EQ(OPIhtm.size(), 3u);
  EXPECT_EQ(OPIhtm[0].key, kHtmlDocument);
  EXPECT_EQ(OPIhtm[0].open, "<p>; \n ");
  EXPECT_EQ(OPIhtm[1].key, k245b);
  EXPECT_EQ(OPIhtm[1].kind, 1);
  EXPECT_EQ(OPIhtm[2].key, k245);
  EXPECT_EQ(OPIhtm[2].close, "</f>");
  ASSERT_EQ(describe("$\"245/ \"\n$Q"), 0);
  EXPECT_EQ(OPIhtm[0].key, k245a);
}

// Fifty definitions are taken, the fifty-first refuses the description;
// a reference to a name the mask lacks refuses it too.
TEST_F(HtmlWriter, DescriptionBounds) {
  std::string d;
  for (int k = 0; k < kHtmlDefs; ++k) d += "$" + std::to_string(k % 13) + "\n$P" + std::to_string(k) + "\n";
  EXPECT_EQ(describe(d), 0);
  EXPECT_EQ(OPIhtm.size(), 50u);
  EXPECT_EQ(describe(d + "$D\n"), kHtmlTooMany);
  EXPECT_EQ(describe("$\"999/a\"\n$Q"), kHtmlUnknownField);
  EXPECT_EQ(describe("$\"245/z\"\n$Q"), kHtmlUnknownSub);
}

// An element number is read whole: up to the largest signed 32-bit value
// it is the definition's key (a number beyond the structure names no
// element); one past it, 2^32 + 10 or 20 digits refuse the description
// (said as 0935), never a definition of another element's number.
TEST_F(HtmlWriter, AnElementNumberPastWhatANumberHoldsIsRefused) {
  const struct {
    const char* number;
    int result;
    int key;
  } cases[] = {
      {"10", 0, 10},
      {"0000000010", 0, 10},
      {"2147483647", 0, 2147483647},
      {"100000", 0, 100000},
      {"2147483648", kHtmlBadNumber, 0},
      {"4294967306", kHtmlBadNumber, 0},
      {"99999999999999999999", kHtmlBadNumber, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    size_t where = 99;
    const std::string d = "$D\n$P<d>\n$" + std::string(c.number) + "\n$Q\n";
    EXPECT_EQ(HTMLopis(reinterpret_cast<const uint8_t*>(d.data()), d.size(), HTMLnaz, OPIhtm, &where), c.result);
    if (c.result == 0) {
      ASSERT_EQ(OPIhtm.size(), 2u);
      EXPECT_EQ(OPIhtm[1].key, c.key);
    } else {
      EXPECT_EQ(where, 9u);  // the "$" of the number's line
    }
  }
}

// The description file: a missing one is message 0350, one with too many
// definitions, an unknown name or no definition is refused; a good one is
// taken.
TEST_F(HtmlWriter, DescriptionFile) {
  BLAtek[0] = 0;
  qeltest::feed_keys("\\ESC \\ESC \\ESC \\ESC \\ESC ");
  EXPECT_EQ(HTMLpr2("brak.txt"), -1);
  EXPECT_EQ(qeltest::last_message(), 350);
  std::string many;
  for (int k = 0; k <= kHtmlDefs; ++k) many += "$10\r\n$Q\r\n";
  for (const std::string& bad : {many, std::string("$\"245/z\"\r\n$Q\r\n"), std::string("; nothing\r\n")}) {
    writeFile("opis.txt", bad);
    EXPECT_EQ(HTMLpr2("opis.txt"), -1) << bad;
  }
  writeFile("opis.txt", "$10\r\n$Q\r\n");
  EXPECT_EQ(HTMLpr2("opis.txt"), 0);
  EXPECT_EQ(OPIhtm.size(), 1u);
  qeltest::drop_script();
}

// What a value holds becomes HTML that says the same: markup characters as
// entities, Polish letters in Windows 1250, escapes by the entity table,
// "~{n}" as a reference, "~7", "~#", and "**" for an escape of no table.
TEST_F(HtmlWriter, ValueConversion) {
  ASSERT_EQ(describe("$10\n$Q"), 0);
  struct Case {
    const char* value;
    const char* html;
  };
  const Case cases[] = {
      {"a&b <i> \"q\"", "a&amp;b &lt;i&gt; &quot;q&quot;"},
      {"żółć|", "\xBF\xF3\xB3\xE6"},
      {"~'e ~:O ~5c ~^a", "&eacute; &Ouml; &#269; &alpha;"},
      {"~{261}a ~{x105}a", "&#261; &#261;"},
      // A number with a byte that is no digit names no character, as the
      // UTF-8 export has it: the substitute, never the letter a byte
      // taken for a digit would make ("<b>" once gave U+0269).
      {"~{<b>}x", "&#65533;"},
      {"~{261", ""},
      // "~7d" is d with the caron, as the UTF-8 export writes it.
      {"~7d ~#a", "&#271; <U>a</U>"},
      // A bare diacritic on a letter no row has with it: the letter, then
      // the combining mark (Unicode's order), as the UTF-8 export has it.
      {"~Q1 ~'q", "**1 **q&#769;"},
      {"a~", "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(html(std::string("245 $a ") + c.value), c.html) << c.value;
}

// The characters an HTML value says: references and the entities of the
// entity table as their characters, Polish letters of Windows 1250 as
// theirs, the "**" of an escape of no entity left out, an underlined
// letter as the letter with the macron below.
std::u32string htmlCharacters(const std::string& h) {
  static const std::pair<const char*, char32_t> kNamed[] = {
      {"Agrave", 192}, {"Egrave", 200}, {"Igrave", 204}, {"Ograve", 210}, {"Ugrave", 217}, {"agrave", 224},
      {"egrave", 232}, {"igrave", 236}, {"ograve", 242}, {"ugrave", 249}, {"Aacute", 193}, {"Eacute", 201},
      {"Iacute", 205}, {"Uacute", 218}, {"Yacute", 221}, {"aacute", 225}, {"eacute", 233}, {"iacute", 237},
      {"uacute", 250}, {"yacute", 253}, {"Oacute", 211}, {"oacute", 243}, {"Acirc", 194}, {"Ecirc", 202},
      {"Icirc", 206}, {"Ocirc", 212}, {"Ucirc", 219}, {"acirc", 226}, {"ecirc", 234}, {"icirc", 238},
      {"ocirc", 244}, {"ucirc", 251}, {"Atilde", 195}, {"Ntilde", 209}, {"Otilde", 213}, {"atilde", 227},
      {"ntilde", 241}, {"otilde", 245}, {"Auml", 196}, {"Euml", 203}, {"Iuml", 207}, {"Ouml", 214},
      {"Uuml", 220}, {"auml", 228}, {"euml", 235}, {"iuml", 239}, {"ouml", 246}, {"uuml", 252},
      {"yuml", 255}, {"Yuml", 376}, {"Aring", 197}, {"aring", 229}, {"AElig", 198}, {"ETH", 208},
      {"Oslash", 216}, {"aelig", 230}, {"eth", 240}, {"oslash", 248}, {"OElig", 338}, {"oelig", 339},
      {"Ccedil", 199}, {"ccedil", 231}, {"Scaron", 352}, {"scaron", 353}, {"Alpha", 913}, {"Beta", 914},
      {"Gamma", 915}, {"Delta", 916}, {"Epsilon", 917}, {"Zeta", 918}, {"Eta", 919}, {"Theta", 920},
      {"Iota", 921}, {"Kappa", 922}, {"Lambda", 923}, {"Mu", 924}, {"Nu", 925}, {"Xi", 926},
      {"Omicron", 927}, {"Pi", 928}, {"Rho", 929}, {"Sigma", 931}, {"Tau", 932}, {"Upsilon", 933},
      {"Phi", 934}, {"Chi", 935}, {"Psi", 936}, {"Omega", 937}, {"alpha", 945}, {"beta", 946},
      {"gamma", 947}, {"delta", 948}, {"epsilon", 949}, {"zeta", 950}, {"eta", 951}, {"theta", 952},
      {"iota", 953}, {"kappa", 954}, {"lambda", 955}, {"mu", 956}, {"nu", 957}, {"xi", 958},
      {"omicron", 959}, {"pi", 960}, {"rho", 961}, {"sigma", 963}, {"tau", 964}, {"upsilon", 965},
      {"phi", 966}, {"chi", 967}, {"psi", 968}, {"omega", 969}, {"prod", 8719}, {"sum", 8721},
      {"sup1", 185}, {"sup2", 178}, {"sup3", 179}, {"szlig", 223}, {"iexcl", 161}, {"pound", 163},
      {"sect", 167}, {"deg", 176}, {"ordm", 186}, {"euro", 8364}, {"hellip", 8230}, {"iquest", 191},
      {"times", 215}, {"quot", 34}, {"rsquo", 8217}, {"lsquo", 8216}, {"rarr", 8594}, {"laquo", 171},
      {"raquo", 187}, {"bdquo", 8222}, {"amp", 38}, {"lt", 60}, {"gt", 62}};
  // Windows 1250's Polish letters.
  static const std::pair<uint8_t, char32_t> kWin1250[] = {
      {0xA5, 0x104}, {0xB9, 0x105}, {0xC6, 0x106}, {0xE6, 0x107}, {0xCA, 0x118}, {0xEA, 0x119},
      {0xA3, 0x141}, {0xB3, 0x142}, {0xD1, 0x143}, {0xF1, 0x144}, {0xD3, 0xD3},  {0xF3, 0xF3},
      {0x8C, 0x15A}, {0x9C, 0x15B}, {0x8F, 0x179}, {0x9F, 0x17A}, {0xAF, 0x17B}, {0xBF, 0x17C}};
  std::u32string u;
  for (size_t k = 0; k < h.size();) {
    if (h.compare(k, 2, "**") == 0) {
      k += 2;
      continue;
    }
    if (h.compare(k, 3, "<U>") == 0 && k + 4 < h.size() && h.compare(k + 4, 4, "</U>") == 0) {
      u += static_cast<char32_t>(static_cast<uint8_t>(h[k + 3]));
      u += U'\x331';
      k += 8;
      continue;
    }
    const uint8_t c = static_cast<uint8_t>(h[k]);
    if (c == '&') {
      const size_t semi = h.find(';', k);
      const std::string name = h.substr(k + 1, semi - k - 1);
      char32_t cp = 0xFFFF;
      if (name.size() > 1 && name[0] == '#') cp = static_cast<char32_t>(std::stoul(name.substr(1)));
      for (const auto& n : kNamed)
        if (name == n.first) cp = n.second;
      u += cp;
      k = semi + 1;
      continue;
    }
    char32_t cp = c < 0x80 ? c : 0xFFFF;
    for (const auto& w : kWin1250)
      if (c == w.first) cp = w.second;
    u += cp;
    ++k;
  }
  return u;
}

std::u32string utf8Characters(const std::string& b) {
  std::u32string u;
  for (size_t k = 0; k < b.size();) {
    char32_t cp = 0;
    const int n = plat::decode_utf8(reinterpret_cast<const uint8_t*>(b.data()) + k, b.size() - k, &cp);
    if (n <= 0) return u + U"(not UTF-8)";
    u += cp;
    k += static_cast<size_t>(n);
  }
  return u;
}

std::string codePoints(const std::u32string& u) {
  std::string s;
  for (char32_t c : u) s += "U+" + std::to_string(static_cast<unsigned>(c)) + " ";
  return s;
}

// A value says in HTML what the UTF-8 export writes for it: the stored
// forms of every text whatever coding brought it, every escape of the
// entity table and of the UTF-8 table, and marks that no table row has
// with their letter (bare diacritics, a letter with "~{n}" marks after it,
// points on Hebrew letters, canonical singletons).
TEST_F(HtmlWriter, ValuesSayWhatTheUtf8ExportWrites) {
  std::vector<std::string> rows;
  for (const storedforms::Text& t : storedforms::texts()) rows.push_back(t.stored);
  for (int k = 0; k < kT5aCount; ++k) {
    std::string e = std::string("~") + T5a[k].esc;
    if (e.size() > 2 && e[2] == '?') e[2] = 'a';
    rows.push_back(e);
  }
  for (int i = 0; !(TABunik[i].ext[0] == 'q' && TABunik[i].ext[1] == 0); ++i) {
    const std::string in = TABunik[i].in;
    // A bare diacritic of the table stands on a letter here.
    rows.push_back(in + "x");
  }
  for (const char* r : {"~'q", "~5q", "~'~:q", "q~{769}x", "e~{769}x", "e~{769}x~{803}x", "~{7785}x", "~'",
                        "~' a", "~{1488}x~{1463}x", "~{1489}x~{1468}x~{1463}x", "~{894}x", "~{903}x",
                        "~{884}x", "\x86~{769}x", "a~{x301}x", "~{8221}x", "~{181}x", "~N\xC0" "A"})
    rows.push_back(r);
  RecordProperty("rows", static_cast<int>(rows.size()));
  WskKod2 = 3;
  UstPtrK(3);
  int differ = 0;
  // In each code page a database may be kept in (the rows' Mazovia bytes
  // taken to it).
  for (int page = 0; page <= 3; ++page) {
    wsklitM = page;
    for (std::string v : rows) {
      for (char& c : v)
        if (static_cast<uint8_t>(c) >= 0x80) c = static_cast<char>(WGtab(static_cast<uint8_t>(c), 3, 2 * page + 3, 4));
      const auto* t = reinterpret_cast<const uint8_t*>(v.data());
      std::string h, u;
      HTMLwy3b(t, static_cast<int>(v.size()), 1, h);
      WYP4val(t, static_cast<int>(v.size()), false, u);
      const std::u32string said = htmlCharacters(h), written = utf8Characters(u);
      if (said != written) ++differ;
      EXPECT_EQ(codePoints(said), codePoints(written)) << "page " << page << " stored " << v << " html " << h;
    }
  }
  wsklitM = 0;
  EXPECT_EQ(differ, 0);
}

// Transitions: none to none the document's opening text (once), none to
// the end its closing text, a key to itself its between text, else the
// closing text of the one and the opening text of the other; a key with
// no definition writes nothing.  The new key becomes the current one.
TEST_F(HtmlWriter, Transitions) {
  ASSERT_EQ(describe("$D\n$P<d>\n$K</d>\n$10\n$P<a>\n$K</a>\n$T, \n$9\n$P<f>\n$K</f>\n"), 0);
  struct Case {
    int from, to;
    bool opened;
    const char* text;
    int current;
  };
  const Case cases[] = {
      {kHtmlNone, kHtmlNone, false, "<d>", kHtmlNone},
      {kHtmlNone, kHtmlNone, true, "", kHtmlNone},
      {kHtmlNone, kHtmlEnd, true, "</d>", kHtmlNone},
      {k245a, k245a, true, ", ", k245a},
      {k245a, kHtmlNone, true, "</a>", kHtmlNone},
      {kHtmlNone, k245a, true, "<a>", k245a},
      {k245a, k245, true, "</a><f>", k245},
      {k245, k245b, true, "</f>", k245b},
      {k245b, k245b, true, "", k245b},
      {k245b, kHtmlEnd, true, "", kHtmlNone},
  };
  for (const Case& c : cases) {
    std::string out;
    HtmlWalk w{&out};
    w.opened = c.opened;
    int current = c.from;
    HTMLwy1(w, current, c.to);
    EXPECT_EQ(out, c.text) << c.from << " to " << c.to;
    EXPECT_EQ(current, c.current) << c.from << " to " << c.to;
    EXPECT_EQ(w.ilp2(), out.size());
  }
}

// A value by the element's definitions: kind 0 nothing, "$R" only the
// first occurrence's, every further definition of the key between the
// closing text of the one before and its own opening text; "$X" and "$Y"
// split at the first blank; the texts and values counted.
TEST_F(HtmlWriter, ValueByEachDefinition) {
  struct Case {
    const char* description;
    int occurrence;
    const char* text;
    int written;
  };
  const Case cases[] = {
      {"$10\n$Q", 0, "ab cd", 1},
      {"$10\n$X", 0, "ab", 1},
      {"$10\n$Y", 0, " cd", 1},
      {"$10\n$P<p>", 0, "", 0},
      {"$10\n$R", 0, "ab cd", 1},
      {"$10\n$R", 1, "", 0},
      {"$10\n$X\n$K]\n$10\n$P[\n$Y", 0, "ab][ cd", 4},
      {"$10\n$X\n$K]\n$10\n$P[\n$R", 1, "ef][", 3},
      {"$11\n$Q", 0, "", 0},
  };
  load("245 $a ab cd $a ef");
  wyp::occurrences();
  for (const Case& c : cases) {
    ASSERT_EQ(describe(c.description), 0);
    std::string out;
    HtmlWalk w{&out};
    HTMLwy3(w, wyp::occurrencesOf(k245a)[static_cast<size_t>(c.occurrence)]);
    EXPECT_EQ(out, c.text) << c.description << " " << c.occurrence;
    EXPECT_EQ(w.ilp1, c.written) << c.description << " " << c.occurrence;
  }
}

// One value by one kind: the first word, from the first blank on (nothing
// for a value without one), an escape of no table "**", a blank-ended
// first word that a mark follows.
TEST_F(HtmlWriter, ValueByKind) {
  struct Case {
    const char* value;
    int kind;
    const char* html;
  };
  const Case cases[] = {
      {"ab cd", 2, "ab"},   {"ab cd", 3, " cd"},          {"abcd", 3, ""},
      {" ab", 2, ""},       {"e~{769}x f", 2, "&#233;"},  {"~Q1", 1, "**1"},
      {"~Q", 1, "**"},      {"a<b", 1, "a&lt;b"},         {"\x86|b", 1, "\xB9" "b"},
  };
  for (const Case& c : cases) {
    std::string out;
    HTMLwy3b(reinterpret_cast<const uint8_t*>(c.value), static_cast<int>(std::strlen(c.value)), c.kind, out);
    EXPECT_EQ(out, c.html) << c.value << " kind " << c.kind;
  }
}

// The index-key line: each chosen value joined to those before it, coded
// as an index key ("^" for a gap, a last one dropped), three blanks, the
// file name; every further value gives a longer line.
TEST_F(HtmlWriter, IndexKeyLine) {
  struct Case {
    const char* value;
    const char* line;
  };
  const Case cases[] = {
      {"Ab c", "AB^C   f.htm\n"},
      {"d ", "AB^C^D   f.htm\n"},
      {"", "AB^C^D   f.htm\n"},
  };
  std::string joined;
  for (const Case& c : cases) {
    std::string out;
    HTMLwy5a(reinterpret_cast<const uint8_t*>(c.value), static_cast<int>(std::strlen(c.value)), joined, "f.htm", out);
    EXPECT_EQ(out, c.line) << c.value;
  }
}

// A page of its own: made with CR LF, never over a file that exists
// (message 0355, the document skipped).
TEST_F(HtmlWriter, PageOfItsOwn) {
  EXPECT_EQ(HTMLwy6("p1.htm", "<p>\na</p>\n"), 0);
  std::FILE* f = std::fopen("p1.htm", "rb");
  ASSERT_NE(f, nullptr);
  char bytes[64] = {};
  const size_t n = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  EXPECT_EQ(std::string(bytes, n), "<p>\r\na</p>\r\n");
  BLAtek[0] = 0;
  qeltest::feed_keys("\\ESC ");
  EXPECT_EQ(HTMLwy6("p1.htm", "other"), kWySkipped);
  EXPECT_EQ(qeltest::last_message(), 355);
  qeltest::drop_script();
}

// The description text: a good one taken, too many definitions, a name
// the mask lacks (messages 0275 and 0270) and no definition refused.
TEST_F(HtmlWriter, DescriptionText) {
  std::string many;
  for (int k = 0; k <= kHtmlDefs; ++k) many += "$10\n";
  struct Case {
    std::string text;
    int result;
    int message;  // 0: none of the numbered ones (a text of its own)
  };
  const Case cases[] = {
      {"$10\n$Q", 0, 0},
      {many, -1, 0},
      {"$\"999/a\"\n$Q", -1, 275},
      {"$\"245/z\"\n$Q", -1, 270},
      {"; nothing", -1, 0},
  };
  for (const Case& c : cases) {
    BLAtek[0] = 0;
    qeltest::feed_keys("\\ESC ");
    EXPECT_EQ(HTMLpr3(c.text), c.result) << c.text;
    EXPECT_EQ(qeltest::last_message(), c.message) << c.text;
    qeltest::drop_script();
  }
}

// The cross-reference dialog: "*" first the one-file export, Enter first
// abandons, pairs up to an empty field, an unknown field or subfield
// asked again after its message, "#" before the first subfield the
// index-key form.
TEST_F(HtmlWriter, CrossReferenceDialog) {
  struct Case {
    std::string keys;
    int result;
    int first, second;
    int keyForm;
  };
  const auto typed = [](const std::string& s) {
    std::string out;
    for (char c : s) out += std::string(1, c) + " ";
    return out + "\\ENTE ";
  };
  const Case cases[] = {
      {typed("*"), 1, -1, -1, 0},
      {"\\ENTE ", -1, -1, -1, 0},
      {typed("100") + typed("a") + "\\ENTE ", 0, k100a, -1, 0},
      {typed("100") + typed("#a") + typed("245") + typed("b") + "\\ENTE ", 0, k100a, k245b, 1},
      {typed("999") + "\\ESC " + typed("245") + typed("z") + "\\ESC " + typed("245") + typed("c") + "\\ENTE ", 0,
       k245c, -1, 0},
      {typed("245") + "\\ENTE " + typed("245") + typed("a") + "\\ENTE ", 0, k245a, -1, 0},
  };
  for (const Case& c : cases) {
    for (int& q : nrq) q = -1;
    HTMLwsk = 0;
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(HTMLpr1(), c.result) << c.keys;
    EXPECT_EQ(nrq[0], c.first) << c.keys;
    EXPECT_EQ(nrq[1], c.second) << c.keys;
    EXPECT_EQ(HTMLwsk, c.keyForm) << c.keys;
    EXPECT_TRUE(qeltest::script_used()) << c.keys;
    qeltest::drop_script();
  }
  for (int& q : nrq) q = -1;
  HTMLwsk = 0;
}

// The random texts of the coding sweeps (every script, Latin with up to
// three marks in any order, Hebrew points, set switches between every
// pair of scripts), stored as the UTF-8 import stores them: in HTML what
// the UTF-8 export writes.
TEST_F(HtmlWriter, RandomTextsSayWhatTheUtf8ExportWrites) {
  WskKod2 = 3;
  UstPtrK(3);
  int differ = 0;
  for (const daqtest::SweepText& s : daqtest::sweepTexts()) {
    std::string utf8, stored;
    for (char32_t c : s.text) plat::append_utf8(utf8, c);
    kodwar::ReadOptions o;
    o.coding = kodwar::Coding::kUtf8;
    kodwar::read(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), o, nullptr, stored);
    const auto* t = reinterpret_cast<const uint8_t*>(stored.data());
    std::string h, u;
    HTMLwy3b(t, static_cast<int>(stored.size()), 1, h);
    WYP4val(t, static_cast<int>(stored.size()), false, u);
    const std::u32string said = htmlCharacters(h), written = utf8Characters(u);
    if (said != written) ++differ;
    EXPECT_EQ(codePoints(said), codePoints(written)) << "stored " << stored << " html " << h;
  }
  EXPECT_EQ(differ, 0);
}

// Two fields with nothing between them: the document's opening text opens
// the document once.
TEST_F(HtmlWriter, DocumentOpensOnce) {
  ASSERT_EQ(describe("$D\n$P<html>\n$K</html>\n$10\n$Q"), 0);
  EXPECT_EQ(html("008\n100\n245 $a t"), "<html>t</html>");
}

// Cross references: plain (blanks "^", three lines for Polish letters in
// IBM Latin 2, ISO 8859-2 and Windows 1250) and index-key form (values
// joined, coded, "^" for gaps).
TEST_F(HtmlWriter, CrossReferenceLines) {
  nrq[0] = k100a;
  nrq[1] = -1;
  HTMLwsk = 0;
  load("100 $a Ab c\n100 $a Łódź");
  std::string out;
  HTMLwy5("p5.htm", out);
  EXPECT_EQ(out, "Ab^c p5.htm\n\x9D\xA2\x64\xAB p5.htm\n\xA3\xF3\x64\xBC p5.htm\n\xA3\xF3\x64\x9F p5.htm\n");
  HTMLwsk = 1;
  HTMLwy5("p5.htm", out);
  EXPECT_EQ(out, "AB^C   p5.htm\nAB^C^\xA3\xD3" "D\x8F   p5.htm\n");
  nrq[0] = -1;
}

TEST_F(HtmlWriter, TextBeyondTheEditBufferIsNotWritten) {
  ASSERT_EQ(describe("$10\n$Q"), 0);
  load("245 $a " + std::string(3000, 'x'));
  DLBUF = 2000;
  std::string out;
  EXPECT_EQ(HTMLtxt(out), kWyTooLong);
}

}  // namespace

}  // namespace wyptxt_test
