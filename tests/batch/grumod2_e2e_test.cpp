// Text modification end to end (lisprobe on the headless console): the
// replacement-list file's errors as the screen shows them, naming the pair
// by its number among the pairs, and the confirmation of a change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/console.h"
#include "support/harness.h"

namespace grumod2_e2e_test {

namespace {

constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

// Text modification of 245 a through the replacement list "zam.txt".
const char* kListKeys = "T 245 \\ENTE a \\ENTE \\ENTE T L zam.txt \\ENTE";

TEST(ReplacementList, ErrorsNameThePair) {
  struct Case {
    std::string file, message;
  } cases[] = {
      {"; zamiany\n/a/b/\n\n/c/d/ /kot//\n", "Błąd w wierszu    3 (liczone tylko wiersze z zamianami)"},
      {"/a/b/\r/kot/pies\r/c/d/\n", "Błąd w wierszu    2 (liczone tylko wiersze z zamianami)"},
      {"/a/b/ /" + std::string(61, 'x') + "/y/", "Za długi wiersz    2 (liczone tylko wiersze z zamianami)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    qeltest::Sandbox box;
    box.write("zam.txt", c.file);
    auto r = box.run("lisprobe", {"run", "2"}, kListKeys);
    ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
    EXPECT_EQ(r.row(24).rfind(c.message, 0), 0u) << r.row(24);
    // After Esc the operation does not start.
    qeltest::Sandbox again;
    again.write("zam.txt", c.file);
    r = again.run("lisprobe", {"run", "2"}, std::string(kListKeys) + " \\ESC");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "rc -1 1 2 3 4 5 6\n");
    EXPECT_EQ(again.read("kat.log"), "");
  }
}

// A replacement-list file that never ends (/dev/zero in its place) is
// refused at once as no plain file, naming it, and the name asked again
// (it was read without end); a plain file past the limit a list can reach
// (256 KB and one byte, a sparse file) is refused as a list too long, and
// after Esc the operation does not start.
TEST(ReplacementList, AnEndlessFileIsRefusedAListPastItsBoundTooLong) {
  qeltest::RunOptions o;
  o.timeout_seconds = 30;
  qeltest::Sandbox box;
  ASSERT_EQ(::symlink("/dev/zero", box.path("zam.txt").c_str()), 0);
  auto r = box.run("lisprobe", {"run", "2"}, kListKeys, o);
  EXPECT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  EXPECT_EQ(r.message_row().rfind("To nie jest zwykły zbiór (potok, urządzenie lub katalog): zam.txt", 0), 0u)
      << r.screen_text();
  qeltest::Sandbox again;
  again.write("zam.txt", "");
  ASSERT_EQ(::truncate(again.path("zam.txt").c_str(), 256 * 1024 + 1), 0);
  r = again.run("lisprobe", {"run", "2"}, kListKeys, o);
  EXPECT_EQ(r.row(24).rfind("Za długa lista zamian", 0), 0u) << r.row(24);
  qeltest::Sandbox third;
  third.write("zam.txt", "");
  ASSERT_EQ(::truncate(third.path("zam.txt").c_str(), 256 * 1024 + 1), 0);
  r = third.run("lisprobe", {"run", "2"}, std::string(kListKeys) + " \\ESC", o);
  EXPECT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "rc -1 1 2 3 4 5 6\n");
}

// A change to confirm: the document shown, the question, the keys, and the
// text round the place with the place lit.
TEST(TextModification, ConfirmationShowsThePlace) {
  qeltest::Sandbox box;
  auto r = box.run("lisprobe", {"run", "2"}, "T 245 \\ENTE a \\ENTE \\ENTE T K P rwszy \\ENTE X \\ENTE");
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  // Inside the frame of rows 15 to 20 (its left border a 3-byte character).
  const std::string border = "║";
  EXPECT_EQ(r.row(16), border + std::string(20, ' ') + "Czy modyfikować poniższy tekst [T/N/Q/X]?" +
                           std::string(17, ' ') + border);
  EXPECT_EQ(r.row(19), border + "  T - tak,    N - nie,    Q - kończ mod. dokumentu,    X - kończ mod. grupową " +
                           border);
  EXPECT_EQ(r.row(17), border + std::string(9, ' ') + "...Pierwszy" + std::string(58, ' ') + border);
  EXPECT_EQ(r.attr(17, 13 + 3), 0x0A);  // the "r" where the text found begins
  EXPECT_NE(r.attr(17, 13 + 2), 0x0A);
  // X: this document and the run end; nothing was changed.
  qeltest::Sandbox again;
  r = again.run("lisprobe", {"run", "2"}, "T 245 \\ENTE a \\ENTE \\ENTE T K P rwszy \\ENTE X \\ENTE X");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "rc 0 1 2 3 4 5 6\n");
}

}  // namespace

namespace {

// The confirmation box names the operation in the screen's code page.
TEST(BatchRun, ConfirmationNamesTheOperation) {
  struct Case {
    const char* code;
    std::string question;
  } cases[] = {
      {"9", "   CZY NA PEWNO CHCESZ NUMEROWAĆ"},
      {"29", "   CZY NA PEWNO CHCESZ NUMEROWAĆ"},
      {"10", "    CZY NA PEWNO CHCESZ TESTOWAĆ"},
      {"2", "  CZY NA PEWNO CHCESZ ZMODYFIKOWAĆ"},
      {"8", "CZY NA PEWNO CHCESZ DODAĆ PODPOLE DO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    qeltest::Sandbox box;
    auto r = box.run("lisprobe", {"run", c.code});
    ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
    EXPECT_EQ(r.row(8).substr(22), c.question);
  }
}

}  // namespace

}  // namespace grumod2_e2e_test
