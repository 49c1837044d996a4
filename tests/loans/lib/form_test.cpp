// The form editor and the selection form driven by key scripts on the
// headless screen: the editor's moves and character tests over a small
// field table, the selection form against golden screens (all rows, and
// rows hidden by option W), its bad dates and limits sent back to the
// field, and the numbers and dates it stores.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "loans/lib/JAKwyb.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/WEWYekr.h"
#include "platform/codepage.h"
#include "support/globals.h"
#include "support/inproc.h"
#include "shadowdump.h"

namespace form_test {

namespace {

using loanstest::golden;
using loanstest::dump;

constexpr int32_t kToday = 11752;  // 2024-03-05 on the tests' clock

class LoansForm : public ::testing::Test {
 protected:
  void SetUp() override {
    wsklitM = 0;
    loans::opcje.OGRwsk = 0;
    loans::OGRbaz = {};
    loans::BLAnr = 0;
  }
  void TearDown() override { qeltest::drop_script(); }
  qeltest::SavedGlobals saved_{wsklitM, loans::OGRjox, loans::OGRbuf, loans::opcje.OGRwsk, loans::OGRbaz, loans::BLAnr,
                               loans::WEWYpol, loans::WEWYbuf, loans::WEWYwid, wskkur};
};

// A small form: a date (one item of three fields) on row 2, a number on
// row 3, texts on rows 4 and 5.
const loans::FormField kSmall[] = {
    {2, 0, 4, 'R', 0}, {2, 5, 2, 'm', 4}, {2, 8, 2, 'd', 6}, {3, 0, 4, 'L', 8},
    {4, 0, 5, 'T', 12}, {5, 0, 3, 'T', 17}, {0, 0, 0, 0, 0},
};

TEST_F(LoansForm, EditorMovesAndCharacters) {
  const struct {
    const char* what;
    int start;
    bool hideRow4;
    const char* keys;
    const char* buffer;  // the 20 bytes after Enter
  } cases[] = {
      {"typing runs on into the next field", 0, false, "2 0 2 4 1 1 3", "2024113............."},
      {"Tab to the next item, past the month and day", 0, false, "2 \\TBL 7", "2.......7..........."},
      {"Tab from a month field", 1, false, "\\TBL 7", "........7..........."},
      {"Ctrl+Right as Tab, Ctrl+Left back", 3, false, "\\STPC x \\STLC \\STLC 1", "1...........x......."},
      {"Ctrl+Left wraps to the last item", 0, false, "\\STLC z", ".................z.."},
      {"Backspace at a field's start: the last character before", 3, false, "\\COF 9", ".......9............"},
      {"Left and Del alike", 3, false, "\\STL \\DEL 2", "......2............."},
      {"Backspace at the first field wraps to the last", 0, false, "\\COF q", "...................q"},
      {"Right past the last character", 5, false, "\\STP \\STP \\STP 1", "1..................."},
      // Up from the date's day: the date's other fields share its row, so
      // the search wraps round to the last field.
      {"Down to another row, Up back", 0, false, "\\STD 5 \\STG \\STG t", "........5........t.."},
      {"Down skips a hidden row", 3, true, "\\STD w", ".................w.."},
      {"typing skips a hidden row", 3, true, "1 2 3 4 w", "........1234.....w.."},
      {"Home and End", 4, false, "\\END a \\HOM 1 \\PGD b \\PGU 2", "2................b.."},
      {"a day begins with 0 to 3", 2, false, "4 9 1 7", "......17............"},
      {"a month begins with 0 or 1", 1, false, "2 0 3", "....03.............."},
      {"a year begins with 1 or 2", 0, false, "3 0 1 9 9 9", "1999................"},
      {"dates take digits only", 0, false, "a \\SPAC 2", "2..................."},
      {"number: a blank first or after a blank", 3, false, "\\SPAC \\SPAC 1 \\SPAC 2", "........  12........"},
      {"number: no blank after a digit", 3, false, "1 \\SPAC 2", "........12.........."},
      {"texts take anything", 4, false, "a \\SPAC * ? Z", "............a *?Z..."},
      {"star in a text field is a character", 5, false, "*", ".................*.."},
      {"star: today's year, month, day", 0, false, "* * *", "20240305............"},
      {"F1 and other keys do nothing", 0, false, "\\F1 \\FS1 \\F5 \\INS 1", "1..................."},
      {"a start on a hidden field: the next shown", 4, true, "k", ".................k.."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char buf[21];
    std::memset(buf, '.', 20);
    buf[20] = 0;
    uint8_t rows[25];
    std::memset(rows, 1, sizeof rows);
    if (c.hideRow4) rows[4] = 0;
    loans::WEWYpol = kSmall;
    loans::WEWYbuf = buf;
    loans::WEWYwid = rows;
    CLREKR();
    qeltest::feed_keys(std::string(c.keys) + " \\ENTE");
    EXPECT_EQ(loans::WEWYekr(c.start), 0);
    EXPECT_EQ(std::string(buf, 20), c.buffer);
    EXPECT_TRUE(qeltest::script_used());
    EXPECT_EQ(wskkur, 0) << "the cursor hidden on leaving";
    // The fields are drawn from the buffer; a hidden row is not.
    EXPECT_EQ(qeltest::screen_row(2).substr(0, 4), std::string(buf, 4));
    EXPECT_EQ(qeltest::screen_row(4).empty(), c.hideRow4);
  }
}

TEST_F(LoansForm, F10EndsLikeEnter) {
  char buf[21];
  std::memset(buf, '.', 20);
  uint8_t rows[25];
  std::memset(rows, 1, sizeof rows);
  loans::WEWYpol = kSmall;
  loans::WEWYbuf = buf;
  loans::WEWYwid = rows;
  qeltest::feed_keys("1 \\F0");
  EXPECT_EQ(loans::WEWYekr(0), 0);
  EXPECT_EQ(buf[0], '1');
}

TEST_F(LoansForm, ConditionFormGolden) {
  const struct {
    int w;
    const char* file;
  } cases[] = {
      {0, "conditions.screen"},
      {0x25, "conditions_w25.screen"},  // loan date, reminders and field conditions hidden
      {0x5A, "conditions_w5a.screen"},  // due date, period, overdue and comment hidden
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    loans::opcje.OGRwsk = c.w;
    loans::JAKwyb0();
    qeltest::feed_keys("\\ENTE");
    EXPECT_EQ(loans::JAKwyb(), 0);
    EXPECT_EQ(dump(), golden(c.file));
    if (::testing::Test::HasFailure()) std::ofstream(std::string("/tmp/lcond/") + c.file) << dump();
  }
}

TEST_F(LoansForm, ConditionFormStoresWhatIsTyped) {
  const struct {
    const char* what;
    int w;
    const char* keys;
    int message;
    void (*check)(const loans::LoanSelectionConditions&);
  } cases[] = {
      {"defaults kept", 0, "", 0,
       [](const loans::LoanSelectionConditions& o) {
         EXPECT_EQ(o.loanFrom, 0);
         EXPECT_EQ(o.loanTo, kToday);
         EXPECT_EQ(o.dueTo, 39446);
         EXPECT_EQ(o.overTo, 9999);
         EXPECT_EQ(o.remTo, 99);
       }},
      {"star fills today's date", 0, "* * *", 0,
       [](const loans::LoanSelectionConditions& o) { EXPECT_EQ(o.loanFrom, kToday); }},
      // Down twice: due date, then the overdue row.
      {"12 and two blanks read 1200", 0, "\\STD \\STD 1 2 \\SPAC \\SPAC", 0,
       [](const loans::LoanSelectionConditions& o) { EXPECT_EQ(o.overFrom, 1200); }},
      {"two blanks and 12 read 12", 0, "\\STD \\STD \\SPAC \\SPAC 1 2", 0,
       [](const loans::LoanSelectionConditions& o) { EXPECT_EQ(o.overFrom, 12); }},
      {"1999 taken", 0, "1 9 9 9", 0,
       [](const loans::LoanSelectionConditions& o) { EXPECT_EQ(o.loanFrom, 2557); }},
      {"1991 taken by the editor, refused by the parse, typed again", 0, "1 9 9 1 \\ENTE \\ESC 2 0 0 1", 270,
       [](const loans::LoanSelectionConditions& o) { EXPECT_EQ(o.loanFrom, 3288); }},
      {"a bad loan-to date: the editor starts at its year", 0,
       "\\TBL 2 0 2 4 0 2 3 0 \\ENTE \\ESC 2 0 2 4 0 2 2 9", 270,
       [](const loans::LoanSelectionConditions& o) { EXPECT_EQ(o.loanTo, 11747); }},
      {"due from after due to: back at due from", 0,
       "\\STD 2 0 5 0 \\TBL 2 0 4 0 \\ENTE \\ESC 2 0 1 0", 295,
       [](const loans::LoanSelectionConditions& o) { EXPECT_EQ(o.dueFrom, 6575); }},
      // Down five times: due, overdue, last reminder, reminders, period.
      {"period limits inverted: back at period from", 0,
       "\\STD \\STD \\STD \\STD \\STD 9 9 9 9 \\SPAC \\SPAC 1 0 \\ENTE \\ESC \\SPAC \\SPAC \\SPAC 5", 295,
       [](const loans::LoanSelectionConditions& o) {
         EXPECT_EQ(o.perFrom, 5);
         EXPECT_EQ(o.perTo, 10);
       }},
      {"loan date hidden: the form starts at the due date", 1, "2 0 0 1", 0,
       [](const loans::LoanSelectionConditions& o) {
         EXPECT_EQ(o.dueFrom, 3288);
         EXPECT_EQ(o.loanFrom, 0);
       }},
      {"comment pattern typed at End", 0, "\\END * o k l", 0,
       [](const loans::LoanSelectionConditions& o) { EXPECT_EQ(std::string(o.comment, 5), "*okl "); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    loans::opcje.OGRwsk = c.w;
    loans::BLAnr = 0;
    loans::JAKwyb0();
    qeltest::feed_keys(std::string(c.keys) + " \\ENTE");
    EXPECT_EQ(loans::JAKwyb(), 0);
    EXPECT_TRUE(qeltest::script_used());
    EXPECT_EQ(loans::BLAnr, c.message);
    c.check(loans::OGRjox);
  }
}

// A subfield name not found in its database: message 295 and the editor
// back at the name, until it is cleared.
TEST_F(LoansForm, UnknownSubfieldSentBackToItsField) {
  loans::JAKwyb0();
  // Down six times from the loan date: due, overdue, last reminder,
  // reminders, period, then the reader field.
  qeltest::feed_keys("\\STD \\STD \\STD \\STD \\STD \\STD 1 0 0 \\TBL x \\ENTE \\ESC \\TBL \\SPAC \\ENTE");
  EXPECT_EQ(loans::JAKwyb(), 0);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(loans::BLAnr, 295);
  EXPECT_EQ(std::string(loans::OGRjox.readerField, 12), "100         ");
  EXPECT_EQ(std::string(loans::OGRjox.readerSub, 12), std::string(12, ' '));
  EXPECT_EQ(loans::OGRjox.readerElement, -1);
}

}  // namespace

}  // namespace form_test
