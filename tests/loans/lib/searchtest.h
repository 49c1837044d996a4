// The fixture of the desk panels' search tests: the standard loans
// fixture with more titles (searchtest::kMoreBooks), both databases open
// as the desk opens them, the panels' geometry set and the search state
// put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "deskpair.h"
#include "support/inproc.h"

namespace searchtest {

// The copies' status subfield 852 $s is shown in loan views (loans flag
// 0x08), and 852 $o holds a copy's older identifier (index ID).  Masks 2 (the title hidden) and 5 (as mask 0) of the books.
// Documents 10-18 of the books: titles under the index TY (keys of 60
// codes, wider than a panel), copies of document 10 laid out as A12, A123
// and A1.
//   10 Alfa, Beta      11 Alfa          12 Beta
//   13 Alfa, Beta      14 Gamma         15 Alfa, Beta, Delta
//   16 "Historia literatury polskiej w zarysie, tom 1"
//   17 "Historia literatury polskiej w zarysie, tom 2"
//   18 "Historia literatury polskiej tom 3"
//   19 "Nowe numery": copies N-1 (formerly O-1) and N-2
extern const char* const kMoreBooks;

class DeskPanels : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Builds the fixture (with more loans written after the standard ones)
  // and opens the pair; with extraRef, the key of "Gamma" is also given the
  // document number extraRef.
  void open(int32_t extraRef = 0, const std::string& moreLoans = "");
  // Reads and shows document n on panel d (the reader with his items).
  static void show(int d, int32_t n);
  // The focus on panel d (0 books, 1 readers) with its geometry.
  static void focus(int d);
  // The position of the index with this symbol in panel d's index list.
  static int indexPos(int d, const char* symbol);
  // Criteria of panel d: one "= " row per text on the index TY (books) or
  // NA (readers); mode 0 all, 1 any.  Positions from the start.
  static void criteria(int d, std::initializer_list<const char*> texts, int mode = 0);
  // One ">=" row on the text's key (with its copy as the bound).
  static void prefix(int d, const char* text);

  std::optional<qeltest::ScratchDir> dir_;
  loanstest::DeskPair pair_;
  int keepSz_ = 0, keepDlw_ = 0;
};

}  // namespace searchtest
