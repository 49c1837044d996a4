// JOX end to end, item 3 of the main menu: the desk on a loans fixture
// whose titles and readers have subfields shown in loan views (books "kat"
// with the title 245 $a and the copy's location 852 $l, readers "czyt"
// with the card number 100 $a and the name 100 $n; 245 $r refers to a
// copy of the title; a books identifier key
// of 8 characters against the readers' 20; today 2024-03-05).  The
// desk's switches are those of loan standards with a settings word of 0:
// the readers panel stands on the left and has the focus first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loans/lib/joxdump.h"
#include "loans/lib/standardset.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "loans/jox/joxe2e.h"
#include "loans/lib/statstext.h"
#include "storage/BAZAD.h"
#include "storage/NUXF.h"

namespace jox_panels_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kBooks =
    "index ID sygnatura 8 flags 10 unique\n"
    "index TY tytul 60\n"
    "field 245 index TY\n"
    "sub a loans 08\n"
    "sub r loans 10\n"
    "field 852\n"
    "sub h index ID loans 04\n"
    "sub l loans 08\n"
    "sub s loans 40\n"
    "loanstd 0 30 14 5 3 0 0 0 50\n"
    "loanstd 1 0 0 0 0 0 0 0 0\n"
    "loanstatus 0 zwykły\n"
    "loanstatus 1 czytelnia\n"
    "loanpass ab12\n"
    "doc\n245 $a Przedwiośnie\n852 $h Ż-101 $l Magazyn $s 0\n"
    "doc\n245 $a Lalka\n852 $h Ż-102 $l Półka A $s 0\n852 $h Ż-105 $l Półka B $s 0\n"
    "doc\n245 $a Chłopi\n852 $h Ż-103 $s 0\n"
    "doc\n245 $a Ferdydurke\n852 $h Ż-104 $s 0\n"
    "doc\n245 $a Encyklopedia\n852 $h C-001 $s 1\n";

const char* const kReaders =
    "index ID karta 20 flags 10 unique\n"
    "index NA nazwisko 40\n"
    "field 100\n"
    "sub a index ID loans 0C\n"
    "sub n index NA loans 08\n"
    "sub s loans 40\n"
    "doc\n100 $a C1 $n Kowalska, Anna $s 0\n"
    "doc\n100 $a C2 $n Nowak, Jan $s 0\n"
    "doc\n100 $a C3 $n Wiśniewski, Piotr $s 1\n"
    "doc\n100 $a C4 $n Żak, Łucja $s 0\n"
    "doc\n100 $a CZYT-000042 $n Długi, Numer $s 0\n";

RunOptions clock() {
  RunOptions o;
  o.env = {{"QEL_CLOCK", joxe2e::kToday}, {"QEL_SPAWN_LOG", "spawn.log"}};
  return o;
}

void fixture(Sandbox& box, const std::string& options = "", const std::string& moreBooks = "",
             const std::string& moreLoans = "") {
  joxe2e::writeList(box, "Ksiazki" + (options.empty() ? "" : " " + options) + " r kat czyt");
  const std::string books = std::string(kBooks) + moreBooks;
  const std::string loans = std::string(loanstest::kStandardLoans) + moreLoans;
  ASSERT_EQ(qeltest::inDir(box, [&] { return loanstest::buildSet(books, kReaders, loans); }), "");
}

// Into the desk: the pair opened with its password, then D.
const std::string kDesk = joxe2e::kOpen + " D ";
// The same with restricted access: Enter at the password, a key after the
// notice.
const std::string kDeskRestricted = joxe2e::kOpenRestricted + " D ";

// Characters typed one by one, a UTF-8 letter as one key.
std::string typed(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) continue;
    out += ' ';
  }
  return out;
}

// An identifier typed at the identifier entry from the index list (Esc).
std::string ident(const std::string& id) { return "\\ESC " + typed(id) + "\\ENTE "; }

// The screen cells of a row (UTF-8, one string each).
std::vector<std::string> cells(const RunResult& r, int row) {
  const std::string& s = r.screen[static_cast<size_t>(row)];
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = 1;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string rows(const RunResult& r, int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += r.row(i) + "\n";
  return s;
}

// Cells from..to-1 of a row, trailing blanks dropped.
std::string span(const RunResult& r, int row, int from, int to) {
  const std::vector<std::string> c = cells(r, row);
  std::string out;
  for (int k = from; k < to && k < static_cast<int>(c.size()); ++k) out += c[static_cast<size_t>(k)];
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A panel's rows: columns 0-38 (left) or 40-78 (right), trailing blanks
// dropped.
std::string panel(const RunResult& r, int row, bool left) { return span(r, row, left ? 0 : 40, left ? 39 : 79); }

// UTF-8 text with Polish letters as Windows 1250 bytes.
std::string w1250(const std::string& utf8) { return statstest::inPage(utf8, 3); }

// The loan list file after its date header (the list's first line starts
// with its title).
std::string list(const Sandbox& box) {
  const std::string f = box.read("joxo.txt");
  const size_t at = f.find("Zestawienie");
  return at == std::string::npos ? f : f.substr(at);
}

std::string dump(const Sandbox& box) {
  return qeltest::inDir(box, [] { return loanstest::dumpJox("kat.jox"); });
}

TEST(JoxPanels, ReaderAndBookFoundByIdentifierOnBothPanels) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kDesk + ident("C1") + "\\TBL " + ident("Ż-102"), clock());
  EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp);
  const std::vector<std::string> left = {
      "KTO?          5",
      "",
      "100   aC1 nKowalska, Anna s0",
      "",
      "STAN",
      "_Ż 101 (W)",
      "",
      "STAN",
      "_Ż 102 (R)",
  };
  const std::vector<std::string> right = {
      "CO?           6",
      "",
      "245   aLalka",
      "852   hŻ-102 (P) lPółka A s0",
      "852   hŻ-105 ( ) lPółka B s0",
  };
  for (size_t i = 0; i < left.size(); ++i) EXPECT_EQ(panel(r, static_cast<int>(i), true), left[i]) << r.screen_text();
  for (size_t i = 0; i < right.size(); ++i)
    EXPECT_EQ(panel(r, static_cast<int>(i), false), right[i]) << r.screen_text();
  for (int row = 0; row <= 19; ++row) EXPECT_EQ(cells(r, row)[39], "║") << row;
  // The typed copy is the selected one: its identifier highlighted.
  EXPECT_NE(r.attr(3, 47), r.attr(4, 47));
  EXPECT_EQ(r.attr(4, 47), r.attr(2, 47));
  EXPECT_TRUE(r.screen_contains("WYSZUKIWANIE")) << r.screen_text();
}

TEST(JoxPanels, ALongIdentifierTypedOnTheBooksPanelIsLookedUpOnTheReaders) {
  // 11 characters: more than the books identifier key (8), within the
  // readers' (20).  Typed on the books panel, the reader is found and the
  // readers panel has the focus.  A short reader identifier typed there
  // is tried on the books first, silently, then on the readers.
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kDesk + "\\TBL " + ident("CZYT-000042"), clock());
  EXPECT_EQ(panel(r, 0, true), "KTO?          9") << r.screen_text();
  EXPECT_EQ(panel(r, 2, true), "100   aCZYT-000042 nDługi, Numer s0") << r.screen_text();
  EXPECT_EQ(panel(r, 0, false), "               CO?") << "the books panel found nothing: its index list";
  EXPECT_EQ(r.row(24), "") << "no message";
  // The focus is on the readers panel: Tab goes to the books panel, whose
  // identifier entry comes back to its index list.
  RunResult s = box.run("JOX", {"bazospis"}, kDesk + "\\TBL " + ident("C4"), clock());
  EXPECT_EQ(panel(s, 2, true), "100   aC4 nŻak, Łucja s0") << s.screen_text();
  EXPECT_EQ(s.row(24), "") << s.screen_text();
  // Unknown on both: the not-found message, the focus back on the books.
  RunResult u = box.run("JOX", {"bazospis"}, kDesk + "\\TBL " + ident("Q9"), clock());
  EXPECT_TRUE(u.screen_contains("Brak takiego identyfikatora")) << u.screen_text();
}

TEST(JoxPanels, TheOtherSideOfACopyAndOfALoan) {
  Sandbox box;
  fixture(box);
  // The books panel's lent copy: its reader on the readers panel, with the
  // loan of that copy selected; back from the reader's reservation of
  // another copy to its title.
  const std::string book = kDesk + "\\TBL " + ident("Ż-102");
  RunResult r = box.run("JOX", {"bazospis"}, book + "*", clock());
  EXPECT_EQ(panel(r, 0, true), "KTO?          6") << r.screen_text();
  EXPECT_EQ(panel(r, 2, true), "100   aC2 nNowak, Jan s0");
  EXPECT_EQ(panel(r, 4, true), "STAN");
  EXPECT_EQ(panel(r, 5, true), "_Ż 102 (P)");
  EXPECT_NE(r.attr(5, 2), r.attr(2, 2)) << "the loan of the copy selected";
  RunResult back = box.run("JOX", {"bazospis"}, kDesk + ident("C1") + "\\STD *", clock());
  EXPECT_EQ(panel(back, 0, false), "CO?           6") << back.screen_text();
  EXPECT_NE(back.attr(3, 47), back.attr(2, 47)) << "the reserved copy selected";
}

TEST(JoxPanels, DetailsAndSummaryBoxes) {
  Sandbox box;
  fixture(box);
  const std::string book = kDesk + "\\TBL " + ident("Ż-102");
  // Details of the lent and overdue copy: its reader and loan, then (any
  // key) each reservation in queue order; F10 stops.
  RunResult loan = box.run("JOX", {"bazospis"}, book + "?", clock());
  EXPECT_EQ(rows(loan, 5, 14),
            "                    C2 Nowak, Jan\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "                       Data wypożyczenia: 05.10.2023\n"
            "                       Przewidyw. zwrot:  19.10.2023\n"
            "\n"
            "\n"
            "\n")
      << loan.screen_text();
  EXPECT_NE(loan.row(16).find("F10: koniec"), std::string::npos);
  RunResult first = box.run("JOX", {"bazospis"}, book + "? x", clock());
  EXPECT_EQ(first.row(5), "                    C1 Kowalska, Anna") << first.screen_text();
  EXPECT_EQ(first.row(10), "                       Data rezerwacji:   04.03.2024");
  RunResult second = box.run("JOX", {"bazospis"}, book + "? x x", clock());
  EXPECT_EQ(second.row(5), "                    C4 Żak, Łucja") << second.screen_text();
  RunResult over = box.run("JOX", {"bazospis"}, book + "? \\F0", clock());
  EXPECT_EQ(panel(over, 3, false), "852   hŻ-102 (P) lPółka A s0") << "the box gone, the panel back";
  // A free copy has no details: the key does nothing.
  RunResult free = box.run("JOX", {"bazospis"}, book + "\\STD ?", clock());
  EXPECT_EQ(free.row(16).find("F10"), std::string::npos) << free.screen_text();
  // The readers panel: the title of the selected loan, the copy's own
  // subfields only.
  RunResult reader = box.run("JOX", {"bazospis"}, kDesk + ident("C2") + "?", clock());
  // The box stands from column 16; the panel's loan line shows left of it.
  auto boxText = [&](int row) {
    std::string t;
    const std::vector<std::string> c = cells(reader, row);
    for (size_t i = 16; i < c.size(); ++i) t += c[i];
    return t.substr(0, t.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(boxText(5), "    Lalka") << reader.screen_text();
  EXPECT_EQ(boxText(6), "    Półka A");
  EXPECT_NE(reader.row(16).find("Naciśnij jakiś klawisz"), std::string::npos);
  // The summary of the title: two copies, one lent and overdue.
  RunResult sum = box.run("JOX", {"bazospis"}, book + ".", clock());
  EXPECT_EQ(rows(sum, 8, 11),
            "                       Identyfikatorów:          2\n"
            "                       W tym wypożyczonych:      1\n"
            "                             przeterminowanych:  1\n"
            "\n")
      << sum.screen_text();
  RunResult sumr = box.run("JOX", {"bazospis"}, kDesk + ident("C1") + ".", clock());
  EXPECT_EQ(sumr.row(11), "                       Zarezerwowano:            1") << sumr.screen_text();
}

TEST(JoxPanels, LoansView) {
  Sandbox box;
  fixture(box);
  // The reader C1: one loan (the reservation is not a loan).
  RunResult r = box.run("JOX", {"bazospis"}, kDesk + ident("C1") + "\\F9", clock());
  EXPECT_EQ(rows(r, 0, 3),
            "Ż 101\n"
            "  Przedwiośnie\n"
            "  Magazyn\n"
            "Data wypożyczenia: 05.03.2024           Przewidyw. zwrot:  04.04.2024\n")
      << r.screen_text();
  EXPECT_TRUE(r.screen_contains("WYPOŻYCZENIA"));
  // Esc puts the desk back.
  RunResult back = box.run("JOX", {"bazospis"}, kDesk + ident("C1") + "\\F9 \\ESC", clock());
  EXPECT_EQ(panel(back, 2, true), "100   aC1 nKowalska, Anna s0") << back.screen_text();
  EXPECT_TRUE(back.screen_contains("WYSZUKIWANIE"));
}

TEST(JoxPanels, LoanListIntoTheListFile) {
  // The list's text after the file's date header, in Windows 1250.
  Sandbox box;
  fixture(box, "{UH=60}");
  RunResult r = box.run("JOX", {"bazospis"}, kDesk + ident("C1") + "\\FS9", clock());
  EXPECT_TRUE(r.screen_contains("Wpisano do zbioru \"joxo.txt\"")) << r.screen_text();
  EXPECT_EQ(list(box), w1250("Zestawienie wypożyczeń przez:\n"
                             "       C1 Kowalska, Anna\n"
                             "\n"
                             "\n"
                             "Ż 101 Przedwiośnie Magazyn\n"
                             "Data wypożyczenia: 2024.03.05\n"
                             "Termin zwrotu:     2024.04.04\n"
                             "\n"
                             "\f\n"));
  EXPECT_FALSE(box.exists("spawn.log")) << "the viewer comes after the message";
  // Two lists in one run: the second goes to the file set up by the first.
  Sandbox twice;
  fixture(twice, "{UH=60,J=N}");
  twice.run("JOX", {"bazospis"}, kDesk + ident("C1") + "\\FS9 \\ESC \\FS9 \\ESC", clock());
  const std::string both = list(twice);
  EXPECT_NE(both.find("Zestawienie", 1), std::string::npos) << both;
  box.run("JOX", {"bazospis"}, kDesk + ident("C1") + "\\FS9 \\ESC", clock());
  EXPECT_NE(box.read("spawn.log").find("joxo.txt"), std::string::npos) << "the viewer started on the list";
  // The books panel's list under J=N3 (no viewer) and I=F (no form feed):
  // the title's fields, then the lent copy with its reader.
  Sandbox quiet;
  fixture(quiet, "{UH=60,J=N3,I=F}");
  quiet.run("JOX", {"bazospis"}, kDesk + "\\TBL " + ident("Ż-102") + "\\FS9 \\ESC", clock());
  EXPECT_EQ(list(quiet), w1250("Zestawienie wypożyczeń:\n"
                               "       Lalka\n"
                               "       Półka A\n"
                               "       Półka B\n"
                               "\n"
                               "\n"
                               "Ż-102 C2 Nowak, Jan\n"
                               "Data wypożyczenia: 2023.10.05\n"
                               "Termin zwrotu:     2023.10.19\n"
                               "\n"));
  EXPECT_FALSE(quiet.exists("spawn.log"));
}

TEST(JoxPanels, VisitIsRegisteredOnTheReadersPanel) {
  Sandbox box;
  fixture(box);
  const std::string before = dump(box);
  const std::string log = box.read("kat.log");
  RunResult r = box.run("JOX", {"bazospis"}, kDesk + ident("CZYT-000042") + "\\FA9", clock());
  EXPECT_TRUE(r.screen_contains("Zarejestrowano")) << r.screen_text();
  const std::string after = dump(box);
  EXPECT_NE(after.find("date=240305 reader=\"CZYT 000042\" ref=1"), std::string::npos) << after;
  EXPECT_EQ(before.find("CZYT"), std::string::npos);
  EXPECT_EQ(box.read("kat.log"), log) << "a visit writes no log line";
  // On the books panel the key registers nothing.
  Sandbox books;
  fixture(books);
  const std::string was = dump(books);
  books.run("JOX", {"bazospis"}, kDesk + "\\TBL " + ident("Ż-102") + "\\FA9", clock());
  EXPECT_EQ(dump(books), was);
}

TEST(JoxPanels, F10AndCtrlF10LeaveTheirStates) {
  Sandbox box;
  fixture(box);
  // F10 in the document state: back to the key of the index, whose keys
  // the browser shows (the panel's criteria cleared); Ctrl+F10 leaves the
  // desk for the main menu.
  RunResult keyEntry = box.run("JOX", {"bazospis"}, kDesk + ident("C1") + "\\F0", clock());
  EXPECT_TRUE(keyEntry.screen_contains("PRZEGL. INDEKSU")) << keyEntry.screen_text();
  EXPECT_EQ(panel(keyEntry, 3, true), "C1");
  RunResult leave = box.run("JOX", {"bazospis"}, kDesk + ident("C1") + "\\FC0", clock());
  EXPECT_TRUE(leave.screen_contains("Udostępnianie")) << leave.screen_text();
  EXPECT_FALSE(leave.screen_contains("Kowalska")) << "the desk cleared";
  // F10 in the index list leaves the desk too.
  RunResult list = box.run("JOX", {"bazospis"}, kDesk + "\\F0", clock());
  EXPECT_TRUE(list.screen_contains("Udostępnianie")) << list.screen_text();
}

TEST(JoxPanels, RestrictedAccessMasksTheReaderIdentifier) {
  Sandbox box;
  fixture(box);
  // Typed as stars.
  RunResult typing = box.run("JOX", {"bazospis"}, kDeskRestricted + "\\ESC C 1", clock());
  EXPECT_EQ(typing.row(23), "Podaj identyfikator: **") << typing.screen_text();
  // In the panel.
  const std::string reader = kDeskRestricted + "\\ESC C 1 \\ENTE ";
  RunResult shown = box.run("JOX", {"bazospis"}, reader, clock());
  EXPECT_EQ(panel(shown, 2, true), "100   a** nKowalska, Anna s0") << shown.screen_text();
  // In the loans view and the loan list of the books panel (the reader of
  // the copy), and the details leave the reader out.
  const std::string book = kDeskRestricted + "\\TBL \\ESC " + typed("Ż-102") + "\\ENTE ";
  RunResult view = box.run("JOX", {"bazospis"}, book + "\\F9", clock());
  EXPECT_EQ(view.row(1), "  ** Nowak, Jan") << view.screen_text();
  RunResult details = box.run("JOX", {"bazospis"}, book + "?", clock());
  EXPECT_EQ(details.row(5), "") << details.screen_text();
  EXPECT_NE(details.row(10).find("05.10.2023"), std::string::npos);
}

TEST(JoxPanels, FixedLengthIdentifierUnderRestrictedAccessIsTypedAsStars) {
  // K=2: exactly two keys, no Enter; each shown as a star.
  Sandbox box;
  fixture(box, "{K=2}");
  RunResult one = box.run("JOX", {"bazospis"}, kDeskRestricted + "\\ESC C", clock());
  EXPECT_EQ(one.row(23), "Podaj identyfikator: *") << one.screen_text();
  RunResult two = box.run("JOX", {"bazospis"}, kDeskRestricted + "\\ESC C 2", clock());
  EXPECT_EQ(panel(two, 2, true), "100   a** nNowak, Jan s0") << two.screen_text();
}

TEST(JoxPanels, ReaderAndBookFoundByIndexAndKey) {
  Sandbox box;
  fixture(box);
  // The readers panel: the first index (karta), the cursor down to C1, F6.
  RunResult reader = box.run("JOX", {"bazospis"}, kDesk + "\\ENTE \\STD \\F6", clock());
  EXPECT_EQ(panel(reader, 0, true), "KTO?          5  (1 /1)") << reader.screen_text();
  EXPECT_EQ(panel(reader, 2, true), "100   aC1 nKowalska, Anna s0");
  // The books panel: the second index (tytul), the key typed, F6.
  RunResult book = box.run("JOX", {"bazospis"}, kDesk + "\\TBL \\STD \\ENTE L \\ENTE \\F6", clock());
  EXPECT_EQ(panel(book, 0, false), "CO?           6  (1 /1)") << book.screen_text();
  EXPECT_EQ(panel(book, 2, false), "245   aLalka");
  EXPECT_TRUE(book.screen_contains("WYSZUKIWANIE"));
}

TEST(JoxPanels, TabInTheIndexBrowserAndBack) {
  // Tab in the readers' key browser gives the books panel its index list;
  // Tab there comes back to the same browser, which still searches.
  Sandbox box;
  fixture(box);
  const std::string browse = kDesk + "\\ENTE ";
  RunResult there = box.run("JOX", {"bazospis"}, browse + "\\TBL", clock());
  EXPECT_EQ(panel(there, 1, false), "Wybierz indeks i naciśnij \"Enter\"") << there.screen_text();
  EXPECT_EQ(panel(there, 3, true), "C1") << "the browser stays on the left";
  EXPECT_TRUE(there.screen_contains("WYBIERZ INDEKS"));
  RunResult back = box.run("JOX", {"bazospis"}, browse + "\\TBL \\TBL", clock());
  EXPECT_TRUE(back.screen_contains("PRZEGL. INDEKSU")) << back.screen_text();
  EXPECT_EQ(panel(back, 0, true), " Indeks:   karta");
  RunResult found = box.run("JOX", {"bazospis"}, browse + "\\TBL \\TBL \\STD \\F6", clock());
  EXPECT_EQ(panel(found, 2, true), "100   aC1 nKowalska, Anna s0") << found.screen_text();
}

// The index browser's key bar, rows 21 (keys) and 22 (labels), stays
// whole on either panel: with no criteria, with two (their AND/OR toggle
// on row 23) and after F4 took one back off (the toggle erased).
struct BrowserBarCase {
  const char* name;
  const char* keys;   // from the desk into the browser and on
  bool left;          // the panel the browser stands on
  const char* row23;  // the panel's part of row 23
};

class BrowserBar : public ::testing::TestWithParam<BrowserBarCase> {};

TEST_P(BrowserBar, ShowsEveryKeyWithItsLabel) {
  const BrowserBarCase& c = GetParam();
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kDesk + c.keys, clock());
  ASSERT_TRUE(r.screen_contains("PRZEGL. INDEKSU")) << r.screen_text();
  EXPECT_EQ(r.row(21), "  F1        F4        F5         F6         F7                  F9         F10")
      << r.screen_text();
  EXPECT_EQ(r.row(22), " HELP      USUŃ      USTAW     SZUKAJ     LICZ                REZYGN.     KOŃCZ")
      << r.screen_text();
  EXPECT_EQ(panel(r, 23, c.left), c.row23) << r.screen_text();
}

INSTANTIATE_TEST_SUITE_P(
    OnBothPanels, BrowserBar,
    ::testing::Values(BrowserBarCase{"Readers", "\\ENTE", true, ""},
                      BrowserBarCase{"Books", "\\TBL \\STD \\ENTE", false, ""},
                      BrowserBarCase{"ReadersTwoCriteria", "\\ENTE \\F5 \\STD \\F5", true,
                                     "warunków:  2          Alt+F7:  I   LUB"},
                      BrowserBarCase{"BooksOneTakenBack", "\\TBL \\STD \\ENTE \\F5 \\STD \\F5 \\F4", false,
                                     "warunków:  1"}),
    [](const auto& info) { return info.param.name; });

TEST(JoxPanels, RestrictedAccessPicksNoIndexOnTheReadersPanel) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kDeskRestricted + "\\ENTE", clock());
  EXPECT_EQ(panel(r, 1, true), "Wybierz indeks i naciśnij \"Enter\"") << r.screen_text();
  EXPECT_FALSE(r.screen_contains("Indeks:"));
  EXPECT_EQ(r.row(24), "Dla wyszukania Czytelnika: wpisz Esc i identyfikator");
  // The books panel picks its index as usual.
  RunResult b = box.run("JOX", {"bazospis"}, kDeskRestricted + "\\TBL \\STD \\ENTE", clock());
  EXPECT_EQ(panel(b, 0, false), " Indeks:   tytul") << b.screen_text();
}

TEST(JoxPanels, IdentifierEntryOptions) {
  // Each case: the entry's options, the panel typed on (true: books, after
  // Tab), the keys after Esc, and what the left (readers) and right
  // (books) panels then show on their first text row ("" nothing).
  struct Case {
    const char* options;
    bool books;
    std::string keys;
    const char* reader;
    const char* book;
    const char* message;  // on row 24, "" none
  };
  const Case cases[] = {
      // The suffix must end the text and is cut off; it is read as raw
      // keys shown as stars, without the prompt.
      {"{H=X}", false, "C 1 X \\ENTE", "100   aC1 nKowalska, Anna s0", "", ""},
      {"{H=X}", false, "C 1 \\ENTE", "", "", ""},
      {"{H=X}", false, "X \\ENTE", "", "", ""},
      // Prefixes of each panel.
      {"{HC=C}", false, "1 \\ENTE", "100   aC1 nKowalska, Anna s0", "", ""},
      {"{HK=C}", true, "- 0 0 1 \\ENTE", "", "245   aEncyklopedia", ""},
      // Check characters cut from the end: both panels, or one.
      {"{V=2}", false, "C 2 x y \\ENTE", "100   aC2 nNowak, Jan s0", "", ""},
      {"{VC=1}", false, "C 3 9 \\ENTE", "100   aC3 nWiśniewski, Piotr s1", "", ""},
      {"{VK=1}", false, "C 3 9 \\ENTE", "", "", "Brak takiego identyfikatora"},
      // Leading zeros dropped; nothing left gives up.
      {"{I=-}", false, "0 0 C 4 \\ENTE", "100   aC4 nŻak, Łucja s0", "", ""},
      {"{I=-}", false, "0 0 0 \\ENTE", "", "", ""},
      // Without the automatic choice a reader typed on the books panel is
      // not found; with it, it is.
      {"{I=O}", true, "C 4 \\ENTE", "", "", "Brak takiego identyfikatora"},
      {"", true, "C 4 \\ENTE", "100   aC4 nŻak, Łucja s0", "", ""},
      // '@': a copy typed goes straight to its borrower.
      {"{I=@}", true, typed("Ż-102") + "\\ENTE", "100   aC2 nNowak, Jan s0", "245   aLalka", ""},
  };
  for (const Case& c : cases) {
    Sandbox box;
    fixture(box, c.options);
    RunResult r =
        box.run("JOX", {"bazospis"}, kDesk + (c.books ? "\\TBL " : "") + "\\ESC " + c.keys, clock());
    const std::string what = std::string(c.options) + " " + c.keys;
    EXPECT_EQ(panel(r, 2, true), c.reader) << what << "\n" << r.screen_text();
    EXPECT_EQ(panel(r, 2, false), c.book) << what << "\n" << r.screen_text();
    if (c.message[0]) EXPECT_EQ(r.row(24).rfind(c.message, 0), 0u) << what << ": " << r.row(24);
    else EXPECT_EQ(r.row(24), "") << what;
  }
}

TEST(JoxPanels, SuffixedIdentifierIsTypedAsStarsWithoutThePrompt) {
  Sandbox box;
  fixture(box, "{H=X}");
  RunResult r = box.run("JOX", {"bazospis"}, kDesk + "\\ESC C 1", clock());
  EXPECT_EQ(r.row(23), "                     **") << r.screen_text();
}

TEST(JoxPanels, LoansViewPagesThroughTheLentCopies) {
  // A title (document 10) with eight copies Z-1 .. Z-8, all lent to C3 but
  // Z-4: each lent copy takes three rows (its identifier, the reader, the
  // loan), six to a page.
  std::string copies = "doc\n245 $a Zbiór\n";
  std::string loans;
  for (int i = 1; i <= 8; ++i) {
    copies += "852 $h Z-" + std::to_string(i) + " $s 0\n";
    if (i != 4) loans += "lend Z-" + std::to_string(i) + " C3 10 7 1175" + std::to_string(i) + " 30\n";
  }
  Sandbox box;
  fixture(box, "", copies, loans);
  const std::string view = kDesk + "\\TBL " + ident("Z-1") + "\\F9 ";
  auto firstIds = [](const RunResult& r) {
    std::string ids;
    for (int row = 0; row < 20; row += 3) ids += r.row(row).substr(0, 3) + " ";
    return ids;
  };
  RunResult first = box.run("JOX", {"bazospis"}, view, clock());
  EXPECT_EQ(first.row(1), "  C3 Wiśniewski, Piotr") << first.screen_text();
  EXPECT_EQ(first.row(2), "Data wypożyczenia: 04.03.2024           Przewidyw. zwrot:  03.04.2024");
  EXPECT_EQ(firstIds(first), "Z-1 Z-2 Z-3 Z-5 Z-6 Z-7  ") << first.screen_text();
  struct Case {
    const char* keys;
    const char* ids;
  };
  const Case cases[] = {
      {"\\PGD", "Z-8       "},
      {"\\PGD \\PGD", "Z-8       "},                        // nothing after the last
      {"\\PGD \\PGU", "Z-7 Z-8     "},                      // back one copy
      {"\\STD \\STD \\STD", "Z-5 Z-6 Z-7 Z-8   "},          // Z-4 is not lent
      {"\\STG", "Z-1 Z-2 Z-3 Z-5 Z-6 Z-7  "},               // nothing before the first
      {"\\PGD \\HOM", "Z-1 Z-2 Z-3 Z-5 Z-6 Z-7  "},
  };
  for (const Case& c : cases) {
    RunResult r = box.run("JOX", {"bazospis"}, view + c.keys, clock());
    std::string want = c.ids;
    EXPECT_EQ(firstIds(r).substr(0, want.size()), want) << c.keys << "\n" << r.screen_text();
  }
}

TEST(JoxPanels, EndOfTheHitsAndReservationDetailsOnTheReadersPanel) {
  Sandbox box;
  fixture(box);
  // One hit: F5 gives "Koniec zbioru" and the document stays.
  RunResult end = box.run("JOX", {"bazospis"}, kDesk + "\\ENTE \\STD \\F6 \\F5", clock());
  EXPECT_EQ(end.row(24).rfind("Koniec zbioru", 0), 0u) << end.screen_text();
  EXPECT_EQ(panel(end, 0, true), "KTO?          5  (1 /1)");
  // The reader's reservation: the title and the reservation's date.
  RunResult res = box.run("JOX", {"bazospis"}, kDesk + ident("C1") + "\\STD ?", clock());
  EXPECT_EQ(span(res, 5, 19, 61), " Lalka") << res.screen_text();
  EXPECT_EQ(span(res, 6, 19, 61), " Półka A");
  EXPECT_EQ(span(res, 10, 19, 61), "    Data rezerwacji:   04.03.2024");
}

TEST(JoxPanels, OptionsDialogOnAltF1) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kDesk + ident("C1") + "\\<A-F1> Y", clock());
  const std::vector<std::string> golden = {
      "                         WYBIERZ OPCJE I NACIŚNIJ ENTER",
      "                     (wybranie opcji przez wskazaną literę)",
      "",
      "               okres:    Domyślny    Proponowany      wprowadzanY",
      "               przekroczenia:        Sygnalizować     Ignorować",
      "               komentarze:           Wprowadzać,      pomiJać",
      "               symbole:              w słUpku         Obok siebie",
      "               menu:                 pEłne            skRócone",
      "               potwierdzać zwrot:    Tak              Nie",
  };
  for (size_t i = 0; i < golden.size(); ++i) {
    // The dialog's inside, columns 14-65; the markers (character 16) stand
    // before the current choices.
    std::string want = golden[i].size() > 14 ? golden[i].substr(14) : "";
    size_t k = 0;
    std::string unmarked;
    for (const std::string& c : cells(r, static_cast<int>(i) + 6)) {
      if (k >= 14 && k < 66) unmarked += c == "►" ? " " : c;
      ++k;
    }
    while (!unmarked.empty() && unmarked.back() == ' ') unmarked.pop_back();
    EXPECT_EQ(unmarked, want) << i << "\n" << r.screen_text();
  }
  // Y chose typed periods; the others are the standards' (limits
  // signalled, comments entered, pseudo-fields in a column, full menu,
  // return confirmed).
  const int markers[6] = {52, 35, 35, 35, 35, 35};
  for (int line = 0; line < 6; ++line)
    EXPECT_EQ(cells(r, 9 + line)[static_cast<size_t>(markers[line])], "►") << line << "\n" << r.screen_text();
  // Enter ends it; the desk is back.
  RunResult back = box.run("JOX", {"bazospis"}, kDesk + ident("C1") + "\\<A-F1> Y \\ENTE", clock());
  EXPECT_EQ(panel(back, 2, true), "100   aC1 nKowalska, Anna s0") << back.screen_text();
  EXPECT_NE(back.row(22).find("MAS-"), std::string::npos) << back.screen_text();
  // The short menu (R): the bar without the mask and stepping entries.
  RunResult brief = box.run("JOX", {"bazospis"}, kDesk + ident("C1") + "\\<A-F1> R \\ENTE", clock());
  EXPECT_EQ(brief.row(22).find("MAS"), std::string::npos) << brief.screen_text();
  EXPECT_EQ(brief.row(22).find("POPRZ"), std::string::npos);
  EXPECT_NE(brief.row(22).find("INFO"), std::string::npos);
}

TEST(JoxPanels, TheCopyTheTitleRefersTo) {
  // "," on the books panel selects the copy whose identifier the title's
  // reference subfield (loans flag 0x10) holds.
  Sandbox box;
  fixture(box, "", "doc\n245 $a Tom $r Ż-107\n852 $h Ż-106 $s 0\n852 $h Ż-107 $s 0\n");
  const std::string book = kDesk + "\\TBL " + ident("Ż-106");
  RunResult before = box.run("JOX", {"bazospis"}, book, clock());
  ASSERT_EQ(panel(before, 3, false), "852   hŻ-106 ( ) s0") << before.screen_text();
  EXPECT_NE(before.attr(3, 47), before.attr(4, 47));
  RunResult after = box.run("JOX", {"bazospis"}, book + ",", clock());
  EXPECT_EQ(after.attr(3, 47), after.attr(2, 47)) << after.screen_text();
  EXPECT_NE(after.attr(4, 47), after.attr(2, 47)) << "Ż-107 selected";
  // On the readers panel the key does nothing.
  RunResult reader = box.run("JOX", {"bazospis"}, kDesk + ident("C1") + ", \\STD", clock());
  EXPECT_NE(reader.attr(8, 2), reader.attr(2, 2)) << reader.screen_text();
}

TEST(JoxPanels, LoanListAsAStatementThroughTheFixedTemplate) {
  // Option I letter Y with MD=: the readers panel's list goes through the
  // reminder template into monity.txt (the reader, each loan, the end).
  Sandbox box;
  fixture(box, "{I=Y,MD=wzor.mon,J=N}");
  box.write("wzor.mon", "Do: $C\"100\"n\"$L1\r\n$*Ksiazka: $K\"245\"a\" termin $DZ$L1\r\n$*Koniec$L1\r\n");
  RunResult r = box.run("JOX", {"bazospis"}, kDesk + ident("C2") + "\\FS9", clock());
  EXPECT_EQ(r.row(24).rfind("Zestawienie wypisano", 0), 0u) << r.screen_text();
  const std::string file = box.read("monity.txt");
  const size_t at = file.find("Do:");
  EXPECT_EQ(at == std::string::npos ? file : file.substr(at),
            w1250("Do: Nowak, Jan\nKsiazka: Lalka termin 2023.10.19\nKoniec\n"))
      << file;
  EXPECT_FALSE(box.exists("joxo.txt"));
  EXPECT_EQ(panel(r, 0, false), "               CO?") << "the books panel untouched";
  // On the books panel the list is the plain one.
  Sandbox books;
  fixture(books, "{I=Y,MD=wzor.mon,J=N,UH=60}");
  books.write("wzor.mon", "Do: $C\"100\"n\"$L1\r\n");
  books.run("JOX", {"bazospis"}, kDesk + "\\TBL " + ident("Ż-102") + "\\FS9", clock());
  EXPECT_EQ(list(books).substr(0, 12), w1250("Zestawienie "));
}

TEST(JoxPanels, SteppingThroughTheHitsStartsEachTitleAtItsFirstCopy) {
  // Two titles "Lalka" (documents 6 and 10), two copies each: the second
  // copy selected on the first, F5 shows the second title with its first
  // copy selected; F4 goes back.
  Sandbox box;
  fixture(box, "", "doc\n245 $a Lalka\n852 $h Ż-108 $s 0\n852 $h Ż-109 $s 0\n");
  const std::string hits = kDesk + "\\TBL \\STD \\ENTE L \\ENTE \\F6 ";
  RunResult first = box.run("JOX", {"bazospis"}, hits + "\\STD", clock());
  EXPECT_EQ(panel(first, 0, false), "CO?           6  (1 /2)") << first.screen_text();
  EXPECT_NE(first.attr(4, 47), first.attr(2, 47)) << "the second copy selected";
  RunResult next = box.run("JOX", {"bazospis"}, hits + "\\STD \\F5", clock());
  EXPECT_EQ(panel(next, 0, false), "CO?          10  (2 /2)") << next.screen_text();
  EXPECT_EQ(panel(next, 3, false), "852   hŻ-108 ( ) s0");
  EXPECT_NE(next.attr(3, 47), next.attr(2, 47)) << "the first copy selected";
  EXPECT_EQ(next.attr(4, 47), next.attr(2, 47));
  RunResult back = box.run("JOX", {"bazospis"}, hits + "\\STD \\F5 \\F4", clock());
  EXPECT_EQ(panel(back, 0, false), "CO?           6  (1 /2)") << back.screen_text();
  EXPECT_NE(back.attr(3, 47), back.attr(2, 47));
}

TEST(JoxPanels, BooksPanelOnTheLeftWhenTheSettingsSaySo) {
  // Bit 0 of the loan standards' settings word: the books panel on the
  // left, with the focus first.
  Sandbox box;
  fixture(box);
  auto settings = [] {
    if (qelfix::open("kat", 'w') != 0) return std::string("open");
    // The description opened for writing too.
    ZAMbaz(0);
    if (OTWbaz0(0, 'w', 'w', 'w') != 0 || CZYTopi(0, 0) != 0) return std::string("open for writing");
    std::string e;
    if (CZYTstdw(0) != 0) e = "read";
    OPIstd.setting2 = 1;
    if (e.empty() && ZAPstdw(0, 1) != 0) e = "write";
    qelfix::close();
    return e;
  };
  ASSERT_EQ(qeltest::inDir(box, settings), "");
  RunResult r = box.run("JOX", {"bazospis"}, kDesk + ident("Ż-102") + "\\TBL " + ident("C1"), clock());
  EXPECT_EQ(panel(r, 0, true), "CO?           6") << r.screen_text();
  EXPECT_EQ(panel(r, 2, true), "245   aLalka");
  EXPECT_EQ(panel(r, 0, false), "KTO?          5");
  EXPECT_EQ(panel(r, 2, false), "100   aC1 nKowalska, Anna s0");
  EXPECT_EQ(cells(r, 5)[39], "║");
}

TEST(JoxPanels, RestrictedAccessReturnsNoLoanButCancelsAReservation) {
  // The reader C1 has the loan of Ż-101 (first) and the reservation of
  // Ż-102 (second).  F7 on the loan does nothing; on the reservation it
  // cancels it.
  Sandbox box;
  fixture(box);
  const std::string reader = kDeskRestricted + "\\ESC C 1 \\ENTE ";
  const std::string before = dump(box);
  RunResult loan = box.run("JOX", {"bazospis"}, reader + "\\F7", clock());
  EXPECT_EQ(dump(box), before);
  EXPECT_EQ(panel(loan, 5, true), "_Ż 101 (W)") << loan.screen_text();
  RunResult res = box.run("JOX", {"bazospis"}, reader + "\\STD \\F7", clock());
  const std::string after = dump(box);
  EXPECT_NE(after, before);
  EXPECT_NE(before.find("reader=\"C1\" book=\"Ż 102\""), std::string::npos) << before;
  EXPECT_EQ(after.find("reader=\"C1\" book=\"Ż 102\""), std::string::npos) << after;
  EXPECT_NE(after.find("reader=\"C1\" book=\"Ż 101\""), std::string::npos) << "the loan stays";
  EXPECT_EQ(panel(res, 8, true), "") << res.screen_text();
}

TEST(JoxPanels, OptionsDialogLaysTheReadersLoansInAColumnOrSideBySide) {
  // C1 with two loans (Ż-101, Ż-103): after U in the options dialog each
  // loan stands on a line of its own, after O side by side.
  Sandbox box;
  fixture(box, "", "", "lend Ż-103 C1 7 5 11752 30\n");
  const std::string reader = kDesk + ident("C1");
  RunResult column = box.run("JOX", {"bazospis"}, reader + "\\<A-F1> U \\ENTE", clock());
  EXPECT_EQ(panel(column, 4, true), "STAN") << column.screen_text();
  EXPECT_EQ(panel(column, 5, true), "_Ż 101 (W)");
  EXPECT_EQ(panel(column, 6, true), "_Ż 103 (W)");
  RunResult side = box.run("JOX", {"bazospis"}, reader + "\\<A-F1> U \\ENTE \\<A-F1> O \\ENTE", clock());
  EXPECT_EQ(panel(side, 4, true), "STAN   _Ż 101 (W) _Ż 103 (W)") << side.screen_text();
  EXPECT_EQ(panel(side, 5, true), "");
}

}  // namespace

}  // namespace jox_panels_e2e_test
