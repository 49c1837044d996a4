// The duplicate check of an edited document in-process: values the
// database holds already are reported one by one, a long value is cut to
// the report line, a word index reports each word it holds, and nothing is
// checked without elements named in the list options.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "programs/qel/DUPL.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "support/fixture.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace dupl_test {

namespace {

const std::string kLong = "83-01-00001-1 wydanie drugie poprawione i znacznie rozszerzone";

class Duplicates : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text =
        "index IS isbn 30 flags 02\n"
        "index TW tytul 30 flags 0A\n"
        "field 020\nsub a index IS\n"
        "field 245\nsub a index TW\n"
        "doc\n020 $a " + kLong + "\n245 $a Lalka\n"
        "doc\n245 $a Prusa\n";
    ASSERT_EQ(qelfix::build("dup", text), "");
    ASSERT_EQ(qelfix::open("dup", 'r'), 0);
    isbn_ = SZSTRQ(reinterpret_cast<const unsigned char*>("a"), 1,
                   SZSTRP(reinterpret_cast<const unsigned char*>("020"), 3));
    title_ = isbn_ + 2;
    SprDupl0[0] = SprDupl0[1] = SprDupl0[2] = -1;
    MENwskI = 0;
    wsklog = 0;
    BLAtek[0] = 0;
  }
  void TearDown() override {
    qelfix::close();
    qeltest::drop_script();
  }
  void check(const std::string& lines, const std::string& keys) {
    qelfix::Document d;
    ASSERT_TRUE(qelfix::parseDocument(lines, d));
    ASSERT_TRUE(qelfix::load(d));
    qeltest::feed_keys(keys);
    SprDupl(0);
  }

  int isbn_ = -1, title_ = -1;
  qeltest::ScratchDir dir_;
  qeltest::SavedGlobals saved_{SprDupl0, MENwskI, wsklog, llind};
};

TEST_F(Duplicates, EachWordOfAWordIndex) {
  SprDupl0[1] = title_;
  check("245 $a Lalka Prusa Nowa\n", "\\ESC \\ESC");
  EXPECT_TRUE(qeltest::script_used());  // two reports: "lalka" and "prusa"
}

TEST_F(Duplicates, TwoOccurrencesOneKnown) {
  SprDupl0[0] = isbn_;
  check("020 $a 83-99-99999-9\n020 $a " + kLong + "\n", "\\ESC");
  EXPECT_TRUE(qeltest::script_used());
}

// The report, cut to 60 characters with "...", appended to the change log
// between line ends.
TEST_F(Duplicates, LongValueCutAndLogged) {
  SprDupl0[0] = isbn_;
  wsklog = 1;
  check("020 $a " + kLong + "\n", "\\ESC");
  EXPECT_TRUE(qeltest::script_used());
  // Beside the database, named as its files are.
  std::string log;
  for (const auto& f : std::filesystem::directory_iterator(dir_.path())) {
    const std::string name = f.path().filename().string();
    if (name.size() > 4 && (name.substr(name.size() - 4) == ".log" || name.substr(name.size() - 4) == ".LOG")) {
      std::ifstream in(f.path(), std::ios::binary);
      log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  EXPECT_EQ(log, "\r\nW bazie jest ju\xA7 podpole 020/a z warto\x9E" "ci\x86: 83-01-00001-1...\r\n");
}

TEST_F(Duplicates, NothingNamedNothingChecked) {
  check("020 $a " + kLong + "\n", "\\ESC");
  EXPECT_FALSE(qeltest::script_used());  // no report took the Esc
}

}  // namespace

}  // namespace dupl_test
