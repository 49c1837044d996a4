// The staged filling of one empty index: its screen, stage 1 (the work
// file huv.rob), stage 3 (the sorted huv1.rob appended to the index), the
// rebalance, the progress screen and the key sink XOPRkey4 (see HUV.h).
#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "programs/maint/huv/HUV.h"
#include "programs/maint/huv/HUVrob.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

int INJkk = 0;
int INJnr = 0;
int INJdlk = 0;
int32_t INJlid = 0;
int32_t INJlik = 0;
int32_t INJyy = 0;
int INJjed = 0;
int32_t INJjedB[2] = {0, 0};
uint8_t klu1[72];
uint8_t klu2[72];

namespace {

constexpr int kRefresh = 200;        // progress every 200 documents or lines
constexpr int32_t kLastDocument = 2147000000;
constexpr int kJournalRestart = 193;  // the block library's list holds 200

const char* const kWorkFile = ".\\huv.rob";
const char* const kSortedFile = ".\\huv1.rob";

// ------------------------------------------------------------- helpers

// The index's 12-character name, blanks for the unused characters.
std::string indexName(int k) {
  std::string n(12, ' ');
  if (k >= 0 && k < kMaxIndexes)
    for (int i = 0; i < 12 && i < OPIind.e[k].nameLen; ++i) n[i] = OPIind.e[k].name[i];
  return n;
}

std::string symbolOf(int k) { return std::string(OPIind.e[k].symbol, 2); }

// The index can be framed in the work file: its keys are text keys.
bool textKeys(const char* symbol) {
  int32_t elements = 0, count = 0, dataLen = 0;
  char type[2] = {0, 0};
  char dups = 0;
  if (INFORMd(id[0][1], symbol, &elements, type, &dups, &count, &dataLen) != ST_OK) return false;
  return type[0] == 'A' && type[1] == ' ';
}

// The buffered writer of huv.rob.
class WorkFile {
 public:
  bool create() {
    fd_ = plat::open(kWorkFile, O_WRONLY | O_CREAT | O_EXCL, 0664);
    return fd_ >= 0;
  }
  void put(const uint8_t* b, int n) {
    if (buf_.size() + static_cast<size_t>(n) > kSize) flush();
    buf_.insert(buf_.end(), b, b + n);
  }
  void flush() {
    if (fd_ >= 0 && !buf_.empty() &&
        plat::write(fd_, buf_.data(), static_cast<uint32_t>(buf_.size())) != static_cast<int32_t>(buf_.size()))
      failed_ = true;
    buf_.clear();
  }
  // Flushed and closed: false when a write failed.
  bool close() {
    flush();
    if (fd_ >= 0 && plat::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    return !failed_;
  }
  bool failed() const { return failed_; }

 private:
  static constexpr size_t kSize = 1 << 16;
  int fd_ = -1;
  bool failed_ = false;
  std::vector<uint8_t> buf_;
};

// Stage 1's work file, while the pass runs (the sink writes to it).
WorkFile* g_work = nullptr;
// A key that could not be framed: its document, -1 none.
int32_t g_unsafeDocument = -1;

// ------------------------------------------------------------- progress

void bar(int cells, uint8_t c) {
  char row[81];
  std::memset(row, c, static_cast<size_t>(cells));
  row[cells] = 0;
  if (cells > 0) EKRpri1(1300, row);
}

}  // namespace

int JedGraf(int mode, int stage, int32_t done, int32_t total) {
  if (mode == 0) {
    std::string line = stage == 1 ? MZ("Etap 1: tworzenie zbioru roboczego dla ") : MZ("Etap 3: wypełnianie indeksu ");
    line += indexName(INJkk);
    EKRpri1(1000, line.c_str());
    LOGwpi(0, line.c_str() + 8, 0);
    bar(80, 0xB1);
    EKRpri1(1400, "Wykonano");
    INDmen4b();
    KURSOR(0);
    return 0;
  }
  if (mode == 2 || total <= 0) {
    bar(80, 0xB0);
    EKRpri1(1408, " 100,0%");
    return 0;
  }
  const int64_t cells = static_cast<int64_t>(done) * 80 / total;
  bar(static_cast<int>(cells > 80 ? 80 : cells), 0xB0);
  // Tenths of a percent within 32 bits: done x 1000 while that fits.
  const int32_t share = done > 1999999 ? done / (total / 1000 > 0 ? total / 1000 : 1) : done * 1000 / total;
  EKRpri1a(1409, "$$$$,", share / 10);
  EKRpri1a(1414, "$%", share % 10);
  return 0;
}

int JedBlad(const char* text) {
  BLAD(text);
  return -1;
}

int HUVkron() {
  if (btKRON.count <= kJournalRestart) return 0;
  // Closing commits the stretch journaled so far.
  if (ZAMbaz(0) != 0) return -1;
  HUVrestorePaths();
  return NUXotw4('v', 0);
}

// ----------------------------------------------------------------- stage 1

int XOPRkey4() {
  for (int i = 0; i < XKLUCZ.count && g_work; ++i) {
    const KeyQueueEntry& q = XKLUCZ.e[i];
    if (q.index != INJkk) continue;
    const int j = huvrob::trimmed(q.key, INJdlk);
    if (huvrob::unsafeAt(q.key, j) >= 0) {
      if (g_unsafeDocument < 0) g_unsafeDocument = nrdok;
      continue;
    }
    uint8_t rec[huvrob::kMaxRecord];
    const int n = huvrob::packRecord(q.key, INJdlk, nrdok, rec);
    g_work->put(rec, n);
    ++INJlik;
  }
  XKLUCZ.count = 0;
  return 0;
}

namespace {

// Asks for the index on row 8 (Enter gives up: -1); keeps INJkk, INJnr.
int chooseIndex() {
  GOTOXY2(700);
  for (;;) {
    int position = -1;
    const int k = JAKnazI(&position);
    if (k == -2) return -1;
    if (k < 0) continue;
    INJkk = k;
    INJnr = position;
    return 0;
  }
}

// Marks the elements feeding INJkk: how many.
int markElements() {
  int n = 0;
  for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e) {
    OPIstr.el[e].flags &= ~kElemFillMark;
    if (OPIstr.el[e].index == INJkk) {
      OPIstr.el[e].flags |= kElemFillMark;
      ++n;
    }
  }
  return n;
}

void stage2Reminder() {
  CLREKR();
  EKRpri1(1000, MZ("Zakończono ETAP 1, teraz wykonaj ETAP 2, przypominamy jego opis:"));
  EKRpri1(1202, MZ("ETAP 2 - sortowanie programem BIRU.EXE; należy wyjść z programu HUV"));
  EKRpri1(1302, MZ("i wykonać polecenia:"));
  EKRpri1(1410, "biru huv.rob rob.rob huv1.rob 232 186 187 0 0 0");
  EKRpri1(1510, "del *.mer");
  EKRpri1(1610, "del rob.rob");
  GETdow(2228);
}

// The pass over the documents; the last document it dealt with (0 none),
// after a stop and after a whole pass alike: what "Ostatni opracowany
// dokument" names, as the ordinary filling names it.
int32_t stage1Pass() {
  int32_t last = 0;
  for (int32_t n = 1; n <= kLastDocument; ++n) {
    nrdok = n;
    const int rc = CZYTbaz(0, n);
    if (rc == -1) break;
    last = n;
    if (rc != 0) continue;
    XKLbaz(1);
    if (g_unsafeDocument >= 0 || g_work->failed()) break;
    // The keyboard is looked at with the progress line, every 200
    // documents: a pass over a million documents does not stop for it.
    if (++INJyy % kRefresh == 0) {
      EKRpri1a(1221, "$$$$$$$$$$", n);
      EKRpri1a(1253, "$$$$$$$$", INJyy);
      JedGraf(1, 1, INJyy, INJlid);
      if (CZYkon() != 0) break;
    }
  }
  return last;
}

}  // namespace

int DOPjedA() {
  if (NUXotw4('r', 1) != 0) return -1;
  CLREKR();
  EKRpri2(622, MZ(" SZYBKIE WYPEŁNIANIE JEDNEGO INDEKSU "));
  if (chooseIndex() != 0) return 0;
  const std::string symbol = symbolOf(INJkk);
  if (!textKeys(symbol.c_str()))
    return JedBlad(MZ("Indeks nie ma kluczy tekstowych (typ \"a \") - nie można go wypełniać etapami")), 0;
  if (markElements() == 0) return JedBlad(MZ("Indeks nie jest powiązany z żadnym podpolem")), 0;
  int32_t keys = 0;
  INFORB(id[0][1], symbol.c_str(), &keys);
  if (keys != 0) return JedBlad(MZ("Indeks nie jest pusty")), 0;
  INJdlk = OPIind.e[INJkk].keyLen;
  int32_t indexes = 0;
  DAJinf(0, &INJlid, &indexes);
  if (OTWlog() != 0) return 0;

  WorkFile work;
  if (!work.create()) {
    ZAMlog();
    return JedBlad(MZ("Nie można założyć zbioru roboczego \"huv.rob\"")), 0;
  }
  const uint8_t mark = huvrob::kPartMark;
  work.put(&mark, 1);
  INJlik = 0;
  INJyy = 0;
  g_unsafeDocument = -1;
  CLREKR();
  EKRpri2(622, MZ(" SZYBKIE WYPEŁNIANIE JEDNEGO INDEKSU "));
  JedGraf(0, 1, 0, INJlid);
  EKRpri1(1200, MZ("Opracowano dokument:"));
  EKRpri1(1241, MZ("dokumentów:"));
  EKRpri1a(1262, "/ $$$$$$$$$$", INJlid);

  g_work = &work;
  const int32_t stopped = stage1Pass();
  g_work = nullptr;

  if (g_unsafeDocument >= 0 || work.failed()) {
    // A file that cannot be sorted right, or not written whole, is of no
    // use: it goes, so that stage 1 can be run again.
    work.close();
    plat::remove(kWorkFile);
    ZAMbaz(0);
    std::string t;
    if (g_unsafeDocument >= 0) {
      t = MZ("Klucz dokumentu ") + std::to_string(g_unsafeDocument) + MZ(" ma znak niedozwolony w zbiorze roboczym");
    } else {
      t = MZ("Błąd zapisu zbioru roboczego \"huv.rob\"");
    }
    LOGwpi(0, t.c_str(), 0);
    ZAMlog();
    return JedBlad(t.c_str()), 0;
  }

  huvrob::Control c;
  c.index = INJkk;
  c.position = INJnr;
  c.keyLen = INJdlk;
  c.records = INJlid;
  c.keyRecords = INJlik;
  uint8_t control[huvrob::kControlSize];
  huvrob::packControl(c, control);
  work.put(control, huvrob::kControlSize);
  EKRpri1a(1221, "$$$$$$$$$$", stopped);
  EKRpri1a(1253, "$$$$$$$$", INJyy);
  JedGraf(2, 1, INJyy, INJlid);
  const std::string last = "Ostatni opracowany dokument: " + std::to_string(stopped);
  LOGwpi(0, last.c_str(), 0);
  EKRpri1a(1500, "Ostatni opracowany dokument: $$$$$$$$", stopped);
  const bool closed = ZAMbaz(0) == 0;
  const bool written = work.close();
  ZAMlog();
  if (!written) return JedBlad(MZ("Błąd zapisu zbioru roboczego \"huv.rob\"")), 0;
  // A close of the database that failed is said already: no end message
  // over it.
  if (!closed) return 0;
  if (!CZYkom) {
    JedBlad(MZ("Koniec tworzenia zbioru roboczego"));
    stage2Reminder();
  }
  return 0;
}

// ----------------------------------------------------------------- stage 3

namespace {

// Reads the sorted file line by line.
class SortedFile {
 public:
  bool open() {
    // Written by the sort program: an outside input, a plain file only,
    // its buffer refilled by plat::read_input (a stop taken meanwhile).
    f_ = plat::fopen_plain(kSortedFile);
    if (f_) std::setvbuf(f_, nullptr, _IOFBF, 1 << 16);
    return f_ != nullptr;
  }
  ~SortedFile() {
    if (f_) std::fclose(f_);
  }
  int read(uint8_t* b, int n) { return static_cast<int>(std::fread(b, 1, static_cast<size_t>(n), f_)); }
  // The next line, its 0x0A included, into b (at most max bytes): its
  // length; 0 at the end; max + 1 for a line too long (or cut off by the
  // end), whose rest is passed over.
  int line(uint8_t* b, int max) {
    int n = 0;
    for (;;) {
      const int c = getc(f_);
      if (c == EOF) return n == 0 ? 0 : max + 1;
      if (n < max) b[n] = static_cast<uint8_t>(c);
      ++n;
      if (c == huvrob::kLineEnd) return n <= max ? n : max + 1;
    }
  }

 private:
  std::FILE* f_ = nullptr;
};

// The control text agrees with the open database.  The reason when not.
const char* controlFault(const huvrob::Control& c) {
  if (c.index <= 0 || c.index >= OPIind.count || c.index >= kMaxIndexes || OPIind.e[c.index].keyLen == 0)
    return MZ("Zbiór \"huv1.rob\" dotyczy indeksu, którego nie ma w tej bazie");
  if (OPIind.e[c.index].keyLen != c.keyLen)
    return MZ("Zbiór \"huv1.rob\" dotyczy indeksu o innej długości klucza");
  return nullptr;
}

// Logs a refused duplicate of a unique index.
void logDuplicate(int32_t document) {
  std::string t = MZ("powtórzona wartość: ");
  int i = 0;
  for (; i < 15 && i < INJdlk && klu1[i] != 0; ++i) t += static_cast<char>(DEKODz(klu1[i]));
  bool more = false;
  for (int r = i; r < INJdlk; ++r)
    if (klu1[r] != 0) more = true;
  t += more ? "..." : "   ";
  t += "; dokument: " + std::to_string(document);
  LOGwpi(0, t.c_str(), 0);
}

// The line's fault as a message with its number.
std::string lineMessage(int32_t line, const char* what) {
  return MZ("Zbiór \"huv1.rob\", wiersz ") + std::to_string(line) + ": " + what;
}

// Appends the lines: 0 at the end, else the message that stopped it.
std::string stage3Lines(SortedFile& in, const std::string& symbol) {
  static const uint8_t noData[4] = {};
  uint8_t line[huvrob::kMaxLine + 1];
  bool first = true;
  // The previous line's document number (its key is klu2's: a line that
  // is not added has the key added last).
  int32_t previous = 0;
  for (int32_t number = 1;; ++number) {
    const int n = in.line(line, huvrob::kMaxLine);
    if (n == 0) return "";
    int32_t document = 0;
    const huvrob::LineFault fault =
        n > huvrob::kMaxLine ? huvrob::kKeyTooLong : huvrob::unpackLine(line, n, INJdlk, klu1, &document);
    if (fault == huvrob::kNoKeyEnd) return lineMessage(number, MZ("brak końca klucza"));
    if (fault == huvrob::kKeyTooLong) return lineMessage(number, MZ("klucz dłuższy niż w indeksie"));
    if (fault == huvrob::kBadNumber) return lineMessage(number, MZ("zły numer dokumentu"));
    const int order = first ? 1 : std::memcmp(klu1, klu2, static_cast<size_t>(INJdlk));
    if (order < 0 || (order == 0 && document < previous))
      return lineMessage(number, MZ("wiersz nie po kolei"));
    previous = document;
    bool add = true;
    if (order == 0) {
      if (INJjed) {
        logDuplicate(document);
        ++INJjedB[0];
        add = false;
      } else if (document == INJjedB[1]) {
        add = false;  // an identical pair is added once
      }
    }
    if (add) {
      if (ADDKEYx(id[0][1], symbol.c_str(), klu1, document, noData) != 0) return MZ("Błąd ADDKEYx");
      std::memcpy(klu2, klu1, sizeof klu2);
      INJjedB[1] = document;
      first = false;
      if (HUVkron() != 0) return MZ("Błąd ADDKEYx");
    }
    if (++INJyy % kRefresh == 0) {
      EKRpri1a(1221, "$$$$$$$$$$", INJyy);
      JedGraf(1, 3, INJyy, INJlik);
    }
  }
}

}  // namespace

int DOPjedC1(const char* symbol) {
  if (NUXotw4('v', 0) != 0) return -1;
  int32_t keys = 0;
  const int rc = INFORB(id[0][1], symbol, &keys);
  if (rc >= 0 && rc != ST_NOINDEX && keys > 0) SPRbt(id[0][1], symbol);
  return ZAMbaz(0) == 0 ? 0 : -1;
}

int DOPjedB() {
  if (NUXotw4('v', 0) != 0) return -1;
  if (OTWlog() != 0) return 0;
  SortedFile in;
  auto stop = [](const char* text) {
    ZAMbaz(0);
    ZAMlog();
    return JedBlad(text), 0;
  };
  if (!in.open()) {
    if (plat::not_plain(errno)) {
      ZAMbaz(0);
      ZAMlog();
      return BLAwejN(0, "huv1.rob"), 0;
    }
    return stop(MZ("Nie można otworzyć zbioru roboczego \"huv1.rob\""));
  }
  uint8_t text[huvrob::kControlText];
  huvrob::Control c;
  if (in.read(text, huvrob::kControlText) < huvrob::kControlText)
    return stop(MZ("Nie można przeczytać 1. rekordu ze zbioru \"huv1.rob\""));
  switch (huvrob::unpackControlText(text, c)) {
    case huvrob::kControlOk: break;
    case huvrob::kControlMarks: return stop(MZ("Zbiór \"huv1.rob\" nie zaczyna się od rekordu kontrolnego"));
    case huvrob::kControlTooLarge: return stop(MZ("Zbiór \"huv1.rob\": za duża liczba w rekordzie kontrolnym"));
  }
  if (c.keyRecords == 0) return stop(MZ("Brak rekordów do wypełniania indeksu"));
  if (const char* fault = controlFault(c)) return stop(fault);
  INJkk = c.index;
  INJnr = c.position;
  INJdlk = c.keyLen;
  INJlik = c.keyRecords;
  const std::string symbol = symbolOf(INJkk);
  int32_t keys = 0;
  const int dups = INFORB(id[0][1], symbol.c_str(), &keys);
  if (dups == ST_NOINDEX || dups < 0 || dups > 255) return stop(MZ("Brak indeksu w zbiorze indeksów"));
  if (keys != 0) return stop(MZ("Indeks nie jest pusty"));
  // The lines come in the order of their bytes: the index's own order only
  // for text keys.
  if (!textKeys(symbol.c_str())) return stop(MZ("Indeks nie ma kluczy tekstowych (typ \"a \")"));
  INJjed = dups == 'N' ? 1 : 0;
  INJjedB[0] = INJjedB[1] = 0;
  INJyy = 0;
  std::memset(klu2, 0, sizeof klu2);

  CLREKR();
  EKRpri2(622, MZ(" SZYBKIE WYPEŁNIANIE JEDNEGO INDEKSU "));
  JedGraf(0, 3, 0, INJlik);
  EKRpri1(1200, MZ("Opracowano rekordów: "));
  EKRpri1a(1232, "/ $$$$$$$$$$", INJlik);
  const std::string fault = stage3Lines(in, symbol);
  EKRpri1a(1221, "$$$$$$$$$$", INJyy);
  if (fault.empty()) JedGraf(2, 3, INJyy, INJlik);
  // The close commits the keys: one that fails has put them back (said),
  // and the index is not filled.
  if (ZAMbaz(0) != 0) {
    ZAMlog();
    HUVrestorePaths();
    return -1;
  }
  if (!fault.empty()) {
    LOGwpi(0, fault.c_str(), 0);
    ZAMlog();
    JedBlad(fault.c_str());
  } else {
    if (INJjedB[0] > 0) JedBlad(MZ("Były błędy, obejrzyj qel.log"));
    ZAMlog();
    if (!CZYkom) JedBlad(MZ("Koniec wypełniania indeksu"));
  }
  HUVrestorePaths();
  return DOPjedC1(symbol.c_str());
}

// ---------------------------------------------------- the staged filling

namespace {

// The instruction text: rows and attributes ('1' normal, 'S' intense).
struct Line {
  int row;
  char attr;
  const char* text;
};

void instructions() {
  static const Line kLines[] = {
      {2, 'S', MZ("UWAGA: przed rozpoczęciem należy przeczytać poniższy tekst")},
      {3, '1', MZ("Wypełnianie odbywa się w trzech etapach:")},
      {4, '1', MZ("ETAP 1 - program HUV wybiera wszystkie teksty, które wchodzą do indeksu,")},
      {5, '1', MZ("         i zapisuje je do zbioru roboczego \"huv.rob\"")},
      {6, '1', MZ("ETAP 2 - sortowanie programem BIRU.EXE; należy wyjść z programu HUV")},
      {7, '1', MZ("         i wykonać polecenia:")},
      {8, 'S', MZ("         biru huv.rob rob.rob huv1.rob 232 186 187 0 0 0")},
      {9, 'S', MZ("         del *.mer")},
      {10, 'S', MZ("         del rob.rob")},
      {11, '1', MZ("ETAP 3 - program HUV wypełnia indeks ze zbioru \"huv1.rob\", wyniku sortowania")},
      {12, '1', MZ("Program działa tylko dla pustego indeksu; przed etapem 1 należy usunąć")},
      {13, '1', MZ("zbiór \"huv.rob\".  Duży zbiór można podzielić na 4 zbiory (huw.rob ... huz.rob),")},
      {14, '1', MZ("posortować każdy z nich (do huw1.rob ... huz1.rob) i połączyć (do huv1.rob)")},
  };
  for (const Line& l : kLines) {
    if (l.attr == 'S') EKRpriS(l.row * 100, l.text);
    else EKRpri1(l.row * 100, l.text);
  }
}

}  // namespace

int DOPjed() {
  CLREKR();
  EKRpri2(22, MZ(" SZYBKIE WYPEŁNIANIE JEDNEGO INDEKSU "));
  instructions();
  EKRpri1(1600, MZ("Który etap chcesz wykonać (#B):"));
  EKRpri1(1704, MZ("1. Tworzenie zbioru roboczego     A. Dzielenie zbioru huv.rob"));
  EKRpri1(1804, MZ("3. Wypełnianie indeksu            B. Łączenie zbiorów w huv1.rob"));
  GOTOXY2(0x1000 + 1651);
  const int k = getznA("13AB\n", 2);
  HUVrestorePaths();
  int rc = 0;
  if (k == '1') rc = DOPjedA();
  if (k == '3') rc = DOPjedB();
  if (k == 'A') rc = Dziel();
  if (k == 'B') rc = Lacz();
  return rc;
}
