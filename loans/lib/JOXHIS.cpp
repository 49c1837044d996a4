// Loan history and visits: see JOXHIS.h.
#include "loans/lib/JOXHIS.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXCZY.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLOG.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOGR.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRO.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSZU.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "storage/description.h"

namespace loans {

int NRopeh = 0, NRopeh1 = 0;
uint8_t ROBszu[17] = {};
char HISide[33] = {};

namespace {

// The coded identifier the walk looks for.
uint8_t HISkey[kIdLen];

constexpr int kVisits = 4;  // the menu position of the visits

bool visits() { return NRopeh == kVisits; }
// The history shown is a book's.
bool HISbook = false;

// A write to joxo.txt that failed: said once, and the file is given up
// (the history goes on on the screen only).
void lost() {
  const int err = errno;
  plat::close_settled(FDeks);
  FDeks = -1;
  BLANzapis(err);
}

void write1(const char* text) {
  if (FDeks >= 0 && Lwrite1(FDeks, text, static_cast<int>(std::strlen(text))) < 0) lost();
}

// The identifier decoded for showing, trailing blanks dropped; a reader's
// as stars under restricted access.  out holds 33 bytes.
void decoded(int b, const uint8_t* id, char* out) {
  KLUdek(id, out, kIdLen);
  int n = kIdLen;
  while (n > 0 && out[n - 1] == ' ') --n;
  out[n] = 0;
  if (b == 1 && NIEczyt)
    for (int i = 0; i < n; ++i) out[i] = '*';
}

// The short description of the document in the record buffer: per field
// occurrence holding subfields with loans flag 8, a line of them.
void writeShort(int b) {
  const uint8_t* buf = reinterpret_cast<const uint8_t*>(PTRB2);
  // The column count is the number of subfields on the occurrence's line.
  int field = -1, column = 0;
  for (int i = 0; i < OPIdokD.count; ++i) {
    if (CZYskr(b, i, &field, &column, nullptr) != 0) continue;
    const int e = OPIdokD.element[i];
    const int32_t p = OPIdokD.position[i];
    if (p < 0 || p >= OPIdokD.textEnd) continue;
    if (column++ == 0) write1("\n  ");
    const int n = textLength(buf + p, OPIdokD.textEnd - p);
    if (b == 1 && NIEczyt && e == nrjox[2]) {
      // The reader identifier itself: stars, as on the panel.
      char stars[80];
      const int m = n < 79 ? n : 79;
      std::memset(stars, '*', static_cast<size_t>(m));
      stars[m] = 0;
      write1(stars);
    } else {
      if (FDeks >= 0 && Lwrite2(FDeks, reinterpret_cast<const char*>(buf + p), n) < 0) lost();
    }
    write1("  ");
  }
}

// The history screen: the frame, the rulers and the key bar.
void screen() { MENU21(); }

// The search prompt: the text typed (0 characters clears the search).
void askSearch() {
  EKRscaTi();
  CLREKR1O(23, 57, 9, 13);
  Ramka(9, 23, 12, 56);
  EKRpri1(1028, "Szukanie tylko do przodu");
  EKRpri1(1124, MZ("Czego szukać:"));
  GOTOXY2(0x1000 + 1138);
  char typed[17] = {};
  int n = scanjw(typed, 16);
  EKRdisTi();
  if (n < 0) n = 0;
  if (n > 16) n = 16;
  ROBszu[0] = static_cast<uint8_t>(n);
  std::memcpy(ROBszu + 1, typed, static_cast<size_t>(n));
}

// The document number of b's identifier id, through b's identifier index:
// 0, -1 none.
int findDoc(int b, const uint8_t* ident, int32_t* ref) {
  return SZUnr(b, ident, ref) == 0 ? 0 : -1;
}

// Reads document n of b and shows it in b's panel, the window 4 rows
// shorter (the loan box stands below it); book (or null) is the copy or
// loan marked.  0, -1 not read.
int composeDoc(int b, int32_t n, const uint8_t* book) {
  EKRllpp = b;
  OPIust(b);
  USTpanel(b);
  if (CZYTbaz(b, n) != 0) return -1;
  nrdok[b] = n;
  // A document whose loans still stand under an older identifier has them
  // moved first, as whenever a panel reads its document.
  if ((b == 0 && opcje.IdStK > 0) || (b == 1 && opcje.IdSt > 0)) CZYTdokZ();
  KRYTsygL = book != nullptr;
  if (book) std::memcpy(KRYTsyg, book, kIdLen);
  if (b == 1) {
    OPIsyg.selected = book ? -2 : 0;
    if (DOCZjox() != 0) {
      KRYTsygL = false;
      return -1;
    }
  }
  OPIsygD[b].selected = book ? -2 : 0;
  BUFpeD[b] = 0;
  BUFDPR();
  KRYTsygL = false;
  PanelItems& items = OPIsygD[b];
  if (b == 1) items.selected = static_cast<int16_t>(OPIsyg.selected >= 0 ? OPIsyg.selected : -1);
  if (items.selected >= items.count) items.selected = static_cast<int16_t>(items.count - 1);
  if (items.selected < -1) items.selected = -1;
  EKRindWY = kPanelRows - 4;
  CLREKR1O(EKRind.left, EKRind.left + EKRindSZ, EKRind.top - 2, EKRind.top + EKRindWY);
  DISPB0(0);
  DISPBpe();
  return 0;
}

}  // namespace

int Lwrite1(int handle, const char* text, int length) {
  char out[256];
  int done = 0;
  while (done < length) {
    int n = 0;
    while (done < length && n < static_cast<int>(sizeof out))
      out[n++] = static_cast<char>(KodZnak(static_cast<uint8_t>(text[done++]), 1));
    if (!plat::write_whole_text(handle, out, static_cast<uint32_t>(n))) return -1;
  }
  return length;
}

int Lwrite2(int handle, const char* text, int length) {
  char out[256];
  int i = 0;
  while (i < length) {
    int n = 0;
    while (i < length && n < static_cast<int>(sizeof out)) {
      const uint8_t c = static_cast<uint8_t>(text[i++]);
      if (c == '|' || c == 0xBA) continue;
      if (c == '~') {
        ++i;  // the escape and the byte it escapes
        continue;
      }
      out[n++] = static_cast<char>(KodZnak(c, 2));
    }
    if (!plat::write_whole_text(handle, out, static_cast<uint32_t>(n))) return -1;
  }
  return length;
}

bool HISzaw(int b, const uint8_t* text, int length) {
  if (length <= 0) return true;
  const uint8_t* buf = reinterpret_cast<const uint8_t*>(PTRB2);
  for (int i = 0; i < OPIdokD.count; ++i) {
    if (!CZYpole(OPIdokD.element[i], b)) continue;
    const int32_t p = OPIdokD.position[i];
    if (p < 0 || p >= OPIdokD.textEnd) continue;
    const uint8_t* t = buf + p;
    const int n = textLength(t, OPIdokD.textEnd - p);
    for (int s = 0; s + length <= n; ++s) {
      int k = 0;
      while (k < length && TOUP(t[s + k]) == TOUP(text[k])) ++k;
      if (k == length) return true;
    }
  }
  return false;
}

int HISdok(int b, const uint8_t* id, const uint8_t* book, int message) {
  EKRllpp = b;
  OPIust(b);
  USTpanel(b);
  const int left = EKRind.left;
  CLREKR1O(left + 3, left + 34, 3, 9);
  Ramka(3, left + 3, 8, left + 33);
  char shown[kIdLen + 1];
  decoded(b, id, shown);
  char first[26] = {};
  std::memcpy(first, shown, 25);
  EKRpri1(500 + left + 5, first);
  if (std::strlen(shown) > 25) EKRpri1(600 + left + 5, shown + 25);
  int32_t ref = 0;
  if (findDoc(b, id, &ref) != 0) {
    if (message && !(opcje.NIEdru3 & kOpt3HistSkipMissing)) BLAN(125);
    return -1;
  }
  // The copy (books) or the loan (readers) to mark is looked up afresh.
  ktoryD[b] = 0;
  ziluD[b] = 0;
  if (composeDoc(b, ref, book) != 0) {
    BLAN(65);
    return -2;
  }
  return 0;
}

namespace {

// Shows (and writes) the document of b with identifier id; book marks the
// copy or the loan of that book.
int show(int b, const uint8_t* id, const uint8_t* book) {
  uint8_t idCopy[kIdLen], bookCopy[kIdLen];
  std::memcpy(idCopy, id, kIdLen);
  if (book) std::memcpy(bookCopy, book, kIdLen);
  if (HISdok(b, idCopy, book ? bookCopy : nullptr, 1) != 0) return -1;
  if (FDeks >= 0) {
    char shown[kIdLen + 1];
    decoded(b, idCopy, shown);
    write1("\n\n");
    write1(shown);
    OPIust(b);
    writeShort(b);
  }
  return 0;
}

}  // namespace

int HISjox4(int b) {
  if (visits()) return show(b, PTRideSO, nullptr);
  return show(b, b == 0 ? PTRsygST : PTRideST, PTRsygST);
}

int HISjox4a() {
  const bool book = HISbook;
  CLREKR1O(23, 58, 18, 23);
  EKRpriS(1822, book ? MZ("********  HISTORIA KSIĄŻKI  ********") : "******  HISTORIA CZYTELNIKA  *******");
  EKRpri1(2025, MZ("Data wypożyczenia:"));
  EKRpri1(2125, "Data zwrotu:");
  char loan[7], back[7];
  std::memcpy(loan, PTRdrwST, 6);
  std::memcpy(back, PTRdrzST, 6);
  loan[6] = back[6] = 0;
  const bool out = std::strcmp(back, "000000") == 0;
  WYPdat1(loan, 2044);
  if (out) EKRpri1(2144, MZ("wypożyczone"));
  else WYPdat1(back, 2144);
  if (FDeks >= 0) {
    // "\n  CCYY.MM.DD - CCYY.MM.DD \n", each century the desk's window's
    // (Dat6Zn): a loan of 1999 is written as of 1999, not of 2099.
    char line[40];
    std::memcpy(line, "\n  20xx.xx.xx - 20xx.xx.xx \n", 29);
    auto fill = [&](int at, const char* d) {
      char d8[8];
      Dat6Zn(d, d8);
      line[at] = d8[0];
      line[at + 1] = d8[1];
      line[at + 2] = d8[2];
      line[at + 3] = d8[3];
      line[at + 5] = d8[4];
      line[at + 6] = d8[5];
      line[at + 8] = d8[6];
      line[at + 9] = d8[7];
    };
    fill(3, loan);
    if (out) {
      char head[20];
      std::memcpy(head, line, 16);
      head[16] = 0;
      write1(head);
      write1(MZ("wypożyczone \n"));
    } else {
      fill(16, back);
      write1(line);
    }
  }
  return 0;
}

int HISjox4c() {
  CLREKR1O(23, 58, 18, 23);
  EKRpriS(1822, "****** ODWIEDZINY CZYTELNIKA *******");
  EKRpri1(2125, "Data odwiedzin:");
  char date[7];
  std::memcpy(date, PTRdatSO, 6);
  date[6] = 0;
  WYPdat1(date, 2144);
  return 0;
}

int HISjox5() {
  for (;;) {
    const int k = getzn("*", "*", 2);
    const int a = HLPprz(k, "his");
    if (a < 3) return a;
    switch (k) {
      case kKeyF2:
      case kKeyF3:
        MAS(k);
        return 3;
      case 'S':
        askSearch();
        if (ROBszu[0] > 0) return 1;
        return 3;
      default: break;
    }
  }
}

int HISjox3(int kind, int length) {
  const bool vis = visits();
  const bool book = !vis && kind == 1;
  const char* symbol = vis ? "so" : "st";
  HISbook = book;
  ROBszu[0] = 0;
  if (length < 0) length = 0;
  if (length > 32) length = 32;
  uint8_t text[40];
  std::memcpy(text, HISide, static_cast<size_t>(length));
  text[length] = 0xFD;
  if (KLUbud(text, HISkey, book ? 0 : 1) != 0) std::memset(HISkey, 0, kIdLen);
  uint8_t* place = vis ? PTRideSO : book ? PTRsygST : PTRideST;
  std::memcpy(place, HISkey, kIdLen);
  screen();
  if (FDeks >= 0) {
    write1("\n******************************");
    write1(MZ("\nHistoria wypożyczeń dla "));
    write1(book ? MZ("książki:") : "czytelnika:");
  }
  // The image of the walk's index, kept across the documents' look-ups.
  uint8_t* image = vis ? OPIindO : OPIindS;
  const size_t imageLen = vis ? sizeof OPIindO : sizeof OPIindS;
  uint8_t keep[sizeof OPIindS];
  if (show(book ? 0 : 1, HISkey, nullptr) != 0) return 0;
  char mode = 'Z';
  bool backward = true;
  int32_t ref = 0;
  int32_t found = 0;
  bool passing = false;
  for (;;) {
    if (CZYkon() != 0) return 0;
    // Newest first in the order of the days (a loan of 1999 is older than
    // one of 2000, whatever the keys' texts say).
    const int rc = INDgetDni(symbol, &ref, mode);
    if (rc == 67) return 0;
    if (rc != 0) {
      if (found == 0) {
        BLAN(vis ? 105 : 145);
        write1(MZ("\nBrak wypożyczeń dla tego identyfikatora\n"));
        return 0;
      }
      BLAN(book ? 210 : 195);
      if (FDeks >= 0) return 0;
      // Round at the end of the index: the entry at that end again.
      ROBszu[0] = 0;
      mode = backward ? 'A' : 'Z';
      backward = !backward;
      continue;
    }
    mode = backward ? 'P' : 'N';
    if (std::memcmp(place, HISkey, kIdLen) != 0) {
      if (!passing) EKRpri1(2400, MZ("Szukanie, proszę czekać"));
      passing = true;
      continue;
    }
    if (passing) CLREKRi(24);
    passing = false;
    ++found;
    std::memcpy(keep, image, imageLen);
    const int32_t keepRef = ref;
    for (;;) {
      if (vis) {
        HISjox4c();
      } else {
        const int other = book ? 1 : 0;
        const int shown = HISjox4(other);
        if (ROBszu[0] > 0 && (shown != 0 || !HISzaw(other, ROBszu + 1, ROBszu[0]))) {
          std::memcpy(image, keep, imageLen);
          break;  // passed over by the search
        }
        std::memcpy(image, keep, imageLen);
        HISjox4a();
      }
      if (FDeks >= 0) break;
      const int a = HISjox5();
      std::memcpy(image, keep, imageLen);
      ref = keepRef;
      if (a == 0) return 0;
      if (a == -1) return -1;
      if (a == 3) {
        // The same entry again on a fresh screen.
        screen();
        if (show(book ? 0 : 1, HISkey, nullptr) != 0) return 0;
        std::memcpy(image, keep, imageLen);
        continue;
      }
      backward = a == 1;
      mode = backward ? 'P' : 'N';
      break;
    }
    ref = keepRef;
  }
}

int HISjox1(int kind) {
  if (NRopeh1) {
    RAMA(46, 12);
    EKRpri1(821, kind == 1 ? MZ(" Czy na pewno wpisać historię książki  ") : MZ("Czy na pewno wpisać historię czytelnika"));
    EKRpri1(931, "do zbioru JOXO.TXT");
    const int yes = CZYpotw(1121, 1);
    EKRdisTi();
    if (yes != 0) return 0;
    FDeks = plat::open("joxo.txt", O_WRONLY | O_CREAT | O_APPEND, 0664);
    if (FDeks < 0) {
      FDeks = -1;
      BLAN(470);
      return 0;
    }
  }
  for (;;) {
    std::memset(HISide, 0, sizeof HISide);
    const int n = DajIdt(kind == 1 ? 1 : 0, MZ("Historia czytelnika / książki"), HISide);
    if (n <= 0) break;
    if (HISjox3(kind, static_cast<int>(std::strlen(HISide))) != 0) break;
  }
  if (FDeks >= 0 && plat::close(FDeks) != 0) BLANzapis(errno);
  FDeks = -1;
  return 0;
}

namespace {

void menu() {
  CLREKR();
  MENU2f();
  EKRpriS(222, MZ("Historia czytelnika, książki, ..."));
}

void arrow(bool on) {
  const int row = 8 + 2 * NRopeh;
  if (on) StrzP(row, 7, 5);
  else Strz0(row, 7, 5);
}

}  // namespace

int HISjox() {
  NRopeh = 0;
  NRopeh1 = 0;
  menu();
  for (;;) {
    arrow(true);
    int k = getzn("*", "*", 2);
    if (k == kKeyEnter) {
      static const int byPos[6] = {'H', 'U', 'I', 'K', 'O', 'C'};
      k = byPos[NRopeh];
    }
    int kind = -1;
    switch (k) {
      case 'H':
      case kKeyF1:
        arrow(false);
        NRopeh = 0;
        arrow(true);
        HLPszu("prw", 0);
        continue;
      case 'U':
      case kKeyShiftF1:
        arrow(false);
        NRopeh = 1;
        arrow(true);
        HLPszu("prw", 1);
        continue;
      case 'I': NRopeh = 2, NRopeh1 = 0, kind = 0; break;
      case 'W': NRopeh = 2, NRopeh1 = 1, kind = 0; break;
      case 'K': NRopeh = 3, NRopeh1 = 0, kind = 1; break;
      case 'Z': NRopeh = 3, NRopeh1 = 1, kind = 1; break;
      case 'O': NRopeh = 4, NRopeh1 = 0, kind = 0; break;
      case 'C':
      case kKeyF10: return 0;
      case 'X':
      case kKeyCtrlF10: return -1;
      case kKeyUp:
      case kKeyDown:
      case kKeyHome:
      case kKeyEnd: {
        arrow(false);
        if (k == kKeyUp) NRopeh = NRopeh <= 0 ? 5 : NRopeh - 1;
        else if (k == kKeyDown) NRopeh = NRopeh >= 5 ? 0 : NRopeh + 1;
        else NRopeh = k == kKeyHome ? 0 : 5;
        continue;
      }
      default: continue;
    }
    HISjox1(kind);
    NRopeh1 = 0;
    menu();
  }
}

}  // namespace loans
