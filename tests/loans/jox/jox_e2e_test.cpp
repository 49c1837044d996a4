// JOX end to end: its start-up and exit codes.  Without arguments the
// title screen and the correct call; "?" ends at once, showing nothing;
// a missing help file ends with 2; with its help file it starts and ends
// in order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/harness.h"

namespace jox_e2e_test {

namespace {

using qeltest::Sandbox;

const char* const kHelp = "$Hjox\r\nHELP operatora\r\n";

TEST(JoxStart, WithoutArgumentsShowsTheTitleAndTheCall) {
  Sandbox box;
  const auto r = box.run("JOX", {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.row(1).substr(26), " PROGRAM OBSŁUGI WYPOŻYCZEŃ");
  EXPECT_EQ(r.row(0).substr(18, 12), "System J O X");
  EXPECT_EQ(r.attr(0, 25), 0x0A) << "the program's word in the intense colour";
  EXPECT_EQ(r.attr(1, 26), 0x71) << "the title in the reverse colour";
  EXPECT_EQ(r.row(3), "Poprawne wywolanie programu: JOX bazospis");
}

TEST(JoxStart, QuestionMarkEndsAtOnceShowingNothing) {
  for (const char* arg : {"?", "/?", "-?", "?x"}) {
    SCOPED_TRACE(arg);
    Sandbox box;
    box.write("joxv.hlp", kHelp);
    const auto r = box.run("JOX", {arg});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.screen_text().find_first_not_of(" \n"), std::string::npos) << r.screen_text();
  }
}

TEST(JoxStart, MissingHelpFileEndsWithTwo) {
  Sandbox box;
  box.write("bazospis", "SYS\n");
  // Without keys the run stops at the message's wait, with it on screen.
  const auto shown = box.run("JOX", {"bazospis"});
  EXPECT_EQ(shown.row(24).find("Nie można otworzyć zbioru \"joxv.hlp\" "), 0u) << shown.row(24);
  EXPECT_NE(shown.row(24).find("naciśnij \"Esc\""), std::string::npos) << shown.row(24);
  const auto r = box.run("JOX", {"bazospis"}, "\\ESC");
  EXPECT_EQ(r.exit_code, 2);
}

TEST(JoxStart, QelHelpIsNotTheDesksHelp) {
  Sandbox box;
  box.write("bazospis", "SYS\n");
  box.write("qelv.hlp", "$Hqel1\r\nHELP operatora\r\n");
  const auto r = box.run("JOX", {"bazospis"}, "\\ESC");
  EXPECT_EQ(r.exit_code, 2);
}

TEST(JoxStart, WithItsHelpFileStartsAndEndsInOrder) {
  Sandbox box;
  box.write("bazospis", "SYS\n");
  box.write("joxv.hlp", kHelp);
  // A list without entries: message 0345, then the end.
  const auto shown = box.run("JOX", {"bazospis"});
  EXPECT_EQ(shown.row(24).find("Niepoprawny zbiór"), 0u) << shown.row(24);
  const auto r = box.run("JOX", {"bazospis"}, "\\ESC");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(box.files(), (std::vector<std::string>{"bazospis", "joxv.hlp"})) << "nothing left behind";
}

// Each loans program started by a relative path through a link to its
// folder finds its help file and its database list beside itself (its own
// file), not in a folder named after the link at the root.
TEST(JoxStart, TheProgramsFolderIsFoundWhenStartedByARelativePath) {
  namespace fs = std::filesystem;
  for (const char* program : {"JOX", "JOXADM", "LAX"}) {
    SCOPED_TRACE(program);
    Sandbox box;
    box.mkdir("prog");
    fs::copy_file(qeltest::program_path(program), box.path(std::string("prog/") + program));
    box.write("prog/joxv.hlp", kHelp);
    box.write("prog/laxv.hlp", "$Hlax\r\nHELP\r\n");
    box.write("prog/bazospis", "SYS\n");
    ASSERT_EQ(symlink("prog", box.path("p").c_str()), 0);
    const auto r = box.run("/bin/sh", {"-c", "exec \"$0\" bazospis", std::string("p/") + program});
    // The list has no entry: message 0345, so both files were read.
    EXPECT_EQ(r.row(24).find("Niepoprawny zbiór"), 0u) << r.screen_text();
  }
}

}  // namespace

}  // namespace jox_e2e_test
