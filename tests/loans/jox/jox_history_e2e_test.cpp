// JOX end to end, the loan browser and the loan history of the browsing
// menu on the loans fixture (books "kat", readers "czyt", kat.jox; today
// 2024-03-05).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loans/lib/historyset.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "loans/jox/joxe2e.h"
#include "loans/lib/statstext.h"

namespace jox_history_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

using joxe2e::clock;
using joxe2e::expectRows;
using joxe2e::trimmed;

// The ASSERT sits in a helper, so a failed build returns from here alone: the failure is recorded,
// but the calling test goes on with a half-made box. buildHistorySet answers "" on success and a
// text otherwise, which the comparison then prints. It has to run inside the box's folder.
void fixture(Sandbox& box) {
  joxe2e::writeList(box, "Ksiazki r kat czyt");
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildHistorySet(); }), "");
}

// Into the second browsing menu: the pair opened with its password, item
// 4, then P.
const std::string kMenu = joxe2e::kOpen + " P P";
// The same two steps as kMenu, only behind the restricted opening, so a key string appended to
// kMenu can be appended here too and the two screens compared for what the restriction hides.
const std::string kMenuRestricted = joxe2e::kOpenRestricted + " P P";

// The other party's first panel row: the books panel is on the right.
std::string bookRow(const RunResult& r) { return r.row(2).substr(r.row(2).find("║") + std::string("║").size()); }

// Screen rows 0 to 23; row 24, where messages and questions appear, is not among them. The reader
// is left of the bar and the book right of it. The box begins on row 17, so the loan's date is on
// row 18 and its due date on row 19, the two rows the browsing cases look at.
std::vector<std::string> kFirstLoan = {
    "KTO?          7                        ║CO?           9",
    "                                       ║",
    "100   aC3 nWiśniewski, Piotr s1        ║245   aEncyklopedia",
    "                                       ║852   hC-001 (W) s1",
    "STAN                                   ║",
    "_C 001 (W)                             ║",
    "                                       ║",
    "                                       ║",
    "                                       ║",
    "                                       ║",
    "                                       ║",
    "                                       ║",
    "                                       ║",
    "                                       ║",
    "                                       ║",
    "                                       ║",
    "                                       ║",
    "                     ╔═════════════════║══════════════════╗",
    "                     ║   Data wypożyczenia: 12.02.2022    ║",
    "                     ║   Wypożyczenie bezterminowe        ║",
    "=====================║                                    ║=====================",
    "  F1   F2/F3  F4/F5  ║                                    ║     S          F10",
    " HELP   MAS  <==/==> ║                                    ║   SZUKAJ      KOŃCZ",
    "                     ╚════════════════════════════════════╝",
};

// A row from screen column c on (columns, not bytes), trailing blanks
// dropped.
std::string from(const std::string& row, int c) {
  // The index i counts bytes while col counts characters, since the frame signs and Polish letters
  // take more than one byte in UTF-8. With the row "║ab" and c = 1 the first character moves i by
  // 3, and the result is "ab". A row shorter than c gives an empty text.
  size_t i = 0;
  for (int col = 0; col < c && i < row.size(); ++col) {
    const unsigned char b = static_cast<unsigned char>(row[i]);
    // The lead byte tells the length of the character: below 0x80 one byte, below 0xE0 two, below
    // 0xF0 three, else four. This holds only while i stands on a lead byte, so the row must be
    // whole UTF-8 and the walk must begin at byte 0.
    i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  }
  return trimmed(row.substr(i));
}

TEST(JoxBrowser, FirstLoanIsTheOpenEndedOneWithBothDocuments) {
  Sandbox box;
  fixture(box);
  // The key script ends inside the browser, so the rows compared are the screen it was showing
  // when it asked for the next key.
  RunResult r = box.run("JOX", {"bazospis"}, kMenu + " P", clock());
  expectRows(r, kFirstLoan);
}

// The keys are appended straight after the browser's P, so each string begins with its own blank.
// The book is compared as a whole, trailing blanks aside, while the two dates are searched for
// anywhere in their rows, as the box's frame stands around them.
struct BrowseCase {
  const char* keys;  // after P (the browser)
  const char* book;  // the books panel's first row
  const char* loan;  // row 18
  const char* due;   // row 19
};

TEST(JoxBrowser, KeysStepThroughTheLoansInBookOrder) {
  // The four loans in book order are Encyklopedia, Przedwiośnie, Lalka, Chłopi. N, Enter, + and F5
  // each go one on; P, - and F4 each go one back. So " \\ENTE +" makes two steps and ends at
  // Lalka, and " N N N N" reaches Chłopi with the third N and meets the end with the fourth.
  const BrowseCase cases[] = {
      {" N", "245   aPrzedwiośnie", "Data wypożyczenia: 05.03.2024", "Przewidyw. zwrot:  04.04.2024"},
      {" \\ENTE +", "245   aLalka", "Data wypożyczenia: 05.10.2023", "Przewidyw. zwrot:  19.10.2023"},
      {" \\F5 N N", "245   aChłopi", "Data wypożyczenia: 27.02.2024", "Przewidyw. zwrot:  28.03.2024"},
      // Past the last loan: 0235, the last one stays, and a step back
      // goes from it.
      {" N N N N \\ESC", "245   aChłopi", "Data wypożyczenia: 27.02.2024", "Przewidyw. zwrot:  28.03.2024"},
      {" N N N N \\ESC P", "245   aLalka", "Data wypożyczenia: 05.10.2023", "Przewidyw. zwrot:  19.10.2023"},
      {" N N -", "245   aPrzedwiośnie", "Data wypożyczenia: 05.03.2024", "Przewidyw. zwrot:  04.04.2024"},
      {" N \\F4", "245   aEncyklopedia", "Data wypożyczenia: 12.02.2022", "Wypożyczenie bezterminowe"},
      // Before the first: 0235 and the first stays.
      {" P \\ESC", "245   aEncyklopedia", "Data wypożyczenia: 12.02.2022", "Wypożyczenie bezterminowe"},
      // A help page leaves the same loan.
      {" N \\F1 \\ESC", "245   aPrzedwiośnie", "Data wypożyczenia: 05.03.2024", "Przewidyw. zwrot:  04.04.2024"},
      // The mask change asks the side and shows the same loan again.
      {" N \\F3 L", "245   aPrzedwiośnie", "Data wypożyczenia: 05.03.2024", "Przewidyw. zwrot:  04.04.2024"},
  };
  Sandbox box;
  fixture(box);
  // Each case starts the program anew on the same files, so every one counts its steps from the
  // first loan. One fixture serves them all as long as the cases do nothing but browse.
  for (const BrowseCase& c : cases) {
    SCOPED_TRACE(c.keys);
    RunResult r = box.run("JOX", {"bazospis"}, kMenu + " P" + c.keys, clock());
    EXPECT_EQ(trimmed(bookRow(r)), c.book) << r.screen_text();
    EXPECT_NE(r.row(18).find(c.loan), std::string::npos) << r.row(18);
    EXPECT_NE(r.row(19).find(c.due), std::string::npos) << r.row(19);
  }
}

TEST(JoxBrowser, EndMessageAndSideQuestion) {
  Sandbox box;
  fixture(box);
  // The second P is a step back from the first loan. No Esc follows, so the message is still on
  // row 24 when the keys end; the cases above dismiss it to see the loan under it.
  RunResult end = box.run("JOX", {"bazospis"}, kMenu + " P P", clock());
  EXPECT_EQ(end.row(24).find("Koniec przeglądania"), 0u) << end.screen_text();
  RunResult side = box.run("JOX", {"bazospis"}, kMenu + " P \\F3", clock());
  // The whole row is compared, so the place of the question counts too: its 21 characters in a row
  // of 80 leave 59 blanks, 29 of them before it.
  EXPECT_EQ(side.row(24), std::string(29, ' ') + "Lewa czy Prawa strona") << side.screen_text();
}

TEST(JoxBrowser, SelectionConditionsChooseTheLoans) {
  Sandbox box;
  fixture(box);
  // The book condition: the title holds "lalk" (fields 27-29 of the form).
  std::string form = " O";
  // Fifteen Tabs pass over the fields before the book condition. The count depends on the form's
  // layout: with a field added or removed in front, the three values below would land in other
  // fields.
  for (int i = 0; i < 15; ++i) form += " \\TBL";
  // Three neighbouring fields are filled in turn: tag 245, subfield a, then the text. The pattern
  // is in small letters with a leading asterisk and is expected to find "Lalka".
  form += " " + typed("245") + "\\TBL " + typed("a") + "\\TBL " + typed("*lalk") + "\\TBL \\ENTE";
  // The form is opened from the first browsing menu, after a single P; the two P's behind it go on
  // to the second menu and into the browser. This is why the path is built from kOpen and not from
  // kMenu.
  RunResult one = box.run("JOX", {"bazospis"}, joxe2e::kOpen + " P" + form + " P P", clock());
  EXPECT_EQ(trimmed(bookRow(one)), "245   aLalka") << one.screen_text();
  // Lalka is the third loan of the fixture and has Chłopi after it. With the condition set, one N
  // already meets the end and Lalka stays, which shows that stepping obeys the condition as well
  // as the first display.
  RunResult past = box.run("JOX", {"bazospis"}, joxe2e::kOpen + " P" + form + " P P N", clock());
  EXPECT_EQ(past.row(24).find("Koniec przeglądania"), 0u) << past.screen_text();
  EXPECT_EQ(trimmed(bookRow(past)), "245   aLalka");
}

TEST(JoxBrowser, RestrictedAccessMasksTheReader) {
  Sandbox box;
  fixture(box);
  // The two key strings stop at loans of different readers, the first at C3's and the second, two
  // loans on, at C2's, so the masking is checked after stepping too.
  for (const char* keys : {" P", " P N N"}) {
    SCOPED_TRACE(keys);
    RunResult r = box.run("JOX", {"bazospis"}, kMenuRestricted + keys, clock());
    const std::string text = r.screen_text();
    // The search covers the whole screen and not just the reader's row, so an identifier shown in
    // any other place, such as the box or the state lines, fails the test as well.
    for (const char* id : {"C1", "C2", "C3"}) EXPECT_EQ(text.find(id), std::string::npos) << id << "\n" << text;
    EXPECT_EQ(r.row(2).find("100   a** n"), 0u) << text;
    // Without this check an empty screen or a menu would pass the search for identifiers; the date
    // proves that a loan is really on show.
    EXPECT_NE(r.row(18).find("Data wypożyczenia:"), std::string::npos) << text;
  }
}

TEST(JoxBrowser, LeavingGoesBackOrOutOfTheMenus) {
  Sandbox box;
  fixture(box);
  // C and F10 go one level back, to the menu the browser was called from. X and Ctrl+F10, in the
  // loop below, leave that menu as well.
  RunResult back = box.run("JOX", {"bazospis"}, kMenu + " P C", clock());
  EXPECT_EQ(back.row(2), std::string(25, ' ') + "Przeglądanie, eksport, ...") << back.screen_text();
  RunResult f10 = box.run("JOX", {"bazospis"}, kMenu + " P \\F0", clock());
  EXPECT_EQ(f10.row(2), std::string(25, ' ') + "Przeglądanie, eksport, ...") << f10.screen_text();
  for (const char* keys : {" P X", " P \\FC0"}) {
    SCOPED_TRACE(keys);
    RunResult r = box.run("JOX", {"bazospis"}, kMenu + keys, clock());
    EXPECT_TRUE(r.screen_contains("Udostępnianie")) << r.screen_text();
  }
}

// The history menu (I from the second browsing menu).
const std::vector<std::string> kHistoryMenu = {
    "",
    "",
    "                      Historia czytelnika, książki, ...",
    "",
    "",
    "",
    "",
    "               ╔════════════════════════════════════════════╗",
    "       ════►   ║HELP operatora                          F1  ║",
    "               ║                                            ║",
    "               ║HELP użytkownika (jeśli jest)   Shift + F1  ║",
    "               ║                                            ║",
    "               ║Historia czytelnika (wpisz do zbioru)       ║",
    "               ║                                            ║",
    "               ║Historia książki    (wpisz do zbioru)       ║",
    "               ║                                            ║",
    "               ║Historia odwiedzin                          ║",
    "               ║                                            ║",
    "               ║Koniec                                  F10 ║",
    "               ╚════════════════════════════════════════════╝",
};

TEST(JoxHistoryMenu, MenuAndItsArrow) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kMenu + " I", clock());
  expectRows(r, kHistoryMenu);
  // The arrow moves over the six rows, round at both ends.
  const struct {
    // The six items stand on every second row, item n (from 0) on row 8 + 2n. Five steps down from
    // row 8 give row 18, a sixth goes round to 8, and one step up from 8 goes round to 18.
    const char* keys;
    int row;
  } moves[] = {{" \\STD", 10}, {" \\STD \\STD \\STD \\STD \\STD", 18}, {" \\STG", 18},
               {" \\STD \\STD \\STD \\STD \\STD \\STD", 8}, {" \\END", 18}, {" \\END \\HOM", 8}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.keys);
    RunResult a = box.run("JOX", {"bazospis"}, kMenu + " I" + m.keys, clock());
    // All six rows are compared, not just the expected one, so an arrow left behind on its old row
    // fails too. The prefix is cut in bytes: seven blanks and five signs of three bytes each make
    // 22.
    for (int row = 8; row <= 18; row += 2)
      EXPECT_EQ(a.row(row).substr(0, 7 + std::string("════►").size()) == "       ════►", row == m.row)
          << "row " << row << "\n" << a.screen_text();
  }
}

TEST(JoxHistoryMenu, EndAndLeave) {
  Sandbox box;
  fixture(box);
  // The last string chooses the menu's bottom item with the arrow: End puts it on row 18, the
  // "Koniec" row, and Enter takes it, with the same result as the item's letter or F10.
  for (const char* keys : {" I C", " I \\F0", " I \\END \\ENTE"}) {
    SCOPED_TRACE(keys);
    RunResult r = box.run("JOX", {"bazospis"}, kMenu + keys, clock());
    EXPECT_EQ(r.row(2), std::string(25, ' ') + "Przeglądanie, eksport, ...") << r.screen_text();
  }
  for (const char* keys : {" I X", " I \\FC0"}) {
    SCOPED_TRACE(keys);
    RunResult r = box.run("JOX", {"bazospis"}, kMenu + keys, clock());
    EXPECT_TRUE(r.screen_contains("Przeglądanie, monity, statystyka, ...")) << r.screen_text();
  }
}

TEST(JoxHistoryMenu, FileQuestionAndAFileThatCannotBeOpened) {
  Sandbox box;
  fixture(box);
  // Z stands for the book's history written to the file and W, used below, for the reader's. The
  // question is left unanswered here so that its two lines can be read.
  RunResult ask = box.run("JOX", {"bazospis"}, kMenu + " I Z", clock());
  EXPECT_EQ(from(ask.row(8), 21), " Czy na pewno wpisać historię książki") << ask.screen_text();
  EXPECT_EQ(from(ask.row(9), 31), "do zbioru JOXO.TXT") << ask.screen_text();
  // The answer N has to lead back to the history menu before anything is opened, hence the check
  // that no file has appeared.
  RunResult no = box.run("JOX", {"bazospis"}, kMenu + " I W N", clock());
  EXPECT_TRUE(no.screen_contains("Historia odwiedzin")) << no.screen_text();
  EXPECT_FALSE(box.exists("joxo.txt"));
  // A folder under the output file's name makes the opening for writing fail whatever rights the
  // test runs with. It must be made after the check above, which wants the name to be free.
  box.mkdir("joxo.txt");
  RunResult bad = box.run("JOX", {"bazospis"}, kMenu + " I W T", clock());
  EXPECT_EQ(bad.row(24).find("Nie można otworzyć zbioru \"joxo.txt\""), 0u) << bad.screen_text();
}

// The export of loans in book order with the associated subfields of the
// lent copy (852 $c of Ż-101 only).
TEST(JoxExport, AssociatedSubfieldsOfTheLentCopy) {
  // Builds one expected line of n bytes from blanks and texts laid at their columns. Each text is
  // converted before it is placed, so columns and lengths count the file's bytes and not those of
  // UTF-8.
  auto line = [](const std::vector<std::pair<int, std::string>>& pieces, int n) {
    std::string out(static_cast<size_t>(n), ' ');
    for (const auto& [col, text] : pieces) {
      const std::string b = qelfix::mz(text);
      // The replaced stretch is cut off at the line's end, but the text is put in whole, so a
      // piece running over would lengthen the line. The lengths below therefore match the last
      // column exactly: 78 + 10 for a date gives 88, 78 + 12 for "bezterminowo" gives 90.
      out.replace(static_cast<size_t>(col), b.size(), b);
    }
    return out;
  };
  const std::string head =
      line({{0, "* Gwiazdką zaczyna się wiersz komentarza"}}, 88) + "\r\n" +
      line({{0, "*Identyfikator książki           "}, {33, "*Identyfikator czytelnika        "},
            {66, "Data jox.   Term. zwr."}},
           88) +
      "\r\n";
  // The text stops after the line of Ż-101 without its line end, because this is the one line that
  // grows when the associated subfields are asked for. Each check adds either the shelf and the
  // line end, or the line end alone.
  const std::string body =
      line({{0, "C-001"}, {33, "C3"}, {66, "2022.02.12"}, {78, "bezterminowo"}}, 90) + "\r\n" +
      line({{0, "Ż-101(P)"}, {33, "C1"}, {66, "2024.03.05"}, {78, "2024.04.04"}}, 88);
  const std::string rest = line({{0, "Ż-102"}, {33, "C2"}, {66, "2023.10.05"}, {78, "2023.10.19"}}, 88) + "\r\n" +
                           line({{0, "Ż-103"}, {33, "C1"}, {66, "2024.02.27"}, {78, "2024.03.28"}}, 88) + "\r\n";
  {
    Sandbox box;
    fixture(box);
    // After E and K the N answers the question on reminders and comments and the T the one on
    // associated subfields. The two checks on the screen fix this order, which the file's content
    // relies on.
    RunResult r = box.run("JOX", {"bazospis"}, kMenu + " E K N T \\ENTE", clock());
    EXPECT_EQ(r.row(8), "Czy eksportować informacje o monitach i komentarze [T/N, Enter = N]") << r.screen_text();
    EXPECT_EQ(r.row(9), "Czy eksportować podpola stowarzyszone [T/N, Enter = N]") << r.screen_text();
    EXPECT_EQ(box.read("joxo.txt"), head + body + qelfix::mz("  Półka 7") + "\r\n" + rest);
  }
  {
    Sandbox box;
    fixture(box);
    box.run("JOX", {"bazospis"}, kMenu + " E K N N \\ENTE", clock());
    EXPECT_EQ(box.read("joxo.txt"), head + body + "\r\n" + rest);
  }
  {
    // Enter, as both questions say, answers N.
    Sandbox box;
    fixture(box);
    box.run("JOX", {"bazospis"}, kMenu + " E K \\ENTE \\ENTE \\ENTE", clock());
    EXPECT_EQ(box.read("joxo.txt"), head + body + "\r\n" + rest);
  }
}

// Text as Windows 1250 bytes.
std::string cp1250(const std::string& utf8) { return statstest::inPage(utf8, 3); }

// The reader history of C1 on screen, newest first.
const std::vector<std::string> kReaderHistory = {
    "KTO?          5                        ║CO?           5",
    "                                       ║",
    "100   aC1 nKowalska, Anna s0           ║245   aPrzedwiośnie",
    "                                       ║852   hŻ-101(P) (W) s0 cPółka 7",
    "STAN                                   ║",
    "_Ż 101 (W)                             ║",
    "_Ż 103 (W)                             ║",
    "                                       ║",
    "STAN                                   ║",
    "_Ż 102 (R)                             ║",
    "                                       ║",
    "                                       ║",
    "                                       ║",
    "                                       ║",
    "                                       ║",
    "                                       ║",
    "                                       ║",
    "                     ╔═════════════════║══════════════════╗",
    "                     ║******  HISTORIA CZYTELNIKA  *******║",
    "                     ║                                    ║",
    "=====================║   Data wypożyczenia: 05.03.2024    ║=====================",
    "  F1   F2/F3  F4/F5  ║   Data zwrotu:       wypożyczone   ║     S          F10",
    " HELP   MAS  <==/==> ║                                    ║   SZUKAJ      KOŃCZ",
    "                     ╚════════════════════════════════════╝",
};

TEST(JoxHistoryRun, ReaderHistoryOnScreen) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kMenu + " I I " + typed("C1") + "\\ENTE", clock());
  expectRows(r, kReaderHistory);
  // Two older entries on; past the oldest the end message.
  RunResult older = box.run("JOX", {"bazospis"}, kMenu + " I I " + typed("C1") + "\\ENTE N N", clock());
  EXPECT_EQ(trimmed(bookRow(older)), "245   aFerdydurke") << older.screen_text();
  // Column 25 is the start of the text in the box: 21 columns of the key bar, one of the frame and
  // three blanks. The rest of the row is taken along, so the right half of the bar is checked too.
  EXPECT_EQ(from(older.row(20), 25), "Data wypożyczenia: 22.02.2024    ║=====================");
  EXPECT_EQ(from(older.row(21), 25), "Data zwrotu:       05.03.2024    ║     S          F10");
  RunResult end = box.run("JOX", {"bazospis"}, kMenu + " I I " + typed("C1") + "\\ENTE N N N N N", clock());
  EXPECT_EQ(end.row(24).find("Koniec danych dla tego czytelnika"), 0u) << end.screen_text();
}

TEST(JoxHistoryRun, NextIdentifiersAndLeaving) {
  Sandbox box;
  fixture(box);
  // C ends C1's history; the prompt asks again: C3's open-ended loan of the
  // reading-room copy, out since 2022.
  RunResult next = box.run("JOX", {"bazospis"}, kMenu + " I I " + typed("C1") + "\\ENTE C " + typed("C3") + "\\ENTE",
                           clock());
  EXPECT_EQ(trimmed(bookRow(next)), "245   aEncyklopedia") << next.screen_text();
  EXPECT_EQ(from(next.row(20), 25), "Data wypożyczenia: 12.02.2022    ║=====================");
  EXPECT_EQ(from(next.row(21), 25), "Data zwrotu:       wypożyczone   ║     S          F10");
  // An empty answer, X and Ctrl+F10 go back to the history menu.
  for (const std::string keys : {" C \\ENTE", " X", " \\FC0"}) {
    SCOPED_TRACE(keys);
    RunResult r = box.run("JOX", {"bazospis"}, kMenu + " I I " + typed("C1") + "\\ENTE" + keys, clock());
    // Only trailing blanks are dropped, so the heading still has to start at its own column.
    EXPECT_EQ(trimmed(r.row(2)), "                      Historia czytelnika, książki, ...") << r.screen_text();
  }
}

TEST(JoxHistoryRun, BookHistoryAndVisits) {
  Sandbox box;
  fixture(box);
  // The history runs from the newest loan: 22.02.2024, then 24.11.2023, then 27.06.2023. Two steps
  // on therefore show the loan of C2, after two of C1.
  RunResult book = box.run("JOX", {"bazospis"}, kMenu + " I K Ż - 1 0 4 \\ENTE N N", clock());
  EXPECT_EQ(from(book.row(18), 22), "********  HISTORIA KSIĄŻKI  ********║") << book.screen_text();
  EXPECT_EQ(book.row(2).find("100   aC2 nNowak, Jan s0"), 0u) << book.screen_text();
  EXPECT_EQ(from(book.row(20), 25), "Data wypożyczenia: 27.06.2023    ║=====================");
  RunResult visits = box.run("JOX", {"bazospis"}, kMenu + " I O " + typed("C4") + "\\ENTE", clock());
  // A visit has one date, so only row 21 is filled, unlike a loan with its two dates on rows 20
  // and 21. The next run takes C5, who has no visits, and gets a message instead of an empty
  // display.
  EXPECT_EQ(from(visits.row(18), 22), "****** ODWIEDZINY CZYTELNIKA *******║") << visits.screen_text();
  EXPECT_EQ(from(visits.row(21), 25), "Data odwiedzin:    05.03.2024    ║     S          F10");
  EXPECT_EQ(visits.row(2).find("100   aC4 nŻak, Łucja s0"), 0u) << visits.screen_text();
  RunResult none = box.run("JOX", {"bazospis"}, kMenu + " I O " + typed("C5") + "\\ENTE", clock());
  EXPECT_EQ(none.row(24).find("Brak odwiedzin dla tego czytelnika"), 0u) << none.screen_text();
}

// Kept in UTF-8 and converted by the tests just before comparing. The loans are ordered by the day
// of lending, newest first; all three were returned on the same day, so that date cannot decide.
// Each part brings the line breaks before it, which is why the title has none after it and why two
// histories can simply be joined.
const std::string kBookFile =
    "\r\n******************************\r\nHistoria wypożyczeń dla książki:"
    "\r\n\r\nŻ 104\r\n  Ferdydurke  "
    "\r\n\r\nC1\r\n  Kowalska, Anna  \r\n  2024.02.22 - 2024.03.05 \r\n"
    "\r\n\r\nC1\r\n  Kowalska, Anna  \r\n  2023.11.24 - 2024.03.05 \r\n"
    "\r\n\r\nC2\r\n  Nowak, Jan  \r\n  2023.06.27 - 2024.03.05 \r\n";

TEST(JoxHistoryRun, BookHistoryToTheFile) {
  Sandbox box;
  fixture(box);
  // Z chooses the history, T agrees to the file, and then the identifier is asked for. It is typed
  // as Ż-104, while the file names the book as "Ż 104".
  RunResult r = box.run("JOX", {"bazospis"}, kMenu + " I Z T Ż - 1 0 4 \\ENTE", clock());
  EXPECT_EQ(r.row(24).find("Koniec danych dla tej książki"), 0u) << r.screen_text();
  EXPECT_EQ(box.read("joxo.txt"), cp1250(kBookFile));
  // A second history is appended.
  box.run("JOX", {"bazospis"}, kMenu + " I Z T Ż - 1 0 4 \\ENTE \\ESC \\ENTE", clock());
  // The file left by the run before is still there, so two copies are expected. Were it emptied at
  // opening, only one would be found.
  EXPECT_EQ(box.read("joxo.txt"), cp1250(kBookFile + kBookFile));
}

// C2's loan of Ż-104 of 2023 added again with the dates given (loan and
// return, YYMMDD each): "" or what failed.
std::string addLoanOfC2(const Sandbox& box, const std::vector<std::string>& dates) {
  // The storage calls open the file by its plain name, so they have to run inside the box's
  // folder. The text returned by the inner function becomes the helper's result, and the callers
  // compare it with "".
  return qeltest::inDir(box, [&] {
    int32_t h = 0;
    if (OPENX("kat.jox", 'W', &h) != 0) return std::string("open");
    // A key of this index has 77 bytes and starts with the loan's and the return's date, six
    // digits each. Starting from a key of zeros, the walk looks for one beginning with 230627. The
    // copy is made with its length given, so zero bytes within the key are kept.
    uint8_t key[77] = {};
    int32_t ref = 0;
    std::string found;
    for (int rc = GETKEY(h, "st", key, &ref, 'A', nullptr, 0, nullptr); rc == 0 && found.empty();
         rc = GETKEY(h, "st", key, &ref, 'N', nullptr, 0, nullptr))
      if (std::memcmp(key, "230627", 6) == 0) found.assign(reinterpret_cast<char*>(key), 77);
    if (found.empty()) return std::string("no loan of 2023-06-27");
    int rc = 0;
    for (const std::string& d : dates) {
      // Only the first 12 bytes change: "991220991228" makes a loan of 20 December 1999 returned
      // on the 28th, and the other 65 bytes stay as they were found. After a failed add the
      // remaining dates are passed over, so rc keeps the first failure.
      found.replace(0, 12, d);
      if (rc == 0) rc = ADDKEY(h, "st", found.data(), ref, nullptr);
    }
    // CLOSEX stands first in the condition, so the file is closed even when an add has failed. The
    // result is empty only if both the closing and the adds succeeded.
    return CLOSEX(h) == 0 && rc == 0 ? std::string() : std::string("add");
  });
}

// A loan of 1999 in a book's history (its keys' dates 991220 and 991228,
// which as texts follow every date of the 2000s): listed last, as the
// oldest, and written as of 1999, not 2099; on the screen it comes after
// the loan of 2023 and shows 20.12.1999.
TEST(JoxHistoryRun, ALoanOf1999IsTheOldestAndOf1999) {
  Sandbox box;
  fixture(box);
  ASSERT_EQ(addLoanOfC2(box, {"991220991228"}), "");
  const RunResult r = box.run("JOX", {"bazospis"}, kMenu + " I Z T Ż - 1 0 4 \\ENTE", clock());
  EXPECT_EQ(r.row(24).find("Koniec danych dla tej książki"), 0u) << r.screen_text();
  // The old history is expected unchanged with the new entry behind it. Ordered by the two-digit
  // year as text, 99 would come before 24 and 23 and the entry would head the list.
  EXPECT_EQ(box.read("joxo.txt"), cp1250(kBookFile + "\r\n\r\nC2\r\n  Nowak, Jan  \r\n  1999.12.20 - 1999.12.28 \r\n"));
  // The first three entries are those of kBookFile, so three steps on are needed to reach the
  // added one.
  const RunResult older = box.run("JOX", {"bazospis"}, kMenu + " I K Ż - 1 0 4 \\ENTE N N N", clock());
  EXPECT_EQ(from(older.row(20), 25), "Data wypożyczenia: 20.12.1999    ║=====================") << older.screen_text();
  EXPECT_EQ(from(older.row(21), 25), "Data zwrotu:       28.12.1999    ║     S          F10");
  EXPECT_EQ(older.row(2).find("100   aC2 nNowak, Jan s0"), 0u) << older.screen_text();
}

// At the window's end, on a clock of 2095: a key of 95 is of 2095 and the
// newest, one of 96 of 1996 and the oldest.
TEST(JoxHistoryRun, AtTheWindowsEndTheYearsUpToTheClocksAreOfThe2090s) {
  Sandbox box;
  fixture(box);
  // The two keys lie on either side of the boundary for a clock of 2095. The years read from two
  // digits then run from 1996 to 2095: 95 is not after the clock's year and stays in its century,
  // while 96 would be, and falls back to 1996.
  ASSERT_EQ(addLoanOfC2(box, {"950101950105", "960101960105"}), "");
  RunOptions o;
  // Own options instead of clock(), whose day in 2024 would make both added loans entries of the
  // 1990s.
  o.env = {{"QEL_CLOCK", "2095-06-01 10:00:00"}};
  const RunResult r = box.run("JOX", {"bazospis"}, kMenu + " I Z T Ż - 1 0 4 \\ENTE", o);
  EXPECT_EQ(r.row(24).find("Koniec danych dla tej książki"), 0u) << r.screen_text();
  const std::string head = "\r\n******************************\r\nHistoria wypożyczeń dla książki:"
                           "\r\n\r\nŻ 104\r\n  Ferdydurke  ";
  const std::string c2 = "\r\n\r\nC2\r\n  Nowak, Jan  \r\n  ";
  // kBookFile begins with the same bytes as head, so cutting off head.size() bytes leaves its
  // three loans. The cut is made in UTF-8, before the conversion, where both lengths agree. The
  // loan of 2095 goes before the three and that of 1996 after them.
  EXPECT_EQ(box.read("joxo.txt"), cp1250(head + c2 + "2095.01.01 - 2095.01.05 \r\n" + kBookFile.substr(head.size()) +
                                         c2 + "1996.01.01 - 1996.01.05 \r\n"));
}

TEST(JoxHistoryRun, RestrictedAccessMasksTheReaders) {
  Sandbox box;
  fixture(box);
  // The reader is still asked for by the true identifier, and it works; only what is shown is
  // masked. The search over the whole screen means that the typed C1 must not stay visible either.
  RunResult r = box.run("JOX", {"bazospis"}, kMenuRestricted + " I I " + typed("C1") + "\\ENTE", clock());
  EXPECT_EQ(r.screen_text().find("C1"), std::string::npos) << r.screen_text();
  EXPECT_EQ(r.row(2).find("100   a** nKowalska, Anna s0"), 0u) << r.screen_text();
  // The file has to be masked like the screen: both readers' identifiers become "**" while names
  // and dates stay, so the entries of C1 and C2 can be told apart by name alone.
  box.run("JOX", {"bazospis"}, kMenuRestricted + " I Z T Ż - 1 0 4 \\ENTE", clock());
  EXPECT_EQ(box.read("joxo.txt"),
            cp1250("\r\n******************************\r\nHistoria wypożyczeń dla książki:"
                   "\r\n\r\nŻ 104\r\n  Ferdydurke  "
                   "\r\n\r\n**\r\n  Kowalska, Anna  \r\n  2024.02.22 - 2024.03.05 \r\n"
                   "\r\n\r\n**\r\n  Kowalska, Anna  \r\n  2023.11.24 - 2024.03.05 \r\n"
                   "\r\n\r\n**\r\n  Nowak, Jan  \r\n  2023.06.27 - 2024.03.05 \r\n"));
}

}  // namespace

}  // namespace jox_history_e2e_test
