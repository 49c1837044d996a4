// NUX in-process, the system actions: counts past what a 16-bit count with
// a wrap byte could hold, and the removal of never-filled elements against
// counts it cannot trust (a stale count: the emptiness check under the lock
// refuses) and with the document file failing at each of its writes in
// turn (the documents always match the description on disk afterwards).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "programs/nux/NUX9S.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "support/inproc.h"
#include "nuxunit.h"

namespace nux_system_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

// Elements: 0 245, 1 245/a, 2 245/b, 3 650, 4 650/a.  No document fills
// 245/b; every document has 650/a, so each is rewritten.
const char* const kFixture =
    "field 245\nsub a\nsub b\nfield 650\nsub a\n"
    "doc\n245 $a Lalka\n650 $a Powiesc\n"
    "doc\n245 $a Faraon\n650 $a Egipt\n"
    "doc\n245 $a Emancypantki\n650 $a Powiesc $a Warszawa\n"
    "doc\n245 $a Placowka\n650 $a Wies\n";

// The same with 300 documents: more blocks than a journal stretch of the
// index filling holds.
std::string manyDocuments() {
  std::string s = "field 245\nsub a\nsub b\nfield 650\nsub a\n";
  for (int i = 0; i < 300; ++i) s += "doc\n245 $a Tytul " + std::to_string(i) + "\n650 $a Haslo\n";
  return s;
}

using nuxunit::fileBytes;

// Slot 0 opened for reading on "kat" with its description, as the
// statistics menu leaves it; counts as the caller sets them.
void openAsTheMenuDoes() {
  ASSERT_NO_FATAL_FAILURE(nuxunit::chooseKat());
  ASSERT_EQ(NUXotw4('r', 1), 0);
  for (int e = 0; e < kMaxElements; ++e) licel[e] = e < OPIstr.count ? 1 : 0;
  licCaly = true;
}

// The documents by name: per document its field/subfield=text items, the
// elements named through the structure and mask 0 of the database as it
// stands on disk; an entry naming no element shows as "?".
std::vector<std::string> namedDocuments() {
  std::vector<std::string> out;
  if (qelfix::open("kat", 'r') != 0) return {"(not opened)"};
  for (int32_t n : qelfix::built()) {
    if (CZYTbaz(0, n) != 0) {
      out.push_back("(unread)");
      continue;
    }
    std::string d;
    for (int i = 0; i < OPIdok1.h.count; ++i) {
      const int e = OPIdok1.e[i].element;
      if (e < 0 || e >= OPIstr.count) {
        d += " ?";
        continue;
      }
      d += " " + std::string(OPInaz.el[e].name, OPInaz.el[e].nameLen);
      if (OPIstr.el[e].flags & kElemSubfield) {
        d += "=";
        for (const uint8_t* p = BUFOR1 + OPIdok1.e[i].position; *p != kTextEnd; ++p) d += static_cast<char>(*p);
      }
    }
    out.push_back(d);
  }
  qelfix::close();
  return out;
}

int structureCount() {
  if (qelfix::open("kat", 'r') != 0) return -1;
  const int n = OPIstr.count;
  qelfix::close();
  return n;
}

TEST(NuxStatisticsInProcess, CountsAreWholeThirtyTwoBitNumbers) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", kFixture), "");
  openAsTheMenuDoes();
  // 5,000,000 occurrences: more than 255 wraps of 16,000 could tell.
  licel[0] = 5000000;
  licel[1] = 2147483647;
  const MaskElement kept = OPInaz.el[0];
  ASSERT_EQ(NUXlic6(6), 0);
  ZAMbaz(0);
  const std::string log = fileBytes("qel.log");
  EXPECT_NE(log.find("  1  245                  5000000\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  2     a              2147483647\r\n"), std::string::npos) << log;
  // Mask 0 in memory keeps its order number and flags.
  EXPECT_EQ(OPInaz.el[0].order, kept.order);
  EXPECT_EQ(OPInaz.el[0].flags, kept.flags);
}

TEST(NuxRemovalInProcess, AStaleCountIsCaughtByTheEmptinessCheck) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", "field 245\nsub a\nsub b\ndoc\n245 $a Lalka $b powiesc\n"), "");
  const std::string org = fileBytes("KAT.ORG"), baz = fileBytes("KAT.BAZ");
  openAsTheMenuDoes();
  // The count says no document fills 245/b; the document does.
  licel[2] = 0;
  BLAtek[0] = 0;
  qeltest::feed_keys("TAK");
  EXPECT_EQ(NUXlic7(), 0);
  EXPECT_EQ(qeltest::last_message(), 1190);
  ZAMbaz(0);
  qeltest::drop_script();
  EXPECT_EQ(fileBytes("KAT.ORG"), org);
  EXPECT_EQ(fileBytes("KAT.BAZ"), baz);
}

TEST(NuxRemovalInProcess, ACountStoppedEarlyIsRefused) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", kFixture), "");
  const std::string org = fileBytes("KAT.ORG");
  openAsTheMenuDoes();
  licel[2] = 0;
  licCaly = false;
  BLAtek[0] = 0;
  EXPECT_EQ(NUXlic7(), 0);
  EXPECT_EQ(qeltest::last_message(), 1405);
  ZAMbaz(0);
  EXPECT_EQ(fileBytes("KAT.ORG"), org);
}

// The duplicate record names only 245/b, which no document fills: the
// removal goes through, the record is left as it was (an empty list is no
// duplicate index) and message 1220 asks the user to remove it.
TEST(NuxRemovalInProcess, ADuplicateRecordLeftEmptyIsKeptAndReported) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", std::string(kFixture) + "dup 245/b:3\n"), "");
  openAsTheMenuDoes();
  licel[2] = 0;
  BLAtek[0] = 0;
  qeltest::feed_keys("TAK");
  EXPECT_EQ(NUXlic7(), 0);
  EXPECT_EQ(qeltest::last_message(), 1220);
  ZAMbaz(0);
  qeltest::drop_script();
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  EXPECT_EQ(OPIstr.count, 4);
  ASSERT_EQ(CZYTdup(0), 0);
  ASSERT_EQ(IOPIdup.count, 1);
  EXPECT_EQ(IOPIdup.items[0].element, 2);
  EXPECT_EQ(IOPIdup.items[0].chars, 3);
  qelfix::close();
}

// ------------------------------------------------ document writes failing

// The write of the document file that fails: the n-th, with an error of
// the disk; other files' writes pass.
ino_t g_baz = 0;
int g_failAt = 0;
int g_seen = 0;
int failNthBazWrite(plat::FileOp op, int handle, uint32_t, uint32_t*) {
  if (op != plat::FileOp::Write) return 0;
  struct stat st;
  if (::fstat(handle, &st) != 0 || st.st_ino != g_baz) return 0;
  return ++g_seen == g_failAt ? EIO : 0;
}

constexpr int kUnhurt = 20;  // the failure point never came

int removeFailingAt(int n) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    openAsTheMenuDoes();
    licel[2] = 0;
    struct stat st;
    if (::stat("KAT.BAZ", &st) != 0) _exit(2);
    g_baz = st.st_ino;
    g_failAt = n;
    g_seen = 0;
    qeltest::feed_keys("TAK");
    plat::set_fault_injector(failNthBazWrite);
    const int rc = NUXlic7();
    plat::set_fault_injector(nullptr);
    ZAMbaz(0);
    _exit(g_seen < n ? kUnhurt : rc == 0 ? 0 : 1);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Each run starts from the same files, with the n-th write of the
// document file failing; whatever happened, each document says what it
// said, named through the description on disk: the old one (5 elements)
// after a failure, the new one (4) after a removal that went through.
// The run's exit code: 0 removed, 1 refused after the failure, kUnhurt
// past the last write, else the program's own end.
int failingRun(const std::string& pristine, int n, const std::vector<std::string>& before) {
  SCOPED_TRACE("document write " + std::to_string(n) + " fails");
  for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
  for (const char* f : {"KAT.BAZ", "KAT.IND", "KAT.ORG"}) std::filesystem::copy_file(pristine + "/" + f, f);
  const int code = removeFailingAt(n);
  EXPECT_EQ(namedDocuments(), before) << "exit " << code;
  EXPECT_EQ(structureCount(), code == 0 || code == kUnhurt ? 4 : 5) << "exit " << code;
  return code;
}

class FailingWrites : public ::testing::TestWithParam<int> {};

TEST_P(FailingWrites, LeaveDocumentsMatchingTheDescription) {
  const int documents = GetParam();
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", documents == 4 ? std::string(kFixture) : manyDocuments()), "");
  const std::vector<std::string> before = namedDocuments();
  ASSERT_EQ(before.size(), static_cast<size_t>(documents));
  const std::string pristine = dir.path() + ".pristine";
  std::filesystem::create_directory(pristine);
  for (const char* f : {"KAT.BAZ", "KAT.IND", "KAT.ORG"}) std::filesystem::copy_file(f, pristine + "/" + f);
  // Every write of the small database, every 23rd of the large one.
  int n = 1, refused = 0;
  for (int code = 0; n < 2000; n += documents == 4 ? 1 : 23) {
    code = failingRun(pristine, n, before);
    if (code == kUnhurt) break;
    if (code != 0) ++refused;
  }
  EXPECT_LT(n, 2000) << "the removal never ended unhurt";
  EXPECT_GT(refused, 0) << "no failure stopped the removal";
  std::filesystem::remove_all(pristine);
}

INSTANTIATE_TEST_SUITE_P(Documents, FailingWrites, ::testing::Values(4, 300));

}  // namespace

}  // namespace nux_system_test
