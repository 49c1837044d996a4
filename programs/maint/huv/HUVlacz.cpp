// Split of the work file into four parts, merge of the four sorted parts,
// and the derived index (see HUV.h).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/checkedfile.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "programs/maint/huv/HUV.h"
#include "programs/maint/huv/HUVrob.h"
#include "retrieval/NUXF.h"
#include "retrieval/OPRBUF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/KLUCZE.h"
#include "storage/btree.h"

namespace {

constexpr int kParts = 4;
constexpr int32_t kStarEvery = 10000;
constexpr int32_t kSourceEnd = 2147000000;
constexpr int kMaxSources = 7;

const char* const kPartNames[kParts] = {".\\huw.rob", ".\\hux.rob", ".\\huy.rob", ".\\huz.rob"};
const char* const kSortedNames[kParts] = {".\\huw1.rob", ".\\hux1.rob", ".\\huy1.rob", ".\\huz1.rob"};

// A stdio file closed on leaving the scope.
struct File {
  std::FILE* f = nullptr;
  explicit File(std::FILE* file) : f(file) {
    if (f) std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
  }
  ~File() {
    if (f) std::fclose(f);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // Closed now: false when a write did not reach the file.
  bool close() {
    const bool ok = f && std::ferror(f) == 0 && std::fclose(f) == 0;
    f = nullptr;
    return ok;
  }
};

// Copies one part: its records from the input (the part marks dropped) up
// to n records or the input's end.  true when the input has ended.
bool copyPart(std::FILE* in, plat::CheckedFile& out, int32_t n, int row) {
  int32_t records = 0;
  int c;
  bool started = false;
  while (records < n && (c = getc(in)) != EOF) {
    if (c == huvrob::kPartMark) continue;
    if (!started) {
      EKRpri1(row * 100 + 8, "*");
      started = true;
    }
    out.put(static_cast<char>(c));
    if (c == huvrob::kRecordEnd && ++records % kStarEvery == 0 && records < n)
      EKRpri1(row * 100 + 8 + records / kStarEvery, "*");
  }
  // The input has ended when nothing but part marks is left.
  while ((c = getc(in)) == huvrob::kPartMark) {
  }
  if (c == EOF) return true;
  ungetc(c, in);
  return false;
}

// A work file not made, or not written whole: said (text), noted as a
// failed write of the run, and the files of this step removed, so that
// the step can be run again once there is room.  0.
int workFileFailed(const char* text, int err, std::initializer_list<const char*> made) {
  plat::note_write_failure(err);
  for (const char* name : made) plat::remove(name);
  JedBlad(text);
  return 0;
}

}  // namespace

int Dziel() {
  CLREKR();
  EKRpri2(622, MZ(" DZIELENIE ZBIORU NA KILKA ZBIORÓW "));
  File in(plat::fopen_plain(".\\huv.rob"));
  if (!in.f && plat::not_plain(errno)) return BLAwejN(0, "huv.rob"), 0;
  if (!in.f) return JedBlad(MZ("Nie można otworzyć zbioru huv.rob")), 0;
  uint8_t control[huvrob::kControlSize];
  if (std::fseek(in.f, -huvrob::kControlSize, SEEK_END) != 0 ||
      std::fread(control, 1, sizeof control, in.f) != sizeof control)
    return JedBlad(MZ("Nie można czytać zbioru huv.rob")), 0;
  huvrob::Control c;
  const huvrob::ControlFault fault = huvrob::unpackControl(control, c);
  if (fault == huvrob::kControlTooLarge) return JedBlad(MZ("Zbiór huv.rob: za duża liczba w rekordzie kontrolnym")), 0;
  const int32_t count = fault == huvrob::kControlOk ? c.keyRecords : 0;
  if (count <= 9999) return JedBlad(MZ("Za mało dokumentów do dzielenia")), 0;
  const int32_t n = count / 4 + 3;
  std::rewind(in.f);
  EKRpri1(808, std::string(static_cast<size_t>(n / kStarEvery + 1), '-').c_str());
  // Every part is new: none of them may be there before the split.
  for (const char* name : kPartNames)
    if (plat::exists(name)) return JedBlad(MZ("Jeden ze zbiorów huw/hux/huy/huz istnieje")), 0;
  const std::initializer_list<const char*> parts = {kPartNames[0], kPartNames[1], kPartNames[2], kPartNames[3]};
  for (int p = 0; p < kParts; ++p) {
    const int row = 9 + p;
    EKRpri1(row * 100, kPartNames[p] + 2);
    plat::CheckedFile out;
    if (!out.open(kPartNames[p], "ab"))
      return workFileFailed(MZ("Nie można założyć jednego ze zbiorów huw/hux/huy/huz"), errno, parts);
    out.put(static_cast<char>(huvrob::kPartMark));
    const bool ended = copyPart(in.f, out, n, row);
    out.put(static_cast<char>(huvrob::kPartMark));
    if (!out.close()) return workFileFailed(MZ("Błąd zapisu jednego ze zbiorów huw/hux/huy/huz"), out.error(), parts);
    if (ended) break;
  }
  JedBlad(MZ("Dzielenie zakończono"));
  return 0;
}

namespace {

// One sorted part: its current whole line (0x0A included; the last line
// of a file may lack it).
struct SortedPart {
  std::FILE* f = nullptr;
  std::string line;
  bool ended = false;
  void next() {
    line.clear();
    int c;
    while ((c = getc(f)) != EOF) {
      line += static_cast<char>(c);
      if (c == huvrob::kLineEnd) return;
    }
    ended = line.empty();
  }
};

// Lines compared as unsigned bytes up to the first difference.
bool before(const std::string& a, const std::string& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  const int c = std::memcmp(a.data(), b.data(), n);
  return c != 0 ? c < 0 : a.size() < b.size();
}

}  // namespace

int Lacz() {
  CLREKR();
  EKRpri2(622, MZ(" ŁĄCZENIE POSORTOWANYCH ZBIORÓW "));
  if (plat::exists(".\\huv1.rob")) return JedBlad(MZ("Zbiór huv1.rob istnieje")), 0;
  SortedPart parts[kParts];
  std::vector<std::unique_ptr<File>> files;
  for (int p = 0; p < kParts; ++p) {
    files.push_back(std::make_unique<File>(plat::fopen_plain(kSortedNames[p])));
    if (!files.back()->f && plat::not_plain(errno)) return BLAwejN(0, plat::base_name(kSortedNames[p])), 0;
    if (!files.back()->f) return JedBlad(MZ("Nie można otworzyć jednego ze zbiorów huw/hux/huy/huz")), 0;
    parts[p].f = files.back()->f;
  }
  plat::CheckedFile out;
  if (!out.open(".\\huv1.rob", "ab")) return workFileFailed(MZ("Nie można założyć zbioru huv1.rob"), errno, {".\\huv1.rob"});
  // The control text heads the last part.
  char text[huvrob::kControlText];
  const size_t got = std::fread(text, 1, sizeof text, parts[kParts - 1].f);
  out.write(text, got);
  for (SortedPart& p : parts) p.next();
  for (int32_t lines = 0;; ++lines) {
    int best = -1;
    for (int p = 0; p < kParts; ++p)
      if (!parts[p].ended && (best < 0 || before(parts[p].line, parts[best].line))) best = p;
    if (best < 0) break;
    out.write(parts[best].line);
    if (lines % kStarEvery == 0) EKRpri1(808 + lines / kStarEvery % 72, "*");
    parts[best].next();
  }
  if (!out.close()) return workFileFailed(MZ("Błąd zapisu zbioru huv1.rob"), out.error(), {".\\huv1.rob"});
  JedBlad(MZ("Łączenie zakończono"));
  return 0;
}

// ------------------------------------------------------------ derived index

namespace {

struct Source {
  int index = 0;                 // IndexTable entry
  int position = 0;              // in the index-name list
  char symbol[3] = {};
  uint8_t key[huvrob::kMaxKey] = {};
  int32_t reference = 0;
};

void explain() {
  CLREKR();
  EKRpri2(622, MZ(" ŁĄCZENIE WIELU INDEKSÓW "));
  EKRpriS(300, MZ("#xTworzenie indeksu pochodnego"));
  EKRpri1(500, MZ("Indeks pochodny jest sumą dwóch lub więcej zwykłych indeksów tej bazy."));
  EKRpri1(600, MZ("Zakłada się go programem NUX, nie wiążąc go z żadnym podpolem,"));
  EKRpri1(700, MZ("a wypełnia programem HUV.  Nie jest uaktualniany przy zmianach w bazie:"));
  EKRpri1(800, MZ("należy go wtedy wypełnić ponownie.  Indeks musi być pusty."));
  GETdow(2228);
}

// Asks for an index name on the row: its IndexTable entry, -2 for Enter.
int askIndex(int row, int* position) {
  for (;;) {
    CLREKRi(row);
    GOTOXY2((row - 1) * 100);
    const int k = JAKnazI(position);
    if (k == -2 || k >= 0) return k;
  }
}

// The index's key bytes and key count, and whether its keys are text
// keys (type "a "), which order as their bytes do; false when it cannot be
// read.
bool keyInfo(int k, int32_t* bytes, int32_t* count, bool* text) {
  int32_t elements = 0, dataLen = 0;
  char type[2] = {};
  char dups = 0;
  if (INFORMd(id[0][1], OPIind.e[k].symbol, &elements, type, &dups, count, &dataLen) != ST_OK) return false;
  *bytes = DLKLU(type[0], elements);
  *text = type[0] == 'A' && type[1] == ' ';
  return *bytes > 0 && *bytes <= huvrob::kMaxKey;
}

// The target emptied only after TAK typed in a row.
bool confirmEmptying() {
  EKRpriS(1220, MZ("#c TEN INDEKS NIE JEST PUSTY #c"));
  EKRpri1(1320, MZ("Czy usunąć zawartość indeksu?"));
  EKRpri1(1420, MZ("tak - duże TAK      nie - inny klawisz"));
  GOTOXY2(0x1000 + 1460);
  for (const char c : {'T', 'A', 'K'})
    if (getzn("*", "*", 0) != c) return false;
  return true;
}

// The sources, chosen on rows 11 onwards: their count, 0 given up.
int chooseSources(int target, int32_t targetBytes, Source* s, int32_t* total) {
  EKRpri1(1000, MZ("Jakie indeksy łączyć:"));
  int n = 0;
  *total = 0;
  while (n < kMaxSources) {
    int position = -1;
    const int k = askIndex(11 + n, &position);
    if (k == -2) break;
    int32_t bytes = 0, count = 0;
    bool text = false;
    bool chosen = false;
    for (int i = 0; i < n; ++i) chosen = chosen || s[i].index == k;
    if (k == target) {
      BLAN(1370);  // "Indeksy muszą być różne": the index being filled
    } else if (chosen) {
      BLAD(MZ("Ten indeks już jest wybrany"));
    } else if (!keyInfo(k, &bytes, &count, &text) || count == 0) {
      BLAD(MZ("Indeks jest pusty"));
    } else if (!text) {
      // Keys of another type do not come in the order of their bytes.
      BLAD(MZ("Indeks nie ma kluczy tekstowych (typ \"a \")"));
    } else if (bytes > targetBytes) {
      // Keys cut to the target's length could come out of order.
      BLAD(MZ("Indeks ma dłuższe klucze niż indeks wypełniany"));
    } else {
      s[n].index = k;
      s[n].position = position;
      std::memcpy(s[n].symbol, OPIind.e[k].symbol, 2);
      *total += count;
      ++n;
    }
  }
  if (n == 0) return 0;
  if (n == 1) return BLAD(MZ("Łączenie jednego indeksu jest niedozwolone")), 0;
  GOTOXY2(0x1000 + 2000 + EKRpri1(2000, MZ("Czy akceptujesz wybrane indeksy [N/T, Enter = N]   ")));
  return CZYtak() == 0 ? n : 0;
}

// The source's next entry after its current pair, or its end.
void advance(Source& s) {
  if (DAJods(0, s.symbol, s.key, &s.reference, 'N') != 0) {
    std::memset(s.key, 0xFF, sizeof s.key);
    s.reference = kSourceEnd;
  }
}

// (key, reference) of a before b over the target's key bytes.
bool pairBefore(const Source& a, const Source& b, int32_t bytes) {
  const int c = std::memcmp(a.key, b.key, static_cast<size_t>(bytes));
  return c != 0 ? c < 0 : a.reference < b.reference;
}

// The union of the sources added to the target: "" or the failure.
std::string fillDerived(Source* s, int n, int32_t bytes, const std::string& target, int32_t total) {
  static const uint8_t noData[4] = {};
  for (int i = 0; i < n; ++i) {
    std::memset(s[i].key, 0, sizeof s[i].key);
    s[i].reference = 0;
    advance(s[i]);
  }
  uint8_t last[huvrob::kMaxKey] = {};
  int32_t lastReference = 0;
  for (int32_t taken = 1;; ++taken) {
    int best = 0;
    for (int i = 1; i < n; ++i)
      if (pairBefore(s[i], s[best], bytes)) best = i;
    Source& b = s[best];
    if (b.reference == kSourceEnd) return "";
    if (b.reference != lastReference || std::memcmp(b.key, last, static_cast<size_t>(bytes)) != 0) {
      if (ADDKEYx(id[0][1], target.c_str(), b.key, b.reference, noData) != 0) return MZ("Błąd ADDKEYx");
      std::memcpy(last, b.key, sizeof last);
      lastReference = b.reference;
      if (HUVkron() != 0) return MZ("Błąd ADDKEYx");
    }
    // The source's place is its key, so it survives the reopening.
    advance(b);
    if (taken % 200 == 0) {
      EKRpri1a(1221, "$$$$$$$$$$", taken);
      JedGraf(1, 3, taken, total);
    }
  }
}

}  // namespace

int LaczI() {
  explain();
  if (NUXotw4('r', 1) != 0) return -1;
  CLREKR();
  EKRpri2(622, MZ(" ŁĄCZENIE WIELU INDEKSÓW "));
  int position = -1;
  const int target = askIndex(6, &position);
  if (target == -2) return 0;
  // The merge empties the target first: not the index the loans key their
  // copies or readers by while a loan or a reservation is out.
  // (Judged here to spare the choice of the sources; judged again under
  // the lock before the emptying.)
  if (const int m = JOXindeksWolny(target); m != 0) return BLAN(m), 0;
  int32_t bytes = 0, count = 0;
  bool text = false;
  if (!keyInfo(target, &bytes, &count, &text)) return JedBlad(MZ("Nie można odczytać opisu indeksu")), 0;
  // The merge appends in the order of the keys' bytes: the target's own
  // order only for text keys.
  if (!text) return JedBlad(MZ("Indeks nie ma kluczy tekstowych (typ \"a \")")), 0;
  const bool empty = count == 0;
  if (!empty && !confirmEmptying()) return 0;
  CLREKRj(12, 14);
  Source sources[kMaxSources];
  int32_t total = 0;
  const int n = chooseSources(target, bytes, sources, &total);
  ZAMbaz(0);
  if (n == 0) return 0;

  HUVrestorePaths();
  // With its description read: the judgement below tells a books database
  // from a readers one by it (the open alone leaves the OrgRecord blank).
  if (NUXotw4('v', 1) != 0) return -1;
  if (OTWlog() != 0) return 0;
  const std::string symbol(OPIind.e[target].symbol, 2);
  // Judged again, now under the lock a desk's lend takes, held until the
  // keys are committed: a lend made since the choice is found here, and
  // one asked meanwhile waits for the filled index.
  JOXindeksZmiana loans;
  if (const int m = loans.sprawdz(target); m != 0) {
    ZAMbaz(0);
    ZAMlog();
    HUVrestorePaths();
    if (m > 0) BLAN(m);
    return 0;
  }
  if (!empty && DELETX(id[0][1], symbol.c_str(), 2) != 0) {
    ZAMbaz(0);
    ZAMlog();
    return BLAN(1380), 0;  // "Nie można usunąć zawartości indeksu, spróbuj programem NUX"
  }
  INJkk = target;
  INJnr = position;
  INJdlk = bytes;
  INJlik = total;
  CLREKR();
  EKRpri2(622, MZ(" ŁĄCZENIE WIELU INDEKSÓW "));
  JedGraf(0, 3, 0, total);
  EKRpri1(1200, MZ("Opracowano rekordów: "));
  EKRpri1a(1232, "/ $$$$$$$$$$", total);
  const std::string fault = fillDerived(sources, n, bytes, symbol, total);
  if (fault.empty()) JedGraf(2, 3, total, total);
  // The close commits the keys: one that fails has put them back (said),
  // and the index is not filled.
  if (ZAMbaz(0) != 0) {
    ZAMlog();
    HUVrestorePaths();
    return -1;
  }
  loans.zwolnij();
  if (!fault.empty()) {
    LOGwpi(0, fault.c_str(), 0);
    JedBlad(fault.c_str());
  }
  if (fault.empty()) LOGwpi(0, MZ("Koniec wypełniania indeksu"), 0);
  ZAMlog();
  if (fault.empty() && !CZYkom) JedBlad(MZ("Koniec wypełniania indeksu"));
  HUVrestorePaths();
  return DOPjedC1(symbol.c_str());
}
