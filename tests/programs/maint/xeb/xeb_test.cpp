// XEB in-process: a description part whose write fails is reported by its
// message, and the copy, which would lack it, is removed whole and ends
// with 3; the copy made again without the fault has every part as the
// source has it.  Each copy runs
// in a child process (the program's start-up and the fault injector stay
// there), the parent reads the result back through the core.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "programs/maint/xeb/XEB.h"
#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/description.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "support/inproc.h"
#include "xebcopy.h"

namespace xeb_test {

namespace {

using xebtest::Copy;

// Every message waits for Esc.
const bool kConsole = (qeltest::start_headless_console(50), true);

// ------------------------------------------------- the failing block write

// The first block of the part's record as the copy writes it: the block
// length of the description file, and the bytes expected at an offset of
// the block's data.  Records are written block by block through the
// engine's block buffer; the record's first block carries its first bytes.
uint32_t g_orgBlock = 0;
int g_from = 0;
std::string g_bytes;
int g_failed = 0;

int failPart(plat::FileOp op, int, uint32_t count, uint32_t*) {
  if (op != plat::FileOp::Write || count != g_orgBlock) return 0;
  if (std::memcmp(bufor + kBlockHead + g_from, g_bytes.data(), g_bytes.size()) != 0) return 0;
  ++g_failed;
  return EIO;
}

// What the child saw: XEB's exit code, the message shown last and the
// number of writes failed.
struct Outcome {
  int code = -1;
  int message = 0;
  int failed = 0;
};

Outcome copyFailing() {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    g_failed = 0;
    plat::set_fault_injector(failPart);
    char prog[] = "XEB", src[] = "src", dst[] = "dst";
    char* argv[] = {prog, src, dst, nullptr};
    const int code = XEBmain(3, argv);
    plat::set_fault_injector(nullptr);
    std::FILE* f = std::fopen("outcome", "w");
    if (f == nullptr) _exit(100);
    std::fprintf(f, "%d %d\n", qeltest::last_message(), g_failed);
    std::fclose(f);
    _exit(code);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  Outcome o;
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in("outcome");
  in >> o.message >> o.failed;
  std::remove("outcome");
  return o;
}

// ------------------------------------------------------------ the parts

// Every record of a description with what it is, for the checks that the
// failing bytes mark one record only and that every record named reads.
std::vector<std::pair<std::string, std::string>> records(const Copy& c) {
  std::vector<std::pair<std::string, std::string>> out = {
      {"structure", c.structure}, {"index table", c.indexTable}, {"questions", c.questions},
      {"sort sets", c.sorts},     {"standards", c.standards},    {"duplicates", c.dup},
      {"macro directory", c.macroDirectory}};
  for (int m = 0; m < kMasks; ++m) out.emplace_back("mask " + std::to_string(m), c.masks[m]);
  for (const auto& [name, text] : c.macros) out.emplace_back("macro " + name, text);
  return out;
}

struct PartCase {
  const char* what;
  int message;  // the writer's message for a record it cannot add
  // The part's record in the source, and the bytes of its first block that
  // mark it: from an offset, a length (0: to the end of the block).
  std::string (*stored)(const Copy&);
  int from;
  int length;
};

void PrintTo(const PartCase& c, std::ostream* os) { *os << c.what; }

const std::string kSecondMacro = "Siodme";

std::string macroText(const Copy& c) {
  for (const auto& [name, text] : c.macros)
    if (name.compare(0, kSecondMacro.size(), kSecondMacro) == 0) return text;
  return "";
}

const PartCase kParts[] = {
    {"stored questions", 870, [](const Copy& c) { return c.questions; }, 0, 0},
    {"sort key sets", 865, [](const Copy& c) { return c.sorts; }, 0, 0},
    // The directory's entries begin with their record number, which the
    // copy renumbers: the first entry's name and password mark it.
    {"macro directory", 860, [](const Copy& c) { return c.macroDirectory; }, 5, 45},
    {"one macro's text", 860, macroText, 0, 0},
    {"a mask", 315, [](const Copy& c) { return c.masks[4]; }, 0, 0},
    {"loan standards", 880, [](const Copy& c) { return c.standards; }, 0, 0},
    {"duplicate search", 875, [](const Copy& c) { return c.dup; }, 0, 0},
};

class FailedPartWrite : public ::testing::TestWithParam<PartCase> {
 protected:
  qeltest::ScratchDir dir_;
};

TEST_P(FailedPartWrite, IsReportedAndDroppedAndNothingElseIsLost) {
  const PartCase& c = GetParam();
  {
    std::ofstream help("qelv.hlp", std::ios::binary);
    help << "$Hqel1\r\nHELP operatora\r\n";
  }
  ASSERT_EQ(qelfix::build("src", xebtest::kFixture), "");
  xebtest::addStandards("src.org");

  const Copy s = xebtest::readCopy("src");
  ASSERT_TRUE(s.opened);
  int32_t h = 0, bl = 0;
  ASSERT_EQ(OPENF("src.org", 'R', &h, &bl), ST_OK);
  CLOSEF(h);
  g_orgBlock = static_cast<uint32_t>(bl + kBlockHead);
  const std::string stored = c.stored(s);
  const int end = std::min<int>(static_cast<int>(stored.size()), bl);
  ASSERT_GT(end, c.from) << "the source has no such record";
  g_from = c.from;
  g_bytes = stored.substr(c.from, c.length ? c.length : end - c.from);
  // The bytes mark the part's record and no other.
  int marked = 0;
  for (const auto& [what, bytes] : records(s)) {
    if (bytes.size() >= c.from + g_bytes.size() && bytes.compare(c.from, g_bytes.size(), g_bytes) == 0) {
      ++marked;
      EXPECT_EQ(bytes, stored) << what;
    }
  }
  ASSERT_EQ(marked, 1);

  const Outcome o = copyFailing();
  // The part's write failed and its message was shown; a copy with a part
  // the disk did not take is not the source's structure: it is not left,
  // and the run ends with 3 (the data could not be copied), never 0.
  EXPECT_EQ(o.code, 3);
  EXPECT_GT(o.failed, 0) << "no write of the part was failed";
  EXPECT_EQ(o.message, c.message);
  for (const char* f : {"dst.org", "dst.baz", "dst.ind", "dst.or~", "dst.ba~", "dst.in~"})
    EXPECT_FALSE(plat::exists(f)) << f;

  // A copy without the fault is whole: every part the source has.
  char prog[] = "XEB", src[] = "src", dst[] = "dst";
  char* argv[] = {prog, src, dst, nullptr};
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) _exit(XEBmain(3, argv));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const Copy d = xebtest::readCopy("dst");
  ASSERT_TRUE(d.opened);
  const std::vector<std::pair<std::string, std::string>> got = records(d);
  const std::vector<std::pair<std::string, std::string>> expected = records(s);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i].first == "macro directory") EXPECT_EQ(got[i].second.empty(), expected[i].second.empty());
    else EXPECT_EQ(got[i].second, expected[i].second) << got[i].first;
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, FailedPartWrite, ::testing::ValuesIn(kParts),
                         [](const ::testing::TestParamInfo<PartCase>& i) {
                           std::string name = i.param.what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace

}  // namespace xeb_test
