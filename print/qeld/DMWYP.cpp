// The document loop and the four selection modes.
#include "print/qeld/DMWYP.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "document/BUFOR.h"
#include "platform/number.h"
#include "print/qeld/BLADFA.h"
#include "print/qeld/DMuid.h"
#include "print/qeld/DMnrpl.h"
#include "print/qeld/DMwypic.h"
#include "print/qeld/QELD.h"
#include "print/qeld/QELDkon.h"
#include "retrieval/IND.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/btree.h"
#include "storage/DOKUM.h"

int DMsposob = 0;
int32_t Dlidok = 0;
int32_t Doddok = 0;
int32_t Dliczd = 1000000;
bool Dstop = false;
int32_t Dnnrdok = 0;
bool DMpytKop = false;
char DMindSym[3] = {};
int32_t Dilist = 0;
std::FILE* DMnrPlik = nullptr;
const char* const kNrPlikBlad = "brak zewn.listy zazn.";
int32_t DMpomin = 0;

namespace {

constexpr int kSearchError = 47;  // "Błąd wyszukiwania w bazie"

// Reads a document chosen by an index, a list or a number file: 0 read.  A
// document that is missing, unreadable or beyond the database is reported
// (and waited for), counted and logged, and -1 tells the caller to take
// the next one: it is never printed from what the record buffer held.
int readChosen() {
  const int r = CZYTbaz(0, nrdok);
  if (r == 0) return 0;
  const char* text = r < 0 ? "-dokument z poza bazy" : "-nie ma takiego dokumentu";
  DMpri("\n%d%s", static_cast<int>(nrdok), text);
  CZYTznX0();
  ++DMpomin;
  DMlogLinia(std::to_string(nrdok) + text);
  return -1;
}

// Mode 0: number order from nrdok; deleted numbers are passed over.
int WYPcz1() {
  for (;;) {
    if (CZYkon() != 0) return -1;
    if (Dnnrdok != 0) {
      nrdok = Dnnrdok;
      Dnnrdok = 0;
    }
    BLAtek[0] = 0;
    const int r = CZYTbaz(0, nrdok);
    if (r == 0) return 0;
    if (r < 0) return -1;
    if (BLAtek[0] != 0) {  // a damaged record, reported by the reading
      ++DMpomin;
      DMlogLinia(std::to_string(nrdok) + "-nie mozna przeczytac dokumentu");
    }
    ++nrdok;
  }
}

// The next entry of the chosen index after IND0: 0 found, -1 none.  A
// damaged index (a walk that would come round to entries printed already)
// is a search error of the run; other failures of the storage engine end
// it as every look-up does.
int nextByIndex() {
  const int rc = GETKEY(id[0][1], DMindSym, IND0.key, &IND0.reference, 'N', nullptr, 0, nullptr);
  if (rc == ST_OK) return 0;
  if (rc == ST_NOKEY || rc == ST_EMPTYINDEX) return -1;
  if (btIndexDamaged(rc)) BLADFA(kSearchError);
  FATAL(rc, 8);
}

// Mode 1: the chosen index in key order.
int WYPcz2() {
  for (;;) {
    if (nextByIndex() != 0) return -1;
    nrdok = IND0.reference;
    const int r = readChosen();
    if (CZYkon() != 0) return -1;
    if (r == 0) return 0;
  }
}

// Mode 2: the marked list.
int WYPcz3() {
  for (;;) {
    if (Dilist >= LISPOL) return -1;
    if (Dnnrdok != 0) {
      nrdok = Dnnrdok;
      Dnnrdok = 0;
      Dilist = 0;
    } else {
      nrdok = LISTA[Dilist++];
    }
    if (CZYkon() != 0) return -1;
    if (readChosen() == 0) return 0;
  }
}

// The next number of the number file into nrdok: 0, or 1 at its end.  The
// file was checked whole at start-up (DMnrSprawdz); a number refused now
// (the file changed since) stops the run as a refused file does then.
int WCZYTnr() {
  const int r = WCZYTnrP(DMnrPlik, &nrdok);
  if (r == kNrOdmowa) {
    DMpri("\n%s", kNrPlikBlad);
    BLADkon();
  }
  return r == kNrCzyt ? 0 : 1;
}

// Mode 3: the number file.
int WYPcz4() {
  for (;;) {
    if (WCZYTnr() != 0) return -1;
    if (CZYkon() != 0) return -1;
    if (readChosen() == 0) return 0;
  }
}

int WYPnr() {
  switch (DMsposob) {
    case 1: return WYPcz2();
    case 2: return WYPcz3();
    case 3: return WYPcz4();
    default: return WYPcz1();
  }
}

// The copies question: -1 after F10 among the keys already typed, else the
// number typed.
int DMpkop() {
  if (KONczy() != 0) return -1;
  // The number the answer begins with (nothing typed, or no digit first: no
  // copy); one past what a signed 32-bit value holds, or a sign before it,
  // is refused and asked again.
  for (;;) {
    DMpri("\nPodaj liczbe kopii, nacisnij ENTER:");
    const std::string word = DMslowo(10);
    int32_t copies = 0;
    const bool signed_ = !word.empty() && (word[0] == '-' || word[0] == '+');
    if (!signed_ && plat::number_digits(word, INT32_MAX, &copies) >= 0) return copies;
    if (KONczy() != 0) return -1;
  }
}

// Prints the current document with its copies: 0 go on, 1 stop the loop.
int DMoprbuf() {
  DMuiyc();
  SORUIYC();
  DGlkop = 1;
  int answer = 1;
  if (DMpytKop) {
    answer = DMpkop();
    if (answer < 0) return 1;
    if (answer == 0) return 0;
    DGlkop = answer;
  }
  for (int prints = 0; prints < DGlkop;) {
    DMwypic();
    ++prints;
    if (DMpytKop) DGlkop = answer;
    if (DGlkop <= 0) DGlkop = 1;
  }
  return 0;
}

}  // namespace

int DMnrSprawdz() {
  int32_t number = 0;
  int r;
  // A long file is read with no key asked for: the stream takes a stop
  // asked meanwhile at each refill (plat::fopen_input).
  do r = WCZYTnrP(DMnrPlik, &number);
  while (r == kNrCzyt);
  if (r == kNrOdmowa) return -1;
  std::clearerr(DMnrPlik);
  return std::fseek(DMnrPlik, 0, SEEK_SET) == 0 ? 0 : -1;
}

int DMWYP() {
  std::memset(&IND0, 0, sizeof IND0);
  for (;;) {
    if (WYPnr() != 0) break;
    if (Dlidok - Doddok >= Dliczd || Dstop) break;
    if (Dlidok >= Doddok && DMoprbuf() != 0) break;
    ++Dlidok;
    if (Dlidok % 100 == 0) DMpri("\nlidok=%s", std::to_string(Dlidok).c_str());
    if (DMsposob == 0) ++nrdok;
  }
  KURSOR(1);
  return 0;
}
