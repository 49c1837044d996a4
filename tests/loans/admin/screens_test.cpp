// The administrator's menus and question screens in process, the keys
// given as a key script: each key's item or answer, the keys ignored, and
// what the screens show.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/admin/ADMekr.h"
#include "loans/admin/JOXADM.h"
#include "support/fixture.h"
#include "support/inproc.h"

namespace screens_test {

namespace {

// Calls the administrator's menu and question routines directly, each time with a key script fed
// in, and compares what they return. script_used() then shows that no key was left over, which
// tells a key passed over from one taken as the answer. The menus keep their current item between
// calls, so some tables depend on the order of their rows. The screen checks read what the latest
// call left there.
class AdmScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    textdb::buffers();
    CLREKR();
  }
  // A routine that returns too early leaves keys behind; they are dropped so that the next test
  // cannot read them.
  void TearDown() override { qeltest::drop_script(); }
  // Whether the screen's row holds the text (ASCII: the screen holds
  // Polish letters in the display's code page).
  static bool shows(int row, const char* text) { return qeltest::screen_row(row).find(text) != std::string::npos; }
};

TEST_F(AdmScreens, AdministratorsMenuKeys) {
  const struct {
    int key, item;
  } letters[] = {{'H', 0}, {'U', 1}, {'P', 2}, {'B', 3}, {'T', 4}, {'N', 5}, {'G', 6},
                 {'M', 7}, {'C', 8}, {'X', 9}, {'A', -1}, {'Z', -1}, {'1', -1}};
  for (const auto& l : letters) EXPECT_EQ(ADMorga(l.key), l.item) << static_cast<char>(l.key);
  const struct {
    int key, item;
  } keys[] = {{kKeyF1, 0}, {kKeyShiftF1, 1}, {kKeyF10, 8}, {kKeyCtrlF10, 9}, {kKeyF2, -1}};
  for (const auto& k : keys) EXPECT_EQ(ADMorgb(k.key), k.item) << k.key;
  // The current item: Home, Up wraps to the last, Down wraps to the first,
  // End; Enter takes it.
  const struct {
    // The rows are one walk, each going on from the item before: Up from 0 gives 8, Down from 8
    // gives 0. Item 9 lies outside this circle and is taken only by its own keys.
    int move, item;
  } moves[] = {{kKeyHome, 0}, {kKeyUp, 8}, {kKeyDown, 0}, {kKeyDown, 1}, {kKeyEnd, 8}, {kKeyDown, 0}};
  for (const auto& m : moves) {
    EXPECT_EQ(ADMorgb(m.move), -1);
    EXPECT_EQ(ADMorgb(kKeyEnter), m.item) << m.move;
  }
  // A key read: letters upper-cased.
  qeltest::feed_keys("p \\F0 \\ENTE");
  EXPECT_EQ(ADMorgcc(), 2);
  EXPECT_EQ(ADMorgcc(), 8);
  // Home is given past the script, so that the Enter still waiting in it finds a known item,
  // whatever p and F10 did to the current one.
  EXPECT_EQ(ADMorgb(kKeyHome), -1);
  EXPECT_EQ(ADMorgcc(), 0);
  EXPECT_TRUE(qeltest::script_used());
}

TEST_F(AdmScreens, SecondMenuKeys) {
  const struct {
    const char* keys;
    // One key to a call. The last six rows must stay together and in order: \HOM sets item 0, \STG
    // wraps it to 6 and \STD wraps it back to 0, each read back by Enter.
    int item;
  } cases[] = {{"H", 0}, {"\\F1", 0}, {"U", 1}, {"\\FS1", 1}, {"M", 2}, {"z", 3}, {"P", 4},
               {"K", 5}, {"C", 6},    {"\\F0", 6}, {"X", 7},  {"\\FC0", 7}, {"B", -1},
               {"\\HOM", -1}, {"\\ENTE", 0}, {"\\STG", -1}, {"\\ENTE", 6}, {"\\STD", -1}, {"\\ENTE", 0}};
  for (const auto& c : cases) {
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(ADMmorcc(), c.item) << c.keys;
    EXPECT_TRUE(qeltest::script_used()) << c.keys;
  }
}

TEST_F(AdmScreens, ForcedDeletionQuestions) {
  const struct {
    const char* keys;
    int kind;
  } kinds[] = {{"3", 3}, {"x 5 1", 1}, {"\\ENTE", 0}, {"\\F0", 0}, {"4", 4}};
  for (const auto& c : kinds) {
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(loans::POPbla1(), c.kind) << c.keys;
    EXPECT_TRUE(qeltest::script_used()) << c.keys;
  }
  EXPECT_TRUE(shows(2, "(wybierz odpowiedni"));
  EXPECT_TRUE(shows(6, "\"po stronie\" czytelnika"));
  const struct {
    const char* keys;
    // Letters and numbers share one int. After F7 the word TAK must be typed and entered to give
    // 1; NIE or an empty answer gives 0, while -1 is leaving without a decision.
    int decision;
  } decisions[] = {{"\\F4", 'P'},      {"\\F5", 'N'},      {"x \\F5", 'N'},     {"\\F7 T A K \\ENTE", 1},
                   {"\\F7 N I E \\ENTE", 0}, {"\\F7 \\ENTE", 0}, {"\\ENTE", -1},      {"\\F0", -1},
                   {"\\ESC", -1}};
  for (const auto& c : decisions) {
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(loans::USUwym1(), c.decision) << c.keys;
    EXPECT_TRUE(qeltest::script_used()) << c.keys;
  }
}

TEST_F(AdmScreens, PurgeQuestions) {
  const struct {
    bool st, so;
    const char* keys;
    // The digit typed less one, taken only when that index's flag is set: with so false, 2 is
    // passed over and 1 gives 0. With both flags false no key is read.
    int index;
  } indexes[] = {{true, true, "2", 1},     {true, true, "1", 0},    {true, false, "2 1", 0},
                 {false, true, "1 2", 1},  {true, true, "\\ENTE", -1}, {false, false, "", -1}};
  for (const auto& c : indexes) {
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(loans::LAXusu1(c.st, c.so), c.index) << c.keys;
    EXPECT_TRUE(qeltest::script_used()) << c.keys;
  }
  const struct {
    const char* keys;
    int result;
    // Eight digits are typed and six kept: 20240101 gives 240101. After a refusal Esc answers the
    // message, so in the third row the last Enter meets an empty question.
    const char* yymmdd;
  } dates[] = {{"2 0 2 4 0 1 0 1 \\ENTE", 0, "240101"},
               // Refused (desk message 21) and asked again.
               {"1 9 9 9 0 1 0 1 \\ENTE \\ESC 2 0 2 4 0 2 2 9 \\ENTE", 0, "240229"},
               {"2 0 2 4 1 3 0 1 \\ENTE \\ESC \\ENTE", -1, ""},
               {"\\ENTE", -1, ""}};
  for (const auto& c : dates) {
    qeltest::feed_keys(c.keys);
    // Zeroed for each case, so the empty text expected with -1 shows that no date was written.
    char yymmdd[8] = {};
    EXPECT_EQ(loans::LAXusu2(yymmdd), c.result) << c.keys;
    EXPECT_EQ(std::string(yymmdd), c.yymmdd) << c.keys;
    EXPECT_TRUE(qeltest::script_used()) << c.keys;
  }
}

TEST_F(AdmScreens, ReminderRemovalQuestion) {
  const struct {
    const char* keys;
    int result;
  } cases[] = {{"M", 'M'}, {"w", 'W'}, {"x M", 'M'}, {"\\ENTE", -1}, {"\\F0", -1}};
  for (const auto& c : cases) {
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(loans::USUmon1(), c.result) << c.keys;
    EXPECT_TRUE(qeltest::script_used()) << c.keys;
  }
  EXPECT_TRUE(shows(21, "ostatni monit - naci"));
}

TEST_F(AdmScreens, CheckQuestions) {
  loans::vPOPspr0();
  EXPECT_TRUE(shows(1, " SPRAWDZANIE WYPO"));
  EXPECT_TRUE(shows(2, "(wyniki wpisywane do zbioru JOX.LOG)"));
  const struct {
    const char* keys;
    bool empty;
  } damaged[] = {{"T", true}, {"N", false}, {"x t", true}, {"x \\ENTE", false}};
  for (const auto& c : damaged) {
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(loans::vPOPspr2("LW", 9, 7), c.empty) << c.keys;
    EXPECT_TRUE(qeltest::script_used()) << c.keys;
    EXPECT_TRUE(shows(9, "dny (rc =  7)")) << qeltest::screen_row(9);
    // Enter is N, as the question says.
    EXPECT_TRUE(shows(11, "indeksu [T/N, Enter = N]"));
  }
  const struct {
    char kind;
    const char* keys;
    // Small letters are not raised here: in "t T" the t is passed over, for if it were taken the T
    // would stay unread and script_used() would fail.
    char answer;
  } faulty[] = {{'C', "Y", 'Y'}, {'K', "t T", 'T'}, {'Z', "z Z", 'Z'}, {'O', "Q", 'Q'}, {'C', "N", 'N'},
                 {'Z', "\\ENTE", 'N'}};
  for (const auto& c : faulty) {
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(loans::vPOPspr6("PW", c.kind), c.answer) << c.keys;
    EXPECT_TRUE(qeltest::script_used()) << c.keys;
    // The question's rows are cleared after the answer.
    EXPECT_EQ(qeltest::screen_row(14), "");
    EXPECT_EQ(qeltest::screen_row(17), "");
  }
}

TEST_F(AdmScreens, IdentifierCorrectionAndCompressionTexts) {
  loans::POPide2("C1", "B1");
  EXPECT_TRUE(shows(12, "Identyfikator czytelnika:  C1"));
  EXPECT_TRUE(shows(13, ":     B1"));
  const struct {
    int first;
    int row;
    const char* text;
    // A row this page leaves blank. The pages follow one another on the same screen, so text left
    // there by an earlier one would fail too.
    int emptyRow;
  } groups[] = {{0, 1, "Kompresowanie zbioru JOX polega na:", 8},
                {0, 10, "jox, a na jego miejsce skopiowa", 11},
                {0, 23, "inny klawisz ", 24},
                {20, 8, "Kompresowanie przerwano albo w czasie dzia", 4},
                {22, 4, "Kompresja wykonana poprawnie. Teraz nale", 7},
                {22, 11, "       wypo", 12}};
  for (const auto& g : groups) {
    loans::DOPjedK(g.first);
    EXPECT_TRUE(shows(0, " Kompresowanie zbioru JOX")) << g.first;
    EXPECT_TRUE(shows(g.row, g.text)) << g.first << " " << qeltest::screen_row(g.row);
    EXPECT_EQ(qeltest::screen_row(g.emptyRow), "") << g.first;
  }
}

}  // namespace

}  // namespace screens_test
