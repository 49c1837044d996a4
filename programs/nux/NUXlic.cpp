// NUX's database statistics: the counting pass, the statistics menu, its
// tables on the screen and the same tables appended to the session log
// qel.log (see NUX9S.h).
#include <cstdio>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/console.h"
#include "programs/nux/NUX9S.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"

// Class c counts the records of c * kLengthStep bytes up to one byte short of the next multiple,
// and the last class also takes everything longer. NUXlic1 clears and fills this table and the
// counts below; the tables and NUXlic7 only read them, so the pass must run first.
int32_t lic[kLengthClasses];
int32_t lidok = 0;
// Indexed by element number. Each entry of a document counts, so a document holding an element
// three times adds 3.
int32_t licel[kMaxElements];
// Set only when the pass has read past the last record. NUXlic7 refuses to remove anything without
// it, since a zero in a partial count does not show that an element is unused.
bool licCaly = false;

namespace {

constexpr int kMsgLogWritten = 1065;  // "Koniec dopisywania"

// The class of a record of this many bytes.
int lengthClass(int32_t bytes) {
  // The quotient is capped before it is used as an index, so that a very long record cannot count
  // outside lic.
  const int32_t c = bytes / kLengthStep;
  return c >= kLengthClasses - 1 ? kLengthClasses - 1 : static_cast<int>(c);
}

// The highest class that holds a document; -1 when none does.
int highestClass() {
  for (int c = kLengthClasses - 1; c >= 0; --c)
    if (lic[c] != 0) return c;
  // With -1 the callers' loops up to this class do not run at all, so an empty count prints
  // headings only.
  return -1;
}

// The bytes the counted documents would take in blocks of L data bytes:
// each document takes its class's upper bound in blocks, each block its
// data and 10 bytes of chaining.
int64_t storageFor(int32_t L) {
  const int top = highestClass();
  int64_t blocks = 0;
  // (x - 1) / L + 1 rounds up: a class bound of 3 steps in blocks of 2 steps takes 2 blocks.
  // Widening lic[c] first keeps the product from overflowing 32 bits.
  for (int c = 0; c <= top; ++c) blocks += static_cast<int64_t>(lic[c]) * (((c + 1) * kLengthStep - 1) / L + 1);
  return blocks * (L + 10);
}

// The range test must come first, as it guards the read of OPIstr.el.
bool isField(int e) { return e >= 0 && e < OPIstr.count && !(OPIstr.el[e].flags & kElemSubfield); }

// The 12 characters of an element's name under mask 0, the fillers shown
// as blanks.
std::string elementName(int e) {
  // Starting from blanks pads short names to the full width, which keeps the columns after them
  // aligned; an element outside the mask gives a blank name.
  std::string s(kElementNameSize, ' ');
  if (e < 0 || e >= OPInaz.count) return s;
  const MaskElement& m = OPInaz.el[e];
  for (int i = 0; i < m.nameLen && i < kElementNameSize; ++i) {
    // Compared as unsigned, because a signed char could never equal 252 or 253.
    const unsigned char c = static_cast<unsigned char>(m.name[i]);
    s[i] = c == 252 || c == 253 || c == 0 ? ' ' : m.name[i];
  }
  return s;
}

// The elements a count table lists: every field, and with subfields those
// of a field that occurs.
template <class F>
void forListed(int subfields, F each) {
  // Relies on subfields standing directly after their field. A field with count 0 is itself
  // listed, but its subfields are passed over until the next field.
  bool fieldOccurs = false;
  for (int e = 0; e < OPInaz.count && e < kMaxElements; ++e) {
    if (isField(e)) {
      fieldOccurs = licel[e] != 0;
      each(e, false);
    } else if (subfields && fieldOccurs) {
      each(e, true);
    }
  }
}

// Prints text into the output area, each "\n" starting a new line.
void say(const std::string& text) {
  // "\nabc" gives an empty part, which is not printed, then a line end, then "abc"; text without a
  // final "\n" leaves the line open.
  size_t from = 0;
  for (;;) {
    const size_t nl = text.find('\n', from);
    const std::string part = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
    if (!part.empty()) printw(part.c_str());
    if (nl == std::string::npos) return;
    printN(1);
    from = nl + 1;
  }
}

// f must hold exactly one conversion, for a long long; a result over 63 characters is cut.
std::string format(const char* f, int64_t a) {
  char b[64];
  std::snprintf(b, sizeof b, f, static_cast<long long>(a));
  return b;
}

// The number right-aligned in 8 columns ("%8ld" without the cost of
// printf: the counting pass shows every document's number).
const char* eightColumns(int32_t n, char (&out)[9]) {
  // Digits are written from the right, at least one, so 0 shows as "0". The bound on i protects
  // the buffer: a ninth digit would be dropped from the left.
  out[8] = 0;
  int i = 8;
  uint32_t v = static_cast<uint32_t>(n);
  do {
    out[--i] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && i > 0);
  while (i > 0) out[--i] = ' ';
  return out;
}

int anyKey() { return getzn("*", "*", 0); }

void endOfDisplay() {
  say(MZ("\nNaciśnij jakiś klawisz"));
  anyKey();
}

// One session-log line as it stands.
void logLine(const std::string& s) { LOGwpi(1, s.c_str(), 1); }

}  // namespace

// ------------------------------------------------------- counting pass

int NUXlic1() {
  std::memset(lic, 0, sizeof lic);
  std::memset(licel, 0, sizeof licel);
  lidok = 0;
  licCaly = false;
  CLREKR();
  EKRpri1(1800, MZ("czytany dokument:"));
  EKRpri1(2000, MZ("F10 - przerwanie: statystyka obejmie dokumenty przeczytane do tej chwili"));
  plat::flush();
  char shown[9];
  for (int32_t n = 1;; ++n) {
    EKRpri1(1818, eightColumns(n, shown));
    // -1 means a number past the last record and 0 a document read; other results skip the number
    // without counting it.
    const int rc = CZYTbaz(0, n);
    if (rc == -1) {
      licCaly = true;
      break;
    }
    if (rc == 0) {
      ++lidok;
      const int entries = OPIdok1.h.count;
      ++lic[lengthClass(BUFmy1 + kDocEntrySize * entries + kDocHeaderSize)];
      for (int i = 0; i < entries; ++i) {
        const int32_t e = OPIdok1.e[i].element;
        // The element number comes from the stored document, so it is checked before it indexes
        // licel.
        if (e >= 0 && e < kMaxElements) ++licel[e];
      }
    }
    // A stop after the last document still leaves licCaly false, because the end is known only
    // from reading one number further.
    if (KONczy() != 0) break;
  }
  return 0;
}

int NUXlic() {
  if (NUXotw4('r', 1) != 0) return -1;
  NUXlic1();
  const int rc = NUXlic2();
  // The database is closed even when the menu failed. NUXlic7 reopens it for reading so that this
  // close has something to act on.
  if (ZAMbaz(0) != 0) return -1;
  return rc;
}

// ------------------------------------------------------ the menu

int NUXlic2a() {
  CLREKR();
  EKRpri2(629, MZ(" STATYSTYKA BAZY "));
  EKRpri1(804, MZ("co zrobić (w nawiasie: wpisać do zbioru qel.log)"));
  EKRpri1(1108, MZ("F2: wyświetlić długość dokumentów            (Shift + F2)"));
  EKRpri1(1208, MZ("F3: wyświetlić zajętość pamięci              (Shift + F3)"));
  EKRpri1(1308, MZ("F4: wyświetlić liczbę wystąpień pól          (Shift + F4)"));
  EKRpri1(1408, MZ("F5: wyświetlić liczbę wystąpień pól i podpól (Shift + F5)"));
  EKRpri1(1508, MZ("F6: usunąć niewypełnione pola i podpola"));
  EKRpri1(1608, "F10:koniec");
  return 0;
}

int NUXlic2b() {
  // Returns 0 to show the menu again, 1 to end it and -1 on failure. Other keys are ignored
  // without a redraw, and a log that cannot be opened does not end the menu.
  KURSOR(0);
  for (;;) {
    switch (getzn("*", "*", 0)) {
      case kKeyF2: return NUXlic3();
      case kKeyF3: return NUXlic4();
      case kKeyF4: return NUXlic5(0);
      case kKeyF5: return NUXlic5(1);
      case kKeyShiftF2: NUXlic6(3); return 0;
      case kKeyShiftF3: NUXlic6(4); return 0;
      case kKeyShiftF4: NUXlic6(5); return 0;
      case kKeyShiftF5: NUXlic6(6); return 0;
      // Ends the menu even on success, because after a removal the counts no longer match the
      // renumbered elements.
      case kKeyF6: return NUXlic7() == 0 ? 1 : -1;
      case kKeyF10: return 1;
      default: break;
    }
  }
}

int NUXlic2() {
  for (;;) {
    NUXlic2a();
    const int rc = NUXlic2b();
    if (rc == 1) return 0;
    if (rc != 0) return rc;
  }
}

// ------------------------------------------------- screen tables

int NUXlic3() {
  CLREKR();
  GOTOXY2(0);
  say(format(MZ("Przejrzano %lld dokumentów"), lidok));
  say(MZ("\nLiczba dokumentów w zależności od ich długości:"));
  const int top = highestClass();
  for (int c = 0, row = 1; c <= top; c += 8, ++row) {
    if (row >= 10 && row % 10 == 0) anyKey();
    std::string labels = "\n  ", counts;
    // Rows are always filled to eight classes, even past the highest one in use, so kLengthClasses
    // has to be a multiple of eight.
    for (int k = c; k < c + 8; ++k) {
      labels += format(" do%5lldb", (k + 1) * kLengthStep);
      counts += format("%9lld", lic[k]);
    }
    say(labels + "\n" + counts + "\n");
  }
  endOfDisplay();
  return 0;
}

int NUXlic4() {
  CLREKR();
  GOTOXY2(0);
  say(MZ("Zajętość pamięci w zależności od długości rekordów:"));
  const int top = highestClass();
  for (int s = 0, row = 1; s <= top; s += 8, ++row) {
    // Waits for a key before the tenth row and every tenth after it.
    if (row >= 10 && row % 10 == 0) anyKey();
    std::string labels = MZ("\ndł. rek. :"), sizes = MZ("\nzajętość:  ");
    for (int k = s; k < s + 8; ++k) {
      const int32_t L = (k + 1) * kLengthStep;
      labels += format("    %4lld", L);
      const int64_t bytes = storageFor(L);
      // Changes to Mb when the Kb figure would pass five digits: 123456789 bytes show as 123Mb,
      // 99999999 as 99999Kb.
      sizes += bytes / 1000 > 99999 ? format("%6lldMb", bytes / 1000000) : format("%6lldKb", bytes / 1000);
    }
    say(labels + sizes + "\n");
  }
  endOfDisplay();
  return 0;
}

int NUXlic5(int subfields) {
  CLREKR();
  EKRpri1(0, MZ("Liczba wystąpień pól"));
  if (subfields) EKRpri1(21, MZ(" i podpól"));
  GOTOXY2(0);
  int lines = 0;
  bool stopped = false;
  forListed(subfields, [&](int e, bool) {
    // forListed cannot be broken off, so after a stop the remaining calls return at once.
    if (stopped) return;
    // Pauses before the line following 20, 41, 62 and so on.
    if (lines == 20 || (lines > 20 && (lines - 20) % 21 == 0)) {
      const int k = anyKey();
      if (k == 'Q' || k == 'q' || k == kKeyF10) {
        stopped = true;
        return;
      }
    }
    say(format("\n%3lld   ", e + 1) + elementName(e) + format("%12lld", licel[e]));
    ++lines;
  });
  if (!stopped) anyKey();
  return 0;
}

// --------------------------------------------- session-log tables

int NUXlic3s() {
  logLine(MZ("Przejrzano dokumentów:   ") + format("%6lld", lidok) + "\n");
  logLine(MZ("    Długość           liczba\n"));
  logLine(MZ("   dokumentów       dokumentów\n"));
  logLine("   (w bajtach)\n");
  for (int c = 0; c < kLengthClasses; ++c) {
    // Empty classes are left out here, while the screen table shows them up to the end of its last
    // row.
    if (lic[c] == 0) continue;
    // Four columns hold the bounds up to 9999; the fifth, left blank
    // before them, takes those of the last classes.
    char line[64];
    std::snprintf(line, sizeof line, " %5d -%5d  %12d\n", c * kLengthStep + 1, (c + 1) * kLengthStep,
                  static_cast<int>(lic[c]));
    logLine(line);
  }
  return 0;
}

int NUXlic4s() {
  logLine(MZ("Zajętość pamięci w zależności od długości rekordów\n"));
  logLine(MZ("  dł. rek.    zajętość\n"));
  logLine("(w bajtach)    (w Kb)\n");
  const int top = highestClass();
  for (int s = 0; s <= top; ++s) {
    const int32_t L = (s + 1) * kLengthStep;
    char line[64];
    std::snprintf(line, sizeof line, " %5d   %12lld\n", static_cast<int>(L),
                  static_cast<long long>(storageFor(L) / 1000));
    logLine(line);
  }
  return 0;
}

int NUXlic5s(int subfields) {
  logLine(MZ("L.p. pole              liczba wystąpień\n"));
  if (subfields) logLine("        podpole\n");
  int number = 0;
  forListed(subfields, [&](int e, bool sub) {
    // This numbers the lines listed, whereas NUXlic5 shows the element number. If element 1 is an
    // unfilled field with subfields 2 and 3, field 4 gets number 2 here when subfields are listed.
    ++number;
    // Gap and tail add up to six blanks either way, so subfield names are indented while the
    // counts stay in one column.
    const std::string gap = sub ? "     " : "  ";
    const std::string tail = sub ? " " : "    ";
    logLine(format("%3lld", number) + gap + elementName(e) + tail + format("%12lld", licel[e]) + "\n");
  });
  return 0;
}

int NUXlic6(int kind) {
  // Opened before BLwe is changed, so a failure returns with the route untouched.
  if (OTWlog() != 0) return -1;
  const int route = BLwe;
  BLwe = 2;
  switch (kind) {
    case 3: NUXlic3s(); break;
    case 4: NUXlic4s(); break;
    case 5: NUXlic5s(0); break;
    default: NUXlic5s(1); break;
  }
  ZAMlog();
  // Restored before BLAN, so that the closing message takes the caller's route and not the one set
  // for the table.
  BLwe = route;
  BLAN(kMsgLogWritten);
  return 0;
}
