// QEL end to end: index browsing from the main menu (F7): the index
// chooser with a typed start, searching and marking from an index, the
// duplicate index and the export of its groups, and the synonym and
// reference look-ups in an authority database in an auxiliary slot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/harness.h"

namespace pin_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kHelp = "$Hqel1\r\nHELP operatora\r\n";

// The catalogue: authors, titles and the duplicate index "ss" fed by 035
// (documents 1 and 3 are duplicates of each other).
const char* const kCatalogue =
    "index AU autor 30\n"
    "index TY tytul 40\n"
    "index ss dublety 20\n"
    "field 035\n"
    "sub a index ss\n"
    "field 100\n"
    "sub a index AU\n"
    "field 245\n"
    "sub a index TY\n"
    "sub b\n"
    "field 650\n"
    "sub a\n"
    "doc\n"
    "035 $a A1\n"
    "100 $a Mickiewicz Adam\n"
    "245 $a Pan Tadeusz\n"
    "650 $a Poezja 100%\n"
    "doc\n"
    "035 $a B2\n"
    "100 $a Nowak Ewa\n"
    "245 $a abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi "
    "abcdefghi\n"
    "doc\n"
    "035 $a A1\n"
    "100 $a Mickiewicz Adam\n"
    "245 $a Pan Tadeusz $b czyli ostatni zajazd\n"
    "650 $a Epopeja\n";

// A document whose 650 text lies past offset 4095 of its record.
const std::string kLongTitle(5000, 'x');
std::string catalogueText() { return std::string(kCatalogue) + "doc\n035 $a C3\n245 $a " + kLongTitle + "\n650 $a Koniec\n"; }

// Builds a fixture database in the sandbox (the builder works on names
// relative to the current directory).
void build(const Sandbox& box, const std::string& name, const char* text) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(box.dir().c_str()), 0);
  const std::string err = qelfix::build(name, text);
  ASSERT_EQ(chdir(old), 0);
  ASSERT_EQ(err, "");
}

void catalogue(const Sandbox& box, const std::string& entry = "Katalog T kat") {
  box.write("bazospis", "SYS\n" + entry + "\n");
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  build(box, "kat", catalogueText().c_str());
}

// A text as keys: every character one key, blanks spelled out.
std::string text(const std::string& utf8) {
  std::string k;
  for (char c : utf8) k += c == ' ' ? std::string(" \\SPAC ") : std::string(1, c);
  return k;
}

// The authority database: Nowak Ewa is the preferred heading of Zięba Ewa
// and refers to Mickiewicz Adam (500 $a); Mickiewicz Adam has no
// references.  Elements: 0 100, 1 100/a, 2 400, 3 400/a, 4 500, 5 500/a.
const char* const kAuthority =
    "index HA haslo 30\n"
    "field 100\n"
    "sub a index HA\n"
    "field 400\n"
    "sub a index HA\n"
    "field 500\n"
    "sub a\n"
    "doc\n"
    "100 $a Nowak Ewa\n"
    "400 $a Zieba Ewa\n"
    "500 $a Mickiewicz Adam\n"
    "doc\n"
    "100 $a Mickiewicz Adam\n";

// The catalogue with the authority database in the first auxiliary slot:
// its index autor tied to the authority index (S=), and 500 $a a
// reference for both look-ups labelled "zw" (S1).
void withAuthority(const Sandbox& box) {
  catalogue(box, "Katalog T {S=1:1:1,S1=3zw5} kat wzo");
  build(box, "wzo", kAuthority);
}

// The keys that leave the chooser, the main menu and the database list.
const char* const kLeave = " \\F0 \\F0 \\F0 \\F0";

// The chooser's preview starts from the typed key; Enter browses the
// index from there, Enter on an entry searches its documents, and Ins
// marks them: leaving the database then asks about the unsaved list.
TEST(QelIndexes, TypedStartBrowseSearchAndMark) {
  struct Case {
    const char* what;
    std::string keys;
    std::vector<std::string> shown;
    std::vector<std::string> absent;
  };
  const std::string start = "\\ENTE \\F7 A \\ESC " + text("Now") + " \\ENTE";
  const std::vector<Case> cases = {
      {"the chooser", "\\ENTE \\F7", {"Wybierz indeks", " autor", " tytul", " dublety", "MICKIEWICZ ADAM"}, {}},
      {"a typed start in the preview", start, {"NOWAK EWA"}, {"MICKIEWICZ ADAM"}},
      {"the browse from it", start + " \\ENTE", {"PRZEGL. INDEKSU", "Indeks:   autor", "NOWAK EWA"},
       {"MICKIEWICZ ADAM"}},
      {"the search of the highlighted entry", start + " \\ENTE \\ENTE", {"WYSZUKIWANIE", "aNowak Ewa"}, {}},
      {"marked with Ins", start + " \\ENTE \\INS" + kLeave, {"Nie zapisałeś listy"}, {}},
      {"nothing marked", start + " \\ENTE" + kLeave, {}, {"Nie zapisałeś listy"}},
  };
  for (const Case& c : cases) {
    Sandbox box;
    catalogue(box);
    RunResult r = box.run("QEL", {"bazospis"}, c.keys);
    for (const std::string& t : c.shown) EXPECT_TRUE(r.screen_contains(t)) << c.what << ": " << t << "\n" << r.screen_text();
    for (const std::string& t : c.absent) EXPECT_FALSE(r.screen_contains(t)) << c.what << ": " << t << "\n" << r.screen_text();
  }
}

// "#" in the chooser browses the duplicate index; "#" there exports every
// group as one merged record.
TEST(QelIndexes, DuplicateGroupsExported) {
  Sandbox box;
  catalogue(box);
  RunResult r = box.run("QEL", {"bazospis"}, std::string("\\ENTE \\F7 # # dupl.txt \\ENTE T") + kLeave);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_TRUE(box.exists("dupl.txt"));
  const std::string want =
      "\r\n\r\nXXX  %x1"
      "\r\n035  %aA1"                 // the same in both documents: once
      "\r\n100  %aMickiewicz Adam"
      "\r\n245  %aPan Tadeusz"        // equal first characters keep their order
      "\r\n245  %aPan Tadeusz %bczyli ostatni zajazd"
      "\r\n650  %aEpopeja"            // sorted
      "\r\n650  %aPoezja 100~R"       // "%" written as "~R"
      "\r\n\r\nXXX  %x2"
      "\r\n035  %aB2"
      "\r\n100  %aNowak Ewa"
      "\r\n245  %aabcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi "
      "\r\n     abcdefghi abcdefghi abcdefghi abcdefghi"
      "\r\n\r\nXXX  %x3"
      "\r\n035  %aC3"
      "\r\n245  %a" + kLongTitle +  // one word: never continued
      "\r\n650  %aKoniec"            // a text far into its record
      "\r\n";
  EXPECT_TRUE(box.read("dupl.txt") == want) << box.read("dupl.txt").substr(0, 600);
}

// Ctrl+F11 browses the synonym index from the highlighted entry; a see-from
// heading chosen there lands the browse on its preferred heading.  Alt+F3
// does the same with the typed key.
TEST(QelIndexes, SynonymLandsOnThePreferredHeading) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"through the synonym index", "\\ENTE \\F7 \\ENTE \\<C-F11> \\STD \\STD \\ENTE"},
      {"the typed key", "\\ENTE \\F7 \\ENTE " + text("Zieba Ewa") + " \\ENTE \\ESC \\FA3"},
      // Not in the synonym index: the next heading there, after a word.
      {"a key missing there", "\\ENTE \\F7 \\ENTE " + text("Zieb") + " \\ENTE \\ESC \\FA3 x"},
  };
  for (const auto& [what, keys] : cases) {
    Sandbox box;
    withAuthority(box);
    RunResult r = box.run("QEL", {"bazospis"}, keys);
    EXPECT_EQ(r.row(0).rfind("NOWAK EWA", 0), 0u) << what << "\n" << r.screen_text();
    EXPECT_FALSE(r.screen_contains("MICKIEWICZ ADAM")) << what << "\n" << r.screen_text();
  }
}

TEST(QelIndexes, SynonymMissingIsSaid) {
  Sandbox box;
  withAuthority(box);
  RunResult r = box.run("QEL", {"bazospis"}, "\\ENTE \\F7 \\ENTE " + text("Zieb") + " \\ENTE \\ESC \\FA3");
  EXPECT_TRUE(r.screen_contains("W indeksie synonimów brak tego hasła, biorę następne:")) << r.screen_text();
  EXPECT_EQ(r.row(10).substr(24), "ZIEBA EWA") << r.screen_text();
}

// With the authority index merged into the browse (I=F), Enter on a
// heading of the authority index alone follows its document's only
// reference at once.
TEST(QelIndexes, EnterOnAnAuthorityHeadingFollowsItsOnlyReference) {
  Sandbox box;
  catalogue(box, "Katalog T {S=1:1:1,S1=3zw5,I=F} kat wzo");
  build(box, "wzo", kAuthority);
  RunResult before = box.run("QEL", {"bazospis"}, "\\ENTE \\F7 \\ENTE \\STD \\STD");
  EXPECT_EQ(before.row(2).rfind("ZIEBA EWA ===>", 0), 0u) << before.screen_text();
  Sandbox box2;
  catalogue(box2, "Katalog T {S=1:1:1,S1=3zw5,I=F} kat wzo");
  build(box2, "wzo", kAuthority);
  RunResult r = box2.run("QEL", {"bazospis"}, "\\ENTE \\F7 \\ENTE \\STD \\STD \\ENTE");
  EXPECT_FALSE(r.screen_contains("wybierz odsyłacz")) << r.screen_text();
  EXPECT_EQ(r.row(0).rfind("MICKIEWICZ ADAM", 0), 0u) << r.screen_text();
}

// "?" lists the references of the highlighted heading's authority
// document; Enter on one lands the browse there.
TEST(QelIndexes, ReferencesListedAndFollowed) {
  struct Case {
    const char* what;
    std::string keys;
    std::string shown;
    int row0;  // -1: any first row
    std::string first;
  };
  const std::vector<Case> cases = {
      {"a reference", "\\ENTE \\F7 \\ENTE \\STD ?", "zw: Mickiewicz Adam", -1, ""},
      {"none", "\\ENTE \\F7 \\ENTE ?", "Odsyłaczy brak", -1, ""},
      {"followed", "\\ENTE \\F7 \\ENTE \\STD ? \\ENTE", "PRZEGL. INDEKSU", 0, "MICKIEWICZ ADAM"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    withAuthority(box);
    RunResult r = box.run("QEL", {"bazospis"}, c.keys);
    EXPECT_TRUE(r.screen_contains(c.shown)) << c.what << "\n" << r.screen_text();
    if (c.row0 >= 0) {
      EXPECT_EQ(r.row(c.row0).rfind(c.first, 0), 0u) << c.what << "\n" << r.screen_text();
    }
  }
  // Without a reference the list's single line has no label.
  Sandbox box;
  withAuthority(box);
  RunResult r = box.run("QEL", {"bazospis"}, "\\ENTE \\F7 \\ENTE ?");
  EXPECT_FALSE(r.screen_contains("zw: Odsyłaczy brak")) << r.screen_text();
}

// Criteria taken from index entries: F5 adds a key (Alt+F7 switches AND
// and OR), Shift+F5 the bounds of a range; F6 searches; Alt+F10 hands the
// criteria over to the criteria editor of the main menu.
TEST(QelIndexes, CriteriaFromEntries) {
  struct Case {
    const char* what;
    std::string keys;
    std::vector<std::string> shown;
  };
  const std::string browse = "\\ENTE \\F7 \\ENTE";
  const std::vector<Case> cases = {
      {"either author", browse + " \\F5 \\STD \\F5 \\FA7 \\F6", {"Znaleziono      3 dokumentów"}},
      {"both authors", browse + " \\F5 \\STD \\F5 \\F6", {"Znaleziono      0 dokumentów"}},
      {"a range of titles", "\\ENTE \\F7 \\TBL \\ENTE \\FS5 \\STD \\FS5 \\F6", {"dokument      6", "aNowak Ewa"}},
      {"handed to the criteria editor", browse + " \\F5 \\<A-F10> \\F0",
       {"USTAW KRYTERIUM", "autor                       =  MICKIEWICZ ADAM"}},
  };
  for (const Case& c : cases) {
    Sandbox box;
    catalogue(box);
    RunResult r = box.run("QEL", {"bazospis"}, c.keys);
    for (const std::string& t : c.shown) EXPECT_TRUE(r.screen_contains(t)) << c.what << ": " << t << "\n" << r.screen_text();
  }
}

// Shift+F2 in the editor: the chooser, then the copy browse; Enter takes
// the highlighted entry's document into the one being entered.
TEST(QelIndexes, CopyFromAnIndexIntoTheEditor) {
  Sandbox box;
  catalogue(box);
  RunResult r = box.run("QEL", {"bazospis"}, "\\ENTE \\F2 \\FS2 \\ENTE \\ENTE T");
  EXPECT_TRUE(r.screen_contains("WPROWADZANIE")) << r.screen_text();
  EXPECT_EQ(r.row(1), "100   aMickiewicz Adam") << r.screen_text();
  EXPECT_EQ(r.row(2), "245   aPan Tadeusz") << r.screen_text();
}

// F2 in the editor browses the indexes for a copy: its bar names the index
// from the first draw, and each F2/F3 step names the next one.
TEST(QelIndexes, TheCopyBrowseNamesItsIndexFromTheStart) {
  struct Case {
    const char* what;
    std::string keys;
    const char* index;
  };
  const Case cases[] = {
      {"the first draw", "\\ENTE \\F2 \\F2", "Indeks:   autor"},
      {"after F3", "\\ENTE \\F2 \\F2 \\F3", "Indeks:   tytul"},
      {"after F3 and F2", "\\ENTE \\F2 \\F2 \\F3 \\F2", "Indeks:   autor"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    catalogue(box);
    const RunResult r = box.run("QEL", {"bazospis"}, c.keys);
    EXPECT_TRUE(r.screen_contains("PRZEGL. INDEKSU")) << c.what << "\n" << r.screen_text();
    EXPECT_EQ(r.row(21).rfind(std::string(" ") + c.index, 0), 0u) << c.what << "\n" << r.screen_text();
  }
}

// Keys of the chooser and of the browses, each on a fresh catalogue.
TEST(QelIndexes, ChooserAndBrowseKeys) {
  struct Case {
    const char* what;
    const char* entry;
    std::string keys;
    std::vector<std::string> shown;
    std::vector<std::string> absent;
  };
  const char* const plain = "Katalog T kat";
  const std::vector<Case> cases = {
      {"option O: the current index without the chooser", "Katalog T {I=O} kat", "\\ENTE \\F7",
       {"PRZEGL. INDEKSU", "MICKIEWICZ ADAM"}, {"Wybierz indeks"}},
      {"option O: back to the main menu", "Katalog T {I=O} kat", "\\ENTE \\F7 \\F0", {"SZUKANIE wg kryterium"},
       {"Wybierz indeks"}},
      {"a letter takes the index of that name", plain, "\\ENTE \\F7 T \\ENTE", {"Indeks:   tytul"}, {}},
      {"a letter no name begins with", plain, "\\ENTE \\F7 Q \\ENTE", {"Indeks:   autor"}, {}},
      {"the key count of an index", plain, "\\ENTE \\F7 T \\<A-F1>", {"Indeks zawiera        4 rekordów"}, {}},
      {"occurrence limits", plain, "\\ENTE \\F7 \\ENTE \\FA6 2 \\ENTE \\ENTE", {"MICKIEWICZ ADAM"}, {"NOWAK EWA"}},
      {"a duplicate group browsed", plain, "\\ENTE \\F7 # \\ENTE", {"dokument      5   (1/2)", "aMickiewicz Adam"},
       {}},
      {"every duplicate marked", plain, "\\ENTE \\F7 # \\INS \\F0 \\F0 \\F0", {"Nie zapisałeś listy"}, {}},
      {"the special operations", plain, "\\ENTE \\F7 \\ENTE \\FC6",
       {"OPERACJE TYLKO DLA DOŚWIADCZONYCH UŻYTKOWNIKÓW !", "c:  koniec (F10)"}, {}},
  };
  for (const Case& c : cases) {
    Sandbox box;
    catalogue(box, c.entry);
    RunResult r = box.run("QEL", {"bazospis"}, c.keys);
    for (const std::string& t : c.shown) EXPECT_TRUE(r.screen_contains(t)) << c.what << ": " << t << "\n" << r.screen_text();
    for (const std::string& t : c.absent) EXPECT_FALSE(r.screen_contains(t)) << c.what << ": " << t << "\n" << r.screen_text();
  }
}

// A catalogue of n indexes named i01, i02, ...; the first holds JEDEN.
std::string manyIndexes(int n) {
  const std::string symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string t;
  for (int k = 0; k < n; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "i%02d", k + 1);
    t += "index Q" + symbols.substr(k, 1) + " " + name + " 10\n";
  }
  return t + "field 100\nsub a index QA\ndoc\n100 $a Jeden\n";
}

// 16 names a column; up to 32 offered indexes the preview shows beside
// them, with more it does not.
TEST(QelIndexes, ChooserColumns) {
  struct Case {
    int indexes;
    std::string row2;  // the first row of names
    bool preview;
  };
  const std::vector<Case> cases = {
      // The arrow at column 15 of one column, at column 13 of each of two.
      {16, " i01" + std::string(11, ' ') + "\xE2\x97\x84", true},
      {17, " i01" + std::string(9, ' ') + "\xE2\x97\x84\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90" + std::string(3, ' ') + "i17", true},
      {33, " i01" + std::string(9, ' ') + "\xE2\x97\x84\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90" + std::string(3, ' ') + "i17" + std::string(17, ' ') + "i33",
       false},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("bazospis", "SYS\nKatalog T kat\n");
    box.write("qelv.hlp", kHelp);
    box.mkdir("TMP");
    build(box, "kat", manyIndexes(c.indexes).c_str());
    RunResult r = box.run("QEL", {"bazospis"}, "\\ENTE \\F7");
    EXPECT_EQ(r.row(2).rfind(c.row2, 0), 0u) << c.indexes << "\n" << r.screen_text();
    EXPECT_EQ(r.screen_contains("JEDEN"), c.preview) << c.indexes << "\n" << r.screen_text();
  }
}

}  // namespace

}  // namespace pin_e2e_test
