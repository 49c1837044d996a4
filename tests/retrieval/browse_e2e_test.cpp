// The search command end to end (browseprobe on the headless console): the
// question dialog and the criteria editor, browsing with the action menu,
// the views of the superior and the subordinates, text search, highlights,
// the loans view and the keys each document view passes.  Screens are
// compared with the files in expected/; the program's hooks write the calls
// they receive to standard output.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/harness.h"

namespace browse_e2e_test {

namespace {

constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

std::string expected(const std::string& name) {
  std::ifstream in(qeltest::source_path("tests/retrieval/expected/" + name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The screen as the expected files hold it: 25 rows, trailing blanks cut.
std::string screen(const qeltest::RunResult& r) {
  std::string s;
  for (int row = 0; row < 25; ++row) s += r.row(row) + "\n";
  return s;
}

qeltest::RunResult probe(const std::vector<std::string>& args, const std::string& keys) {
  qeltest::Sandbox box;
  return box.run("browseprobe", args, keys);
}

// The attributes of columns [from, to) of a row, as one string of bytes.
std::vector<int> attrs(const qeltest::RunResult& r, int row, int from, int to) {
  std::vector<int> a;
  for (int c = from; c < to; ++c) a.push_back(r.attr(row, c));
  return a;
}

constexpr int kIntense = 0x0A;
constexpr int kNormal = 0x0F;

// ------------------------------------------------------ question and browse

TEST(SearchCommand, StandardQuestionShowsTheIndexRows) {
  // I: the standard question, one row per index; K starts a value with '='.
  auto r = probe({"search"}, "I Kow");
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  EXPECT_EQ(screen(r), expected("criteria.txt"));
  EXPECT_EQ(r.cursor_row, 4);
  EXPECT_EQ(r.cursor_col, 34);
}

TEST(SearchCommand, BrowsingPastTheLastHitShowsEndOfSet) {
  // Kowalski: k1, k2, k4, counted first (message 780), then F5 to the end.
  auto r = probe({"search"}, "I Kowalski \\Enter \\Esc \\F5 \\F5 \\F5");
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  EXPECT_EQ(r.out, "USTkry 0\n");
  EXPECT_EQ(screen(r), expected("browse_end.txt"));
}

TEST(SearchCommand, AfterTheEndTheBrowseTurnsBack) {
  auto r = probe({"search"}, "I Kowalski \\Enter \\Esc \\F5 \\F5 \\F5 \\Esc \\F4 \\F0 \\F0");
  ASSERT_EQ(r.exit_code, 0) << r.err << r.screen_text();
  EXPECT_EQ(r.out, "USTkry 0\nzilu 3 ktory 2 list\nUSTkry 68\n");
}

TEST(SearchCommand, NothingFoundShowsItsMessage) {
  auto r = probe({"search"}, "I Zzz \\Enter");
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  // Counting first found nothing: the browse does not start.
  EXPECT_EQ(r.row(24).rfind("Znaleziono      0", 0), 0u) << r.row(24);
  auto s = probe({"search"}, "I \\FS7 Zzz \\Enter");
  EXPECT_EQ(s.row(24).rfind("Nie ma takich dokumentów", 0), 0u) << s.row(24);
}

TEST(SearchCommand, CountingAndMarkingByTheChosenAction) {
  auto r = probe({"search"}, "I Kowalski \\F7 \\Enter \\Esc \\F7 \\Enter \\Esc \\F0");
  ASSERT_EQ(r.exit_code, 0) << r.err << r.screen_text();
  EXPECT_EQ(r.out, "USTkry 0\nzilu 3 ktory 0 list\nUSTkry 0\nzilu 0 ktory 0 list 5 6 8\nUSTkry 68\n");
}

TEST(SearchCommand, F6MarksAndUnmarksTheShownDocument) {
  auto r = probe({"search"}, "I Kowalski \\Enter \\Esc \\F6 \\F5 \\F6 \\F6 \\F0 \\F0");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "USTkry 0\nzilu 3 ktory 2 list 5\nUSTkry 68\n");
}

TEST(SearchCommand, ShiftF5SkipsTheAnsweredNumberOfHits) {
  auto r = probe({"search"}, "I \\FS7 Kowalski \\Enter \\FS5 1\\Enter");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.row(20).rfind("dokument      8   (3/?)", 0), 0u) << r.row(20);
}

TEST(SearchCommand, ADocumentDeletedMeanwhileIsPassedWithItsMessage) {
  // k4's record is gone, its keys stay: message 85, then the end of the
  // hits, which now number two.
  auto r = probe({"deleted"}, "I Kowalski \\Enter \\Esc \\F5 \\F5");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.row(24).rfind("Błąd wyszukiwania (dokument       8)", 0), 0u) << r.row(24);
  EXPECT_EQ(r.row(0), "100   aKowalski");
  auto s = probe({"deleted"}, "I Kowalski \\Enter \\Esc \\F5 \\F5 \\Esc");
  EXPECT_EQ(s.row(24).rfind("Koniec zbioru", 0), 0u) << s.row(24);
  // Back again: the dead reference is met and passed once more, the count
  // stays at two.
  auto t = probe({"deleted"}, "I Kowalski \\Enter \\Esc \\F5 \\F5 \\Esc \\Esc \\Esc");
  EXPECT_EQ(t.row(20).rfind("dokument      6   (2/2)", 0), 0u) << t.row(20);
}

TEST(SearchCommand, ADeadReferenceMayBeRemovedWithOptionU) {
  auto r = probe({"deleted", "U"}, "I Kowalski \\Enter \\Esc \\F5 \\F5");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_NE(r.row(8).find("Nie można odczytać dokumentu       8"), std::string::npos) << r.row(8);
  EXPECT_NE(r.row(9).find("Czy usunąć odsyłacz z indeksu"), std::string::npos) << r.row(9);
  // T removes the key: the next search counts two hits.
  auto s = probe({"deleted", "U"}, "I Kowalski \\Enter \\Esc \\F5 \\F5 T x \\Esc \\F0 \\Enter");
  ASSERT_EQ(s.exit_code, kKeysUsedUp);
  EXPECT_EQ(s.out, "USTkry 0\nzilu 2 ktory 2 list\nUSTkry 0\n");
  EXPECT_EQ(s.row(24).rfind("Znaleziono      2", 0), 0u) << s.row(24);
}

TEST(SearchCommand, ADuplicateGroupIsNotCountedByTheCriteria) {
  // Along "ss" the criteria do not give the hits: no count first (no
  // message 780 from a walk over whatever the table's head held), the
  // group's documents are shown, and the end gives their number.
  auto r = probe({"dupl"}, "");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.row(0), "100   aJan");
  EXPECT_EQ(r.row(20).rfind("dokument      5   (1/?)", 0), 0u) << r.row(20);
  EXPECT_EQ(r.row(24), "");
  auto s = probe({"dupl"}, "\\F5 \\F5 \\Esc \\F0");
  ASSERT_EQ(s.exit_code, 0);
  EXPECT_EQ(s.out, "zilu 2 ktory 2\n");
}

// ---------------------------------------------------------- the list mode

TEST(ListMode, SequentialSearchWithinTheList) {
  // 100a '@' KOW* has no index walk: the scope question, L for the list
  // (k1 k3 k4 k5): hits k1 and k4, the end, and back to k4 (2/2).
  auto r = probe({"list"}, "I \\Esc 100\\Enter @KOW* \\Enter L \\F5 \\F5 \\Esc \\F0 \\F0");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(r.out, "USTkry 0\nzilu 2 ktory 2 list 5 7 8 9\nUSTkry 68\n");
}

TEST(ListMode, AnUnmarkedHitLeavesTheBrowseInStep) {
  // F6 takes k4 out of the list; F5 then finds no more hits.
  auto r = probe({"list"}, "I \\Esc 100\\Enter @KOW* \\Enter L \\F5 \\F6 \\F5 \\Esc \\F0 \\F0");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(r.out, "USTkry 0\nzilu 1 ktory 1 list 5 7 9\nUSTkry 68\n");
}

TEST(ListMode, ADeletedHitIsCountedOffOnce) {
  // F7 T on k1: the program's delete takes it out of the list and lowers
  // the counts itself; the browse counts by the list and does not lower
  // them again.  k4 is then the first of one hit.
  auto r = probe({"list"}, "I \\Esc 100\\Enter @KOW* \\Enter L \\F7 T \\F5 \\Esc \\F0 \\F0");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(r.out, "USTkry 0\nSKR 5\nzilu 1 ktory 1 list 7 8 9\nUSTkry 68\n");
  auto s = probe({"list"}, "I \\Esc 100\\Enter @KOW* \\Enter L \\F7 T");
  EXPECT_EQ(s.row(20).rfind("dokument      8 * (1/?)", 0), 0u) << s.row(20);  // in the list
}

TEST(ListMode, TheBaseFromAStartNumberOrDeclined) {
  auto r = probe({"list"}, "I \\Esc 100\\Enter @KOW* \\Enter B 0\\Enter \\Enter \\Enter \\F0");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  // 0 as the start number and Enter at the scope question decline: 67.
  EXPECT_EQ(r.out, "USTkry 67\nUSTkry 67\nUSTkry 68\n");
  auto s = probe({"list"}, "I \\Esc 100\\Enter @KOW* \\Enter B 6\\Enter");
  EXPECT_EQ(s.row(20).rfind("dokument      6   (1/?)", 0), 0u) << s.row(20);
}

// ------------------------------------------------------------ action menu

TEST(ActionMenu, HooksAreCalledForTheShownDocument) {
  // F3 modifies, F2 T enters one subordinate (its count raised and shown),
  // F7 T deletes and the next hit follows.
  auto r = probe({"search"}, "I \\FS7 Kowalski \\Enter \\F3 \\F2 T \\F7 T");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.out, "USTkry 0\nMOD 5\nWPR 5\nSKR 5\n");
  EXPECT_EQ(r.row(20).rfind("dokument      6   (1/?)", 0), 0u) << r.row(20);
  auto s = probe({"search"}, "I \\FS7 Kowalski \\Enter \\F2 T");
  EXPECT_NE(s.row(21).find("l. podrz.      3"), std::string::npos) << s.row(21);
}

TEST(ActionMenu, ReadOnlyF2AndF3StepTheMasks) {
  auto r = probe({"search", "r"}, "I \\FS7 Kowalski \\Enter \\F3 \\F2");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.out, "USTkry 0\n");
}

TEST(ActionMenu, SubordinatesViewEndsWithItsMessage) {
  // Ctrl+F6 on k1: its subordinates k2, k3; F5 past k3 gives message 215
  // and k3 again.
  auto r = probe({"search"}, "I Kowalski \\Enter \\Esc \\FC6 \\F5 \\F5");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(screen(r), expected("subordinates_end.txt"));
}

TEST(ActionMenu, SuperiorViewAndBack) {
  auto r = probe({"search"}, "I Kowalski \\Enter \\Esc \\F5 \\FS6");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(screen(r), expected("superior.txt"));
  // F10 ends the view: k2 again with its place among the hits.
  auto s = probe({"search"}, "I Kowalski \\Enter \\Esc \\F5 \\FS6 \\F0");
  EXPECT_EQ(s.row(20).rfind("dokument      6   (2/3)", 0), 0u) << s.row(20);
}

TEST(ActionMenu, F9ShowsTheDocumentWithItsSubordinates) {
  auto r = probe({"search"}, "I Kowalski \\Enter \\Esc \\F9");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.out, "USTkry 0\nLISdsp3 5\nLISdsp3 6\nLISdsp3 7\n");
  EXPECT_EQ(screen(r), expected("with_subordinates.txt"));
}

TEST(ActionMenu, AltF6MarksTheSubordinates) {
  auto r = probe({"search"}, "I Kowalski \\Enter \\Esc \\FA6 \\Esc \\F0 \\F0");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(r.out, "USTkry 0\nzilu 3 ktory 1 list 6 7\nUSTkry 68\n");
}

// --------------------------------------------------- highlights and search

TEST(Display, PatternHighlightsEveryOccurrence) {
  // A row 500a '@' ANNA added by its name: a sequential search from 1.
  auto r = probe({"search"}, "I \\Esc 500\\SPAC a\\Enter @ANNA \\Enter 1\\Enter");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.row(2), "500   aanna i ANNA oraz Anna");
  std::vector<int> want(28, kNormal);
  for (int c : {7, 8, 9, 10, 14, 15, 16, 17, 24, 25, 26, 27}) want[static_cast<size_t>(c)] = kIntense;
  want[0] = want[1] = want[2] = want[3] = want[4] = want[5] = want[6] = 0x71;  // the names
  EXPECT_EQ(attrs(r, 2, 0, 28), want);
}

TEST(Display, EqualityHighlightsTheSubfieldTextNotTheName) {
  // '=' on 245a (added by the field's name) with the value Dziady.
  auto r = probe({"search"}, "I \\Esc 245\\Enter =Dziady \\Enter \\Esc");
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.screen_text();
  EXPECT_EQ(r.row(1), "245   aDziady");
  EXPECT_EQ(attrs(r, 1, 6, 13), (std::vector<int>{0x71, kIntense, kIntense, kIntense, kIntense, kIntense, kIntense}));
}

TEST(Display, TextSearchFindsTheNextOccurrenceAndEnds) {
  // Shift+F11 (S) asks the text; F11 (N) the next one; past the last one
  // message 610.
  auto r = probe({"search"}, "I Kowalski \\Enter \\Esc S poe\\Enter");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(attrs(r, 1, 19, 24), (std::vector<int>{0x71, kIntense, kIntense, kIntense, kNormal}));
  auto s = probe({"search"}, "I Kowalski \\Enter \\Esc S anna\\Enter N");
  EXPECT_EQ(attrs(s, 2, 14, 18), (std::vector<int>(4, kIntense)));
  auto t = probe({"search"}, "I Kowalski \\Enter \\Esc S anna\\Enter N N N");
  EXPECT_EQ(t.row(24).rfind("Tekstu brak", 0), 0u) << t.row(24);
}

// -------------------------------------------------------------- loans view

TEST(Loans, ListShowsTheLoanAndTheExpectedReturn) {
  auto r = probe({"loans"}, "/");
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  EXPECT_EQ(screen(r), expected("loans.txt"));
  auto s = probe({"loans", "k2"}, "/");
  EXPECT_EQ(s.row(2), "K-2                                     ---");
}

TEST(Loans, CountOnly) {
  auto r = probe({"loans", "count"}, "?");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.row(21), "Liczba wypożyczeń:    2");
}

// --------------------------------------------------------- the key matrix

struct MatrixKey {
  const char* keys;  // the key and whatever it asks for
  int passedAs;      // the scan code a passing view returns
  const char* views[3];  // access r, w, c: views 0-3, 'P' passed, '-' not
};

// k1: of slot 0, no superior, two subordinates; a criteria search.
const MatrixKey kMatrix[] = {
    {"\\F1", 59, {"----", "----", "----"}},
    {"\\F2", 60, {"P--P", "PPPP", "P--P"}},
    {"\\F3", 61, {"P--P", "PPPP", "P--P"}},
    {"\\FC2", 60, {"P---", "PPP-", "P---"}},
    {"\\F4", 62, {"P-P-", "P-P-", "P-P-"}},
    {"\\F5", 63, {"P-P-", "P-P-", "P-P-"}},
    {"\\F6", 64, {"----", "----", "----"}},
    {"\\F7", 65, {"----", "P---", "----"}},
    {"\\F8", 66, {"----", "----", "----"}},
    {"\\F9", 67, {"PPP-", "PPP-", "PPP-"}},
    {"\\FA6", 109, {"PPP-", "PPP-", "PPP-"}},
    {"\\FS3", 86, {"P--P", "P--P", "P--P"}},
    {"\\FC3", 96, {"P--P", "P--P", "P--P"}},
    {"\\FS4", 87, {"P---", "P---", "P---"}},
    {"\\FS5", 88, {"P---", "P---", "P---"}},
    {"\\FA2", 105, {"P---", "P---", "P---"}},
    {"\\FA3", 106, {"P---", "P---", "P---"}},
    {"\\FS6", 89, {"PPP-", "PPP-", "PPP-"}},
    {"\\FC6", 99, {"PPP-", "PPP-", "PPP-"}},
    {"\\FS8 \\Enter", 91, {"----", "----", "----"}},
    {"\\F0", 68, {"PPPP", "PPPP", "PPPP"}},
    {"\\FC0", 68, {"PPPP", "PPPP", "PPPP"}},
    {"\\FA8 80\\Enter 0\\Enter", 111, {"PPPP", "PPPP", "PPPP"}},
    {"\\FS7", 90, {"----", "----", "----"}},
    {"\\FC4", 97, {"----", "----", "----"}},
    // Last: it switches the current mode of access c.
    {"\\FS2", 85, {"----", "----", "PPP-"}},
};

class KeyMatrix : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(KeyMatrix, PassedOrConsumed) {
  const int view = std::get<0>(GetParam());
  const int mode = std::get<1>(GetParam());
  const char access[2] = {"rwc"[mode], 0};
  std::string keys, want;
  for (const MatrixKey& k : kMatrix) {
    keys += std::string(k.keys) + " ";
    if (k.views[mode][view] == 'P') want += std::to_string(k.passedAs) + "\n";
  }
  auto r = probe({"keys", std::to_string(view), access}, keys);
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  EXPECT_EQ(r.out, want) << "view " << view << " access " << access;
}

INSTANTIATE_TEST_SUITE_P(ViewsAndAccess, KeyMatrix,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3), ::testing::Values(0, 1, 2)));

// ------------------------------------------------------ the criteria editor

TEST(Editor, CtrlF2PicksTheValueFromTheIndex) {
  auto r = probe({"search"}, "I \\FC2");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.out, "INDram\nOPRBUFi3 0\n");
  EXPECT_EQ(r.row(4).substr(0, 36), "autor                       =  NOWAK");
}

TEST(Editor, QuickAddByAnAbbreviatedName) {
  // "tyt" abbreviates the index tytul: the cursor goes to its row; "900 d"
  // adds the subfield; Esc Esc W the entry date.
  // An operator typed on 900d keeps it from being replaced by the next row.
  auto r = probe({"search"}, "I \\Esc tyt\\Enter =X \\Esc 900\\SPAC d\\Enter + \\Esc \\Esc W");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.row(5).substr(0, 32), "tytul                       =  X");
  EXPECT_EQ(r.row(7).substr(0, 14), "900           ");
  EXPECT_EQ(r.row(7).substr(14, 1), "d");
  EXPECT_EQ(r.row(8).substr(0, 17), "data wprowadzenia");
  EXPECT_EQ(r.cursor_row, 8);
  EXPECT_EQ(r.cursor_col, 28);
}

TEST(Editor, F5StepsThroughIndexesThenElements) {
  // From sygn (the last index) F5 goes to the first indexed subfield, 100a,
  // which is appended.
  auto r = probe({"search"}, "I \\F5 \\F5 \\F5");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.row(7).substr(0, 15), "100           a");
  EXPECT_EQ(r.cursor_row, 7);
}

TEST(Editor, AnInvalidCombinationStaysInTheEditor) {
  // '>' rows on two indexes: message 445.
  auto r = probe({"search"}, "I >A \\STD >B \\Enter");
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.row(24).rfind("Niepoprawnie ustawione kryteria", 0), 0u) << r.row(24);
  auto s = probe({"search"}, "I >A \\STD >B \\Enter \\Esc");
  EXPECT_NE(s.row(20).find("USTAW KRYTERIUM"), std::string::npos) << s.row(20);
}

TEST(Editor, F9LeavesTheDialog) {
  auto r = probe({"search"}, "I \\F9 \\F0");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "USTkry -1\nUSTkry 68\n");
}

}  // namespace

}  // namespace browse_e2e_test
