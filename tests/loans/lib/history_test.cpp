// The loan history and visits in process, on the history fixture
// (historyset.h): the identifier given directly, the browsing keys from a
// key script; the screen's loan box and panels, "joxo.txt" in Windows
// 1250, the end messages and the walk turning round at either end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXHIS.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLOG.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/historyset.h"
#include "platform/codepage.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "support/fixture.h"
#include "support/inproc.h"
#include "loans/lib/deskpair.h"

namespace history_test {

namespace {

using namespace loans;

// Row r of the shadow screen as UTF-8, trailing blanks dropped.
std::string row(int r) {
  std::string out;
  for (int c = 0; c < 80; ++c) plat::append_utf8(out, plat::glyph(0, ekranZ[r * 80 + c]));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string screen() {
  std::string s;
  for (int r = 0; r < 25; ++r) s += row(r) + "\n";
  return s;
}

struct Step;

class LoanHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace();
    keepSz_ = EKRindSZ;
    keepDlw_ = EKRdlw;
    ASSERT_EQ(loanstest::buildHistorySet(), "");
    loanstest::prepareDesk();
    ASSERT_EQ(pair_.open(true), 0);
  }
  void TearDown() override {
    qeltest::drop_script();
    if (FDeks >= 0) plat::close_settled(FDeks);
    FDeks = -1;
    pair_.close();
    NRopeh = NRopeh1 = 0;
    EKRindSZ = keepSz_;
    EKRdlw = keepDlw_;
    dir_.reset();
  }
  static void TearDownTestSuite() {
    loanstest::freeDeskBuffers();
    EKRbuf[0] = EKRbuf[1] = nullptr;
    EKRatr[0] = EKRatr[1] = nullptr;
  }
  // The history of identifier (typed as UTF-8): kind 0 reader, 1 book, 2
  // visits; the keys read while it is shown.
  int history(int kind, const std::string& identifier, const std::string& keys) {
    NRopeh = kind == 2 ? 4 : kind == 1 ? 3 : 2;
    const std::string typed = qelfix::mz(identifier);
    std::memset(HISide, 0, sizeof HISide);
    std::memcpy(HISide, typed.data(), typed.size());
    qeltest::feed_keys(keys);
    const int rc = HISjox3(kind == 1 ? 1 : 0, static_cast<int>(typed.size()));
    EXPECT_TRUE(qeltest::script_used()) << "keys left: " << keys;
    return rc;
  }
  // Each step of the history of identifier (kind 0 reader, 1 book): the
  // other party's first panel row, the box's title, dates and message.
  void expectSteps(int kind, const char* identifier, const char* title, const Step* steps, size_t n);
  // The history of identifier (kind 0 reader, 1 book) written to
  // "joxo.txt" (opened as the menu opens it) with NIEczyt at nie: the
  // file's bytes.
  std::string toFile(int kind, const std::string& identifier, const std::string& keys, int nie);

  std::optional<qeltest::ScratchDir> dir_;
  loanstest::DeskPair pair_;
  int keepSz_ = 0, keepDlw_ = 0;
};

// The loan box as the screen shows it: rows 18, 20 and 21 between the
// box's frame.
struct Box {
  std::string title, loan, back;
};

Box box() {
  auto inner = [](int r) {
    std::string s = row(r);
    // Between the frame's sides (columns 22-57), blanks dropped at both ends.
    std::string t;
    int col = 0;
    for (size_t i = 0; i < s.size();) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (col >= 22 && col <= 57) t += s.substr(i, n);
      i += n;
      ++col;
    }
    while (!t.empty() && t.back() == ' ') t.pop_back();
    size_t a = 0;
    while (a < t.size() && t[a] == ' ') ++a;
    return t.substr(a);
  };
  return {inner(18), inner(20), inner(21)};
}

// The first text row of the books panel (left) or the readers panel
// (right), without the divider.
std::string panelText(int side) {
  std::string s = row(2);
  const size_t divider = s.find("║");
  if (side == 0) {
    std::string t = s.substr(0, divider);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  return divider == std::string::npos ? "" : s.substr(divider + std::string("║").size());
}

constexpr const char* kReaderTitle = "******  HISTORIA CZYTELNIKA  *******";
constexpr const char* kBookTitle = "********  HISTORIA KSIĄŻKI  ********";

struct Step {
  const char* keys;
  const char* panel;  // the other party's first panel row
  const char* loan;
  const char* back;
  int message;        // the message shown last, 0 none
};

void LoanHistory::expectSteps(int kind, const char* identifier, const char* title, const Step* steps, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(s.keys);
    BLAnr = 0;
    EXPECT_EQ(history(kind, identifier, s.keys), 0);
    EXPECT_EQ(panelText(kind), s.panel) << screen();
    const Box b = box();
    EXPECT_EQ(b.title, title);
    EXPECT_EQ(b.loan, std::string("Data wypożyczenia: ") + s.loan);
    EXPECT_EQ(b.back, std::string("Data zwrotu:       ") + s.back);
    EXPECT_EQ(BLAnr, s.message);
  }
}

TEST_F(LoanHistory, ReaderHistoryNewestFirstAndRoundAtTheEnds) {
  const Step steps[] = {
      {"C", "245   aPrzedwiośnie", "05.03.2024", "wypożyczone", 0},
      {"N C", "245   aChłopi", "27.02.2024", "wypożyczone", 0},
      {"\\ENTE + C", "245   aFerdydurke", "22.02.2024", "05.03.2024", 0},
      {"\\F5 N N C", "245   aChłopi", "13.01.2024", "05.03.2024", 0},
      {"N N N N C", "245   aFerdydurke", "24.11.2023", "05.03.2024", 0},
      // Past the oldest: message 0195, then the oldest again.
      {"N N N N N \\ESC C", "245   aFerdydurke", "24.11.2023", "05.03.2024", 195},
      // And back from it towards the newer ones.
      {"N N N N N \\ESC P C", "245   aChłopi", "13.01.2024", "05.03.2024", 195},
      // Newer than the newest: the newest again.
      {"P \\ESC C", "245   aPrzedwiośnie", "05.03.2024", "wypożyczone", 195},
      {"N N - \\F4 C", "245   aPrzedwiośnie", "05.03.2024", "wypożyczone", 0},
      // Help and the mask keys show the same entry again.
      {"N H \\F1 U C", "245   aChłopi", "27.02.2024", "wypożyczone", 0},
      {"N \\F3 \\F2 C", "245   aChłopi", "27.02.2024", "wypożyczone", 0},
  };
  expectSteps(0, "C1", kReaderTitle, steps, std::size(steps));
  // The reader's own document stands in the readers panel.
  EXPECT_EQ(panelText(1), "100   aC1 nKowalska, Anna s0");
}

TEST_F(LoanHistory, BookHistoryShowsEachBorrower) {
  const Step steps[] = {
      {"C", "100   aC1 nKowalska, Anna s0", "22.02.2024", "05.03.2024", 0},
      {"N C", "100   aC1 nKowalska, Anna s0", "24.11.2023", "05.03.2024", 0},
      {"N N C", "100   aC2 nNowak, Jan s0", "27.06.2023", "05.03.2024", 0},
      {"N N N \\ESC C", "100   aC2 nNowak, Jan s0", "27.06.2023", "05.03.2024", 210},
  };
  expectSteps(1, "ż-104", kBookTitle, steps, std::size(steps));
  EXPECT_EQ(panelText(0), "245   aFerdydurke");
}

TEST_F(LoanHistory, VisitsOfAReader) {
  EXPECT_EQ(history(2, "C1", "N \\ESC C"), 0);
  const Box b = box();
  EXPECT_EQ(b.title, "****** ODWIEDZINY CZYTELNIKA *******");
  EXPECT_EQ(b.back, "Data odwiedzin:    05.03.2024");
  EXPECT_EQ(b.loan, "");
  EXPECT_EQ(BLAnr, 195) << "one visit: past it the end of the data";
  EXPECT_EQ(panelText(1), "100   aC1 nKowalska, Anna s0");
}

struct Ending {
  const char* name;
  int kind;
  const char* identifier;
  const char* keys;
  int message;
};

TEST_F(LoanHistory, NothingToShow) {
  const Ending cases[] = {
      {"a reader without visits", 2, "C5", "\\ESC", 105},
      {"a reader without loans", 0, "C5", "\\ESC", 145},
      {"a book never lent", 1, "Ż-102X", "\\ESC", 125},
      {"an unknown reader", 0, "C9", "\\ESC", 125},
      {"a book without history", 1, "Ż-101", "C", 0},
  };
  for (const Ending& c : cases) {
    SCOPED_TRACE(c.name);
    BLAnr = 0;
    EXPECT_EQ(history(c.kind, c.identifier, c.keys), 0);
    EXPECT_EQ(BLAnr, c.message);
  }
}

TEST_F(LoanHistory, SearchSkipsTheNewerEntriesWithoutTheText) {
  // Found only in the third-newest book (Ferdydurke): the two newer ones are
  // passed over; the search goes on to the older one holding the text, and
  // at the oldest end it is cleared and the walk turns round.
  const Step steps[] = {
      {"S F E R D Y \\ENTE C", "245   aFerdydurke", "22.02.2024", "05.03.2024", 0},
      {"S f e r d y \\ENTE N C", "245   aFerdydurke", "24.11.2023", "05.03.2024", 0},
      {"S F E R D Y \\ENTE N N \\ESC C", "245   aFerdydurke", "24.11.2023", "05.03.2024", 195},
      {"S F E R D Y \\ENTE N N \\ESC P C", "245   aChłopi", "13.01.2024", "05.03.2024", 195},
      // An empty text leaves the entry shown.
      {"S \\ENTE C", "245   aPrzedwiośnie", "05.03.2024", "wypożyczone", 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.keys);
    BLAnr = 0;
    EXPECT_EQ(history(0, "C1", s.keys), 0);
    EXPECT_EQ(panelText(0), s.panel) << screen();
    const Box b = box();
    EXPECT_EQ(b.loan, std::string("Data wypożyczenia: ") + s.loan);
    EXPECT_EQ(b.back, std::string("Data zwrotu:       ") + s.back);
    EXPECT_EQ(BLAnr, s.message);
  }
}

TEST_F(LoanHistory, SearchIgnoresLetterCaseOfPolishLetters) {
  ASSERT_EQ(CZYTbaz(0, 7), 0);  // Chłopi
  OPIust(0);
  struct Case {
    const char* text;
    bool found;
  } cases[] = {{"CHŁOPI", true}, {"łop", true}, {"Ż-103", true}, {"ż-103", true}, {"chłopy", false}, {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string t = qelfix::mz(c.text);
    EXPECT_EQ(HISzaw(0, reinterpret_cast<const uint8_t*>(t.data()), static_cast<int>(t.size())), c.found);
  }
}

TEST_F(LoanHistory, LeavingEndsTheQuestions) {
  EXPECT_EQ(history(0, "C1", "X"), -1);
  EXPECT_EQ(history(0, "C1", "\\FC0"), -1);
  EXPECT_EQ(history(0, "C1", "\\F0"), 0);
}

TEST_F(LoanHistory, RestrictedAccessMasksTheReaderIdentifier) {
  NIEczyt = 1;
  EXPECT_EQ(history(1, "Ż-104", "N N C"), 0);
  EXPECT_EQ(screen().find("C2"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Nowak, Jan"), std::string::npos) << screen();
  EXPECT_NE(panelText(1).find("a** nNowak"), std::string::npos) << screen();
  EXPECT_EQ(history(0, "C1", "C"), 0);
  EXPECT_EQ(screen().find("C1"), std::string::npos) << screen();
  // An unknown reader: its identifier stays in the frame, masked.
  EXPECT_EQ(history(0, "C9", "\\ESC"), 0);
  EXPECT_EQ(BLAnr, 125);
  EXPECT_EQ(screen().find("C9"), std::string::npos) << screen();
  EXPECT_NE(row(5).find("**"), std::string::npos) << screen();
}

// "joxo.txt" as Windows 1250 bytes from UTF-8.
std::string cp1250(const std::string& utf8) {
  std::string out;
  for (uint8_t c : qelfix::mz(utf8)) out += static_cast<char>(KodZnak(c, 1));
  return out;
}

std::string readFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string LoanHistory::toFile(int kind, const std::string& identifier, const std::string& keys, int nie) {
  NIEczyt = nie;
  FDeks = plat::open("joxo.txt", O_WRONLY | O_CREAT | O_APPEND, 0664);
  EXPECT_GE(FDeks, 0);
  NRopeh1 = 1;
  EXPECT_EQ(history(kind, identifier, keys), 0);
  plat::close_settled(FDeks);
  FDeks = -1;
  return readFile("joxo.txt");
}

TEST_F(LoanHistory, BookHistoryToTheFile) {
  BLAnr = 0;
  const std::string got = toFile(1, "Ż-104", "\\ESC", 0);
  EXPECT_EQ(BLAnr, 210);
  EXPECT_EQ(got, cp1250("\r\n******************************\r\nHistoria wypożyczeń dla książki:"
                        "\r\n\r\nŻ 104\r\n  Ferdydurke  "
                        "\r\n\r\nC1\r\n  Kowalska, Anna  \r\n  2024.02.22 - 2024.03.05 \r\n"
                        "\r\n\r\nC1\r\n  Kowalska, Anna  \r\n  2023.11.24 - 2024.03.05 \r\n"
                        "\r\n\r\nC2\r\n  Nowak, Jan  \r\n  2023.06.27 - 2024.03.05 \r\n"));
}

TEST_F(LoanHistory, ReaderHistoryToTheFileUnderRestrictedAccess) {
  const std::string got = toFile(0, "C1", "\\ESC", 1);
  EXPECT_EQ(got, cp1250("\r\n******************************\r\nHistoria wypożyczeń dla czytelnika:"
                        "\r\n\r\n**\r\n  Kowalska, Anna  "
                        "\r\n\r\nŻ 101\r\n  Przedwiośnie  \r\n  2024.03.05 - wypożyczone \r\n"
                        "\r\n\r\nŻ 103\r\n  Chłopi  \r\n  2024.02.27 - wypożyczone \r\n"
                        "\r\n\r\nŻ 104\r\n  Ferdydurke  \r\n  2024.02.22 - 2024.03.05 \r\n"
                        "\r\n\r\nŻ 103\r\n  Chłopi  \r\n  2024.01.13 - 2024.03.05 \r\n"
                        "\r\n\r\nŻ 104\r\n  Ferdydurke  \r\n  2023.11.24 - 2024.03.05 \r\n"));
}

TEST_F(LoanHistory, ReaderIdentifierInTheShortDescriptionIsMasked) {
  // The readers' identifier subfield is a short description subfield too.
  OPIstrD[1].el[nrjox[2]].flags |= 0x08;
  const std::string got = toFile(1, "Ż-104", "\\ESC", 1);
  EXPECT_EQ(got, cp1250("\r\n******************************\r\nHistoria wypożyczeń dla książki:"
                        "\r\n\r\nŻ 104\r\n  Ferdydurke  "
                        "\r\n\r\n**\r\n  **  Kowalska, Anna  \r\n  2024.02.22 - 2024.03.05 \r\n"
                        "\r\n\r\n**\r\n  **  Kowalska, Anna  \r\n  2023.11.24 - 2024.03.05 \r\n"
                        "\r\n\r\n**\r\n  **  Nowak, Jan  \r\n  2023.06.27 - 2024.03.05 \r\n"));
}

TEST_F(LoanHistory, NoEntriesToTheFile) {
  const std::string got = toFile(0, "C5", "\\ESC", 0);
  EXPECT_EQ(got, cp1250("\r\n******************************\r\nHistoria wypożyczeń dla czytelnika:"
                        "\r\n\r\nC5\r\n  Zieliński, Adam  \r\nBrak wypożyczeń dla tego identyfikatora\r\n"));
}

TEST_F(LoanHistory, FileThatCannotBeOpenedIsReported) {
  ASSERT_EQ(::mkdir("joxo.txt", 0755), 0);
  NRopeh = 3;
  NRopeh1 = 1;
  BLAnr = 0;
  qeltest::feed_keys("T \\ESC");
  EXPECT_EQ(HISjox1(1), 0);
  EXPECT_EQ(BLAnr, 470);
  EXPECT_EQ(FDeks, -1);
}

TEST_F(LoanHistory, DatabaseTextsLeaveOutBarsAndEscapes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Ala|ma", "Alama"},
      {"a\xBA" "b", "ab"},
      {"x~yz", "xz"},
      {"end~", "end"},
      {"\x86", std::string(1, static_cast<char>(KodZnak(0x86, 2)))},
  };
  OPIust(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const int h = plat::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0664);
    ASSERT_GE(h, 0);
    Lwrite2(h, c.in.data(), static_cast<int>(c.in.size()));
    plat::close_settled(h);
    EXPECT_EQ(readFile("out.txt"), c.out);
  }
}

}  // namespace

}  // namespace history_test
