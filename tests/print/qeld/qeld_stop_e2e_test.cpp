// QELD stopped by SIGTERM in the middle of a print, and at the end of its
// keys: the catalogue it prints from is left closed, with no journal and no
// lock file.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "qeld_support.h"

namespace qeld_stop_e2e_test {

namespace {

using namespace qeldtest;
using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

// Each document's number on a line.
const char* const kNumbers = "<K><PD><Odrr><0><crlf><K><Np>100<K><KD><K><EP>";

void expectClosed(const Sandbox& box) {
  for (const char* f : {"KAT.BAZ", "KAT.IND", "KAT.ORG"}) {
    const std::string bytes = box.read(f);
    ASSERT_GT(bytes.size(), 28u) << f;
    EXPECT_EQ(bytes[28], 'Z') << f << " is left open";
  }
  for (const std::string& f : box.files()) {
    EXPECT_NE(f.back(), '~') << "journal left: " << f;
    EXPECT_EQ(f.find(".tmp"), std::string::npos) << "lock left: " << f;
  }
}

TEST(QeldStop, SigtermDuringAPrintEndsItWithTheCatalogueClosed) {
  Sandbox box;
  build(box, "KAT", kCatalogue);
  box.write("qel.hlp", helpFile());
  compile(box, "N", kNumbers);
  box.write("QELD.PAR", fullPar({"KAT", "0", "", "2", "", "3", "N", "1", "*", "N", "", ""}));
  RunOptions o;
  o.signal_at_pause = SIGTERM;
  // The summary answered, then the print's first poll for F10 waits there.
  RunResult r = box.run("QELD", {}, "\\Esc \\<ahead> \\<pause> \\</ahead>", o);
  EXPECT_TRUE(r.signal_sent);
  EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.screen_text();
  expectClosed(box);
}

TEST(QeldStop, TheEndOfTheKeysLetsTheRunFinishWithTheCatalogueClosed) {
  Sandbox box;
  build(box, "KAT", kCatalogue);
  box.write("qel.hlp", helpFile());
  compile(box, "N", kNumbers);
  box.write("QELD.PAR", fullPar({"KAT", "0", "", "2", "", "3", "N", "1", "*", "T", "", ""}));
  // The copies questions come after the keys ended: a closed input answers
  // Esc, and the run ends as usual.
  RunResult r = qeld(box, {}, "\\Esc");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  expectClosed(box);
}

}  // namespace

}  // namespace qeld_stop_e2e_test
