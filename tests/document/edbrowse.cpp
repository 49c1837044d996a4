// The cataloguing program's index-browsing hooks as the editor probe
// defines them: the editor's F2, Ctrl+F2 and Shift+F2 browse through the
// real index browser (INDdisp) and the documents of the chosen key are
// confirmed in the preview window with a cursor (OPRBi1ya), as the
// program does.  The one simplification: the index browsing mode (PIN)
// takes the current index instead of offering the program's index menu,
// as the program does with list option I= bit 0x100.
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/MENU.h"
#include "document/MODBUF.h"
#include "document/PODGLAD.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"

namespace {

// Scan codes the browsing reacts to.
constexpr int kChoice = 64;      // Enter on an empty prefix, or F6
constexpr int kF8 = 66;          // steps the copy mode
constexpr int kShiftF7 = 90;     // asks before copying, or not
constexpr int kShiftF8 = 91;     // steps the confirmation mode
constexpr int kTextTaken = -3;   // the preview ended with F10 or a text taken

constexpr int kModeText = 4;

int currentSlot() {
  if (nrind < 0 || nrind >= OPIindI.count || nrind >= kMaxIndexes) return 0;
  const int s = OPIindI.slot[nrind];
  return s < kSlots ? s : 0;
}

const IndexEntry* currentIndex() {
  if (nrind < 0 || nrind >= OPIindI.count || nrind >= kMaxIndexes) return nullptr;
  return &OPIind.e[OPIindI.index[nrind]];
}

// The current index's name, NUL-ended ("" when there is none).
void indexName(char (&name)[13]) {
  std::memset(name, 0, sizeof name);
  if (const IndexEntry* ix = currentIndex()) std::memcpy(name, ix->name, ix->nameLen > 12 ? 12 : ix->nameLen);
}

// The frame of the editor's index window and the index's name on its top.
void drawFrame() {
  Ramka(EKRind[2] - 1, EKRind[0] - 1, EKRind[3], 79);
  char name[13];
  indexName(name);
  EKRpri(EKRind[2] - 1, 74 - static_cast<int>(std::strlen(name)), name, EnoriZ, 0);
}

// The copy mode against the index's database: another structure allows
// only the text copy, and the text copy needs the slot's K= element.
bool modeAllowed(int slot) {
  if (wskzgo[slot] > 1 && wskdop2 != kModeText) return false;
  return wskdop2 != kModeText || wskdop4[slot] != 0;
}

// Enter or F6 on a line: the documents of the highlighted key are shown
// for confirmation.  True when browsing is over (a document or a text
// taken), false to go on browsing.
bool confirm() {
  const int slot = currentSlot();
  if (!modeAllowed(slot)) {
    BLAN(535);
    return false;
  }
  const IndexPosition window = IND0;
  std::memcpy(IND0.key, IND0.saved, sizeof IND0.key);
  IND0.reference = 0;
  const int r = OPRBi1ya(0);
  if (r == kTextTaken && NRDind == -1) return true;
  if (r == 0) {
    // A document of another structure cannot be merged: only its text.
    NRDind = wskzgo[slot] <= 1 ? IND0.reference : 0;
    return true;
  }
  // Back to the window as it was.
  IND0 = window;
  CLREKR1O(EKRind[0] - 1, 80, EKRind[2] - 1, EKRind[3] + 1);
  drawFrame();
  INDdisp(0);
  return false;
}

}  // namespace

int INDram() {
  KURSOR(0);
  ogrind = 0;
  int width = DAJdlI();
  if (width < 17) width = 17;
  if (width > 68) width = 68;
  // The key column ends with its count against the frame at column 79.
  EKRind[0] = static_cast<int16_t>(78 - 8 - width);
  EKRind[1] = 78;
  EKRind[2] = 3;
  EKRind[3] = 18;
  EKRind[4] = static_cast<int16_t>(width);
  EKRind[5] = 1;
  EKRind[6] = 1;
  CLREKR1O(EKRind[0] - 1, 80, 2, 19);
  drawFrame();
  KLUust0();
  KLUnr = 0;
  INDmin = 0;
  INDmax = 0;
  return 0;
}

int OPRBUFi() {
  NRDind = 0;
  ogrind = 0;
  CZYss2 = 0;
  for (int type = 2;; type = 3) {
    const int r = INDdisp(type);
    switch (r) {
      case -1: case 60: case 61: case 68: case 85: case 86: case 95: case 96: case 113:
        return r;
      case kChoice:
        if (confirm()) return 68;
        break;
      case kF8:
        OPRBUFi1a(currentSlot());
        WYPnind();
        break;
      case kShiftF7:
        wskdop1 = !wskdop1;
        WYPnind();
        break;
      case kShiftF8:
        wskdop5 = (wskdop5 + 1) % 3;
        WYPnind();
        break;
      default:
        break;
    }
  }
}

int OPRBUFi1a(int slot) {
  const bool text = wskdop4[slot] != 0;
  if (wskzgo[slot] < 2)
    wskdop2 = (wskdop2 + 1) % (text ? 5 : 4);
  else if (text)
    wskdop2 = kModeText;
  return 0;
}

int PIN() {
  KRYTileU(0);
  int width = DAJdlI();
  if (width < 17) width = 17;
  EKRind[0] = 0;
  EKRind[1] = 79;
  EKRind[2] = 0;
  EKRind[3] = 20;
  EKRind[4] = static_cast<int16_t>(width > 70 ? 70 : width);
  EKRind[5] = 1;
  EKRind[6] = 1;
  CLREKR1O(0, 80, 0, 20);
  KLUust0();
  KLUnr = 0;
  WYPnind();
  int r;
  do {
    r = OPRBUFi();
  } while (r != 68 && r != 113 && r != -1);
  EKRind[0] = 0;
  EKRind[1] = 80;
  EKRind[2] = 0;
  EKRind[3] = 20;
  return 0;
}

int WYPnind() {
  KURSOR(0);
  MENU6();
  EKRpri1(2100, " Indeks: ");
  char name[13];
  indexName(name);
  EKRpri1(2110, name);
  return 0;
}
