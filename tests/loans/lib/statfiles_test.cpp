// Statistics description files (".lax": 20-byte raw lines) written and read
// back byte for byte, malformed files refused, rows of the other database
// dropped, numbers too long for their column refused; results files
// (".wyn": CR LF, Windows 1250) line by line; the class-count limit and
// the counters.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "console/KODUJ.h"
#include "loans/lib/JOXALG.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXSTA.h"
#include "platform/dosfile.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "statstext.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace statfiles_test {

namespace {

using statstest::inPage;

// A 20-byte line from its fields: each (column, digits) gets its digits and
// a NUL; every other byte of 0-18 a blank; '\n' at 19.
std::string laxLine(std::initializer_list<std::pair<int, const char*>> fields) {
  std::string line(20, ' ');
  line[19] = '\n';
  for (const auto& [col, text] : fields) {
    const std::size_t n = std::strlen(text);
    line.replace(col, n, text);
    line[col + n] = '\0';
  }
  return line;
}

class StatFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/lstat-fXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    loans::LAXopis = {};
    loans::LAXrodz = 0;
    loans::BLAnr = 0;
    std::snprintf(NAZbaz, sizeof NAZbaz, "%s/kat", dir);
    wsklitM = 0;  // the loans programs' internal code page
  }
  void TearDown() override {
    qeltest::drop_script();
    for (const char* f : {"a.lax", "b.lax", "r.wyn"}) ::unlink((dir_ + "/" + f).c_str());
    ::rmdir(dir_.c_str());
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  // The description saved and loaded as the statistics dialog does it: the
  // name typed at its prompt, "*" for the database's directory.
  static int save(const char* name) {
    qeltest::feed_keys(typed(name));
    return loans::PISZlax(12);
  }
  static int load(const char* name) {
    qeltest::feed_keys(typed(name));
    return loans::CZYTlax();
  }
  static std::string typed(const char* name) {
    std::string k = "* ";
    for (const char* c = name; *c; ++c) k += std::string(1, *c) + " ";
    return k + "\\ENTE ";
  }
  void row(int i, int db, int alg, int el, int par) {
    auto& o = loans::LAXopis;
    o.database[i] = static_cast<uint8_t>(db);
    o.classifier[i] = static_cast<uint8_t>(alg);
    o.element[i] = static_cast<int16_t>(el);
    o.parameter[i] = static_cast<int16_t>(par);
  }
  std::string file(const char* name) const {
    std::string data;
    EXPECT_TRUE(plat::read_file(path(name), data));
    return data;
  }
  void put(const char* name, const std::string& data) const {
    const int fd = plat::open(path(name), O_WRONLY | O_CREAT | O_TRUNC, 0664);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(plat::write(fd, data.data(), static_cast<uint32_t>(data.size())), static_cast<int32_t>(data.size()));
    EXPECT_EQ(plat::close(fd), 0);
  }
  std::string dir_;
  qeltest::SavedGlobals saved_{loans::LAXopis, loans::LAXrodz, wsklitM, NAZbaz, ROZdom, ROBtmp};
};

// The bytes of a saved description: the header and one line a row.
TEST_F(StatFiles, SavedBytes) {
  loans::LAXopis.n = 2;
  row(0, 0, 5, 12, 3);
  row(1, 1, 12, 5, 0);
  ASSERT_EQ(save("a.lax"), 0);
  const std::string header = std::string("LAX       2") + '\0' + "       \n";
  const std::string row0 = std::string("0") + '\0' + "   5" + '\0' + "   12" + '\0' + "  3" + '\0' + "  \n";
  EXPECT_EQ(header, laxLine({{0, "LAX"}, {10, "2"}}).replace(3, 1, " "));
  EXPECT_EQ(file("a.lax"), header + row0 + laxLine({{0, "1"}, {5, "12"}, {10, "5"}, {15, "0"}}));
}

// A description read and written back gives the same bytes; the widest
// numbers each column holds survive.
TEST_F(StatFiles, ReadAndWrittenBackByteForByte) {
  const std::string bytes = laxLine({{0, "LAX"}, {10, "3"}}).replace(3, 1, " ") +
                            laxLine({{0, "0"}, {5, "8"}, {10, "9999"}, {15, "999"}}) +
                            laxLine({{0, "1"}, {5, "6"}, {10, "0"}, {15, "19"}}) +
                            laxLine({{0, "0"}, {5, "12"}, {10, "5"}, {15, "0"}});
  put("a.lax", bytes);
  ASSERT_EQ(load("a.lax"), 0);
  EXPECT_EQ(loans::LAXopis.n, 3);
  EXPECT_EQ(loans::LAXopis.element[0], 9999);
  EXPECT_EQ(loans::LAXopis.parameter[0], 999);
  EXPECT_EQ(loans::LAXopis.database[1], 1);
  EXPECT_EQ(loans::LAXopis.classifier[2], 12);
  ASSERT_EQ(save("b.lax"), 0);
  EXPECT_EQ(file("b.lax"), bytes);
}

// Files that are not descriptions: message 355, -1.
TEST_F(StatFiles, MalformedFilesRefused) {
  const std::string h2 = laxLine({{0, "LAX"}, {10, "2"}}).replace(3, 1, " ");
  const std::string r = laxLine({{0, "0"}, {5, "1"}, {10, "7"}, {15, "0"}});
  std::string crlf = h2 + r + r;
  for (std::size_t at : {19u, 40u, 61u}) crlf.insert(at, "\r");
  struct Bad {
    const char* why;
    std::string bytes;
  } const kBad[] = {
      {"count 0", laxLine({{0, "LAX"}, {10, "0"}}).replace(3, 1, " ") + r},
      {"count 7", laxLine({{0, "LAX"}, {10, "7"}}).replace(3, 1, " ") + r + r + r + r + r + r + r},
      {"count 3, two rows", laxLine({{0, "LAX"}, {10, "3"}}).replace(3, 1, " ") + r + r},
      {"no magic", laxLine({{0, "LAY"}, {10, "2"}}).replace(3, 1, " ") + r + r},
      {"no count", laxLine({{0, "LAX"}}).replace(3, 1, " ") + r + r},
      {"empty", ""},
      {"short row", h2 + r + r.substr(0, 19)},
      {"CR LF lines", crlf},
      {"a field without digits", h2 + r + laxLine({{0, "0"}, {5, "1"}, {15, "0"}})},
      {"database 2", h2 + r + laxLine({{0, "2"}, {5, "1"}, {10, "7"}, {15, "0"}})},
      // Runs of digits past 32 bits, signed and unsigned: refused whole,
      // never wrapped (the sanitizer build tells an overflow).
      {"classifier 2^32 + 40", h2 + r + laxLine({{0, "0"}, {5, "4294967336"}, {15, "0"}})},
      {"database 2^31", h2 + r + laxLine({{0, "2147483648"}, {15, "0"}})},
      {"database 2^32", h2 + r + laxLine({{0, "4294967296"}, {15, "0"}})},
      {"a row of digits", h2 + r + laxLine({{0, "999999999999999999"}})},
  };
  for (const Bad& b : kBad) {
    SCOPED_TRACE(b.why);
    put("a.lax", b.bytes);
    loans::BLAnr = 0;
    EXPECT_EQ(load("a.lax"), -1);
    EXPECT_EQ(loans::BLAnr, 355);
  }
  put("a.lax", h2 + r + r);
  EXPECT_EQ(load("a.lax"), 0) << "the same lines well formed";
}

// A statistic of one database keeps the rows of that database only; none
// left refuses the file.
TEST_F(StatFiles, RowsOfTheOtherDatabaseDropped) {
  const std::string h2 = laxLine({{0, "LAX"}, {10, "2"}}).replace(3, 1, " ");
  const std::string books = laxLine({{0, "0"}, {5, "1"}, {10, "7"}, {15, "0"}});
  const std::string readers = laxLine({{0, "1"}, {5, "4"}, {10, "21"}, {15, "10"}});
  put("a.lax", h2 + books + readers);
  loans::LAXrodz = 2;
  ASSERT_EQ(load("a.lax"), 0);
  EXPECT_EQ(loans::LAXopis.n, 1);
  EXPECT_EQ(loans::LAXopis.database[0], 1);
  EXPECT_EQ(loans::LAXopis.element[0], 21);
  EXPECT_EQ(loans::LAXopis.parameter[0], 10);
  put("a.lax", h2 + books + books);
  EXPECT_EQ(load("a.lax"), -1);
  EXPECT_EQ(loans::BLAnr, 355);
  loans::LAXrodz = 0;
  ASSERT_EQ(load("a.lax"), 0);
  EXPECT_EQ(loans::LAXopis.n, 2) << "loans statistics keep both databases";
}

// A number longer than its column would run into the next field and read
// back as another description: the save is refused and no file is made.
TEST_F(StatFiles, NumberTooLongForItsColumnRefused) {
  struct Long {
    int el, par;
  } const kLong[] = {{10000, 0}, {12, 1000}, {-1, 0}};
  for (const Long& l : kLong) {
    SCOPED_TRACE(testing::Message() << l.el << " " << l.par);
    loans::LAXopis.n = 1;
    row(0, 0, 8, l.el, l.par);
    loans::BLAnr = 0;
    EXPECT_EQ(save("a.lax"), -1);
    EXPECT_EQ(loans::BLAnr, 60);
    EXPECT_FALSE(plat::exists(path("a.lax")));
    const int fd = plat::open(path("b.lax"), O_RDWR | O_CREAT | O_TRUNC, 0664);
    EXPECT_EQ(loans::PISZlax1(fd), -1);
    plat::close_settled(fd);
    EXPECT_EQ(file("b.lax"), "") << "nothing written";
  }
  // An existing file is not written over.
  loans::LAXopis.n = 1;
  row(0, 0, 8, 9999, 999);
  put("a.lax", "keep");
  qeltest::feed_keys(typed("a.lax") + "\\ESC \\ENTE ");
  EXPECT_EQ(loans::PISZlax(12), -1);
  EXPECT_EQ(loans::BLAnr, 580);
  EXPECT_EQ(file("a.lax"), "keep");
}

// Results lines: the text and count + 1 line ends, CR LF; ~c + 1 empty
// lines for a negative count; the conversions to Windows 1250.
TEST_F(StatFiles, ResultsLinesGolden) {
  wsklitM = 2;  // the database in ISO 8859-2
  ASSERT_EQ(loans::PISZwynOtw(path("r.wyn").c_str(), false), 0);
  auto line = [](const std::string& text, int count, int conversion) {
    std::strcpy(loans::WYNlin, text.c_str());
    EXPECT_EQ(loans::PISZwyn1(count, conversion), 0);
    EXPECT_EQ(std::string(loans::WYNlin), text) << "the line keeps its text";
  };
  line(inPage("Statystyka dla bazy książek", 0), 1, 1);
  line(inPage("Żółć", 2), 0, 2);
  line(inPage("Żółć", 0), 0, -1);
  line("x", -1, 1);
  line("  RAZEM      12", 0, 3);
  line("", -3, 0);
  line(inPage("ĄĆĘŁŃÓŚŹŻąćęłńóśźż", 0), 0, 1);
  loans::PISZwyn2();
  EXPECT_EQ(loans::FDwyn, -1);
  const std::string expected = inPage("Statystyka dla bazy książek", 3) + "\r\n\r\n" + inPage("Żółć", 3) + "\r\n" +
                               inPage("Żółć", 0) + "\r\n" + "\r\n" + "  RAZEM      12\r\n" + "\r\n\r\n\r\n" +
                               inPage("ĄĆĘŁŃÓŚŹŻąćęłńóśźż", 3) + "\r\n";
  EXPECT_EQ(file("r.wyn"), expected);
  // A new results file must be new; "tmp.wyn" is written over.
  EXPECT_EQ(loans::PISZwynOtw(path("r.wyn").c_str(), false), -1);
  EXPECT_EQ(loans::BLAnr, 460);
  ASSERT_EQ(loans::PISZwynOtw(path("r.wyn").c_str(), true), 0);
  loans::PISZwyn2();
  EXPECT_EQ(file("r.wyn"), "");
}

// The product of the rows' class counts stays below the counter array.
TEST_F(StatFiles, ClassCountProductLimit) {
  struct Rows {
    int n;
    int alg[6], par[6];
    int32_t limit;
    int result;
  } const kRows[] = {
      {3, {8, 6, 7}, {0, 3, 0}, loans::kLicznikow, -1},     // 501 * 52 * 43 = 1 120 236
      {3, {8, 6, 1}, {0, 3, 1}, loans::kLicznikow, 0},      // 501 * 52 * 27 = 703 404
      {6, {6, 6, 6, 6, 6, 6}, {16, 16, 16, 16, 16, 16}, loans::kLicznikow, -1},  // exactly 1 000 000
      {6, {6, 6, 6, 6, 6, 3}, {16, 16, 16, 16, 16, 5}, loans::kLicznikow, 0},    // 900 000
      {6, {8, 8, 8, 8, 8, 8}, {0, 0, 0, 0, 0, 0}, loans::kLicznikow, -1},        // no overflow on the way
      {3, {10, 10, 8}, {0, 0, 0}, 16384, -1},                                    // 23 * 23 * 501
      {2, {10, 10}, {0, 0}, 16384, 0},                                           // 529
  };
  for (const Rows& r : kRows) {
    SCOPED_TRACE(testing::Message() << r.n << " rows, first " << r.alg[0]);
    loans::LAXopis.n = static_cast<int16_t>(r.n);
    for (int i = 0; i < r.n; ++i) row(i, 0, r.alg[i], 1, r.par[i]);
    loans::BLAnr = 0;
    EXPECT_EQ(loans::LAXprz(r.limit), r.result);
    EXPECT_EQ(loans::BLAnr, r.result == 0 ? 0 : 670);
  }
  EXPECT_EQ(loans::LAXopis.classCount[0], 23);
  EXPECT_EQ(loans::LAXopis.classCount[1], 23);
  // A parameter not allowed stops the check without message 670.
  loans::LAXopis.n = 1;
  row(0, 0, 3, 1, 6);
  loans::BLAnr = 0;
  EXPECT_EQ(loans::LAXprz(), -1);
  EXPECT_EQ(loans::BLAnr, 0);
}

// Counter indexes are mixed-radix numbers of the classes, first row most
// significant; a counter stops at its top instead of wrapping.
TEST_F(StatFiles, CountersMixedRadixAndSaturating) {
  auto& o = loans::LAXopis;
  o.n = 3;
  const int16_t counts[3] = {3, 5, 7}, classes[3] = {2, 4, 6};
  for (int i = 0; i < 3; ++i) {
    o.classifier[i] = 1;
    o.classCount[i] = counts[i];
    o.currentClass[i] = classes[i];
  }
  EXPECT_EQ(loans::LAXind(), (2 * 5 + 4) * 7 + 6);
  int16_t back[6] = {};
  loans::LAXklasy(104, back);
  EXPECT_EQ(back[0], 2);
  EXPECT_EQ(back[1], 4);
  EXPECT_EQ(back[2], 6);
  loans::LAXzer();
  loans::LAXlicz1(1);
  loans::LAXlicz1(4);
  EXPECT_EQ(loans::LAXlicz[104], 5);
  loans::LAXdod(104, INT32_MAX - 6);
  EXPECT_EQ(loans::LAXlicz[104], INT32_MAX - 1);
  loans::LAXdod(104, 1);
  loans::LAXdod(104, 1);
  loans::LAXdod(104, 1000);
  EXPECT_EQ(loans::LAXlicz[104], INT32_MAX);
  o.classifier[0] = 12;
  loans::LAXlicz1(1);
  EXPECT_EQ(loans::LAXlicz[104], INT32_MAX) << "classifier 12 counts by itself";
  loans::LAXzer();
  EXPECT_EQ(loans::LAXlicz[104], 0);
}

}  // namespace

}  // namespace statfiles_test
