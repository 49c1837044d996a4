/*
 * Gives each loans test a new kat.jox in its own scratch directory and fills the process-wide
 * images and document numbers that the store operations read. The fill functions only set those
 * globals, or read the loan's block into them for a return; nothing is stored until the caller
 * runs the matching operation. The fixture's methods pass on to these free functions, while
 * writeSection does both halves for each statement. Since all fills share the same globals, an
 * operation must follow its own fill before another one overwrites them.
 */
#include "loanstest.h"

#include <sys/stat.h>

#include <cstring>
#include <sstream>

#include "joxdump.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "support/headless.h"

namespace {

// The headless console with its fixed clock; every message waits for one of
// the Esc keys.
const bool kHeadless = (qeltest::start_headless_console(5000), true);

}  // namespace

namespace loanstest {

// KLUbud is given no length, so the 0xFD byte is appended here to end the text. The result is
// built with an explicit length of 32, which keeps any zero bytes in the key.
std::string ident(const std::string& text, int side) {
  std::string t = text + '\xFD';
  uint8_t key[32];
  loans::KLUbud(reinterpret_cast<const uint8_t*>(t.data()), key, side);
  return std::string(reinterpret_cast<const char*>(key), 32);
}

// Each resize pads a short identifier and cuts a long one, so the columns stay fixed: the book
// starts at 0, the reader at 22, the date at 44 and the word at 56.
std::string logLine(const std::string& book, const std::string& reader, const char* word) {
  std::string l = book;
  l.resize(20, ' ');
  l += "  " + reader;
  l.resize(42, ' ');
  l += "  2024.03.05  ";
  l += word;
  return l + "\n";
}

void LoansTest::SetUp() {
  // The directory must come first, because TMP, kat.jox and kat.log are all relative paths.
  dir_.emplace();
  // Saved before the lines below change any of them, so that TearDown can put back the earlier
  // values.
  saved_.emplace(NAZbaz, wskop3, loans::JOXopc, loans::nrdok, loans::BLAnr, loans::KLUkod,
                 loans::DLlogS, loans::DLlogI, loans::EKRllpp);
  ASSERT_EQ(mkdir("TMP", 0755), 0);
  std::strcpy(NAZbaz, "kat");
  wskop3 = 0x40;
  loans::JOXopc = {};
  loans::BLAnr = 0;
  loans::WYKON2b();
  loans::WYKON2c();
  // A new loans file: judged whole afresh (its identity may be an earlier
  // test's).
  loans::JOXspojnyZapomnij();
  ASSERT_EQ(MAKEX("kat.jox", loans::kJoxPage), 0);
  int32_t h = 0;
  ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
  // MAKEind takes no handle; the new file reaches it through FDjox, which is cleared again once
  // the handle is closed.
  loans::FDjox = h;
  ASSERT_EQ(loans::MAKEind(), 0);
  ASSERT_EQ(CLOSEX(h), 0);
  loans::FDjox = 0;
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
}

// Also runs when an assertion in SetUp failed. The file is closed and a lock still held is dealt
// with while the test's own globals and directory are in place.
void LoansTest::TearDown() {
  loans::ZAMjox();
  if (FDsem != -1) ::Sema(1);
  saved_.reset();
  dir_.reset();
}

void LoansTest::loan(const std::string& book, const std::string& reader, int32_t bookDoc, int32_t readerDoc,
                     int32_t day, int16_t period, const std::string& comment) {
  fillLoan(book, reader, bookDoc, readerDoc, day, period, comment);
}

void fillLoan(const std::string& book, const std::string& reader, int32_t bookDoc, int32_t readerDoc, int32_t day,
              int16_t period, const std::string& comment) {
  // Zeroed first, so that nothing from an earlier loan stays behind the new keys and block.
  std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
  std::memcpy(loans::PTRsygWL, ident(book).data(), 32);
  std::memcpy(loans::PTRideWL, ident(reader, 1).data(), 32);
  loans::LoanBlock b;
  // The whole text is copied, so the caller must keep it within the block's comment field.
  std::memcpy(b.comment, comment.data(), comment.size());
  b.day = day;
  b.period = period;
  loans::ustBlokWL(b);
  loans::nrdok[0] = bookDoc;
  loans::nrdok[1] = readerDoc;
}

void LoansTest::reservation(const std::string& book, const std::string& reader, int32_t bookDoc, int32_t readerDoc,
                            const std::string& date, const std::string& time, const std::string& comment) {
  fillReservation(book, reader, bookDoc, readerDoc, date, time, comment);
}

void fillReservation(const std::string& book, const std::string& reader, int32_t bookDoc, int32_t readerDoc,
                     const std::string& date, const std::string& time, const std::string& comment) {
  std::memset(loans::OPIindRL, 0, sizeof loans::OPIindRL);
  std::memcpy(loans::PTRsygRL, ident(book).data(), 32);
  // Exactly six bytes are taken from date and from time, as in "240305" and "090745"; shorter
  // strings must not be passed.
  std::memcpy(loans::PTRdreRL, date.data(), 6);
  std::memcpy(loans::PTRcreRL, time.data(), 6);
  std::memcpy(loans::PTRideRL, ident(reader, 1).data(), 32);
  std::memcpy(loans::PTRkomRL, comment.data(), comment.size());
  loans::nrdok[0] = bookDoc;
  loans::nrdok[1] = readerDoc;
}

// A failed ASSERT here leaves only this helper; the test body goes on unless it checks for the
// failure itself.
void LoansTest::returnOf(const std::string& book, const std::string& reader, int32_t bookDoc) {
  // The desk has read the pw entry: its block is in the image.
  ASSERT_EQ(fillReturn(book, reader, bookDoc), 0);
}

int fillReturn(const std::string& book, const std::string& reader, int32_t bookDoc) {
  std::memset(loans::OPIindWP, 0, sizeof loans::OPIindWP);
  std::memcpy(loans::PTRideWP, ident(reader, 1).data(), 32);
  std::memcpy(loans::PTRsygWP, ident(book).data(), 32);
  int32_t ref = 0;
  // The key must be in the image before this call. On failure nrdok keeps its old values, and on
  // success only the book's number is set.
  if (loans::INDget("pw", &ref, 'E') != 0) return -1;
  loans::nrdok[0] = bookDoc;
  return 0;
}

void LoansTest::cancelOf(const std::string& book, const std::string& reader) {
  std::memset(loans::OPIindRP, 0, sizeof loans::OPIindRP);
  std::memcpy(loans::PTRideRP, ident(reader, 1).data(), 32);
  std::memcpy(loans::PTRsygRP, ident(book).data(), 32);
}

std::string LoansTest::section(const std::string& text) { return writeSection(text); }

// Stops at the first failing statement; those before it stay written. Blank lines and lines
// starting with # are skipped.
std::string writeSection(const std::string& text) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string op, book, reader;
    w >> op;
    if (op.empty() || op[0] == '#') continue;
    // Stays -1 for an unknown word, so a misspelt statement is reported as a failed line.
    int rc = -1;
    if (op == "lend") {
      int32_t bd = 0, rd = 0, day = 0, period = 0;
      // "lend B1 R1 10 2 11752 30" gives nrdok 10 and 2, day 11752 and period 30. Numbers left off
      // the end stay 0 and are not reported here.
      w >> book >> reader >> bd >> rd >> day >> period;
      fillLoan(book, reader, bd, rd, day, static_cast<int16_t>(period), "");
      rc = loans::WPIindW();
    } else if (op == "reserve") {
      int32_t bd = 0, rd = 0;
      std::string date, time;
      w >> book >> reader >> bd >> rd >> date >> time;
      fillReservation(book, reader, bd, rd, date, time, "");
      rc = loans::WPIindR();
    } else if (op == "return") {
      int32_t bd = 0;
      w >> book >> reader >> bd;
      rc = fillReturn(book, reader, bd) == 0 ? loans::SKRindW() : -1;
    } else if (op == "visit") {
      w >> reader;
      // A visit names no book: only the reader is set in the lw image, and MOVstrWO runs before
      // the so entry is written.
      std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
      std::memcpy(loans::PTRideWL, ident(reader, 1).data(), 32);
      loans::MOVstrWO();
      rc = loans::WPIindSO();
    }
    if (rc != 0) return line;
  }
  return "";
}

std::string LoansTest::dump() const { return dumpJox("kat.jox"); }

std::string LoansTest::log() const {
  std::string s;
  plat::read_file("kat.log", s);
  return s;
}

bool LoansTest::lockLeft() const { return plat::exists("TMP/kat.tmp"); }

void LoansTest::expectIdle() const {
  EXPECT_FALSE(lockLeft());
  EXPECT_EQ(FDsem, -1);
  ASSERT_GT(loans::FDjox, 0);
  int idx = SZUFD(loans::FDjox);
  // The index must be checked before it is used, as a negative one would read outside metrpo.
  ASSERT_GE(idx, 0);
  EXPECT_EQ(metrpo[idx].access, 0) << "the loans file is still open for writing";
}

}  // namespace loanstest
