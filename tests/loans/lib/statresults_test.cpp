// Results of a statistic: the result lines with the labels of their
// classes, the subtotal lines ("RAZEM") of each closing group and the grand
// total, CR LF and Windows 1250 in the file; the stored texts of classifier
// 8 converted from the database's code page; the browser of the results
// file, 20 lines a screen, moved by keys.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "loans/lib/JOXALG.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXSTA.h"
#include "loans/lib/JOXWYN.h"
#include "platform/dosfile.h"
#include "storage/description.h"
#include "statstext.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace statresults_test {

namespace {

using statstest::inPage;

// A line of the results file: text placed by column, blanks between.
struct Line {
  std::string s;
  Line& at(std::size_t col, const std::string& text) {
    if (s.size() < col + text.size()) s.resize(col + text.size(), ' ');
    s.replace(col, text.size(), text);
    return *this;
  }
  Line& pad(std::size_t len) {
    s.resize(len, ' ');
    return *this;
  }
};

class StatResults : public ::testing::Test {
 protected:
  void SetUp() override {
    loans::LAXopis = {};
    loans::LAXzer();
    loans::WYNszer = 15;
    wsklitM = 0;
  }
  void TearDown() override { loans::PISZwyn2(); }
  void row(int i, int alg, int par, int classes) {
    auto& o = loans::LAXopis;
    o.n = static_cast<int16_t>(i + 1);
    o.classifier[i] = static_cast<uint8_t>(alg);
    o.parameter[i] = static_cast<int16_t>(par);
    o.classCount[i] = static_cast<int16_t>(classes);
  }
  // Runs the writer into a fresh file; its bytes.
  std::string write() {
    const std::string path = dir_.path() + "/r.wyn";
    ::unlink(path.c_str());
    EXPECT_EQ(loans::PISZwynOtw(path.c_str(), false), 0);
    EXPECT_EQ(loans::LAXwyp1(), 0);
    loans::PISZwyn2();
    std::string data;
    EXPECT_TRUE(plat::read_file(path, data));
    return data;
  }
  static std::string file(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
  }
  qeltest::ScratchDir dir_;
  qeltest::SavedGlobals saved_{loans::LAXopis, loans::WYNszer, wsklitM, loans::BLAnr};
};

// Sex (parameter 1: M class 1, K class 2) by age (parameter 0): two
// results of M, one of K; M's subtotal names M, then K's, then the total.
// The header's database, field, subfield and rule lines over the rows'
// databases and the column widths of the desk and the statistics program.
// The books: 852 (0) with h (1) and s (2); the readers: 100 (0) with a (1).
TEST_F(StatResults, HeaderLinesOfTheRows) {
  qeltest::SavedGlobals more{loans::OPIstrD, loans::OPInazD, loans::LAXrodz};
  auto element = [](int d, int e, const char* name, bool sub) {
    loans::OPIstrD[d].el[e] = StructureElement{};
    loans::OPIstrD[d].el[e].flags = sub ? kElemSubfield : 0;
    MaskElement& m = loans::OPInazD[d].el[e];
    m = MaskElement{};
    m.nameLen = static_cast<uint8_t>(std::strlen(name));
    std::memcpy(m.name, name, m.nameLen);
  };
  loans::OPIstrD[0].count = loans::OPInazD[0].count = 3;
  element(0, 0, "852", false);
  element(0, 1, "h", true);
  element(0, 2, "s", true);
  loans::OPIstrD[1].count = loans::OPInazD[1].count = 2;
  element(1, 0, "100", false);
  element(1, 1, "a", true);
  struct Case {
    int width, rodz;
    std::vector<std::pair<int, int>> rows;  // database, element
    std::string databases, fields, subfields;
  } cases[] = {
      {15, 0, {{0, 1}}, Line().at(0, "K").pad(15).s, Line().at(0, "852").at(15, "liczba").pad(25).s,
       Line().at(0, "h").at(15, MZ("wypożyczeń")).pad(25).s},
      {17, 0, {{1, 1}, {0, 2}}, Line().at(0, "C").at(17, "K").pad(34).s,
       Line().at(0, "100").at(17, "852").at(34, "liczba").pad(44).s,
       Line().at(0, "a").at(17, "s").at(34, MZ("wypożyczeń")).pad(44).s},
      // A statistic of a database: no "wypożyczeń" under the count.
      {13, 1, {{0, 1}, {0, 2}, {1, 1}, {0, 1}, {1, 1}}, Line().at(0, "K").at(13, "K").at(26, "C").at(39, "K").at(52, "C").pad(65).s,
       Line().at(0, "852").at(13, "852").at(26, "100").at(39, "852").at(52, "100").at(65, "liczba").pad(75).s,
       Line().at(0, "h").at(13, "s").at(26, "a").at(39, "h").at(52, "a").pad(75).s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " rows " << c.rows.size());
    loans::LAXopis = {};
    loans::WYNszer = c.width;
    loans::LAXrodz = c.rodz;
    for (size_t k = 0; k < c.rows.size(); ++k) {
      row(static_cast<int>(k), 1, 0, 2);
      loans::LAXopis.database[k] = static_cast<uint8_t>(c.rows[k].first);
      loans::LAXopis.element[k] = static_cast<int16_t>(c.rows[k].second);
    }
    const int n = static_cast<int>(c.rows.size());
    int len = loans::LAXwyp4();
    EXPECT_EQ(len, n * c.width);
    EXPECT_EQ(std::string(loans::WYNlin, static_cast<size_t>(len)), c.databases);
    len = loans::LAXwyp5(0);
    EXPECT_EQ(len, n * c.width + 10);
    EXPECT_EQ(std::string(loans::WYNlin, static_cast<size_t>(len)), c.fields);
    len = loans::LAXwyp5(1);
    EXPECT_EQ(len, n * c.width + 10);
    EXPECT_EQ(std::string(loans::WYNlin, static_cast<size_t>(len)), c.subfields);
    len = loans::LAXwyp6();
    EXPECT_EQ(len, n * c.width + 16);
    EXPECT_EQ(std::string(loans::WYNlin, static_cast<size_t>(len)), std::string(static_cast<size_t>(len), '-'));
  }
}

TEST_F(StatResults, SubtotalsCloseEachGroup) {
  row(0, 2, 1, 3);
  row(1, 3, 0, 5);
  loans::LAXlicz[1 * 5 + 1] = 3;  // M, do 15 lat
  loans::LAXlicz[1 * 5 + 2] = 2;  // M, 16 - 19 lat
  loans::LAXlicz[2 * 5 + 1] = 4;  // K, do 15 lat
  EXPECT_EQ(write(), file({
                         Line().at(0, "M").at(15, "do 15 lat").at(34, "     3").s,
                         Line().at(0, "M").at(15, "16 - 19 lat").at(34, "     2").s,
                         Line().at(0, "M").at(15, "  RAZEM").at(23, "       5").s,
                         Line().at(0, "K").at(15, "do 15 lat").at(34, "     4").s,
                         Line().at(0, "K").at(15, "  RAZEM").at(23, "       4").s,
                         Line().at(0, "  RAZEM").at(8, "       9").s,
                     }));
}

// One row: no subtotal between the results, one total at the end.
TEST_F(StatResults, OneRowHasOnlyTheTotal) {
  row(0, 2, 1, 3);
  loans::LAXlicz[0] = 1;  // not classified: "?"
  loans::LAXlicz[2] = 12;
  EXPECT_EQ(write(), file({
                         Line().at(0, "?").at(19, "     1").s,
                         Line().at(0, "K").at(19, "    12").s,
                         Line().at(0, "  RAZEM").at(8, "      13").s,
                     }));
}

// Nothing counted: the subtotal lines of every level with blank sums.
TEST_F(StatResults, NothingCountedWritesBlankTotals) {
  row(0, 2, 1, 3);
  row(1, 3, 0, 5);
  EXPECT_EQ(write(), file({
                         Line().at(15, "  RAZEM").pad(31).s,
                         Line().at(0, "  RAZEM").pad(16).s,
                     }));
}

// A stored text of classifier 8 is in the database's code page, a fixed
// label (classifier 11's "Wypożycz.") in the program's own: both reach the
// file in Windows 1250, in the result line and in the subtotal line that
// keeps the labels of its group.
TEST_F(StatResults, PolishLettersOfEveryCodePage) {
  for (int cp = 0; cp < 4; ++cp) {
    SCOPED_TRACE(testing::Message() << "page " << cp);
    wsklitM = static_cast<int8_t>(cp);
    loans::LAXzer();
    row(0, 8, 0, 501);
    row(1, 11, 0, 18);
    ASSERT_EQ(loans::ALGOR(0, -2), 1);  // empties the text table
    const std::string text = statstest::subfield("Łódź", cp);
    ASSERT_EQ(loans::ALGORt(0, reinterpret_cast<const uint8_t*>(text.c_str())), 1);
    loans::LAXlicz[1 * 18 + 5] = 7;
    const std::string city = inPage("ŁÓDŹ", 3);
    EXPECT_EQ(write(), file({
                           Line().at(0, city).at(15, inPage("Wypożycz.", 3)).at(34, "     7").s,
                           Line().at(0, city).at(15, "  RAZEM").at(23, "       7").s,
                           Line().at(0, "  RAZEM").at(8, "       7").s,
                       }));
  }
}

// ---- the browser

class StatBrowser : public StatResults {
 protected:
  // A results file of count lines "wiersz 1" ... and the browser over it
  // driven by keys; the top row shown at the end.
  std::string browse(int count, const std::string& keys) {
    const std::string path = dir_.path() + "/b.wyn";
    std::string data;
    for (int i = 1; i <= count; ++i) data += "wiersz " + std::to_string(i) + "\r\n";
    const int fd = plat::open(path, O_RDWR | O_CREAT | O_TRUNC, 0664);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(plat::write(fd, data.data(), static_cast<uint32_t>(data.size())), static_cast<int32_t>(data.size()));
    qeltest::feed_keys(keys);
    EXPECT_EQ(loans::LAXwyp2(fd), 0);
    EXPECT_TRUE(qeltest::script_used());
    plat::close_settled(fd);
    return qeltest::screen_row(0);
  }
};

TEST_F(StatBrowser, KeysMoveTheTopLine) {
  const struct {
    const char* keys;
    int top;  // line at the top, from 1
  } cases[] = {
      {"\\F0", 1},
      {"\\PGD \\F0", 11},
      {"\\PGD \\PGD \\STD \\F0", 22},
      {"\\PGD \\PGD \\PGD \\F0", 26},  // 45 lines: the last top line is 26
      {"\\PGDC \\F0", 26},
      {"\\END \\STG \\F0", 25},
      {"\\END \\HOM \\F0", 1},
      {"\\STG \\PGU \\F0", 1},
      {"\\PGD \\STL \\STP \\STP \\F0", 12},
      {"\\END \\PGUC \\F0", 1},
      {"\\PGD \\F9 \\F0", 1},  // the text viewer, then the first screen
      {"x\\F1 \\FC0", 1},     // other keys ignored; Ctrl+F10 ends too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(browse(45, c.keys), "wiersz " + std::to_string(c.top));
    EXPECT_EQ(qeltest::screen_row(19), "wiersz " + std::to_string(c.top + 19));
    EXPECT_NE(qeltest::screen_row(22).find("Przesuwanie"), std::string::npos);
  }
}

// Fifteen lines: End keeps the first at the top, the rest of the window is
// empty, and the hint of moving the text is not shown.
TEST_F(StatBrowser, ShortFileStaysAtTheTop) {
  EXPECT_EQ(browse(15, "\\END \\PGD \\F0"), "wiersz 1");
  EXPECT_EQ(qeltest::screen_row(14), "wiersz 15");
  EXPECT_EQ(qeltest::screen_row(15), "");
  EXPECT_EQ(qeltest::screen_row(22).find("Przesuwanie"), std::string::npos);
}

// The line table: offsets after each CR LF, the end marker, a last line
// without its line end, and the limit of browsable lines.
TEST_F(StatBrowser, LineTable) {
  const std::string path = dir_.path() + "/t.wyn";
  const int fd = plat::open(path, O_RDWR | O_CREAT | O_TRUNC, 0664);
  ASSERT_GE(fd, 0);
  const std::string data = "ab\r\n\r\ncdef\r\ng";
  ASSERT_EQ(plat::write(fd, data.data(), static_cast<uint32_t>(data.size())), static_cast<int32_t>(data.size()));
  int32_t t[8];
  loans::BLAnr = 0;
  EXPECT_EQ(loans::LAXwyp2a(fd, t, 100), 4);
  EXPECT_EQ(std::vector<int32_t>(t, t + 5), (std::vector<int32_t>{0, 4, 6, 12, -1}));
  EXPECT_EQ(loans::LAXwyp2a(fd, t, 4), 4);
  EXPECT_EQ(loans::BLAnr, 0);
  EXPECT_EQ(loans::LAXwyp2a(fd, t, 2), 2);
  EXPECT_EQ(std::vector<int32_t>(t, t + 3), (std::vector<int32_t>{0, 4, -1}));
  EXPECT_EQ(loans::BLAnr, 685);
  plat::close_settled(fd);
}

}  // namespace

namespace {

// The whole of the results of a loans statistic over two rows: the header
// with the period and the names of the rows' fields and subfields, the
// result and subtotal lines, and the browser showing the file as written.
class StatWhole : public StatResults {
 protected:
  void SetUp() override {
    StatResults::SetUp();
    named(0, {"AUT", "N"});
    named(1, {"ROK", "R"});
    loans::LAXrodz = 0;
    loans::LAXzwr = 0;
    loans::LAXele = 0;
    loans::WYNdata = 0;
  }
  // Database d: element 1 a field, element 2 its subfield.
  static void named(int d, std::pair<const char*, const char*> names) {
    auto& s = loans::OPIstrD[d];
    auto& m = loans::OPInazD[d];
    s.count = m.count = 3;
    for (int e = 0; e < 3; ++e) {
      s.el[e] = {};
      m.el[e] = {};
    }
    s.el[2].flags = kElemSubfield;
    m.el[1].nameLen = static_cast<uint8_t>(std::strlen(names.first));
    std::memcpy(m.el[1].name, names.first, m.el[1].nameLen);
    m.el[2].nameLen = static_cast<uint8_t>(std::strlen(names.second));
    std::memcpy(m.el[2].name, names.second, m.el[2].nameLen);
  }
  qeltest::SavedGlobals more_{loans::LAXrodz, loans::LAXzwr, loans::LAXele, loans::WYNdata, loans::OPIstrD,
                              loans::OPInazD};
};

TEST_F(StatWhole, HeaderResultsAndBrowser) {
  row(0, 2, 1, 3);
  row(1, 3, 0, 5);
  loans::LAXopis.database[0] = 1;
  loans::LAXopis.element[0] = 2;
  loans::LAXopis.database[1] = 0;
  loans::LAXopis.element[1] = 2;
  std::memcpy(loans::LAXopis.from, "20240105", 8);
  std::memcpy(loans::LAXopis.to, "20240331", 8);
  loans::LAXlicz[1 * 5 + 1] = 3;
  loans::LAXlicz[2 * 5 + 2] = 1;
  const std::string path = dir_.path() + "/w.wyn";
  ASSERT_EQ(loans::PISZwynOtw(path.c_str(), false), 0);
  qeltest::feed_keys("\\F0");
  ASSERT_EQ(loans::LAXwyp(), 0);
  EXPECT_TRUE(qeltest::script_used());
  loans::PISZwyn2();
  const std::vector<std::string> lines = {
      inPage("Statystyka dotyczy okresu od 2024.01.05 do 2024.03.31 (wypożyczenia)", 3),
      "",
      Line().at(0, "C").at(15, "K").pad(30).s,
      Line().at(0, "ROK").at(15, "AUT").at(30, "liczba    ").s,
      Line().at(0, "R").at(15, "N").at(30, inPage("wypożyczeń", 3)).s,
      std::string(46, '-'),
      Line().at(0, "M").at(15, "do 15 lat").at(34, "     3").s,
      Line().at(0, "M").at(15, "  RAZEM").at(23, "       3").s,
      Line().at(0, "K").at(15, "16 - 19 lat").at(34, "     1").s,
      Line().at(0, "K").at(15, "  RAZEM").at(23, "       1").s,
      Line().at(0, "  RAZEM").at(8, "       4").s,
  };
  std::string data;
  ASSERT_TRUE(plat::read_file(path, data));
  EXPECT_EQ(data, file(lines));
  // The browser shows the lines with their letters in the program's own
  // code page again (the screen converts from it); the rest of the window
  // is empty.
  std::vector<std::string> shown = lines;
  shown[0] = inPage("Statystyka dotyczy okresu od 2024.01.05 do 2024.03.31 (wypożyczenia)", 0);
  shown[4] = Line().at(0, "R").at(15, "N").at(30, inPage("wypożyczeń", 0)).s;
  for (int r = 0; r < 20; ++r) {
    std::string want = r < static_cast<int>(shown.size()) ? shown[r] : "";
    while (!want.empty() && want.back() == ' ') want.pop_back();
    EXPECT_EQ(qeltest::screen_row(r), want) << "row " << r;
  }
}

}  // namespace

}  // namespace statresults_test
