// A small program over the question dialog, the browse and the document
// display, run by the tests on the headless console with a key file (the
// screen is dumped when the keys run out).  The program's hooks record
// their calls on standard output, one line each.
//
//   browseprobe search [ACCESS]  the search command: the question dialog
//                                (USTkry), then by szulic browse, count or
//                                mark (then prints the hit counts and the
//                                DocumentList); again until the dialog is
//                                left
//   browseprobe deleted [U]      as search, after the record of k4 was
//                                deleted (its keys stay in the indexes);
//                                U: with list option U
//   browseprobe list             as search, with k1 k3 k4 k5 in the
//                                DocumentList
//   browseprobe keys VIEW ACCESS the display of k1 in view VIEW (0-3):
//                                prints the scan code of every key the view
//                                passes
//   browseprobe dupl             the browse along the duplicate index "ss"
//                                (database "bd": d1 Jan, d2 Ewa, d3 Jan)
//   browseprobe loans [count|k2] the display of k1 (or k2) with the loans
//                                file (count: the number of loans only)
//
// The database "br": k1 (Kowalski, two subordinates k2 and k3, a copy K-1
// on loan), k2 (Kowalski), k3 (Nowak), k4 (Kowalski), k5 (Mickiewicz).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/OPISTR.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "retrieval/OPRBUF.h"
#include "retrieval/OPRKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/USTKRY.h"
#include "retrieval/WYPDOK.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/btree.h"
#include "tests/support/fixture.h"

namespace {

const char* kText =
    "index AU autor 40\n"
    "index TY tytul 40 flags 02\n"
    "index SY sygn 20\n"
    "field 100\nsub a index AU\n"
    "field 245\nsub a index TY\nsub b\n"
    "field 500\nsub a\n"
    "field 900\nsub a index SY\nsub d\n"
    "doc\n100 $a Kowalski\n245 $a Pan Tadeusz $b poemat\n500 $a anna i ANNA oraz Anna\n900 $a K-1 $d półka 3\n"
    "doc sup 1\n100 $a Kowalski\n245 $a Księga pierwsza\n900 $a K-2\n"
    "doc sup 1\n100 $a Nowak\n245 $a Księga druga\n"
    "doc\n100 $a Kowalski\n245 $a Dziady\n"
    "doc\n100 $a Mickiewicz\n245 $a Sonety\n";

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The loans file beside the database: K-1 lent on 2024-03-05 for 30 days
// (day 11752) to reader 7; two entries of "pw" under K-1.
void makeLoans() {
  int32_t h = 0;
  if (MAKEX("br.jox", 2048) != 0 || OPENX("br.jox", 'W', &h) != 0) return;
  CREATXa(h, "lw", 32, "a ", 'D', 79);
  CREATXa(h, "pw", 64, "a ", 'D', 47);
  uint8_t key[64] = {}, data[100] = {};
  int start = 0;
  KODt0(reinterpret_cast<const uint8_t*>("K-1"), &start, 3, key, 32, 1, 0);
  const int32_t day = 11752;
  std::memcpy(data + 32 + 34, &day, 4);
  data[32 + 38] = 30;
  ADDKEY(h, "lw", key, 7, data);
  key[40] = 1;
  ADDKEY(h, "pw", key, 11, data + 32);
  key[40] = 2;
  ADDKEY(h, "pw", key, 12, data + 32);
  CLOSEX(h);
}

int elementOf(const char* field, const char* sub) {
  const int f = SZSTRP(reinterpret_cast<const unsigned char*>(field), static_cast<int>(std::strlen(field)));
  return SZSTRQ(reinterpret_cast<const unsigned char*>(sub), static_cast<int>(std::strlen(sub)), f);
}

// The search command of the cataloguing program.
void searchCommand() {
  wsksz = 1;
  wsklub = 0;
  KRYTileU(0);
  for (;;) {
    OPIpod[0] = 0;
    zilu = 0;
    const int rc = USTkry();
    say("USTkry " + std::to_string(rc));
    if (rc == 68) return;
    if (rc != 0) continue;
    switch (szulic) {
      case 0: SZUkol(); break;
      case 1: SZUlic(); break;
      case 2: SZUzna(); break;
      default: break;
    }
    std::string line = "zilu " + std::to_string(zilu) + " ktory " + std::to_string(ktory) + " list";
    for (int i = 0; i < LISPOL; ++i) line += " " + std::to_string(LISTA[i]);
    say(line);
    if (wskmen2) return;
  }
}

// Shows document k (1-5) in a view and reports the keys it passes.
void passedKeys(int type, int k = 1) {
  nrdok = qelfix::built()[static_cast<size_t>(k - 1)];
  CZYTbaz(0, nrdok);
  BUFDPR(0);
  if (type == 3) {
    BUFpe = 0;
    DISPdok(0);
  }
  for (;;) say(std::to_string(OPRbuf(type)));
}

}  // namespace

// ------------------------------------------------------------------ hooks

int MOD() {
  say("MOD " + std::to_string(nrdok));
  return 0;
}

// Deletes the record (the keys stay), as the program's delete would, and
// lowers the hit counts.
int SKR() {
  say("SKR " + std::to_string(nrdok));
  USUZbaz(0, nrdok);
  USUlis();
  if (zilu > 0) --zilu;
  if (ktory > 0) --ktory;
  return 0;
}

int WPR(int32_t parent) {
  say("WPR " + std::to_string(parent));
  return 1;
}

// As the cataloguing program appends a document to the list view: a line
// "Dok.: N", then the document's fields, a blank line between documents.
int LISdsp3() {
  say("LISdsp3 " + std::to_string(nrdok));
  const int line = BUFmy > 0 ? BUFmy / 80 + 1 : 0;
  if ((line + 2) * 80 > DLBUF) return -1;
  char text[81];
  std::snprintf(text, sizeof text, "Dok.: %d", nrdok);
  std::memcpy(BUFOR + line * 80, text, std::strlen(text));
  int pos = (line + 1) * 80;
  BUFDPR1(kmin, pos, 0);
  if (pos < 0) return -1;
  BUFmy = KON(pos) + 1;
  return 0;
}

int INDram() {
  say("INDram");
  return 0;
}

// The entry chosen in the index: "Nowak".
int OPRBUFi3() {
  say("OPRBUFi3 " + std::to_string(nrind));
  std::memset(IND0.key, 0, sizeof IND0.key);
  int start = 0;
  KODt0(reinterpret_cast<const uint8_t*>("Nowak"), &start, 5, IND0.key, 40, 1, 0);
  return 64;
}

// The duplicate-search index "ss" of documents d1 (Jan), d2 (Ewa), d3 (Jan).
const char* kDuplicates =
    "index ss dublety 20\n"
    "field 100\nsub a index ss\n"
    "doc\n100 $a Jan\n"
    "doc\n100 $a Ewa\n"
    "doc\n100 $a Jan\n";

// The documents of one duplicate key (Jan) browsed along "ss", as the index
// browser's duplicate view starts it: the criteria of an earlier search
// left in the table's head, the number of the group not known.
void duplicates() {
  std::memset(KRYT, 0, sizeof KRYT);
  KRYTileU(1);
  KRYTmainU(0);
  int start = 0;
  KODt0(reinterpret_cast<const uint8_t*>("Jan"), &start, 3, KRYval(0), 20, 1, 0);
  wsksz = 2;
  czylicI = 0;
  zilu = 0;
  nrdok = 0;
  SZUkolB(0);
  say("zilu " + std::to_string(zilu) + " ktory " + std::to_string(ktory));
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string what = argv[1];
  EKRust();
  CLREKR();
  if (what == "dupl") {
    if (!qelfix::build("bd", kDuplicates).empty() || qelfix::open("bd", 'w') != 0) return 3;
    DAJAREB(1, 1);
    duplicates();
    qelfix::close();
    return 0;
  }
  if (!qelfix::build("br", kText).empty()) return 3;
  if (what == "loans") makeLoans();
  const char access = what == "keys" && argc > 3 ? argv[3][0] : (what == "search" && argc > 2 ? argv[2][0] : 'w');
  if (qelfix::open("br", access) != 0) return 3;
  static uint16_t ptr[20000];
  PTRppB = ptr;
  DAJAREB(1, 1);
  LISPOL = 0;
  if (what == "search") {
    searchCommand();
  } else if (what == "deleted") {
    USUZbaz(0, qelfix::built()[3]);
    if (argc > 2) MENwskI1 |= kMenI1OfferUnlink;  // U: a dead reference may be removed
    searchCommand();
  } else if (what == "list") {
    for (size_t k : {0u, 2u, 3u, 4u}) LISTA[LISPOL++] = qelfix::built()[k];
    searchCommand();
  } else if (what == "keys" && argc > 3) {
    wsksz = 1;
    if (wskop1 == 'c') wskop2 = 'r';
    passedKeys(std::atoi(argv[2]));
  } else if (what == "loans") {
    int32_t h = 0;
    FDjox = OPENX("br.jox", 'r', &h) == 0 ? h : -1;
    nrjox = elementOf("900", "a");
    OPIstr.el[elementOf("900", "d")].flags |= 0x20;
    const std::string how = argc > 2 ? argv[2] : "";
    nrjox1 = how == "count" ? 1 : 0;
    passedKeys(0, how == "k2" ? 2 : 1);
  } else {
    return 2;
  }
  qelfix::close();
  return 0;
}
