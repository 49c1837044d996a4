// The current document's screen text written to the print output: the
// display layout line by line, cut to the line width, fillers and end marks
// as blanks, CR LF line ends, the blank lines between documents, and the
// line count.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstring>
#include <string>

#include "console/DRUK.h"
#include "console/MENU.h"
#include "document/MAS.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "platform/dosfile.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "console/MENU.h"
#include "document/MAS.h"
#include "support/fixture.h"
#include "support/inproc.h"
#include "support/globals.h"

namespace pridokv_test {

namespace {

class PrintText : public ::testing::Test {
 protected:
  // The settings SetUp and the tests change, put back after each.
  qeltest::SavedGlobals saved_{EKRdlw, DRUods, DRUnrw, NrMARC, WARpp, MENwskI, BLAtek};

  void SetUp() override {
    qelfix::buffers();
    ASSERT_EQ(qelfix::build("kat", "field 245\nsub a\nsub b\nfield 300\nsub a\n"), "");
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    EKRdlw = 80;
    DRUods = 0;
    DRUnrw = 0;
    NrMARC = 0;
    WARpp = -1;
    MENwskI = 0;
    BLAtek[0] = 0;
    FDwy = plat::open("wy.txt", O_WRONLY | O_CREAT | O_TRUNC, 0664);
    ASSERT_GE(FDwy, 0);
  }
  void TearDown() override {
    if (FDwy >= 0) plat::close_settled(FDwy);
    FDwy = -1;
    qelfix::close();
    qeltest::drop_script();
  }
  static void document(const std::string& lines) {
    qelfix::Document d;
    ASSERT_TRUE(qelfix::parseDocument(lines, d));
    ASSERT_TRUE(qelfix::load(d));
  }
  static std::string written() {
    std::string data;
    EXPECT_TRUE(plat::read_file("wy.txt", data));
    return data;
  }

 private:
  qeltest::ScratchDir dir_;
};

TEST_F(PrintText, LinesOfTheDisplayLayout) {
  document("245 $a Ala $b kot\n300 $a 12 s.\n");
  ASSERT_EQ(PRIdokV(), 0);
  // "245", three fillers, "a", the text and its end mark, "b" ...
  EXPECT_EQ(written(), "245   aAla bkot\r\n300   a12 s.\r\n");
  EXPECT_EQ(DRUnrw, 2);
  // The notice on row 24 is gone again.
  EXPECT_EQ(qeltest::screen_row(24).find("wpisywanie"), std::string::npos);
}

TEST_F(PrintText, NarrowLinesAndBlankLinesBetweenDocuments) {
  EKRdlw = 20;
  DRUods = 2;
  DRUnrw = 5;
  // At width 20 the second word no longer fits the first line.
  document("245 $a xxxxxxxxxx yyyyyyyyyy\n");
  ASSERT_EQ(PRIdokV(), 0);
  EXPECT_EQ(written(), "245   axxxxxxxxxx\r\nyyyyyyyyyy\r\n\r\n\r\n");
  EXPECT_EQ(DRUnrw, 9);
}

TEST_F(PrintText, NothingForADocumentTheMaskHidesWhole) {
  DRUods = 2;
  OPInaz.el[0].flags = 0x02;  // field 245 hidden
  document("245 $a Ala\n");
  ASSERT_EQ(PRIdokV(), 0);
  EXPECT_EQ(written(), "");
  EXPECT_EQ(DRUnrw, 0);
  OPInaz.el[0].flags = 0;
}

TEST_F(PrintText, AFailedWriteIsReported) {
  plat::close_settled(FDwy);
  FDwy = plat::open("wy.txt", O_RDONLY);
  ASSERT_GE(FDwy, 0);
  DRUods = 2;
  document("245 $a Ala\n");
  qeltest::feed_keys("\\Esc");
  EXPECT_EQ(PRIdokV(), -1);
  EXPECT_EQ(qeltest::last_message(), 60);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(DRUnrw, 0);
}

}  // namespace

}  // namespace pridokv_test
