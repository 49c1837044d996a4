// NUX in-process: the field dialogue of a new structure, the insertion of
// one element, and a creation failing at every file operation in turn,
// which either makes the whole database or leaves no file behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "programs/nux/NUX.h"
#include "programs/nux/NUXdop.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "support/inproc.h"

namespace {

// Every message waits for Esc: the scripts below give one per message, and
// these stand by should a test give too few (rather than end the process).
const bool kConsole = (qeltest::start_headless_console(400), true);

// The structure and mask 0 in memory as text: per element "F" (field) or
// "S" (subfield) and its name, the filler shown as "^", blank-separated.
std::string elements() {
  std::string out;
  for (int e = 0; e < OPIstr.count; ++e) {
    if (!out.empty()) out += ' ';
    out += (OPIstr.el[e].flags & kElemSubfield) ? 'S' : 'F';
    const MaskElement& m = OPInaz.el[e];
    for (int i = 0; i < m.nameLen; ++i)
      out += static_cast<unsigned char>(m.name[i]) == kNameFiller ? '^' : m.name[i];
  }
  return out;
}

void emptyStructure() {
  OPIstr.count = 0;
  OPInaz.count = 0;
  IOPInaz.count = 0;
}

// ---------------------------------------------------------- field dialogue

struct DialogueCase {
  const char* what;
  const char* keys;
  const char* structure;  // as elements() shows it
  int message;            // the last message shown, 0 none
};

void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.what; }

class FieldDialogue : public ::testing::TestWithParam<DialogueCase> {
 protected:
  void TearDown() override { qeltest::drop_script(); }
};

TEST_P(FieldDialogue, BuildsTheStructure) {
  const DialogueCase& c = GetParam();
  emptyStructure();
  BLAtek[0] = 0;
  qeltest::feed_keys(c.keys);
  const int end = DOPpp(0);
  EXPECT_TRUE(qeltest::script_used()) << c.what;
  EXPECT_EQ(elements(), c.structure) << c.what;
  EXPECT_EQ(end, OPIstr.count);
  EXPECT_EQ(qeltest::last_message(), c.message) << c.what;
  // Every element added, with the mask settings of a new element; the
  // three tables move together.
  ASSERT_EQ(OPInaz.count, OPIstr.count);
  ASSERT_EQ(IOPInaz.count, OPIstr.count);
  for (int e = 0; e < OPIstr.count; ++e) {
    const MaskElement& m = OPInaz.el[e];
    EXPECT_EQ(m.order, 25) << e;
    EXPECT_EQ(m.flags, 0) << e;
    EXPECT_EQ(std::string(m.shortName, 2), "  ") << e;
    for (int i = m.nameLen; i < kElementNameSize; ++i) EXPECT_EQ(static_cast<unsigned char>(m.name[i]), kNameFiller);
    const StructureElement& s = OPIstr.el[e];
    EXPECT_EQ(s.index | s.rowMask | s.setting | s.repeats | s.composite, 0) << e;
    EXPECT_EQ(IOPInaz.el[e].flags, 1) << e;
    EXPECT_EQ(std::memcmp(IOPInaz.el[e].name, m.name, kElementNameSize), 0) << e;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FieldDialogue,
    ::testing::Values(
        DialogueCase{"two fields", "245 \\ENTE ? \\ENTE a \\ENTE b \\ENTE \\ENTE 100 \\ENTE a \\ENTE \\ENTE \\ENTE",
                     "F245 S^ Sa Sb F100 Sa", 0},
        DialogueCase{"no field at all", "\\ENTE", "", 0},
        DialogueCase{"a field without subfields is asked again",
                     "245 \\ENTE \\ENTE \\ESC a \\ENTE \\ENTE \\ENTE", "F245 Sa", 1180},
        DialogueCase{"a field name taken", "245 \\ENTE a \\ENTE \\ENTE 245 \\ENTE \\ESC 100 \\ENTE a \\ENTE \\ENTE \\ENTE",
                     "F245 Sa F100 Sa", 1200},
        DialogueCase{"a second ? in one field", "245 \\ENTE ? \\ENTE ? \\ENTE \\ESC \\ENTE \\ENTE", "F245 S^", 1200},
        DialogueCase{"a subfield name taken while asked again",
                     "245 \\ENTE \\ENTE \\ESC a \\ENTE a \\ENTE \\ESC \\ENTE \\ENTE", "F245 Sa", 1200},
        DialogueCase{"a blank inside a name is stored as the filler",
                     "t y t u l \\SPAC g l \\ENTE a \\SPAC b \\ENTE \\ENTE \\ENTE", "Ftytul^gl Sa^b", 0},
        DialogueCase{"a trailing blank does not make another name",
                     "245 \\ENTE a \\ENTE \\ENTE 245 \\SPAC \\ENTE \\ESC \\ENTE", "F245 Sa", 1200}),
    [](const ::testing::TestParamInfo<DialogueCase>& i) { return std::to_string(i.index); });

// -------------------------------------------------------- one element

TEST(InsertElement, MovesTheLaterElementsUpInEveryTable) {
  emptyStructure();
  ASSERT_EQ(WPSTRQpp(0, 0, "245", 3), 0);
  ASSERT_EQ(WPSTRQpp(1, 1, "a", 1), 0);
  ASSERT_EQ(WPSTRQpp(0, 2, "100", 3), 0);
  ASSERT_EQ(WPSTRQpp(1, 3, "a", 1), 0);
  IOPInaz.el[1].flags = 0;  // taken as an old element
  ASSERT_EQ(WPSTRQpp(1, 1, "c", 1), 0);
  EXPECT_EQ(elements(), "F245 Sc Sa F100 Sa");
  EXPECT_EQ(IOPInaz.count, 5);
  EXPECT_EQ(IOPInaz.el[1].name[0], 'c');
  EXPECT_EQ(IOPInaz.el[1].flags, 1);
  EXPECT_EQ(IOPInaz.el[2].name[0], 'a');
  EXPECT_EQ(IOPInaz.el[2].flags, 0) << "the old element's mark moved with it";
}

TEST(InsertElement, AFullStructureTakesNoMore) {
  emptyStructure();
  OPIstr.count = OPInaz.count = IOPInaz.count = kMaxElements;
  EXPECT_EQ(WPSTRQpp(1, 5, "a", 1), -1);
  EXPECT_EQ(OPIstr.count, kMaxElements);
  EXPECT_EQ(OPInaz.count, kMaxElements);
  emptyStructure();
}

// ------------------------------------------------------- failing creation

// The file operation that fails: the n-th from the start (counted over
// every kind), with an error of the disk.
int g_failAt = 0;
int g_seen = 0;
int failNth(plat::FileOp, int, uint32_t, uint32_t*) { return ++g_seen == g_failAt ? EIO : 0; }

// Child exit codes besides those of the program's own ends.
constexpr int kMadeUnhurt = 20;  // made, and the failure point never came
constexpr int kMade = 21;        // made although an operation failed
constexpr int kFailed = 22;      // refused

int createFailingAt(int n) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    char* nb = reinterpret_cast<char*>(BUFOR);
    std::memset(nb, 0, 300);
    std::snprintf(nb, 100, "kat");
    if (USTnazB(0) != 0) _exit(2);
    wskop4 = 0;
    qeltest::feed_keys("S W 245 \\ENTE a \\ENTE \\ENTE \\ENTE");
    g_failAt = n;
    g_seen = 0;
    plat::set_fault_injector(failNth);
    const int rc = ZB1();
    plat::set_fault_injector(nullptr);
    _exit(rc != 0 ? kFailed : g_seen < n ? kMadeUnhurt : kMade);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> databaseFiles() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator("."))
    out.push_back(e.path().filename().string());
  return out;
}

void removeAll() {
  for (const std::string& f : databaseFiles()) std::filesystem::remove(f);
}

TEST(CreateFailing, EveryFileOperationFailingInTurnLeavesAWholeDatabaseOrNone) {
  qeltest::ScratchDir dir;
  int made = 0, refused = 0;
  for (int n = 1; n < 2000; ++n) {
    SCOPED_TRACE("file operation " + std::to_string(n) + " fails");
    const int code = createFailingAt(n);
    if (code == kMadeUnhurt || code == kMade) {
      ++made;
      ASSERT_EQ(qelfix::open("kat", 'r'), 0);
      EXPECT_EQ(elements(), "F245 Sa");
      EXPECT_EQ(OPIorg.codePage, 3);
      qelfix::close();
    } else {
      ++refused;
      EXPECT_TRUE(databaseFiles().empty()) << "exit " << code << ", left: " << databaseFiles()[0];
    }
    removeAll();
    if (code == kMadeUnhurt) break;
    ASSERT_LT(n, 1999) << "the creation never ended unhurt";
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(made, 0);
}

}  // namespace
