// DAQ's kind menus on the headless screen: their headings in Polish letters
// (the texts in the programs' code page, shown converted) and the note
// beside ISIS within the screen's 80 columns.
#include <gtest/gtest.h>

#include <string>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace daq_screens_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kCatalogue =
    "index TW tytul 30\n"
    "field 245\nsub a index TW\n"
    "doc\n245 $a Przedwiośnie\n";

RunResult kindMenu(const char* keys) {
  Sandbox box;
  box.write("daqv.hlp", qeltest::kOperatorHelp);
  box.write("bazospis", "SYS\nKatalog TWMU kat\n");
  EXPECT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", kCatalogue); }), "");
  return box.run("DAQ", {"bazospis"}, keys);
}

TEST(DaqScreens, TheExportKindMenuIsWithinTheScreen) {
  const RunResult r = kindMenu("\\ENTE \\F4");
  ASSERT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
  EXPECT_EQ(r.row(4), "Wybierz sposób wypisywania danych (F1 - help, F10 - koniec):");
  // ISIS on row 10, its note beside it on rows 10 and 11, and nothing of it
  // run over into the next row's start or the kind below.
  EXPECT_EQ(r.row(10).substr(0, 18), "          ISIS (S)");
  EXPECT_NE(r.row(10).find("Uwaga: system ISIS nie \"trzyma\" standardów ISO 2709,"), std::string::npos) << r.row(10);
  EXPECT_NE(r.row(11).find("dlatego wydzielono ten rodzaj danych"), std::string::npos) << r.row(11);
  EXPECT_EQ(r.row(11).substr(0, 20), std::string(20, ' '));
  EXPECT_EQ(r.row(12).substr(0, 30), "          ISO z \"leaderem\" (U)");
}

TEST(DaqScreens, TheImportKindMenuHeadingIsInPolishLetters) {
  const RunResult r = kindMenu("\\ENTE \\F3 S N");
  ASSERT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
  EXPECT_EQ(r.row(4), "Podaj postać danych (F1 - help, F3 - zmiana tablicy wskaźników, F10 - koniec):");
}

// The coding question of a USMARC import (after the mask question) ends
// with its colon.
TEST(DaqScreens, TheCodingQuestionEndsWithItsColon) {
  const RunResult r = kindMenu("\\ENTE \\F3 S N Z \\ENTE");
  ASSERT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
  EXPECT_EQ(r.row(10), "Kodowanie ('?' - help, Enter = rezygnacja):") << r.screen_text();
}

// A new output file is made only on T: the question says what Enter gives,
// and Enter makes nothing and asks for the name again.
TEST(DaqScreens, TheNewFileQuestionSaysEnterIsNo) {
  const std::string toName = "\\ENTE \\F4 R \\ENTE \\ENTE \\ENTE 1 T o u t . t x t \\ENTE";
  const RunResult asked = kindMenu(toName.c_str());
  ASSERT_EQ(asked.exit_code, qeltest::kKeysUsedUp) << asked.screen_text();
  EXPECT_EQ(asked.row(16), "Taki zbiór nie istnieje, czy zakładać (N/T, Enter = N)") << asked.screen_text();
  Sandbox box;
  box.write("daqv.hlp", qeltest::kOperatorHelp);
  box.write("bazospis", "SYS\nKatalog TWMU kat\n");
  ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", kCatalogue); }), "");
  const RunResult enter = box.run("DAQ", {"bazospis"}, toName + " \\ENTE");
  EXPECT_FALSE(box.exists("out.txt")) << enter.screen_text();
  EXPECT_FALSE(enter.screen_contains("wybierz sposób wybierania dokumentów")) << enter.screen_text();
}

// The question whether to replace '+' and '!' in the fields 00x, asked by
// the ISO kinds with the leader and by the text: its keys and Enter's
// answer on the row below it, and Enter abandons the export (the next
// question is not asked).
TEST(DaqScreens, TheSignQuestionSaysEnterAbandonsTheExport) {
  struct Case {
    const char* keys;  // to the question
    int row;
    const char* next;  // the question after it
  };
  for (const Case& c : {Case{"\\ENTE \\F4 U \\ENTE", 8, "Pole 008"},
                        Case{"\\ENTE \\F4 D \\ENTE 1 S T", 8, "Pole 008"},
                        Case{"\\ENTE \\F4 T \\ENTE", 8, "Nie kodować"}}) {
    SCOPED_TRACE(c.keys);
    const RunResult asked = kindMenu(c.keys);
    ASSERT_EQ(asked.exit_code, qeltest::kKeysUsedUp) << asked.screen_text();
    EXPECT_EQ(asked.row(c.row), "Czy w polach 00x zamieniać '+' na spację i '!' na '|'") << asked.screen_text();
    EXPECT_EQ(asked.row(c.row + 1), "(T lub N, Enter = rezygnacja)") << asked.screen_text();
    const RunResult answered = kindMenu((std::string(c.keys) + " T").c_str());
    EXPECT_EQ(answered.row(c.row + 1), "(T lub N, Enter = rezygnacja) T") << answered.screen_text();
    EXPECT_TRUE(answered.screen_contains(c.next)) << answered.screen_text();
    const RunResult enter = kindMenu((std::string(c.keys) + " \\ENTE").c_str());
    EXPECT_FALSE(enter.screen_contains(c.next)) << enter.screen_text();
    EXPECT_FALSE(enter.screen_contains("Czy w polach 00x")) << enter.screen_text();
  }
}

// The questions that Enter gives an import or an export up at say so on
// their row: the ISO export kinds' record length, filling and field 008,
// the USMARC import's coding and field 008.  Enter gives the transfer up
// (the next question is not asked).
TEST(DaqScreens, TheQuestionsEnterGivesUpSaySo) {
  struct Case {
    const char* keys;  // to the question
    int row;
    const char* question;
    const char* gone;  // on the screen once answered, not after Enter
  };
  for (const Case& c : {Case{"\\ENTE \\F4 D \\ENTE", 5,
                             "Określ długość rekordów: (1) 256b. lub (2) 2048b., Enter = rezygnacja", "Rekordy"},
                        Case{"\\ENTE \\F4 D \\ENTE 1", 6,
                             "Rekordy uzupełniać spacjami (S) czy bin. zerami (Z), Enter = rezygnacja", "pusty rekord"},
                        Case{"\\ENTE \\F4 U \\ENTE T", 10, "Pole 008 ('?' - help, Enter = rezygnacja):",
                             "Nie kodować"},
                        Case{"\\ENTE \\F3 S N Z \\ENTE", 10, "Kodowanie ('?' - help, Enter = rezygnacja):",
                             "Import danych"},
                        Case{"\\ENTE \\F3 S N Z \\ENTE U", 12, "Pole 008 ('?' - help, Enter = rezygnacja):",
                             "Import danych"}}) {
    SCOPED_TRACE(c.keys);
    const RunResult asked = kindMenu(c.keys);
    ASSERT_EQ(asked.exit_code, qeltest::kKeysUsedUp) << asked.screen_text();
    EXPECT_EQ(asked.row(c.row), c.question) << asked.screen_text();
    const RunResult enter = kindMenu((std::string(c.keys) + " \\ENTE").c_str());
    EXPECT_FALSE(enter.screen_contains(c.question)) << enter.screen_text();
    EXPECT_FALSE(enter.screen_contains(c.gone)) << enter.screen_text();
  }
}

// The coding question of the text and of the ISO kinds with the leader
// fills its row: its keys and Enter's answer stand on the row below, the
// answer after them, and the questions after it follow on rows of their
// own above the output file's prompt (row 14), nothing written over.  Enter
// gives the export up: no further question, no file name asked.
TEST(DaqScreens, TheCodingQuestionSaysEnterGivesTheExportUp) {
  struct Case {
    const char* keys;  // to the coding question
    int row;
    const char* rest;  // the answers after the coding, to the file's name
    const char* last;  // the last question's row, answered
  };
  const std::string question = "Nie kodować (N), UNICODE (U), ISO 6937 (I lub T), ANSEL (A) czy Win 1250 (W)";
  const std::string keys = "(N, U, I, T, A lub W, Enter = rezygnacja)";
  const std::string bars = "Czy usuwać kreski pionowe (T lub N, Enter = rezygnacja) N";
  for (const Case& c : {Case{"\\ENTE \\F4 T \\ENTE T", 10, " N N",
                             "Czy treść podpól poprzedzać nazwą podpola [T/N, Enter = N]? N"},
                        Case{"\\ENTE \\F4 U \\ENTE T N", 11, " N", nullptr},
                        Case{"\\ENTE \\F4 D \\ENTE 1 S T T N", 11, " N", nullptr}}) {
    SCOPED_TRACE(c.keys);
    const RunResult asked = kindMenu(c.keys);
    ASSERT_EQ(asked.exit_code, qeltest::kKeysUsedUp) << asked.screen_text();
    EXPECT_EQ(asked.row(c.row), question) << asked.screen_text();
    EXPECT_EQ(asked.row(c.row + 1), keys) << asked.screen_text();
    // Its six answer letters highlighted (N U I T A W), as the import's
    // coding question shows its own; the text around them not.
    for (int column = 0; column < 76; ++column) {
      const bool letter = column == 13 || column == 26 || column == 40 || column == 46 || column == 57 || column == 74;
      EXPECT_EQ(asked.attr(c.row, column), asked.attr(c.row, letter ? 13 : 0)) << column;
    }
    EXPECT_NE(asked.attr(c.row, 13), asked.attr(c.row, 0));
    // Answered to the output file's prompt: every question and its answer
    // still whole on its row.
    const RunResult named = kindMenu((std::string(c.keys) + " U" + c.rest).c_str());
    ASSERT_EQ(named.exit_code, qeltest::kKeysUsedUp) << named.screen_text();
    EXPECT_EQ(named.row(c.row), question) << named.screen_text();
    EXPECT_EQ(named.row(c.row + 1), keys + " U") << named.screen_text();
    EXPECT_EQ(named.row(c.row + 2), bars) << named.screen_text();
    if (c.last) {
      EXPECT_EQ(named.row(c.row + 3), c.last) << named.screen_text();
    }
    EXPECT_EQ(named.row(14).rfind("Nazwa zbioru ", 0), 0u) << named.screen_text();
    const RunResult enter = kindMenu((std::string(c.keys) + " \\ENTE").c_str());
    EXPECT_FALSE(enter.screen_contains("Czy usuwać kreski")) << enter.screen_text();
    EXPECT_FALSE(enter.screen_contains("Nazwa zbioru")) << enter.screen_text();
  }
}

// The fixed-length kind asks its record questions from row 5: with the sign
// and field 008 questions after them they all stand above the output
// file's prompt, each answer on its question's row.
TEST(DaqScreens, TheFixedLengthDialogStandsAboveTheFilePrompt) {
  const RunResult r = kindMenu("\\ENTE \\F4 D \\ENTE 1 S T T N U N");
  ASSERT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
  const char* const rows[] = {"Określ długość rekordów: (1) 256b. lub (2) 2048b., Enter = rezygnacja 1",
                              "Rekordy uzupełniać spacjami (S) czy bin. zerami (Z), Enter = rezygnacja S",
                              "Czy na początku wypisać pusty rekord (T lub N, Enter = rezygnacja) T",
                              "Czy w polach 00x zamieniać '+' na spację i '!' na '|'",
                              "(T lub N, Enter = rezygnacja) T",
                              "Pole 008 ('?' - help, Enter = rezygnacja): N"};
  for (int row = 5; row <= 10; ++row) EXPECT_EQ(r.row(row), rows[row - 5]) << "row " << row << "\n" << r.screen_text();
  EXPECT_EQ(r.row(14).rfind("Nazwa zbioru ", 0), 0u) << r.screen_text();
}

// The relational kind's question whether to take only a field's first
// occurrence fills its row: its keys and Enter's answer (the first
// occurrence) stand on the row below, the answer after them.  W asks for
// the separator of the occurrences on the next row; Enter does not, and the
// names question follows.
TEST(DaqScreens, TheOccurrenceQuestionSaysEnterTakesTheFirst) {
  const std::string toQuestion = "\\ENTE \\F4 R \\ENTE \\ENTE";
  const RunResult asked = kindMenu(toQuestion.c_str());
  ASSERT_EQ(asked.exit_code, qeltest::kKeysUsedUp) << asked.screen_text();
  EXPECT_EQ(asked.row(9), "Uwzględnić tylko 1. wystąpienie pola (1) czy łączyć wszystkie wystąpienia (W)")
      << asked.screen_text();
  EXPECT_EQ(asked.row(10), "(1 lub W, Enter = 1)") << asked.screen_text();
  const RunResult all = kindMenu((toQuestion + " W").c_str());
  EXPECT_EQ(all.row(10), "(1 lub W, Enter = 1) W") << all.screen_text();
  EXPECT_EQ(all.row(11), "Podaj znak rozdzielający podpola (\"Enter\" gdy spacja)") << all.screen_text();
  const RunResult enter = kindMenu((toQuestion + " \\ENTE").c_str());
  EXPECT_FALSE(enter.screen_contains("Podaj znak rozdzielający")) << enter.screen_text();
  EXPECT_EQ(enter.row(12), "Czy treść podpól poprzedzać nazwą podpola [T/N, Enter = N]?") << enter.screen_text();
}

// The selection menu of an export comes on rows 5 to 11 once the kind's
// questions are answered: their answers are gone from rows 5 to 13, the
// menu's last line ("F10: koniec", row 11) whole, the output file's name
// below kept.  The relational kind asks on rows 6 to 11.
TEST(DaqScreens, TheSelectionMenuIsNotDrawnOverTheAnswers) {
  const RunResult r = kindMenu("\\ENTE \\F4 R \\ENTE \\ENTE \\ENTE 1 T o u t . t x t \\ENTE T");
  ASSERT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
  const char* const menu[] = {"                wybierz sposób wybierania dokumentów", "",
                              "                F5:  wg numeru", "",
                              "                F7:  od numeru do numeru", "",
                              "                F10: koniec", "", ""};
  for (int row = 5; row <= 13; ++row) EXPECT_EQ(r.row(row), menu[row - 5]) << "row " << row << "\n" << r.screen_text();
  EXPECT_EQ(r.row(15), "out.txt") << r.screen_text();
}

}  // namespace

}  // namespace daq_screens_e2e_test
