// The file layer of the loans programs: the name prompt and its rules
// ("*", the default extension, a blank, "?"), choosing a new or an existing
// file, the description saved and loaded through the prompts, the results
// file's two ways of opening, and reading the input file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXLAX.h"
#include "platform/dosfile.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace statnames_test {

namespace {

// Keys that type the text, then Enter.
std::string typed(const std::string& text) {
  std::string k;
  for (char c : text) {
    if (c == ' ') k += "\\SPAC ";
    else if (c == '\\') k += "\\\\ ";
    else k += std::string(1, c) + " ";
  }
  return k + "\\ENTE ";
}

class StatNames : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/lstat-nXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    std::snprintf(NAZbaz, sizeof NAZbaz, "%s/kat", dir);
    loans::BLAnr = 0;
    wsklitM = 0;  // the loans programs' internal code page
  }
  void TearDown() override {
    qeltest::drop_script();
    for (const char* f : {"opis.lax", "x.lax", "nowy.wyn", "tmp.wyn", "jest.lax", "a"}) ::unlink((dir_ + "/" + f).c_str());
    ::rmdir(dir_.c_str());
  }
  std::string in(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
  qeltest::SavedGlobals saved_{NAZbaz, ROZdom, ROBtmp, loans::LAXopis, loans::LAXrodz, loans::WYNtmp, FDwe, wsklitM};
};

// The prompt's texts on its rows, and the name's rules.
TEST_F(StatNames, NameRules) {
  struct Name {
    const char* base;
    const char* ext;
    const char* answer;
    const char* name;
  } const kNames[] = {
      {"D:\\BAZY\\KS", "lax", "*nazwa", "D:\\BAZY\\nazwa.lax"},
      {"C:KS", "lax", "*nazwa", "C:nazwa.lax"},
      {"KS", "lax", "*nazwa", "nazwa.lax"},
      {"KS", "lax", "opis.", "opis"},
      {"KS", "lax", "opis.txt", "opis.txt"},
      {"KS", "lax", "a.b/opis", "a.b/opis.lax"},
      {"KS", "wyn", "opis", "opis.wyn"},
      {"KS", "", "opis", "opis"},
  };
  for (const Name& n : kNames) {
    SCOPED_TRACE(n.answer);
    std::strcpy(NAZbaz, n.base);
    std::strcpy(ROZdom, n.ext);
    qeltest::feed_keys(typed(n.answer));
    EXPECT_EQ(loans::CZYTnaz1(10, 0), 0);
    EXPECT_STREQ(ROBtmp, n.name);
  }
  EXPECT_EQ(qeltest::screen_row(10), MZ("Podaj nazwę zbioru z opisem statystyki, ewent. z \"*\" na początku"));
  EXPECT_EQ(qeltest::screen_row(11), MZ("          (\"?\" - help, \"Enter\" - rezygnować):"));
  const char* const kWords[5] = {"z opisem statystyki", "dla opisu statystyki", "z opisem monitów",
                                 "dla wyników statystyki", "z tekstem skryptu"};
  const std::string prompts[5] = {MZ("Podaj nazwę zbioru z opisem statystyki, ewent. z \"*\" na początku"),
                                  MZ("Podaj nazwę zbioru dla opisu statystyki, ewent. z \"*\" na początku"),
                                  MZ("Podaj nazwę zbioru z opisem monitów, ewent. z \"*\" na początku"),
                                  MZ("Podaj nazwę zbioru dla wyników statystyki, ewent. z \"*\" na początku"),
                                  MZ("Podaj nazwę zbioru z tekstem skryptu, ewent. z \"*\" na początku")};
  for (int kind = 0; kind < 5; ++kind) {
    SCOPED_TRACE(kWords[kind]);
    qeltest::feed_keys("\\ENTE");
    EXPECT_EQ(loans::CZYTnaz1(3, kind), -1) << "an empty answer";
    EXPECT_EQ(qeltest::screen_row(3), prompts[kind]);
  }
  qeltest::feed_keys("\\ENTE");
  EXPECT_EQ(loans::CZYTnaz1(3, 9), -1);
  EXPECT_EQ(qeltest::screen_row(3), std::string(MZ("Podaj nazwę zbioru ")) + MZ(", ewent. z \"*\" na początku"));
}

// A name with a blank is refused (265) and asked again; an existing file
// gives 1.
TEST_F(StatNames, BlankRefusedExistingFound) {
  std::strcpy(ROZdom, "lax");
  const std::string jest = in("jest.lax");
  const int fd = plat::open(jest, O_WRONLY | O_CREAT, 0664);
  ASSERT_GE(fd, 0);
  plat::close_settled(fd);
  qeltest::feed_keys(typed("a b") + "\\ESC " + typed(in("jest")));
  EXPECT_EQ(loans::CZYTnaz1(10, 0), 1);
  EXPECT_EQ(ROBtmp, jest);
  EXPECT_EQ(loans::BLAnr, 265);
  // A name ending with "?" shows the listing and is asked again.
  qeltest::feed_keys(typed("*?") + "\\ESC " + typed("*jest"));
  EXPECT_EQ(loans::CZYTnaz1(10, 0), 1);
  EXPECT_EQ(ROBtmp, jest);
  EXPECT_TRUE(qeltest::script_used());
}

// Kinds that want a new file refuse an existing one (580) and create a new
// one; kinds that want an existing file refuse a missing one (375).
TEST_F(StatNames, NewAndExistingFiles) {
  std::strcpy(ROZdom, "lax");
  const int made = plat::open(in("jest.lax"), O_WRONLY | O_CREAT, 0664);
  ASSERT_GE(made, 0);
  plat::close_settled(made);
  qeltest::feed_keys(typed("*jest") + "\\ESC " + typed("*x"));
  int fd = loans::WEWYotw(10, 1);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(loans::BLAnr, 580);
  plat::close_settled(fd);
  EXPECT_TRUE(plat::exists(in("x.lax")));
  loans::BLAnr = 0;
  qeltest::feed_keys(typed("*brak") + "\\ESC " + "\\ENTE");
  EXPECT_EQ(loans::WEWYotw(10, 0), -1);
  EXPECT_EQ(loans::BLAnr, 375);
  qeltest::feed_keys(typed("*jest"));
  fd = loans::WEWYotw(10, 2);
  ASSERT_GE(fd, 0);
  plat::close_settled(fd);
}

// A description saved through the prompt and loaded back; a second save
// to the same name is refused.
TEST_F(StatNames, DescriptionSavedAndLoadedThroughThePrompts) {
  auto& o = loans::LAXopis;
  o = {};
  o.n = 1;
  o.classifier[0] = 12;
  o.element[0] = 5;
  qeltest::feed_keys(typed("*opis"));
  ASSERT_EQ(loans::PISZlax(12), 0);
  EXPECT_TRUE(plat::exists(in("opis.lax")));
  o = {};
  qeltest::feed_keys(typed("*opis"));
  ASSERT_EQ(loans::CZYTlax(), 0);
  EXPECT_EQ(o.n, 1);
  EXPECT_EQ(o.database[0], 0);
  EXPECT_EQ(o.classifier[0], 12);
  EXPECT_EQ(o.element[0], 5);
  EXPECT_EQ(o.parameter[0], 0);
  qeltest::feed_keys(typed("*opis") + "\\ESC \\ENTE");
  EXPECT_EQ(loans::PISZlax(12), -1);
  EXPECT_EQ(loans::BLAnr, 580);
  // A number too long for its column: refused before any name is asked.
  o.element[0] = 10000;
  loans::BLAnr = 0;
  qeltest::drop_script();
  EXPECT_EQ(loans::PISZlax(12), -1);
  EXPECT_EQ(loans::BLAnr, 60);
}

// Under option I letter "C" the results go to "tmp.wyn", written over each
// run; otherwise a new name is asked and an existing one refused.
TEST_F(StatNames, ResultsFileOpening) {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  loans::WYNtmp = 1;
  for (const char* text : {"first run\n", "second\n"}) {
    ASSERT_EQ(loans::PISZwyn0(12), 0);
    std::strcpy(loans::WYNlin, text);
    loans::WYNlin[std::strlen(text) - 1] = 0;
    loans::PISZwyn1(0, 1);
    loans::PISZwyn2();
  }
  std::string data;
  EXPECT_TRUE(plat::read_file(in("tmp.wyn"), data));
  EXPECT_EQ(data, "second\r\n");
  loans::WYNtmp = 0;
  qeltest::feed_keys(typed("nowy"));
  ASSERT_EQ(loans::PISZwyn0(12), 0);
  loans::PISZwyn2();
  EXPECT_TRUE(plat::exists(in("nowy.wyn")));
  qeltest::feed_keys(typed("nowy") + "\\ESC \\ENTE");
  EXPECT_EQ(loans::PISZwyn0(12), -1);
  EXPECT_EQ(loans::BLAnr, 580);
  ASSERT_EQ(::chdir(cwd), 0);
}

// The input file read into a buffer ended by a NUL; a read error gives 0
// with its message.
TEST_F(StatNames, ReadingTheInputFile) {
  const int w = plat::open(in("a"), O_WRONLY | O_CREAT, 0664);
  ASSERT_GE(w, 0);
  EXPECT_EQ(plat::write(w, "abcdef", 6), 6);
  EXPECT_EQ(plat::close(w), 0);
  FDwe = plat::open(in("a"), O_RDONLY);
  ASSERT_GE(FDwe, 0);
  char buffer[5];
  EXPECT_EQ(loans::RDFDwe(buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(loans::RDFDwe(buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "ef");
  EXPECT_EQ(loans::RDFDwe(buffer, sizeof buffer), 0);
  plat::close_settled(FDwe);
  FDwe = 999;  // not open
  qeltest::feed_keys("\\ESC");
  EXPECT_EQ(loans::RDFDwe(buffer, sizeof buffer), 0) << "a closed descriptor";
  EXPECT_EQ(loans::BLAnr, 20);
}

}  // namespace

}  // namespace statnames_test
