/*
 * Builds the pair of databases the desk panel tests run on and sets up the panels' global state
 * directly. open() writes the standard set with ten more titles, may add one index reference, and
 * opens the pair, so it comes before show(), criteria() and prefix(). These work on globals
 * indexed by panel, 0 for books and 1 for readers, many of which TearDown() resets so that they do
 * not carry over into the next test.
 */
#include "searchtest.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "console/DOS-EKR.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXCZY.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKLU.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSZU.h"
#include "deskpair.h"
#include "standardset.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "support/fixture.h"

namespace searchtest {

using namespace loans;

// Appended after the standard titles, these become documents 10 to 19 in this order. The tests
// expect those numbers, so a title put in the middle would shift the later ones.
const char* const kMoreBooks =
    "mask 2 Bez_tytulu hide 245\n"
    "mask 5 Pelna\n"
    "doc\n245 $a Alfa\n245 $a Beta\n852 $h A12 $s 0\n852 $h A123 $s 0\n852 $h A1 $s 0\n"
    "doc\n245 $a Alfa\n"
    "doc\n245 $a Beta\n"
    "doc\n245 $a Alfa\n245 $a Beta\n"
    "doc\n245 $a Gamma\n"
    "doc\n245 $a Alfa\n245 $a Beta\n245 $a Delta\n"
    "doc\n245 $a Historia literatury polskiej w zarysie, tom 1\n"
    "doc\n245 $a Historia literatury polskiej w zarysie, tom 2\n"
    "doc\n245 $a Historia literatury polskiej tom 3\n"
    "doc\n245 $a Nowe numery\n852 $h N-1 $s 0 $o O-1\n852 $h N-2 $s 0\n";

namespace {

// Gives the key of index symbol held by document doc one more reference.
bool addReference(const char* symbol, int32_t doc, int32_t ref) {
  if (qelfix::open("kat", 'w') != 0) return false;
  bool done = false;
  for (const qelfix::Key& k : qelfix::dumpIndexes(0))
    if (std::get<0>(k) == symbol && std::get<2>(k) == doc) {
      // Stops at the first matching key. Document 14 has the single title Gamma, so with ref
      // 1000000 that key leads to both documents.
      done = ADDKEY(id[0][1], symbol, std::get<1>(k).data(), ref, nullptr) == ST_OK;
      break;
    }
  qelfix::close();
  return done;
}

}  // namespace

void DeskPanels::SetUp() {
  dir_.emplace();
  keepSz_ = EKRindSZ;
  keepDlw_ = EKRdlw;
}

void DeskPanels::TearDown() {
  qeltest::drop_script();
  // Closed while dir_ still exists; dir_ is released last.
  pair_.close();
  for (int d = 0; d < 2; ++d) {
    std::memset(&KRYT[d], 0, sizeof KRYT[d]);
    wsklub[d] = 0;
    nrdok[d] = 0;
    ktoryD[d] = ziluD[d] = 0;
    OPIsygD[d].count = 0;
    OPIsygD[d].selected = -1;
  }
  KIERsz = 1;
  EKRindSZ = keepSz_;
  EKRdlw = keepDlw_;
  dir_.reset();
}

void DeskPanels::open(int32_t extraRef, const std::string& moreLoans) {
  // The copy's status shown in loan views.
  std::string books = loanstest::kStandardBooks;
  const std::string status = "sub s loans 40";
  // replace() throws when the standard text lacks the status line, as find() then gives npos.
  books.replace(books.find(status), status.size(), "sub s loans 48\nsub o index ID");
  ASSERT_EQ(loanstest::buildStandardSet(books + kMoreBooks, moreLoans), "");
  if (extraRef) {
    // Must precede pair_.open(), because addReference() opens and closes the books database
    // itself.
    ASSERT_TRUE(addReference("TY", 14, extraRef));
  }
  loanstest::prepareDesk();
  ASSERT_EQ(pair_.open(true), 0);
  for (int d = 0; d < 2; ++d) {
    OPIsygD[d].count = 0;
    OPIsygD[d].selected = 0;
    ktoryD[d] = ziluD[d] = 0;
  }
}

void DeskPanels::show(int d, int32_t n) {
  focus(d);
  nrdok[d] = n;
  OPIsyg.selected = 0;
  OPIsygD[d].selected = 0;
  ASSERT_EQ(CZYTdok(1, 0), 0);
}

void DeskPanels::focus(int d) {
  EKRllpp = d;
  OPIust(d);
  USTpanel(d);
}

int DeskPanels::indexPos(int d, const char* symbol) {
  for (int p = 0; p < OPIindD[d].count; ++p) {
    // p is a position in the panel's own list, which maps to the shared table; callers get p, not
    // the table's index.
    const IndexEntry& e = OPIindC.e[OPIindD[d].index[p]];
    if (e.symbol[0] == symbol[0] && e.symbol[1] == symbol[1]) return p;
  }
  return -1;
}

void DeskPanels::criteria(int d, std::initializer_list<const char*> texts, int mode) {
  KryTable& t = KRYT[d];
  std::memset(&t, 0, sizeof t);
  const int pos = indexPos(d, d == 0 ? "TY" : "NA");
  for (const char* text : texts) {
    KryRow& r = t.row[t.count++];
    r.index = static_cast<int16_t>(pos);
    r.op[0] = '=';
    r.op[1] = ' ';
    const std::string m = qelfix::mz(text);
    INDkod(d, pos, reinterpret_cast<const uint8_t*>(m.data()), static_cast<int>(m.size()), r.key, 72);
  }
  // 0 joins the rows as all, 1 as any.
  wsklub[d] = mode;
  SZUstart(d);
  ktoryD[d] = 0;
}

void DeskPanels::prefix(int d, const char* text) {
  criteria(d, {text});
  KRYT[d].row[0].op[0] = '>';
  KRYT[d].row[0].op[1] = '=';
  // Copied after the operator changes, so both rows hold >= and the same key; count stays 1.
  KRYT[d].row[1] = KRYT[d].row[0];
}

}  // namespace searchtest
