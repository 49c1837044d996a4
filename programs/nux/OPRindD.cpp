// The duplicate-detection index (F9 of the index menu): one B-tree index
// "ss" (key type "a ", 72-byte keys, duplicates allowed, no data) with an
// entry per document, its key built from chosen subfields (their first and
// last characters and their digits), so that documents describing the same
// item get equal keys.  Its definition is the DuplicateIndexRecord of the
// description (its record number at +124 of the OrgRecord).
//
// The screen defines the index, fills it, removes the keys that occur only
// once (what stays are the groups of probable duplicates), writes the
// document numbers of the groups to a list file, and writes each key back
// into its document as a new field occurrence.  The write-back keeps the
// document's index keys in step: its keys are removed before the document
// changes and added after, as every other writer does, so that a chosen
// subfield that feeds an index has its keys too.  Filling, pruning and
// writing back hold the database lock file for their run.
#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "batch/GRUMOD1.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "programs/nux/NUX.h"
#include "programs/nux/NUXind.h"
#include "programs/nux/NUXrun.h"
#include "programs/nux/NUXusu.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "retrieval/NUXF.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/btree.h"

int CzyPus = 0;

namespace {

constexpr int kMsgNoDupIndex = 970;          // "Brak indeksu duplikatów"
constexpr int kMsgDeleted = 1045;            // "Indeks usunięto"
constexpr int kMsgCreated = 1048;            // "Indeks założono"
constexpr int kMsgDeletedWithErrors = 1050;  // "Indeks usunięto, ale były błędy przy usuwaniu"
constexpr int kMsgFillEnd = 1075;            // "Koniec wypełniania indeksu duplikatów"
constexpr int kMsgIndexKept = 1410;          // "Indeksu nie usunięto, pozostaje w opisie bazy"
constexpr int kMsgNoField = 275;             // "Nie ma takiego pola"
constexpr int kMsgNoSubfield = 270;          // "Nie ma takiego podpola"
constexpr int kMsgWriteFailed = 70;          // "Błąd przy zapisywaniu dokumentu"

constexpr const char* kSymbol = "ss";
constexpr int kKeyLen = 72;
constexpr int kJournalRestart = 193;
constexpr int kRoom = 510;

bool defined() { return OPIorg.dupRec != 0; }

// The paths of the database, kept so that a journal restart reopens the
// same files whatever the name buffer holds by then.
char g_paths[kNameListAt];
void keepPaths() { std::memcpy(g_paths, BUFOR, sizeof g_paths); }

// Closes slot 0 and opens it again as given (a new journal starts).
int restart(char org, char baz, char ind) {
  ZAMbaz(0);
  std::memcpy(BUFOR, g_paths, sizeof g_paths);
  if (OTWbaz0(0, org, baz, ind) != 0) {
    ZAMbaz(0);
    return -1;
  }
  return 0;
}

void logText(const char* text) { LOGwpi(0, text, 0); }

// The last document the filling of the duplicate index dealt with: what
// "Ostatni opracowany dokument" names, as the index filling names it (a
// whole pass ends on the last document, not on the number past it).
int32_t g_reached = 0;

// The name of element e (12 characters, fillers as blanks).
std::string nameOf(int e) {
  char text[13] = {};
  for (int i = 0; i < 12; ++i) {
    const int c = e >= 0 && e < OPInaz.count ? static_cast<unsigned char>(OPInaz.el[e].name[i]) : ' ';
    text[i] = static_cast<char>(TOSP(c));
  }
  return std::string(text, 12);
}

// A name typed on a new line after the prompt; its length.
int askName(const char* prompt, char text[13]) {
  printN(1);
  printw(prompt);
  std::memset(text, 0, 13);
  return scanjww(text, 12);
}

// A decoded key of 72 codes.
std::string decoded(const uint8_t* key) {
  char text[kKeyLen + 1] = {};
  DEKODt(key, text, kKeyLen, 0);
  for (int i = 0; i < kKeyLen; ++i)
    if (text[i] == 0) text[i] = ' ';
  return std::string(text, kKeyLen);
}

void showKey(int row, const uint8_t* key) {
  CLREKRi(row);
  EKRpri1(row * 100 + 6, decoded(key).c_str());
}

}  // namespace

// -------------------------------------------------------------- the key

int DUPkey(uint8_t out[72]) {
  uint8_t b[kRoom + kKeyLen + 8] = {};
  int L = 0;
  const DuplicateIndexRecord& d = IOPIdup;
  for (int pass = 1; pass <= 3 && L <= kKeyLen; ++pass) {
    for (int k = 0; k < d.count && k < kDupItems && L <= kKeyLen; ++k) {
      const int n = d.items[k].chars;
      for (int i = 0; i < OPIdok1.h.count && L <= kKeyLen; ++i) {
        if (OPIdok1.e[i].element != d.items[k].element) continue;
        int len = 0;
        const uint8_t* text = KRYtext(i, &len);
        if (text == nullptr) continue;
        if (pass == 1 && n != 0) {
          int start = 0;
          L += KODt0(text, &start, len, b + L, n, 1, 0);
        } else if (pass == 2) {
          for (int c = 0; c < len && L <= kKeyLen; ++c)
            if (text[c] >= '0' && text[c] <= '9') b[L++] = static_cast<uint8_t>(KODz(text[c], 0));
        } else if (pass == 3 && n != 0 && len > n) {
          int start = len - n;
          L += KODt0(text, &start, n, b + L, n, 1, 0);
        }
        for (int z = L; z < L + kKeyLen && z < static_cast<int>(sizeof b); ++z) b[z] = 0;
        if (L > 0 && b[L - 1] != 0) b[L++] = 0;
      }
    }
  }
  std::memcpy(out, b, kKeyLen);
  return L;
}

// -------------------------------------------------------------- the menu

int OPRindD1a() {
  if (NUXotw1(1) != 0) return -1;
  const bool def = defined();
  ZAMbaz(0);
  CLREKR();
  INDmen();
  EKRpri2(612, MZ(" ZAKŁADANIE, WYPEŁNIANIE I USUWANIE INDEKSU DUPLIKATÓW "));
  WypTek0(816);
  if (def) {
    EKRpri1(1016, MZ("F1: wyświetlenie budowy indeksu"));
    EKRpri1(1116, MZ("F2: usuwanie indeksu"));
    EKRpri1(1208, MZ("Shift + F2: usuwanie zawartości indeksu"));
    if (Ildok > 0) {
      EKRpri1(1316, MZ("F7: wypełnianie indeksu"));
      EKRpri1(1408, MZ("Shift + F7: wypełnianie indeksu i usuwanie pojedynczych wystąpień"));
      EKRpri1(1516, MZ("F8: usuwanie pojedynczych wystąpień"));
      EKRpri1(1616, MZ("F9: stworzenie listy zaznaczonych dokumentów"));
      EKRpri1(1708, MZ("Shift + F9: dopisanie wartości do dokumentów"));
    }
  } else {
    EKRpri1(1016, MZ("F3: definiowanie indeksu"));
  }
  EKRpri1(1816, "F10:koniec");
  return def ? 1 : 0;
}

int OPRindD1b() {
  // Whether the index is defined, as the drawing found it.
  if (NUXotw1(1) != 0) return -1;
  const bool def = defined();
  ZAMbaz(0);
  const bool docs = Ildok > 0;
  for (;;) {
    const int k = getzn("*", "*", 0);
    int rc = 0;
    switch (k) {
      case kKeyF1:
        if (!def) continue;
        rc = HLPindD();
        break;
      case kKeyF2:
        if (!def) continue;
        rc = USUindD(0);
        break;
      case kKeyShiftF2:
        if (!def) continue;
        rc = USUindD(1);
        break;
      case kKeyF3:
        if (def) continue;
        rc = DOPindD();
        break;
      case kKeyF7:
      case kKeyShiftF7:
        if (!def || !docs) continue;
        rc = WYPindD(k == kKeyShiftF7);
        break;
      case kKeyF8:
        if (!def) continue;
        rc = JEDindD();
        break;
      case kKeyF9:
        if (!def) continue;
        rc = ZAPlisD();
        break;
      case kKeyShiftF9:
        if (!def || !docs) continue;
        rc = DOPdokD();
        break;
      case kKeyF10: return 1;
      default: continue;
    }
    return rc != 0 ? 1 : 0;
  }
}

int OPRindD() {
  for (;;) {
    if (OPRindD1a() < 0) return 0;
    if (OPRindD1b() != 0) return 0;
  }
}

// ------------------------------------------------------------ defining

int DOPindD1() {
  IOPIdup = DuplicateIndexRecord{};
  int n = 0;
  while (n < kDupItems) {
    char text[13];
    const int fl = askName(MZ("podaj nazwę pola       "), text);
    if (fl == 0) break;
    const int f = SZSTRP(reinterpret_cast<const unsigned char*>(text), fl);
    if (f < 0) continue;
    const int sl = askName(MZ("podaj nazwę podpola    "), text);
    if (sl == 0) continue;
    const int s = SZSTRQ(reinterpret_cast<const unsigned char*>(text), sl, f);
    if (s < 0) continue;
    printN(1);
    printw(MZ("podaj liczbę znaków   "));
    const int chars = NUXczytN();
    if (chars < 0) continue;
    IOPIdup.items[n].element = static_cast<int16_t>(s);
    IOPIdup.items[n].chars = static_cast<uint8_t>(chars);
    ++n;
  }
  IOPIdup.count = static_cast<int16_t>(n);
  return n;
}

int DOPindD() {
  if (OPRindO() != 0) return -1;
  CLREKR();
  INDmen3();
  EKRpri2(622, MZ(" ZAKŁADANIE INDEKSU DUPLIKATÓW "));
  EKRpri1(700, MZ("We wszystkich odpowiedziach: \"Enter\" - rezygnacja lub koniec"));
  GOTOXY(8, 0);
  KURSOR(1);
  const int n = DOPindD1();
  KURSOR(0);
  bool created = false;
  if (n > 0 && ZAPdup(0, 0) == 0) {
    rcnux = CREATXa(id[0][1], kSymbol, kKeyLen, "a ", 'D', 0);
    if (rcnux == 0) {
      created = true;
    } else {
      // No index without its definition's tree: the record goes again.
      nuxblad(8);
      ZAPdup(0, 2);
      OPIorg.dupRec = 0;
    }
  }
  const int rc = OPRindX(1);
  if (created && rc == 0) BLAN(kMsgCreated);
  return rc;
}

// ------------------------------------------------- deleting and emptying

int USUindD1(int kind) {
  RAMAx(2307);
  EKRpri1(828, "CZY NA PEWNO CHCESZ");
  EKRpri1(926, kind == 0 ? MZ("USUNĄĆ INDEKS DUPLIKATÓW") : MZ("USUNĄĆ ZAWARTOŚĆ INDEKSU DUPLIKATÓW"));
  EKRpri1(1221, MZ("tak - duże T        nie - inny klawisz"));
  return getzn("*", "*", 0) == 'T' ? 0 : -1;
}

int USUindD2(int kind) {
  rcnux = DELETX(id[0][1], kSymbol, kind + 1);
  const bool gone = rcnux == 0 || rcnux == -1 || rcnux == ST_NOINDEX;
  if (rcnux == ST_NOINDEX) BLAN(kMsgNoDupIndex);
  else if (rcnux == -1) BLAN(kMsgDeletedWithErrors);
  else if (rcnux != 0) nuxblad(9);
  else BLAN(kMsgDeleted);
  if (kind != 0) return 0;
  if (!gone) {
    // The tree is still there: its definition stays with it.
    BLAN(kMsgIndexKept);
    return 0;
  }
  // The record goes; the reference is cleared whatever that gives.
  ZAPdup(0, 2);
  OPIorg.dupRec = 0;
  return 0;
}

int USUindD(int kind) {
  if (USUindD1(kind) != 0) return 0;
  NUXlock lock;
  if (lock.take() != 0) return 0;
  CLREKR();
  EKRpri2(620, kind == 0 ? MZ(" USUWANIE INDEKSU DUPLIKATÓW ") : MZ(" USUWANIE ZAWARTOŚCI INDEKSU DUPLIKATÓW "));
  if (OPRindO() != 0) return -1;
  USUindD2(kind);
  return OPRindX(1);
}

// -------------------------------------------------------------- filling

int WYPindD2() {
  uint8_t key[kKeyLen];
  const int L = DUPkey(key);
  if (L == 0 && !CzyPus) return 0;
  static const uint8_t noData[4] = {};
  const int rc = ADDKEY(id[0][1], kSymbol, key, nrdok, noData);
  if (rc == ST_OK || rc == ST_PAIREXISTS) return 0;
  if (rc == ST_OSERR) {
    BLAwewy();
    return 0;
  }
  FATAL(rc, 7);
}

int WYPindD1() {
  int row = 0;
  auto line = [&row] {
    printN(1);
    printw(MZ("Opracowano dokument:           opracowano dokumentów:        "));
    int pos = 0;
    DAJXY1(&pos);
    row = pos / 100;
  };
  line();
  int32_t count = 0;
  g_reached = nrdok - 1;
  for (;; ++nrdok) {
    const int rc = CZYTbaz(0, nrdok);
    if (rc == -1) return 0;
    if (rc == 0) {
      WYPindD2();
      ++count;
      char b[16];
      std::snprintf(b, sizeof b, "%8d", nrdok);
      EKRpri1(row * 100 + 21, b);
      std::snprintf(b, sizeof b, "%7d", count);
      EKRpri1(row * 100 + 54, b);
    }
    g_reached = nrdok;
    if (CZYkon() != 0) return -1;
    if (btKRON.count > kJournalRestart) {
      if (restart('r', 'r', 'v') != 0) return -1;
      logText(("Start kroniki - dokument: " + std::to_string(nrdok)).c_str());
      EKRpri1(row * 100 + 63, " Start kroniki");
      line();
    }
  }
}

int WYPindD(int thenRemove) {
  int rc = 0;
  {
    NUXlock lock;
    if (lock.take() != 0) return 0;
    keepPaths();
    if (NUXotw4('v', 1) != 0) return -1;
    if (CZYTdup(0) != 0) {
      ZAMbaz(0);
      return -1;
    }
    const int keptBLwe = BLwe;
    BLwe = 2;
    CLREKR();
    EKRpri2(624, MZ(" WYPEŁNIANIE INDEKSU DUPLIKATÓW "));
    GOTOXY(7, 0);
    KURSOR(1);
    printw(MZ("Czy wartości puste też wprowadzać (T lub N)   "));
    CzyPus = NUXtak(0) == 0 ? 1 : 0;  // Enter: empty values left out
    printN(1);
    printw(MZ("Podaj początkowy numer dokumentu (\"Enter\" - rezygnować)   "));
    char text[12] = {};
    scanjw(text, 8);
    int32_t start = 0;
    plat::number_digits(text, INT32_MAX, &start);
    KURSOR(0);
    if (start == 0) {
      BLwe = keptBLwe;
      ZAMbaz(0);
      return 0;
    }
    if (OTWlog() != 0) {
      BLwe = keptBLwe;
      ZAMbaz(0);
      return -1;
    }
    logText((MZ("Wypełnianie indeksu duplikatów od dokumentu: ") + std::to_string(start)).c_str());
    INDmen4b();
    nrdok = start;
    rc = WYPindD1();
    logText(("Ostatni opracowany dokument: " + std::to_string(g_reached)).c_str());
    ZAMlog();
    BLwe = keptBLwe;
    printN(1);
    printw1("Ostatni opracowany dokument:$$$$$$$$", g_reached);
    if (ZAMbaz(0) != 0) rc = -1;
    if (rc == 0 && !thenRemove) BLAN(kMsgFillEnd);
  }
  if (rc == 0 && thenRemove) return JEDindD();
  return 0;
}

// ------------------------------------------- removing single occurrences

int JEDindD1() {
  uint8_t key[kIndKeyRoom] = {}, next[kIndKeyRoom] = {};
  int32_t ref = 0, nref = 0;
  int rc = GETKEY(id[0][1], kSymbol, key, &ref, 'A', nullptr, 0, nullptr);
  while (rc == ST_OK) {
    if (KONczy() != 0) return -2;
    std::memcpy(next, key, kKeyLen);
    nref = ref;
    const int n = GETKEY(id[0][1], kSymbol, next, &nref, 'N', nullptr, 0, nullptr);
    if (n == ST_OK && std::memcmp(next, key, kKeyLen) == 0) {
      // A key of several documents stays: on past all its entries.
      nref = 0;
      rc = GETKEY(id[0][1], kSymbol, key, &nref, '>', nullptr, 0, nullptr);
      ref = nref;
      continue;
    }
    showKey(9, key);
    DELKEY(id[0][1], kSymbol, key, ref);
    if (btKRON.count > kJournalRestart && restart('r', 'r', 'v') != 0) return -3;
    if (n != ST_OK) return -1;
    std::memcpy(key, next, kKeyLen);
    ref = nref;
  }
  return -1;
}

int JEDindD() {
  NUXlock lock;
  if (lock.take() != 0) return 0;
  keepPaths();
  if (NUXotw4('v', 1) != 0) return -1;
  if (CZYTdup(0) != 0 || OTWlog() != 0) {
    ZAMbaz(0);
    return -1;
  }
  const int keptBLwe = BLwe;
  BLwe = 2;
  logText(MZ("Usuwanie pojedynczych wartosci w indeksie duplikatów"));
  CLREKR();
  MENUsep(MZ("  KOMPRESJA IND.  "), 0, 0);
  EKRpri2(625, MZ(" USUWANIE POJEDYNCZYCH ODWOŁAŃ "));
  EKRpri1(700, "Aktualnie opracowywany klucz:");
  CZYss2 = 1;
  KONusu();
  const int rc = JEDindD1();
  CZYss2 = 0;
  const char* text = rc == -1 ? MZ("Usuwanie zakończono")
                     : rc == -2 ? "Usuwanie przerwano"
                                : MZ("Usuwanie przerwano z powodu błędu kroniki");
  logText(text);
  ZAMbaz(0);
  ZAMlog();
  BLwe = keptBLwe;
  BLAD(text);
  return 0;
}

// ------------------------------------------------------- the list file

int ZAPlisD2() {
  // The first line: the database's path with every digit as "?".
  std::string out(NAZbaz);
  for (char& c : out)
    if (c >= '0' && c <= '9') c = '?';
  out += "\n";
  std::memcpy(BUFOR, g_paths, sizeof g_paths);
  if (OTWbaz0(0, 0, 0, 'r') != 0) {
    ZAMbaz(0);
    return -1;
  }
  EKRpri1(2300, "trwa zaznaczanie, #P");
  uint8_t key[kIndKeyRoom] = {};
  int32_t ref = 0;
  int n = 0;
  for (char mode = 'A';; mode = 'N') {
    if (GETKEY(id[0][1], kSymbol, key, &ref, mode, nullptr, 0, nullptr) != ST_OK) break;
    out += std::to_string(ref);
    out += ++n % 9 == 0 ? "\n" : ", ";
    if (CZYkon() != 0) break;
  }
  out += "\n\n";
  ZAMbaz(0);
  CLREKRi(23);
  // The whole list in one write: a file cut short would be read back as a
  // shorter list.
  if (plat::write_whole(FDwy, out.data(), static_cast<uint32_t>(out.size()))) return 0;
  BLAwewy();
  return -2;
}

int ZAPlisD1() {
  std::strcpy(ROZdom, "zaz");
  const int rc = WEWYotw(12, 1);
  if (rc != 0) return -1;
  const std::string name = ROBtmp;
  const int written = ZAPlisD2();
  const int closed = ZAMwyj(FDwy, written == -2);
  FDwy = -1;
  if (written == 0 && closed == 0) return 0;
  // What could not be written whole is no list: none is left behind.
  plat::remove(name);
  return -1;
}

int ZAPlisD() {
  keepPaths();
  CLREKR();
  EKRpri2(619, MZ(" ZAPISYWANIE LISTY ZAZNACZONYCH DOKUMENTÓW "));
  EKRpri1(800, MZ("Zapisanie listy ma sens tylko wtedy, gdy wyeliminowano pojedyncze wystąpienia."));
  EKRpri1(1000, MZ("Czy zapisać listę (T - tak, #B)"));
  GOTOXY2(1033);
  if (getznA("T\n", 2) != 'T') return 0;
  // A list that was not written has been said (the menu stays).
  ZAPlisD1();
  std::memcpy(BUFOR, g_paths, sizeof g_paths);
  return 0;
}

// ------------------------------------------- writing keys into documents

int DOPdokD3() {
  // The document named by the entry: read, its keys out, the two element
  // entries and the key's text appended, written, its keys in again.
  const int32_t n = IND0.reference;
  if (CZYTbaz(0, n) != 0) return 0;
  nrdok = n;
  const int count = OPIdok1.h.count;
  const int t = BUFmy1;
  if (count >= kDocMaxEntries - 1 || t + kKeyLen + 2 + kDocEntrySize * (count + 2) + kDocHeaderSize >= DLBUF)
    return 0;
  std::string text = decoded(IND0.key);
  while (text.size() > 1 && text.back() == ' ') text.pop_back();
  KLbaz(0, -1, -1);
  OPIdok1.e[count] = ElementEntry{ZMrob[0], static_cast<uint16_t>(t)};
  OPIdok1.e[count + 1] = ElementEntry{ZMrob[1], static_cast<uint16_t>(t)};
  OPIdok1.h.count = static_cast<int16_t>(count + 2);
  std::memcpy(BUFOR1 + t, text.data(), text.size());
  BUFOR1[t + static_cast<int>(text.size())] = kTextEnd;
  BUFmy1 = t + static_cast<int>(text.size()) + 1;
  BDAT(OPIdok1.h.modDate, 1);
  const int rc = PISZbaz(16, n);
  if (rc != 0) BLAN(kMsgWriteFailed);
  // The keys of what the file holds now.
  if (CZYTbaz(0, n) == 0) KLbaz(1, -1, -1);
  return 0;
}

int DOPdokD2() {
  std::memset(IND0.key, 0, sizeof IND0.key);
  IND0.reference = 0;
  for (char mode = 'A';; mode = 'N') {
    if (CZYkon() != 0) return -2;
    if (GETKEY(id[0][1], kSymbol, IND0.key, &IND0.reference, mode, nullptr, 0, nullptr) != ST_OK) return -1;
    showKey(10, IND0.key);
    uint8_t key[kIndKeyRoom];
    std::memcpy(key, IND0.key, sizeof key);
    const int32_t ref = IND0.reference;
    DOPdokD3();
    std::memcpy(IND0.key, key, sizeof key);
    IND0.reference = ref;
    if (btKRON.count > kJournalRestart && restart('r', 'v', 'v') != 0) return -3;
  }
}

int DOPdokD1() {
  // The field and subfield: 0 chosen, -1 Enter at the field.
  for (;;) {
    char text[13] = {};
    CLREKRi(6);
    EKRpri1(600, "pole:");
    GOTOXY2(606);
    int n = scanjww(text, 12);
    if (n == 0) return -1;
    const int f = SZSTRP(reinterpret_cast<const unsigned char*>(text), n);
    if (f < 0) {
      BLAN(kMsgNoField);
      continue;
    }
    for (;;) {
      CLREKRi(7);
      EKRpri1(700, "podpole:");
      GOTOXY2(709);
      std::memset(text, 0, sizeof text);
      n = scanjww(text, 12);
      if (n == 0) break;
      const int s = SZSTRQ(reinterpret_cast<const unsigned char*>(text), n, f);
      if (s < 0) {
        BLAN(kMsgNoSubfield);
        continue;
      }
      ZMrob[0] = f;
      ZMrob[1] = s;
      return 0;
    }
  }
}

int DOPdokD() {
  keepPaths();
  if (NUXotw1(1) != 0) return -1;
  ZAMbaz(0);
  std::memcpy(BUFOR, g_paths, sizeof g_paths);
  CLREKR();
  EKRpri2(619, MZ(" DOPISANIE WARTOŚCI Z INDEKSU DUPLIKATÓW "));
  KURSOR(1);
  const int chosen = DOPdokD1();
  KURSOR(0);
  if (chosen != 0) return 0;
  NUXlock lock;
  if (lock.take() != 0) return 0;
  const int keptBLwe = BLwe;
  BLwe = 2;
  if (OTWlog() != 0) {
    BLwe = keptBLwe;
    return 0;
  }
  logText(MZ("Wpisywanie wartości z indeksu duplikatów do dokumentów"));
  const char* text = nullptr;
  std::memcpy(BUFOR, g_paths, sizeof g_paths);
  // The index file is written too: the documents' own keys follow them.
  if (OTWbaz0(0, 'r', 'v', 'v') != 0 || CZYTopi(0, 0) != 0) {
    text = MZ("Błąd przy czytaniu opisu struktury");
  } else {
    MENUsep("    WPISYWANIE    ", 0, 0);
    EKRpri1(900, "Aktualnie opracowywany klucz:");
    CZYss2 = 1;
    const int rc = DOPdokD2();
    CZYss2 = 0;
    text = rc == -1 ? MZ("Wpisywanie zakończono")
           : rc == -2 ? "Wpisywanie przerwano"
                      : MZ("Wpisywanie przerwano z powodu błędu kroniki");
  }
  logText(text);
  ZAMbaz(0);
  BLwe = keptBLwe;
  BLAD(text);
  ZAMlog();
  return 0;
}

// ------------------------------------------------ showing the definition

int HLPindD1() {
  CLREKR();
  EKRpri2(428, MZ(" OPIS INDEKSU DUPLIKATÓW "));
  EKRpri1(600, "                            liczba");
  EKRpri1(700, MZ("pole         podpole        znaków"));
  EKRpri1(800, "==================================");
  for (int k = 0; k < IOPIdup.count && k < kDupItems; ++k) {
    const int s = IOPIdup.items[k].element;
    const std::string line = nameOf(DAJPPS(s)) + " " + nameOf(s) + " ";
    EKRpri1((9 + k) * 100, line.c_str());
    char n[4];
    std::snprintf(n, sizeof n, "%2d", IOPIdup.items[k].chars);
    EKRpri1((9 + k) * 100 + 30, n);
  }
  return 0;
}

int HLPindD() {
  if (NUXotw1(1) != 0) return -1;
  const bool def = defined() && CZYTdup(0) == 0;
  ZAMbaz(0);
  if (!def) return 0;
  HLPindD1();
  GETdow(2400);
  return 0;
}
