#include "loans/jox/JOXOPE.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/jox/JOXTRA.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXCZY.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXDEF.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKLU.h"
#include "loans/lib/JOXLOG.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXMON.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRI.h"
#include "loans/lib/JOXPRO.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSPR.h"
#include "loans/lib/JOXSZU.h"
#include "platform/process.h"
#include "storage/ascii.h"

namespace loans {

int NRopB[2] = {7, 7};

namespace {

// Action codes of the document state (SZUopr).
constexpr int kActInfo = 1, kActCall = 2, kActSummary = 3, kActOwnCopy = 4, kActEsc = 5, kActGroupRet = 6,
              kActGroupPro = 7, kActOnSite = 8, kActTab = 9;
constexpr int kActMask = '=', kActPrev = '>', kActNext = '?';
constexpr int kActF6 = 64, kActF7 = 65, kActF8 = 66, kActF9 = 67, kActF10 = 68, kActShiftF6 = 89,
              kActShiftF8 = 91, kActShiftF9 = 92, kActCtrlF8 = 101, kActOrder = 102, kActCtrlF10 = 103,
              kActAltF8 = 111, kActAltF9 = 112;

// Results of the index dialogs (JOXKLU.h).
constexpr int kPicked = -1, kTab = 9, kEsc = 27, kSearch = 64, kF10 = 68;

// The loans flag of a structure element shown in loan views.

constexpr uint8_t kFill = 252, kFill2 = 253, kSep = 251, kEnd = 0xFD;

int32_t& op() { return NRop[EKRllpp]; }

// A copy or loan selection a panel makes when it next reads its document
// (the other side's item, the searched identifier).
uint8_t wantKey[2][kIdLen];
bool want[2] = {false, false};

void divider() {
  for (int r = 0; r <= 23; ++r) EKRdisCi(r * 80 + kPanelDivider, 0xBA, EnoriZ);
}

void focusTo(int d) {
  EKRllpp = d;
  USTstr();
}

bool restricted() { return NIEczyt != 0; }

// The text of item i of panel d as laid out (fillers left out), up to and
// without its status mark (an identifier's own "(" kept).
std::string itemText(int d, int i) {
  std::string out;
  const PanelItems& items = OPIsygD[d];
  if (i < 0 || i >= items.count || !EKRbuf[d]) return out;
  const PanelItem& it = items.item[i];
  const int32_t mark = PANznak(d, i);
  for (int32_t p = it.row * EKRindSZ + it.column; p < mark && p < BUFmyD[d]; ++p) {
    const uint8_t c = static_cast<uint8_t>(EKRbuf[d][p]);
    if (c == kEnd) break;
    if (c == kFill || c == kFill2) continue;
    out += static_cast<char>(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The identifier of item i of panel d as coded when it was composed.
bool itemKey(int d, int i, uint8_t* key) { return PANklucz(d, i, key); }

// The reader identifier of the readers panel's document as coded.
bool readerKey(uint8_t* key) { return PANide(key); }

char status(int d, int i) {
  const PanelItems& items = OPIsygD[d];
  if (i < 0 || i >= items.count) return ' ';
  return items.item[i].status;
}

bool lent(char s) { return s == 'W' || s == 'P'; }

// Selects the item of panel d whose identifier codes to key; 0 when none.
void selectByKey(int d, const uint8_t* key) {
  PanelItems& items = OPIsygD[d];
  for (int i = 0; i < items.count; ++i) {
    uint8_t k[kIdLen];
    if (itemKey(d, i, k) && std::memcmp(k, key, kIdLen) == 0) {
      items.selected = static_cast<int16_t>(i);
      return;
    }
  }
  if (items.count > 0 && (items.selected < 0 || items.selected >= items.count)) items.selected = 0;
}

// Scrolls the panel's window so that its selected item is seen, and
// draws the body.
void showSelected() {
  const int d = EKRllpp;
  const PanelItems& items = OPIsygD[d];
  if (items.selected >= 0 && items.selected < items.count) {
    const int32_t row = items.item[items.selected].row;
    if (row < BUFpeD[d] || row >= BUFpeD[d] + EKRindWY) BUFpeD[d] = row;
  }
  DISPBpe();
}

// Reads and shows the focused panel's document, then makes the selection
// it waits for.  0 or -1.
int readShow(int notices) {
  const int d = EKRllpp;
  if (d == 1 && want[1]) {
    std::memcpy(KRYTsyg, wantKey[1], kIdLen);
    KRYTsygL = true;
    OPIsyg.selected = -2;
  }
  if (CZYTdok(1, notices) != 0) {
    want[d] = false;
    KRYTsygL = false;
    return -1;
  }
  KRYTsygL = false;
  if (want[d]) {
    selectByKey(d, wantKey[d]);
    showSelected();
  }
  want[d] = false;
  return 0;
}

// ---- the other side's document in loan views

// The loan-display fields of document n of database d, one text per field
// occurrence (its shown subfields joined by blanks), in the database's code
// page.  In a book, the subfields of the copy fields are shown only for the
// copy whose identifier codes to copy (all when copy is null).  Under
// restricted access a reader identifier is shown as stars.  The record
// buffer is put back afterwards; OPIust(d) stays current for the caller's
// printing until the next panel switch.
std::vector<std::string> shownFields(int d, int32_t n, const uint8_t* copy) {
  std::vector<std::string> out;
  if (n <= 0) return out;
  RecordKeep keep;
  OPIust(d);
  if (CZYTbaz(d, n) != 0) return out;
  auto textAt = [](int i) {
    std::string t;
    for (int32_t p = OPIdokD.position[i]; p < OPIdokD.textEnd; ++p) {
      const uint8_t c = static_cast<uint8_t>(PTRB2[p]);
      if (c == kEnd) break;
      t += c == 0xFB ? ',' : static_cast<char>(c);
    }
    return t;
  };
  std::string line;
  int field = -1, column = 0;
  for (int i = 0; i < OPIdokD.count; ++i) {
    if (CZYskr(d, i, &field, &column, copy) != 0) {
      // A field entry starts the next field occurrence's text.
      if (field == i && !line.empty()) out.push_back(line), line.clear();
      continue;
    }
    std::string t = textAt(i);
    if (d == 1 && OPIdokD.element[i] == nrjox[2] && restricted())
      for (char& c : t)
        if (c != ' ') c = '*';
    if (!line.empty()) line += ' ';
    line += t;
    ++column;
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// Up to `rows` screen lines of width w made of the fields, each field
// starting a line.
std::vector<std::string> wrap(const std::vector<std::string>& fields, int w, int rows) {
  std::vector<std::string> out;
  for (const std::string& f : fields) {
    for (size_t p = 0; p < f.size() && static_cast<int>(out.size()) < rows; p += static_cast<size_t>(w))
      out.push_back(f.substr(p, static_cast<size_t>(w)));
    if (static_cast<int>(out.size()) >= rows) break;
  }
  return out;
}

// Prints the lines at row, column in the database's code page; the rows
// used.
int printLines(int d, const std::vector<std::string>& lines, int row, int column) {
  OPIust(d);
  for (size_t k = 0; k < lines.size(); ++k) EKRpri1((row + static_cast<int>(k)) * 100 + column, lines[k].c_str());
  OPIust(EKRllpp);
  return static_cast<int>(lines.size());
}

// ---- loans file look-ups for an item

// The lw entry of a copy: its reader's document, or 0.
int32_t loanOfCopy(const uint8_t* book) {
  std::memset(OPIindWL, 0, sizeof OPIindWL);
  std::memcpy(PTRsygWL, book, kIdLen);
  int32_t ref = 0;
  if (INDget("lw", &ref, 'E') != 0) return 0;
  return ref;
}

// The k-th (from 0) reservation of a copy in queue order (by the days of
// the desk's window, REZwKolejce) into the lr image: its reader's
// document, or 0.
int32_t reservationOfCopy(const uint8_t* book, int k) { return REZwKolejce(book, k); }

// The loan of item i of the focused panel into its image (books lw,
// readers pw): the other side's document, or 0.
int32_t loanOfItem(int i) {
  int32_t ref = 0;
  return PRZYop2(i, &ref) == 0 ? ref : 0;
}

// The pw (reservation: pr) entry of the readers panel's selected item: the
// book's document, or 0.
int32_t entryOfSelected() {
  int32_t ref = 0;
  return PRZYop3(&ref) == 0 ? ref : 0;
}

}  // namespace

void USTop(int s) { op() = s; }

// ---- the loop

int WYKope() {
  // The desk works on today: the panels' overdue letters, the reader's
  // loans, every transaction.  A clock outside 1992-2099 (whose last two
  // digits would pass for a day of 2000-2099) is told once, with message
  // 275, and the desk is not entered.
  if (USTdat() != 0) return -1;
  CLREKR();
  divider();
  for (int d = 0; d < 2; ++d) {
    NRop[d] = 0;
    NRopB[d] = 7;
    KRYT[d].count = 0;
    want[d] = false;
  }
  // The panel on the right is made ready first, then the focus goes to
  // the left one.
  EKRllpp = LewPra ? 1 : 0;
  USTstr();
  WYKope00();
  EKRllpp = 1 - EKRllpp;
  for (;;) {
    USTstr();
    int r = 0;
    switch (op()) {
      case 0: r = WYKope00(); break;
      case 1: r = WYKope01(); break;
      case 2: r = WYKope02(); break;
      case 3: r = WYKope03(); break;
      case 4: r = WYKope04(); break;
      case 5: r = WYKope05(); break;
      case 6: r = WYKope06(); break;
      case 7: r = WYKope07(); break;
      case 8: r = WYKope08(); break;
      case 9: r = WYKope09(); break;
      case 10: r = WYKope10(); break;
      case 11: r = WYKope11(); break;
      case 12: r = WYKope12(0); break;
      case 13: r = WYKope13(); break;
      case 14: r = WYKope14(); break;
      case 15: r = WYKope15(); break;
      case 16: r = WYKope16(); break;
      case 17: r = WYKope17(); break;
      case 18: r = WYKope18(); break;
      case 19: r = WYKope19(); break;
      case 20: r = WYKope20(); break;
      case 21: r = WYKope12(1); break;
      case 22: r = WYKope22(); break;
      case 23: r = WYKope23(); break;
      case 24: r = WYKope24(); break;
      case 25: r = WYKope25(); break;
      case 26: r = WYKope26(); break;
      default: op() = 7; break;
    }
    if (r != 0) break;
  }
  CLREKR();
  return -1;
}

// ---- the search states

int WYKope00() {
  USTtabi();
  op() = 1;
  return 0;
}

int WYKope01() {
  MENU01();
  for (;;) {
    const int r = WYBind();
    switch (r) {
      case kTab: focusTo(1 - EKRllpp); return 0;
      case kEsc:
        NRopB[EKRllpp] = 1;
        op() = 15;
        return 0;
      case kF10: return 1;
      case kPicked:
        // With restricted access a reader is found by identifier only.
        if (EKRllpp == 1 && restricted()) continue;
        std::memset(INDpozD[EKRllpp].key, 0, sizeof INDpozD[EKRllpp].key);
        KRYT[EKRllpp].count = 0;
        op() = 2;
        return 0;
      default: continue;
    }
  }
}

int WYKope02() {
  op() = WYPind() == 0 ? 3 : 0;
  return 0;
}

int WYKope03() {
  MENU03();
  switch (CHOind()) {
    case kTab: focusTo(1 - EKRllpp); break;
    case kEsc:
      NRopB[EKRllpp] = 3;
      op() = 15;
      break;
    case kSearch: op() = 4; break;
    case kF10: op() = 0; break;
    default: break;
  }
  return 0;
}

int WYKope04() {
  const int d = EKRllpp;
  KryTable& k = KRYT[d];
  if (k.count > 0 && k.row[0].op[0] == '=') {
    const int n = SZUlic();
    for (int r = 0; r < kKryRows; ++r) k.row[r].position = 0;
    ziluD[d] = n;
    if (n == 0) {
      WYKblad(0);
      op() = 3;
      return 0;
    }
  }
  nrdok[d] = 0;
  ktoryD[d] = 0;
  KIERsz = 1;
  op() = 5;
  return 0;
}

int WYKope05() {
  const int d = EKRllpp;
  if (KRYT[d].count <= 0) {
    op() = 2;
    return 0;
  }
  const int32_t keepK = ktoryD[d];
  nrdok[d] += KIERsz;
  if (SZUkry() != 0) {
    nrdok[d] -= KIERsz;
    ktoryD[d] = keepK;
    WYKblad(1);
    op() = nrdok[d] > 0 ? 7 : 3;
    return 0;
  }
  op() = 6;
  return 0;
}

int WYKope06() {
  const int d = EKRllpp;
  // A document stepped to starts at its first item; after a mask change
  // (direction 0) the same document keeps its selection.  On the books
  // panel a search by the identifier index selects the copy of the
  // searched identifier.
  want[d] = false;
  if (KIERsz != 0) {
    OPIsygD[d].selected = 0;
    if (d == 1) OPIsyg.selected = 0;
  }
  if (d == 0) {
    const KryTable& k = KRYT[0];
    for (int r = 0; r < k.count && r < kKryMax; ++r)
      if (k.row[r].index == nrjox[3]) {
        std::memcpy(wantKey[0], k.row[r].key, kIdLen);
        want[0] = true;
        OPIsygD[0].selected = -2;
        std::memcpy(KRYTsyg, k.row[r].key, kIdLen);
        KRYTsygL = true;
        break;
      }
  }
  if (readShow(0) != 0) {
    WYKblad(2);
    KRYT[d].count = 0;
    op() = 4;
    return 0;
  }
  op() = 7;
  return 0;
}

// ---- the document state

int WYKop07a(int code) {
  if (!restricted()) return code;
  if (code == kActOrder && (NIEczyt & 4)) return 0;
  if (code == kActAltF8 && (NIEczyt & 2)) return 0;
  switch (code) {
    case kActF6:
    case kActF8:
    case kActShiftF6:
    case kActShiftF8:
    case kActShiftF9:
    case kActAltF9:
      return 0;
    case kActCall:
      return EKRllpp == 0 ? 0 : code;
    case kActF7:
      if (EKRllpp == 0) return 0;
      return status(1, OPIsygD[1].selected) == 'R' ? code : 0;
    default:
      return code;
  }
}

int WYKope07() {
  const int d = EKRllpp;
  MENU07();
  const int code = WYKop07a(SZUopr());
  switch (code) {
    case kActInfo: op() = 8; break;
    case kActCall: op() = 9; break;
    case kActSummary: op() = 14; break;
    case kActOwnCopy: op() = 17; break;
    case kActEsc:
      NRopB[d] = 7;
      op() = 15;
      break;
    case kActGroupRet: op() = 24; break;
    case kActGroupPro: op() = 25; break;
    case kActOnSite: op() = 26; break;
    case kActTab: focusTo(1 - d); break;
    case kActMask: op() = 6; break;
    case kActPrev:
    case kActNext:
      if (KRYT[d].count > 0 && KIERsz != 0) op() = 5;
      break;
    case kActF6: op() = 12; break;
    case kActF7: op() = 11; break;
    case kActF8: op() = 10; break;
    case kActF9: op() = 18; break;
    case kActF10:
      KRYT[d].count = 0;
      op() = restricted() && d == 1 ? 0 : 2;
      break;
    case kActShiftF6: op() = 21; break;
    case kActShiftF8: op() = 13; break;
    case kActShiftF9: op() = 19; break;
    case kActOrder: op() = 22; break;
    case kActAltF8: op() = 16; break;
    case kActAltF9: op() = 23; break;
    case kActCtrlF10: return 1;
    case kActCtrlF8: PRIust(-1); break;
    default: break;
  }
  return 0;
}

// ---- details

int WYKop08p() {
  RAMA(48, 16);
  return 0;
}

int WYKop08a() {
  const int i = OPIsygD[0].selected;
  uint8_t book[kIdLen];
  if (!itemKey(0, i, book)) return 0;
  WYKop08p();
  EKRpri2(1619, " F10: koniec ");
  EKRpri2(1634, MZ(" Inny klawisz: ciąg dalszy "));
  auto clearInside = [] { CLREKR1O(19, 61, 5, 15); };
  auto reader = [](int32_t n) {
    if (restricted()) return;
    printLines(1, wrap(shownFields(1, n, nullptr), 40, 4), 5, 20);
  };
  bool stop = false;
  if (lent(status(0, i))) {
    const int32_t n = loanOfCopy(book);
    if (n > 0) {
      clearInside();
      reader(n);
      DISPjoxW(1023, 'l');
      stop = getzn("*", "*", 0) == kKeyF10;
    }
  }
  for (int k = 0; !stop; ++k) {
    const int32_t n = reservationOfCopy(book, k);
    if (n <= 0) break;
    clearInside();
    reader(n);
    DISPjoxR(1023);
    stop = getzn("*", "*", 0) == kKeyF10;
  }
  EKRdisTi();
  return 0;
}

int WYKop08b() {
  const int i = OPIsygD[1].selected;
  uint8_t book[kIdLen];
  if (!itemKey(1, i, book)) return 0;
  const bool res = status(1, i) == 'R';
  const int32_t n = entryOfSelected();
  if (n <= 0) return 0;
  WYKop08p();
  printLines(0, wrap(shownFields(0, n, book), 40, 4), 5, 20);
  if (res) DISPjoxR(1023);
  else DISPjoxW(1023, 'p');
  EKRpri2(1639, MZ(" Naciśnij jakiś klawisz "));
  getzn("*", "*", 0);
  EKRdisTi();
  return 0;
}

int WYKope08() {
  const int d = EKRllpp;
  op() = 7;
  const int i = OPIsygD[d].selected;
  if (i < 0 || i >= OPIsygD[d].count || status(d, i) == ' ') return 0;
  if (d == 0) WYKop08a();
  else WYKop08b();
  return 0;
}

// ---- the other side

int WYKop09c(int32_t document) {
  const int o = 1 - EKRllpp;
  KRYT[o].count = 0;
  ktoryD[o] = 0;
  ziluD[o] = 0;
  nrdok[o] = document;
  NRop[o] = 20;
  focusTo(o);
  return 0;
}

int WYKop09a() {
  const int i = OPIsygD[0].selected;
  uint8_t book[kIdLen];
  if (!itemKey(0, i, book)) return -1;
  const int32_t n = status(0, i) == 'R' ? reservationOfCopy(book, 0) : loanOfCopy(book);
  if (n <= 0) return -1;
  std::memcpy(wantKey[1], book, kIdLen);
  want[1] = true;
  return WYKop09c(n);
}

int WYKop09b() {
  const int i = OPIsygD[1].selected;
  uint8_t book[kIdLen];
  if (!itemKey(1, i, book)) return -1;
  const int32_t n = entryOfSelected();
  if (n <= 0) return -1;
  std::memcpy(wantKey[0], book, kIdLen);
  want[0] = true;
  return WYKop09c(n);
}

int WYKope09() {
  const int d = EKRllpp;
  op() = 7;
  const int i = OPIsygD[d].selected;
  if (i < 0 || i >= OPIsygD[d].count || status(d, i) == ' ') return 0;
  if (d == 0) WYKop09a();
  else WYKop09b();
  return 0;
}

// ---- summary

int WYKope14() {
  const int d = EKRllpp;
  op() = 7;
  int w = 0, p = 0, r = 0;
  for (int i = 0; i < OPIsygD[d].count; ++i) {
    const char s = OPIsygD[d].item[i].status;
    w += s == 'W';
    p += s == 'P';
    r += s == 'R';
  }
  RAMA(48, 12);
  EKRpri1(823, MZ("Identyfikatorów:"));
  prid1(849, OPIsygD[d].count);
  EKRpri1(923, MZ("W tym wypożyczonych:"));
  prid1(949, w + p);
  EKRpri1(1029, "przeterminowanych:");
  prid1(1049, p);
  if (r > 0) {
    EKRpri1(1123, "Zarezerwowano:");
    prid1(1149, r);
  }
  EKRpri2(1439, MZ(" Naciśnij jakiś klawisz "));
  getzn("*", "*", 0);
  EKRdisTi();
  return 0;
}

// ---- identifier entry

namespace {

// Exactly n keys, each shown as a star: an identifier typed under
// restricted access with a fixed length.
int starKeys(char* buffer, int n) {
  int k = 0;
  while (k < n) {
    const int c = getzn("*", "*", 0);
    if (c <= 0 || c > 255) continue;
    buffer[k] = static_cast<char>(c);
    pric0('*');
    ++k;
  }
  buffer[n] = 0;
  return n;
}

// The key length of database d's identifier index.
int identifierKeyLen(int d) {
  const int pos = nrjox[3 + d];
  if (pos < 0 || pos >= OPIindD[d].count) return kIdLen;
  return OPIindC.e[OPIindD[d].index[pos]].keyLen;
}

// One try on the focused panel: prefix, check characters cut, look-up of
// the identifier typed in code page `from`.
bool tryPanel(const std::string& typed, int from, int message) {
  const int d = EKRllpp;
  std::string t(opcje.JOXhasTx[d], static_cast<size_t>(opcje.JOXhasLx[d] > 0 ? opcje.JOXhasLx[d] : 0));
  std::string typedHere = typed;
  OPIkod(typedHere.data(), static_cast<int>(typedHere.size()), from, d);
  t += typedHere;
  const int cut = d == 0 ? (opcje.CyfK >> 8) & 0xFF : opcje.CyfK & 0xFF;
  if (cut > 0) {
    if (static_cast<int>(t.size()) <= cut) return false;
    t.resize(t.size() - static_cast<size_t>(cut));
  }
  if (t.empty()) return false;
  return CZYTide(t.c_str(), static_cast<int>(t.size()), message) == 0;
}

}  // namespace

namespace {

// The help topic of the identifier typed at the desk (Esc on a panel): the
// desk's keys, as the bar's "F1 HELP" left from the panel offers.
constexpr const char* kHelpIdentifier = "szu";

}  // namespace

int WYKop15a() {
  const int start = EKRllpp;
  op() = NRopB[start];
  char text[80] = {};
  // The text is read in the focused panel's code page.
  const int typedIn = wsklitM;
  CLREKRi(23);
  if (opcje.JOXhasL <= 0) EKRpri1(2300, "Podaj identyfikator:");
  GOTOXY2(0x1000 + 2321);
  if (opcje.JOXhasL > 0 || restricted()) {
    if (opcje.CyfKod > 0 && restricted()) starKeys(text, opcje.CyfKod > 32 ? 32 : opcje.CyfKod);
    else if (opcje.CyfKod > 0) scanjwX(text, -(opcje.CyfKod > 32 ? 32 : opcje.CyfKod));
    else scanjwX(text, 32);
  } else {
    scanjwH(text, 32, kHelpIdentifier, true);
  }
  CLREKRi(23);
  std::string typed = text;
  if (opcje.NIEdru2 & kOpt2StripZeros) {
    size_t z = 0;
    while (z < typed.size() && typed[z] == '0') ++z;
    typed.erase(0, z);
  }
  bool found = false;
  bool switched = false;
  if (!typed.empty() && opcje.JOXhasL > 0) {
    const std::string suf(opcje.JOXhasT, static_cast<size_t>(opcje.JOXhasL));
    if (typed.size() > suf.size() && typed.compare(typed.size() - suf.size(), suf.size(), suf) == 0)
      typed.resize(typed.size() - suf.size());
    else
      typed.clear();
  }
  if (!typed.empty()) {
    const bool automatic = !(opcje.NIEdru2 & kOpt2NoOtherDb);
    const int keyLen[2] = {identifierKeyLen(0), identifierKeyLen(1)};
    if (automatic && keyLen[start] < keyLen[1 - start] && static_cast<int>(typed.size()) > keyLen[start]) {
      focusTo(1 - start);
      switched = true;
    }
    found = tryPanel(typed, typedIn, automatic ? 0 : 1);
    if (!found && automatic) {
      focusTo(1 - EKRllpp);
      found = tryPanel(typed, typedIn, 1);
      if (!found) focusTo(1 - EKRllpp);
    }
    if (found) {
      op() = EKRllpp == 0 && (opcje.NIEdru2 & kOpt2BookToBorrower) ? 9 : 7;
      return 0;
    }
  }
  if (switched) focusTo(start);
  if (NRopB[start] == 7) DISPB0(0);
  return 0;
}


// ---- the document's own copy

int WYKope17() {
  op() = 7;
  if (EKRllpp != 0) return 0;
  uint8_t key[kIdLen];
  if (PANodsylacz(key)) {
    selectByKey(0, key);
    showSelected();
  }
  return 0;
}

// ---- loans view

int WYKop18a(int item, int row) {
  const int d = EKRllpp;
  const int32_t other = loanOfItem(item);
  if (other <= 0) return row;
  // The identifier with its runs of blanks collapsed.
  std::string id = itemText(d, item), shown;
  for (char c : id)
    if (c != ' ' || shown.empty() || shown.back() != ' ') shown += c;
  OPIust(d);
  EKRpri1(row * 100, shown.c_str());
  uint8_t book[kIdLen];
  const bool haveBook = itemKey(d, item, book);
  const int o = 1 - d;
  const std::vector<std::string> lines =
      wrap(shownFields(o, other, o == 0 && haveBook ? book : nullptr), 78 - 2, 4);
  int r = row + 1;
  for (const std::string& l : lines) {
    if (r >= 19) return -1;
    printLines(o, {l}, r++, 2);
  }
  // The loan data from the image filled again (the other document's read
  // kept it).
  loanOfItem(item);
  if (r > 19) return -1;
  const int last = DISPjoxX(r);
  return last < 0 ? -1 : last + 1;
}

namespace {
int nextLent(int from) {
  const int d = EKRllpp;
  for (int i = from < 0 ? 0 : from; i < OPIsygD[d].count; ++i)
    if (lent(OPIsygD[d].item[i].status)) return i;
  return -1;
}
int prevLent(int from) {
  const int d = EKRllpp;
  for (int i = from; i >= 0; --i)
    if (i < OPIsygD[d].count && lent(OPIsygD[d].item[i].status)) return i;
  return -1;
}
int lastShown18 = -1;
}  // namespace

int WYKop18b(int first) {
  CLREKR1O(0, 80, 0, 20);
  lastShown18 = -1;
  int row = 0;
  for (int i = nextLent(first); i >= 0; i = nextLent(i + 1)) {
    const int next = WYKop18a(i, row);
    if (next < 0) {
      // The item did not fit: cleared, it comes first on the next page.
      CLREKR1O(0, 80, row, 20);
      break;
    }
    lastShown18 = i;
    row = next;
    if (row >= 19) break;
  }
  return 0;
}

int WYKop18c() {
  int first = nextLent(0);
  for (;;) {
    WYKop18b(first);
    const int k = getzn("*", "*", 0);
    int to = first;
    switch (k) {
      case kKeyEsc:
      case kKeyF10: return 0;
      case kKeyHome:
      case kKeyCtrlHome: to = nextLent(0); break;
      case kKeyUp:
      case kKeyLeft:
      case kKeyPgUp:
      case kKeyCtrlLeft:
      case kKeyCtrlPgUp: to = prevLent(first - 1); break;
      case kKeyDown:
      case kKeyRight:
      case kKeyCtrlRight: to = nextLent(first + 1); break;
      case kKeyPgDn:
      case kKeyCtrlPgDn: to = lastShown18 >= 0 ? nextLent(lastShown18 + 1) : -1; break;
      default: break;
    }
    if (to >= 0) first = to;
  }
}

int WYKope18() {
  op() = 7;
  EKRscaTi();
  MENU18();
  WYKop18c();
  EKRdisTi();
  return 0;
}

// ---- loan list

namespace {

// A database text of the other side or of the panel to the list file.
void listText(int d, const std::string& t) {
  OPIust(d);
  PRIKtek2(t.c_str(), 0);
  OPIust(EKRllpp);
}

void listDate(const char* label, const char* date) {
  PRIKtek1(label);
  while (kan::DRUnrk < 19) PRIch(' ');
  PRIKtek3(date);
  PRInl();
}

// A day number as CCYY.MM.DD ("" outside the calendar): the due day of a
// loan of no days.
std::string dotted(int32_t day) {
  char t[13];
  DATzwr(day, 0, t);
  return t;
}

}  // namespace

int WYKop19a() {
  const int d = EKRllpp;
  PRIKtek1(MZ("Zestawienie wypożyczeń"));
  if (d == 1) PRIKtek1(" przez");
  PRIKtek1(":");
  PRInl();
  for (const std::string& f : shownFields(d, nrdok[d], nullptr)) {
    PRIKtek1("       ");
    listText(d, f);
    PRInl();
  }
  PRInl();
  PRInl();
  return 0;
}

int WYKop19c(int item) {
  const int d = EKRllpp;
  const int32_t other = loanOfItem(item);
  if (other <= 0) return 0;
  listText(d, itemText(d, item));
  uint8_t book[kIdLen];
  const bool haveBook = itemKey(d, item, book);
  const int o = 1 - d;
  for (const std::string& f : shownFields(o, other, o == 0 && haveBook ? book : nullptr)) {
    PRIch(' ');
    listText(o, f);
  }
  PRInl();
  loanOfItem(item);
  const LoanBlock b = d == 0 ? blokWL() : blokWP();
  listDate(MZ("Data wypożyczenia:"), dotted(b.day).c_str());
  char due[13] = {};
  DATzwr(b.day, b.period, due);
  listDate("Termin zwrotu:", due);
  if (b.reminders > 0) {
    listDate("Data ost. monitu", dotted(b.day + b.latest).c_str());
    PRIKtek1(MZ("Liczba monitów:    "));
    char n[12];
    std::snprintf(n, sizeof n, "%d", b.reminders);
    PRIKtek3(n);
    PRInl();
  }
  bool blank = true;
  for (int k = 0; k < 32 && b.comment[k]; ++k) blank = blank && b.comment[k] == ' ';
  if (!blank) {
    std::string c;
    for (int k = 0; k < 32 && b.comment[k]; ++k) c += static_cast<char>(b.comment[k]);
    while (!c.empty() && c.back() == ' ') c.pop_back();
    listText(0, c);
    PRInl();
  }
  PRInl();
  return 0;
}

int WYKop19b() {
  for (int i = nextLent(0); i >= 0; i = nextLent(i + 1)) WYKop19c(i);
  return 0;
}

int WYKop19d() {
  if (!(opcje.NIEdru1 & kOpt1ListNoFormFeed)) PRIff();
  if (PRIflush() != 0) {
    BLANzapis(PRIerrno);  // not "Wpisano do zbioru"
    return 0;
  }
  BLAN(625);
  if (!(opcje.NIEdru3 & kOpt3NoEditJoxo)) plat::view_text("joxo.txt");
  return 0;
}

// The statement of the reader's loans through the fixed reminder template:
// the reader (its opening section), each loan, the closing.  Each loan is
// put into the loan images and its book's number into nrdok[0] while it is
// written; the books panel's number is put back.
int WYKop19e() {
  if (PRIust5() != 0) return -1;
  if (kan::DRUdlw[0] == 0) kan::DRUdlw[0] = 50;
  const int32_t book = nrdok[0];
  bool opened = false;
  MONzapisBlad = false;
  for (int i = nextLent(0); i >= 0; i = nextLent(i + 1)) {
    const int32_t ref = loanOfItem(i);
    if (ref <= 0) continue;
    MOVstrWL();
    nrdok[0] = ref;
    if (!opened && MONwypi(1, 0, 1) != 0) break;
    opened = true;
    if (MONwypi(0, 0, 2) != 0) break;
  }
  if (opened && !MONzapisBlad) MONwypi(0, 0, 3);
  nrdok[0] = book;
  if (opened && !MONzapisBlad) BLAN(705);
  return 0;
}

// Channel 1 set up for the loan list: 0, or -1 when the dialog was left.
int WYKop19f() {
  if (kan::DRUdlw[1] > 0) {
    // Set up before: its file is opened again when a pair's end closed it.
    if (OTWlog(1) != 0) return -1;
    DRUwsk = 1;
    return 0;
  }
  if (PRIust(1) != 0) return -1;
  DRUwsk = 1;
  return 0;
}

int WYKop19g() {
  if (WYKop19f() != 0) return -1;
  WYKop19a();
  WYKop19b();
  return WYKop19d();
}

int WYKope19() {
  op() = 7;
  EKRscaTi();
  if (EKRllpp == 1 && (opcje.NIEdru2 & kOpt2Statement) && opcje.JAKmon) WYKop19e();
  else WYKop19g();
  EKRdisTi();
  return 0;
}

// ---- show again, visit

int WYKope20() {
  if (readShow(EKRllpp == 1) != 0) {
    WYKblad(2);
    op() = 0;
    return 0;
  }
  op() = 7;
  return 0;
}

int WYKope23() {
  op() = 7;
  if (EKRllpp != 1) return 0;
  uint8_t reader[kIdLen];
  if (!readerKey(reader)) return 0;
  if (USTdat() != 0) return 0;
  std::memset(OPIindO, 0, sizeof OPIindO);
  MovDat86(reinterpret_cast<const char*>(Daty), reinterpret_cast<char*>(PTRdatSO));
  std::memcpy(PTRideSO, reader, kIdLen);
  WPIindSO();
  BLAN(660);
  return 0;
}

}  // namespace loans
