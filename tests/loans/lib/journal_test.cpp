// The loans file's journal left beside the closed file by a desk stopped
// around a write (after the journal was made but before the file changed,
// or after the commit but before the journal went): the next desk's write
// open sets it aside (.GOZ) with a line in the session log and lends, as
// a database file's write open does, instead of sending the desks to the
// repair.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "loans/lib/joxdump.h"
#include "loans/lib/loansfile.h"
#include "platform/dosfile.h"
#include "support/harness.h"

namespace journal_test {

namespace {

using qeltest::Sandbox;

char stateOf(const std::string& bytes) { return bytes.size() > 28 ? bytes[28] : '?'; }

TEST(LoansJournal, AJournalBesideTheClosedFileIsSetAsideByTheNextDesk) {
  Sandbox box;
  box.mkdir("TMP");
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::makeLoansFile("kat", 3); }), "");
  const std::string name = box.exists("KAT.JOX") ? "KAT.JOX" : "kat.jox";
  const std::string original = box.read(name);
  // The journal and what it is set aside as, by their names on the disk.
  const auto there = [&](const std::string& f) { return qeltest::inDir(box, [&] { return plat::exists(f); }); };
  int left = 0;
  for (int k = 1; k < 200; ++k) {
    SCOPED_TRACE("write or sync " + std::to_string(k));
    qeltest::inDir(box, [] {
      for (const char* f : {"kat.jo~", "kat.jo~.GOZ", "TMP/kat.tmp", "qel.log"}) plat::remove(f);
      return 0;
    });
    box.write(name, original);
    int rc = -1;
    qeltest::inDir(box, [&] { return rc = loanstest::deskOperation("kat", 'W', k, true); });
    ASSERT_GE(rc, 0) << "the lend failed at its step " << -rc;
    if (rc == 0) break;
    const std::string bytes = box.read(name);
    // A file left open for writing is the repair's (GOZ's tests); a closed
    // one with its journal beside it is the case here.
    if (stateOf(bytes) != 'Z' || !there("kat.jo~")) continue;
    ++left;
    const bool lent = bytes != original;
    // The next desk returns the loan of B1: done, the journal set aside and
    // logged, the file not left open.
    qeltest::inDir(box, [&] { return rc = loanstest::deskOperation("kat", 'Z', 0); });
    ASSERT_EQ(rc, 0) << "the next desk was refused";
    EXPECT_FALSE(there("kat.jo~"));
    EXPECT_TRUE(there("kat.jo~.GOZ"));
    const std::string log = box.exists("qel.log") ? box.read("qel.log") : "";
    EXPECT_NE(log.find(".GOZ"), std::string::npos) << log;
    const std::string d = loanstest::dumpJox(box.path(name));
    EXPECT_EQ(d.find("book=\"B1\" ref=2"), std::string::npos) << d;
    // The stopped lend is whole or absent, as its commit reached the disk.
    EXPECT_EQ(d.find("book=\"B9\" ref=2 reader=\"R1\"") != std::string::npos, lent) << d;
  }
  // Stops before the file changed and after the commit.
  EXPECT_GE(left, 2);
}

}  // namespace

}  // namespace journal_test
