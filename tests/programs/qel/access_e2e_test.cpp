// The keys that change a found document under each access letter of the
// database list, as docs/QEL.md and the found document's help page give
// them: under T at once; under C (search with modification) the document
// is shown for reading, Shift+F2 switches it to writing, and the letters
// W, M and U allow entering, modifying and deleting; and F1 in each view
// of a document shows that view's page.  On the demo catalogue with its
// entry's letters changed, the real QEL on the headless console.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace access_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// The demo with its entry under the access letters.
void makeDemo(const Sandbox& box, const std::string& letters) {
  ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  box.write("bazospis", "SYS\n$(4)<  Katalog demonstracyjny QEL\nKatalog " + letters + " katalog\n");
}

// From the database list: document n found by number.
std::string found(int n) { return "\\ENTE \\F5 " + std::to_string(n) + " \\ENTE"; }

// From a document found by number: back out of QEL.
const char* const kLeave = " \\F0 \\ENTE \\F0 \\F0";

struct BarCase {
  const char* name;
  const char* letters;
  std::string keys;  // after the document is found
  bool wpr, mod, skr;  // F2 WPR, F3 MOD, F7 SKR on the key bar
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class FoundDocumentBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(FoundDocumentBar, OffersWhatTheLettersAllow) {
  const BarCase& c = GetParam();
  Sandbox box;
  makeDemo(box, c.letters);
  const RunResult r = box.run("QEL", {"bazospis"}, found(5) + c.keys);
  ASSERT_EQ(r.row(20).rfind("dokument      5", 0), 0u) << r.screen_text();
  const std::string bar = r.row(22);
  EXPECT_EQ(bar.find("F2 WPR") != std::string::npos, c.wpr) << bar;
  EXPECT_EQ(bar.find("F3 MOD") != std::string::npos, c.mod) << bar;
  EXPECT_EQ(bar.find("F7 SKR") != std::string::npos, c.skr) << bar;
  // Where F2 and F3 change nothing they step through the masks.
  if (!c.wpr) {
    EXPECT_NE(bar.find("F2 MAS-"), std::string::npos) << bar;
  }
  if (!c.mod) {
    EXPECT_NE(bar.find("F3 MAS+"), std::string::npos) << bar;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Letters, FoundDocumentBar,
    ::testing::Values(BarCase{"TAtOnce", "TWMU", "", true, true, true},
                      BarCase{"CReadsFirst", "CWMU", "", false, false, false},
                      BarCase{"CWMUAfterShiftF2", "CWMU", " \\FS2", true, true, true},
                      BarCase{"CWMAfterShiftF2", "CWM", " \\FS2", true, true, false},
                      BarCase{"CWAfterShiftF2", "CW", " \\FS2", true, false, false},
                      BarCase{"CAloneAfterShiftF2", "C", " \\FS2", true, true, true},
                      BarCase{"ShiftF2Twice", "CWMU", " \\FS2 \\FS2", false, false, false},
                      BarCase{"NReadsOnly", "N", " \\FS2", false, false, false},
                      // After a save the document is for reading again, and
                      // so is every document shown anew.
                      BarCase{"ReadingAfterASave", "CWMU", " \\FS2 \\F3 \\END x \\F8", false, false, false},
                      BarCase{"ReadingOnTheNextDocument", "CWMU", " \\FS2 \\F5 \\F4", false, false, false}),
    [](const ::testing::TestParamInfo<BarCase>& i) { return std::string(i.param.name); });

// The subordinates' view (Ctrl+F6 on Trylogia, 14: Ogniem i mieczem, 15,
// and Potop, 16) starts for reading under C as well; Shift+F2 there
// switches to writing and steps on as the last step did, and F4 goes back
// with the writing kept.
TEST(SharedAccess, ShiftF2InTheSubordinatesViewStepsOn) {
  Sandbox box;
  makeDemo(box, "CWMU");
  const std::string view = found(14) + " \\FC6";
  const RunResult reading = box.run("QEL", {"bazospis"}, view);
  EXPECT_EQ(reading.row(20).rfind("dokument     15", 0), 0u) << reading.screen_text();
  EXPECT_EQ(reading.row(22).find("F3 MOD"), std::string::npos) << reading.row(22);
  const RunResult switched = box.run("QEL", {"bazospis"}, view + " \\FS2");
  EXPECT_EQ(switched.row(20).rfind("dokument     16", 0), 0u) << switched.screen_text();
  EXPECT_NE(switched.row(22).find("F3 MOD"), std::string::npos) << switched.row(22);
  const RunResult back = box.run("QEL", {"bazospis"}, view + " \\FS2 \\F4");
  EXPECT_EQ(back.row(20).rfind("dokument     15", 0), 0u) << back.screen_text();
  EXPECT_NE(back.row(22).find("F3 MOD"), std::string::npos) << back.row(22);
}

// F1 in each view of a found document shows the page of that view: the
// found document, its superior (Shift+F6 on Ogniem i mieczem, 15), the
// subordinates (Ctrl+F6 on Trylogia, 14) and the marked list seen as one
// text (the list menu's Shift+F8).
TEST(SharedAccess, EachViewOfADocumentShowsItsOwnHelpPage) {
  struct Case {
    std::string keys;
    const char* heading;
    const char* line;
  } cases[] = {
      {found(5) + " \\F1", "ZNALEZIONY DOKUMENT", "F6        - zaznaczenie dokumentu (lista dokumentów zaznaczonych)"},
      {found(15) + " \\FS6 \\F1", "DOKUMENT NADRZĘDNY", "Oglądasz dokument nadrzędny dokumentu znalezionego."},
      {found(14) + " \\FC6 \\F1", "DOKUMENTY PODRZĘDNE", "F4 / F5 - poprzedni / następny dokument podrzędny"},
      {found(5) + " \\F6 \\F5 \\F6 \\F0 \\ENTE \\F8 \\FS8 \\F1", "OGLĄDANIE LISTY",
       "PgDn, +, Enter    - 19 wierszy dalej"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    Sandbox box;
    makeDemo(box, "CWMU");
    const RunResult r = box.run("QEL", {"bazospis"}, c.keys);
    EXPECT_EQ(r.row(0), std::string("     ") + c.heading) << r.screen_text();
    EXPECT_TRUE(r.screen_contains(c.line)) << r.screen_text();
  }
}

// A document's stored record, "" when it cannot be read (deleted).
std::string stored(const Sandbox& box, int32_t n) {
  return qeltest::inDir(box, [n] {
    std::string rec;
    if (qelfix::open("katalog", 'r') != 0) return std::string("not opened");
    if (CZYTbaz(0, n) == 0) rec.assign(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
    qelfix::close();
    return rec;
  });
}

// Under CWMU, the entry the README gives several workstations: Shift+F2
// and F3 modify Przedwiośnie (F8 saves), then on the next document
// Shift+F2, F7 and T delete Ludzie bezdomni.  Both are stored so, the
// change log says so, the lock files are gone and the indexes hold the
// documents' keys and no other.
TEST(SharedAccess, ModifyAndDeleteUnderCWMUByTheDocumentedKeys) {
  Sandbox box;
  makeDemo(box, "CWMU");
  const std::string before6 = stored(box, 6), before7 = stored(box, 7);
  ASSERT_NE(before6, "");
  const RunResult r = box.run("QEL", {"bazospis"},
                              found(5) + " \\FS2 \\F3 \\END " + qeltest::typed("Aaa") + "\\F8 \\F5 \\FS2 \\F7 T" + kLeave);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_NE(stored(box, 5).find("Aaa"), std::string::npos);
  EXPECT_EQ(stored(box, 6), "");
  EXPECT_EQ(stored(box, 7), before7);
  EXPECT_EQ(qeltest::changeLog(box, "katalog.log"), (std::vector<std::string>{"5 M", "6 U"}));
  EXPECT_TRUE(qeltest::namesIn(box.path("TMP")).empty());
  const auto keys = qeltest::inDir(box, [] {
    std::vector<qelfix::Key> k;
    if (qelfix::open("katalog", 'r') == 0) {
      k = qelfix::dumpIndexes();
      qelfix::close();
    }
    return k;
  });
  EXPECT_FALSE(keys.empty());
  EXPECT_EQ(keys, qeltest::inDir(box, [] { return qelfix::rebuiltKeys("katalog", "audit"); }));
}

// F1 on a found document gives the keys as they are under each letter:
// under C, Shift+F2 before a change.  So does F1 at the question how to
// open a database named without a list.
TEST(SharedAccess, TheHelpGivesShiftF2UnderC) {
  Sandbox box;
  makeDemo(box, "CWMU");
  const RunResult r = box.run("QEL", {"bazospis"}, found(5) + " \\F1");
  for (const char* t : {"ZNALEZIONY DOKUMENT", "F3  - modyfikacja dokumentu (F8 zapisuje)",
                        "F7  - usunięcie dokumentu (po potwierdzeniu \"T\")",
                        "maskę; Shift+F2 przełącza czytanie i pisanie - przed każdą zmianą,",
                        "U usuwać; CWMU - wszystko."})
    EXPECT_TRUE(r.screen_contains(t)) << t << "\n" << r.screen_text();
  const RunResult open = box.run("QEL", {}, qeltest::typed("katalog") + "\\ENTE \\F1");
  EXPECT_TRUE(open.screen_contains("OTWIERANIE BAZY")) << open.screen_text();
  EXPECT_TRUE(open.screen_contains("pokazuje się do czytania: Shift+F2 przed każdą zmianą pozwala"))
      << open.screen_text();
}

}  // namespace

}  // namespace access_e2e_test
