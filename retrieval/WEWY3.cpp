// Exchange layer, the choices: document selection, the exchange form and
// its options.
#include "retrieval/WEWY3.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MAS.h"
#include "document/OPISTR.h"
#include "retrieval/NUXF.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/ascii.h"

int RDwy = 0;
int RDwe = 0;
int CzyNum = 0;
int WskNrd1 = 0;
int WskNrd3 = 0;
int WskOvr1 = 0;
int32_t NrPoczD = 0;
int NrLis = 0;
int32_t WEWYmasN = 0;
int16_t WEWYmasE[kMaxElements];

namespace {

// Reads a number at a screen position: false for an empty answer.
// Document numbers run past 32767: up to eight digits are taken, as the
// search by number takes them (scanjwnL leaves the number in nrdok).
bool askNumber(int pos, int32_t* value) {
  // scanjwnL leaves its result in nrdok, so each question overwrites the document at hand. On an
  // empty answer *value stays as it was.
  if (scanjwnL(pos, 0) <= 0) return false;
  *value = nrdok;
  return true;
}

// Reads a yes/no answer at a screen position: true for yes.
bool answerYes(int pos) {
  // Positions are row * 100 + column, well below 4096, so setting the 0x1000 bit leaves the
  // position digits intact.
  GOTOXY2(pos | 0x1000);
  return CZYtak() == 0;
}

}  // namespace

int WEWYjakS(int mode) {
  if (mode == 1) CLREKRj(0, 19);
  else CLREKRj(0, 18);
  // Mode 0 offers the list even when LISPOL is 0; WEWYzbl then ends at its first call.
  const bool offerList = mode == 0 || LISPOL != 0;
  EKRpri1(516, MZ("wybierz sposób wybierania dokumentów"));
  // The row counter closes the gaps of choices not offered: mode 1 with a list fills rows 7 to 11,
  // mode 0 only rows 7 to 10.
  int row = 7;
  EKRpri1(row++ * 100 + 16, MZ("F5:  wg numeru"));
  if (mode == 1) EKRpri1(row++ * 100 + 16, MZ("F6:  wg kryterium"));
  EKRpri1(row++ * 100 + 16, MZ("F7:  od numeru do numeru"));
  if (offerList) EKRpri1(row++ * 100 + 16, MZ("F8:  wg listy wybranych dokumentów"));
  EKRpri1(row * 100 + 16, MZ("F10: koniec (Ctrl + F10: powrót do głównego menu)"));
  // A key whose row is not shown matches no test and the loop reads on, so the caller gets only a
  // choice that was offered.
  for (;;) {
    const int k = getzn("", "*", 0);
    if (k == kKeyF5) return 1;
    if (k == kKeyF6 && mode == 1) return 2;
    if (k == kKeyF7) return 3;
    if (k == kKeyF8 && offerList) return 4;
    if (k == kKeyF10) return -1;
    if (k == kKeyCtrlF10) {
      wskmen2 = 1;
      return -1;
    }
  }
}

int WEWYzbn() {
  EKRpri1(1200, MZ("Podaj #M(#C"));
  int32_t n = 0;
  if (!askNumber(1300, &n)) return -1;
  nrdok = n;
  return 0;
}

// Both answers are held in locals until the second one is given, so an empty answer leaves NrPoczD
// and NrKonD unchanged, though nrdok may already hold the first number.
int WEWYzbm0() {
  int32_t first = 0, last = 0;
  EKRpri1(1200, MZ("Podaj początkowy #M(#B)"));
  if (!askNumber(1260, &first)) return -1;
  EKRpri1(1300, MZ("Podaj końcowy #M(#B)"));
  if (!askNumber(1360, &last)) return -1;
  NrPoczD = first - 1;
  NrKonD = last;
  // The second question left the last number in nrdok; it has to go back to one before the first,
  // because WEWYzbm increments before it delivers. For 5 to 8 nrdok starts at 4, and the calls
  // give 5, 6, 7, 8, then -1.
  nrdok = NrPoczD;
  return 0;
}

int WEWYzbm() {
  if (CZYkon() != 0) return -1;
  // A range entered backwards, such as 9 to 5, starts with nrdok at 8 and ends here at once.
  if (nrdok >= NrKonD) return -1;
  ++nrdok;
  return 0;
}

int WEWYzbl() {
  if (CZYkon() != 0) return -1;
  // NrLis is not reset here: the walk goes on from whatever position it holds. A stop request
  // leaves it in place, so no list entry is skipped.
  if (LISTA == nullptr || NrLis >= LISPOL) return -1;
  nrdok = LISTA[NrLis++];
  return 0;
}

namespace {

// The help topics of the form choice.
constexpr const char* kHelpImportForm = "wej";
constexpr const char* kHelpExportForm = "wyj";

// The three form rows of the form choice, the current one highlighted.
void drawForms(int exportForm, int current) {
  static const char* const kRows[2][3] = {
      {MZ("w systemie STANDARD (S)"), MZ("w systemie MARC     (M)"), MZ("w bazie    QEL      (B)")},
      {MZ("w systemie STANDARD (S)"), MZ("w systemie MARC     (M)"), MZ("do bazy    QEL      (B)")},
  };
  // The forms stand on rows 6, 8 and 10; the N, D hint at 832 shares row 8 with MARC.
  for (int i = 0; i < 3; ++i)
    EKRpri(6 + 2 * i, 7, kRows[exportForm ? 1 : 0][i], i == current ? EreviZ : EnoriZ, 0);
  if (exportForm) EKRpri1(832, MZ("(N, D - z numerem dokumentu, patrz help)"));
}

void drawFormScreen(int exportForm, int current) {
  CLREKR();
  EKRpri1(400, exportForm ? MZ("Jak wypisywać wyniki") : MZ("Jak są zapisane dane"));
  EKRpri1(421, MZ("(F1 - help, F3 - zmiana tablicy wskaźników, F10 - koniec):"));
  EKRpri1(1300, "Uwaga:");
  EKRpri1(1403, exportForm ? MZ("eksport MARC (MARC ZOLV, MARC 21, ...) wyprowadza dokumenty zmiennej długości")
                           : MZ("import uwzględnia kolejność pól i podpól w masce"));
  drawForms(exportForm, current);
}

}  // namespace

int WEWYjakD(int exportForm) {
  // CzyNum is cleared before any key is read, so it is 0 after F10 too, while the form itself is
  // written only once a choice is made.
  CzyNum = 0;
  int& form = exportForm ? RDwy : RDwe;
  // A stored form outside 0 to 2 starts the highlight at STANDARD.
  int current = (form >= 0 && form <= 2) ? form : 0;
  drawFormScreen(exportForm, current);
  for (bool chosen = false; !chosen;) {
    const int k = getzn("*", "*", 0);
    const int c = asciiUpper(k);
    // Each key is taken as final until the last branch withdraws it; that branch holds the keys
    // that only move or show something.
    chosen = true;
    if (c == 'S') current = 0;
    else if (c == 'M') current = 1;
    else if (c == 'B') current = 2;
    else if (exportForm && (c == 'N' || c == 'D')) {
      current = 1;
      CzyNum = c == 'N' ? 1 : 2;
    } else if (k == kKeyEnter || k == 13) {
    } else if (k == kKeyF10) {
      return -1;
    } else {
      // Adding 2 modulo 3 is one step up with wrap-around: from 0 to 2, from 2 to 1.
      chosen = false;
      if (k == kKeyUp) current = (current + 2) % 3;
      else if (k == kKeyDown) current = (current + 1) % 3;
      else if (k == kKeyHome) current = 0;
      else if (k == kKeyEnd) current = 2;
      else if (k == kKeyF3) {
        // The table takes effect at once and stays changed even if F10 then leaves the choice.
        WEWYjak3(exportForm);
        drawFormScreen(exportForm, current);
      } else if (k == kKeyF1 || k == kKeyShiftF1) {
        // The form choice's own page, the import's or the export's
        // (operator's or user's as HLPwsk says); the screen comes back.
        HLPszu(exportForm ? kHelpExportForm : kHelpImportForm, scanOf(k));
      }
      drawForms(exportForm, current);
    }
  }
  // The form must be stored before WEWYjakM runs, since that reads RDwy or RDwe again, choosing
  // between them by wskop2 and not by exportForm.
  form = current;
  WEWYjakM();
  MENU7(exportForm);
  return 0;
}

int WEWYjak3(int exportForm) {
  // EKRpri1a's result is used as the printed width, so the next pieces continue on the same row.
  int w = EKRpri1a(1600, MZ("Aktualnie tablica $"), TABjak & 0xFF);
  if (exportForm) {
    w += EKRpri1(1600 + w, MZ(", kreski w pozostałych podpolach "));
    EKRpri1(1600 + w, (TABjak & 0x100) ? MZ("pomijane") : MZ("zostawiane"));
  }
  EKRpri1(1700, MZ("Podaj nr tablicy#D"));
  GOTOXY2(1776 | 0x1000);
  const int d = getznA("012345678\n", 0);
  // Only the low byte is replaced: 0x103 with answer 5 becomes 0x105. Enter keeps the table.
  if (d >= '0' && d <= '8') TABjak = (TABjak & ~0xFF) | (d - '0');
  if (exportForm) {
    EKRpri1(1800, MZ("Czy kreski w pozostałych podpolach mają być pomijane#D"));
    const int a = getznA("TtNn\n", 0);
    if (a == 'T' || a == 't') TABjak |= 0x100;
    else if (a == 'N' || a == 'n') TABjak &= ~0x100;
  }
  CLREKRj(16, 19);
  return 0;
}

int WEWYjakM() {
  // The database is open for writing during an import only.
  const bool importing = wskop2 == 'w';
  const int form = importing ? RDwe : RDwy;
  const int keptOptions = MENwskI;
  // The extra menu bit holds only while MAS runs; restoring the saved word also drops any other
  // change made to MENwskI meanwhile.
  if (form == 2) MENwskI |= kMenIMaskNoPlus;
  MAS();
  MENwskI = keptOptions;
  CLREKR();
  EKRpri1(627, importing ? "Import danych " : "Eksport danych ");
  EKRpri1(642, form == 0 ? "STANDARD" : form == 1 ? "MARC" : "z  bazy QEL");
  // Two characters overprint the start of "z  bazy QEL", giving "do bazy QEL".
  if (!importing && form == 2) EKRpri1(642, "do");
  return 0;
}

int WEWYpre(int exportForm) {
  // Such an import is asked nothing and keeps the switches as they stand.
  if (!exportForm && RDimp >= 2) return 0;
  EKRpri1(1200, MZ("Czy eksportować z numerem dokumentu (dla późniejszej wymiany) [T/N, Enter = N]"));
  // Overprints "eks", turning the question into "importować".
  if (!exportForm) EKRpri1(1204, " im");
  if (answerYes(1279)) {  // the row's last column
    WskNrd1 = 1;
    WskNrd3 = 1;
    WskOvr1 = 2;
    return 0;
  }
  // WskOvr1 keeps its value on this path.
  WskNrd1 = 0;
  EKRpri1(1300, MZ("Czy zachować datę wprowadzenia i modyfikacji [T/N, Enter = N]"));
  WskNrd3 = answerYes(1363) ? 1 : 0;
  return 0;
}

int WEWYmas(int exportForm) {
  EKRpri1(1700, MZ("Podaj numer maski w bazie, do której eksportować (\"Enter\" gdy maska 0)"));
  if (!exportForm) EKRpri1(1727, MZ("z  której  im"));
  GOTOXY2(1773 | 0x1000);
  int mask = 0;
  scanjwn(&mask);
  // The other mask's elements in its order: name, and field or subfield.
  struct Named {
    int order;
    int element;
    bool subfield;
    std::string name;
  };
  // Reading the other mask replaces OPInaz and OPIstr, so its names are copied out before the
  // current mask is read back.
  std::vector<Named> other;
  const int keptMask = nrmas;
  const int keptPp = WARpp, keptQq = WARqq;
  const uint16_t keptNames = wsknaz;
  const bool read = CZYTopi1(1, mask) == 0;
  if (read) {
    for (int e = 0; e < OPInaz.count && e < OPIstr.count; ++e)
      other.push_back({OPInaz.el[e].order, e, (OPIstr.el[e].flags & 0x01) != 0,
                       std::string(OPInaz.el[e].name, OPInaz.el[e].nameLen)});
    // Elements of equal order keep their sequence in the description.
    std::stable_sort(other.begin(), other.end(), [](const Named& a, const Named& b) { return a.order < b.order; });
  }
  WEWYmasN = static_cast<int32_t>(other.size());
  // Orders are renumbered without gaps: elements 0, 1, 2 with orders 5, 2, 9 give WEWYmasE 1, 0,
  // 2.
  for (size_t j = 0; j < other.size(); ++j) WEWYmasE[j] = static_cast<int16_t>(other[j].element);
  // The current mask is read back first, even when the other could not be read.
  if (CZYTopi1(0, keptMask) != 0 || !read) return -1;
  WARpp = keptPp;
  WARqq = keptQq;
  // Only the kDispConditional bit comes from the saved word; the other bits are those left by the
  // reread.
  wsknaz = static_cast<uint16_t>(wsknaz & ~kDispConditional) | (keptNames & kDispConditional);
  for (int e = 0; e < OPInaz.count; ++e) OPInaz.el[e].flags |= kMaskHidden;
  int field = -1;
  bool anySubfield = false;
  for (size_t j = 0; j < other.size(); ++j) {
    const auto* name = reinterpret_cast<const unsigned char*>(other[j].name.data());
    const int len = static_cast<int>(other[j].name.size());
    int e;
    if (!other[j].subfield) {
      // A field without a match sets field to -1, so its subfields are skipped until the next
      // matching field.
      e = field = SZSTRP(name, len);
    } else {
      e = field < 0 ? -1 : SZSTRQ(name, len, field);
      if (e >= 0) anySubfield = true;
    }
    if (e < 0) continue;
    // If two names match the same element, the later order stands.
    OPInaz.el[e].order = static_cast<uint16_t>(j);
    OPInaz.el[e].flags &= static_cast<uint8_t>(~kMaskHidden);
  }
  // Matching fields alone are not enough; at least one subfield must match.
  if (!anySubfield) {
    BLAN(exportForm ? 180 : 175);
    return -1;
  }
  if (!exportForm) {
    // The closing entry lies at index count, which is not raised, so one free place is needed.
    if (OPInaz.count >= kMaxElements) return -1;
    OPInaz.el[OPInaz.count].order = 32000;
    OPInaz.el[OPInaz.count].flags = kMaskHidden;
  }
  return 0;
}
