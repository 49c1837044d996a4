// JOX end to end on the loans fixture (books "kat" with the loans password
// "ab12", readers "czyt", the loans file kat.jox): the database list, its
// passwords, the pair's opening and its failures, the main menu and the
// end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loans/lib/standardset.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "storage/blockfile.h"

namespace jox_pair_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

const char* const kHelp = "$Hjox\r\nHELP operatora\r\n";
// The leading space parts this key from whatever stands before it, so it can be appended to a key
// string. From the main menu it takes two to end the program: the first leaves the pair for the
// grid, the second ends at the grid.
const std::string kF10 = " \\F0";

void fixture(Sandbox& box, const std::string& list) {
  box.write("joxv.hlp", kHelp);
  box.write("bazospis", list);
  // An empty string means the set was built; other text is the error. A failed ASSERT_EQ returns
  // from this helper alone, so the calling test still goes on and its runs then fail too.
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildStandardSet(); }), "");
}

// The password "ab12" typed, then the main menu.
const std::string kPassword = " a b 1 2";

// Labels stand in columns 20 cells wide, so the three entries begin at columns 0, 20 and 40 of row
// 9. The colour checks here and in GridLetterKeys rely on that spacing.
TEST(JoxPair, GridShowsTheLabelsAndItsHints) {
  Sandbox box;
  fixture(box, "SYS\n$(3)>Wypozyczalnia\nKsiazki r kat czyt\nDrugi r kat czyt\nTrzeci r kat czyt\n");
  // With no keys the run stops as soon as the program waits for one, and the result holds the
  // screen as it stood then. Most tests here look at a state by ending their keys at it.
  RunResult r = box.run("JOX", {"bazospis"}, "");
  EXPECT_EQ(r.row(3), std::string(32, ' ') + "Wypozyczalnia");
  EXPECT_EQ(r.row(7), "Wybierz bazę i naciśnij \"Enter\"" + std::string(1, ' ') + "(F10 - koniec)");
  EXPECT_EQ(r.row(9), "Ksiazki             Drugi               Trzeci");
  EXPECT_EQ(r.row(20), "F1 - informacje o podświetlonej bazie (jeśli użytkownik przygotował)");
  EXPECT_EQ(r.attr(9, 0), 0x71) << "the first entry highlighted";
  // The second entry has the colour of the plain hint text, so the highlight covers the first
  // label and not the whole row.
  EXPECT_EQ(r.attr(9, 20), r.attr(7, 0));
  const RunResult end = box.run("JOX", {"bazospis"}, "\\F0");
  EXPECT_EQ(end.exit_code, 0);
}

TEST(JoxPair, LoansPasswordRightOpensTheMenu) {
  Sandbox box;
  fixture(box, "SYS\nKsiazki r kat czyt\n");
  RunResult shown = box.run("JOX", {"bazospis"}, "\\ENTE");
  EXPECT_TRUE(shown.screen_contains("Podaj hasło lub naciśnij Enter")) << shown.screen_text();
  // The four characters need no Enter after them: the menu follows the last one.
  RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE" + kPassword);
  EXPECT_TRUE(r.screen_contains("HELP operatora")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Udostępnianie")) << r.screen_text();
  EXPECT_FALSE(r.screen_contains("dostęp ograniczony"));
  RunResult end = box.run("JOX", {"bazospis"}, "\\ENTE" + kPassword + kF10 + kF10);
  EXPECT_EQ(end.exit_code, 0) << end.screen_text();
}

// A wrong password is not refused or asked again: it gives the same restricted access as Enter
// alone. "ab13" differs from the right word in its last character, so a check of the first
// characters alone would be caught here.
TEST(JoxPair, LoansPasswordEnterOrWrongRestricts) {
  for (const std::string& keys : {std::string(" \\ENTE"), std::string(" a b 1 3"), std::string(" x y z w")}) {
    SCOPED_TRACE(keys);
    Sandbox box;
    fixture(box, "SYS\nKsiazki r kat czyt\n");
    RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE" + keys);
    // The offset 31 is a column, since the cells before the text are blanks of one byte each. On a
    // shorter row substr throws, which fails the test as well.
    EXPECT_EQ(r.row(10).substr(31), "dostęp ograniczony") << r.screen_text();
    EXPECT_TRUE(r.screen_contains("Naciśnij jakiś klawisz"));
  }
}

// The text after "|" in the entry is a password of the list itself, asked on row 22 before the
// pair opens. It is apart from the loans password: the right one leads on to that second question,
// the wrong one back to the grid.
TEST(JoxPair, EntryPasswordRightAndWrong) {
  Sandbox box;
  fixture(box, "SYS\nKsiazki|xy r kat czyt\n");
  RunResult asked = box.run("JOX", {"bazospis"}, "\\ENTE");
  EXPECT_EQ(asked.row(22), "podaj hasło");
  RunResult wrong = box.run("JOX", {"bazospis"}, "\\ENTE x z");
  EXPECT_EQ(wrong.row(22), "") << "row 22 cleared";
  EXPECT_FALSE(wrong.screen_contains("Podaj hasło lub")) << "still the grid";
  EXPECT_TRUE(wrong.screen_contains("Wybierz bazę"));
  RunResult right = box.run("JOX", {"bazospis"}, "\\ENTE x y");
  EXPECT_TRUE(right.screen_contains("Podaj hasło lub naciśnij Enter")) << right.screen_text();
}

TEST(JoxPair, AccessWordAtF10) {
  // The first line of the list holds the access word. A "#" before it makes the program show a
  // prompt, and is not part of what is typed: both spellings are answered with "tajne".
  for (const std::string& word : {std::string("tajne"), std::string("#tajne")}) {
    SCOPED_TRACE(word);
    Sandbox box;
    fixture(box, word + "\nKsiazki r kat czyt\n");
    RunResult grid = box.run("JOX", {"bazospis"}, "");
    EXPECT_FALSE(grid.screen_contains("(F10 - koniec)"));
    RunResult asked = box.run("JOX", {"bazospis"}, "\\F0");
    if (word[0] == '#') {
      EXPECT_EQ(asked.row(9).substr(34), "PODAJ  HASŁO") << asked.screen_text();
    }
    RunResult wrong = box.run("JOX", {"bazospis"}, "\\F0 " + typed("tajnx"));
    // The program did not end by itself but used up its keys, so the wrong word has not let the
    // user out. With the right word the exit code is 0.
    EXPECT_EQ(wrong.exit_code, qeltest::kKeysUsedUp) << "still waiting in the grid";
    EXPECT_TRUE(wrong.screen_contains("Wybierz bazę"));
    RunResult right = box.run("JOX", {"bazospis"}, "\\F0 " + typed("tajne"));
    EXPECT_EQ(right.exit_code, 0) << right.screen_text();
  }
}

TEST(JoxPair, PairFailuresShowTheirMessages) {
  struct Case {
    const char* list;
    const char* message;
  };
  // A mask stands before the database name it belongs to, so the faulty masks are tried before the
  // books and before the readers. The mask 7 case differs from the others: its message announces
  // that mask 0 is taken instead.
  const Case cases[] = {
      {"SYS\nKsiazki r kat\n", "Niepoprawnie określone bazy"},
      {"SYS\nKsiazki r kat brak\n", "Nie ma bazy Czytelników"},
      {"SYS\nKsiazki r brak czyt\n", "Nie ma takiej bazy"},
      {"SYS\nKsiazki\n", "Niepoprawny opis bazy"},
      {"SYS\nKsiazki r 0[40] kat czyt\n", "Wszystkie maski są niedozwolone"},
      {"SYS\nKsiazki r 7 kat czyt\n", "Nie można odczytać wybranej maski - będzie wybrana maska 0"},
      {"SYS\nKsiazki r kat 0[] czyt\n", "Wszystkie maski są niedozwolone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    Sandbox box;
    fixture(box, c.list);
    RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE" + kPassword);
    // Position 0 means that row 24 starts with the message; more text may follow it. The message
    // must still stand after all the keys of the run.
    EXPECT_EQ(r.row(24).find(c.message), 0u) << r.row(24);
  }
}

// The runs share one sandbox and their order matters: asking and refusing must leave the loans
// file missing, or the last run would not be asked and its T would go elsewhere.
TEST(JoxPair, MissingLoansFileRefusedOrMade) {
  Sandbox box;
  fixture(box, "SYS\nKsiazki r kat czyt\n");
  ASSERT_EQ(std::remove(box.path("KAT.JOX").c_str()), 0);
  RunResult asked = box.run("JOX", {"bazospis"}, "\\ENTE");
  EXPECT_TRUE(asked.screen_contains("Baza nie zawiera zbioru dla wypożyczeń;")) << asked.screen_text();
  RunResult refused = box.run("JOX", {"bazospis"}, "\\ENTE N");
  EXPECT_TRUE(refused.screen_contains("Wybierz bazę")) << refused.screen_text();
  // The file made by the program may be in either case, so both spellings are looked for wherever
  // its presence is tested.
  EXPECT_FALSE(box.exists("KAT.JOX") || box.exists("kat.jox"));
  // T agrees to the new file, then Esc comes before the password. The two F10 and the exit code 0
  // show that the pair opens on the file just made.
  RunResult made = box.run("JOX", {"bazospis"}, "\\ENTE T \\ESC" + kPassword + kF10 + kF10);
  EXPECT_TRUE(box.exists("KAT.JOX") || box.exists("kat.jox")) << made.screen_text();
  EXPECT_EQ(made.exit_code, 0) << made.screen_text();
}

TEST(JoxPair, FirstItemFromTheEntryAndBarredItems) {
  Sandbox box;
  fixture(box, "SYS\nKsiazki {O=HDA} r (AX) kat czyt\n");
  // Item 10 at once, then the pair is left: the notice, then the grid.
  RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE" + kPassword);
  EXPECT_EQ(r.row(10).substr(22), "Wszystkie  działania  administratora") << r.screen_text();
  // One key ends the notice and the grid follows. The notice reached with A from the menu goes
  // back to the menu instead, as MenuLettersRunTheirItems shows.
  RunResult back = box.run("JOX", {"bazospis"}, "\\ENTE" + kPassword + " x");
  EXPECT_TRUE(back.screen_contains("Wybierz bazę")) << back.screen_text();
}

TEST(JoxPair, OneDatabaseModeTakesTheFirstEntryWithoutTheGrid) {
  Sandbox box;
  fixture(box, "SYS *1\nKsiazki r kat czyt\nDrugi r kat czyt\n");
  // The keys start with the password, without the Enter that picks an entry elsewhere: with "*1"
  // on the first line no grid waits for it.
  RunResult r = box.run("JOX", {"bazospis"}, kPassword);
  EXPECT_TRUE(r.screen_contains("Udostępnianie")) << r.screen_text();
  // After its one pair the program ends.
  RunResult end = box.run("JOX", {"bazospis"}, kPassword + kF10);
  EXPECT_EQ(end.exit_code, 0) << end.screen_text();
}

// The options also come as a second program argument, and the group is taken though its closing
// brace is missing.
TEST(JoxPair, SecondArgumentGroupWithoutItsBrace) {
  Sandbox box;
  fixture(box, "SYS\nKsiazki r kat czyt\n");
  RunResult r = box.run("JOX", {"bazospis", "{O=D"}, "\\ENTE" + kPassword);
  EXPECT_TRUE(r.screen_contains("Udostępnianie")) << r.screen_text();
  // With all items allowed, the main menu shows this help text by itself, as
  // LoansPasswordRightOpensTheMenu checks. Its absence here is the sign that the argument took
  // effect.
  EXPECT_FALSE(r.screen_contains("HELP operatora")) << "items other than D barred";
}

TEST(JoxPair, F1ShowsTheHighlightedDatabasesHelp) {
  Sandbox box;
  fixture(box, "SYS\nKsiazki r kat czyt\n");
  // The help file bears the name of the entry's books database. F1 works on the grid, before any
  // password is asked.
  box.write("kat.hlp", "$Hqel1\r\nPomoc bazy ksiazek\r\n");
  RunResult r = box.run("JOX", {"bazospis"}, "\\F1");
  EXPECT_EQ(r.row(0), "Pomoc bazy ksiazek") << r.screen_text();
  RunResult back = box.run("JOX", {"bazospis"}, "\\F1 \\ESC");
  EXPECT_TRUE(back.screen_contains("Wybierz bazę")) << back.screen_text();
}

TEST(JoxPair, GridLetterKeys) {
  Sandbox box;
  fixture(box, "SYS\nAlfa r kat czyt\nBeta r kat czyt\nGamma r kat czyt\n");
  // Every run starts with the first entry highlighted. G jumps to the label with that letter at
  // column 40, while Q, which fits none, moves one entry on, to column 20.
  RunResult g = box.run("JOX", {"bazospis"}, "G");
  EXPECT_EQ(g.attr(9, 40), 0x71) << "Gamma";
  RunResult none = box.run("JOX", {"bazospis"}, "Q");
  EXPECT_EQ(none.attr(9, 20), 0x71) << "no label with Q: the next entry";
}

TEST(JoxPair, UnknownElementNameShowsItsColumn) {
  Sandbox box;
  fixture(box, "SYS\nKsiazki {X=\"200/a\",K=1} r kat czyt\n");
  RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE");
  // The refused value is echoed in parentheses, seven characters from column 53.
  EXPECT_EQ(r.row(23).substr(53, 7), "(200/a)") << r.screen_text();
  EXPECT_EQ(r.row(24).find("Niepoprawna nazwa pola / podpola w bazospisie; nr.kol.: 1"), 0u) << r.row(24);
  // This message is a warning: after Esc the same entry goes on to the password and the menu. An
  // overlong value, in the next test, sends the user back to the grid.
  RunResult goes = box.run("JOX", {"bazospis"}, "\\ENTE \\ESC" + kPassword);
  EXPECT_TRUE(goes.screen_contains("Udostępnianie")) << goes.screen_text();
}

// An entry whose option value does not fit is refused at its column: the
// tenth character of H (at most 9), column 21 of the line.
TEST(JoxPair, OverlongValueRefusedAtItsColumn) {
  Sandbox box;
  // Columns count from 1: the brace is at 9, H at 10, "=" at 11, the digits 1 to 9 at 12 to 20, so
  // the closing 0 is at 21.
  fixture(box, "SYS\nKsiazki {H=1234567890} r kat czyt\n");
  RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE");
  EXPECT_EQ(r.row(24).find("Niepoprawny opis bazy; nr.kol.: 21"), 0u) << r.row(24);
  RunResult back = box.run("JOX", {"bazospis"}, "\\ENTE \\ESC");
  EXPECT_TRUE(back.screen_contains("Wybierz bazę")) << back.screen_text();
}

// A mask or index number of an entry is read whole: one past what a
// number holds (2^32 + 3, 20 digits) refuses the entry at its column,
// never taken for its low bits or cut to a bound; the largest signed
// 32-bit value is no mask, and the entry is taken.
TEST(JoxPair, ANumberPastWhatANumberHoldsRefusedAtItsColumn) {
  // The column is that of the number's first digit. In "Ksiazki r 4294967299" it is 11; a "("
  // before it makes it 12, "3[" makes it 13, and "(3[" makes it 14. Cut to 32 bits, 4294967299
  // would be 3, 4294967296 would be 0 and 4294967308 would be 12, all plausible numbers, so such a
  // cut would go unnoticed without these cases.
  const struct {
    const char* entry;
    int column;  // 0: taken
  } cases[] = {
      {"Ksiazki r 2147483647 kat czyt", 0},
      {"Ksiazki r (2147483647 kat czyt", 0},
      {"Ksiazki r 4294967299 kat czyt", 11},
      {"Ksiazki r 99999999999999999999 kat czyt", 11},
      {"Ksiazki r 3[4294967296] kat czyt", 13},
      {"Ksiazki r (4294967308 kat czyt", 12},
      {"Ksiazki r (3[4294967299] kat czyt", 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    Sandbox box;
    fixture(box, std::string("SYS\n") + c.entry + "\n");
    RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE");
    if (c.column == 0) {
      // Taken means just that the description is accepted; another message, such as one about a
      // mask that cannot be read, does not fail the case.
      EXPECT_FALSE(r.screen_contains("Niepoprawny opis bazy")) << r.screen_text();
    } else {
      EXPECT_EQ(r.row(24).find("Niepoprawny opis bazy; nr.kol.: " + std::to_string(c.column)), 0u) << r.row(24);
    }
  }
}

TEST(JoxPair, ReceiptTemplateThatDoesNotOpen) {
  Sandbox box;
  fixture(box, "SYS\nKsiazki {D=brak.txt} r kat czyt\n");
  RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE" + kPassword);
  EXPECT_EQ(r.row(24).find("Nie można otworzyć zbioru z opisem rewersów"), 0u) << r.screen_text();
  // The same sandbox and list are used again, so the file's presence is the one difference between
  // the two runs.
  box.write("brak.txt", "rewers\n");
  RunResult ok = box.run("JOX", {"bazospis"}, "\\ENTE" + kPassword);
  EXPECT_TRUE(ok.screen_contains("Udostępnianie")) << ok.screen_text();
}

TEST(JoxPair, MenuArrowKeys) {
  struct Case {
    const char* keys;
    int row;  // the arrow's row: item n on row 2n + 8
  };
  // The five items stand on rows 10 to 18 and the arrow wraps at both ends: up from the first goes
  // to 18, down from the last to 10. Down, down, up ends on item 2, row 12.
  const Case cases[] = {{"", 10}, {" \\STD", 12}, {" \\STG", 18}, {" \\END", 18}, {" \\END \\STD", 10},
                        {" \\END \\HOM", 10}, {" \\STD \\STD \\STG", 12}};
  Sandbox box;
  fixture(box, "SYS\nKsiazki r kat czyt\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE" + kPassword + c.keys);
    for (int item = 1; item <= 5; ++item) {
      const int row = 2 * item + 8;
      // Both sides are truth values: the arrow must be at column 7 on the expected row and missing
      // there on the other four, so a stale arrow left behind by a move fails too.
      EXPECT_EQ(r.row(row).find("→") == 7, row == c.row) << r.row(row);
    }
  }
}

TEST(JoxPair, MenuLettersRunTheirItems) {
  Sandbox box;
  fixture(box, "SYS\nKsiazki r kat czyt\n");
  // This replaces the file written by the fixture, so it must come after it. The longer text on
  // row 0 tells the page opened by H from the shorter help the other tests use.
  box.write("joxv.hlp", "$Hjox\r\nHELP operatora strona\r\n");
  RunResult help = box.run("JOX", {"bazospis"}, "\\ENTE" + kPassword + " H");
  EXPECT_EQ(help.row(0), "HELP operatora strona") << help.screen_text();
  RunResult adm = box.run("JOX", {"bazospis"}, "\\ENTE" + kPassword + " A");
  EXPECT_EQ(adm.row(12).substr(23), "przeniesiono  do  programu  JOXADM") << adm.screen_text();
  RunResult again = box.run("JOX", {"bazospis"}, "\\ENTE" + kPassword + " A x");
  EXPECT_TRUE(again.screen_contains("Udostępnianie")) << "back at the menu";
  // X leaves the pair as F10 does, so a single F10 at the grid then ends the program.
  RunResult end = box.run("JOX", {"bazospis"}, "\\ENTE" + kPassword + " X" + kF10);
  EXPECT_EQ(end.exit_code, 0) << end.screen_text();
}

TEST(JoxPair, AltKAsksTheColourSymbol) {
  Sandbox box;
  fixture(box, "SYS\nKsiazki r kat czyt\n");
  RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE" + kPassword + " \\<A-K>");
  EXPECT_EQ(r.row(22), "Podaj symbol kolorów:") << r.screen_text();
  // Enter with no symbol typed gives up the question and returns to the menu.
  RunResult back = box.run("JOX", {"bazospis"}, "\\ENTE" + kPassword + " \\<A-K> \\ENTE");
  EXPECT_EQ(back.row(22), "") << "the menu again";
  EXPECT_TRUE(back.screen_contains("Udostępnianie"));
}

// A books database "bez" like the fixture's books, its identifier line
// replaced.
void booksWith(Sandbox& box, const std::string& idLine) {
  std::string text = loanstest::kStandardBooks;
  const std::string from = "sub h index ID loans 04\n";
  // The line must stand in the standard text exactly as in `from`: if it were not found, replace
  // would throw. The first match alone is changed.
  text.replace(text.find(from), from.size(), idLine);
  ASSERT_EQ(qeltest::inDir(box, [&] { return qelfix::build("bez", text); }), "");
}

TEST(JoxPair, BooksWithoutIdentifierOrItsIndex) {
  struct Case {
    const char* line;
    const char* message;
  };
  // The standard line carries both marks, and each case drops one: the first keeps the index but
  // not "loans 04", which marks the identifier; the second keeps that mark but has no index.
  const Case cases[] = {
      {"sub h index ID\n", "Brak identyfikatora w bazie książek"},
      {"sub h loans 04\n", "Brak indeksu identyfikatorów dla bazy \"Książki\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Sandbox box;
    fixture(box, "SYS\nKsiazki r bez czyt\n");
    booksWith(box, c.line);
    // The new database has no loans file yet: made at the question.
    RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE T \\ESC");
    EXPECT_EQ(r.row(24).find(c.message), 0u) << r.screen_text();
    // No T this time: the loans file made by the first run is kept although the pair did not open,
    // so the message comes at once and Esc leads back to the grid.
    RunResult back = box.run("JOX", {"bazospis"}, "\\ENTE \\ESC");
    EXPECT_TRUE(back.screen_contains("Wybierz bazę")) << back.screen_text();
  }
}

// The books' OrgRecord pointing its loan standards at the structure record:
// message 0410, then the pair opens with the defaults.
TEST(JoxPair, UnreadableLoanStandardsTakeTheDefaults) {
  Sandbox box;
  fixture(box, "SYS\nKsiazki r kat czyt\n");
  // The change is made in the test's own process, before JOX starts, and the file is closed by
  // then. The returned word names the step that failed; an empty string means success.
  const std::string patched = qeltest::inDir(box, [] {
    int32_t h = 0, bl = 0;
    if (OPENF("kat.org", 'W', &h, &bl) != ST_OK) return std::string("open");
    uint8_t rec[256];
    // The length goes in as the buffer's size and comes back as the record's, which must be the
    // full 256 bytes for the offsets below to hold.
    int32_t len = sizeof rec;
    if (GETREC(h, 5, rec, &len) != ST_OK || len != 256) return std::string("read");
    // Bytes 0 to 3 of the record overwrite bytes 42 to 45, so the loan standards now point at a
    // record that exists but is of another kind.
    std::memcpy(rec + 42, rec + 0, 4);
    if (PUTREC(h, 5, rec, 256) != ST_OK) return std::string("write");
    return std::string(CLOSEF(h) == ST_OK ? "" : "close");
  });
  ASSERT_EQ(patched, "");
  RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE");
  EXPECT_EQ(r.row(24).find("Nie można odczytać standardów wypożyczeń"), 0u) << r.screen_text();
  RunResult menu = box.run("JOX", {"bazospis"}, "\\ENTE \\ESC" + kPassword);
  EXPECT_TRUE(menu.screen_contains("Udostępnianie")) << menu.screen_text();
}

}  // namespace

}  // namespace jox_pair_e2e_test
