// NUX's screens on the headless dump: the first page of the structure
// (F1, F1 of the structure viewing) gives the index file's figures as they
// are, as QEL's administrator page does.
#include <gtest/gtest.h>

#include <string>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace nux_screens_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// The help, a work folder and the database "kat" built from text.
void catalogue(const Sandbox& box, const std::string& text) {
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  ASSERT_EQ(qeltest::inDir(box, [&] { return qelfix::build("kat", text); }), "");
}

TEST(NuxScreens, TheStructurePageShowsTheIndexFilesFigures) {
  Sandbox box;
  box.write("bazospis", "SYS\nKatalog TWMU kat\n");
  catalogue(box,
            "index AU autor 40\n"
            "field 100\nsub a index AU\n"
            "doc\n100 $a Prus\n"
            "doc\n100 $a Sienkiewicz\n");
  const RunResult nux = box.run("NUX", {}, "kat \\ENTE T \\F1 \\F1");
  ASSERT_EQ(nux.exit_code, qeltest::kKeysUsedUp) << nux.screen_text();
  ASSERT_EQ(nux.row(2).rfind("Dł. bloku w indeksach:", 0), 0u) << nux.screen_text();
  // The same figures as QEL's administrator page of the same database.
  const RunResult qel = box.run("QEL", {"bazospis"}, "\\ENTE \\F1 \\F1");
  ASSERT_EQ(qel.row(2).rfind("Dł. bloku w indeksach:", 0), 0u) << qel.screen_text();
  EXPECT_EQ(nux.row(2), qel.row(2));
  EXPECT_EQ(nux.row(2).rfind("Dł. bloku w indeksach:   2048", 0), 0u) << nux.row(2);
}

// The screens that walk the fields or subfields one by one: their key bar
// has no room, so the question says on its row what Enter gives (it goes
// on to the next element and leaves this one as it was).  The question's
// row is whole within the 80 columns and the element lines follow it;
// Enter lists the next element with nothing answered for the first.
TEST(NuxScreens, TheStepThroughQuestionsSayEnterLeavesTheElement) {
  struct Case {
    const char* keys;      // after the database's choice
    const char* question;  // its row, whole
  };
  const Case cases[] = {
      {"\\F8 \\F4 1 \\ENTE \\F5 \\F1", "Czy pole / podpole jest obowiązkowe? (\"Enter\" - bez zmian)"},
      {"\\F8 \\F4 1 \\ENTE \\F5 \\F4", "Czy pole / podpole może wystąpić tylko raz? (\"Enter\" - bez zmian)"},
      {"\\F8 \\F4 1 \\ENTE \\F6", "Czy wyświetlać wymienione pole? (\"Enter\" - bez zmian)"},
      {"\\F8 \\F4 1 \\ENTE \\F7", "Czy wyświetlać wymienione podpole? (\"Enter\" - bez zmian)"},
      {"\\F8 \\F4 1 \\ENTE \\F4 \\F1", "czy zmienić nazwę wymienionego pola: (\"Enter\" - bez zmian)"},
      {"\\F8 \\F4 1 \\ENTE \\F4 \\F4", "czy zmienić nazwę wymienionego podpola: (\"Enter\" - bez zmian)"},
      {"\\F8 \\F4 1 \\ENTE \\F4 \\F7", "Czy zmienić znaki umowne wymienionego podpola: (\"Enter\" - bez zmian)"},
      {"\\F2 \\FA2 T A K", "do pozostawienia, a minus - do skreślenia): (\"Enter\" - bez zmian)"},
      {"\\F2 \\FA3 T A K", "do pozostawienia, a minus - do skreślenia): (\"Enter\" - bez zmian)"},
      {"\\F2 \\FA4 T A K", "czy dopisać pole po wymienionym polu: (\"Enter\" - bez zmian)"},
      {"\\F2 \\FA5 T A K", "czy dopisać podpole po wymienionym podpolu: (\"Enter\" - bez zmian)"},
      {"\\F3 \\F2", "(\"Enter\" - bez zmian)"},
      {"\\F3 \\F3", "czy sortować podpole (w nawiasie aktualny stan) (\"Enter\" - bez zmian)"},
  };
  Sandbox box;
  catalogue(box,
            "index AU autor 40\n"
            "field 100\nsub a index AU\nsub b\n"
            "field 245\nsub a\nsub b\n"
            "mask 1 Pierwsza\n"
            "doc\n100 $a Prus\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::string keys = std::string("kat \\ENTE T ") + c.keys;
    const RunResult asked = box.run("NUX", {}, keys);
    ASSERT_EQ(asked.exit_code, qeltest::kKeysUsedUp) << asked.screen_text();
    int at = 0;
    while (at < 20 && asked.row(at) != c.question) ++at;
    if (at >= 19) {
      ADD_FAILURE() << "no question row\n" << asked.screen_text();
      continue;
    }
    // The first element's line below it (after a blank row or two).
    int line = at + 1;
    while (line < 20 && asked.row(line).empty()) ++line;
    ASSERT_LT(line, 19) << asked.screen_text();
    const std::string first = asked.row(line);
    const RunResult enter = box.run("NUX", {}, keys + " \\ENTE");
    ASSERT_EQ(enter.exit_code, qeltest::kKeysUsedUp) << enter.screen_text();
    EXPECT_EQ(enter.row(at), c.question) << enter.screen_text();
    EXPECT_EQ(enter.row(line), first) << enter.screen_text();
    EXPECT_FALSE(enter.row(line + 1).empty()) << enter.screen_text();
  }
}

}  // namespace

}  // namespace nux_screens_e2e_test
