/*
 * Builds the loans data the administrator's tests start from and edits the dump text they expect.
 * SetUp runs a loans script into a fresh file and fills two in-memory tables, which bazy() serves
 * to the checking code as its databases. A test damages the file or the tables, runs the check,
 * then compares the file's dump with kDump, cut or altered by without() and with().
 */
#include "admtest.h"

#include <cstring>

#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "storage/btree.h"

namespace admtest {

// The two numbers after the names are the book's document, then the reader's: B3 is 7 and C4 is 8.
const char* const kSection =
    "lend B1 C1 5 5 11752 30\n"
    "lend B2 C2 6 6 11600 14\n"
    "lend B3 C4 7 8 11750 30\n"
    "lend B5 C3 9 7 11000 30000\n"
    "reserve B2 C1 6 5 240304 101500\n"
    "reserve B2 C4 6 8 240305 090000\n"
    "lend B4 C1 8 5 11740 30\n"
    "return B4 C1 8\n"
    "visit C4\n";

#define BLK(day, period) " mark=W day=" #day " period=" #period " reminders=0 latest=0 before=0 third=0 comment=\"\"\n"
// An lw entry carries the reader's document as ref and a pw entry the book's, so the loan of B3 to
// C4 has ref 8 in lw and 7 in pw. B4, already returned, is left only in st.
const char* const kDump =
    "lw key=32 data=79 dups=N keys=4\n"
    "  book=\"B1\" ref=5 reader=\"C1\"" BLK(11752, 30)
    "  book=\"B2\" ref=6 reader=\"C2\"" BLK(11600, 14)
    "  book=\"B3\" ref=8 reader=\"C4\"" BLK(11750, 30)
    "  book=\"B5\" ref=7 reader=\"C3\"" BLK(11000, 30000)
    "pw key=64 data=47 dups=N keys=4\n"
    "  reader=\"C1\" book=\"B1\" ref=5" BLK(11752, 30)
    "  reader=\"C2\" book=\"B2\" ref=6" BLK(11600, 14)
    "  reader=\"C3\" book=\"B5\" ref=9" BLK(11000, 30000)
    "  reader=\"C4\" book=\"B3\" ref=7" BLK(11750, 30)
    "lr key=44 data=64 dups=N keys=2\n"
    "  book=\"B2\" date=240304 time=101500 ref=5 reader=\"C1\" comment=\"\"\n"
    "  book=\"B2\" date=240305 time=090000 ref=8 reader=\"C4\" comment=\"\"\n"
    "pr key=64 data=44 dups=N keys=2\n"
    "  reader=\"C1\" book=\"B2\" ref=6 date=240304 time=101500 comment=\"\"\n"
    "  reader=\"C4\" book=\"B2\" ref=6 date=240305 time=090000 comment=\"\"\n"
    "st key=77 data=0 dups=N keys=5\n"
    "  loan=220212 return=000000 book=\"B5\" reader=\"C3\" seq=0 ref=9\n"
    "  loan=231005 return=000000 book=\"B2\" reader=\"C2\" seq=0 ref=6\n"
    "  loan=240222 return=240305 book=\"B4\" reader=\"C1\" seq=1 ref=8\n"
    "  loan=240303 return=000000 book=\"B3\" reader=\"C4\" seq=0 ref=7\n"
    "  loan=240305 return=000000 book=\"B1\" reader=\"C1\" seq=0 ref=5\n"
    "so key=38 data=0 dups=N keys=4\n"
    "  date=240305 reader=\"C1\" ref=1\n"
    "  date=240305 reader=\"C2\" ref=1\n"
    "  date=240305 reader=\"C3\" ref=1\n"
    "  date=240305 reader=\"C4\" ref=1\n";
#undef BLK

// Assigning both tables anew lets a test that erased entries call SetUp again within its own body.
void AdmTest::SetUp() {
  LoansTest::SetUp();
  books = {{"B1", 5}, {"B2", 6}, {"B3", 7}, {"B4", 8}, {"B5", 9}};
  readers = {{"C1", 5}, {"C2", 6}, {"C3", 7}, {"C4", 8}};
  ASSERT_EQ(section(kSection), "");
}

// The callbacks read the fixture's tables when called, so a later change to books or readers is
// seen, and they must not outlive the fixture.
loans::AdmBazy AdmTest::bazy() {
  loans::AdmBazy b;
  b.szukaj = [this](int db, const uint8_t* id) -> int32_t {
    for (const auto& [text, nr] : db == 0 ? books : readers)
      if (std::memcmp(loanstest::ident(text).data(), id, 32) == 0) return nr;
    // 0 means not found, so no document may be numbered 0.
    return 0;
  };
  b.czytaj = [this](int db, int32_t nr) {
    for (const auto& [text, n] : db == 0 ? books : readers)
      if (n == nr) return true;
    return false;
  };
  return b;
}

void AdmTest::drop(const char* sym, const std::string& key, int32_t ref) {
  ASSERT_EQ(loans::OTWbazRw('w'), 0);
  // EXPECT, not ASSERT: after a failed delete the file must still be reopened for reading.
  EXPECT_EQ(DELKEY(loans::FDjox, sym, key.data(), ref), 0) << sym;
  ASSERT_EQ(loans::OTWbazRw('r'), 0);
}

}  // namespace admtest

namespace admtest {

std::string without(const std::string& dump, const std::vector<std::string>& texts) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < dump.size()) {
    size_t end = dump.find('\n', start);
    if (end == std::string::npos) end = dump.size();
    lines.push_back(dump.substr(start, end - start));
    start = end + 1;
  }
  std::string out;
  std::string head;
  std::vector<std::string> kept;
  auto flush = [&] {
    if (head.empty()) return;
    // The count is rewritten from the lines kept: dropping B5 from lw turns keys=4 into keys=3.
    out += head.substr(0, head.find("keys=") + 5) + std::to_string(kept.size()) + "\n";
    for (const std::string& k : kept) out += k + "\n";
  };
  for (const std::string& l : lines) {
    if (l.rfind("  ", 0) != 0) {
      flush();
      head = l;
      kept.clear();
      continue;
    }
    bool drop = false;
    for (const std::string& t : texts) drop = drop || l.find(t) != std::string::npos;
    if (!drop) kept.push_back(l);
  }
  // The last index has no head after it to trigger its output.
  flush();
  return out;
}

// Only the first occurrence is replaced; a missing text fails the test and returns the dump
// unchanged.
std::string with(std::string dump, const std::string& from, const std::string& to) {
  const size_t at = dump.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) dump.replace(at, from.size(), to);
  return dump;
}

// The moves are captured by value, so the result may outlive the argument.
loans::AdmPoprzedni relabelled(std::vector<std::pair<std::string, std::string>> moves) {
  return [moves](int32_t, const uint8_t* old, uint8_t* now, loans::AdmTeksty* teksty) {
    for (const auto& [from, to] : moves)
      if (std::memcmp(loanstest::ident(from).data(), old, 32) == 0) {
        std::memcpy(now, loanstest::ident(to).data(), 32);
        if (teksty) *teksty = {from, to};
        return true;
      }
    return false;
  };
}

}  // namespace admtest
