// The code-page conversion of a database (see NUXzmk.h).
#include "programs/nux/NUXzmk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/console.h"
#include "platform/number.h"
#include "programs/nux/NUX.h"
#include "programs/nux/NUXrun.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NUXF.h"

int32_t NUXzmkPocz = 1;
uint32_t NUXzmkMaski = 0;

namespace {

constexpr int kMsgNoIndexes = 960;      // "Brak indeksów"
constexpr int kMsgDone = 1080;          // "Koniec zamiany kodu"
constexpr int kMsgMacros = 1095;        // "Nazwy i hasła makrooperacji zmieniono"
constexpr int kMsgIndexes = 1100;       // "Nazwy indeksów zmieniono"
constexpr int kMsgMasks = 1105;         // "Nazwy masek zmieniono"
constexpr int kMsgElements = 1110;      // "Nazwy pól i podpól zmieniono"
constexpr int kMsgQuestions = 1115;     // "Nazwy pytań zmieniono"
constexpr int kMsgSortSets = 1120;      // "Nazwy zestawów sortowania zmieniono"
constexpr int kMsgOtherPage = 1440;     // "Baza jest w innym kodzie niż podany"
constexpr int kMsgOtherCodes = 1445;    // "Przerwana zamiana kodu ma inne kody; ..."
constexpr int kMsgMaskDone = 1455;      // "Nazwy w tej masce już zmieniono"

const char* const kPageNames[4] = {"Mazovia", "IBM Latin 2", "ISO Latin 2", "Windows 1250"};

// The codes of the document loop (its per-document step takes none).
int g_source = 0, g_target = 0;
// The document the loop asks about and the documents it went through.
int32_t g_number = 0, g_done = 0;

// While names are converted, the memory code page is the database's: the
// description readers then hand the names over as stored, and the writers
// store them as converted.
class RawNames {
 public:
  explicit RawNames(int page) : saved_(wsklitM) { wsklitM = static_cast<int8_t>(page); }
  ~RawNames() { wsklitM = saved_; }
  RawNames(const RawNames&) = delete;
  RawNames& operator=(const RawNames&) = delete;

 private:
  int8_t saved_;
};

// One document: its texts area (every text with its end byte, each once,
// whatever number of entries point into it; a field's entry points at its
// first subfield's text) converted in one pass.
int convertDocument() {
  ++g_done;
  if (NUXzmkTekst(BUFOR1, BUFmy1, g_source, g_target) == 0) return 0;
  BDAT(OPIdok1.h.modDate, 1);
  return 1;
}

bool stopAsked() { return CZYkon() != 0; }

// The progress line after "Opracowano dokument: ": the document number at
// 2223 and, in brackets, the documents gone through so far.  Written over
// the run's own progress figures at 2221 and 2230, blanks to column 38.
void showProgress() {
  char count[16], line[40];
  std::snprintf(count, sizeof count, "(%d)", static_cast<int>(g_done));
  std::snprintf(line, sizeof line, "  %6d  %-8s", static_cast<int>(g_number % 1000000), count);
  EKRpri1(2221, line);
}

// The stop question of the caller, asked before each document; the line
// is drawn for the first document, every 64th (a screen update for each
// would slow the run down for nobody to read) and where the run stops.
bool (*g_stop)() = nullptr;
bool g_first = true;

bool stopAndShow() {
  ++g_number;
  if (g_first || (g_number & 63) == 0) showProgress();
  g_first = false;
  const bool stop = g_stop != nullptr && g_stop();
  if (stop) showProgress();
  return stop;
}

// The code page the database records (its description read and closed):
// 0-3, or -1.
int recordedPage() {
  if (NUXotw1(1) != 0) return -1;
  const int page = OPIorg.codePage;
  ZAMbaz(0);
  return page;
}

// Records the target code page in the OrgRecord.  0 or -1.
int recordPage(int target) {
  if (NUXotw3(1) != 0) return -1;
  OPIorg.codePage = static_cast<uint16_t>(target);
  wsklitB[0] = static_cast<int8_t>(target);
  if (ZAPopio(0, 1) != 0) {
    ZAMbazF();
    return -1;
  }
  return ZAMbaz(0) == 0 ? 0 : -1;
}

// The pending conversion, checked against the codes: 0 go on (c holds what
// is kept, or a new conversion), -1 refused (message 1445) or unreadable.
int keptFor(int source, int target, NUXconv& c) {
  const int rc = NUXconvRead(c);
  if (rc < 0) return -1;
  if (rc == 0) {
    c = NUXconv{};
    c.source = source;
    c.target = target;
    return 0;
  }
  if (c.source != source || c.target != target) return BLAN(kMsgOtherCodes);
  return 0;
}

// The conversion of choice (the source page times 16 plus the target)
// begun: a run under way must keep the same codes (keptFor), and a new one
// must start from the page the database records, at document first.  0,
// or -1 refused (said) or unreadable.
int beginConversion(NUXconv& c, int choice, bool resuming, int32_t first) {
  const int source = choice / 16, target = choice % 16;
  if (keptFor(source, target, c) != 0) return -1;
  if (resuming) return 0;
  const int page = recordedPage();
  if (page < 0) return -1;
  if (page != source) return BLAN(kMsgOtherPage);
  c.next = first;
  return 0;
}

// After the documents or a kind of names: the run file goes when nothing
// is left to convert.
int keepOrDone(const NUXconv& c) {
  if (c.documents == 0 && (c.kinds & kKindsAll) == kKindsAll) {
    NUXconvDone();
    return 0;
  }
  return NUXconvWrite(c);
}

}  // namespace

int NUXzmk2(NUXconv& c, bool (*stop)()) {
  g_source = c.source;
  g_target = c.target;
  EKRpri1(2200, "Opracowano dokument: ");
  EKRpri1(2300, MZ("F10 - przerwanie (zamianę można potem wznowić od miejsca przerwania)"));
  plat::flush();
  // The code pages of the database, for reading its documents.
  if (NUXotw1(1) != 0) return -1;
  g_stop = stop;
  g_first = true;
  g_number = c.next - 1;
  g_done = 0;
  const int rc = NUXrunConvert(c, convertDocument, stopAndShow);
  if (rc < 0) return -1;
  // The document the run ended or stopped at, as the run counted.
  g_number = c.next;
  showProgress();
  if (rc == 1) {
    char line[48];
    // The last document converted: the run resumes at the next one.
    std::snprintf(line, sizeof line, "Ostatni opracowany dokument:%8d", static_cast<int>(c.next - 1));
    EKRpri1(2100, line);
    return 1;
  }
  if (recordPage(c.target) != 0) return -1;
  c.documents = 0;
  c.next = 1;
  // No names converted yet: nothing is left to keep.
  if ((c.kinds & kKindsAll) == 0) {
    NUXconvDone();
    return 0;
  }
  return keepOrDone(c) == 0 ? 0 : -1;
}

// ----------------------------------------------------------- the codes

int NUXzmk0a(int key) {
  switch (key) {
    case 'M': case 'm': return 0;
    case 'L': case 'l': return 1;
    case 'I': case 'i': return 2;
    case 'W': case 'w': return 3;
    case kKeyEnter: return -1;
    default: return -2;
  }
}

int NUXzmk0(int flag) {
  CLREKR();
  EKRpri2(424, MZ(" ZMIANA WEWNĘTRZNEGO KODU BAZY "));
  EKRpri1(600, "#L#B");
  NUXzmkPocz = 1;
  if (flag == 1) {
    EKRpri1(1000, MZ("Podaj początkowy #M"));
    GOTOXY2(1036);
    KURSOR(1);
    char text[12] = {};
    scanjw(text, 8);
    KURSOR(0);
    // No answer leaves; a number no document can have is said (0935).
    int32_t first = 0;
    if (LICZodp(text, kDocNumberMin, kDocNumberMax, &first) != 1) return -1;
    NUXzmkPocz = first;
  }
  const char* const from = "Z kodu: Mazovii (M), IBM Latin 2 (L), ISO Latin 2 (I) czy Windows (W)";
  // The four letters, each after its "(", highlighted.
  int hot[4] = {};
  const char* p = from;
  for (int& h : hot) {
    p = std::strchr(p, '(') + 1;
    h = static_cast<int>(p - from);
  }
  EKRpriN4(1200, from, hot[0], hot[1], hot[2], hot[3]);
  GOTOXY2(1273);
  KURSOR(1);
  int source = -2;
  while (source == -2) source = NUXzmk0a(getzn("*", "*", 0));
  KURSOR(0);
  if (source < 0) return -1;
  static const char* const kTargets[4] = {
      "IBM Latin 2 (L), ISO Latin 2 (I) czy Windows 1250 (W)",
      "Mazovii (M), ISO Latin 2 (I) czy Windows 1250 (W)",
      "Mazovii (M), IBM Latin 2 (L) czy Windows 1250 (W)",
      "Mazovii (M), IBM Latin 2 (L) czy ISO Latin 2 (I)",
  };
  EKRpri1(1400, "Na kod:");
  EKRpri1(1408, kTargets[source]);
  GOTOXY2(1473);
  KURSOR(1);
  int target = -2;
  while (target == -2 || target == source) target = NUXzmk0a(getzn("*", "*", 0));
  KURSOR(0);
  if (target < 0) return -1;
  return source * 16 + target;
}

// ------------------------------------------------------- the documents

int32_t NUXzmkTekst(uint8_t* text, int32_t length, int source, int target) {
  const int from = 2 * source + 3, to = 2 * target + 3;
  int32_t changed = 0;
  for (int32_t i = 0; i < length; ++i) {
    const uint8_t c = text[i];
    if (c < 128 || c == kTextEnd) continue;
    const uint8_t n = static_cast<uint8_t>(WGtab(c, from, to, 4));
    if (n != c) {
      text[i] = n;
      ++changed;
    }
  }
  return changed;
}

int NUXzmk3(int source, int target, int entry) {
  if (entry < 0 || entry >= OPIdok1.h.count) return -1;
  const int32_t start = OPIdok1.e[entry].position;
  if (start < 0 || start >= BUFmy1) return -1;
  int32_t end = start;
  while (end < BUFmy1 && BUFOR1[end] != kTextEnd) ++end;
  return NUXzmkTekst(BUFOR1 + start, end - start, source, target) > 0 ? 0 : -1;
}

int NUXzmkP() {
  const int choice = NUXzmk0(0);
  if (choice < 0) return 0;
  const int page = recordedPage();
  if (page < 0) return -1;
  if (choice / 16 != page) return BLAN(kMsgOtherPage);
  if (recordPage(choice % 16) != 0) return -1;
  BLAN(kMsgDone);
  return 0;
}

int NUXzmk(int choice) {
  if (choice == 0 && Ildok == 0) return NUXzmkP();
  NUXconv c;
  const int pending = NUXconvRead(c);
  if (pending < 0) return -1;
  // A document conversion under way goes on from the point it keeps: no
  // first number is asked.
  const bool resuming = pending == 1 && c.documents != 0;
  if (choice == 0) {
    choice = NUXzmk0(resuming ? 0 : 1);
    if (choice < 0) return 0;
  }
  if (beginConversion(c, choice, resuming, NUXzmkPocz) != 0) return -1;
  if (NUXzmk2(c, stopAsked) < 0) return -1;
  BLAN(kMsgDone);
  return 0;
}

int NUXzmG() {
  NUXconv c;
  const int pending = NUXconvRead(c);
  if (pending < 0) return -1;
  const bool resuming = pending == 1 && c.documents != 0;
  const int choice = NUXzmk0(0);
  if (choice < 0) return 0;
  if (beginConversion(c, choice, resuming, 1) != 0) return -1;
  const int rc = NUXzmk2(c, stopAsked);
  if (rc < 0) return -1;
  if (rc == 0) {
    if (NUXzmn(choice) != 0) return -1;
  }
  BLAN(kMsgDone);
  return 0;
}

// ------------------------------------------------------------ the names

int NUXzmnM(int source, int target, int silent) {
  if (CZYTopiz(0) != 0) return 0;
  for (int m = 0; m < kMasks; ++m) {
    if (OPIorg.maskRec[m] == 0) continue;
    if (CZYTopin(0, m) != 0) return -1;
    NUXzmkTekst(reinterpret_cast<uint8_t*>(OPInaz.name), 40, source, target);
    std::memcpy(MASnaz[m], OPInaz.name, 40);
    if (ZAPopin(0, 1, m) != 0) return -1;
  }
  ZAPopit(0);
  if (rcini != 0) return -1;
  if (!silent) BLAN(kMsgMasks);
  return 0;
}

int NUXzmnP(int source, int target, int silent, int ask) {
  int only = -1;
  if (ask) {
    only = NUXmas1(2100);
    if (only < 0) {
      CLREKRi(21);
      return -2;
    }
    if (NUXzmkMaski & (1u << only)) {
      // Its names were converted before: they stay as they are.
      CLREKRi(21);
      BLAN(kMsgMaskDone);
      return -2;
    }
  }
  for (int m = 0; m < kMasks; ++m) {
    if (OPIorg.maskRec[m] == 0 || (only >= 0 && m != only)) continue;
    if (CZYTopin(0, m) != 0) return -1;
    for (int e = 0; e < OPInaz.count; ++e)
      NUXzmkTekst(reinterpret_cast<uint8_t*>(OPInaz.el[e].name), OPInaz.el[e].nameLen, source, target);
    if (ZAPopin(0, 1, m) != 0) return -1;
  }
  if (!silent) BLAN(kMsgElements);
  CLREKRi(21);
  return ask ? only : 0;
}

int NUXzmnI(int source, int target, int silent) {
  int defined = 0;
  for (int i = 1; i < OPIind.count; ++i) {
    IndexEntry& e = OPIind.e[i];
    if (e.keyLen == 0) continue;
    ++defined;
    NUXzmkTekst(reinterpret_cast<uint8_t*>(e.name), e.nameLen, source, target);
  }
  if (defined == 0) {
    if (!silent) BLAN(kMsgNoIndexes);
    return 0;
  }
  if (ZAPopii(0, 1) != 0) return -1;
  if (!silent) BLAN(kMsgIndexes);
  return 0;
}

int NUXzmnO(int source, int target, int silent) {
  if (CZYTopim(0) != 0) return 0;
  MacroDirectory d;
  unpackMacroDirectory(HLPbuf, d);
  for (MacroEntry& e : d.e) {
    NUXzmkTekst(reinterpret_cast<uint8_t*>(e.name), 40, source, target);
    NUXzmkTekst(reinterpret_cast<uint8_t*>(e.password), 5, source, target);
  }
  packMacroDirectory(d, HLPbuf);
  if (ZAPopim(0, 1) != 0) return -1;
  if (!silent) BLAN(kMsgMacros);
  return 0;
}

namespace {

// The 40-character names of a table of the description held in BUFOR
// (stored questions, sort key sets) turned from one code page to the
// other: unpacked, converted, packed and written back; the table's
// message unless silent.  0, or -1 when the write failed.
template <typename Entry, size_t N, typename Unpack, typename Pack>
int convertNames(Entry (&table)[N], Unpack unpack, Pack pack, int (*write)(int, int), int message,
                 int source, int target, int silent) {
  unpack(BUFOR, table);
  for (Entry& e : table) NUXzmkTekst(reinterpret_cast<uint8_t*>(e.name), 40, source, target);
  pack(table, BUFOR);
  if (write(0, 1) != 0) return -1;
  if (!silent) BLAN(message);
  return 0;
}

}  // namespace

int NUXzmnK(int source, int target, int silent) {
  if (CZYTopip(0) != 0) return 0;
  static StoredQuestion q[kQuestions];
  return convertNames(q, unpackQuestions, packQuestions, ZAPopip, kMsgQuestions, source, target, silent);
}

int NUXzmnS(int source, int target, int silent) {
  if (CZYTopir(0) != 0) return 0;
  static SortKeySet sets[kSortKeySets];
  return convertNames(sets, unpackSortKeySets, packSortKeySets, ZAPopir, kMsgSortSets, source, target, silent);
}

namespace {

// The kinds a description has nothing of count as converted.
int absentKinds() {
  int k = 0;
  if (OPIorg.macroRec == 0) k |= kKindMacros;
  if (OPIorg.questionRec == 0) k |= kKindQuestions;
  if (OPIorg.sortRec == 0) k |= kKindSortSets;
  return k;
}

// One kind converted and committed (the description opened for it with
// the journal, closed as its commit), then noted in the run file.  0, or
// -1 (the kind not converted: the journal took it back).
int convertKind(int kind, NUXconv& c, int silent, int page) {
  RawNames raw(page);
  if (NUXotw3(1) != 0) return -1;
  const int s = c.source, t = c.target;
  int rc = 0;
  int done = kind;
  switch (kind) {
    case kKindMasks: rc = NUXzmnM(s, t, silent); break;
    case kKindAllElements: rc = NUXzmnP(s, t, silent, 0); done = kKindAllElements | kKindMaskElements; break;
    case kKindMaskElements: {
      NUXzmkMaski = c.masks;
      const int m = NUXzmnP(s, t, silent, 1);
      if (m == -2) {
        ZAMbaz(0);
        return 0;
      }
      rc = m < 0 ? -1 : 0;
      if (m >= 0) c.masks |= 1u << m;
      done = kKindAllElements;
      break;
    }
    case kKindIndexes: rc = NUXzmnI(s, t, silent); break;
    case kKindMacros: rc = NUXzmnO(s, t, silent); break;
    case kKindQuestions: rc = NUXzmnK(s, t, silent); break;
    case kKindSortSets: rc = NUXzmnS(s, t, silent); break;
    default: break;
  }
  if (rc != 0 || ZAPopio(0, 1) != 0) {
    ZAMbazF();
    return -1;
  }
  if (ZAMbaz(0) != 0) return -1;
  c.kinds |= done;
  return keepOrDone(c);
}

constexpr int kOrder[] = {kKindMasks, kKindAllElements, kKindIndexes, kKindMacros, kKindQuestions, kKindSortSets};

void NUXzmn1(const NUXconv& c) {
  CLREKR();
  EKRpri2(526, MZ(" ZMIANA KODU W NAZWACH "));
  EKRpri1(625, kPageNames[c.source & 3]);
  EKRpri1(637, "===>");
  EKRpri1(642, kPageNames[c.target & 3]);
  EKRpri1(816, MZ("które nazwy zmieniać:"));
  int row = 10;
  const auto line = [&row](const char* text) { EKRpri1(row++ * 100 + 16, text); };
  const int k = c.kinds;
  if (!(k & kKindAllElements)) line(MZ("F1: wszystkie poniżej wymienione nazwy"));
  if (!(k & kKindMasks)) line(MZ("F2: nazwy masek"));
  if (!(k & kKindAllElements)) line(MZ("F3: nazwy pól i podpól we wszystkich maskach"));
  if (!(k & kKindMaskElements)) line(MZ("F4: nazwy pól i podpól w wybranej masce"));
  if (!(k & kKindIndexes)) line(MZ("F5: nazwy indeksów"));
  if (!(k & kKindMacros)) line(MZ("F6: nazwy i hasła makrooperacji"));
  if (!(k & kKindQuestions)) line(MZ("F7: nazwy zestawów pytań"));
  if (!(k & kKindSortSets)) line(MZ("F8: nazwy zestawów sortowania"));
  EKRpri1(1916, "F10:koniec");
}

// One key of the name menu: 0 draw again, 1 leave, -1 failed.
int NUXzmn2(NUXconv& c, int page) {
  for (;;) {
    const int key = getzn("*", "*", 0);
    const int k = c.kinds;
    int kind = 0;
    switch (key) {
      case kKeyF10: return 1;
      case kKeyF1:
        if (k & kKindAllElements) continue;
        for (int each : kOrder)
          if (!(c.kinds & each) && convertKind(each, c, 1, page) != 0) return -1;
        BLAN(kMsgDone);
        return 0;
      case kKeyF2: kind = kKindMasks; break;
      case kKeyF3: kind = kKindAllElements; break;
      case kKeyF4: kind = kKindMaskElements; break;
      case kKeyF5: kind = kKindIndexes; break;
      case kKeyF6: kind = kKindMacros; break;
      case kKeyF7: kind = kKindQuestions; break;
      case kKeyF8: kind = kKindSortSets; break;
      default: continue;
    }
    if (k & kind) continue;
    return convertKind(kind, c, 0, page) != 0 ? -1 : 0;
  }
}

}  // namespace

int NUXzmn(int choice) {
  const bool all = choice != 0;
  if (!all) {
    choice = NUXzmk0(0);
    if (choice < 0) return 0;
  }
  NUXconv c;
  if (keptFor(choice / 16, choice % 16, c) != 0) return -1;
  const int page = recordedPage();
  if (page < 0) return -1;
  if (NUXotw1(1) != 0) return -1;
  c.kinds |= absentKinds();
  ZAMbaz(0);
  if (all) {
    for (int each : kOrder)
      if (!(c.kinds & each) && convertKind(each, c, 1, page) != 0) return -1;
    return 0;
  }
  for (;;) {
    if ((c.kinds & kKindsAll) == kKindsAll) return 0;
    NUXzmn1(c);
    const int rc = NUXzmn2(c, page);
    if (rc < 0) return -1;
    if (rc == 1) return 0;
  }
}
