// Index filling: key generation into the key queue, the run over the
// documents with its journal restarts, the choice of what to fill, and the
// hierarchy index check.
#include "retrieval/NUXF.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "retrieval/CZYKRY.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/btree.h"

KeyQueue XKLUCZ;
int Xnrind = 0;
int32_t NrKonD = 2147000000;

namespace {

// A run restarts its journal past this many journaled blocks (the block
// library's list holds 200).
constexpr int kJournalRestart = 193;
constexpr int32_t kNoEnd = 2147000000;

// The three paths of the database, kept from the fill's opening so that a
// journal restart reopens the same files whatever the name buffer holds.
char g_paths[300];

// Index filled last in modes 1 and 2, and the start number of the indexes
// after the first.
int g_fillIndex = 0;

bool validIndex(int k) { return k > 0 && k < OPIind.count && k < kMaxIndexes && OPIind.e[k].keyLen != 0; }

int keyLenOf(int k) { return k >= 0 && k < kMaxIndexes ? OPIind.e[k].keyLen : 0; }

// The queue sink of key generation: the key in KLUCZ for index k.
struct QueueTarget {
  int keepWhenFull;
  int target;
};
int queueSink(int k, void* ctx) {
  const QueueTarget* q = static_cast<const QueueTarget*>(ctx);
  Xnrind = k;
  return XOPRkey1(q->keepWhenFull, q->target);
}

bool logMode() { return BLwe == 2; }

void logNumber(const char* text, int32_t number) {
  std::string t = text;
  t += std::to_string(number);
  LOGwpi(0, t.c_str(), 0);
}

// The lines of the filling that name where it starts and where it got to
// go to the session log whatever the routing of the errors: the resume
// after an interruption starts from there, and a terminal that closed took
// the screen that showed it along.  A log not open for the run is opened
// for the line.
const char kLastDocument[] = "Ostatni opracowany dokument: ";
// The bytes of a session-log line kept when the log is read back (a longer
// line is passed over past them).
constexpr size_t kLogLineMax = 4096;
const char* const kFillFrom = MZ("Wypełnianie indeksów od dokumentu: ");
void logAlways(const char* text, int32_t number) { LOGzaw((text + std::to_string(number)).c_str()); }

// The last document the run has dealt with: its keys written, or found
// deleted or unreadable.  "Ostatni opracowany dokument" names it on the
// screen and in the log, after a stop and after a whole pass alike (never
// the number past the last document at which a pass ends), so that the
// resume starts at the next one.
int32_t g_reached = 0;
void keepResumePoint() { logAlways(kLastDocument, g_reached); }
// The first document of the journal's stretch (since the last close): a
// close that fails puts the stretch back, and the run reached only the
// document before it.
int32_t g_stretchFrom = 0;
// A stretch put back: the point reached goes back to its start.
void stretchUndone() {
  if (g_reached >= g_stretchFrom) g_reached = g_stretchFrom - 1;
}

// The point the last filling of this database reached, as the session log
// names it (its line after the database's own "Otwarcie logu"); 0 none.
// Only an ordinary filling's line counts: HUV's stage 1 and the structure
// program's duplicate index log the same words for runs of their own.
int32_t loggedResumePoint() {
  // The session log grows with every run: read line by line, each line to
  // kLogLineMax bytes (the lines looked for are far shorter), so that the
  // memory stays small and a stop is taken at each block whatever its
  // length (an outside input: a plain file only).
  std::FILE* f = plat::fopen_plain(".\\qel.log");
  if (f == nullptr) {
    // No plain file: said (1491), no point to resume from.
    if (plat::not_plain(errno)) BLAwejN(0, "qel.log");
    return 0;
  }
  const std::string opening = "Otwarcie logu (baza ";
  const std::string ours = opening + NAZbaz + ")";
  bool inOurs = false, filling = false;
  int32_t found = 0;
  std::string line;
  while (plat::read_line(f, kLogLineMax, line)) {
    if (line.find(opening) != std::string::npos) {
      inOurs = line.find(ours) != std::string::npos;
    } else if (!inOurs) {
      continue;
    } else if (line.find(kFillFrom) != std::string::npos) {
      filling = true;
    } else if (size_t p = line.find(kLastDocument); p != std::string::npos) {
      if (!filling) continue;
      // A number no document can have names no point to resume from.
      int32_t v = 0;
      plat::number_digits(std::string_view(line).substr(p + sizeof kLastDocument - 1), kDocNumberMax, &v);
      found = v;
    } else if (line.find(MZ("Wypełnianie indeksu duplikatów")) != std::string::npos ||
               line.find(MZ("tworzenie zbioru roboczego")) != std::string::npos) {
      filling = false;
    }
  }
  std::fclose(f);
  return found;
}

// Progress line of the run: its row, and the fields it shows.
int g_progressRow = 0;
void progressLine() {
  printN(1);
  printw(MZ("Opracowano dokument:           opracowano dokumentów:        "));
  int pos = 0;
  DAJXY1(&pos);
  g_progressRow = pos / 100;
}
void progress(int32_t document, int32_t count) {
  char b[16];
  std::snprintf(b, sizeof b, "%8d", document);
  EKRpri1(g_progressRow * 100 + 21, b);
  std::snprintf(b, sizeof b, "%7d", count);
  EKRpri1(g_progressRow * 100 + 54, b);
}

// A document whose record exists but cannot be read: its keys are not
// written, so the operator is told which one it is.
void reportUnreadable() {
  uint8_t probe[1];
  int32_t len = 0;
  const int rc = GETREC(id[0][0], nrdok, probe, &len);
  if (rc == ST_NORECORD || rc == ST_BADNUMBER) return;
  if (logMode()) {
    logNumber(MZ("Nie można przeczytać dokumentu - nie wpisano jego kluczy; dokument: "), nrdok);
    return;
  }
  printN(1);
  printw1(MZ("Dokument $$$$$$$$ nie został przeczytany - jego kluczy nie wpisano"), nrdok);
  progressLine();
}

}  // namespace

// --------------------------------------------------------- key generation

int XOPRkey3() {
  int result = 0;
  static const uint8_t noData[4] = {};
  for (int i = 0; i < XKLUCZ.count; ++i) {
    const KeyQueueEntry& q = XKLUCZ.e[i];
    const int rc = ADDKEY(id[0][1], OPIind.e[q.index].symbol, q.key, nrdok, noData);
    if (rc == ST_OK || rc == ST_PAIREXISTS) continue;
    if (rc == ST_OSERR) {
      // Said once: the disk takes none of the keys after it either, and
      // the fill stops at this document.
      BLAwewy();
      result = -1;
      break;
    }
    if (rc == ST_KEYEXISTS) {
      result = -1;
      continue;
    }
    FATAL(rc, 7);
  }
  XKLUCZ.count = 0;
  return result;
}

int XOPRkey2(int target) { return target == 1 ? XOPRkey4() : XOPRkey3(); }

int XOPRkey1(int keepWhenFull, int target) {
  const int len = keyLenOf(Xnrind);
  for (int i = 0; i < XKLUCZ.count; ++i)
    if (XKLUCZ.e[i].index == Xnrind && std::memcmp(XKLUCZ.e[i].key, KLUCZ, static_cast<size_t>(len)) == 0) return 0;
  int result = 0;
  if (XKLUCZ.count >= kQueueRoom) {
    if (keepWhenFull) return 0;
    result = XOPRkey2(target);
  }
  KeyQueueEntry& q = XKLUCZ.e[XKLUCZ.count++];
  q.index = static_cast<int16_t>(Xnrind);
  std::memcpy(q.key, KLUCZ, sizeof q.key);
  return result;
}

int XKLba2(const uint8_t* text, int keepWhenFull, int target) {
  QueueTarget q{keepWhenFull, target};
  const int k = Xnrind;
  const int rc = KLkeys(k, text, queueSink, &q);
  Xnrind = k;
  return rc < 0 ? -1 : 0;
}

int XKLba1(int entry, int target) {
  QueueTarget q{0, target};
  const int k = Xnrind;
  const int rc = KLfieldKeys(entry, queueSink, &q);
  Xnrind = k;
  return rc < 0 ? -1 : 0;
}

int XKLbaz(int target) {
  XKLUCZ.count = 0;
  int result = 0;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int32_t e = OPIdok1.e[i].element;
    if (e < 0 || e >= OPIstr.count || e >= kMaxElements) continue;
    const StructureElement& s = OPIstr.el[e];
    if (!(s.flags & kElemFillMark) || s.index == 0 || s.index >= kMaxIndexes) continue;
    Xnrind = s.index;
    if (OPIind.e[Xnrind].flags & kIdxComposite) {
      if (XKLba1(i, target) != 0) result = -1;
      continue;
    }
    int len = 0;
    const uint8_t* text = KRYtext(i, &len);
    if (text != nullptr && XKLba2(text, 0, target) != 0) result = -1;
  }
  if (XOPRkey2(target) != 0) result = -1;
  return result;
}

// ------------------------------------------------------------ the run

int DOPindw5() {
  if (logMode()) {
    logNumber(MZ("Wartość jest w indeksie - nie wprowadzono jej; dokument: "), nrdok);
    return 0;
  }
  printN(1);
  printw1("Dokument $$$$$$$$", nrdok);
  printw(MZ(" zawiera podpole, którego wartość już jest w indeksie"));
  printN(1);
  printw(MZ("Tej wartości nie wprowadzono do indeksu!!! Popraw później"));
  printN(1);
  printw(MZ("ten błąd. Naciśnij jakiś klawisz"));
  getzn("*", "*", 0);
  return 0;
}

int DOPkron() {
  // The close commits the stretch up to this document; one that fails has
  // put it back (said).
  if (ZAMbaz(0) != 0) {
    stretchUndone();
    return -1;
  }
  g_stretchFrom = nrdok + 1;
  std::memcpy(BUFOR, g_paths, sizeof g_paths);
  if (OTWbaz0(0, 'r', 'r', 'v') != 0) return -1;
  if (logMode()) logNumber("Start kroniki - dokument: ", nrdok);
  return 0;
}

int DOPindB(int withLinks) {
  KURSOR(0);
  progressLine();
  int32_t count = 0;
  g_reached = nrdok - 1;
  // A write that failed (said where it failed) stops the fill: the disk
  // takes no more keys.
  const int failures = plat::write_failures();
  while (nrdok <= NrKonD) {
    const int rc = CZYTbaz(0, nrdok);
    if (rc == -1) return 0;
    if (rc != 0) {
      reportUnreadable();
      g_reached = nrdok;
      if (CZYkon() != 0) return -1;
      ++nrdok;
      continue;
    }
    if (withLinks && OPIdok1.h.superior > 0) KLUhie(0, nrdok, OPIdok1.h.superior, 1);
    const int keys = XKLbaz(0);
    if (plat::write_failures() != failures) return -1;
    g_reached = nrdok;
    if (keys == -1) {
      DOPindw5();
      if (!logMode()) progressLine();
    }
    progress(nrdok, count + 1);
    if (CZYkon() != 0) return -1;
    if (btKRON.count > kJournalRestart) {
      // Closing ends this stretch's journal: what was written so far stays.
      if (DOPkron() != 0) return -1;
      EKRpri1(g_progressRow * 100 + 63, " Start kroniki");
      progressLine();
    }
    ++nrdok;
    ++count;
  }
  return 0;
}

// ------------------------------------------------------------ the choice

static void clearMarks() {
  for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e) OPIstr.el[e].flags &= ~kElemFillMark;
}

// Marks the elements feeding index k; the number marked.
int DOPindw3(int k) {
  int n = 0;
  for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e)
    if (OPIstr.el[e].index == k) {
      OPIstr.el[e].flags |= kElemFillMark;
      ++n;
    }
  return n;
}

static bool anyMarked() {
  for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e)
    if (OPIstr.el[e].flags & kElemFillMark) return true;
  return false;
}

// Reads one of the letters (upper-cased); Esc as 27 when allowed.
static int answer(const char* letters) {
  const int k = getznA(letters, 2);
  if (k != kKeyEsc) pric0(k);
  return k;
}

void DOPindw4(int k) {
  const bool fieldLevel = OPIind.e[k].flags & kIdxComposite;
  for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e) {
    const StructureElement& s = OPIstr.el[e];
    const bool sub = s.flags & kElemSubfield;
    if (s.index != k || sub == fieldLevel) continue;
    printN(1);
    printT();
    printw("    ");
    int field = e;
    while (field > 0 && (OPIstr.el[field].flags & kElemSubfield)) --field;
    NUXpole(field, 1, 0);
    if (sub) NUXpole(e, 2, 0);
    const int a = answer("TNQ");
    if (a == 'Q') return;
    if (a == 'T') OPIstr.el[e].flags |= kElemFillMark;
  }
}

int DOPindw1() {
  INDmen4a();
  printN(1);
  printw(MZ("Dla każdego indeksu odpowiedz, czy go wypełniać"));
  clearMarks();
  for (int k = 1; k < OPIind.count && k < kMaxIndexes; ++k) {
    if (OPIind.e[k].keyLen == 0) continue;
    INDnaz(k);
    const int a = answer("TNQ\x1b");
    if (a == 'Q') break;
    if (a == 'T') DOPindw3(k);
    if (a == 27) DOPindw4(k);
  }
  if (!anyMarked()) return -1;
  printN(1);
  printw(MZ("Jak sygnalizować ewentualne błędy:"));
  printN(1);
  printw(MZ("   E - sygnalizować błędy na ekranie"));
  printN(1);
  printw(MZ("   R - tworzyć raport o błędach w zbiorze \"qel.log\"    "));
  BLwe = answer("ER") == 'E' ? 1 : 2;
  return 0;
}

// The next index after `after` that has elements; -1 none.
static int nextFilled(int after) {
  for (int k = after + 1; k < OPIind.count && k < kMaxIndexes; ++k) {
    if (!validIndex(k)) continue;
    for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e)
      if (OPIstr.el[e].index == k) return k;
  }
  return -1;
}

int DOPindw7() {
  BLwe = 2;
  g_fillIndex = nextFilled(g_fillIndex);
  if (g_fillIndex < 0) return -1;
  clearMarks();
  DOPindw3(g_fillIndex);
  return 0;
}

int DOPindw8() {
  CLREKR();
  GOTOXY2(700);
  printw(MZ("We wszystkich pytaniach: \"Enter\" gdy rezygnować"));
  INDmen4c();
  EKRpri1(900, MZ("Czy zacząć od indeksu "));
  GOTOXY2(922);
  for (int k = nextFilled(0); k > 0; k = nextFilled(k)) {
    EKRpri1(922, "            ");
    char name[13] = {};
    std::memcpy(name, OPIind.e[k].name, 12);
    EKRpri1(922, name);
    GOTOXY2(936);
    const int a = getznA("TN\n", 2);
    if (a == 10) return -1;
    if (a == 'T') {
      g_fillIndex = k - 1;
      return DOPindw7();
    }
  }
  return -1;
}

// A document number typed at a prompt on a new line; 0 for none.  A
// number no document can have (past kDocNumberMax, or anything but
// digits) is refused (message 935) and asked again.
static int32_t askNumber(const char* prompt) {
  for (;;) {
    printN(1);
    printw(prompt);
    char text[16] = {};
    scanjw(text, 10);
    int32_t v = 0;
    if (LICZodp(text, 0, kDocNumberMax, &v) >= 0) return v;
  }
}

// The index's line of a run of modes 1 and 2, on row 22, the output area
// and the log.
static void announce(int k) {
  char line[24];
  std::memcpy(line, "Indeks:  ", 9);
  if (OPIind.e[k].flags & kIdxComposite) line[8] = '*';
  std::memcpy(line + 9, OPIind.e[k].name, 12);
  line[21] = 0;
  EKRpri1(2200, line);
  printN(1);
  printw(line);
  LOGwpi(0, line, 0);
}


int DOPindwA(int mode) {
  const int kind = mode & 7;
  int rc = kind == 0 ? DOPindw1() : kind == 1 ? (g_fillIndex = 0, DOPindw7()) : DOPindw8();
  if (rc != 0) return -1;
  int32_t start = 0, later = 0;
  if (kind == 2) {
    if (const int32_t reached = loggedResumePoint(); reached > 0) {
      printN(1);
      printw1(MZ("Ostatni opracowany dokument (wg qel.log):$$$$$$$$"), reached);
    }
    start = askNumber(MZ("Podaj początkowy numer dokumentu dla tego indeksu  "));
    if (start == 0) return -1;
    later = askNumber(MZ("Podaj początkowy numer dokumentu dla następnych indeksów  "));
  } else {
    start = later = askNumber(MZ("Podaj początkowy numer dokumentu (\"Enter\" gdy rezygnować)   "));
  }
  if (start == 0 || later == 0) return -1;
  NrKonD = kNoEnd;
  if (mode & 8) {
    NrKonD = askNumber(MZ("Podaj końcowy numer dokumentu (\"Enter\" gdy rezygnować)      "));
    if (NrKonD == 0) return -1;
  }
  const int failures = plat::write_failures();
  if (logMode() && OTWlog() != 0) return -1;
  logAlways(kFillFrom, start);
  // The log, where the fill keeps where it got to, not written (said): the
  // disk takes nothing more, and the fill does not begin.
  if (plat::write_failures() != failures) {
    if (logMode()) ZAMlog();
    return -2;
  }
  INDmen4b();
  nrdok = start;
  g_reached = start - 1;
  g_stretchFrom = start;
  STOPnote(keepResumePoint);
  if (kind == 0) {
    DOPindB(1);
  } else {
    for (int run = 0; g_fillIndex > 0; ++run) {
      if (run > 0) nrdok = later;
      if (run == 1 && kind == 2) logAlways(kFillFrom, later);
      announce(g_fillIndex);
      // Hierarchy keys come with the first index only.
      if (DOPindB(run == 0 ? 1 : 0) != 0) break;
      if (DOPindw7() != 0) break;
      // An index whose keys are all written commits before the next one
      // begins: a failure later never puts back an index already done.
      if (DOPkron() != 0) break;
      g_stretchFrom = later;
    }
  }
  STOPnote(nullptr);
  // The last stretch commits here (a close that fails puts it back, said),
  // before the point reached is named.  A write that failed on the way
  // left it with a document's keys in part: it is put back instead.
  if (plat::write_failures() != failures && id[0][0] != 0) {
    ZAMbazF();
    stretchUndone();
  } else if (id[0][0] != 0 && ZAMbaz(0) != 0) {
    stretchUndone();
  }
  {
    // A failure said on the way is not said again for the log's last
    // lines (on a full disk they fail as well).
    std::optional<LOGcicho> quiet;
    if (plat::write_failures() != failures) quiet.emplace();
    keepResumePoint();
    if (logMode()) ZAMlog();
  }
  // On the screen in either routing: what the log names, the resume's
  // question shows it again.
  printN(1);
  printw1("Ostatni opracowany dokument:$$$$$$$$", g_reached);
  // A write that failed on the way: the fill is not done (said where it
  // failed).
  return plat::write_failures() != failures ? -2 : 0;
}

int DOPindw(int mode) {
  if (NUXotw4('v', 1) != 0) return -1;
  std::memcpy(g_paths, BUFOR, sizeof g_paths);
  CLREKR();
  GOTOXY2(700);
  EKRpri1(628, MZ(" WYPEŁNIANIE INDEKSÓW "));
  const int rc = DOPindwA(mode);
  if (ZAMbaz(0) != 0 || rc == -2) return -1;
  if (rc == 0) BLAN(855);
  return 0;
}

// --------------------------------------------------------- the hierarchy

int INDhie1() {
  if (INDhie0(0) != 0) return 0;
  int pos = 0;
  DAJXY1(&pos);
  const int row = pos / 100 + 1 > 19 ? 19 : pos / 100 + 1;
  EKRpri1(row * 100, MZ("Dopisano klucze dla dokumentu: "));
  for (int32_t n = 1;; ++n) {
    const int rc = CZYTbaz(0, n);
    if (rc == -1) break;
    if (rc != 0) {
      if (CZYkon() != 0) break;
      continue;
    }
    char b[12];
    std::snprintf(b, sizeof b, "%8d", n);
    EKRpri1(row * 100 + 31, b);
    if (OPIdok1.h.superior > 0) KLUhie(0, n, OPIdok1.h.superior, 1);
  }
  return 0;
}

int CZYhie() {
  if (NUXotw4('r', 1) != 0) return -1;
  int32_t documents = 0, indexes = 0, keys = 0;
  int ok = DAJinf(0, &documents, &indexes);
  const int rc = ok == 0 ? INFORB(id[0][1], "00", &keys) : -1;
  if (ZAMbaz(0) != 0 || ok != 0) return -1;
  // INFORB answers the index's duplicates letter, or a status.
  if (rc != ST_NOINDEX) return 0;
  if (OTWbaz0(0, 'v', 'r', 'v') != 0) return -1;
  if (CZYTopi(0, 0) != 0) {
    ZAMbaz(0);
    return -1;
  }
  EKRpri1(2300, MZ("zakładanie indeksu hierarchicznego"));
  INDhie1();
  CLREKRi(23);
  const int written = ZAPopiY(1);
  return ZAMbaz(0) == 0 && written == 0 ? 0 : -1;
}

// ------------------------------------------------------------------ bars

int INDnaz(int index) {
  printN(1);
  printw("   ");
  printw(index >= 0 && index < kMaxIndexes && (OPIind.e[index].flags & kIdxComposite) ? "*" : " ");
  char name[13] = {};
  if (index >= 0 && index < kMaxIndexes) std::memcpy(name, OPIind.e[index].name, 12);
  for (char& c : name)
    if (c == 0) c = ' ';
  name[12] = 0;
  printw(name);
  printw("  ");
  return 0;
}

int INDmen4a() {
  MENUsep(MZ(" WYPEŁNIANIE IND. "), 0, 0);
  EKRpriNR(2100, " T", "   WPISZ DO IND.", 1);
  EKRpriNR(2122, " N", "   NIE WPISUJ ", 1);
  EKRpriNR(2143, " Esc", "   WYBRANE PODP. ", 1);
  EKRpriNR(2168, " Q", MZ("   KOŃCZ "), 1);
  return 0;
}

int INDmen4b() {
  MENUsep(MZ(" WYPEŁNIANIE IND. "), 0, 1);
  return 0;
}

int INDmen4c() {
  MENUsep(MZ(" WYPEŁNIANIE IND. "), 0, 0);
  EKRpriNR(2110, " T", "   TAK ", 1);
  EKRpriNR(2160, " N", "   NIE ", 1);
  return 0;
}

int INDmen4d(int warning) {
  MENUsep(" SPRAWDZANIE IND. ", 0, warning ? 1 : 0);
  if (!warning) {
    EKRpriNR(2100, "T ", " SPRAWDZAJ ", 1);
    EKRpriNR(2117, "N ", " NIE SPRAWDZAJ ", 1);
    EKRpriNR(2171, "Q ", MZ(" KOŃCZ "), 1);
    return 0;
  }
  EKRpri1(500, "UWAGA:");
  EKRpri1(507, MZ("sprawdzanie trwa długo; naciśnięcie F10 umożliwia przerwanie; aby"));
  EKRpri1(607, MZ("przerwać po sygnalizacji błędu należy nacisnąć Alt + Esc lub Alt + F10"));
  return 0;
}

int INDmen4e(int linking) {
  MENUsep(linking ? MZ("    POWIĄZANIE    ") : MZ("   ODWIĄZYWANIE   "), 0, 0);
  EKRpriNR(2204, "? ", " HELP ", 1);
  EKRpriNR(2258, "Enter ", " KONIEC ", 1);
  return 0;
}

int INDmen4f() {
  MENUsep(MZ(" ODWIĄZANIE Z IND."), 0, 0);
  EKRpri1(2100, MZ("Dla każdego elementu indeksu odpowiedz, czy go usunąć [T/N/Q, Enter = N]"));
  EKRpriNR(2200, " T ", MZ(" usuń z indeksu "), 1);
  EKRpriNR(2222, " N ", " nie usuwaj ", 1);
  EKRpriNR(2268, " Q ", MZ(" kończ "), 1);
  return 0;
}
