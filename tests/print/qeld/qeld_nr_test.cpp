// QELD in process: the reader of the number file (selection mode 3) and the
// notice of a system service the program does not have.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/mazovia.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/stop.h"
#include "print/qeld/BLADFA.h"
#include "print/qeld/DMnrpl.h"
#include "support/harness.h"
#include "support/inproc.h"

namespace qeld_nr_test {

namespace {

// The results of reading the whole text as a number file: each number
// read, "!" for a refused one (the reading stops there), "." at the end.
std::string readAll(const std::string& text) {
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  std::string out;
  for (;;) {
    int32_t n = -7;
    const int r = WCZYTnrP(f, &n);
    if (r == kNrCzyt) {
      out += std::to_string(n) + " ";
      continue;
    }
    if (r == kNrOdmowa) {
      EXPECT_EQ(n, -7);  // a refused number is not stored
    }
    out += r == kNrOdmowa ? "!" : ".";
    break;
  }
  std::fclose(f);
  return out;
}

// Document numbers are record numbers of a block file: 1 to 0x7FFF0000
// (2147418112), the most blocks a block file may hold.
TEST(QeldNumberFile, NumbersOutsideTheDocumentNumbersAreRefused) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"0", "!"},
      {"1", "1 ."},
      {"2147418112", "2147418112 ."},             // the largest document number
      {"2147418113", "!"},                        // one above it
      {"2147483647", "!"},                        // 2^31 - 1
      {"2147483648", "!"},                        // 2^31: negative in 32 bits
      {"4294967301", "!"},                        // 2^32 + 5: document 5 in 32 bits
      {"9999999999", "!"},                        // ten digits
      {"99999999999999999999", "!"},              // twenty digits
      {"0000000005", "5 ."},                      // leading zeros count for nothing
      {"00000000000000000012", "12 ."},
      {"12, 7;30", "12 7 30 ."},                  // anything but a digit separates
      {"KAT?\r\n5, 6, 4294967301, 7", "5 6 !"},  // the reading stops at the refused one
      {"", "."},
      {"bez cyfr", "."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(readAll(k.text), k.expected);
  }
}

// A huge number file is read with no key asked for: a stop asked meanwhile
// (SIGTERM) ends the program with 143 at the next refill of the stream, as
// QELD opens the file (an outside input, plat::fopen_input), not after the
// whole file.  A file of 1 MB shows it (zeros, no digit in them; one run
// of digits as long).
TEST(QeldNumberFile, AStopIsTakenWhileAHugeFileIsRead) {
  for (const char digit : {'\0', '7'}) {
    SCOPED_TRACE(digit == 0 ? "zeros" : "digits");
    qeltest::Sandbox box;
    box.write("NUMERY.ZAZ", digit != 0 ? std::string(1 << 20, digit) : std::string());
    if (digit == 0) ASSERT_EQ(::truncate(box.path("NUMERY.ZAZ").c_str(), 1 << 20), 0);
    const std::string path = box.path("NUMERY.ZAZ");
    EXPECT_EXIT(
        {
          plat::install_stop_signals();
          std::FILE* f = plat::fopen_input(path, 16 << 20);
          if (f == nullptr) std::_Exit(3);
          plat::request_stop(SIGTERM);
          int32_t n = 0;
          WCZYTnrP(f, &n);
          // Read to the end: the stop was not taken.
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
  }
}

// Row r of the screen, trailing blanks removed.
std::string screenRow(int r) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += static_cast<char>(plat::cell_char(r, c));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(QeldErrors, BladinfNamesTheMissingServiceWaitsForAKeyAndGoesOn) {
  plat::set_closed_input_key(27);
  qeltest::feed_keys("x");
  EXPECT_EQ(BLADINF("_dos_getdrive"), 0);
  EXPECT_TRUE(qeltest::script_used());  // the key was waited for
  qeltest::drop_script();
  // The text on a line of its own, then the notice on the next (its
  // letters past the ASCII ones in the screen's code page).
  const std::string notice = "Wystapilo odwolanie do: _dos_getdrive, naci";
  int row = -1;
  for (int r = 0; r < 24; ++r)
    if (screenRow(r).compare(0, notice.size(), notice) == 0) row = r;
  ASSERT_GT(row, 0);
  EXPECT_EQ(screenRow(row - 1), "_dos_getdrive");
  EXPECT_EQ(screenRow(row).substr(notice.size() + 1), "nij esc");
}

}  // namespace

}  // namespace qeld_nr_test
