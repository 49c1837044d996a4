// Characters typed or pasted into the editor that the code page lacks: the
// typographic dashes, quotes and ellipsis of texts copied from web
// catalogues are saved as their nearest plain characters (– and — as "-",
// „ ” “ as '"', ‘ ’ as "'", … as "..."), and a character with no
// counterpart sounds the bell instead of vanishing without a trace.  Typed
// on the headless console (the key file's characters) and pasted on a
// terminal in tmux.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/terminals.h"
#include "support/tmux.h"

namespace typed_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kHelp = "$Hqel1\r\nHELP operatora\r\n";

// The catalogue: its first field the title, the change log on.
const char* const kCatalogue =
    "settings 2000\n"
    "field 245\n"
    "sub a\n"
    "doc\n"
    "245 $a Lalka\n";

void makeCatalogue(const Sandbox& box) {
  box.write("qelv.hlp", kHelp);
  box.write("bazospis", "SYS\nKatalog T kat\n");
  ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", kCatalogue); }), "");
}

// The number of the document the change log says was entered last.
int32_t enteredLast(const Sandbox& box) {
  const std::string log = box.exists("kat.log") ? box.read("kat.log") : "";
  int32_t n = -1;
  for (size_t p = 0; p + 33 <= log.size();) {
    if (log[p + 32] == 'W') n = std::stoi(log.substr(p + 21, 10));
    const size_t e = log.find('\n', p);
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return n;
}

// The text of the first element of document n as stored (the database's
// code page).
std::string storedTitle(const Sandbox& box, int32_t n) {
  return qeltest::inDir(box, [&] {
    std::string t = "(not read)";
    if (qelfix::open("kat", 'r') != 0) return t;
    if (CZYTbaz(0, n) == 0 && OPIdok1.h.count > 0) {
      t.clear();
      for (int32_t q = OPIdok1.e[0].position; q < BUFmy1 && BUFOR1[q] != kTextEnd; ++q)
        t += static_cast<char>(BUFOR1[q]);
    }
    qelfix::close();
    return t;
  });
}

const char* const kTyped = "Nowak – Jan „Lalka” — “x” ‘y’ …";
const char* const kStored = "Nowak - Jan \"Lalka\" - \"x\" 'y' ...";

TEST(TypedCharacters, TypographicOnesAreSavedAsTheirNearest) {
  Sandbox box;
  makeCatalogue(box);
  const RunResult r = box.run("QEL", {"bazospis"}, "\\ENTE \\F2 " + qeltest::typedUtf8(kTyped) + "\\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(r.bells, 0);
  const int32_t n = enteredLast(box);
  ASSERT_GT(n, 0) << "nothing entered";
  EXPECT_EQ(storedTitle(box, n), kStored);
}

TEST(TypedCharacters, OneWithoutACounterpartRingsTheBell) {
  Sandbox box;
  makeCatalogue(box);
  // The euro sign and a Cyrillic letter: no byte of IBM Latin 2, no plain
  // counterpart.
  const RunResult r = box.run("QEL", {"bazospis"}, "\\ENTE \\F2 " + qeltest::typedUtf8("a€b Ж c") + "\\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(r.bells, 2);
  EXPECT_EQ(storedTitle(box, enteredLast(box)), "ab c");
}

// Pasted on a terminal at once, as from a web catalogue.
TEST(QelTerminal, TypographicCharactersPasted) {
  if (!qeltest::Terminals::available()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  makeCatalogue(box);
  qeltest::Terminals t;
  t.start("q", box.dir(), qeltest::program_path("QEL") + " bazospis");
  ASSERT_TRUE(t.waitFor("q", "Katalog")) << t.screen();
  t.keys("q", {"Enter"});
  ASSERT_TRUE(t.waitFor("q", "SZUKANIE wg numeru")) << t.screen();
  t.keys("q", {"F2"});
  ASSERT_TRUE(t.waitFor("q", "WPROWADZANIE")) << t.screen();
  t.type("q", kTyped);
  ASSERT_TRUE(t.waitFor("q", kStored)) << t.screen();
  t.keys("q", {"F8"});
  ASSERT_TRUE(t.waitFor("q", "poprzednio wprowadzony dokument:")) << t.screen();
  t.keys("q", {"F10"});
  t.keys("q", {"F10"});
  t.keys("q", {"F10"});
  EXPECT_TRUE(t.ended("q")) << t.screen();
  EXPECT_EQ(storedTitle(box, enteredLast(box)), kStored);
}

}  // namespace

}  // namespace typed_e2e_test
