// Copying from an index in the editor, end to end: F2, Ctrl+F2 and
// Shift+F2 browse the real index browser through the program's hooks
// (edprobe's edbrowse.cpp), the keys move in it and choose a key, and the
// chosen document is merged into the edited one by the copy mode.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "edrun.h"

namespace index_copy_e2e_test {

namespace {

using namespace edrun;

// The browser on index TY after F3 (the next index); "d z Enter" positions
// it at DZIADY, the next Enter chooses the highlighted key.
const std::string kToDziady = "\\F2 \\F3 d z \\ENTE \\ENTE ";

const Lines kDoc1WithDziadyField = {"100", " $a Mickiewicz, Adam", "245", " $a Pan Tadeusz",
                                    " $b czyli ostatni zajazd na Litwie", "245", " $a Dziady"};
const Lines kDoc1WithDziadySubfield = {"100", " $a Mickiewicz, Adam", "245", " $a Pan Tadeusz", " $a Dziady",
                                       " $b czyli ostatni zajazd na Litwie"};

struct CopyCase {
  const char* name;
  int doc;
  std::string keys;  // ending with F8 in the editor
  std::vector<std::string> options;
  Lines packed;
  std::vector<std::pair<int, std::string>> rows;  // rows of the editor's screen afterwards
};

class IndexCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(IndexCopy, MergesTheChosenDocument) {
  const CopyCase& c = GetParam();
  Edit e = edit(c.doc, c.keys, c.options);
  ASSERT_EQ(e.code, 0) << e.run.out << e.run.screen_text();
  EXPECT_EQ(e.exit, 66);
  EXPECT_EQ(e.packed, c.packed) << e.run.screen_text();
  for (const auto& [row, text] : c.rows) EXPECT_EQ(e.run.row(row), text) << "row " << row;
}

std::string copyName(const ::testing::TestParamInfo<CopyCase>& i) { return i.param.name; }

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Modes, IndexCopy,
    ::testing::Values(
        // D: the first key of AU (the index shown first) is MICKIEWICZ,
        // ADAM; its document goes in whole after the current field.
        CopyCase{"Document", 2, "\\F2 \\ENTE \\F8", {"copy=0", "ask=0"},
                 {"245", " $a Dziady", "100", " $a Mickiewicz, Adam", "245", " $a Pan Tadeusz",
                  " $b czyli ostatni zajazd na Litwie"},
                 {{0, "245   aDziady"}, {1, "100   aMickiewicz, Adam"}}},
        // P: two lines down in TY (ALA, DWA, DZIADY): document 2's field
        // 245 after the current field.
        CopyCase{"Field", 1, "\\STD \\F2 \\F3 \\STD \\STD \\ENTE \\F8", {"copy=1", "ask=0"}, kDoc1WithDziadyField,
                 {{2, "245   aDziady"}}},
        // Q: the typed prefix positions the window; the subfield 245 $a of
        // document 2 after the current subfield.
        CopyCase{"Subfield", 1, "\\STD " + kToDziady + "\\F8", {"copy=2", "ask=0"}, kDoc1WithDziadySubfield, {}},
        // 1: of document 4's two 245 $a (Raz, Dwa) the one whose key was
        // chosen (DWA) is typed at the cursor.
        CopyCase{"Value", 1, "\\STD \\F2 \\F3 \\STD \\ENTE \\F8", {"copy=3", "ask=0"},
                 {"100", " $a Mickiewicz, Adam", "245", " $a DwaPan Tadeusz", " $b czyli ostatni zajazd na Litwie"},
                 {{1, "245   aDwaPan Tadeusz bczyli ostatni zajazd na Litwie"}}},
        // X: the text of the slot's K= element (245 $b) of the document of
        // PAN TADEUSZ.
        CopyCase{"Text", 1, "\\STD \\F2 \\F3 p \\ENTE \\ENTE \\F8", {"copy=4", "ask=0", "k=0:245/b"},
                 {"100", " $a Mickiewicz, Adam", "245", " $a czyli ostatni zajazd na LitwiePan Tadeusz",
                  " $b czyli ostatni zajazd na Litwie"},
                 {}},
        // F8 in the browser steps the copy mode: P to Q.
        CopyCase{"ModeSteppedInTheBrowser", 1, "\\STD \\F2 \\F3 d z \\ENTE \\F8 \\ENTE \\F8", {"copy=1", "ask=0"},
                 kDoc1WithDziadySubfield, {}},
        // The copy box: T keeps the mode, a letter chooses another.
        CopyCase{"BoxKeepsTheMode", 1, "\\STD " + kToDziady + "T \\F8", {"copy=1"}, kDoc1WithDziadyField, {}},
        CopyCase{"BoxChoosesAnotherMode", 1, "\\STD " + kToDziady + "Q \\F8", {"copy=1"}, kDoc1WithDziadySubfield,
                 {}},
        // The index's preset copy mode (m: mode m - 1) overrides the mode
        // in force; preset 5 (text) counts only where K= allows a text.
        CopyCase{"PresetModeOfTheIndex", 1, "\\STD " + kToDziady + "\\F8", {"copy=0", "ask=0", "preset=1:2"},
                 kDoc1WithDziadyField, {}},
        CopyCase{"PresetText", 1, "\\STD \\F2 \\F3 p \\ENTE \\ENTE \\F8",
                 {"copy=0", "ask=0", "preset=1:5", "k=0:245/b"},
                 {"100", " $a Mickiewicz, Adam", "245", " $a czyli ostatni zajazd na LitwiePan Tadeusz",
                  " $b czyli ostatni zajazd na Litwie"},
                 {}},
        CopyCase{"PresetTextWithoutKIsNone", 1, "\\STD \\F2 \\F3 p \\ENTE \\ENTE \\F8",
                 {"copy=0", "ask=0", "preset=1:5"},
                 {"100", " $a Mickiewicz, Adam", "245", " $a Pan Tadeusz", " $b czyli ostatni zajazd na Litwie", "100",
                  " $a Mickiewicz, Adam", "245", " $a Pan Tadeusz", " $b czyli ostatni zajazd na Litwie"},
                 {}},
        // With confirmation the key's documents are shown one by one: F5
        // goes on to document 6, F6 takes it.
        CopyCase{"ConfirmedSecondDocument", 1, "\\STD " + kToDziady + "\\F5 \\F6 \\F8", {"copy=1", "ask=0", "confirm=1"},
                 {"100", " $a Mickiewicz, Adam", "245", " $a Pan Tadeusz", " $b czyli ostatni zajazd na Litwie", "245",
                  " $a Dziady", " $b III"},
                 {{2, "245   aDziady bIII"}}},
        // Ins marks a byte of the shown text, Ins on another ends the
        // stretch: that text is typed at the cursor.
        CopyCase{"TextMarkedInTheShownDocument", 2, kToDziady + "\\INS \\STP \\INS \\F8",
                 {"copy=1", "ask=0", "confirm=1"}, {"245", " $a DziDziady"}, {{0, "245   aDziDziady"}}},
        // Into an empty field the empty field gives way; list option J=N
        // keeps it.
        CopyCase{"IntoAnEmptyField", 0, "\\F2 \\ENTE \\F8", {"copy=1", "ask=0"}, {"100", " $a Mickiewicz, Adam"},
                 {{0, "100   aMickiewicz, Adam"}, {1, ""}}},
        CopyCase{"EmptyFieldKept", 0, "\\F2 \\ENTE x \\F8", {"copy=1", "ask=0", "j=4"},
                 {"100", " $a x", "100", " $a Mickiewicz, Adam"}, {}},
        // Shift+F2: the index browsing mode on the whole screen; the
        // second key of AU (ZIELONY) is document 7.
        CopyCase{"BrowsingMode", 1, "\\FS2 \\STD \\ENTE \\F8", {"copy=2", "ask=0"},
                 {"100", " $a Mickiewicz, Adam", " $a Zielony", "245", " $a Pan Tadeusz",
                  " $b czyli ostatni zajazd na Litwie"},
                 {}}),
    copyName);

// An authority database of another structure (700 $a) in slot 2, its index
// NA reached with F2 in the browser (the previous index, round from the
// first).  HW= rows {slot, first there, first here, count}: a count of 0
// maps the field 700 (0) onto 245 (3); 700 $a (1) goes to 245 $c (6) or
// 245 $a (4).
INSTANTIATE_TEST_SUITE_P(
    Mapped, IndexCopy,
    ::testing::Values(
        CopyCase{"FieldThroughRows", 1, "\\STD \\F2 \\F2 \\ENTE \\F8",
                 {"aux=aux.fix:1", "hw=2:0:3:0", "hw=2:1:6:1", "copy=1", "ask=0"},
                 {"100", " $a Mickiewicz, Adam", "245", " $a Pan Tadeusz", " $b czyli ostatni zajazd na Litwie", "245",
                  " $c Kowalski, Jan"},
                 {{2, "245   cKowalski, Jan"}}},
        CopyCase{"SubfieldThroughRows", 1, "\\STD \\F2 \\F2 \\ENTE \\F8",
                 {"aux=aux.fix:1", "hw=2:0:3:0", "hw=2:1:4:1", "copy=2", "ask=0"},
                 {"100", " $a Mickiewicz, Adam", "245", " $a Pan Tadeusz", " $a Kowalski, Jan",
                  " $b czyli ostatni zajazd na Litwie"},
                 {}},
        // One row over both elements, 700 and its $a onto 100 and $a.
        CopyCase{"FieldThroughOneRange", 1, "\\F2 \\F2 \\ENTE \\F8",
                 {"aux=aux.fix:1", "hw=2:0:0:2", "copy=1", "ask=0"},
                 {"100", " $a Mickiewicz, Adam", "100", " $a Kowalski, Jan", "245", " $a Pan Tadeusz",
                  " $b czyli ostatni zajazd na Litwie"},
                 {{1, "100   aKowalski, Jan"}}}),
    copyName);

// ------------------------------------------------------- the browser

TEST(IndexCopyBrowser, WindowShowsTheKeysWithTheHighlightedLine) {
  Edit e = edit(1, "\\STD \\F2 \\F3 \\STD \\STD");
  ASSERT_EQ(e.code, kKeysUsedUp);
  // The frame over rows 2-18 against column 79, the index name on its top.
  EXPECT_TRUE(startsWith(e.run.row(2), "         ╔═══")) << e.run.screen_text();
  EXPECT_NE(e.run.row(2).find("═tytul═════╗"), std::string::npos);
  const std::string keys[] = {"ALA", "DWA", "DZIADY", "PAN TADEUSZ", "RAZ"};
  const std::string counts[] = {"1", "1", "2", "1", "1"};
  for (int k = 0; k < 5; ++k) {
    const std::string row = e.run.row(3 + k);
    EXPECT_TRUE(startsWith(row, "         ║" + keys[k] + " ")) << row;
    const std::string end = counts[k] + "   ║";
    EXPECT_EQ(row.substr(row.size() - end.size()), end) << row;
  }
  EXPECT_TRUE(startsWith(e.run.row(8), "         ║   "));
  // DZIADY, two lines down, is highlighted.
  EXPECT_NE(e.run.attr(5, 10), e.run.attr(4, 10));
  EXPECT_EQ(e.run.attr(3, 10), e.run.attr(4, 10));
  EXPECT_TRUE(startsWith(e.run.row(21), " Indeks:  tytul"));
}

// With the authority database in slot 2 the ordered indexes are AU
// (autor), TY (tytul) and the authority's NA, named autor too.
TEST(IndexCopyBrowser, KeysOfTheBrowserStepBetweenIndexes) {
  struct {
    const char* name;
    std::string keys;
    const char* title;     // the index name on the frame
    const char* firstKey;  // the window's first line
  } cases[] = {
      {"F3Next", "\\F3", "tytul", "ALA"},
      {"F2PreviousRoundFromTheFirst", "\\F2", "autor", "KOWALSKI, JAN"},
      {"F3RoundFromTheLast", "\\F2 \\F3", "autor", "MICKIEWICZ, ADAM"},
      // Shift+F3 and a number n: n + 1 steps on.
      {"ShiftF3ByCount", "\\<S-F3> 1 \\ENTE", "autor", "KOWALSKI, JAN"},
      {"ShiftF2ByCount", "\\<S-F2> 0 \\ENTE", "autor", "KOWALSKI, JAN"},
      // Ctrl+F3 / Ctrl+F2: on to the next index of the same name.
      {"CtrlF3ByName", "\\<C-F3>", "autor", "KOWALSKI, JAN"},
      {"CtrlF3ByNameTwice", "\\<C-F3> \\<C-F3>", "autor", "MICKIEWICZ, ADAM"},
      {"CtrlF2ByNameBack", "\\<C-F2>", "autor", "KOWALSKI, JAN"},
      // TY has no namesake: Ctrl+F3 comes round to it again.
      {"CtrlF3WithoutNamesake", "\\F3 \\<C-F3>", "tytul", "ALA"},
  };
  for (const auto& c : cases) {
    Edit e = edit(1, "\\F2 " + c.keys, {"aux=aux.fix:1"});
    ASSERT_EQ(e.code, kKeysUsedUp) << c.name;
    EXPECT_NE(e.run.row(2).find(std::string("═") + c.title + "═════╗"), std::string::npos)
        << c.name << "\n" << e.run.screen_text();
    EXPECT_NE(e.run.row(3).find(std::string("║") + c.firstKey + " "), std::string::npos) << c.name;
  }
}

// List option E=: the index browsed from an element; with I=EE its number
// runs over the indexes of all databases.
TEST(IndexCopyBrowser, PresetIndexOfTheElement) {
  struct {
    const char* name;
    std::vector<std::string> options;
    const char* firstKey;
  } cases[] = {
      {"ListPosition", {"inn=245/a:1"}, "ALA"},
      {"FieldPreset", {"inn=245/:1"}, "ALA"},
      {"OtherElementOnly", {"inn=650/a:1"}, "MICKIEWICZ, ADAM"},
      {"RunningNumberInTheMainDatabase", {"inn=245/a:2", "i=400"}, "ALA"},
      // Number 3: past the main database's two, the authority's first
      // (slot 1, with no database, offers none).
      {"RunningNumberIntoTheAuthority", {"inn=245/a:3", "i=400"}, "KOWALSKI, JAN"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> options = c.options;
    options.push_back("aux=aux.fix:1");
    Edit e = edit(1, "\\STD \\F2", options);
    ASSERT_EQ(e.code, kKeysUsedUp) << c.name;
    EXPECT_NE(e.run.row(3).find(std::string("║") + c.firstKey + " "), std::string::npos)
        << c.name << "\n" << e.run.screen_text();
  }
}

TEST(IndexCopyBrowser, ModeChosenInTheBoxLastsOneCopy) {
  Edit e = edit(1, "\\STD " + kToDziady + "Q " + kToDziady, {"copy=1"});
  ASSERT_EQ(e.code, kKeysUsedUp);
  EXPECT_TRUE(e.run.screen_contains("CZY NA PEWNO CHCESZ DOPISAĆ pole")) << e.run.screen_text();
}

TEST(IndexCopyBrowser, PresetIndexThatIsNoneShowsMessage200) {
  Edit e = edit(1, "\\STD \\F2", {"inn=245/a:9"});
  ASSERT_EQ(e.code, kKeysUsedUp);
  EXPECT_TRUE(startsWith(e.run.row(24), "Indeks nie został ustawiony")) << e.run.screen_text();
  e = edit(1, "\\STD \\F2 \\ESC \\F8", {"inn=245/a:9"});
  EXPECT_EQ(e.exit, 67);
}

TEST(IndexCopyBrowser, CtrlF2BrowsesTheIndexOfTheFieldsElement) {
  // 100 $b and 100 have no index; 100 $a has AU, shown although the
  // current index is TY.
  Edit e = edit(1, "\\TBL \\FC2", {"ind=1"});
  ASSERT_EQ(e.code, kKeysUsedUp);
  EXPECT_NE(e.run.row(2).find("═autor═════╗"), std::string::npos) << e.run.screen_text();
  EXPECT_TRUE(startsWith(e.run.row(3), "                             ║MICKIEWICZ, ADAM "));
  // And the key chosen there (ZIELONY, document 7) is copied.
  e = edit(1, "\\TBL \\FC2 \\STD \\ENTE \\F8", {"ind=1", "copy=1", "ask=0"});
  EXPECT_EQ(e.packed, (Lines{"100", " $a Mickiewicz, Adam", "100", " $a Zielony", "245", " $a Pan Tadeusz",
                             " $b czyli ostatni zajazd na Litwie"}));
}

TEST(IndexCopyBrowser, CtrlF2WithoutAnIndexRingsTheBell) {
  // 650 has no index, nor any of its elements: nothing is browsed.
  Edit e = edit(3, "\\ENTE \\FC2 x \\F8");
  EXPECT_EQ(e.exit, 66);
  EXPECT_EQ(e.packed, (Lines{"245", " $a Ala", " $c Cel", "650", " $a xPoezja", "650", " $a Proza2"}));
}

TEST(IndexCopyBrowser, EmptyIndexesEndTheCopy) {
  // Each empty index shows message 220 and the next is tried; when all
  // were tried, message 645.
  Edit e = editIn("nokeys.fix", 1, "\\F2");
  EXPECT_EQ(e.code, kKeysUsedUp);
  EXPECT_TRUE(startsWith(e.run.row(24), "Koniec indeksu"));
  e = editIn("nokeys.fix", 1, "\\F2 \\ESC \\ESC");
  EXPECT_EQ(e.code, kKeysUsedUp);
  EXPECT_TRUE(startsWith(e.run.row(24), "Wszystkie indeksy są puste"));
  e = editIn("nokeys.fix", 1, "\\F2 \\ESC \\ESC \\ESC \\F8");
  EXPECT_EQ(e.exit, 67);
  EXPECT_EQ(e.packed, (Lines{"650", " $a Poezja"}));
  EXPECT_EQ(e.run.row(0), "650   aPoezja");
}

TEST(IndexCopyBrowser, NothingChosenChangesNothing) {
  struct {
    const char* name;
    std::string keys;
    std::vector<std::string> options;
  } cases[] = {
      {"F10InTheBrowser", "\\F2 \\STD \\F0 \\F8", {}},
      {"EnterInTheCopyBox", "\\F2 \\ENTE \\ENTE \\F8", {}},
      // F10 in the shown document goes back to the browser, F10 there ends.
      {"F10InTheShownDocument", "\\F2 \\ENTE \\F0 \\F0 \\F8", {"confirm=1"}},
  };
  for (const auto& c : cases) {
    Edit e = edit(2, c.keys, c.options);
    EXPECT_EQ(e.exit, 67) << c.name << "\n" << e.run.screen_text();
    EXPECT_EQ(e.packed, kDoc2) << c.name;
    EXPECT_EQ(e.run.row(0), "245   aDziady") << c.name;
  }
}

TEST(IndexCopyBrowser, EndAskedFromTheBrowser) {
  // Ctrl+F10 in the browser ends the editor, unless the document holds
  // changed text: then message 560 and editing goes on.
  Edit e = edit(2, "\\F2 \\FC0");
  EXPECT_EQ(e.exit, 68);
  e = edit(2, "x \\F2 \\FC0");
  EXPECT_EQ(e.code, kKeysUsedUp);
  EXPECT_TRUE(startsWith(e.run.row(24), "Przed końcem trzeba wprowadzić lub zrezygnować"));
  e = edit(2, "x \\F2 \\FC0 \\ESC y \\F8");
  EXPECT_EQ(e.packed, (Lines{"245", " $a xyDziady"}));
}

// ---------------------------------------------------- a buffer too small

// The edit buffer cut to two rows (doc 1 fills them, doc 2 takes one):
// what the copy would add is refused whole with its message and the
// document stays as it was.
TEST(IndexCopyBrowser, CopyThatOutgrowsTheBufferIsRefused) {
  struct {
    const char* name;
    int doc;
    std::string keys;  // the copy, then the keys run out at the message
    std::vector<std::string> options;
    const char* message;
    Lines packed;
  } cases[] = {
      // The whole of document 7 (three rows) after document 2's row.
      {"Document", 2, "\\F2 \\STD \\ENTE", {"copy=0"}, "Za długi dokument", kDoc2},
      // 650 $a of document 7 (87 bytes) into 245 $a of document 1.
      {"Text", 1, "\\STD \\F2 \\STD \\ENTE", {"copy=4", "k=0:650/a"},
       "znaku nie można dopisać (przepełnienie buforu)", kDoc1},
      // The second row of the shown document (59 bytes) marked whole.
      {"MarkedText", 1, "\\STD \\F2 \\STD \\ENTE \\STD \\INS \\END \\INS", {"copy=1", "confirm=1"},
       "znaku nie można dopisać (przepełnienie buforu)", kDoc1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> options = c.options;
    options.push_back("ask=0");
    options.push_back("dlbuf=160");
    Edit e = edit(c.doc, c.keys, options);
    EXPECT_EQ(e.code, kKeysUsedUp) << c.name;
    EXPECT_TRUE(startsWith(e.run.row(24), c.message)) << c.name << "\n" << e.run.screen_text();
    e = edit(c.doc, c.keys + " \\ESC \\F8", options);
    EXPECT_EQ(e.packed, c.packed) << c.name;
    EXPECT_EQ(e.run.row(0), c.doc == 2 ? "245   aDziady" : "100   aMickiewicz, Adam") << c.name;
    EXPECT_EQ(e.run.row(c.doc == 2 ? 1 : 2), "") << c.name;
  }
}

TEST(IndexCopyBrowser, FieldStoreIsEmptyAfterACopy) {
  // The copy reads a document into the record buffer: Alt+V afterwards
  // finds nothing to put back.
  Edit e = edit(1, "\\<A-y> " + kToDziady + "\\<A-v> \\F8", {"copy=0", "ask=0"});
  EXPECT_EQ(e.packed, (Lines{"245", " $a Pan Tadeusz", " $b czyli ostatni zajazd na Litwie", "245", " $a Dziady"}));
}

}  // namespace

}  // namespace index_copy_e2e_test
