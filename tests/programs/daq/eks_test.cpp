// The export driver's writing step in-process: a document too long for
// the record's digit fields is reported and skipped while the export goes
// on; a write that fails is reported and ends the export, the file ending
// with the last whole record.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "console/DOS-EKR.h"
#include "console/DRUK.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/EKS.h"
#include "programs/daq/WYP4.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "support/inproc.h"

namespace eks_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

class ExportStep : public ::testing::Test {
 protected:
  void SetUp() override {
    textdb::buffers();
    DAJAREB(1, 1);  // the document list
    ASSERT_EQ(qelfix::build("kat", "field 245\nsub a\ndoc\n245 $a x\n"), "");
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    USTLDR();
    RDwy = 4;
    RodSzu = 4;  // the marked list
    WskKod2 = REKdlu4 = REKplu = REK008 = REKkre = 0;
    SEPfldX = 30, SEPrecX = 29, SEPsubX = 31;
    WYP4pre2();
    FDwy = ::open("out.mrc", O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(FDwy, 0);
    FDwyTxt = 0;
    BLAtek[0] = 0;
  }
  void TearDown() override {
    plat::set_fault_injector(nullptr);
    if (FDwy >= 0) ::close(FDwy);
    FDwy = -1;
    qelfix::close();
    RDwy = 0;
    RodSzu = 0;
    LISPOL = 0;
  }
  void load(const std::string& lines) {
    textdb::Document d;
    ASSERT_TRUE(textdb::parseDocument(lines, d));
    ASSERT_TRUE(textdb::load(d));
  }
  qeltest::ScratchDir dir_;
};

TEST_F(ExportStep, ATooLongDocumentIsReportedAndTheExportGoesOn) {
  load("245 $a " + std::string(10000, 'x') + "\n");
  EXPECT_EQ(WYPzbou(), -2);
  EXPECT_EQ(qeltest::last_message(), 665);
  EXPECT_EQ(plat::filelength(FDwy), 0);
  load("245 $a x\n");
  EXPECT_EQ(WYPzbou(), 0);
  EXPECT_EQ(plat::filelength(FDwy), 44);
}

// A document read for the export is laid out in the plain form whatever
// layout the core was left in: in the MARC form the indicator subfield
// stands in the field's line, and packing back would lose it.
TEST_F(ExportStep, TheMarcLayoutDoesNotDropTheIndicators) {
  qelfix::close();
  ASSERT_EQ(qelfix::build("ind", "field 245\nsub \\xFC\nsub a\ndoc\n245 $\xFC 10 $a x\n"), "");
  ASSERT_EQ(qelfix::open("ind", 'r'), 0);
  LISPOL = 1;
  LISTA[0] = qelfix::built()[0];
  NrLis = 0;
  NrMARC = 1;
  const int r = WYPzbin();
  NrMARC = 0;
  ASSERT_EQ(r, 0);
  ASSERT_EQ(WYPzbou(), 0);
  std::string out(static_cast<size_t>(plat::filelength(FDwy)), '\0');
  ASSERT_EQ(::pread(FDwy, out.data(), out.size(), 0), static_cast<ssize_t>(out.size()));
  EXPECT_EQ(out.substr(37), std::string("10\x1F" "ax\x1E\x1D"));
}

TEST_F(ExportStep, AFailedWriteEndsTheExport) {
  load("245 $a x\n");
  ASSERT_EQ(WYPzbou(), 0);
  // Only the output file fails (the message and its key go on).
  static int target = -1;
  target = FDwy;
  plat::set_fault_injector([](plat::FileOp op, int handle, uint32_t, uint32_t* short_write) -> int {
    if (op != plat::FileOp::Write || handle != target) return 0;
    *short_write = 10;
    return 28;  // ENOSPC
  });
  EXPECT_EQ(WYPzbou(), -2);
  EXPECT_EQ(qeltest::last_message(), 60);
  plat::set_fault_injector(nullptr);
  EXPECT_EQ(plat::filelength(FDwy), 44);
  // The selection ends at its next step, with documents still listed.
  LISPOL = 1;
  LISTA[0] = qelfix::built()[0];
  NrLis = 0;
  EXPECT_EQ(WYPzbin(), -1);
}

// Kind 7's empty first block: one block of the fill byte into an empty
// file only, and only when it was asked for; a write that fails leaves the
// file empty (ENOSPC, EDQUOT, EFBIG and EIO, cut short or refused).
TEST_F(ExportStep, EmptyFirstBlock) {
  struct Row {
    int kind, rekdlu4;
    size_t before;  // bytes in the file already
    size_t after;
    char fill;
  };
  const Row rows[] = {
      {7, 8 + 4 + 3, 0, 256, ' '},  {7, 8 + 0 + 3, 0, 256, '\0'}, {7, 0 + 4 + 3, 0, 2048, ' '},
      {7, 8 + 4 + 3, 44, 44, 'r'},  {7, 8 + 4 + 1, 0, 0, ' '},    {6, 8 + 4 + 3, 0, 0, ' '},
  };
  for (const Row& r : rows) {
    ASSERT_EQ(::ftruncate(FDwy, 0), 0);
    ASSERT_EQ(::pwrite(FDwy, std::string(r.before, 'r').data(), r.before, 0), static_cast<ssize_t>(r.before));
    RDwy = r.kind;
    REKdlu4 = r.rekdlu4;
    EXPECT_EQ(WYPzb1a(), 0) << r.kind << " " << r.rekdlu4;
    std::string out(static_cast<size_t>(plat::filelength(FDwy)), 'x');
    ASSERT_EQ(::pread(FDwy, out.data(), out.size(), 0), static_cast<ssize_t>(out.size()));
    EXPECT_EQ(out, std::string(r.after, r.fill)) << r.kind << " " << r.rekdlu4 << " " << r.before;
  }
  static int target = -1, error = 0, shortWrite = 0;
  target = FDwy;
  plat::set_fault_injector([](plat::FileOp op, int handle, uint32_t, uint32_t* short_write) -> int {
    if (op != plat::FileOp::Write || handle != target) return 0;
    *short_write = static_cast<uint32_t>(shortWrite);
    return error;
  });
  RDwy = 7;
  REKdlu4 = 8 + 4 + 3;
  for (int e : {28 /* ENOSPC */, 122 /* EDQUOT */, 27 /* EFBIG */, 5 /* EIO */})
    for (int cut : {0, 100}) {
      ASSERT_EQ(::ftruncate(FDwy, 0), 0);
      error = e;
      shortWrite = cut;
      EXPECT_EQ(WYPzb1a(), kIsoWriteFailed) << e << " " << cut;
      EXPECT_EQ(plat::filelength(FDwy), 0) << e << " " << cut;
    }
  plat::set_fault_injector(nullptr);
}

// Kind 9's last line is padded to the width of the text export.
TEST_F(ExportStep, LastLinePadding) {
  struct Row {
    int width, column;
    size_t blanks;
  };
  const Row rows[] = {{80, 0, 80}, {80, 79, 1}, {80, 80, 0}, {80, 85, 0}, {40, 10, 30}};
  for (const Row& r : rows) {
    EKSdlw = r.width;
    NrKol = r.column;
    std::string pad = "<";
    WYP1nlI(pad);
    EXPECT_EQ(pad, "<" + std::string(r.blanks, ' ')) << r.width << " " << r.column;
  }
  EKSdlw = 80;
  NrKol = 0;
}

// The kind menu: its lines, the current one alone in reverse video, the
// keys that move it (wrapping from kind 3 to 11 and back) and choose.
TEST_F(ExportStep, KindMenu) {
  auto reversed = [] {
    std::string rows;
    for (int row = 6; row <= 22; row += 2)
      rows += ekranS[row * 80 + 10] == EreviZ ? '*' : ekranS[row * 80 + 10] == EnoriZ ? '.' : '?';
    return rows;
  };
  RDwy = 5;
  WPRjakE1();
  EXPECT_EQ(qeltest::screen_row(4).substr(0, 26), "Wybierz spos\xA2" "b wypisywania");
  EXPECT_EQ(qeltest::screen_row(6), "          TUVO (A)");
  EXPECT_EQ(qeltest::screen_row(10).substr(0, 25), "          ISIS (S)       ");
  EXPECT_NE(qeltest::screen_row(10).find("Uwaga: system ISIS"), std::string::npos);
  EXPECT_EQ(qeltest::screen_row(11).substr(25), "dlatego wydzielono ten rodzaj danych");
  EXPECT_EQ(qeltest::screen_row(20), std::string(10, ' ') + "HTML (H)" + std::string(27, ' ') + "przeczytaj help");
  EXPECT_EQ(qeltest::screen_row(22), "          Tekst (T)");
  EXPECT_EQ(reversed(), ".........");
  WPRjakE2(0);
  EXPECT_EQ(reversed(), "..*......");
  RDwy = 11;
  WPRjakE2(5);
  EXPECT_EQ(reversed(), "........*");
  struct Row {
    int start;
    const char* keys;
    int result, kind;
  };
  const Row rows[] = {
      {3, "\\STG \\ENTE ", 0, 11}, {11, "\\STD \\ENTE ", 0, 3},      {11, "\\STP \\ENTE ", 0, 3},
      {4, "\\STL \\ENTE ", 0, 3},  {5, "\\HOM \\ENTE ", 0, 3},       {5, "\\ENDC \\ENTE ", 0, 11},
      {4, "R", 0, 8},             {5, "\\STD \\STD \\STG \\ENTE ", 0, 6}, {4, "\\STD \\F0 ", -1, 5},
      {0, "\\ENTE ", 0, 3},
  };
  for (const Row& r : rows) {
    RDwy = r.start;
    qeltest::feed_keys(r.keys);
    EXPECT_EQ(WPRjakE(), r.result) << r.keys;
    EXPECT_EQ(RDwy, r.kind) << r.keys;
    EXPECT_TRUE(qeltest::script_used()) << r.keys;
    if (r.keys[0] != 'R') {
      std::string want(9, '.');
      want[static_cast<size_t>(r.kind - 3)] = '*';
      EXPECT_EQ(reversed(), want) << r.keys;
    }
  }
  qeltest::drop_script();
}

}  // namespace

}  // namespace eks_test
