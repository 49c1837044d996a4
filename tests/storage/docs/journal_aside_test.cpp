// A save killed at every one of its writes, as the cataloguing program
// makes it (search with modification access, each file under a journal
// made for the open): a kill after a journal is created and before its
// file is marked open leaves the journal beside a closed file.  It holds
// nothing to replay, and the next save sets it aside (.GOZ, a line in the
// session log) and goes on.  A journal that cannot be set aside is
// refused with a message that names the file and the repair program.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "docstest.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/btree.h"
#include "storage/blockfile.h"
#include "support/inproc.h"
#include "tests/support/fixture.h"

namespace journal_aside_test {

using docstest::DocsTest;
using storetest::Bytes;

namespace {

const char* const kFiles[] = {"KAT.BAZ", "KAT.IND"};
const char* const kJournals[] = {"KAT.BA~", "KAT.IN~"};

std::string database() {
  std::string t = docstest::kAuthorTitleBase;
  for (int n = 1; n <= 4; ++n) t += "doc\n100 $a Autor " + std::to_string(n) + "\n245 $a Tytuł " + std::to_string(n) + "\n";
  return t;
}

// A document modified as the cataloguing program saves it: 0, or the step
// that failed.
int modify(int32_t doc, const std::string& author) {
  if (qelfix::open("kat", 'c', 1) != 0) return 1;
  int rc = 0;
  if (CZYTbaz(0, doc) != 0) rc = 2;
  nrdok = doc;
  if (rc == 0 && KLbaz(0, -1, -1) != 0) rc = 3;
  if (rc == 0) {
    qelfix::Document d;
    qelfix::parseDocument("100 $a " + author + "\n245 $a Tytuł\n", d);
    qelfix::load(d);
    nrdok = doc;
    SaveGroup group;
    if (PISZbaz(0, doc) != 0 || KLbaz(1, -1, -1) != 0 || group.end() != 0) rc = 4;
  }
  qelfix::close();
  return rc;
}

// The writes of a whole save, counted in a child.
int32_t writesOfASave(int32_t doc) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return -1;
  storetest::runChild([&] {
    storetest::installFaults(storetest::FaultPlan{});
    modify(doc, "Nowak");
    int32_t writes = 0;
    for (const storetest::LoggedCall& c : storetest::faultLog())
      if (c.op == static_cast<int>(plat::FileOp::Write)) ++writes;
    (void)!::write(pipefd[1], &writes, sizeof writes);
  });
  int32_t writes = -1;
  if (::read(pipefd[0], &writes, sizeof writes) != sizeof writes) writes = -1;
  ::close(pipefd[0]);
  ::close(pipefd[1]);
  return writes;
}

char state(const char* file) { return storetest::rawHeader(storetest::readFile(file)).state; }

class JournalAside : public DocsTest {};

TEST_F(JournalAside, ASaveAfterOneKilledBesideClosedFilesGoesOn) {
  ASSERT_EQ(qelfix::build("kat", database()), "");
  const int32_t doc = qelfix::built().at(1);
  const Bytes start[2] = {storetest::readFile(kFiles[0]), storetest::readFile(kFiles[1])};
  const int32_t writes = writesOfASave(doc);
  ASSERT_GT(writes, 3);
  int besideClosed = 0;
  for (int32_t w = 1; w <= writes; ++w) {
    SCOPED_TRACE("killed at write " + std::to_string(w) + " of " + std::to_string(writes));
    for (int f = 0; f < 2; ++f) {
      storetest::writeFile(kFiles[f], start[f]);
      ::unlink(kJournals[f]);
      ::unlink((std::string(kJournals[f]) + ".GOZ").c_str());
    }
    ::unlink("qel.log");
    const int status = storetest::runKilledAtWrite(w, [&] { modify(doc, "Nowak"); });
    ASSERT_TRUE(WIFSIGNALED(status));
    // A file left open is the repair's; only journals beside closed files
    // are the case here.
    if (state(kFiles[0]) != 'Z' || state(kFiles[1]) != 'Z') continue;
    Bytes left[2];
    bool had[2] = {plat::exists(kJournals[0]), plat::exists(kJournals[1])};
    for (int f = 0; f < 2; ++f)
      if (had[f]) left[f] = storetest::readFile(kJournals[f]);
    if (!had[0] && !had[1]) continue;
    ++besideClosed;
    EXPECT_EQ(modify(doc, "Kowalski"), 0);
    for (int f = 0; f < 2; ++f) {
      SCOPED_TRACE(kFiles[f]);
      EXPECT_EQ(storetest::checkSound(kFiles[f]), "");
      EXPECT_FALSE(plat::exists(kJournals[f]));
      const std::string kept = std::string(kJournals[f]) + ".GOZ";
      EXPECT_EQ(plat::exists(kept), had[f]);
      if (had[f]) {
        EXPECT_EQ(storetest::readFile(kept), left[f]);
      }
    }
    const std::vector<std::string> log = docstest::lines("qel.log");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(qelfix::mz("odłożona jako")), std::string::npos) << log.back();
    // The save is there.
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    ASSERT_EQ(CZYTbaz(0, doc), 0);
    EXPECT_NE(std::string(reinterpret_cast<char*>(BUFOR1), static_cast<size_t>(BUFmy1)).find("Kowalski"),
              std::string::npos);
    qelfix::close();
  }
  // The kills right after a journal was created.
  EXPECT_GT(besideClosed, 0);
}

// Every name a journal could be set aside under is taken: the save is
// refused, and the message names the file and GOZ.
TEST_F(JournalAside, OneThatCannotBeSetAsideIsNamedWithTheRepairProgram) {
  ASSERT_EQ(qelfix::build("kat", database()), "");
  const int32_t doc = qelfix::built().at(1);
  const Bytes baz = storetest::readFile("KAT.BAZ");
  storetest::writeFile("KAT.BA~", Bytes(4096, 0));
  storetest::writeFile("KAT.BA~.GOZ", Bytes(1, 1));
  for (int k = 1; k <= 99; ++k) storetest::writeFile("KAT.BA~.GOZ" + std::to_string(k), Bytes(1, 1));
  EXPECT_NE(modify(doc, "Kowalski"), 0);
  EXPECT_EQ(qeltest::screen_row(21), qelfix::mz("Obok zbioru leży kronika; należy naprawić bazę programem GOZ; zbiór:"));
  EXPECT_NE(qeltest::screen_row(22).find("kat.baz"), std::string::npos) << qeltest::screen_row(22);
  EXPECT_EQ(qeltest::last_message(), 46);
  EXPECT_EQ(storetest::readFile("KAT.BAZ"), baz);
  EXPECT_EQ(storetest::readFile("KAT.BA~"), Bytes(4096, 0));
}

// Any block file's write open goes past a journal beside it while it is
// closed, the loans file's (an index file of its own) as the database's:
// without the routine the open fails on the journal, with it the journal
// is set aside byte for byte with a line in the session log naming the
// file, and the open is made.
TEST_F(JournalAside, AnyWriteOpenGoesPastAJournalBesideTheClosedFile) {
  ASSERT_EQ(MAKEX("KAT.JOX", 2048), ST_OK);
  const Bytes file = storetest::readFile("KAT.JOX");
  Bytes journal(file.begin(), file.begin() + 126);
  journal.push_back(126);
  journal.push_back(0);
  journal.resize(4096, 0);
  storetest::writeFile("KAT.JO~", journal);
  int32_t h = 0;
  EXPECT_EQ(OPENX("KAT.JOX", 'V', &h), ST_NOJOURNAL);
  ::unlink("qel.log");
  EXPECT_EQ(OTWpoKronice("KAT.JOX", [&] { return OPENX("KAT.JOX", 'V', &h); }), ST_OK);
  EXPECT_EQ(CLOSEX(h), ST_OK);
  EXPECT_EQ(storetest::readFile("KAT.JO~.GOZ"), journal);
  EXPECT_FALSE(plat::exists("KAT.JO~"));
  EXPECT_EQ(storetest::checkSound("KAT.JOX"), "");
  const std::vector<std::string> log = docstest::lines("qel.log");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log.back().find(qelfix::mz("Kronika obok zamkniętego zbioru ")), std::string::npos) << log.back();
  EXPECT_NE(log.back().find("KAT.JOX"), std::string::npos) << log.back();
}

}  // namespace

}  // namespace journal_aside_test
