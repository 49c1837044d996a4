// The code page of a database list: its labels, its screen-text lines and
// the chosen entry's label (the main menu's title and the browse screen's
// last row) are shown through the conversion from the code page the list's
// letters give (M, L, I, W; Windows 1250 without one), in every program of
// the core that reads a list; a list saved in UTF-8 by a Linux editor is
// refused with a message naming the code page it is read in.
#include <gtest/gtest.h>

#include <string>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace list_codepage_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kCatalogue =
    "field 245\n"
    "sub a\n"
    "doc\n"
    "245 $a Lalka\n";

// The list's text in UTF-8: a screen-text line on row 3, then one entry.
const std::string kList = "SYS\n$(3)Biblioteka Gminna w Łące\nŚwiętość TWMU kat\n";

// The list's text in a code page: its bytes for the letters of kList (the
// Polish ones, one byte each), by the tables of the four code pages.
std::string in(const std::string& utf8, const char* const polish[18]) {
  static const char* const kLetters[18] = {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż",
                                           "Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż"};
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    bool done = false;
    for (int k = 0; k < 18 && !done; ++k) {
      const std::string l = kLetters[k];
      if (utf8.compare(i, l.size(), l) == 0) {
        out += polish[k];
        i += l.size();
        done = true;
      }
    }
    if (!done) out += utf8[i++];
  }
  return out;
}

// ą ć ę ł ń ó ś ź ż, then Ą ... Ż.
const char* const kWindows1250[18] = {"\xB9", "\xE6", "\xEA", "\xB3", "\xF1", "\xF3", "\x9C", "\x9F", "\xBF",
                                      "\xA5", "\xC6", "\xCA", "\xA3", "\xD1", "\xD3", "\x8C", "\x8F", "\xAF"};
const char* const kMazovia[18] = {"\x86", "\x8D", "\x91", "\x92", "\xA4", "\xA2", "\x9E", "\xA6", "\xA7",
                                  "\x8F", "\x95", "\x90", "\x9C", "\xA5", "\xA3", "\x98", "\xA0", "\xA1"};
const char* const kIso88592[18] = {"\xB1", "\xE6", "\xEA", "\xB3", "\xF1", "\xF3", "\xB6", "\xBC", "\xBF",
                                   "\xA1", "\xC6", "\xCA", "\xA3", "\xD1", "\xD3", "\xA6", "\xAC", "\xAF"};

void makeCatalogue(const Sandbox& box) {
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  box.write("daqv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", kCatalogue); }), "");
}

class ListPrograms : public ::testing::TestWithParam<const char*> {};

// The grid of a list in Windows 1250 (no letter): the screen-text line and
// the label as they are written; the same list in UTF-8 is refused.
TEST_P(ListPrograms, ShowAListInItsCodePageAndRefuseOneInUtf8) {
  const char* program = GetParam();
  Sandbox box;
  makeCatalogue(box);
  box.write("bazospis", in(kList, kWindows1250));
  const RunResult grid = box.run(program, {"bazospis"});
  EXPECT_EQ(grid.row(3), "                           Biblioteka Gminna w Łące") << grid.screen_text();
  EXPECT_EQ(grid.row(9), "Świętość") << grid.screen_text();
  box.write("bazospis", kList);
  const RunResult refused = box.run(program, {"bazospis"});
  EXPECT_EQ(refused.row(24).rfind("Bazospis zapisano w UTF-8; ma być w kodzie Windows 1250", 0), 0u)
      << refused.screen_text();
  EXPECT_FALSE(refused.screen_contains("Wybierz bazę")) << refused.screen_text();
}

INSTANTIATE_TEST_SUITE_P(Core, ListPrograms, ::testing::Values("QEL", "DAQ", "HUV", "NUX", "NUXW"));

// The letters M and I name the list's code page: its texts are shown
// through their conversion, and a list in UTF-8 is told to be in the code
// page its letter names.
TEST(ListLetters, NameTheCodePageOfTheTexts) {
  struct Case {
    const char* letter;
    const char* const* polish;
    const char* name;
  } cases[] = {{"M", kMazovia, "Mazovia"}, {"I", kIso88592, "ISO 8859-2"}, {"W", kWindows1250, "Windows 1250"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    Sandbox box;
    makeCatalogue(box);
    const std::string list = "SYS " + std::string(c.letter) + kList.substr(3);
    box.write("bazospis", in(list, c.polish));
    const RunResult grid = box.run("QEL", {"bazospis"});
    EXPECT_EQ(grid.row(3), "                           Biblioteka Gminna w Łące") << grid.screen_text();
    EXPECT_EQ(grid.row(9), "Świętość") << grid.screen_text();
    box.write("bazospis", list);
    const RunResult refused = box.run("QEL", {"bazospis"});
    EXPECT_EQ(refused.row(24).rfind("Bazospis zapisano w UTF-8; ma być w kodzie " + std::string(c.name), 0), 0u)
        << refused.screen_text();
  }
}

// The chosen entry's label is shown in the main menu's title and on the
// last row of a found document as it is written (its Polish letters are
// kept in the code page of the program texts, whatever the database's).
TEST(ChosenLabel, IsShownAsWritten) {
  Sandbox box;
  makeCatalogue(box);
  box.write("bazospis", in(kList, kWindows1250));
  const RunResult menu = box.run("QEL", {"bazospis"}, "\\ENTE");
  EXPECT_NE(menu.row(1).find("════►    Świętość"), std::string::npos) << menu.screen_text();
  const RunResult found = box.run("QEL", {"bazospis"}, "\\ENTE \\F5 * \\ENTE");
  EXPECT_NE(found.row(24).find("baza: Świętość"), std::string::npos) << found.screen_text();
}

// A name in the list that Mazovia cannot write: the message says so, and
// the line above it in which code page the list was read.
TEST(ChosenLabel, ARefusedNameSaysTheListsCodePage) {
  Sandbox box;
  makeCatalogue(box);
  // "ř" of Windows 1250 (0xF8): no letter of Mazovia.
  box.write("bazospis", "SYS\nKatalog TWMU ka\xF8\n");
  const RunResult r = box.run("QEL", {"bazospis"}, "\\ENTE");
  EXPECT_EQ(r.row(23), "bazospis czytany w kodzie Windows 1250") << r.screen_text();
  EXPECT_EQ(r.row(24).rfind("W nazwie bazy jest znak, którego nie ma w kodzie Mazovia", 0), 0u) << r.screen_text();
}

}  // namespace

}  // namespace list_codepage_e2e_test
