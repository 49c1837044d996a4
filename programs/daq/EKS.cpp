// The export driver of DAQ (see EKS.h).
#include "programs/daq/EKS.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/MENU.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/MAS.h"
#include "platform/dosfile.h"
#include "programs/daq/HTML.h"
#include "programs/daq/TEXT.h"
#include "programs/daq/WYP3.h"
#include "programs/daq/WYP4.h"
#include "programs/daq/WYP8.h"
#include "programs/daq/WYPtxt.h"
#include "console/DRUK.h"
#include "retrieval/NUXF.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"

namespace {

// Message numbers.
constexpr int kMsgReadError = 25;    // "Błąd przy czytaniu dokumentu"
constexpr int kMsgWriteError = 60;   // "Błąd przy wyprowadzaniu dokumentu"
constexpr int kMsgTooLong = 665;     // "Za długi dokument"
constexpr int kMsgWritten = 755;     // "Wyprowadzono $$$$$$ dokumentów"
constexpr int kMsgSubstituted = 1483; // "Znaki spoza kodowania zastąpione w $$$$$$ dok.: "

constexpr int kFirstKind = 3, kLastKind = 11;
constexpr int kTextSkipped = 67;  // the text writer could not lay the document out

struct Kind {
  char letter;
  const char* menu;
  const char* title;
};
const Kind kKinds[] = {
    {'A', "TUVO", "TUVO"},
    {'I', "ISO 2709", "ISO 2709"},
    {'S', "ISIS", "ISIS"},
    {'U', "ISO z \"leaderem\"", "ISO z \"leaderem\""},
    {'D', MZ("ISO - stała długość rekordów"), MZ("ISO - stała długość")},
    {'R', "\"RELACYJNY\"", "\"RELACYJNY\""},
    {'M', MZ("MARC - stała długość"), MZ("MARC ZOLV - stała długość")},
    {'H', "HTML", "HTML"},
    {'T', "Tekst", "TEKST"},
};
const Kind& kindOf(int k) { return kKinds[k - kFirstKind]; }

bool isoKind() { return RDwy >= 4 && RDwy <= 7; }

// Set when the output could not be written: the export ends.
bool g_stop = false;

// The characters that the writers of one selection replaced (a character
// the output coding lacks, bytes kept as they came): how many, in which
// documents.  Said after the selection on the screen (as much of the list
// as the row holds) and in the session log (the whole list).
struct Substitutes {
  int32_t characters = 0;
  std::vector<int32_t> documents;

  void note(int32_t document, int32_t count) {
    characters += count;
    documents.push_back(document);
  }
  void say() const {
    if (documents.empty()) return;
    std::string t = BLAliczba(kMsgSubstituted, static_cast<int32_t>(documents.size())) + std::to_string(characters) +
                    MZ(" znaków, nr");
    for (int32_t d : documents) t += " " + std::to_string(d);
    LOGzaw(t.c_str());
    if (t.size() > 78) t = t.substr(0, 75) + "...";
    BLAD(t.c_str());
  }
};

// The line of kind k in the menu: its text and letter.
std::string kindLine(int k) {
  std::string line = kindOf(k).menu;
  line += " (";
  line += kindOf(k).letter;
  line += ')';
  return line;
}

}  // namespace

void WPRjakE1() {
  CLREKR();
  EKRpri1(400, MZ("Wybierz sposób wypisywania danych (F1 - help, F10 - koniec):"));
  for (int k = kFirstKind; k <= kLastKind; ++k) EKRpri1((6 + 2 * (k - kFirstKind)) * 100 + 10, kindLine(k).c_str());
  // Beside ISIS (row 10), within the screen's 80 columns.
  EKRpri1(1025, MZ("Uwaga: system ISIS nie \"trzyma\" standardów ISO 2709,"));
  EKRpri1(1125, "dlatego wydzielono ten rodzaj danych");
  EKRpri1(2045, "przeczytaj help");
}

void WPRjakE2(int previous) {
  if (previous >= kFirstKind && previous <= kLastKind && previous != RDwy)
    EKRpri1((6 + 2 * (previous - kFirstKind)) * 100 + 10, kindLine(previous).c_str());
  if (RDwy >= kFirstKind && RDwy <= kLastKind) EKRpri2((6 + 2 * (RDwy - kFirstKind)) * 100 + 10, kindLine(RDwy).c_str());
}

int WPRjakE() {
  if (RDwy < kFirstKind || RDwy > kLastKind) RDwy = kFirstKind;
  WPRjakE1();
  WPRjakE2(0);
  for (;;) {
    const int k = getzn("*", "*", 2);
    const int was = RDwy;
    switch (k) {
      case kKeyF10:
      case kKeyCtrlF10: return -1;
      case kKeyEnter: return 0;
      case kKeyF1:
      case kKeyShiftF1:
        HLPszu("exp", 0);
        WPRjakE1();
        WPRjakE2(0);
        continue;
      case kKeyDown:
      case kKeyRight: RDwy = RDwy == kLastKind ? kFirstKind : RDwy + 1; WPRjakE2(was); continue;
      case kKeyUp:
      case kKeyLeft: RDwy = RDwy == kFirstKind ? kLastKind : RDwy - 1; WPRjakE2(was); continue;
      case kKeyHome:
      case kKeyCtrlHome: RDwy = kFirstKind; WPRjakE2(was); continue;
      case kKeyEnd:
      case kKeyCtrlEnd: RDwy = kLastKind; WPRjakE2(was); continue;
      default: break;
    }
    for (int n = kFirstKind; n <= kLastKind; ++n)
      if (k == kindOf(n).letter) {
        RDwy = n;
        return 0;
      }
  }
}

int EKSwyp0() {
  if (WPRjakE() != 0) return -1;
  WskHie2 = 0;
  NRmin = 0;
  WskNrd1 = WskNrd3 = WskOvr1 = 0;
  RodSzu1 = 0;
  if (RDwy == 10) CZYTopin(0, 0);
  else MAS();
  CLREKR();
  MENU7(1);
  const int w = EKRpri1(400, "Eksport danych ");
  EKRpri2(400 + w, kindOf(RDwy).title);
  switch (RDwy) {
    case 3: return WYP3pre();
    case 8: return WYP8pre();
    case 9: return WYP1pre();
    case 10: return HTMLpre();
    case 11: return TEXTpre();
    default: return WYP4pre();
  }
}

int WYPjak() {
  // The menu's rows and those below it to the output file's prompt (row
  // 14): the answers of the kind's questions are done with.
  CLREKRj(5, 14);
  EKRpri1(516, MZ("wybierz sposób wybierania dokumentów"));
  EKRpri1(716, "F5:  wg numeru");
  EKRpri1(916, "F7:  od numeru do numeru");
  if (LISPOL != 0) EKRpri1(1016, MZ("F8:  wg listy wybranych dokumentów"));
  EKRpri1(1116, "F10: koniec");
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k == kKeyF5) return 1;
    if (k == kKeyF7) return 3;
    if (k == kKeyF8 && LISPOL != 0) return 4;
    if (k == kKeyF10 || k == kKeyCtrlF10) return -1;
  }
}

namespace {

// The current document is too long to be written: it is left out and
// named with its number, on the screen and in the session log, so that the
// librarian knows which documents the file lacks.
void leftOut() {
  BLAN1(kMsgTooLong);
  const std::string t = std::string(BLAtek) + MZ(", pominięto dokument nr ") + std::to_string(nrdok);
  LOGzaw(t.c_str());
  BLAD(t.c_str());
}

}  // namespace

int WYPzbin() {
  if (g_stop) return -1;
  int r;
  switch (RodSzu) {
    case 0:
      // The walk's end puts the interrupted selection back: nothing to write.
      if (WYPzbh() != 0) {
        WYPzbhE();
        return -2;
      }
      r = 0;
      break;
    case 1: r = WEWYzbn(); break;
    case 3: r = WEWYzbm(); break;
    default: r = WEWYzbl(); break;
  }
  if (r != 0) return -1;
  const int rc = CZYTbaz(0, nrdok);
  if (rc == 0) {
    // The writer sees the document as the export mask orders it, in the
    // plain layout (the MARC form would leave the indicator subfield in
    // the field's line, and packing back would lose it).  The packing
    // keeps the stored "|" and 0xBA bytes: whether bars are written is
    // the writer's question, not the editor's cleaning.
    const uint16_t kept = wsknaz;
    const int marc = NrMARC;
    wsknaz = 0;
    NrMARC = 0;
    const bool laid = BUFDPRexp() == 0 && BUFCPRexp() == 0;
    wsknaz = kept;
    NrMARC = marc;
    if (!laid) {
      // A value longer than the plain layout's line holds.
      leftOut();
      return -2;
    }
  }
  if (rc != 0) {
    if (RodSzu == 3) return rc == -1 ? -1 : -2;
    if (RodSzu == 0) WYPzbhE();
    else BLAN(kMsgReadError);
    return -2;
  }
  if (RodSzu == 0) return 0;
  return WYPhieZb();
}

int WYPzbou() {
  if (PozLic < kHieDepth) NrPoz[PozLic + 1] = NrPoz[PozLic];
  Lbla = 0;
  Lzast = 0;
  int r;
  switch (RDwy) {
    case 3: r = WYP3wpr(); break;
    case 8: r = WYP8wpr(); break;
    case 9: r = WYP1wpr(); break;
    case 10: r = HTMLwyp(); break;
    case 11: r = TEXTwyp(); break;
    default: r = WYP4wpr(); break;
  }
  static_assert(kIsoTooLong == kWyTooLong && kIsoWriteFailed == kWyWriteFailed && kTextSkipped == kWySkipped);
  if (r == kIsoTooLong) {
    // Longer than the record's digits or the edit buffer.
    leftOut();
    return -2;
  }
  if (r == kTextSkipped) return -2;
  if (r == kIsoWriteFailed) {
    // The output is full or failing: what was written ends with a whole
    // record, and the export ends (and the run does not end with 0).
    BLAwewyN(kMsgWriteError);
    g_stop = true;
    return -2;
  }
  if (r != 0) {
    BLAN(kMsgWriteError);
    return -2;
  }
  return 0;
}

int WYPzb2() {
  RodSzu = WYPjak();
  if (RodSzu < 0) return -1;
  if (RodSzu == 3 && WEWYzbm0() != 0) return 0;
  if (RodSzu == 4) NrLis = 0;
  CLREKRj(18, 19);
  EKRpri1(1800, "Wyprowadzono dokument nr");
  EKRpri1(1900, MZ("Wyprowadzono       dokumentów"));
  EKRpri1(1940, MZ("Przeczytano        dokumentów"));
  int32_t read = 0, written = 0, replaced = 0;
  // Documents written with no text of their own (nothing to lose in a
  // failed block).
  int32_t empty = 0;
  Substitutes substituted;
  // The documents go to the file a block at a time, the rest at the end
  // of the choice, before its count is said.
  outputBlocksBegin();
  for (;;) {
    const int r = WYPzbin();
    if (r == -1) break;
    EKRpri1a(1953, "$$$$$", ++read);
    const int64_t handed = outputPieces();
    if (r == -2 || WYPzbou() != 0) continue;
    if (outputPieces() == handed) ++empty;
    EKRpri1a(1913, "$$$$$", ++written);
    EKRpri1a(1825, "$$$$$$$$", nrdok);
    if (Lbla != 0) ++replaced;
    if (Lzast != 0) substituted.note(nrdok, Lzast);
  }
  if (outputBlocksEnd() != 0 && !g_stop) {
    // The last block of the choice: said as a document's failed write.
    BLAwewyN(kMsgWriteError);
    g_stop = true;
  }
  // After a failed write the count is what the file holds: the documents
  // of the failed block are not there.
  if (g_stop) written = static_cast<int32_t>(outputLanded()) + empty;
  CLREKRj(18, 19);
  BLANa(kMsgWritten, written);
  if (replaced > 0) BLADa(MZ("W $$$$$$ dokumentach zamieniono znak # lub ^ na spacje"), replaced);
  substituted.say();
  return g_stop ? -1 : 0;
}

int WYPzb1a() {
  if (RDwy != 7 || (REKdlu4 & 3) != 3) return 0;
  if (plat::lseek(FDwy, 0, SEEK_END) != 0) return 0;
  // Whole or not at all: a short write is cut off again.
  const std::string block(static_cast<size_t>(WYP4dlb()), WYP4fil());
  return plat::write_whole(FDwy, block.data(), static_cast<uint32_t>(block.size())) ? 0 : kIsoWriteFailed;
}

void WYP1nlI(std::string& out) {
  if (NrKol < EKSdlw) out.append(static_cast<size_t>(EKSdlw - NrKol), ' ');
}

int WYPzb1() {
  g_stop = false;
  if (WYPotw(isoKind() ? kWypBinary : 0) != 0) return -1;
  if (isoKind() && WYPzb1a() != 0) {
    BLAwewyN(kMsgWriteError);
    g_stop = true;
  }
  while (!g_stop && WYPzb2() == 0) {
  }
  // The fixed-length MARC text ends with its last line padded; the file is
  // then closed, and a padding or close that fails is said (the export
  // ends).  After a failed document nothing more is written or said.
  std::string pad;
  if (RDwy == 9) WYP1nlI(pad);
  if (WYPzam(pad.data(), static_cast<uint32_t>(pad.size()), g_stop) != 0) g_stop = true;
  return g_stop ? -1 : 0;
}

int EKSwyp() {
  if (EKSwyp0() == 0) {
    while (WYPzb1() == 0) {
    }
  }
  RodSzu = 0;
  return 0;
}
