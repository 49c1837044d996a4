// A save whose journal cannot be removed after its commit: the document is
// stored (the commit stands, the journal is never replayed), and the run
// says what it left beside the file in its session log and does not end
// with 0, whichever of the save's journals it was.
#include <gtest/gtest.h>

#include <string>

#include "document/BUFOR.h"
#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace journal_left_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kCatalogue =
    "index TW tytul 40 flags 02\n"
    "field 245\n"
    "sub a index TW\n"
    "doc\n245 $a Pierwszy\n"
    "doc\n245 $a Drugi\n";

bool modified(const Sandbox& box) {
  return qeltest::inDir(box, [] {
    if (qelfix::open("kat", 'r') != 0) return false;
    bool found = false;
    if (CZYTbaz(0, 6) == 0) {
      const std::string text(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
      found = text.find("Nowy") != std::string::npos;
    }
    qelfix::close();
    return found;
  });
}

TEST(JournalLeft, AfterItsCommitIsSaidAndTheRunEndsNonzero) {
  // The save's journals (its .baz's and its .ind's), the first and the
  // second removed, each failing in turn.
  for (int nth = 1; nth <= 2; ++nth) {
    SCOPED_TRACE("journal " + std::to_string(nth));
    Sandbox box;
    box.mkdir("TMP");
    ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", kCatalogue); }), "");
    box.write("bazospis", "SYS\nKatalog TWMU kat\n");
    RunOptions o;
    o.call_fault = "unlink~:5:" + std::to_string(nth);
    const RunResult r = box.run(
        "QEL", {"bazospis"},
        "\\ENTE \\F5 6 \\ENTE \\F3 \\END \\SPAC " + qeltest::typed("Nowy") + " \\F8 \\ESC \\F0 \\ESC \\F0 \\ESC \\F0 \\ESC \\F0",
        o);
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(modified(box)) << r.screen_text();
    EXPECT_NE(r.exit_code, 0) << r.screen_text();
    const std::string log = box.exists("qel.log") ? box.read("qel.log") : "";
    // (The log is in the programs' code page: its ASCII words are looked for.)
    EXPECT_NE(log.find("kroniki po zapisie"), std::string::npos) << log;
  }
}

}  // namespace

}  // namespace journal_left_e2e_test
