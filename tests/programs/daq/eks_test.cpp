// The export driver's writing step in-process: a document too long for
// the record's digit fields is reported and skipped while the export goes
// on; a write that fails is reported and ends the export, the file ending
// with the last whole record.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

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

}  // namespace

}  // namespace eks_test
