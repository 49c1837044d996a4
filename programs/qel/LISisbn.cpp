// Marking documents by values read from a file (list code 22): every value
// of a text file, one per line, is looked up in a chosen index; the
// documents found are added to the marked list, the values not found are
// reported on the screen or written to report files.
//
// Report files (appended to or created), orders 0 and 1:
//   "\n\n" CCYY.MM.DD "  " HH:MM:SS "  "
//   "\nznakami \"++++  \" zaznaczono pozycje znalezione w indeksie"
//   "\nznakami \"----  \" zaznaczono pozycje nie znalezione w indeksie"
//   then per value "\n++++  " (found) or "\n----  " (not found) and the
//   value's kept characters; no line end after the last value.
// Order 2, two files without a header: per value "\n" and its kept
// characters, into the file of found values or that of values not found.
// Report files are text files: each "\n" is written as CR LF.
#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "programs/qel/LIS.h"
#include "programs/qel/PIN.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "retrieval/SZU.h"
#include "retrieval/USTKRY.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/KLUCZE.h"

int CzyPytV1 = 0;
int CzyPytV2 = 0;
int CzyPytV3 = 0;
int CzyPytV4 = 0;

namespace {

constexpr int kDoNotMark = 0x100;
constexpr int kNoMessages = 0x001;
constexpr int kReportMode = kDoNotMark | kNoMessages;
constexpr int kKeptMost = 72;  // characters of a value kept (the key room)

const char* const TabIsbn[4] = {
    MZ("Zaznaczać dokumenty i sygnalizować na ekranie błędy"),
    MZ("Zaznaczać dokumenty i nie sygnalizować na ekranie błędów"),
    MZ("Nie zaznaczać dokumentów tylko sygnalizować na ekranie błędy"),
    MZ("Nie zaznaczać i nie sygnalizować, wyniki wpisywać do zbioru wyjściowego"),
};
const char* const TabOrder[3] = {
    MZ("Wpisywać do zbioru wyjściowego wg zbioru wejściowego"),
    MZ("Wpisywać do zb. wyjściowego najpierw pozycje znalezione, potem nie znalezione"),
    MZ("Wpisywać do dwóch oddzielnych zbiorów"),
};

// The values file, read whole when it is opened; the reading position.
std::string g_values;
size_t g_at = 0;
// The kept characters of the value just read (CzyPytV3 of them).
char g_raw[kKeptMost];
// The report files: [0] the one report, or the found values; [1] the
// values not found (order 2).  -1 none.
int g_report[2] = {-1, -1};
bool g_reportFailed = false;

void closeReports() {
  for (int& h : g_report) {
    // A close that fails leaves the report incomplete too.
    if (h >= 0 && ZAMwyj(h, g_reportFailed) != 0) g_reportFailed = true;
    h = -1;
  }
}

// Closes the report files whichever way the operation ends.
struct ReportCloser {
  ~ReportCloser() { closeReports(); }
};

void putReport(int which, const std::string& s) {
  const int h = g_report[which];
  if (h < 0 || g_reportFailed) return;
  if (plat::write_text(h, s.data(), static_cast<uint32_t>(s.size())) != static_cast<int32_t>(s.size())) {
    // Once a write failed, the report is incomplete: said once, not per value.
    g_reportFailed = true;
    BLAwewyN(60);
  }
}

std::string header() {
  char date[16] = {}, time[16] = {};
  const int n = BDAT(date, 2);
  BTIM(time);
  std::string s = "\n\n";
  s.append(date, static_cast<size_t>(n));
  s += "  ";
  s.append(time, 8);
  s += "  ";
  s += "\nznakami \"++++  \" zaznaczono pozycje znalezione w indeksie";
  s += "\nznakami \"----  \" zaznaczono pozycje nie znalezione w indeksie";
  return s;
}

// The value just looked up, into the report as its order says.
void report(int pass, bool found) {
  const std::string raw(g_raw, static_cast<size_t>(CzyPytV3));
  switch (CzyPytV4) {
    case 0: putReport(0, (found ? "\n++++  " : "\n----  ") + raw); break;
    case 1:
      if (found == (pass == 0)) putReport(0, (found ? "\n++++  " : "\n----  ") + raw);
      break;
    default: putReport(found ? 0 : 1, "\n" + raw); break;
  }
}

// The values file is read to this limit, never to the end of whatever
// bears its name (a device, a pipe): a value a line, each looked up as a
// key of at most 72 bytes, and 16 MB hold some 200,000 of the longest,
// far past the 64000 documents a marked list takes.
constexpr size_t kValuesFileMax = 16 << 20;
constexpr int kMsgTooLong = 1490;  // "Zbiór dłuższy, niż może być ...: " and the name

// Reads the whole values file named in ROBtmp: 0, or -1 after message 350
// (it cannot be opened or read: a read that fails is never taken for the
// file's end) or 1490 (longer than the limit).
int readValues() {
  g_at = 0;
  // A plain file only: a pipe or a device in its place is refused
  // without waiting in the open (1491).
  if (!plat::read_file_upto(ROBtmp, kValuesFileMax + 1, g_values)) {
    g_values.clear();
    BLAwejN(350, ROBtmp);
    return -1;
  }
  if (g_values.size() > kValuesFileMax) {
    g_values.clear();
    return BLANnaz(kMsgTooLong, ROBtmp);
  }
  return 0;
}

// Asks the values file at row 7 until an existing one is named: 0, or -1.
int askValuesFile() {
  char kept[sizeof ROZdom];
  std::memcpy(kept, ROZdom, sizeof ROZdom);
  ROZdom[0] = 0;
  int r;
  for (;;) {
    r = CZYTnaz1(7, 2, 1);
    if (r == 0) BLAN(285);
    if (r == 1 || r < 0) break;
  }
  std::memcpy(ROZdom, kept, sizeof ROZdom);
  return r == 1 ? readValues() : -1;
}

// One report file asked at row: 0 opened into g_report[which], -1 given up.
int askReport(int row, int kind, int which) {
  char kept[sizeof ROZdom];
  std::memcpy(kept, ROZdom, sizeof ROZdom);
  ROZdom[0] = 0;
  int result = -1;
  for (;;) {
    const int r = CZYTnaz1(row, kind, 0);
    if (r != 0 && r != 1) break;
    // Enter answers N, as in the export's question of the same words.
    EKRpri1((row + 2) * 100, r == 0 ? MZ("Taki zbiór nie istnieje, czy zakładać (N/T, Enter = N)")
                                    : MZ("Taki zbiór istnieje, czy dopisywać (N/T, Enter = N)"));
    const int k = getznA("NT\n", 2);
    CLREKRi(row + 2);
    if (k != 'T') continue;
    const int h = WYPbaza(ROBtmp) ? -1 : plat::open(ROBtmp, O_CREAT | O_WRONLY | O_APPEND, 0664);
    if (h < 0) {
      // The report not made: a failed write of the run; another name may
      // be given.
      if (!WYPbaza(ROBtmp)) BLAwewyN(355);
      else BLAN(355);
      continue;
    }
    g_report[which] = h;
    result = 0;
    break;
  }
  std::memcpy(ROZdom, kept, sizeof ROZdom);
  return result;
}

// How the current index codes its keys.
KeyCoding indexCoding() {
  if (nrind < 0 || nrind >= OPIindI.count) return KeyCoding{};
  return KLjak(OPIindI.index[nrind]);
}

}  // namespace

int LISisbn() {
  CLREKR();
  KURSOR(1);
  if (LISisbn2() != 0) return 0;
  const int p = USTkry5b(6);
  if (p < 0 || !LISindM(p)) return 0;
  nrind = p;
  if (askValuesFile() != 0) return 0;
  ReportCloser closer;
  g_reportFailed = false;
  if (CzyPytV1 && LISisbn3() != 0) return 0;
  LISisbn4();
  CLREKRi(13);
  g_values.clear();
  KRYTileU(0);
  if (CzyPytV1 && CzyPytV2 == kReportMode && !g_reportFailed) BLAD(MZ("Operację wykonano"));
  return 0;
}

int LISisbn1() {
  const std::string& v = g_values;
  while (g_at < v.size() && (v[g_at] == '\r' || v[g_at] == '\n' || v[g_at] == ' ')) ++g_at;
  if (g_at >= v.size()) return -1;
  const KeyCoding coding = indexCoding();
  const size_t from = g_at;
  int n = 0, before = 0;
  for (; g_at < v.size() && v[g_at] != '\r' && v[g_at] != '\n'; ++g_at) {
    const unsigned char c = static_cast<unsigned char>(v[g_at]);
    const int code = KODz(c, coding.punct);
    // The value as the report shows it: a run without codes (punctuation)
    // as one character, none first.
    if (n >= kKeptMost || (code == 0 && before == 0)) continue;
    g_raw[n++] = static_cast<char>(c);
    before = code;
  }
  CzyPytV3 = n;
  // The key it is looked up by, as the index makes its keys.
  const size_t len = std::min<size_t>(g_at - from, 4 * kKeptMost);
  KLwar(coding, reinterpret_cast<const uint8_t*>(v.data() + from), static_cast<int>(len), IND0.key, kIndKeyRoom,
        false);
  std::memcpy(IND0.saved, IND0.key, sizeof IND0.saved);
  nrdok = 0;
  IND0.reference = 0;
  KRYTileU(0);
  KLUsz(0);
  return 0;
}

int LISisbn2() {
  EKRpri(2, 22, MZ(" ZAZNACZANIE WG WARTOŚCI W INDEKSIE "), EreviZ, 0);
  // Without extra options the mode comes from J=V and J=V- (the same bits).
  CzyPytV2 = MENwskI2 & (kMenI2MarkQuiet | kMenI2MarkNot);
  CzyPytV4 = 0;
  if (!CzyPytV1) return 0;
  CzyPytV2 = 0;
  EKRpri1(400, MZ("Czy zaznaczać dokumenty i/lub sygnalizować na ekranie błędy:"));
  EKRpri1(508, MZ("zaznaczać     sygnalizować "));
  static const char* const kAnswers[4] = {"TAK           TAK (1)", "TAK           NIE (2)", "NIE           TAK (3)",
                                          "NIE           NIE (4)"};
  for (int a = 0; a < 4; ++a) {
    const int w = EKRpri1((6 + a) * 100 + 10, kAnswers[a]);
    if (a == 3) EKRpri1(910 + w + 1, MZ("(zaznaczanie wyników w zbiorze wyjściowym)"));
  }
  EKRpri1(2400, MZ("#H, #B lub kończyć"));
  int k;
  for (;;) {
    k = getznA("1234?\n", 0);
    if (k != '?') break;
    HLPszu("lis1", 0);
  }
  if (k == kKeyEnter) return -1;
  const int answer = k - '0';
  if (answer >= 3) CzyPytV2 |= kDoNotMark;
  if (answer == 2 || answer == 4) CzyPytV2 |= kNoMessages;
  CLREKRj(4, 10);
  EKRpri1(400, TabIsbn[answer - 1]);
  if (answer == 4) {
    CLREKRi(24);
    EKRpri1(2400, MZ("\"Enter\" - kończyć"));
    EKRpri1(500, MZ("W jakiej kolejności wpisywać do zbioru: "));
    EKRpri1(605, MZ("wg zbioru wejściowego (1) "));
    EKRpri1(705, MZ("najpierw pozycje znalezione, potem nie znalezione (2) "));
    EKRpri1(805, MZ("do dwóch oddzielnych zbiorów (3) "));
    k = getznA("123\n", 0);
    if (k == kKeyEnter) return -1;
    CzyPytV4 = k - '1';
    CLREKRj(5, 9);
    EKRpri1(500, TabOrder[CzyPytV4]);
  }
  CLREKRi(24);
  return 0;
}

int LISisbn3() {
  if (CzyPytV2 != kReportMode) return 0;
  if (CzyPytV4 == 2) {
    if (askReport(9, 13, 0) != 0 || askReport(11, 14, 1) != 0) {
      closeReports();
      return -1;
    }
    return 0;
  }
  if (askReport(9, 1, 0) != 0) return -1;
  putReport(0, header());
  return 0;
}

int LISisbn4() {
  const int before = LISPOL > 0 ? LISPOL : 0;
  const bool mark = !(CzyPytV2 & kDoNotMark);
  const bool messages = !(CzyPytV2 & kNoMessages);
  const bool reporting = CzyPytV2 == kReportMode && g_report[0] >= 0;
  if (mark) EKRpri1(1600, "Dotychczas zaznaczono#J");
  const int passes = reporting && CzyPytV4 == 1 ? 2 : 1;
  bool stop = false;
  for (int pass = 0; pass < passes && !stop; ++pass) {
    g_at = 0;
    while (!stop) {
      if (CZYkon() != 0) break;
      if (LISisbn1() != 0) break;
      char shown[kKeptMost + 1] = {};
      DEKODt(IND0.key, shown, kKeptMost, 0);
      EKRpri0(1300, shown, kKeptMost);
      int hits = 0;
      while (SZUkry(1, 0) == 0) {
        ++hits;
        if (!mark) break;
        if (DOPlis(1) != 0) {
          stop = true;
          break;
        }
        ++nrdok;
        EKRpri1a(1622, "$$$$$$", (LISPOL > 0 ? LISPOL : 0) - before);
        if (CZYkon() != 0) {
          stop = true;
          break;
        }
      }
      if (hits == 0 && messages) BLAN(115);
      if (reporting) report(pass, hits > 0);
    }
  }
  closeReports();
  return 0;
}
