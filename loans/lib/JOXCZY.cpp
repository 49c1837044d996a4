// Reading and showing a panel's document: see JOXCZY.h.
#include "loans/lib/JOXCZY.h"
#include "loans/lib/JOXSPR.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKLU.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSZU.h"

namespace loans {

namespace {

constexpr uint8_t kFill = 252;
constexpr uint8_t kEnd = 0xFD;
constexpr uint8_t kSep = 0xFB;

int db() { return EKRllpp == 1 ? 1 : 0; }

// The code of a display byte for comparing identifiers (0: passed over).
int code(uint8_t c) { return c >= 251 ? 0 : KODz(c, KLUpunkt); }

// Compares the laid-out text at buf[p] (up to its "(" or its end) with a
// coded identifier, code by code.
bool sameIdentifier(const char* buf, int32_t p, int32_t end, const uint8_t* id32) {
  int k = 0;
  for (; p < end; ++p) {
    const uint8_t c = static_cast<uint8_t>(buf[p]);
    if (c == '(' || c == kEnd || c == kSep) break;
    const int v = code(c);
    if (v == 0) continue;
    if (k >= kIdLen || id32[k] != v) return false;
    ++k;
  }
  while (k < kIdLen && id32[k] == 0) ++k;
  return k == kIdLen;
}

// The coded book identifier of item i of the readers panel (its text
// ends before the "(" of its status mark); false when there is none.
bool readerItemBook(int i, uint8_t* id32) {
  std::memset(id32, 0, kIdLen);
  const PanelItems& it = OPIsygD[1];
  if (i < 0 || i >= it.count || !EKRbuf[1]) return false;
  const PanelItem& x = it.item[i];
  const char* buf = EKRbuf[1];
  int k = 0;
  for (int32_t p = x.row * EKRindSZ + x.column; p < x.end && k < kIdLen; ++p) {
    const uint8_t c = static_cast<uint8_t>(buf[p]);
    if (c == '(' || c == kEnd || c == kSep) break;
    const int v = code(c);
    if (v != 0) id32[k++] = static_cast<uint8_t>(v);
  }
  return k > 0;
}

// The end of an entry's text in a display buffer.
int32_t textEnd(int d, int32_t p) {
  const char* buf = EKRbuf[d];
  const int32_t n = BUFmyD[d];
  while (p < n && static_cast<uint8_t>(buf[p]) != kEnd && static_cast<uint8_t>(buf[p]) != kSep) ++p;
  return p;
}

}  // namespace

int CZYTdok(int items, int notices) {
  const int d = db();
  if (nrdok[d] <= 0) return -1;
  if (CZYTbaz(d, nrdok[d]) != 0) return -1;
  if ((d == 0 && IdStK > 0) || (d == 1 && IdSt > 0)) CZYTdokZ();
  if (d == 1 && items && DOCZjox() != 0) return -1;
  USTpanel(d);
  BUFDPR();
  PanelItems& it = OPIsygD[d];
  if (it.selected >= it.count) it.selected = static_cast<int16_t>(it.count - 1);
  CLREKR1O(EKRind.left, EKRind.left + kPanelWidth, EKRind.top - 2, EKRind.bottom + 1);
  BUFpeD[d] = 0;
  DISPB0(0);
  DISPBpe();
  // The reader's reminder and card notices.
  if (d == 1 && notices) INFmon();
  return 0;
}

int CZYTide(const char* text, int length, int message) {
  const int d = db();
  const int pos = nrjox[d ? 4 : 3];
  KryTable& t = KRYT[d];
  std::memset(&t.row[0], 0, sizeof t.row[0]);
  t.row[0].index = static_cast<int16_t>(pos);
  t.row[0].op[0] = '=';
  t.row[0].op[1] = ' ';
  INDkod(d, pos, reinterpret_cast<const uint8_t*>(text), length, t.row[0].key, 40);
  t.count = 1;
  nrdok[d] = 0;
  if (SZUide(message == 1 ? 1 : 0) != 0) return -1;
  if (CZYTdok(1, 1) != 0) {
    BLAN(65);
    return -1;
  }
  OPIsygD[d].selected = static_cast<int16_t>(USTsyg(text, length));
  if (OPIsygD[d].count == 0) OPIsygD[d].selected = -1;
  DISPBpe();
  return 0;
}

int CZYskr(int database, int entry, int* field, int* column, int item) {
  const int d = database == 1 ? 1 : 0;
  const PanelDocument& doc = OPIdokP[d];
  if (entry < 0 || entry >= doc.count) return 1;
  const int e = doc.element[entry];
  if (e < 0 || e >= OPIstrD[d].count) return 1;
  const uint8_t flags = OPIstrD[d].el[e].flags;
  if (!(flags & kElemSubfield)) {
    if (field) *field = entry;
    if (column) *column = 0;
    return 1;
  }
  if (!(flags & 0x08)) return 1;
  if (d != 0 || item == -2 || !field || *field < 0 || *field >= doc.count) return 0;
  // Inside the field of the copy identifiers only the subfields of the
  // copy lent to the reader's selected item are shown.
  const int idField = DAJpole(nrjox[0]);
  if (doc.element[*field] != idField) return 0;
  uint8_t book[kIdLen];
  if (!readerItemBook(item == -1 ? OPIsygD[1].selected : item, book)) return 1;
  for (int i = *field + 1; i < doc.count && (OPIstrD[0].el[doc.element[i]].flags & kElemSubfield); ++i) {
    if (doc.element[i] != nrjox[0]) continue;
    const int32_t p = doc.text[i];
    return sameIdentifier(EKRbuf[0], p, textEnd(0, p), book) ? 0 : 1;
  }
  return 1;
}

int DISPllpp(int panel) {
  const int keep = EKRllpp;
  const int d = panel == 1 ? 1 : 0;
  EKRllpp = d;
  OPIust(d);
  USTpanel(d);
  if (d == 1) {
    BUF1baz = 0;
    BUF1nrd = 0;
    CZYTdok(1, 0);
  } else {
    DISPB0(0);
    DISPBpe();
  }
  EKRllpp = keep;
  OPIust(keep);
  USTpanel(keep);
  return 0;
}

int DajIdt(int side, const char* title, char* answer) {
  const int d = side == 1 ? 0 : 1;
  const int keepPanel = EKRllpp;
  const PanelGeometry keepGeo = EKRind;
  const int keepSz = EKRindSZ, keepDlw = EKRdlw, keepWy = EKRindWY;
  const int keepInd = nrindD[d];
  const KryTable keepKryt = KRYT[d];
  const int keepLub = wsklub[d];
  EKRllpp = d;
  OPIust(d);
  answer[0] = 0;
  int result = 0;
  for (;;) {
    CLREKR();
    if (title) EKRpri(0, 15, title, EnoriZ);
    EKRpri(2, 0, MZ("Podaj identyfikator"), EnoriZ);
    EKRpri(2, 20, side == 1 ? MZ("książki") : MZ("czytelnika"), EnoriZ);
    EKRpri(2, 31, MZ("(\"?\" - wyświetl indeks, \"Enter\" - rezygnować):"), EnoriZ);
    GOTOXY2(3 * 100);
    char typed[kIdLen + 2] = {};
    const int n = scanjw(typed, kIdLen);
    if (!(n == 1 && typed[0] == '?')) {
      std::memcpy(answer, typed, static_cast<size_t>(n));
      answer[n] = 0;
      result = n;
      break;
    }
    // The identifier index in the full screen.
    EKRind = {0, 79, kPanelTop, kPanelBottom};
    EKRindSZ = 80;
    EKRdlw = 79;
    EKRindWY = kPanelRows;
    nrindD[d] = nrjox[d ? 4 : 3];
    KRYT[d].count = 0;
    CLREKR();
    int rc = WYPind();
    if (rc == 0) rc = CHOind();
    EKRind = keepGeo;
    EKRindSZ = keepSz;
    EKRdlw = keepDlw;
    EKRindWY = keepWy;
    if (rc == 64) {
      const IndexEntry* e = INDopis(d, nrindD[d]);
      int len = e && e->keyLen < kIdLen ? e->keyLen : kIdLen;
      const uint8_t* key = INDpozD[d].saved;
      int from = 0;
      while (from < len && key[from] == 0) ++from;  // right-aligned keys
      int m = 0;
      for (int i = from; i < len; ++i) answer[m++] = static_cast<char>(DEKODz(key[i]));
      while (m > 0 && answer[m - 1] == ' ') --m;
      answer[m] = 0;
      result = 72;
      break;
    }
  }
  nrindD[d] = keepInd;
  KRYT[d] = keepKryt;
  wsklub[d] = keepLub;
  EKRind = keepGeo;
  EKRindSZ = keepSz;
  EKRdlw = keepDlw;
  EKRindWY = keepWy;
  EKRllpp = keepPanel;
  OPIust(keepPanel);
  return result;
}

int CZYTdokZ() { return 0; }
int CZYTdokZ1(const uint8_t*, const uint8_t*) { return 0; }
int CZYTdokZ2(int, const uint8_t*, const uint8_t*) { return 0; }

}  // namespace loans
