// Laying a stored document out under a mask.
#include <string>
#include <vector>

#include "console/DRUK.h"
#include "console/MENU.h"
#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

namespace layout_test {

using doctest::DocTest;
using doctest::E;
using doctest::element;
using doctest::F3;
using doctest::line;
using doctest::positions;
using doctest::store;
using doctest::structure;

namespace {

// Each test describes a structure and stores a document under it, has BUFDPR lay the document out
// in lines of 80 columns, and reads back the text of the lines, the entries in OPIdok and the used
// length BUFmy. BUFDPR(0) gives the display form and BUFDPR(1) the edit form. The structure is set
// before the document, which refers to its elements, and mask settings changed by hand come after
// both. The last tests fill the buffer and, for the edit form, pack the kept part back with
// BUFCPR.
class Layout : public DocTest {
 protected:
  void tytul() {
    structure({{"TYT", {"a", "b"}}});
    store({{element("TYT"), ""}, {element("TYT", "a"), "Stary dom"}, {element("TYT", "b"), "opis"}});
  }
};

TEST_F(Layout, EditFormOfOneField) {
  tytul();
  ASSERT_EQ(BUFDPR(1), 0);
  EXPECT_EQ(line(0), "TYT" + F3 + "aStary dom" + E + "bopis" + E);
  // The field separator takes 3 columns and the end mark 1. So the name "a" stands at 3 + 3 = 6,
  // its text fills 7 to 15, the end mark is at 16 and "b" follows at 17.
  EXPECT_EQ(positions(), (std::vector<int>{0, 6, 17}));
  EXPECT_EQ(OPIdok.e[1].element, element("TYT", "a"));
  // The length counts whole lines, so one partly filled line gives 80.
  EXPECT_EQ(BUFmy, 80);
  EXPECT_EQ(std::string(OPIdok.h.entryDate, 6), "240305");
}

TEST_F(Layout, NameFlagsOfTheMask) {
  struct Case {
    unsigned flags;
    int comma;  // MENwskI2 kMenI2NoComma when 0
    std::string line0;
  } cases[] = {
      {0x0000, 1, "TYT" + F3 + "aStary dom" + E + "bopis" + E},
      {0x0004, 1, "TYT" + F3 + "a Stary dom" + E + "b opis" + E},
      {0x0100, 1, "aStary dom" + E + "bopis" + E},
      {0x0002, 1, "TYT" + F3 + " Stary dom" + E + "bopis" + E},
      {0x0003, 1, "TYT" + F3 + " Stary dom, opis" + E},
      {0x0003, 0, "TYT" + F3 + " Stary dom" + E + " opis" + E},
      {0x2000, 1, "TYT" + F3 + "xyStary dom" + E + "xyopis" + E},
  };
  for (const Case& c : cases) {
    tytul();
    wsknaz = static_cast<uint16_t>(c.flags);
    // Short names are set in every case, but only flag 0x2000 may bring them into the line.
    OPInaz.el[element("TYT", "a")].shortName[0] = 'x';
    OPInaz.el[element("TYT", "a")].shortName[1] = 'y';
    OPInaz.el[element("TYT", "b")].shortName[0] = 'x';
    OPInaz.el[element("TYT", "b")].shortName[1] = 'y';
    // The option is inverted: the bit switches the comma off, so comma 1 means a zero MENwskI2.
    MENwskI2 = c.comma ? 0 : kMenI2NoComma;
    ASSERT_EQ(BUFDPR(0), 0);
    EXPECT_EQ(line(0), c.line0) << std::hex << c.flags;
    EXPECT_EQ(line(1), "") << std::hex << c.flags;
    // Hiding a name removes only its letters; the field and both subfields keep their entries.
    EXPECT_EQ(OPIdok.h.count, 3) << std::hex << c.flags;
  }
}

TEST_F(Layout, WordsThatDoNotFitTheLine) {
  structure({{"F", {"a"}}});
  // The name part "F", separator, "a" takes 5 columns, so the 70 letters end at column 75. After a
  // blank, the 12 letters would run to 88 and must move to the next line.
  const std::string x70(70, 'x'), y12(12, 'y'), z100(100, 'z');
  struct Case {
    unsigned flags;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      // the next word starts the next line
      {0x0000, x70 + " " + y12, {"F" + F3 + "a" + x70, y12 + E}},
      // at column 5 with continuation indent
      {0x0040, x70 + " " + y12, {"F" + F3 + "a" + x70, "     " + y12 + E}},
      // a word longer than a line is cut with the soft break
      {0x0000, z100, {"F" + F3 + "a", std::string(75, 'z') + "~{}", std::string(25, 'z') + E}},
  };
  for (const Case& c : cases) {
    structure({{"F", {"a"}}}, c.flags);
    store({{element("F"), ""}, {element("F", "a"), c.text}});
    ASSERT_EQ(BUFDPR(0), 0);
    // The word of 100 letters starts on a fresh line after the bare name: 75 letters and the soft
    // break there, then the remaining 25.
    for (size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(line(static_cast<int>(k)), c.lines[k]) << k;
    EXPECT_EQ(BUFmy, 80 * static_cast<int>(c.lines.size()));
  }
}

TEST_F(Layout, SeparatorsHiddenByTheMask) {
  structure({{"F", {"a"}}}, 0x0800);
  // Both separators, the bar and the byte BA, vanish without leaving a blank.
  store({{element("F"), ""}, {element("F", "a"), "ala|ma \xBAkota"}});
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(line(0), "F" + F3 + "aalama kota" + E);
}

TEST_F(Layout, EscapesShownAsTheirLetters) {
  structure({{"F", {"a"}}}, 0x1000);
  store({{element("F"), ""}, {element("F", "a"), "x~{abc}y z"}});
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(line(0), "F" + F3 + "axy z" + E);
  // The edit form keeps the escape as typed.
  wsknaz = 0;
  // The escape stays because the flag was cleared; under 0x1000 the edit form shows the letters
  // too.
  ASSERT_EQ(BUFDPR(1), 0);
  EXPECT_EQ(line(0), "F" + F3 + "ax~{abc}y z" + E);
}

TEST_F(Layout, HiddenAndUnknownElementsAreLeftOut) {
  structure({{"F", {"a", "b"}}, {"G", {"c", "d"}}});
  // Only the subfields of G are flagged hidden. G itself drops out because none of its subfields
  // is left to show.
  OPInaz.el[element("G", "c")].flags = 0x02;
  OPInaz.el[element("G", "d")].flags = 0x02;
  store({{element("F"), ""},
         {element("F", "a"), "one"},
         {999, "junk"},
         {element("F", "b"), "two"},
         {element("G"), ""},
         {element("G", "c"), "three"},
         {element("G", "d"), "four"},
         {1000, ""}});
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(line(0), "F" + F3 + "aone" + E + "btwo" + E);
  EXPECT_EQ(line(1), "");
  EXPECT_EQ(OPIdok.h.count, 3);
  EXPECT_EQ(BUFmy, 80);
  // The edit form lays out every element of the structure.
  ASSERT_EQ(BUFDPR(1), 0);
  EXPECT_EQ(line(1), "G" + F3 + "cthree" + E + "dfour" + E);
  // F, a, b, G, c and d: the hidden ones return, but 999 and 1000 are not in the structure and
  // stay out.
  EXPECT_EQ(OPIdok.h.count, 6);
}

TEST_F(Layout, FieldsInTheOrderOfTheMask) {
  structure({{"A", {"a"}}, {"B", {"b"}}, {"C", {"c"}}}, 0x4000);
  store({{element("C"), ""}, {element("C", "c"), "3"}, {element("A"), ""}, {element("A", "a"), "1"},
         {element("B"), ""}, {element("B", "b"), "2"}});
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(line(0), "A" + F3 + "a1" + E);
  EXPECT_EQ(line(1), "B" + F3 + "b2" + E);
  EXPECT_EQ(line(2), "C" + F3 + "c3" + E);
  // A mask without fields lays nothing out.
  kmin = 512;
  kmax = 0;
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(OPIdok.h.count, 0);
  EXPECT_EQ(line(0), "");
  EXPECT_EQ(BUFmy, 80);
}

TEST_F(Layout, ElementsOnTheirOwnLines) {
  struct Case {
    unsigned flags;
    std::vector<std::string> lines;
  } cases[] = {
      {0x0080, {"F" + F3 + "aone" + E, "", "G" + F3, "btwo" + E}},
      {0x00A0, {"F" + F3 + "aone" + E, "", "  G" + F3, "btwo" + E}},
      {0x0000, {"F" + F3 + "aone" + E, "G" + F3 + "btwo" + E}},
  };
  for (const Case& c : cases) {
    structure({{"F", {"a"}}, {"G", {"b"}}}, c.flags);
    // Element flag 0x01 acts only under display flag 0x0080: G then gets an empty line before it
    // and b a line of its own. Adding 0x0020 moves G two columns right.
    OPInaz.el[element("G")].flags = 0x01;
    OPInaz.el[element("G", "b")].flags = 0x01;
    store({{element("F"), ""}, {element("F", "a"), "one"}, {element("G"), ""}, {element("G", "b"), "two"}});
    ASSERT_EQ(BUFDPR(0), 0);
    for (size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(line(static_cast<int>(k)), c.lines[k]) << c.flags << " " << k;
    EXPECT_EQ(BUFmy, 80 * static_cast<int>(c.lines.size())) << c.flags;
  }
}

TEST_F(Layout, MarcForm) {
  structure({{"245", {"\xFC", "a", "b"}}});
  store({{element("245"), ""},
         {element("245", "\xFC"), "10"},
         {element("245", "a"), "Tytu\x92"},
         {element("245", "b"), "dalszy"}});
  NrMARC = 1;
  ASSERT_EQ(BUFDPR(0), 0);
  NrMARC = 0;
  EXPECT_EQ(line(0), "24510%aTytu\x92" + E + "%bdalszy" + E);
  // No entry is recorded for the field in this form.
  EXPECT_EQ(positions(), (std::vector<int>{5, 13}));
}

TEST_F(Layout, TextStartsForHighlighting) {
  tytul();
  // The filler FFFF differs from the expected starts, so a slot that was not written cannot pass.
  std::vector<uint16_t> starts(20000, 0xFFFF);
  PTRppB = starts.data();
  ASSERT_EQ(BUFDPR(1), 0);
  PTRppB = nullptr;
  // The array is indexed like the entries and holds where the text begins, one column after the
  // name at 6.
  EXPECT_EQ(starts[1], 7);
  EXPECT_EQ(starts[2], 18);
}

TEST_F(Layout, ADocumentThatDoesNotFitIsCut) {
  structure({{"F", {"a"}}});
  std::vector<doctest::Stored> doc;
  for (int k = 0; k < 900; ++k) {
    doc.push_back({element("F"), ""});
    doc.push_back({element("F", "a"), "short"});
  }
  store(doc);
  // Running out of room is no error for the caller: the answer is still 0, and only message 145
  // tells of the cut.
  ASSERT_EQ(BUFDPR(1), 0);
  EXPECT_EQ(doctest::lastMessage(), 145);
  // One occurrence a line: the 819 lines of the buffer are kept.
  EXPECT_EQ(OPIdok.h.count, 2 * 819);
  EXPECT_EQ(BUFmy, DLBUF);
  EXPECT_EQ(line(818), "F" + F3 + "ashort" + E);
  ASSERT_EQ(BUFCPR(), 0);
  EXPECT_EQ(OPIdok1.h.count, 2 * 819);
}

TEST_F(Layout, ACutDocumentEndsAfterItsLastWholeText) {
  structure({{"F", {"a", "b"}}});
  std::vector<doctest::Stored> doc;
  for (int k = 0; k < 818; ++k) {
    doc.push_back({element("F"), ""});
    doc.push_back({element("F", "a"), "short"});
  }
  // The last occurrence: its first text fits on line 818, the second not.
  doc.push_back({element("F"), ""});
  doc.push_back({element("F", "a"), "kept"});
  doc.push_back({element("F", "b"), std::string(70, 'w') + " " + std::string(70, 'w')});
  store(doc);
  ASSERT_EQ(BUFDPR(1), 0);
  EXPECT_EQ(doctest::lastMessage(), 145);
  EXPECT_EQ(OPIdok.h.count, 2 * 818 + 2);
  EXPECT_EQ(line(818), "F" + F3 + "akept" + E);
  ASSERT_EQ(BUFCPR(), 0);
  EXPECT_EQ(OPIdok1.h.count, 2 * 818 + 2);
}

TEST_F(Layout, ACutDisplayWithHiddenNamesEndsWithAnEndMark) {
  // Names hidden: a later subfield's comma takes the place of the end mark
  // of the text before it; when that subfield does not fit, the kept text
  // gets its end mark back.
  structure({{"F", {"a", "b"}}}, 0x0003);
  std::vector<doctest::Stored> doc;
  for (int k = 0; k < 818; ++k) {
    doc.push_back({element("F"), ""});
    doc.push_back({element("F", "a"), "short"});
  }
  doc.push_back({element("F"), ""});
  doc.push_back({element("F", "a"), "kept"});
  // After "kept" at 5 to 8, the comma and blank take 9 and 10, so 70 letters would again end at
  // 81.
  doc.push_back({element("F", "b"), std::string(70, 'w')});
  store(doc);
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(doctest::lastMessage(), 145);
  EXPECT_EQ(OPIdok.h.count, 2 * 818 + 2);
  EXPECT_EQ(line(818), "F" + F3 + " kept" + E);
  EXPECT_EQ(BUFmy, DLBUF);
}

}  // namespace

}  // namespace layout_test
