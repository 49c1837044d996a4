// The structure viewing menu of NUX (see PRZstr.h).
#include "programs/nux/PRZstr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "platform/number.h"
#include "programs/nux/NUXind.h"
#include "programs/nux/NUXmac.h"
#include "programs/nux/PORbaz.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"

namespace {

constexpr int kMsgNoSubfield = 270;  // "Nie ma takiego podpola"
constexpr int kMsgNoField = 275;     // "Nie ma takiego pola"

// The block length of the document file, taken when STRbaz opens it.
int32_t g_blockLength = 0;

bool isSubfield(int e) { return e >= 0 && e < OPIstr.count && (OPIstr.el[e].flags & kElemSubfield); }

// An element's name in the current mask, with its stored length; the
// fillers shown as blanks when blanks is set.
std::string name(int e, bool blanks = true) {
  const MaskElement& m = OPInaz.el[e];
  std::string s(m.name, std::min<size_t>(m.nameLen, kElementNameSize));
  if (blanks)
    for (char& c : s)
      if (static_cast<uint8_t>(c) == kNameFiller || static_cast<uint8_t>(c) == kNameFiller + 1) c = ' ';
  return s;
}

// The first n characters of a name, blanks after its end.
std::string head(int e, size_t n) {
  std::string s = name(e);
  s.resize(n, ' ');
  return s;
}

int fieldOf(int e) {
  while (e > 0 && isSubfield(e)) --e;
  return e;
}

void out(const std::string& s) { std::fwrite(s.data(), 1, s.size(), stdout); }

std::string format(const char* f, int v) {
  char b[32];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// Opens slot 0 with its three files for reading and reads the description
// with mask 0; keeps the document file's block length.  The index file is
// open too: the first structure page shows its block length and counts.
// 0 or -1 (slot 0 closed).
int openForListing() {
  if (OTWbaz0(0, 'r', 'r', 'r') != 0) {
    ZAMbaz(0);
    return -1;
  }
  g_blockLength = DLrec;
  return NUXotw5(1);
}

}  // namespace

// --------------------------------------------------------------- the menu

int PRZstr1() {
  CLREKR();
  EKRpri2(325, MZ(" PRZEGLĄDANIE STRUKTURY BAZY "));
  EKRpri1(426, "(baza w kodzie");
  switch (wsklitB[0]) {
    case 1: EKRpri1(441, "IBM LATIN-2)"); break;
    case 2: EKRpri1(441, "ISO LATIN-2)"); break;
    case 3: EKRpri1(441, "WINDOWS 1250)"); break;
    default: EKRpri1(443, "MAZOVIA)"); break;
  }
  EKRpri1(717, MZ("F1: wyświetlenie struktury bazy"));
  EKRpri1(809, MZ("Shift + F1: wydrukowanie struktury bazy"));
  EKRpri1(917, "F2: ");
  if (limas > 1) EKRpri1(921, MZ("porównanie z maską 0"));
  EKRpri1(1017, "F3: ");
  EKRpri1(1117, "F4: ");
  EKRpri1(1217, "F5: ");
  EKRpri1(1317, MZ("F6: Wpisanie przykładowo wypełnionego dokumentu do qel.log"));
  EKRpri1(1417, MZ("F7: wyświetlenie opisu indeksów"));
  EKRpri1(1517, "F8: ");
  if (OPIorg.macroRec != 0) EKRpri1(1521, MZ("wyświetlenie makrooperacji"));
  EKRpri1(1617, MZ("F9: porównanie bazy z inną bazą"));
  EKRpri1(1709, MZ("Shift + F9: zamiana nazwy podpola na numer"));
  EKRpri1(1809, MZ("Ctrl  + F9: zamiana numeru podpola na nazwę"));
  EKRpri1(1909, MZ("Alt   + F9: wyświetlenie struktury dokumentu"));
  EKRpri1(2017, "F10:koniec");
  EKRpriS(2200, "UWAGA:");
  EKRpri1a(2207, MZ("program dopuszcza dokumenty do $$$$$ bajtów"), DLBUF);
  return 0;
}

int PRZstr2() {
  KURSOR(0);
  for (;;) {
    const int k = getzn("*", "*", 0);
    switch (k) {
      case kKeyF1: STRbaz(69); break;
      case kKeyShiftF1: STRbaz(68); break;
      case kKeyCtrlF1: STRbaz(80); break;
      case kKeyF2:
        if (limas <= 1) continue;
        PORmas();
        break;
      case kKeyF9: PORbaz(); break;
      case kKeyF6: WpiQelLog(); break;
      case kKeyF7: STRind(); break;
      case kKeyF8:
        if (OPIorg.macroRec == 0) continue;
        NUXmacH();
        break;
      case kKeyShiftF9: ZamNaz(1); break;
      case kKeyCtrlF9: ZamNaz(0); break;
      case kKeyAltF9: PriDok(); break;
      case kKeyF10: return -1;
      default: continue;
    }
    ZAMbaz(0);
    return 0;
  }
}

int PRZstr() {
  // The masks and the code page the menu shows, from the description.
  if (NUXotw1(1) != 0) return 0;
  ZAMbaz(0);
  do {
    PRZstr1();
  } while (PRZstr2() == 0);
  return 0;
}

// -------------------------------------------------- the structure by masks

int STRbaz(int kind) {
  if (openForListing() != 0) return -1;
  for (;;) {
    CLREKR();
    int mask = 0;
    if (limas > 1) {
      GOTOXY(7, 0);
      KURSOR(1);
      mask = NUXmas(0);
      if (mask == -2) continue;
      if (mask == -1) break;
    }
    if (CZYTopin(0, mask) != 0) {
      ZAMbaz(0);
      return -1;
    }
    KURSOR(0);
    if (kind == 69) {
      HLPmas = 1;
      HLPadm(84);
      HLPmas = 0;
    } else if (kind == 68) {
      STRpri(mask);
    } else {
      vSTRpri(mask);
    }
    if (limas <= 1) break;
  }
  return ZAMbaz(0) == 0 ? 0 : -1;
}

// ------------------------------------------------ the listing to stdout

namespace {

// Where a listing goes: the standard output (the listing) or the printer
// output primitives (the printed form).  Each returns -1 when the output
// reports a failure, else 0.
struct Sink {
  int (*text)(const std::string&);
  int (*number)(int);  // right-aligned in four columns
};
int toStdout(const std::string& s) {
  out(s);
  return 0;
}
int numberToStdout(int v) {
  out(format("%4d", v));
  return 0;
}
int toPrinter(const std::string& s) { return pris(s.c_str()); }
constexpr Sink kStdout{toStdout, numberToStdout};
constexpr Sink kPrinter{toPrinter, prin};

// The head of the listing: database, mask, record length, "Indeksy:".
int listHead(const Sink& to, int mask) {
  if (to.text("Baza: " + std::string(NAZbaz, strnlen(NAZbaz, kNazBazMax))) || to.text("\t\tMaska: ") ||
      to.number(mask) || to.text(MZ("\nDł. rekordu w bazie: ")) || to.number(g_blockLength) ||
      to.text("\n\nIndeksy:"))
    return -1;
  return 0;
}

int listSimple(const Sink& to, int index);
int listComposite(const Sink& to, int index);

// One index of the ordered list: place, name and its elements.
int listIndex(const Sink& to, int position) {
  if (position < 0 || position >= OPIindI.count) return 0;
  const int index = OPIindI.index[position];
  const IndexEntry& x = OPIind.e[index];
  std::string n(x.name, std::min<size_t>(x.nameLen, 12));
  n.resize(12, ' ');
  if (to.text("\n") || to.number(position + 1) || to.text(". " + n + " (")) return -1;
  if ((x.flags & 0x04) ? listComposite(to, index) : listSimple(to, index)) return -1;
  return to.text(")");
}

// The subfields that feed a simple index: the field's name and "/" before
// the first of each field, ", " between them, a line break past column 70.
int listSimple(const Sink& to, int index) {
  int column = 20;
  int lastField = -1;
  bool first = true;
  for (int e = 0; e < OPIstr.count; ++e) {
    if (!isSubfield(e) || OPIstr.el[e].index != index) continue;
    if (!first) {
      if (to.text(", ")) return -1;
      column += 2;
    }
    first = false;
    const int f = fieldOf(e);
    if (f != lastField) {
      const std::string fn = name(f);
      column += static_cast<int>(fn.size()) + 1;
      if (column > 70) {
        if (to.text("\n\t")) return -1;
        column = static_cast<int>(fn.size()) + 9;
      }
      if (to.text(fn + "/")) return -1;
      lastField = f;
    }
    const std::string sn = name(e);
    column += static_cast<int>(sn.size());
    if (column > 70) {
      if (to.text("\n\t")) return -1;
      column = static_cast<int>(sn.size()) + 8;
    }
    if (to.text(sn)) return -1;
  }
  return 0;
}

// One field of a composite index with its subfields by their key place;
// the column reached, or -1 when the output failed.
int listGroups(const Sink& to, int field, int column) {
  bool failed = false;
  const auto put = [&](const std::string& n, int extra) {
    if (column + static_cast<int>(n.size()) > 70) {
      failed = failed || to.text("\n\t") != 0;
      column = 0;
    }
    failed = failed || to.text(n) != 0;
    column += static_cast<int>(n.size()) + extra;
  };
  put(name(field), 9);
  failed = failed || to.text("/") != 0;
  // The subfields by their place in the key; place 0 is in no key.
  std::vector<std::pair<int, int>> keyed;
  for (int e = field + 1; e < OPIstr.count && isSubfield(e); ++e)
    if (OPIstr.el[e].composite != 0) keyed.push_back({OPIstr.el[e].composite, e});
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size() && !failed; ++i) {
    if (i > 0) {
      // A new group of the key (places 17, 33, ...) after ", ".
      const bool group = (keyed[i].first - 1) % 16 == 0;
      failed = to.text(group ? ", " : "-") != 0;
      column += group ? 2 : 1;
    }
    put(name(keyed[i].second), 0);
  }
  return failed ? -1 : column;
}

// The fields that feed a composite index, ", " between them.
int listComposite(const Sink& to, int index) {
  int column = 20;
  bool first = true;
  for (int f = 0; f < OPIstr.count; ++f) {
    if (isSubfield(f) || OPIstr.el[f].index != index) continue;
    if (!first) {
      if (to.text(", ")) return -1;
      column += 2;
    }
    first = false;
    column = listGroups(to, f, column);
    if (column < 0) return -1;
  }
  return 0;
}

}  // namespace

int vSTRpri(int mask) {
  listHead(kStdout, mask);
  for (int p = 0; p < OPIindI.count; ++p) vSTRpri1(p);
  out("\nStruktura dokumentu:");
  vSTRpri2();
  std::fflush(stdout);
  return 0;
}

int vSTRpri1(int position) {
  listIndex(kStdout, position);
  return 0;
}

int vSTRpri1a(int index) {
  listSimple(kStdout, index);
  return 0;
}

int vSTRpri1b(int index) {
  listComposite(kStdout, index);
  return 0;
}

int vSTRpri1c(int /*index*/, int field, int column) { return listGroups(kStdout, field, column); }

int vSTRpri2() {
  int field = 0;
  int onLine = 0;
  for (int e = 0; e < OPIstr.count; ++e) {
    if (!isSubfield(e)) {
      out(format("\n%4d. ", ++field));
      onLine = 0;
    } else if (onLine == 5) {
      out("\n" + std::string(20, ' '));
      onLine = 0;
    }
    std::string n = name(e);
    n.resize(std::max<size_t>(n.size(), 14), ' ');
    out(n);
    ++onLine;
  }
  out("\n");
  return 0;
}

// ------------------------------------------------------ the printed form

// The printer output primitives write nothing.
int pris(const char*) { return 0; }
int pricc(char) { return 0; }
int prin(int number) {
  char b[12];
  std::snprintf(b, sizeof b, "%4d", number);
  return pris(b);
}

namespace {

constexpr int kPrintedPageLines = 55;
constexpr char kFormFeed = 12;

// The lines a field takes in the printed structure: (n + 3) / 4 for n
// subfields, at least 1.
int printedLines(int field) {
  int n = 0;
  for (int e = field + 1; isSubfield(e); ++e) ++n;
  return std::max(1, (n + 3) / 4);
}

}  // namespace

int STRpri1(int position) { return listIndex(kPrinter, position); }

int STRpri1a(int index) { return listSimple(kPrinter, index); }

int STRpri1b(int index) { return listComposite(kPrinter, index); }

int STRpri1c(int /*index*/, int field, int column) { return listGroups(kPrinter, field, column); }

int STRpri(int mask) {
  if (listHead(kPrinter, mask) != 0) return -1;
  for (int p = 0; p < OPIindI.count; ++p)
    if (STRpri1(p) != 0) return -1;
  if (pris("\nStruktura dokumentu:")) return -1;
  // Pages of at most 55 lines, a field never split over two.
  int from = 0, lines = 0;
  for (int e = 0; e < OPIstr.count; ++e) {
    if (isSubfield(e)) continue;
    const int n = printedLines(e);
    if (lines > 0 && lines + n > kPrintedPageLines) {
      if (STRpri2(from, e) || pricc(kFormFeed)) return -1;
      from = e;
      lines = 0;
    }
    lines += n;
  }
  if (STRpri2(from, OPIstr.count) || pricc(kFormFeed)) return -1;
  return 0;
}

int STRpri2(int from, int to) {
  int field = 0;
  for (int e = 0; e < from && e < OPIstr.count; ++e)
    if (!isSubfield(e)) ++field;
  int onLine = 0;
  for (int e = std::max(from, 0); e < to && e < OPIstr.count; ++e) {
    if (!isSubfield(e)) {
      if (pricc('\n') || prin(++field) || pris(". ")) return -1;
      onLine = 0;
    } else if (onLine == 4) {
      if (pricc('\n') || pris(std::string(20, ' ').c_str())) return -1;
      onLine = 0;
    }
    std::string n = name(e);
    n.resize(std::max<size_t>(n.size(), 14), ' ');
    if (pris(n.c_str())) return -1;
    ++onLine;
  }
  return 0;
}

// --------------------------------------------- the document template

int PriDok() {
  if (NUXotw1(1) != 0) return -1;
  PriDok1();
  std::fflush(stdout);
  ZAMbaz(0);
  return 0;
}

int PriDok1() {
  int onLine = 0;
  for (int e = 0; e < OPIstr.count; ++e) {
    if (!isSubfield(e)) {
      out("\n" + head(e, 3) + "   ");
      onLine = 0;
      continue;
    }
    if (onLine == 7) {
      out("\n" + std::string(6, ' '));
      onLine = 0;
    }
    PriDok2(e);
    ++onLine;
  }
  return 0;
}

int PriDok2(int element) {
  if (!isSubfield(element)) return -1;
  const std::string s = head(element, 1);
  out("  %" + s + head(fieldOf(element), 3) + "/" + s);
  return 0;
}

// ------------------------------------------------- the number lookup

namespace {

// A name of up to 12 characters typed at rrcc: its length (0 empty).  A
// lone "?" opens the pick-list (1 the fields, 2 + f the subfields of field
// f) and the name picked there is the answer.
int askName(char* text, int rrcc, int list) {
  GOTOXY2(rrcc);
  std::memset(text, 0, 16);
  scanjwh(text, 12, list);
  return static_cast<int>(strnlen(text, 12));
}

// The wait for a key at 2226.
void waitKey() {
  GOTOXY2(2226);
  getzn("*", "*", 0);
}

void lookUpByName() {
  for (;;) {
    for (int r = 11; r <= 15; ++r) CLREKRi(r);
    EKRpri1(1100, "#Kpola");
    char f[16];
    const int fl = askName(f, 1124, 1);
    if (fl == 0) return;
    const int field = SZSTRP(reinterpret_cast<const unsigned char*>(f), fl);
    if (field < 0) {
      BLAN(kMsgNoField);
      continue;
    }
    EKRpri1a(1140, "Pole ma numer:    $$$$", field);
    for (;;) {
      EKRpri1(1300, "#Kpodpola");
      char s[16];
      const int sl = askName(s, 1324, field + 2);
      if (sl == 0) break;
      const int sub = SZSTRQ(reinterpret_cast<const unsigned char*>(s), sl, field);
      if (sub < 0) {
        BLAN(kMsgNoSubfield);
        continue;
      }
      EKRpri1a(1500, "Podpole ma numer:    $$$$", sub);
      waitKey();
      break;
    }
  }
}

void lookUpByNumber() {
  for (;;) {
    for (int r = 11; r <= 15; ++r) CLREKRi(r);
    EKRpri1(1300, "Podaj numer");
    GOTOXY2(1324);
    char t[8] = {};
    scanjw(t, 5);
    if (t[0] == 0) return;
    // What is no number is said (0935); a number no subfield has, as such.
    int32_t n = 0;
    if (LICZodp(t, 0, INT32_MAX, &n) != 1) continue;
    if (n >= OPIstr.count) {
      BLAN(kMsgNoSubfield);
      continue;
    }
    std::string text;
    if (isSubfield(n)) text = name(fieldOf(n), false) + " / ";
    const MaskElement& m = OPInaz.el[n];
    if (m.nameLen == 1 && static_cast<uint8_t>(m.name[0]) == kNameFiller) text += "wskazniki";
    else text += name(n, false);
    EKRpri1(1340, "pole / podpole:");
    EKRpri1(1358, text.c_str());
    waitKey();
  }
}

}  // namespace

int ZamNaz(int byName) {
  CLREKR();
  KURSOR(1);
  EKRpri2(424, byName ? MZ(" ZAMIANA NAZWY PODPOLA NA NUMER ") : MZ(" ZAMIANA NUMERU PODPOLA NA NAZWĘ "));
  EKRpri1(600, MZ("#L#H, \"Enter\" - kończyć"));
  int mask = -2;
  while (mask == -2) {
    CLREKRi(9);
    EKRpri1(900, "Podaj nr maski");
    mask = NUXmasY(924);
  }
  if (mask < 0) {
    KURSOR(0);
    return -1;
  }
  if (NUXotw1(0) != 0 || CZYTopi(0, mask) != 0) {
    ZAMbaz(0);
    KURSOR(0);
    return -1;
  }
  if (byName) lookUpByName();
  else lookUpByNumber();
  CZYTopi(0, 0);
  ZAMbaz(0);
  KURSOR(0);
  return 0;
}

// ------------------------------------------------ the index descriptions

int STRind() {
  if (OTWbaz0(0, 'r', 0, 'r') != 0) {
    ZAMbaz(0);
    return -1;
  }
  if (NUXotw5(1) != 0) return -1;
  MODind(1);
  return ZAMbaz(0) == 0 ? 0 : -1;
}

// --------------------------------------------------- the sample document

namespace {

void logText(const std::string& s) { LOGwpi(1, s.c_str(), 1); }

bool isIndicators(int e) {
  return isSubfield(e) && OPInaz.el[e].nameLen > 0 && static_cast<uint8_t>(OPInaz.el[e].name[0]) == kNameFiller;
}

}  // namespace

int WpiQelLog() {
  if (OTWlog() != 0) return -1;
  logText("Struktura dokumentu:");
  int onLine = 0;
  int field = -1;
  for (int e = 0; e < OPIstr.count; ++e) {
    if (!isSubfield(e)) {
      field = e;
      const bool indicators = e + 1 < OPIstr.count && isIndicators(e + 1);
      logText("\n" + name(e, false) + (indicators ? ".." : "  "));
      if (indicators) ++e;
      onLine = 0;
      continue;
    }
    if (isIndicators(e)) continue;
    std::string piece;
    if (onLine == 8) {
      piece = "\n     ";
      onLine = 0;
    }
    const std::string s = name(e, false), f = field >= 0 ? name(field, false) : "";
    piece += "% #" + s + f + "/" + s + "  ";
    logText(piece);
    ++onLine;
  }
  WpiQelLog1();
  const int route = BLwe;
  BLwe = 2;
  logText("\n");
  ZAMlog();
  BLwe = route;
  BLAD(MZ("Wypełniony dokument wpisano do zbioru \"qel.log\""));
  return 0;
}

int WpiQelLog1() {
  logText("\n\nTresc wszystkich podpol:");
  int field = -1;
  for (int e = 0; e < OPIstr.count; ++e) {
    if (!isSubfield(e)) {
      field = e;
      continue;
    }
    if (isIndicators(e)) continue;
    logText("\n" + (field >= 0 ? name(field, false) : "") + "/" + name(e, false));
  }
  return 0;
}
