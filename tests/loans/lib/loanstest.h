// The fixture of the loans library tests: a scratch directory with a TMP
// folder, the books database named "kat" (its loans file kat.jox made with
// its six indexes and open read-only), shared work on, and the loans
// globals put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "support/globals.h"
#include "support/inproc.h"

namespace loanstest {

// Today on the tests' clock (2024-03-05): its day number and YYMMDD.
constexpr int32_t kToday = 11752;
constexpr const char* kToday6 = "240305";

// The 32-byte identifier of a text (Mazovia, no end byte needed), coded
// as side `side`'s identifiers (0 books, 1 readers).
std::string ident(const std::string& text, int side = 0);

class LoansTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Fills the lw image with a loan of book to reader (texts coded as
  // identifiers) and the panels' document numbers.
  void loan(const std::string& book, const std::string& reader, int32_t bookDoc, int32_t readerDoc,
            int32_t day = kToday, int16_t period = 30, const std::string& comment = "");
  // Fills the lr image with a reservation (date and time given).
  void reservation(const std::string& book, const std::string& reader, int32_t bookDoc, int32_t readerDoc,
                   const std::string& date = kToday6, const std::string& time = "090745",
                   const std::string& comment = "");
  // Fills the pw image's key (reader, book) and the book's number, as a
  // desk does before a return.
  void returnOf(const std::string& book, const std::string& reader, int32_t bookDoc);
  // The pr key (reader, book), as before a cancel.
  void cancelOf(const std::string& book, const std::string& reader);

  // A loans section, one statement a line, written through the store
  // operations (identifiers coded as the identifier index set by KLUkodUst):
  //   lend BOOK READER BOOKDOC READERDOC DAY PERIOD
  //   reserve BOOK READER BOOKDOC READERDOC YYMMDD HHMMSS
  //   return BOOK READER BOOKDOC
  //   visit READER
  // "" when every operation succeeded, else the line that failed.
  std::string section(const std::string& text);

  std::string dump() const;
  // The change log's lines since the test began.
  std::string log() const;
  bool lockLeft() const;
  // The loans file is open read-only and no lock is held.
  void expectIdle() const;

  std::optional<qeltest::ScratchDir> dir_;
  std::optional<qeltest::SavedGlobals> saved_;
};

// The images filled as a desk fills them before an operation (identifiers
// coded as the identifier index set by KLUkodUst; today's date and time by
// default).
void fillLoan(const std::string& book, const std::string& reader, int32_t bookDoc, int32_t readerDoc,
              int32_t day, int16_t period, const std::string& comment);
void fillReservation(const std::string& book, const std::string& reader, int32_t bookDoc, int32_t readerDoc,
                     const std::string& date, const std::string& time, const std::string& comment);
// The pw image of the loan of book by reader, read from the loans file: 0,
// or -1 when there is none.
int fillReturn(const std::string& book, const std::string& reader, int32_t bookDoc);
// A loans section (see LoansTest::section) written through the store
// operations into the open loans file: "" or the line that failed.
std::string writeSection(const std::string& text);

// A log line as the rules lay it out: the identifiers in 20 columns each,
// today's date and the operation word (Mazovia bytes), no trailing blanks.
std::string logLine(const std::string& book, const std::string& reader, const char* word);

}  // namespace loanstest
