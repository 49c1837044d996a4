// Numbers typed or read from outside inputs, through the one bounded
// reader (platform/number.h): the ends of each field's range, one past
// them, 10 and 20 digits, negative values, signs and blanks.  A number in
// its range is taken; any other is refused as the field's reader says it,
// never wrapped, never cut to the bound, never taken for a smaller one
// (the sanitizer build tells an overflow).  The unit table of the reader
// itself is tests/platform/number_test.cpp; QELD's parameter fields are
// its own table (QeldParameters); the typed answers of the core
// (LICZodp) are TypedNumber of tests/console.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace numbers_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

// The largest document number: the most blocks a block file may hold.
constexpr int64_t kLast = 0x7FFF0000;

struct Case {
  const char* what;
  std::string value;
  bool taken;
};

// The ends, one past, 10 and 20 digits, signs and blanks, of a document
// number from 1 (0 there answers "none") to the largest.
std::vector<Case> documentNumbers() {
  return {
      {"the lowest", "1", true},
      {"the largest", std::to_string(kLast), true},
      {"one past the largest", std::to_string(kLast + 1), false},
      {"the largest signed 32-bit value", "2147483647", false},
      {"10 digits", "9999999999", false},
      {"20 digits", "99999999999999999999", false},
      {"2^32 + 5 (5 in 32 bits)", "4294967301", false},
      {"negative", "-5", false},
      {"a plus sign", "+5", false},
      {"a blank before", " 5", false},
      {"leading zeros", "0000000005", true},
  };
}

// HUV's filling asks the first document to fill from (in the filling
// shared with NUX): a number no document can have is refused with 0935
// "Niepoprawny numer" and asked again; a number in the range starts the
// filling (the largest: past every document, nothing to fill).  Typed
// one character a key, at most the ten the prompt takes.
TEST(HuvStartNumber, TakenInTheRangeRefusedOtherwise) {
  for (const Case& c : documentNumbers()) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
    std::string keys;
    for (char ch : c.value.substr(0, 10)) keys += ch == ' ' ? std::string("\\SPAC ") : std::string(1, ch) + " ";
    const RunResult r = box.run("HUV", {"bazospis"}, "\\ENTE \\F7 T T T T T T R " + keys + "\\ENTE ");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    // The line editor passes over a blank typed first: " 5" is 5.
    const bool taken = c.taken || c.value == " 5";
    EXPECT_EQ(r.screen_contains("Niepoprawny numer"), !taken) << r.screen_text();
    if (taken) {
      EXPECT_TRUE(r.screen_contains("Ostatni opracowany dokument")) << r.screen_text();
    }
    EXPECT_TRUE(qeltest::closedNoJournal(box, {"KATALOG.BAZ", "KATALOG.IND", "KATALOG.ORG"}, r.screen_text()));
  }
}

// The resume (Ctrl+F7) reads where the last filling of the database
// stopped from the session log's "Ostatni opracowany dokument" line: a
// number no document can have names no point (none shown), never a
// wrapped one.
TEST(HuvLoggedResumePoint, TakenInTheRangeNoPointOtherwise) {
  for (const Case& c : documentNumbers()) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
    box.write("qel.log", qelfix::mz("2026.03.02  09:00:11  Otwarcie logu (baza katalog)\r\n"
                                    "2026.03.02  09:00:11  Wypełnianie indeksów od dokumentu: 1\r\n"
                                    "2026.03.02  09:00:11  Ostatni opracowany dokument: " +
                                    c.value + "\r\n2026.03.02  09:00:11  Zamknięcie logu\r\n"));
    const RunResult r = box.run("HUV", {"bazospis"}, "\\ENTE \\FC7 T ");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    char shown[80];
    std::snprintf(shown, sizeof shown, "Ostatni opracowany dokument (wg qel.log):%8lld",
                  c.taken ? std::stoll(c.value) : 0LL);
    if (c.taken) {
      EXPECT_TRUE(r.screen_contains(shown)) << r.screen_text();
    } else {
      EXPECT_FALSE(r.screen_contains("Ostatni opracowany dokument (wg qel.log)")) << r.screen_text();
    }
    // The start number is asked all the same.
    EXPECT_TRUE(r.screen_contains("Podaj początkowy numer dokumentu dla tego indeksu")) << r.screen_text();
  }
}

}  // namespace

}  // namespace numbers_e2e_test
