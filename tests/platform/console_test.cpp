// The headless console in-process: cells, the last cell, wrapping, the
// virtual clock and the two kinds of key poll.  Each case runs in a fresh
// process (death-test style) because the console is process-wide.
#include "platform/console.h"
#include "platform/stop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace console_test {

namespace {

// The scratch folder of the running test, shared with its death-test child
// (which runs the test again from its start, in the parent's environment).
constexpr const char* kScratchVar = "QEL_CONSOLE_TEST_DIR";

std::string temp_file(const std::string& content) {
  const char* dir = std::getenv(kScratchVar);
  std::string path = std::string(dir ? dir : "/tmp") + "/qelkeys-XXXXXX";
  std::vector<char> tmpl(path.begin(), path.end());
  tmpl.push_back('\0');
  int fd = mkstemp(tmpl.data());
  if (fd < 0) std::abort();
  if (!content.empty() && ::write(fd, content.data(), content.size()) < 0) std::abort();
  ::close(fd);
  return tmpl.data();
}

void headless(const std::string& keys) {
  setenv("QEL_CONSOLE", "headless", 1);
  setenv("QEL_KEYS", temp_file(keys).c_str(), 1);
  setenv("QEL_SCREEN", temp_file("").c_str(), 1);
  unsetenv("QEL_CLOCK");
}

#define CHECK_OR_EXIT(cond, code) \
  do {                            \
    if (!(cond)) std::_Exit(code); \
  } while (0)

void DrawAroundTheLastCell() {
  headless("");
  plat::textattr(0x07);
  plat::clrscr();
  plat::textattr(0x1E);
  plat::gotoxy(79, 25);
  plat::putch('A');
  plat::putch('B');  // the last cell: not drawn
  plat::putch('C');  // nowhere to go: not drawn, no scroll
  CHECK_OR_EXIT(plat::cell_char(24, 78) == 'A', 1);
  CHECK_OR_EXIT(plat::cell_attr(24, 78) == 0x1E, 2);
  CHECK_OR_EXIT(plat::cell_char(24, 79) == ' ', 3);
  CHECK_OR_EXIT(plat::cell_char(0, 0) == ' ', 4);
  // Past column 80 the cursor goes to the next row.
  plat::gotoxy(80, 3);
  plat::putch('x');
  plat::putch('y');
  CHECK_OR_EXIT(plat::cell_char(2, 79) == 'x' && plat::cell_char(3, 0) == 'y', 5);
  CHECK_OR_EXIT(plat::wherex() == 2 && plat::wherey() == 4, 6);
  std::_Exit(0);
}

void PollWithTypeAhead() {
  headless("a \\<ahead> \\F0 \\</ahead> b");
  CHECK_OR_EXIT(!plat::kbhit(), 1);       // 'a' is the script's, not type-ahead
  CHECK_OR_EXIT(plat::getch() == 'a', 2);
  CHECK_OR_EXIT(plat::kbhit(), 3);        // F10 was typed ahead
  CHECK_OR_EXIT(plat::getch() == 0, 4);
  CHECK_OR_EXIT(plat::kbhit(), 5);        // the second byte is waiting
  CHECK_OR_EXIT(plat::getch() == 68, 6);
  CHECK_OR_EXIT(!plat::kbhit(), 7);
  CHECK_OR_EXIT(plat::getch() == 'b', 8);
  std::_Exit(0);
}

void ReadPastTheLastKey() {
  headless("q");
  plat::getch();
  plat::getch();
  std::_Exit(0);
}

void LetTheClockRun() {
  headless("xy");
  setenv("QEL_CLOCK", "2025-12-31 23:59:58", 1);
  std::tm t = plat::local_time();
  CHECK_OR_EXIT(t.tm_year == 125 && t.tm_mon == 11 && t.tm_mday == 31 && t.tm_sec == 58, 1);
  plat::getch();
  plat::getch();
  t = plat::local_time();
  CHECK_OR_EXIT(t.tm_year == 126 && t.tm_mon == 0 && t.tm_mday == 1 && t.tm_sec == 0, 2);
  // A wait of ten seconds made of polls ends: each unanswered poll takes time.
  std::tm start = plat::local_time();
  int polls = 0;
  for (;;) {
    std::tm now = plat::local_time();
    if ((now.tm_min * 60 + now.tm_sec) - (start.tm_min * 60 + start.tm_sec) >= 10) break;
    CHECK_OR_EXIT(!plat::kbhit(), 4);
    CHECK_OR_EXIT(++polls < 100000, 5);
  }
  t = plat::local_time();
  plat::sleep_ms(60000);
  std::tm later = plat::local_time();
  CHECK_OR_EXIT(later.tm_min == t.tm_min + 1 && later.tm_sec == t.tm_sec, 3);
  std::_Exit(0);
}

void DumpASmallScreen() {
  headless("");
  std::string dump_path = getenv("QEL_SCREEN");
  plat::set_screen_codepage(0);  // Mazovia
  plat::textattr(0x0F);
  plat::clrscr();
  plat::textattr(0x71);
  plat::gotoxy(1, 1);
  plat::putch(201);
  plat::putch(134);  // a-ogonek in Mazovia
  plat::gotoxy(10, 5);
  plat::setcursorsize(99);
  plat::console_end();
  std::ifstream in(dump_path);
  std::string row0, line;
  std::getline(in, row0);
  CHECK_OR_EXIT(row0 == "╔ą" + std::string(78, ' '), 1);
  for (int i = 0; i < 24; ++i) std::getline(in, line);
  std::getline(in, line);
  CHECK_OR_EXIT(line == "attributes:", 2);
  std::getline(in, line);
  CHECK_OR_EXIT(line.substr(0, 6) == "71710F", 3);
  for (int i = 0; i < 24; ++i) std::getline(in, line);
  std::getline(in, line);
  CHECK_OR_EXIT(line == "cursor: 4 9 99", 4);
  std::_Exit(0);
}

void WaitIdleForAKey() {
  headless("a b");
  // A short timed wait sees nothing: the key stays for the reader.
  for (int i = 0; i < 200; ++i) {  // 10 seconds
    CHECK_OR_EXIT(!plat::kbhit(), 1);
    plat::sleep_ms(50);
  }
  CHECK_OR_EXIT(plat::getch() == 'a', 2);
  // Waiting idle until a key comes: the next key arrives after a while.
  int polls = 0;
  while (!plat::kbhit()) {
    plat::sleep_ms(200);
    CHECK_OR_EXIT(++polls < 10000, 3);
  }
  CHECK_OR_EXIT(plat::getch() == 'b', 4);
  // No keys left: the idle wait ends the program.
  for (;;) {
    plat::kbhit();
    plat::sleep_ms(200);
  }
}

// The stop handlers of the cases below: they end the process with a code
// that tells what they saw.
void EndWhereStopped(int reason) {
  // While the handler runs no key is waiting and a read answers Esc.
  CHECK_OR_EXIT(plat::stopping(), 10);
  CHECK_OR_EXIT(!plat::kbhit(), 11);
  CHECK_OR_EXIT(plat::getch() == 27, 12);
  std::_Exit(reason == SIGTERM ? 40 : reason == SIGHUP ? 42 : reason == plat::kStopKeysEnded ? 41 : 13);
}

// A signal only marks the stop: the work goes on to the next key read or
// poll, which ends the program through the handler.
void SignalEndsAtTheNextRead(bool poll) {
  headless("a b c");
  plat::install_stop_signals();
  plat::set_stop_handler(EndWhereStopped);
  CHECK_OR_EXIT(plat::getch() == 'a', 1);
  raise(SIGTERM);
  CHECK_OR_EXIT(plat::stop_requested() == SIGTERM, 2);
  if (poll) plat::kbhit();
  else plat::getch();
  std::_Exit(4);
}

// A save holds the stop back: its reads get Esc, its polls nothing; the
// first read after it stops.
void SaveHoldsTheStopBack() {
  headless("a b c");
  plat::install_stop_signals();
  plat::set_stop_handler(EndWhereStopped);
  plat::hold_stop(true);
  raise(SIGHUP);
  CHECK_OR_EXIT(!plat::kbhit(), 1);
  CHECK_OR_EXIT(plat::getch() == 27, 2);
  plat::hold_stop(false);
  plat::getch();
  std::_Exit(4);
}

// Keys used up: the handler ends the program, not a bare exit.
void KeysEndedGoThroughTheHandler() {
  headless("a");
  plat::set_stop_handler(EndWhereStopped);
  CHECK_OR_EXIT(plat::getch() == 'a', 1);
  plat::getch();
  std::_Exit(4);
}

// A pause writes the screen dump and waits for the signal.
void PauseWaitsForASignal() {
  headless("a \\<pause> b");
  plat::install_stop_signals();
  plat::set_stop_handler(EndWhereStopped);
  CHECK_OR_EXIT(plat::getch() == 'a', 1);
  const std::string screen = std::getenv("QEL_SCREEN");
  std::remove(screen.c_str());
  std::thread([screen] {
    for (int i = 0; i < 5000 && access(screen.c_str(), F_OK) != 0; ++i) usleep(1000);
    kill(getpid(), SIGTERM);
  }).detach();
  plat::getch();
  std::_Exit(4);
}

// Each test's key and screen files go in a folder of its own, made by the
// test and removed at its end: the child that runs the test ends without
// exit handlers and could not remove them itself.
class HeadlessConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (std::getenv(kScratchVar)) return;  // the child: the parent's folder
    char dir[] = "/tmp/qelkeys-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    scratch_ = dir;
    setenv(kScratchVar, dir, 1);
  }
  void TearDown() override {
    if (scratch_.empty()) return;
    unsetenv(kScratchVar);
    std::error_code gone;
    std::filesystem::remove_all(scratch_, gone);
  }
  std::string scratch_;
};

TEST_F(HeadlessConsole, LastCellIsNeverDrawnAndNothingScrolls) {
  EXPECT_EXIT(DrawAroundTheLastCell(), ::testing::ExitedWithCode(0), "");
}

TEST_F(HeadlessConsole, PollSeesOnlyTypeAheadKeys) {
  EXPECT_EXIT(PollWithTypeAhead(), ::testing::ExitedWithCode(0), "");
}

TEST_F(HeadlessConsole, ExhaustedKeysEndTheProgramWithItsOwnCode) {
  EXPECT_EXIT(ReadPastTheLastKey(), ::testing::ExitedWithCode(plat::kExitKeysExhausted), "");
}

TEST_F(HeadlessConsole, VirtualClockMovesWithKeysPollsAndSleeps) {
  EXPECT_EXIT(LetTheClockRun(), ::testing::ExitedWithCode(0), "");
}

TEST_F(HeadlessConsole, DumpShowsGlyphsAttributesAndCursor) {
  EXPECT_EXIT(DumpASmallScreen(), ::testing::ExitedWithCode(0), "");
}

TEST_F(HeadlessConsole, IdleWaitSeesTheNextKeyAfterAWhile) {
  EXPECT_EXIT(WaitIdleForAKey(), ::testing::ExitedWithCode(plat::kExitKeysExhausted), "");
}

TEST_F(HeadlessConsole, ASignalEndsTheProgramAtItsNextKeyReadOrPoll) {
  EXPECT_EXIT(SignalEndsAtTheNextRead(false), ::testing::ExitedWithCode(40), "");
  EXPECT_EXIT(SignalEndsAtTheNextRead(true), ::testing::ExitedWithCode(40), "");
}

TEST_F(HeadlessConsole, ASaveUnderWayHoldsTheStopBack) {
  EXPECT_EXIT(SaveHoldsTheStopBack(), ::testing::ExitedWithCode(42), "");
}

TEST_F(HeadlessConsole, UsedUpKeysEndThroughTheStopHandler) {
  EXPECT_EXIT(KeysEndedGoThroughTheHandler(), ::testing::ExitedWithCode(41), "");
}

TEST_F(HeadlessConsole, APauseWaitsForTheSignalThatStops) {
  EXPECT_EXIT(PauseWaitsForASignal(), ::testing::ExitedWithCode(40), "");
}

}  // namespace

}  // namespace console_test
