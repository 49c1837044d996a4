// The import of DAQ (see WPZ.h).
#include "programs/daq/WPZ.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/MENU.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MAS.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPRc.h"
#include "programs/daq/WPRd.h"
#include "programs/daq/WPRe.h"
#include "programs/daq/WPRf.h"
#include "programs/daq/WPRg.h"
#include "programs/daq/WPRh.h"
#include "programs/daq/WPRx.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/ascii.h"
#include "storage/description.h"

namespace {

struct Kind {
  int kind;
  char letter;
  const char* name;
  int pos;  // row * 100 + column of its menu entry
};

const Kind kKinds[] = {
    {3, 'A', "TUVO", 604},     {4, 'I', "ISO 2709", 804},  {5, 'D', "dBASE", 1004},
    {6, 'U', "USMARC", 1204},  {11, 'T', "GORVEX", 1404},  {7, 'P', "TRESVIN", 641},
    {8, 'O', "MELVAN", 841},   {9, 'C', "CD ROM", 1041},   {10, 'Z', "USMARC (ISO 6937)", 1241},
    {12, 'X', "XML", 1441},
};

// The order of Down (Up backwards).
const int kOrder[] = {3, 4, 5, 6, 11, 7, 8, 9, 10, 12};

const Kind& kindOf(int k) {
  for (const Kind& d : kKinds)
    if (d.kind == k) return d;
  return kKinds[0];
}

void WPRjakI2(const Kind& d, bool current) {
  std::string line = std::string(d.name) + " (" + d.letter + ")";
  if (current) EKRpri2(d.pos, line.c_str());
  else EKRpriN1(d.pos, line.c_str(), static_cast<int>(std::strlen(d.name)) + 2);
}

void WPRjakI1() {
  CLREKR();
  EKRpri1(400, MZ("Podaj postać danych (F1 - help, F3 - zmiana tablicy wskaźników, F10 - koniec):"));
  for (const Kind& d : kKinds) WPRjakI2(d, d.kind == RDwe);
  EKRpri1(1307, MZ("(stała lub zmienna długość)"));
  EKRpri1(1344, MZ("(stała lub zmienna długość)"));
}

int step(int k, int by) {
  int i = 0;
  while (i < 10 && kOrder[i] != k) ++i;
  return kOrder[(i + by + 10) % 10];
}

int otherColumn(int k) {
  if (k == 11) return 12;
  if (k == 12) return 11;
  return k <= 6 ? k + 4 : k - 4;
}

// Whether the files were reopened for writing by the preparations.
bool g_writable = false;

// The names the mask does not know, met in the current input file: each
// report once, with how often it came.  A database's own export under a mask whose names
// are not tags would otherwise give one report per field of every record.
std::vector<std::pair<std::string, int32_t>> g_unknownNames;
// The Unicode records skipped in the current input file (message 0753):
// not a name the mask lacks, so said on a line of its own.
int32_t g_unicodeSkipped = 0;

// What the current input file lost to the mask: the fields, subfields and
// field indicators it does not know (and the XML reader's elements that
// name no subfield), one each time it came, whatever the error reporting;
// and whether their names are noted for a list.  The count stands on the
// screen beside the import's count of documents, with where the list is.
int32_t g_dropped = 0;
bool g_droppedNoted = false;
constexpr int kDroppedRow = 16;

void showDropped() {
  CLREKRi(kDroppedRow);
  if (g_dropped == 0) return;
  const char* where = !g_droppedNoted ? MZ("; bez wykazu (wybrano N)")
                      : BLwe == 2     ? MZ("; wykaz w qel.log")
                                      : MZ("; wykaz na ekranie");
  const std::string t = MZ("Pominięto pól, podpól i wskaźników spoza maski: ") + std::to_string(g_dropped) + where;
  EKRpri1(kDroppedRow * 100, t.c_str());
}

void dropped(bool noted) {
  ++g_dropped;
  g_droppedNoted = g_droppedNoted || noted;
  showDropped();
}

void noteName(const std::string& text) {
  for (auto& [t, n] : g_unknownNames)
    if (t == text) {
      ++n;
      return;
    }
  g_unknownNames.emplace_back(text, 1);
}

}  // namespace

int WPRjakI() {
  if (RDwe < 3 || RDwe > 12) RDwe = 3;
  for (;;) {
    WPRjakI1();
    KURSOR(0);
    const int k = getzn("*", "*", 2);
    switch (k) {
      case kKeyF10:
      case kKeyCtrlF10: return -1;
      case kKeyEnter: return 0;
      case kKeyF1:
      case kKeyShiftF1: HLPszu("imi", 0); continue;
      case kKeyF3: WEWYjak3(0); continue;
      case kKeyHome:
      case kKeyCtrlHome: RDwe = 3; continue;
      case kKeyEnd:
      case kKeyCtrlEnd: RDwe = 12; continue;
      case kKeyDown: RDwe = step(RDwe, 1); continue;
      case kKeyUp: RDwe = step(RDwe, -1); continue;
      case kKeyLeft:
      case kKeyRight:
      case kKeyCtrlLeft:
      case kKeyCtrlRight: RDwe = otherColumn(RDwe); continue;
      default: break;
    }
    const int u = k > 0 && k < 128 ? asciiUpper(k) : 0;
    for (const Kind& d : kKinds)
      if (u == d.letter) {
        RDwe = d.kind;
        return 0;
      }
  }
}

int WPZ1(char mode) {
  // A write open that failed is said once: the index file is left alone.
  return OTWbazRbi(mode);
}

int DAQwpz0() {
  g_writable = false;
  RDwe4 = RDwe1 = 0;
  WskKod1 = 1;
  if (WPRjakI() != 0) return -1;
  WskHie2 = WskHie1 = WskNrd3 = WskNrd1 = WskOvr1 = 0;
  MAS();
  CLREKR();
  MENU7(0);
  EKRpri1(627, "Import danych ");
  EKRpri2(642, kindOf(RDwe).name);
  if (WPZ1('w') != 0) return -2;
  g_writable = true;
  // The kind's preparation.
  int r = 0;
  if (RDwe == 3) r = WPR3preA();
  else if (RDwe == 7) r = WPR3preP();
  else if (RDwe == 9) r = WPR9pre();
  else if (RDwe == 10) r = WPRfpoc();
  KURSOR(0);
  return r == 0 ? 0 : -2;
}

namespace {

// The start of one input file by its kind: 0 to read it, -1 to skip it.
int WPRpoc() {
  switch (RDwe) {
    case 3:
    case 7: return WPRcpoc();
    case 5: return WPRepoc();
    case 6:
    case 10: return WPRgpoc();
    case 9: return WPRfpocz();
    case 11: return WPRhpoc();
    case 12: return WPRxpoc();
    default: return WPRdpoc();
  }
}

}  // namespace

namespace {

// Records the readers gave for the current input file.
int32_t g_records = 0;

// What an import of the kind looks for in its input, as message 0751 names
// it: the record tag of XML, else the kind's records.
std::string lookedFor() {
  if (RDwe == 12) return XMLzna;
  return MZ("rekordy ") + std::string(kindOf(RDwe).name);
}

// An input file that was not empty and gave no record: said, with the
// file's name and what was looked for, whatever the error reporting (an
// import that takes nothing is never silent); with the report in the
// session log it goes there too, whole, for whoever reads the log of an
// unattended import.
void noRecords(const std::string& file) {
  BLAN1(751);
  std::string t = std::string(BLAtek) + file + " (" + MZ("szukano: ") + lookedFor() + ")";
  if (BLwe == 2) LOGwpi(0, t.c_str(), 0);
  if (t.size() > 78) t = t.substr(0, 75) + "...";
  BLAD(t.c_str());
}

}  // namespace

int WPRzb() {
  if (WEJotw() != 0) return -1;
  const std::string file = ROBtmp;
  g_records = 0;
  g_dropped = 0;
  g_droppedNoted = false;
  showDropped();
  bool asked = false;
  bool failed = false;
  if (WPRpoc() == 0) {
    asked = true;
    // A write that failed (said, and what it failed in put back) ends the
    // import: no next input file is asked for.
    failed = WPRall() != 0 && plat::write_failure() != 0;
  }
  CLREKRj(16, 17);
  const int64_t length = FDwe >= 0 ? plat::filelength(FDwe) : 0;
  if (FDwe >= 0) plat::close_settled(FDwe);
  FDwe = -1;
  WPRekon();
  if (asked && g_records == 0 && length > 0) noRecords(file);
  WPRnieznane();
  // Again after the list, for the question of the next input file.
  showDropped();
  if (failed) return -1;
  return WPRstkro() == 0 ? 0 : -1;
}

namespace {

// An entry whose access is for reading (P, R and every letter but T, K, Z
// and C) still lets DAQ import: the import opens the files for writing
// itself.  For its time the session is in the write access, so that the
// import's documents go to the disk in the write access's groups (each a
// commit of both files under the journal) and are counted, logged and
// named as the point to resume from only once committed, as through TWMU;
// else they were counted as written and reached the disk only at the end.
class ImportAccess {
 public:
  ImportAccess() : kept_(wskop1) {
    if (wskop1 != 'w' && wskop1 != 'c') wskop1 = 'w';
  }
  ~ImportAccess() { wskop1 = kept_; }
  ImportAccess(const ImportAccess&) = delete;
  ImportAccess& operator=(const ImportAccess&) = delete;

 private:
  char kept_;
};

}  // namespace

int DAQwpz() {
  if (WPRjak0() != 0) return 0;
  const ImportAccess access;
  NRmin = 2147000000;
  OPIdok.h.superior = 0;
  OPIdok.h.subordinates = 0;
  const int r = DAQwpz0();
  if (r != 0 || (BLwe == 2 && FDwl == -1)) {
    if (r == -2 || g_writable) WPZ1('r');
    g_writable = false;
    BLwe = 1;
    return 0;
  }
  g_unknownNames.clear();
  g_unicodeSkipped = 0;
  while (WPRzb() == 0) {
  }
  // The lowest number written spans every file of the import.
  WPZ1('r');
  g_writable = false;
  WEJkon();
  return 0;
}

// ------------------------------------------------------------ the reports

int blawej1() {
  BlaWej((MZ("Za długa wartość pola (powyżej 5000 znaków)") + WPRgdzie()).c_str());
  return -1;
}

int blawej2() { return BlaWej((MZ("Za długi dokument") + WPRgdzie()).c_str()); }

int blawej6() {
  BlaWej(MZ("Zła długość podpola"));
  return -1;
}

int blawej7() {
  BlaWej(MZ("Niepoprawne dane"));
  return -1;
}

int blawej8() {
  BlaWej((MZ("Zła liczba gwiazdek") + WPRgdzie()).c_str());
  return -1;
}

int blawej9a() {
  BlaWej((MZ("Zła długość nazwy") + WPRgdzie()).c_str());
  return -1;
}

void WPRnieznana(const std::string& text) {
  dropped(true);
  noteName(text);
}

void WPRnieznane() {
  if (g_unknownNames.empty() && g_unicodeSkipped == 0) return;
  const std::string times = MZ(" (razy: ");
  std::string unicode, unicodeCount;
  if (g_unicodeSkipped > 0) {
    BLAN1(753);
    unicode = BLAtek;
    unicodeCount = times + std::to_string(g_unicodeSkipped) + ")";
    g_unicodeSkipped = 0;
  }
  if (BLwe == 2) {
    if (!unicode.empty()) LOGwpi(0, (unicode + unicodeCount).c_str(), 0);
    for (const auto& [t, n] : g_unknownNames) LOGwpi(0, (t + times + std::to_string(n) + ")").c_str(), 0);
    g_unknownNames.clear();
    return;
  }
  // One box: the skipped Unicode records on their own line, then a line
  // per unknown name under its heading, as many as the screen holds.
  constexpr int kTop = 4, kLast = 21;
  CLREKRj(kTop, kLast + 1);
  int row = kTop;
  if (!unicode.empty()) {
    // The count goes on the next row when the line has no room for it.
    if (unicode.size() + unicodeCount.size() <= 79) {
      EKRpri3(row * 100, (unicode + unicodeCount).c_str());
    } else {
      EKRpri3(row * 100, unicode.substr(0, 79).c_str());
      EKRpri1(++row * 100, unicodeCount.substr(1).c_str());
    }
    row += 2;
  }
  if (!g_unknownNames.empty()) EKRpri3(row++ * 100, MZ("Pominięto dane o nazwach, których nie zna wybrana maska:"));
  size_t shown = 0;
  for (const auto& [t, n] : g_unknownNames) {
    if (row > kLast) break;
    const std::string count = times + std::to_string(n) + ")";
    const std::string line = t.substr(0, 79 - count.size()) + count;
    EKRpri1(row++ * 100, line.c_str());
    ++shown;
  }
  if (shown < g_unknownNames.size())
    EKRpri1((kLast + 1) * 100, (MZ("... i jeszcze ") + std::to_string(g_unknownNames.size() - shown)).c_str());
  GETesc(0);
  CLREKRj(kTop, kLast + 1);
  g_unknownNames.clear();
}

int blawej3(int length, const char* name) {
  dropped(BLwe != 0);
  if (BLwe == 0) return -1;
  std::string t = MZ("W danych występuje niedozwolone pole:  ");
  for (int k = 0; k < length; ++k) t += static_cast<unsigned char>(name[k]) < ' ' ? ' ' : name[k];
  noteName(t);
  return -1;
}

int blawej4(int field, int length, const char* code) {
  dropped(BLwe != 0);
  if (BLwe == 0) return -1;
  const MaskElement& m = OPInaz.el[field];
  std::string t = MZ("W danych występuje niedozwolone podpole:  ");
  for (int k = 0; k < m.nameLen && k < kElementNameSize; ++k)
    t += static_cast<unsigned char>(m.name[k]) == kNameFiller ? ' ' : m.name[k];
  t += " / ";
  const int n = length == 1 ? static_cast<int>(std::strlen(code)) : length;
  for (int k = 0; k < n; ++k) t += static_cast<unsigned char>(code[k]) < ' ' ? ' ' : code[k];
  noteName(t);
  return -1;
}

int blawejU() {
  // Noted whatever the error reporting: the records are not stored (a
  // record skipped, not a field dropped: not counted with those).
  ++g_unicodeSkipped;
  return 1;
}

int blawej10() { return BlaWej((MZ("Za dużo pól (podpól) w dokumencie") + WPRgdzie()).c_str()); }

// ------------------------------------------------------------ the hook

int WPRjedc() {
  const int r = WPRjedc1();
  if (r == 0) ++g_records;
  return r;
}

int WPRjedc1() {
  switch (RDwe) {
    case 3:
    case 7: return WPRc();
    case 4:
    case 8: return WPRd();
    case 5: return WPRe();
    case 6:
    case 10: return WPRg();
    case 9: return WPRf();
    case 11: return WPRh();
    case 12: return WPRx();
    // No other kind is offered; one without a reader has no record to give,
    // so the input ends (a "record ready" here would store an empty form).
    default: return -1;
  }
}
