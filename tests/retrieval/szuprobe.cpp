// A small program over the search engine for the tests that need keys typed
// ahead (F10 during a count, a mark or a search) or the screen of a message
// left waiting (the screen is dumped when the keys run out):
//
//   szuprobe count     counts in list mode over a1 a2 a3 a4: prints "zilu N"
//   szuprobe countbase counts the documents of author A over the base
//   szuprobe mark      list mode marking over the list m1 a1 dead a3 m2 a4:
//                      prints "list ..." with the positions of the entries
//                      kept (0..5)
//   szuprobe read      a search reading every document: prints "rc R eof E"
//   szuprobe countlist counts in list mode (3 hits among 10 entries) with
//                      the count message shown
//   szuprobe walk      searches author A forward over its 60 documents:
//                      prints "hits N rc R"; loop (loopback: backward) the
//                      same in an index damaged to come round
//
// The database: documents with author A (a1 .. a5, of which a2's record is
// deleted while its keys stay) and documents of author B (m1 ..).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "document/BUFOR.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"

namespace {

const char* kText =
    "index AU autor 40\n"
    "field 100\nsub a index AU\n"
    "field 245\nsub a\n"
    "field 500\nsub a\n"
    // a1 a2 a3 a4 a5, then m1 .. m10
    "doc\n100 $a A\n245 $a t\n"
    "doc\n100 $a A\n245 $a t\n"
    "doc\n100 $a A\n245 $a t\n"
    "doc\n100 $a A\n245 $a t\n"
    "doc\n100 $a A\n245 $a t\n"
    "doc\n100 $a B\n245 $a t\n"
    "doc\n100 $a B\n245 $a t\n"
    "doc\n100 $a B\n245 $a t\n"
    "doc\n100 $a B\n245 $a t\n"
    "doc\n100 $a B\n245 $a t\n"
    "doc\n100 $a B\n245 $a t\n"
    "doc\n100 $a B\n245 $a t\n"
    "doc\n100 $a B\n245 $a t\n"
    "doc\n100 $a B\n245 $a t\n"
    "doc\n100 $a B\n500 $a uwaga\n";

// One row on 100a (element 1) with the operator and the value coded.
void row(char op, const char* text) {
  std::memset(KRYT, 0, sizeof KRYT);
  KRYTileU(1);
  KRYnew(0, 1, op == '+' ? 5 : 1, op, ' ');  // '+' asks for 500a
  int start = 0;
  KODt0(reinterpret_cast<const uint8_t*>(text), &start, static_cast<int>(std::strlen(text)), KRYval(0), 40, 1, 0);
  wsklub = 0;
  MOVkry1();
}

// Searches author A over 60 documents of author A, forward or backward,
// (damaged) in an index damaged so that the walk comes round in that
// direction; at most 240 hits are taken.  Prints "hits N rc R".
int walkLoop(bool forward, bool damaged) {
  std::string text =
      "index AU autor 40\n"
      "field 100\nsub a index AU\n"
      "field 245\nsub a\n";
  for (int i = 0; i < 60; ++i) text += "doc\n100 $a A\n245 $a t\n";
  if (!qelfix::build("lp", text).empty()) return 3;
  if (damaged && !qelfix::loopIndex("LP.IND", "AU", forward).empty()) return 5;
  if (qelfix::open("lp", 'w') != 0) return 3;
  DAJAREB(1, 1);
  row('=', "A");
  const int dir = forward ? 1 : -1;
  nrdok = forward ? 1 : 100000;
  int hits = 0, rc = 0;
  while (hits < 240 && (rc = SZUkry(dir, 0)) == 0) {
    ++hits;
    nrdok += dir;
  }
  std::printf("hits %d rc %d\n", hits, rc);
  qelfix::close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string what = argv[1];
  EKRust();
  CLREKR();
  if (what == "walk" || what == "loop" || what == "loopback") return walkLoop(what != "loopback", what != "walk");
  if (!qelfix::build("pr", kText).empty() || qelfix::open("pr", 'w') != 0) return 3;
  const std::vector<int32_t> n = qelfix::built();
  const int32_t a1 = n[0], a2 = n[1], a3 = n[2], a4 = n[3], m1 = n[5], m2 = n[6];
  if (USUZbaz(0, a2) != 0) return 4;
  DAJAREB(1, 1);
  if (what == "count") {
    row('=', "A");
    KRYTtestU(-1);
    LISPOL = 0;
    for (int32_t x : {a1, a2, a3, a4}) LISTA[LISPOL++] = x;
    szulic = 1;
    SZUlic();
    std::printf("zilu %d\n", zilu);
  } else if (what == "countbase") {
    row('=', "A");
    szulic = 1;
    SZUlic();
    std::printf("zilu %d\n", zilu);
  } else if (what == "mark") {
    row('=', "A");
    KRYTtestU(-1);
    const int32_t in[6] = {m1, a1, a2, a3, m2, a4};
    LISPOL = 0;
    for (int32_t x : in) LISTA[LISPOL++] = x;
    SZUzna();
    std::string out = "list";
    for (int i = 0; i < LISPOL; ++i)
      for (int k = 0; k < 6; ++k)
        if (LISTA[i] == in[k]) out += " " + std::to_string(k);
    std::printf("%s\n", out.c_str());
  } else if (what == "read") {
    row('+', "");
    nrdok = a1;  // the first document: a miss
    const int rc = SZUkry(1, 1);
    std::printf("rc %d eof %d\n", rc, CZYeof);
  } else if (what == "countlist") {
    row('=', "A");
    KRYTtestU(-1);
    const int32_t in[10] = {m1, a1, n[7], n[8], a3, n[9], n[10], a4, n[11], n[12]};
    LISPOL = 0;
    for (int32_t x : in) LISTA[LISPOL++] = x;
    szulic = 0;
    czylicI = 0;
    SZUlic();
    std::printf("zilu %d\n", zilu);
  } else {
    return 2;
  }
  qelfix::close();
  return 0;
}
