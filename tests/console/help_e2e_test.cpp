// Help pages end to end: the page-start rule, empty pages, picking an item
// into ROBtmp, and where the system help is looked for.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/console.h"
#include "support/e2ehelp.h"
#include "support/harness.h"

namespace help_e2e_test {

namespace {

constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

const char* const kHelp =
    "$Habc1\r\n"
    "Strona pierwsza (12) i {dwa slowa} (13)\r\n"
    "  $Habc2\r\n"
    "druga strona [07]   wybrane\r\n"
    "$$Habc4 $(jasny$)\r\n"
    "$Habc*\r\n"
    "ostatnia\r\n"
    "$Habd1\r\n"
    "inny temat\r\n"
    "$Hemp1\r\n"
    "\r\n"
    "$Hemp2\r\n"
    "   \r\n"
    "$Hqqq1\r\n"
    "\r\n"
    "$Hqqq2\r\n"
    "tresc\r\n"
    "$Hxyz1\r\n"
    "raz\r\n"
    "x $Hxyz2\r\n"
    "dwa\r\n";

TEST(HelpPages, PagesStartAtDollarHAfterBlanksOnly) {
  qeltest::Sandbox box;
  box.write("qelv.hlp", kHelp);
  auto first = box.run("menprobe", {"-help", "abc"});
  EXPECT_EQ(first.exit_code, kKeysUsedUp);
  EXPECT_EQ(first.row(0), "Strona pierwsza (12) i {dwa slowa} (13)");
  EXPECT_EQ(first.row(24).find(" N następny"), 0u);
  auto second = box.run("menprobe", {"-help", "abc"}, "N");
  EXPECT_EQ(second.row(0), "druga strona [07]   wybrane");
  EXPECT_EQ(second.row(1), "$Habc4 jasny");
  EXPECT_EQ(second.attr(1, 7), 0x0A);
  auto last = box.run("menprobe", {"-help", "abc"}, "N N");
  EXPECT_EQ(last.row(0), "ostatnia");
  EXPECT_EQ(last.row(24).find("następny"), std::string::npos);
  // A "$H" after other characters starts no page (but ends the text).
  auto one = box.run("menprobe", {"-help", "xyz"});
  EXPECT_EQ(one.row(0), "raz");
  EXPECT_EQ(one.row(1), "x");
  EXPECT_EQ(one.row(24).find("następny"), std::string::npos);
  // A start page beyond the topic's last starts at its first.
  auto beyond = box.run("menprobe", {"-help", "abc7"});
  EXPECT_EQ(beyond.row(0), "Strona pierwsza (12) i {dwa slowa} (13)");
}

TEST(HelpPages, EmptyPagesAreSkippedOrShowNothing) {
  qeltest::Sandbox box;
  box.write("qelv.hlp", kHelp);
  auto none = box.run("menprobe", {"-help", "emp"});
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_EQ(none.out, "result -1 picked []\n");
  auto skipped = box.run("menprobe", {"-help", "qqq"});
  EXPECT_EQ(skipped.row(0), "tresc");
  EXPECT_EQ(skipped.row(24).find("poprzedni"), std::string::npos);
}

TEST(HelpPages, TwoDigitsPickTheNumberedItem) {
  struct Case {
    const char* keys;
    const char* out;
  } cases[] = {
      {"1 2", "result 0 picked [pierwsza]\n"},
      {"1 3", "result 0 picked [dwa slowa]\n"},
      {"N 0 7", "result 0 picked [wybrane]\n"},
      {"9 9 \\Esc", "result 0 picked []\n"},
  };
  for (const Case& c : cases) {
    qeltest::Sandbox box;
    box.write("qelv.hlp", kHelp);
    auto r = box.run("menprobe", {"-help", "abc"}, c.keys);
    EXPECT_EQ(r.exit_code, 0) << c.keys;
    EXPECT_EQ(r.out, c.out) << c.keys;
  }
}

// The program is copied into its own folder so that its directory can
// hold a help file; the root of the drive is another folder.
// A help file longer than a help file can use (a huge plain file, 64 MB
// of zeros) is indexed only to that length, and said as one with more
// pages than are taken; the program goes on.
TEST(HelpPages, AHugeHelpFileIsIndexedToItsLimit) {
  qeltest::Sandbox box;
  box.write("qelv.hlp", "");
  ASSERT_EQ(::truncate(box.path("qelv.hlp").c_str(), 64 << 20), 0);
  qeltest::RunOptions o;
  o.timeout_seconds = 60;
  auto r = box.run("menprobe", {"-help", "abc"}, "", o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.row(24).rfind("Za dużo stron helpa - nie wszystkie będą wczytane", 0), 0u) << r.screen_text();
}

// A help file must be a plain file: a device (one that never ends), a pipe
// nobody writes or a folder in its place (the current directory's) is
// passed over at once, as a help file that is not there: the next place,
// the program's own folder, gives the help; never read nor waited for.
TEST(HelpPages, AHelpFileThatIsNoPlainFileIsPassedOverAtOnce) {
  for (const char* kind : {"device", "pipe", "folder"}) {
    SCOPED_TRACE(kind);
    qeltest::Sandbox box;
    box.mkdir("prog");
    box.mkdir("root");
    box.mkdir("root/work");
    const std::string exe = box.path("prog/menprobe");
    const std::string cmd = "cp '" + qeltest::program_path("menprobe") + "' '" + exe + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    box.write("prog/qelv.hlp", "$Habc1\nprogram\n");
    const std::string path = box.path("root/work/qelv.hlp");
    if (std::string(kind) == "device") {
      ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
    }
    if (std::string(kind) == "pipe") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    }
    if (std::string(kind) == "folder") box.mkdir("root/work/qelv.hlp");
    qeltest::RunOptions o;
    o.env.push_back({"QEL_DRIVES", "D=" + box.path("root")});
    o.timeout_seconds = 60;
    const std::string wrapper = box.path("run.sh");
    box.write("run.sh", "#!/bin/sh\ncd '" + box.path("root/work") + "' && exec '" + exe + "' -help abc\n");
    chmod(wrapper.c_str(), 0755);
    auto r = box.run(wrapper, {}, "", o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.row(0), "program") << r.screen_text();
  }
}

TEST(HelpPages, SystemHelpIsLookedForHereThenByTheProgramThenAtTheRoot) {
  struct Case {
    bool here, prog, root;
    const char* shown;
  } cases[] = {
      {true, true, true, "tutaj"},
      {false, true, true, "program"},
      {false, false, true, "korzen"},
  };
  for (const Case& c : cases) {
    qeltest::Sandbox box;
    box.mkdir("prog");
    box.mkdir("root");
    box.mkdir("root/work");
    std::string exe = box.path("prog/menprobe");
    std::string cmd = "cp '" + qeltest::program_path("menprobe") + "' '" + exe + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    if (c.here) box.write("root/work/qelv.hlp", "$Habc1\ntutaj\n");
    if (c.prog) box.write("prog/qelv.hlp", "$Habc1\nprogram\n");
    if (c.root) box.write("root/qelv.hlp", "$Habc1\nkorzen\n");
    qeltest::RunOptions o;
    o.env.push_back({"QEL_DRIVES", "D=" + box.path("root")});
    // Run inside root/work: the current directory.
    std::string wrapper = box.path("run.sh");
    box.write("run.sh", "#!/bin/sh\ncd '" + box.path("root/work") + "' && exec '" + exe + "' -help abc\n");
    chmod(wrapper.c_str(), 0755);
    auto r = box.run(wrapper, {}, "", o);
    EXPECT_EQ(r.row(0), c.shown) << r.exit_code << " " << r.err;
  }
  // None: the places are reported and the program ends with 2.
  qeltest::Sandbox box;
  const std::string alone = qeltest::programAlone(box, "menprobe");
  auto r = box.run(alone, {"bazospis"}, "\\Esc");
  EXPECT_EQ(r.exit_code, 2);
  auto shown = box.run(alone, {"bazospis"});
  EXPECT_EQ(shown.row(9), "Helpa szukano:");
  EXPECT_NE(shown.row(24).find("Nie można otworzyć helpa systemowego"), std::string::npos);
  EXPECT_EQ(shown.row(12), "     .\\qelv.hlp");
}

}  // namespace

}  // namespace help_e2e_test
