// The name rules of a mask's display flags and element flags, for the
// display and the edit layout of one document of a fixture database.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/DRUK.h"
#include "console/MENU.h"
#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"

namespace layoutflags_test {

using doctest::DocTest;
using doctest::E;
using doctest::Entries;
using doctest::entries;
using doctest::F3;
using doctest::line;

namespace {

const char* kBase =
    "field 100\n"
    "sub a\n"
    "sub d\n"
    "field 245\n"
    "sub a\n"
    "sub b\n"
    "field 650\n"
    "sub x\n"
    "doc\n"
    "100 $a Kowalski, Jan $d 1950-\n"
    "245 $a Dom|ek ~'ete $b opis\n"
    "650 $x proza\n";

// Element numbers of the fixture's structure.
enum { F100, A100, D100, F245, A245, B245, F650, X650 };

class LayoutFlags : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    ASSERT_EQ(qelfix::build("kat", kBase), "");
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    ASSERT_EQ(CZYTbaz(0, qelfix::built()[0]), 0);
    ASSERT_EQ(OPIdok1.h.count, 8);
  }
  void TearDown() override {
    qelfix::close();
    DocTest::TearDown();
  }
  // The mask's element flags and short names: field 650 and its subfield
  // hidden, 245 and 100/d on lines of their own and 245/b with its name
  // rule reversed (both only under display flag 0x0080).
  void mask(unsigned flags) {
    wsknaz = static_cast<uint16_t>(flags);
    OPInaz.el[F650].flags = 0x02;
    OPInaz.el[X650].flags = 0x02;
    OPInaz.el[F245].flags = 0x01;
    OPInaz.el[D100].flags = 0x01;
    OPInaz.el[B245].flags = 0x04;
    const char* shortNames[8] = {"  ", "na", "dt", "  ", "ty", "o", "  ", "hs"};
    for (int e = 0; e < 8; ++e) {
      OPInaz.el[e].shortName[0] = shortNames[e][0];
      OPInaz.el[e].shortName[1] = shortNames[e][1];
    }
  }
};

struct Case {
  unsigned flags;
  int kind;
  std::vector<std::string> lines;
  Entries entries;
};

const std::string kL100 = "Kowalski, Jan";
const std::string kL245 = "Dom|ek ~'ete";

const Case kCases[] = {
    // No flags: every name in full.
    {0x0000, 0, {"100" + F3 + "a" + kL100 + E + "d1950-" + E, "245" + F3 + "a" + kL245 + E + "bopis" + E},
     {{F100, 0}, {A100, 6}, {D100, 21}, {F245, 80}, {A245, 86}, {B245, 100}}},
    {0x0000, 1,
     {"100" + F3 + "a" + kL100 + E + "d1950-" + E, "245" + F3 + "a" + kL245 + E + "bopis" + E, "650" + F3 + "xproza" + E},
     {{F100, 0}, {A100, 6}, {D100, 21}, {F245, 80}, {A245, 86}, {B245, 100}, {F650, 160}, {X650, 166}}},
    // Later subfield names hidden: a comma and a blank instead.
    {0x0001, 0, {"100" + F3 + "a" + kL100 + ", 1950-" + E, "245" + F3 + "a" + kL245 + ", opis" + E},
     {{F100, 0}, {A100, 6}, {D100, 21}, {F245, 80}, {A245, 86}, {B245, 100}}},
    {0x0001, 1,
     {"100" + F3 + "a" + kL100 + ", 1950-" + E, "245" + F3 + "a" + kL245 + ", opis" + E, "650" + F3 + "xproza" + E},
     {{F100, 0}, {A100, 6}, {D100, 21}, {F245, 80}, {A245, 86}, {B245, 100}, {F650, 160}, {X650, 166}}},
    // First subfield names hidden: a blank instead.
    {0x0002, 0, {"100" + F3 + " " + kL100 + E + "d1950-" + E, "245" + F3 + " " + kL245 + E + "bopis" + E},
     {{F100, 0}, {A100, 6}, {D100, 21}, {F245, 80}, {A245, 86}, {B245, 100}}},
    {0x0002, 1,
     {"100" + F3 + " " + kL100 + E + "d1950-" + E, "245" + F3 + " " + kL245 + E + "bopis" + E, "650" + F3 + " proza" + E},
     {{F100, 0}, {A100, 6}, {D100, 21}, {F245, 80}, {A245, 86}, {B245, 100}, {F650, 160}, {X650, 166}}},
    // Both: the texts of an occurrence joined by commas.
    {0x0003, 0, {"100" + F3 + " " + kL100 + ", 1950-" + E, "245" + F3 + " " + kL245 + ", opis" + E},
     {{F100, 0}, {A100, 6}, {D100, 21}, {F245, 80}, {A245, 86}, {B245, 100}}},
    {0x0003, 1,
     {"100" + F3 + " " + kL100 + ", 1950-" + E, "245" + F3 + " " + kL245 + ", opis" + E, "650" + F3 + " proza" + E},
     {{F100, 0}, {A100, 6}, {D100, 21}, {F245, 80}, {A245, 86}, {B245, 100}, {F650, 160}, {X650, 166}}},
    // A blank after every subfield name.
    {0x0004, 0, {"100" + F3 + "a " + kL100 + E + "d 1950-" + E, "245" + F3 + "a " + kL245 + E + "b opis" + E},
     {{F100, 0}, {A100, 6}, {D100, 22}, {F245, 80}, {A245, 86}, {B245, 101}}},
    {0x0004, 1,
     {"100" + F3 + "a " + kL100 + E + "d 1950-" + E, "245" + F3 + "a " + kL245 + E + "b opis" + E,
      "650" + F3 + "x proza" + E},
     {{F100, 0}, {A100, 6}, {D100, 22}, {F245, 80}, {A245, 86}, {B245, 101}, {F650, 160}, {X650, 166}}},
    // Element flags: 100/d and 245 on lines of their own (245 after an
    // empty line), the name of 245/b reversed to hidden (a blank).
    {0x0080, 0, {"100" + F3 + "a" + kL100 + E, "d1950-" + E, "", "245" + F3 + "a" + kL245 + E + " opis" + E},
     {{F100, 0}, {A100, 6}, {D100, 80}, {F245, 240}, {A245, 246}, {B245, 260}}},
    {0x0080, 1,
     {"100" + F3 + "a" + kL100 + E, "d1950-" + E, "", "245" + F3 + "a" + kL245 + E + " opis" + E,
      "650" + F3 + "xproza" + E},
     {{F100, 0}, {A100, 6}, {D100, 80}, {F245, 240}, {A245, 246}, {B245, 260}, {F650, 320}, {X650, 326}}},
    // With later names hidden: the comma stays at the end of the previous
    // line; 245/b's name is reversed to shown.
    {0x0081, 0, {"100" + F3 + "a" + kL100 + ",", "1950-" + E, "", "245" + F3 + "a" + kL245 + E + "bopis" + E},
     {{F100, 0}, {A100, 6}, {D100, 80}, {F245, 240}, {A245, 246}, {B245, 260}}},
    {0x0081, 1,
     {"100" + F3 + "a" + kL100 + ",", "1950-" + E, "", "245" + F3 + "a" + kL245 + E + "bopis" + E,
      "650" + F3 + "xproza" + E},
     {{F100, 0}, {A100, 6}, {D100, 80}, {F245, 240}, {A245, 246}, {B245, 260}, {F650, 320}, {X650, 326}}},
    // Field names hidden: the field's entry shares its first subfield's
    // position.
    {0x0100, 0, {"a" + kL100 + E + "d1950-" + E, "a" + kL245 + E + "bopis" + E},
     {{F100, 0}, {A100, 0}, {D100, 15}, {F245, 80}, {A245, 80}, {B245, 94}}},
    {0x0100, 1, {"a" + kL100 + E + "d1950-" + E, "a" + kL245 + E + "bopis" + E, "xproza" + E},
     {{F100, 0}, {A100, 0}, {D100, 15}, {F245, 80}, {A245, 80}, {B245, 94}, {F650, 160}, {X650, 160}}},
    // Fields go on on the current line.
    {0x0200, 0, {"100" + F3 + "a" + kL100 + E + "d1950-" + E + "245" + F3 + "a" + kL245 + E + "bopis" + E},
     {{F100, 0}, {A100, 6}, {D100, 21}, {F245, 28}, {A245, 34}, {B245, 48}}},
    {0x0200, 1,
     {"100" + F3 + "a" + kL100 + E + "d1950-" + E + "245" + F3 + "a" + kL245 + E + "bopis" + E + "650" + F3 + "xproza" + E},
     {{F100, 0}, {A100, 6}, {D100, 21}, {F245, 28}, {A245, 34}, {B245, 48}, {F650, 54}, {X650, 60}}},
    {0x0300, 0, {"a" + kL100 + E + "d1950-" + E + "a" + kL245 + E + "bopis" + E},
     {{F100, 0}, {A100, 0}, {D100, 15}, {F245, 22}, {A245, 22}, {B245, 36}}},
    {0x0300, 1, {"a" + kL100 + E + "d1950-" + E + "a" + kL245 + E + "bopis" + E + "xproza" + E},
     {{F100, 0}, {A100, 0}, {D100, 15}, {F245, 22}, {A245, 22}, {B245, 36}, {F650, 42}, {X650, 42}}},
    // Short names (a NUL byte of a short name is skipped); field names stay
    // in full; no blank after a short name.
    {0x2000, 0, {"100" + F3 + "na" + kL100 + E + "dt1950-" + E, "245" + F3 + "ty" + kL245 + E + "oopis" + E},
     {{F100, 0}, {A100, 6}, {D100, 22}, {F245, 80}, {A245, 86}, {B245, 101}}},
    {0x2004, 1,
     {"100" + F3 + "na" + kL100 + E + "dt1950-" + E, "245" + F3 + "ty" + kL245 + E + "oopis" + E,
      "650" + F3 + "hsproza" + E},
     {{F100, 0}, {A100, 6}, {D100, 22}, {F245, 80}, {A245, 86}, {B245, 101}, {F650, 160}, {X650, 166}}},
    // Separators not shown.
    {0x0800, 0, {"100" + F3 + "a" + kL100 + E + "d1950-" + E, "245" + F3 + "aDomek ~'ete" + E + "bopis" + E},
     {{F100, 0}, {A100, 6}, {D100, 21}, {F245, 80}, {A245, 86}, {B245, 99}}},
    {0x0800, 1,
     {"100" + F3 + "a" + kL100 + E + "d1950-" + E, "245" + F3 + "aDomek ~'ete" + E + "bopis" + E,
      "650" + F3 + "xproza" + E},
     {{F100, 0}, {A100, 6}, {D100, 21}, {F245, 80}, {A245, 86}, {B245, 99}, {F650, 160}, {X650, 166}}},
    // Text escapes shown as their letters.
    {0x1000, 0, {"100" + F3 + "a" + kL100 + E + "d1950-" + E, "245" + F3 + "aDom|ek \x82te" + E + "bopis" + E},
     {{F100, 0}, {A100, 6}, {D100, 21}, {F245, 80}, {A245, 86}, {B245, 98}}},
    {0x1000, 1,
     {"100" + F3 + "a" + kL100 + E + "d1950-" + E, "245" + F3 + "aDom|ek \x82te" + E + "bopis" + E,
      "650" + F3 + "xproza" + E},
     {{F100, 0}, {A100, 6}, {D100, 21}, {F245, 80}, {A245, 86}, {B245, 98}, {F650, 160}, {X650, 166}}},
};

TEST_F(LayoutFlags, NamesAndPlacesUnderEveryFlag) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags << " kind " << c.kind);
    mask(c.flags);
    ASSERT_EQ(BUFDPR(c.kind), 0);
    EXPECT_EQ(doctest::lastMessage(), 0);
    for (size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(line(static_cast<int>(k)), c.lines[k]) << "line " << k;
    EXPECT_EQ(BUFmy, 80 * static_cast<int>(c.lines.size()));
    EXPECT_EQ(entries(), c.entries);
  }
}

TEST_F(LayoutFlags, EscapeLettersAreMarkedForTheKeyboardCodePage) {
  mask(0x1000);
  ASSERT_EQ(BUFDPR(0), 0);
  ASSERT_NE(BUFOR3, nullptr);
  for (int p = 80; p < 160; ++p) EXPECT_EQ(BUFOR3[p], p == 94 ? 1 : 0) << p;
  // Laid out again without the flag, the codes are cleared.
  mask(0);
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(BUFOR3[94], 0);
}

TEST_F(LayoutFlags, EveryNameInFullPacksBackToTheStoredDocument) {
  // Flags that keep every name in full leave a layout that packs back.
  const std::string stored(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
  const int count = OPIdok1.h.count;
  for (unsigned flags : {0x0000u, 0x0004u, 0x0200u}) {
    SCOPED_TRACE(flags);
    ASSERT_EQ(CZYTbaz(0, qelfix::built()[0]), 0);
    mask(flags);
    ASSERT_EQ(BUFDPR(1), 0);
    ASSERT_EQ(BUFCPR(), 0);
    EXPECT_EQ(OPIdok1.h.count, count);
    const std::string texts = "Kowalski, Jan" + E + "1950-" + E + "Dom|ek ~'ete" + E + "opis" + E + "proza" + E;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(BUFOR1), texts.size()), texts);
    EXPECT_EQ(stored.substr(0, texts.size()), texts);
  }
}

}  // namespace

}  // namespace layoutflags_test
