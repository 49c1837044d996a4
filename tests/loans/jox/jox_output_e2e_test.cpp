// JOX end to end, its text outputs on a full disk: each output file is
// /dev/full, every write to it fails.  Each run says so with message 0110
// "Brak pamięci dyskowej" and none claims success.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "loans/jox/joxe2e.h"
#include "loans/lib/joxdump.h"
#include "loans/lib/standardset.h"
#include "support/harness.h"

namespace jox_output_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

struct Case {
  const char* what;
  const char* file;      // the output made /dev/full
  const char* options;   // of the list entry
  std::string keys;
  const char* success;   // the message that must not come
};

const std::string kDesk = joxe2e::kOpen + " D \\ESC Ż-103 \\ENTE \\TBL \\ESC C4 \\ENTE \\TBL ";

TEST(JoxOutput, FullDiskIsSaidAndNoSuccessClaimed) {
  const std::vector<Case> cases = {
      {"export into joxo.txt", "joxo.txt", "", joxe2e::kOpen + " P P E K N \\ENTE", "Koniec eksportu"},
      {"notices into monity.txt", "monity.txt", "", joxe2e::kOpen + " P W Z K S \\ENTE \\ENTE",
       "Koniec wypisywania"},
      {"a receipt into rewersy.txt", "rewersy.txt", " {D=rew.txt,I=R,J=N2}", kDesk + "\\F8 \\ENTE \\ENTE",
       "Rewers wpisano"},
      {"a book's history into joxo.txt", "joxo.txt", "", joxe2e::kOpen + " P P I Z T Ż - 1 0 4 \\ENTE",
       "Koniec danych dla tej książki"},
      {"a statistic into tmp.wyn", "tmp.wyn", " {I=C}",
       joxe2e::kOpen + " P Z S K N 852 \\ENTE s \\ENTE 8 \\ENTE 0 \\ENTE \\ENTE N T D", "RAZEM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    joxe2e::standardFixture(box);
    joxe2e::writeList(box, std::string("Ksiazki") + c.options + " r kat czyt");
    box.write("rew.txt", "Rewers $I$L");
    ASSERT_EQ(::symlink("/dev/full", box.path(c.file).c_str()), 0);
    const RunResult r = box.run("JOX", {"bazospis"}, c.keys, joxe2e::clock());
    EXPECT_TRUE(r.screen_contains("Brak pamięci dyskowej")) << r.screen_text();
    EXPECT_FALSE(r.screen_contains(c.success)) << r.screen_text();
  }
}

}  // namespace

}  // namespace jox_output_e2e_test
