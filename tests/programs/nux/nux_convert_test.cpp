// NUX in-process, the code-page conversion: a document conversion stopped
// in the middle (past several journal stretches) and resumed gives the
// same documents as one run, refusing other codes meanwhile; names are
// converted once by kind, also over two runs of the name menu.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "programs/nux/NUX.h"
#include "programs/nux/NUXrun.h"
#include "programs/nux/NUXzmk.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "storage/blockfile.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "support/inproc.h"
#include "nuxconv.h"
#include "nuxunit.h"

namespace nux_convert_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

namespace fs = std::filesystem;

// 300 documents; every third has no Polish letter.
std::string manyDocuments() {
  std::string s = "field 245\nsub a\nsub b\n";
  for (int i = 0; i < 300; ++i) {
    s += "doc\n245 $a Tytul " + std::to_string(i);
    s += i % 3 == 0 ? " $b bez liter\n" : " $b Źródła gęśli, tom " + std::to_string(i) + "\n";
  }
  return s;
}

using nuxunit::fileBytes;

// The name buffer on "kat" as the database choice leaves it.
void choose() { nuxunit::chooseKat(); }

using nuxconv::codePage;
using nuxconv::records;

// The stop is asked before each document number from the first on; it
// says yes before number g_limit + 1.
int g_seen = 0, g_limit = 0;
bool stopAtLimit() { return ++g_seen > g_limit; }
bool never() { return false; }

void copyInto(const std::string& dir) {
  fs::create_directory(dir);
  for (const char* f : {"KAT.BAZ", "KAT.IND", "KAT.ORG"}) fs::copy_file(f, dir + "/" + f);
}

TEST(NuxConversionInProcess, StoppedMidwayAndResumedEqualsOneRun) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", manyDocuments()), "");
  const std::vector<int32_t> n = qelfix::built();
  ASSERT_EQ(n.size(), 300u);
  const std::vector<std::string> pristine = records(n);
  const fs::path top = fs::current_path();
  copyInto("one");
  copyInto("two");

  fs::current_path(top / "one");
  choose();
  NUXconv whole;
  whole.source = 0;
  whole.target = 3;
  ASSERT_EQ(NUXzmk2(whole, never), 0);
  const std::vector<std::string> once = records(n);
  EXPECT_EQ(codePage(), 3);
  EXPECT_FALSE(NUXtrwa());
  // A document with letters changed, one without left as it was.
  EXPECT_NE(once[1], pristine[1]);
  EXPECT_EQ(once[0], pristine[0]);

  fs::current_path(top / "two");
  choose();
  NUXconv part;
  part.source = 0;
  part.target = 3;
  g_seen = 0;
  g_limit = n[120] - 1;
  ASSERT_EQ(NUXzmk2(part, stopAtLimit), 1);
  // The first 120 documents done, the rest not; the code page still the
  // source's, the point kept in the run file.
  EXPECT_EQ(part.next, n[120]);
  std::vector<std::string> half = records(n);
  for (size_t i = 0; i < n.size(); ++i) ASSERT_EQ(half[i], i < 120 ? once[i] : pristine[i]) << i;
  EXPECT_EQ(codePage(), 0);
  EXPECT_TRUE(NUXtrwa());
  NUXconv kept;
  choose();
  ASSERT_EQ(NUXconvRead(kept), 1);
  EXPECT_EQ(kept.source, 0);
  EXPECT_EQ(kept.target, 3);
  EXPECT_EQ(kept.documents, 1);

  // Other codes, also the reverse way back, are refused with nothing
  // written; so is a structure change.
  const std::string baz = fileBytes("KAT.BAZ"), org = fileBytes("KAT.ORG"), run = fileBytes("kat.nux");
  for (int choice : {0x01, 0x30, 0x02}) {
    BLAtek[0] = 0;
    choose();
    EXPECT_EQ(NUXzmk(choice), -1);
    EXPECT_EQ(qeltest::last_message(), 1445) << choice;
  }
  BLAtek[0] = 0;
  choose();
  EXPECT_EQ(NUXrun(RunOperation::kDeletion, 3), -1);
  EXPECT_EQ(qeltest::last_message(), 1450);
  EXPECT_EQ(fileBytes("KAT.BAZ"), baz);
  EXPECT_EQ(fileBytes("KAT.ORG"), org);
  EXPECT_EQ(fileBytes("kat.nux"), run);

  // The same codes go on from the point kept (no first number asked).
  choose();
  Ildok = 300;
  ASSERT_EQ(NUXzmk(0x03), 0);
  EXPECT_EQ(records(n), once);
  EXPECT_EQ(codePage(), 3);
  EXPECT_FALSE(NUXtrwa());
  fs::current_path(top);
}

// ------------------------------------------- a document write failing

ino_t g_baz = 0;
int g_failAt = 0, g_writes = 0;
int failNthBazWrite(plat::FileOp op, int handle, uint32_t, uint32_t*) {
  if (op != plat::FileOp::Write) return 0;
  struct stat st;
  if (::fstat(handle, &st) != 0 || st.st_ino != g_baz) return 0;
  return ++g_writes == g_failAt ? EIO : 0;
}

// The n-th write of the document file fails with a disk error: the
// conversion stops with its stretch put back by the journal, and going on
// with the same codes gives what one run gives.
class ConversionFailing : public ::testing::TestWithParam<int> {};

TEST_P(ConversionFailing, GoesOnToWhatOneRunGives) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", manyDocuments()), "");
  const std::vector<int32_t> n = qelfix::built();
  const fs::path top = fs::current_path();
  copyInto("one");
  copyInto("two");
  fs::current_path(top / "one");
  choose();
  NUXconv whole;
  whole.target = 3;
  ASSERT_EQ(NUXzmk2(whole, never), 0);
  const std::vector<std::string> once = records(n);

  fs::current_path(top / "two");
  struct stat st;
  ASSERT_EQ(::stat("KAT.BAZ", &st), 0);
  g_baz = st.st_ino;
  g_failAt = GetParam();
  g_writes = 0;
  choose();
  NUXconv part;
  part.target = 3;
  plat::set_fault_injector(failNthBazWrite);
  const int rc = NUXzmk2(part, never);
  plat::set_fault_injector(nullptr);
  ASSERT_GE(g_writes, g_failAt) << "the failure point never came";
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(codePage(), 0);
  // As the database choice does: files left open are put back first.
  choose();
  ASSERT_EQ(NUXrunFinish(), 0);
  EXPECT_TRUE(NUXtrwa());
  choose();
  Ildok = 300;
  ASSERT_EQ(NUXzmk(0x03), 0);
  EXPECT_EQ(records(n), once);
  EXPECT_EQ(codePage(), 3);
  EXPECT_FALSE(NUXtrwa());
  fs::current_path(top);
}

INSTANTIATE_TEST_SUITE_P(Writes, ConversionFailing, ::testing::Values(1, 40, 150));

// ---------------------------------------------------------------- names

// "ś" converted twice would become "Ł" of Windows 1250 (0xA3): its
// Windows byte 0x9C is Mazovia's "Ł".
const char* const kNames =
    "index TY tytuś 60\n"
    "field 245\nsub a index TY\n"
    "mask 1 maśka\n"
    "doc\n245 $a Lalka\n";

std::string maskName(int m) {
  if (qelfix::open("kat", 'r') != 0) return "";
  std::string s;
  if (CZYTopin(0, m) == 0) s.assign(OPInaz.name, 5);
  qelfix::close();
  return s;
}

std::string indexName() {
  if (qelfix::open("kat", 'r') != 0) return "";
  std::string s;
  for (int i = 1; i < OPIind.count; ++i)
    if (OPIind.e[i].keyLen != 0) s.assign(OPIind.e[i].name, OPIind.e[i].nameLen);
  qelfix::close();
  return s;
}

TEST(NuxConversionInProcess, NamesAreConvertedOnceOverTwoRunsOfTheMenu) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", kNames), "");
  const std::string maskBefore = maskName(1), indexBefore = indexName();
  ASSERT_EQ(maskBefore, qelfix::mz("maśka"));
  ASSERT_EQ(indexBefore, qelfix::mz("tytuś"));
  const std::string maskAfter = std::string("ma\x9Cka"), indexAfter = std::string("tytu\x9C");

  // The mask names only, then leave: the kind is kept.
  choose();
  qeltest::feed_keys("M W \\F2 \\ESC \\F0 ");
  ASSERT_EQ(NUXzmn(0), 0);
  qeltest::drop_script();
  EXPECT_EQ(maskName(1), maskAfter);
  EXPECT_EQ(indexName(), indexBefore);
  choose();
  NUXconv kept;
  ASSERT_EQ(NUXconvRead(kept), 1);
  EXPECT_EQ(kept.kinds & kKindMasks, kKindMasks);

  // Again: F2 is passed over; F1 converts the rest, each once.
  choose();
  qeltest::feed_keys("M W \\F2 \\F1 \\ESC \\F0 ");
  ASSERT_EQ(NUXzmn(0), 0);
  qeltest::drop_script();
  EXPECT_EQ(maskName(1), maskAfter);
  EXPECT_EQ(indexName(), indexAfter);
  choose();
  EXPECT_FALSE(NUXtrwa());
}

// One mask's element names at a time: the same mask again is refused
// (message 1455), another one is converted.
TEST(NuxConversionInProcess, AMasksElementNamesAreConvertedOnce) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", "field 245\nsub ś\nmask 1 druga\n"), "");
  const auto subName = [](int m) {
    if (qelfix::open("kat", 'r') != 0) return std::string();
    std::string s;
    if (CZYTopin(0, m) == 0) s.assign(OPInaz.el[1].name, OPInaz.el[1].nameLen);
    qelfix::close();
    return s;
  };
  ASSERT_EQ(subName(1), qelfix::mz("ś"));
  choose();
  BLAtek[0] = 0;
  qeltest::feed_keys("M W \\F4 1 \\ENTE \\ESC \\F4 1 \\ENTE \\ESC \\F0 ");
  ASSERT_EQ(NUXzmn(0), 0);
  qeltest::drop_script();
  EXPECT_EQ(qeltest::last_message(), 1455);
  EXPECT_EQ(subName(1), "\x9C");
  EXPECT_EQ(subName(0), qelfix::mz("ś"));
  choose();
  qeltest::feed_keys("M W \\F4 1 \\ENTE \\ESC \\F4 0 \\ENTE \\ESC \\F0 ");
  ASSERT_EQ(NUXzmn(0), 0);
  qeltest::drop_script();
  EXPECT_EQ(subName(1), "\x9C");
  EXPECT_EQ(subName(0), "\x9C");
}

// The first document of the code change is a document number, 1 to the
// largest: one in its range is taken, anything else (0, a sign, a letter)
// is said with message 0935 and the change left; no answer leaves unsaid.
TEST(NuxConvert, TheFirstDocumentIsTakenInItsRangeRefusedOtherwise) {
  const struct {
    const char* typed;
    int32_t taken;  // 0: refused (or none)
    bool said;
  } cases[] = {
      {"1", 1, false},
      {"00000007", 7, false},
      {"99999999", 99999999, false},
      {"0", 0, true},
      {"-5", 0, true},
      {"5x", 0, true},
      {"", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    BLAtek[0] = 0;
    NUXzmkPocz = -1;
    std::string keys;
    for (const char* p = c.typed; *p; ++p) keys += std::string(1, *p) + " ";
    qeltest::feed_keys(keys + "\\ENTE " + (c.said ? "\\ESC " : "") + "\\ENTE");
    EXPECT_EQ(NUXzmk0(1), -1);
    qeltest::drop_script();
    EXPECT_EQ(NUXzmkPocz, c.taken == 0 ? 1 : c.taken);
    EXPECT_EQ(std::string(BLAtek) == "Niepoprawny numer", c.said) << BLAtek;  // message 0935
    // The codes are asked only after a number taken.
    EXPECT_EQ(qeltest::screen_row(12).rfind("Z kodu", 0) == 0, c.taken != 0) << qeltest::screen_row(12);
  }
}

// The code dialog's line of source codes shows its four answer letters
// highlighted, each after its "(", the text around them not.
TEST(NuxConvert, TheSourceCodesLineHighlightsItsFourLetters) {
  qeltest::feed_keys("\\ENTE");
  EXPECT_EQ(NUXzmk0(0), -1);
  qeltest::drop_script();
  EXPECT_EQ(qeltest::screen_row(12), "Z kodu: Mazovii (M), IBM Latin 2 (L), ISO Latin 2 (I) czy Windows (W)");
  for (int column = 0; column < 70; ++column) {
    const bool letter = column == 17 || column == 34 || column == 51 || column == 67;
    EXPECT_EQ(ekranS[12 * 80 + column], letter ? EinsiZ : EnoriZ) << column;
  }
}

}  // namespace

}  // namespace nux_convert_test
