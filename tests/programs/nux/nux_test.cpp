// NUX in-process: the field dialogue of a new structure, the insertion of
// one element, and a creation failing at every file operation in turn,
// which either makes the whole database or leaves no file behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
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
#include "programs/nux/NUXrun.h"
#include "programs/nux/NUXusu.h"
#include "programs/nux/NUXzam.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/blockfile.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "support/inproc.h"

namespace nux_test {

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
// The key script's own reads are the operator's keys, not the creation's
// files: they are not counted.
bool keyScript(int h) {
  char link[64], target[256] = {0};
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", h);
  return h >= 0 && readlink(link, target, sizeof target - 1) > 0 &&
         std::strstr(target, "qeltest-keys") != nullptr;
}
int failNth(plat::FileOp op, int h, uint32_t, uint32_t*) {
  if (op == plat::FileOp::Read && keyScript(h)) return 0;
  return ++g_seen == g_failAt ? EIO : 0;
}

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
      // Nothing of the database; the session log may say why (a creation
      // nobody watches ends at its failure and logs it).
      std::vector<std::string> left = databaseFiles();
      std::erase(left, std::string("qel.log"));
      if (!left.empty()) {
        // What is left is a whole database (the failure came after it was
        // made, in the dialog around it).
        ASSERT_EQ(qelfix::open("kat", 'r'), 0) << "exit " << code << ", left: " << left[0];
        EXPECT_EQ(elements(), "F245 Sa");
        qelfix::close();
      }
    }
    removeAll();
    if (code == kMadeUnhurt) break;
    ASSERT_LT(n, 1999) << "the creation never ended unhurt";
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(made, 0);
}

}  // namespace

// ------------------------------------------------------------ reordering

namespace reorder {

// Fields 100 (0-2), 245 (3-6), 260 (7-9), 500 (10-11); mask 1 a copy of
// mask 0; 260/b (9) named by the duplicate record, two questions (one with
// a row on the whole document, 8192) and a descending sort key.
const char* const kText =
    "field 100\nsub a\nsub d\n"
    "field 245\nsub a\nsub b\nsub c\n"
    "field 260\nsub a\nsub b\n"
    "field 500\nsub a\n"
    "mask 1 Pierwsza\n"
    "question 1 Pytanie elem:245/a:= elem:260/b:=\n"
    "question 2 Jedno elem:260/b:=\n"
    "sortset 1 Zestaw 100/a -260/b 245/a\n"
    "dup 245/a:10 260/b:4\n";

struct Records {
  std::string structure, masks[2], dup, questions, sorts;
};

std::string rec(int32_t r) {
  std::vector<uint8_t> buf(kMaskRoom + 1);
  int32_t len = static_cast<int32_t>(buf.size());
  if (r <= 0 || GETREC(id[0][2], r, buf.data(), &len) != ST_OK) return "";
  return std::string(buf.begin(), buf.begin() + len);
}

Records readRecords() {
  Records out;
  EXPECT_EQ(qelfix::open("kat", 'r'), 0);
  out.structure = rec(OPIorg.structRec);
  for (int m = 0; m < 2; ++m) out.masks[m] = rec(OPIorg.maskRec[m]);
  out.dup = rec(OPIorg.dupRec);
  out.questions = rec(OPIorg.questionRec);
  out.sorts = rec(OPIorg.sortRec);
  qelfix::close();
  return out;
}

// Opens kat for writing its description, sets the order numbers of mask 0
// in memory, runs the reorder and writes the description.
int run(const std::vector<std::pair<int, int>>& orders, bool fields, int first = 0) {
  EXPECT_EQ(qelfix::open("kat", 'r'), 0);
  ZAMbaz(0);
  EXPECT_EQ(OTWbaz0(0, 'w', 0, 0), 0);
  EXPECT_EQ(CZYTopi(0, 0), 0);
  for (const auto& [e, o] : orders) OPInaz.el[e].order = static_cast<uint16_t>(o);
  const int rc = fields ? ZmiKolP1() : ZmiKolQ1(first);
  if (rc == 0) {
    EXPECT_EQ(ZAPopiY(1), 0);
  }
  ZAMbaz(0);
  return rc;
}

uint16_t u16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// The element numbers of a record's items, as the rules place them.
std::vector<int> dupElements(const std::string& d) {
  std::vector<int> out;
  for (int i = 0; i < u16(d, 0); ++i) out.push_back(u16(d, 2 + 3 * i));
  return out;
}
std::vector<int> questionRows(const std::string& q, int question) {
  std::vector<int> out;
  const size_t at = 116 * static_cast<size_t>(question);
  for (int r = 0; r < (q[at] & 0x1F); ++r) out.push_back(u16(q, at + 1 + 5 * r));
  return out;
}
std::vector<int> sortKeys(const std::string& s, int set) {
  std::vector<int> out;
  for (int k = 0; k < 16 && u16(s, 72 * set + 40 + 2 * k) != 0; ++k) out.push_back(u16(s, 72 * set + 40 + 2 * k));
  return out;
}
// The names of a mask's elements in order.
std::vector<std::string> names(const std::string& m) {
  std::vector<std::string> out;
  for (size_t e = 0; 44 + 18 * e < m.size(); ++e) out.push_back(m.substr(44 + 18 * e + 4, static_cast<uint8_t>(m[44 + 18 * e + 3])));
  return out;
}

}  // namespace reorder

TEST(Reorder, FieldsMoveWithTheirSubfieldsAndEveryReferenceFollows) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", reorder::kText), "");
  const reorder::Records before = reorder::readRecords();
  // 260 before 245.
  ASSERT_EQ(reorder::run({{0, 10}, {3, 30}, {7, 20}, {10, 40}}, true), 0);
  const reorder::Records r = reorder::readRecords();
  const std::vector<std::string> order = {"100", "a", "d", "260", "a", "b", "245", "a", "b", "c", "500", "a"};
  EXPECT_EQ(reorder::names(r.masks[0]), order);
  EXPECT_EQ(reorder::names(r.masks[1]), order);
  // Mask 0 keeps its stored order numbers, moved with the elements (the
  // numbers typed are not stored).
  EXPECT_EQ(r.masks[0].substr(44 + 18 * 3, 18), before.masks[0].substr(44 + 18 * 7, 18));
  // 245/a 4 -> 7, 260/b 9 -> 5 (descending: 16384 - 5), 100/a stays 1.
  EXPECT_EQ(reorder::dupElements(r.dup), (std::vector<int>{7, 5}));
  EXPECT_EQ(reorder::questionRows(r.questions, 0), (std::vector<int>{7, 5}));
  EXPECT_EQ(reorder::questionRows(r.questions, 1), (std::vector<int>{5}));
  EXPECT_EQ(reorder::sortKeys(r.sorts, 0), (std::vector<int>{1, 16379, 7}));
  // The structure: the subfield flags move with their elements.
  std::string kinds;
  for (int e = 0; e < 12; ++e) kinds += (r.structure[2 + 6 * e] & kElemSubfield) ? 'S' : 'F';
  EXPECT_EQ(kinds, "FSSFSSFSSSFS");
}

TEST(Reorder, EqualOrderNumbersChangeNothing) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", reorder::kText), "");
  const reorder::Records before = reorder::readRecords();
  ASSERT_EQ(reorder::run({{0, 25}, {3, 25}, {7, 25}, {10, 25}}, true), 0);
  const reorder::Records after = reorder::readRecords();
  EXPECT_EQ(after.structure, before.structure);
  EXPECT_EQ(after.masks[0], before.masks[0]);
  EXPECT_EQ(after.masks[1], before.masks[1]);
  EXPECT_EQ(after.dup, before.dup);
  EXPECT_EQ(after.questions, before.questions);
  EXPECT_EQ(after.sorts, before.sorts);
}

TEST(Reorder, SubfieldsOfOneFieldOnly) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", reorder::kText), "");
  // 245's subfields c, a, b: c 5, a and b equal (10) keep their order.
  ASSERT_EQ(reorder::run({{6, 5}, {4, 10}, {5, 10}, {1, 0}, {8, 0}, {9, 99}}, false, 4), 0);
  const reorder::Records r = reorder::readRecords();
  EXPECT_EQ(reorder::names(r.masks[0]),
            (std::vector<std::string>{"100", "a", "d", "245", "c", "a", "b", "260", "a", "b", "500", "a"}));
  // 245/a 4 -> 5; 260/b stays 9.
  EXPECT_EQ(reorder::dupElements(r.dup), (std::vector<int>{5, 9}));
  EXPECT_EQ(reorder::sortKeys(r.sorts, 0), (std::vector<int>{1, 16384 - 9, 5}));
}

// A sort key on a field that becomes the first element would be stored as
// 0, which ends its set: the key is dropped and the keys after it stay.
TEST(Reorder, AnAscendingKeyMovedToElementZeroIsDroppedNotTheSet) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", std::string(reorder::kText) + "sortset 2 Pola 245 -260/b 100/a\n"), "");
  // 245 (3-6) before 100 (0-2): 245 -> 0, 100/a 1 -> 5, 260/b stays 9.
  ASSERT_EQ(reorder::run({{0, 20}, {3, 10}, {7, 30}, {10, 40}}, true), 0);
  const reorder::Records r = reorder::readRecords();
  EXPECT_EQ(reorder::sortKeys(r.sorts, 1), (std::vector<int>{16384 - 9, 5}));
  // The set of subfields: 100/a 1 -> 5, 245/a 4 -> 1.
  EXPECT_EQ(reorder::sortKeys(r.sorts, 0), (std::vector<int>{5, 16384 - 9, 1}));
}

// ------------------------------------------------- a rewrite that fails

namespace rewrite {

// 30 documents over fields 100 (0-2) and 245 (3-6); 245/c (6) is empty in
// every document and is deleted.
std::string text() {
  std::string t = "field 100\nsub a\nsub d\nfield 245\nsub a\nsub b\nsub c\nfield 500\nsub a\n";
  for (int i = 1; i <= 30; ++i)
    t += "doc\n100 $a Autor " + std::to_string(i) + "\n245 $a Tytul " + std::to_string(i) + " $b b\n500 $a u\n";
  return t;
}

// Every document's record, the structure record.
struct State {
  std::vector<std::string> docs;
  std::string structure;
  bool operator==(const State&) const = default;
};

State read() {
  State s;
  if (qelfix::open("kat", 'r') != 0) return s;
  for (int32_t n = 1;; ++n) {
    std::vector<uint8_t> b(4096);
    int32_t len = static_cast<int32_t>(b.size());
    const int rc = GETREC(id[0][0], n, b.data(), &len);
    if (rc == ST_BADNUMBER) break;
    if (rc == ST_OK) s.docs.emplace_back(b.begin(), b.begin() + len);
  }
  s.structure = reorder::rec(OPIorg.structRec);
  qelfix::close();
  return s;
}

// The state after the deletion of element 6, by the rules: every
// directory entry above 6 one lower, the structure without its entry.
State deleted(State s) {
  for (std::string& r : s.docs) {
    const size_t head = r.size() - 22;
    const int n = reorder::u16(r, head + 12);
    for (int i = 0; i < n; ++i) {
      const size_t at = head - 6 * static_cast<size_t>(n - i);
      const int e = reorder::u16(r, at);
      if (e > 6) r[at] = static_cast<char>(e - 1);
    }
  }
  s.structure.erase(2 + 6 * 6, 6);
  s.structure[0] = static_cast<char>(s.structure[0] - 1);
  return s;
}

int g_failAt = 0, g_seen = 0;
int failNth(plat::FileOp op, int, uint32_t, uint32_t*) {
  if (op != plat::FileOp::Write && op != plat::FileOp::Sync) return 0;
  return ++g_seen == g_failAt ? EIO : 0;
}

// In a child: the deletion of 245/c as the menu starts it, with the n-th
// write or sync failing (0: none).  Its exit: 0 done, 1 failed, others
// the program's own ends.
int deleteFailingAt(int n, bool finishOnly) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    if (qelfix::open("kat", 'r') != 0) _exit(3);
    ZAMbaz(0);
    Ildok = 30;
    g_failAt = n;
    g_seen = 0;
    plat::set_fault_injector(failNth);
    int rc;
    if (finishOnly) {
      rc = NUXrunFinish();
    } else {
      if (USUotw() != 0) _exit(4);
      IOPInaz.count = OPIstr.count;
      for (int e = 0; e < OPIstr.count; ++e) IOPInaz.el[e].flags = e == 6 ? 1 : 0;
      rc = NUXrun(RunOperation::kDeletion, OPIstr.count);
    }
    plat::set_fault_injector(nullptr);
    // 20: done, and the failure point never came.
    _exit(rc != 0 ? 1 : n > 0 && g_seen < n ? 20 : 0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace rewrite

// Every write or sync of the run failing in turn: the run is either done,
// or not begun, or pending, and then the next NUX finishes it (QEL's
// refusal keeps the half-changed database shut meanwhile) to the same
// result.  Never a document half renumbered for good.
TEST(RewriteFailing, EveryWriteFailingInTurnEndsWholeOrPending) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", rewrite::text()), "");
  std::filesystem::create_directory("TMP");
  const rewrite::State pristine = rewrite::read();
  ASSERT_EQ(pristine.docs.size(), 30u);
  const rewrite::State want = rewrite::deleted(pristine);
  // The database's files (whatever their case), kept and put back.
  auto databaseFiles = [](const std::string& in) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(in)) {
      std::string f = e.path().filename().string();
      std::string low = f;
      for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (low.rfind("kat.", 0) == 0) out.push_back(f);
    }
    return out;
  };
  std::filesystem::create_directory("orig");
  for (const std::string& f : databaseFiles(".")) std::filesystem::copy_file(f, "orig/" + f);
  int pending = 0, done = 0;
  for (int n = 1; n < 400; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    const int result = rewrite::deleteFailingAt(n, false);
    const bool unhurt = result == 20;
    const int code = unhurt ? 0 : result;
    textdb::setNameBuffer("kat");
    const bool left = NUXtrwa();
    if (left) {
      ++pending;
      EXPECT_NE(code, 0);
      EXPECT_EQ(rewrite::deleteFailingAt(0, true), 0);
      EXPECT_FALSE(NUXtrwa());
      EXPECT_TRUE(rewrite::read() == want);
    } else {
      const rewrite::State s = rewrite::read();
      if (code == 0) ++done;
      EXPECT_TRUE(code == 0 ? s == want : s == pristine) << "exit " << code;
    }
    for (const std::string& f : databaseFiles(".")) std::filesystem::remove(f);
    for (const std::string& f : databaseFiles("orig")) std::filesystem::copy_file("orig/" + f, f);
    if (unhurt) break;
    ASSERT_LT(n, 399) << "the run never ended unhurt";
  }
  EXPECT_GT(pending, 0);
  EXPECT_GT(done, 0);
}

// ------------------------------------------- the rewrites of the documents

namespace rewrite {

// The state after subfield "x" is inserted at element 4 (the first of
// 245), by the rules: every directory entry from 4 on one higher, the
// structure with a subfield's entry at 4.
State inserted(State s) {
  for (std::string& r : s.docs) {
    const size_t head = r.size() - 22;
    const int n = reorder::u16(r, head + 12);
    for (int i = 0; i < n; ++i) {
      const size_t at = head - 6 * static_cast<size_t>(n - i);
      const int e = reorder::u16(r, at);
      if (e >= 4) r[at] = static_cast<char>(e + 1);
    }
  }
  s.structure.insert(2 + 6 * 4, std::string("\x01\0\0\0\0\0", 6));
  s.structure[0] = static_cast<char>(s.structure[0] + 1);
  return s;
}

// Slot 0 as the structure menu holds it over kat's 30 documents.
void openAsTheMenu() {
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  ZAMbaz(0);
  Ildok = 30;
  ASSERT_EQ(USUotw(), 0);
}

}  // namespace rewrite

// The deletion's rewrite: an element empty in every document goes and
// every later number moves down in each of them; one that a document has
// refuses the deletion before anything changes (message 1190).
TEST(DocumentRewrite, DeletionRenumbersEveryDocumentOrNone) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", rewrite::text()), "");
  std::filesystem::create_directory("TMP");
  const rewrite::State pristine = rewrite::read();
  ASSERT_EQ(pristine.docs.size(), 30u);
  struct Case {
    const char* what;
    int element;
    int result;
    int message;
    bool changed;
  };
  const Case cases[] = {
      {"245/b, in every document", 5, -2, 1190, false},
      {"245/c, empty in every document", 6, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rewrite::openAsTheMenu();
    IOPInaz.count = OPIstr.count;
    for (int e = 0; e < OPIstr.count; ++e) IOPInaz.el[e].flags = e == c.element ? 1 : 0;
    BLAtek[0] = 0;
    EXPECT_EQ(USUczy2(), c.result);
    EXPECT_EQ(qeltest::last_message(), c.message);
    ZAMbaz(0);
    textdb::setNameBuffer("kat");
    EXPECT_FALSE(NUXtrwa());
    EXPECT_TRUE(rewrite::read() == (c.changed ? rewrite::deleted(pristine) : pristine));
  }
}

// The insertion's rewrite: a subfield inserted in the middle moves every
// later number up in every document (message 1065); one added after the
// last element moves none, and no document is rewritten.
TEST(DocumentRewrite, InsertionInTheMiddleRenumbersEveryDocument) {
  struct Case {
    const char* what;
    int position;
    int message;
    bool changed;
  };
  const Case cases[] = {
      {"after the last element", 9, 0, false},
      {"first subfield of 245", 4, 1065, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qeltest::ScratchDir dir;
    ASSERT_EQ(qelfix::build("kat", rewrite::text()), "");
    std::filesystem::create_directory("TMP");
    const rewrite::State pristine = rewrite::read();
    rewrite::openAsTheMenu();
    IOPInaz.count = OPIstr.count;
    for (int e = 0; e < OPIstr.count; ++e) {
      IOPInaz.el[e] = OPInaz.el[e];
      IOPInaz.el[e].flags = 0;
    }
    ASSERT_EQ(WPSTRQpp(1, c.position, "x", 1), 0);
    BLAtek[0] = 0;
    EXPECT_EQ(DOP2(), 0);
    EXPECT_EQ(qeltest::last_message(), c.message);
    ZAMbaz(0);
    textdb::setNameBuffer("kat");
    EXPECT_FALSE(NUXtrwa());
    EXPECT_TRUE(rewrite::read() == (c.changed ? rewrite::inserted(pristine) : pristine));
    if (c.changed) {
      // Mask 0 names the new subfield at its place.
      const reorder::Records r = reorder::readRecords();
      EXPECT_EQ(reorder::names(r.masks[0])[4], "x");
      EXPECT_EQ(reorder::names(r.masks[0])[5], "a");
    }
  }
}

}  // namespace nux_test
