// JOX end to end, item 4 of the main menu on the loans fixture (books
// "kat", readers "czyt", kat.jox; today 2024-03-05): the browsing menus,
// the selection form, the reader and book conditions through the real
// documents, and the exports into "joxo.txt".
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "loans/lib/standardset.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "loans/jox/joxe2e.h"

namespace jox_browse_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

using joxe2e::clock;

// Drives the whole program with a string of keys, from the password to item 4 and on, and checks
// the screen it stops at or the export it leaves in joxo.txt. Each Sandbox is filled by the
// fixture before run() starts JOX, with clock() fixing today so that the golden dates hold. Files
// stay in the Sandbox from one run to the next, while the keys begin again at the password. form()
// builds the keys of the conditions; line(), count() and countsHead() build the expected bytes.
void fixture(Sandbox& box) { joxe2e::standardFixture(box); }

// Into item 4: the pair opened with its password, then P.
const std::string kItem4 = joxe2e::kOpen + " P";
// The same with restricted access: Enter at the password, a key after the
// notice.
const std::string kItem4Restricted = joxe2e::kOpenRestricted + " P";

// Each Tab brings its own leading blank, so the result can be added straight to a key string; 0
// gives an empty one.
std::string tabs(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " \\TBL";
  return s;
}

// The selection form from the first menu: the reader's field, subfield
// and content (fields 24-26), the book's (27-29), then Enter.
std::string form(const std::string& reader, const std::string& book) {
  std::string keys = " O";
  auto three = [&](const std::string& triple) {
    // "field/subfield/content"
    size_t a = triple.find('/'), b = triple.rfind('/');
    keys += " " + typed(triple.substr(0, a)) + "\\TBL " + typed(triple.substr(a + 1, b - a - 1)) + "\\TBL " +
            typed(triple.substr(b + 1)) + "\\TBL";
  };
  // The six conditions with an OD and a DO take twelve fields before the reader's first one.
  keys += tabs(12);
  // An empty reader must still be stepped over, or the book's text would land in the reader's
  // fields. An empty book needs no such step, as Enter comes next.
  if (reader.empty()) keys += tabs(3);
  else three(reader);
  if (!book.empty()) three(book);
  return keys + " \\ENTE";
}

// A line of the export in the file's bytes: pieces at their columns over
// blanks, length n, CR LF.
std::string line(const std::vector<std::pair<int, std::string>>& pieces, int n) {
  std::string out(static_cast<size_t>(n), ' ');
  for (const auto& [col, text] : pieces) {
    // Converted before it is measured, since col and size() count bytes and a Polish letter takes
    // two in UTF-8. A piece running past n makes the line longer instead of being cut.
    const std::string b = qelfix::mz(text);
    out.replace(static_cast<size_t>(col), b.size(), b);
  }
  return out + "\r\n";
}

TEST(JoxBrowse, FirstMenuAndConditionForm) {
  Sandbox box;
  fixture(box);
  RunResult menu = box.run("JOX", {"bazospis"}, kItem4, clock());
  EXPECT_EQ(menu.row(4), std::string(20, ' ') + "Przeglądanie, monity, statystyka, ...") << menu.screen_text();
  EXPECT_NE(menu.attr(7, 7), menu.attr(9, 7)) << "the first item's row highlighted";
  EXPECT_EQ(menu.attr(9, 7), menu.attr(0, 0));

  RunResult r = box.run("JOX", {"bazospis"}, kItem4 + " O", clock());
  // The form as it opens. The DO dates of the loan and of the last reminder are today by clock();
  // the due date runs to the upper limit named in note 4.
  const std::vector<std::string> golden = {
      "",
      "     Ustaw warunki i naciśnij \"Enter\":",
      "                                            OD                  DO",
      "",
      "          data wypożyczenia             1992.01.01          2024.03.05",
      "          termin zwrotu                 1992.01.01          2099.12.31",
      "",
      "          przeterminowanie                   0                9999",
      "          data ostatniego monitu        1992.01.01          2024.03.05",
      "          liczba monitów                     0                  99",
      "",
      "          na jaki okres wypożyczono          0                9999",
      "",
      "          baza C  pole:              podpole:              treść:",
      "          baza K  pole:              podpole:              treść:",
      "          komentarz zgodny z:",
      "Uwagi:",
      "   1. Warunki są połączone spójnikiem \"I\"",
      "   2. Data ostatniego monitu jest brana pod uwagę wtedy, gdy są monity",
      "   3. Przeterminowanie jest brane pod uwagę wtedy, gdy \"OD\" nie jest zerem",
      "   4. Dopuszczalne daty: 1992.01.01 - 2099.12.31",
      "   5. W datach \"*\" wprowadza bieżący rok, miesiąc lub dzień",
      "   6. Jeśli \"treść\" zaczyna się od \"*\" - podpole \"zgodne z\", w przeciwnym",
      "      przypadku początek równy; dot. pierwszego wyst. podpola",
  };
  for (size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(r.row(static_cast<int>(i)), golden[i]) << "row " << i;
}

TEST(JoxBrowse, MenusGoBackAndLeave) {
  Sandbox box;
  fixture(box);
  // C: back to the main menu; X: the pair is left for the database list.
  RunResult back = box.run("JOX", {"bazospis"}, kItem4 + " C", clock());
  EXPECT_TRUE(back.screen_contains("Udostępnianie")) << back.screen_text();
  RunResult leave = box.run("JOX", {"bazospis"}, kItem4 + " X", clock());
  EXPECT_TRUE(leave.screen_contains("Wybierz bazę")) << leave.screen_text();
  // The second menu and back from it to the first.
  RunResult second = box.run("JOX", {"bazospis"}, kItem4 + " P", clock());
  EXPECT_EQ(second.row(2), std::string(25, ' ') + "Przeglądanie, eksport, ...") << second.screen_text();
  RunResult first = box.run("JOX", {"bazospis"}, kItem4 + " P C", clock());
  EXPECT_TRUE(first.screen_contains("Przeglądanie, monity, statystyka, ...")) << first.screen_text();
  // Enter at the export's question: nothing exported, the file is there.
  RunResult none = box.run("JOX", {"bazospis"}, kItem4 + " P E \\ENTE", clock());
  EXPECT_EQ(box.read("joxo.txt"), "");
}

const std::string kComment = "* Gwiazdką zaczyna się wiersz komentarza";
const std::string kReaderTitle = "*Identyfikator czytelnika        ";
const std::string kBookTitle = "*Identyfikator książki           ";

// Unlike the heads made by line(), these lines are not padded to a length, and an empty line comes
// first.
std::string countsHead() {
  return qelfix::mz("\r\n" + kComment + "\r\n*Identyfikator czytelnika        Liczba wypożyczeń\r\n");
}

// The caller pads n: "     1" is six wide, so the digit stands in column 38 and one blank is left
// before CR LF.
std::string count(const std::string& reader, const std::string& n) { return line({{0, reader}, {33, n}}, 40); }

struct ExportCase {
  const char* name;
  std::string keys;    // after item 4
  bool restricted;
  std::string golden;  // joxo.txt
};

std::vector<ExportCase> exportCases() {
  // The last title starts at 66 and is 22 long, which gives the 88 of the short line.
  const std::string shortHead =
      line({{0, kComment}}, 88) + line({{0, kReaderTitle}, {33, kBookTitle}, {66, "Data jox.   Term. zwr."}}, 88);
  const std::string longHead = line({{0, kComment}}, 138) +
                               line({{0, kReaderTitle},
                                     {33, kBookTitle},
                                     {66, "Data jox.   Term. zwr."},
                                     {88, "   Monity         Komentarz                       "}},
                                    138);
  // Both identifier titles are 33 wide, so they can change places while the dates stay at 66.
  const std::string bookHead =
      line({{0, kComment}}, 88) + line({{0, kBookTitle}, {33, kReaderTitle}, {66, "Data jox.   Term. zwr."}}, 88);
  // After P and E, L gives the counts, R the reservations, C the reader order and K the book
  // order. For C and K, N or T picks the short or the long line, and the text before Enter is the
  // identifier to start from, empty for the whole list. The word bezterminowo has 12 letters from
  // column 78, so it stretches the short line from 88 to 90 but fits within 138.
  return {
      {"every reader's count", " P E L", false, countsHead() + count("C1", "     1") + count("C2", "     1") +
                                                   count("C3", "     1")},
      {"reader condition: name Nowak", form("100/n/Nowak", "") + " P E L", false,
       countsHead() + count("C2", "     1")},
      {"reader condition that nobody meets", form("100/n/Zzz", "") + " P E L", false, countsHead()},
      {"restricted access masks the readers", " P E L", true,
       countsHead() + count("**", "     1") + count("**", "     1") + count("**", "     1")},
      {"book condition: title contains lalk", form("", "245/a/*lalk") + " P E K N \\ENTE", false,
       bookHead + line({{0, "Ż-102"}, {33, "C2"}, {66, "2023.10.05"}, {78, "2023.10.19"}}, 88)},
      // The long line; the open-ended loan's due day is the word, whole.
      {"reader order, long line", " P E C T \\ENTE", false,
       longHead + line({{0, "C1"}, {33, "Ż-101(P)"}, {66, "2024.03.05"}, {78, "2024.04.04"}}, 138) +
           line({{0, "C2"}, {33, "Ż-102"}, {66, "2023.10.05"}, {78, "2023.10.19"}}, 138) +
           line({{0, "C3"}, {33, "C-001"}, {66, "2022.02.12"}, {78, "bezterminowo"}}, 138)},
      {"open-ended loan in the short line", " P E C N \\ENTE", false,
       shortHead + line({{0, "C1"}, {33, "Ż-101(P)"}, {66, "2024.03.05"}, {78, "2024.04.04"}}, 88) +
           line({{0, "C2"}, {33, "Ż-102"}, {66, "2023.10.05"}, {78, "2023.10.19"}}, 88) +
           line({{0, "C3"}, {33, "C-001"}, {66, "2022.02.12"}, {78, "bezterminowo"}}, 90)},
      {"reader order from C2 typed in lower case", " P E C N " + typed("c2") + "\\ENTE", false,
       shortHead + line({{0, "C2"}, {33, "Ż-102"}, {66, "2023.10.05"}, {78, "2023.10.19"}}, 88) +
           line({{0, "C3"}, {33, "C-001"}, {66, "2022.02.12"}, {78, "bezterminowo"}}, 90)},
      {"restricted access, reader order", " P E C N \\ENTE", true,
       shortHead + line({{0, "**"}, {33, "Ż-101(P)"}, {66, "2024.03.05"}, {78, "2024.04.04"}}, 88) +
           line({{0, "**"}, {33, "Ż-102"}, {66, "2023.10.05"}, {78, "2023.10.19"}}, 88) +
           line({{0, "**"}, {33, "C-001"}, {66, "2022.02.12"}, {78, "bezterminowo"}}, 90)},
      {"reservations in book order", " P E R", false,
       qelfix::mz("\r\n*Gwiazdką zaczyna się wiersz komentarza\r\n*Identyfikator książki           Identyfikator "
                  "czytelnika         Data rez.  Czas rez. Komentarz\r\n") +
           line({{0, "Ż-102"}, {33, "C1"}, {66, "24.03.04"}, {77, "10:15:00"}}, 119) +
           line({{0, "Ż-102"}, {33, "C4"}, {66, "24.03.05"}, {77, "09:00:00"}}, 119)},
  };
}

TEST(JoxBrowse, ExportsGiveTheirGoldenFiles) {
  for (const ExportCase& c : exportCases()) {
    SCOPED_TRACE(c.name);
    // New for each case: an export adds to joxo.txt, so in a shared Sandbox the lines of earlier
    // cases would come before the golden ones.
    Sandbox box;
    fixture(box);
    RunResult r = box.run("JOX", {"bazospis"}, (c.restricted ? kItem4Restricted : kItem4) + c.keys, clock());
    // The closing message must begin the bottom row, which shows that the keys led to the end of
    // an export and did not stop at a question.
    EXPECT_EQ(r.row(24).find("Koniec eksportu"), 0u) << r.screen_text();
    EXPECT_EQ(box.read("joxo.txt"), c.golden);
  }
}

TEST(JoxBrowse, TwoExportsAppend) {
  Sandbox box;
  fixture(box);
  const std::string once = countsHead() + count("C1", "     1") + count("C2", "     1") + count("C3", "     1");
  box.run("JOX", {"bazospis"}, kItem4 + " P E L", clock());
  // The second run writes its headings again as well as its lines, so the file holds the whole
  // text twice.
  box.run("JOX", {"bazospis"}, kItem4 + " P E L", clock());
  EXPECT_EQ(box.read("joxo.txt"), once + once);
}

}  // namespace

}  // namespace jox_browse_e2e_test
