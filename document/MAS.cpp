// Masks: choice, the +/- view and the conditional field (stepping to the
// next mask, MAS4, is in MAS4.cpp).
#include "document/MAS.h"

#include <cstring>

#include "batch/GRUMOD1.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/DISPLAY.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"

// Lets the user pick one of the existing masks, change which elements it shows and complete the
// condition of a conditional mask. MAS draws the list with MAS1, takes the choice from MAS2, loads
// the mask into OPInaz with CZYTopin, opens the view (MAS3) after Esc and ends with MAS8. MAS3
// runs MASKUJ once per mask; MASKUJ builds its picture in BUFOR and the entries of OPIdok, so a
// document laid out there is overwritten. The marks live in BUFOR until F10 calls MAS7, which
// turns them into flags of OPInaz. The current mask number nrmas is shared by all these steps, and
// MAS2 changes it while the user is still choosing.
int WARpp = -1;
int WARqq = -1;
int WARtt0 = 0;
char WARtt[16] = {};
int WARws = 0;
int WARtt01 = 0;
int WARws1 = 0;

// The position in this table decides the kind: MAS8a stores the chosen row minus 1 in WARtt0, so
// row 2 is kind 1 and row 7 is kind 6. Reordering the rows would change the meaning of stored
// conditions and of the tests for kinds 3 to 6, which need a text.
const char* const TABmasW[9] = {
    MZ("Określ warunek dla podpola:"),
    "\n+-T@:^",
    ".istnieje (+)",
    ".nie istnieje (-)",
    MZ(".początek równy (T)"),
    MZ(".jest jedną z wymienionych wartości (:)"),
    ".zawiera tekst (@)",
    ".nie zawiera tekstu (^)",
    "q",
};

namespace {

// Bit of MaskElement flags: set, the view shows "-"; clear, "+".
constexpr uint8_t kHidden = 0x02;
constexpr int kWindowRows = 20;

bool exists(int m) { return MASjest(m); }

// The next existing mask after m in the cyclic order of the 32 numbers
// (step -1: before it); m itself when no other exists.
int stepExisting(int m, int step) {
  int k = m;
  for (int n = 0; n < kMasks; ++n) {
    // The inner % can give a negative number in C++, hence the added kMasks: from mask 0 with step
    // -1 it is (-1 + 32) % 32 = 31. The last of the kMasks turns comes back to m itself.
    k = ((k + step) % kMasks + kMasks) % kMasks;
    if (exists(k)) return k;
  }
  return m;
}

// Position of mask m in the list: the existing masks numbered below it.
int listIndex(int m) {
  // Has to count just as MAS1 does, or the arrow points at the wrong row. With masks 0, 3 and 7
  // existing, mask 7 has position 2.
  int i = 0;
  for (int k = 0; k < m && k < kMasks; ++k)
    if (exists(k)) ++i;
  return i;
}

// Linear cell of the arrow of list position i.
int arrowCell(int i) { return (3 + i % 16) * 80 + (i > 15 ? 40 : 0); }

// A mask name from MASnaz (memory code page) at RRCC pos, n characters.
void showName(int pos, const char* name, int n) {
  // Turns RRCC into a linear cell: 316 becomes 3 * 80 + 16 = 256.
  const int cell = (pos / 100) * 80 + pos % 100;
  for (int k = 0; k < n && name[k] != 0; ++k) EKRdisC(cell + k, TOSP(static_cast<unsigned char>(name[k])));
}

// Clamps the stored count to the room in OPIdok.e, so loops up to this number stay inside the
// array.
int entries() {
  int n = OPIdok.h.count;
  if (n < 0) n = 0;
  if (n > kDocEntryRoom) n = kDocEntryRoom;
  return n;
}

int lastLine() { return BUFmy > 0 ? BUFmy / 80 - 1 : 0; }

// Sets the mark of view entry j and shows it when its line is in the window.
void setMark(int j, int ch) {
  // The buffer is changed even for a line outside the window, because MAS7 reads the marks from
  // BUFOR and not from the screen.
  const int p = ADRtre(j);
  if (p < 0 || p >= DLBUF) return;
  BUFOR[p] = static_cast<unsigned char>(ch);
  const int line = p / 80;
  if (line >= BUFpe && line < BUFpe + kWindowRows) EKRdisC((line - BUFpe) * 80 + p % 80, ch);
}

// The copy of the mask whose names MAS gives to the chosen one.
MaskRecord g_names;

}  // namespace

// The range test comes first, so that a number out of range never indexes maskRec.
bool MASjest(int m) { return m >= 0 && m < kMasks && OPIorg.maskRec[m] != 0; }

// ---------------------------------------------------------------- choice

int MAS1() {
  CLREKR();
  int i = 0;
  for (int m = 0; m < kMasks; ++m) {
    if (!exists(m)) continue;
    // Up to 16 masks take one row each with names of up to 40 characters; more go in two columns
    // of 16 rows with names cut to 30. Position 20 then lands at (3 + 4) * 100 + 45 = 745.
    if (limas <= 16) {
      const int pos = (3 + i) * 100;
      EKRpri1a(pos + 5, "maska $$:  ", m);
      showName(pos + 16, MASnaz[m], 40);
    } else {
      const int pos = (3 + i % 16) * 100 + (i > 15 ? 45 : 5);
      EKRpri1a(pos, "$$.", m);
      showName(pos + 3, MASnaz[m], 30);
    }
    ++i;
  }
  return 0;
}

int MAS2() {
  for (;;) {
    EKRpri1(176, "   ");
    GOTOXY2(176);
    const int cell = arrowCell(listIndex(nrmas));
    StrzV(cell, 2 * 256 + 4);
    const int k = scanjwl2(0);
    if (k == -6) {
      HLPszu("msu", scanOf(kKeyF1));
      continue;
    }
    if (k == -5) return -2;
    if (k == -3 || k == -4) {
      EKRdisT(cell, "    ", 4);
      // The arrows move nrmas itself, so a caller that lets the user back out must keep the old
      // number, as MAS does.
      nrmas = stepExisting(nrmas, k == -3 ? -1 : 1);
      continue;
    }
    if (k == -1) return nrmas;
    if (k == -2) {
      if (WSKmas) continue;
      return -1;
    }
    if (k < 0) continue;  // letters
    int number = k;
    int answer = 0;
    // The typed number carries its ending key: 5 is mask 5 ended plainly, 105 is mask 5 to be
    // viewed, 205 is mask 5 with names from another mask. Esc endings are ignored when WSKmas is
    // set.
    if (k >= 200) {
      number = k - 200;
      answer = -3;
    } else if (k >= 100) {
      if (WSKmas) continue;
      number = k - 100;
      answer = -1;
    }
    if (number >= kMasks) {
      BLAN(455);
      continue;
    }
    if (!exists(number)) {
      BLAN(300);
      continue;
    }
    // Set for the negative answers too, since MAS takes the chosen mask from nrmas whatever the
    // answer.
    nrmas = number;
    return answer < 0 ? answer : nrmas;
  }
}

int MAS() {
  const int old = nrmas;
  MAS1();
  // The returned widths add up to the column of the next piece, so the prompt closes up when the
  // Esc part is left out.
  int w = EKRpri1(100, "Podaj nr maski (#A");
  if (!WSKmas) w += EKRpri1(100 + w, MZ("\"Esc\" - rozwinąć, "));
  EKRpri1(100 + w, MZ("F10 - nie zmieniać)"));
  if (MENwskI & kMenIMaskNoPlus) {
    EKRpri1(2319, MZ("Plusy i minusy w masce nie mają znaczenia"));
  } else {
    EKRpri1(2100, "Uwaga: ");
    EKRpri1(2107, MZ("jeśli chcesz wybrać maskę z nazwami z innej maski wpisz numer i zakończ"));
    EKRpri1(2207, "znakiem plus zamiast Enter");
  }
  KURSOR(1);
  const int r = MAS2();
  KURSOR(0);
  // Nothing has been read yet, so putting the number back is enough to keep the current mask.
  if (r == -2) {
    nrmas = old;
    return 0;
  }
  const int chosen = nrmas;
  bool names = false;
  bool readOther = false;
  if (r == -3) {
    EKRpri1(2300, MZ("Z której maski brać nazwy   "));
    GOTOXY2(2328);
    KURSOR(1);
    const int src = scanjw2e();
    KURSOR(0);
    if (src >= kMasks) {
      BLAN(455);
    } else if (src >= 0) {
      // The reader falls back to mask 0 (message 345) when the mask cannot
      // be read; only the mask asked for gives its names.
      readOther = src != chosen;
      if (CZYTopin(0, src) == 0 && nrmas == src) {
        // The names must be copied out now: reading the chosen mask below overwrites OPInaz.
        std::memcpy(&g_names, &OPInaz, sizeof OPInaz);
        names = true;
      } else {
        readOther = true;
      }
    }
    // Reading the source mask may have moved nrmas.
    nrmas = chosen;
  }
  // The chosen mask is read when it is new or when OPInaz may hold another one after the question
  // about names.
  if (chosen != old || readOther) {
    const int rc = CZYTopin(0, chosen);
    if (rc != 0) return rc;
  }
  if (names) {
    // Only names and their lengths are taken over; the flags stay those of the chosen mask. When
    // the counts differ, the elements beyond the shorter mask keep their own names.
    int n = OPInaz.count < g_names.count ? OPInaz.count : g_names.count;
    if (n > kMaxElements) n = kMaxElements;
    for (int e = 0; e < n; ++e) {
      OPInaz.el[e].nameLen = g_names.el[e].nameLen;
      std::memcpy(OPInaz.el[e].name, g_names.el[e].name, kElementNameSize);
    }
  }
  if (r == -1) MAS3();
  MAS8();
  return 0;
}

// ----------------------------------------------------- a mask by number

int MAS6() {
  for (;;) {
    const int m = TEKSTn(4);
    if (m < 0 || m >= kMasks) {
      BLAN(455);
      continue;
    }
    if (!exists(m)) {
      BLAN(300);
      continue;
    }
    // The count compared next is that of the mask just read, so the read comes first. A mask
    // refused there has already replaced OPInaz, and the loop goes on until one is accepted.
    if (CZYTopin(0, m) != 0) continue;
    if (OPInaz.count != OPIstr.count) {
      BLAN(435);
      continue;
    }
    break;
  }
  CLREKRi(24);
  MAS8();
  return 0;
}

// -------------------------------------------------------------- mask view

int DOpolx(int e) {
  // Appends one entry: w cells of name, the mark and two cells of gap. With w = 12 a field at
  // column 0 has its mark at 12 and the next entry starts at 15. Returns -1 before storing
  // anything when the entries or the buffer are full.
  const int n = entries();
  if (n >= kDocEntryRoom) return -1;
  const int w = DLNstr(e);
  const bool field = !CZYpole(e);
  // A field opens a new line at column 0; a subfield wraps to column 5 when its mark would fall
  // beyond column 78. With BUFmy 80 and w 12, a start at 65 fits (77 < 79), one at 67 wraps.
  if (field || BUFmy == 0 || BUFxy + w >= BUFmy - 1) {
    if (BUFmy + 80 > DLBUF || BUFmy + 80 > static_cast<int>(sizeof BUFOR)) return -1;
    BUFxy = BUFmy + (field ? 0 : 5);
    // Names are shown in the database's code page.
    if (BUFOR3) std::memset(BUFOR3 + BUFmy, 0, 80);
    BUFmy += 80;
  }
  OPIdok.e[n].element = e;
  OPIdok.e[n].position = static_cast<uint16_t>(BUFxy);
  OPIdok.h.count = static_cast<int16_t>(n + 1);
  const MaskElement& x = OPInaz.el[e];
  int len = x.nameLen;
  if (len > kElementNameSize) len = kElementNameSize;
  if (len > w) len = w;
  // Longer names are cut and shorter ones padded with the filler to exactly w cells, so the mark
  // always stands at BUFxy + w.
  for (int k = 0; k < w; ++k) BUFOR[BUFxy + k] = k < len ? static_cast<unsigned char>(x.name[k]) : kNameFiller;
  BUFOR[BUFxy + w] = (x.flags & kHidden) ? '-' : '+';
  BUFxy += w + 3;
  return 0;
}

int USTKURmx() {
  if (BUFxy < 0) {
    BUFxy = 0;
    BUCZ();
  } else if (BUFxy > DLBUF - 1) {
    BUFxy = DLBUF - 1;
    BUCZ();
  }
  // The snap sets BUFiq, the current entry, and BUFip, its field's entry (itself for a field).
  // REPLmx and the Tab keys rely on both, so this runs before each key is read.
  if (entries() > 0) {
    int i = USTNRQ(BUFxy);
    if (i < 0) i = 0;
    BUFiq = i;
    BUFip = CZYpoleN(i, 0) ? DAJppd(i, 0) : i;
    if (BUFip < 0) BUFip = i;
    BUFxy = ADRtre(i);
  } else {
    BUFiq = BUFip = 0;
  }
  const int line = BUFxy / 80;
  if (line < BUFpe || line >= BUFpe + kWindowRows) {
    int top = line - 10;
    if (top > MAXpe) top = MAXpe;
    if (top < 0) top = 0;
    BUFpe = top;
    DISPmas();
  }
  GOTOXY2((line - BUFpe) * 100 + BUFxy % 80);
  return 0;
}

int REPLmx(int ch) {
  const int n = entries();
  if (n == 0 || BUFiq < 0 || BUFiq >= n) return -1;
  setMark(BUFiq, ch);
  // A mark on a field spreads to the subfields that follow it, up to the next field. "+" on a
  // subfield also sets its field, while "-" leaves the field's mark alone.
  if (!CZYpoleN(BUFiq, 0)) {
    for (int j = BUFiq + 1; j < n && CZYpoleN(j, 0); ++j) setMark(j, ch);
  } else if (ch == '+' && BUFip >= 0 && BUFip < n && !CZYpoleN(BUFip, 0)) {
    setMark(BUFip, ch);
  }
  return 0;
}

int STERmx(int ch) {
  const int n = entries();
  for (int j = 0; j < n; ++j) setMark(j, ch);
  return 0;
}

int NASpop(int back) {
  const int j = DAJxpd(back);
  if (j < 0 || j >= entries()) {
    BUCZ();
    return -1;
  }
  BUFxy = ADRtre(j);
  return 0;
}

// Mostly just moves BUFxy, which need not land on an entry; the next USTKURmx snaps it to one.
int ESCAPmx(int key) {
  const int n = entries();
  const int line = BUFxy / 80;
  switch (key) {
    case kKeyTab:
    case kKeyRight:
      if (BUFiq + 1 < n) BUFxy = ADRtre(BUFiq + 1);
      else BUCZ();
      return 0;
    case kKeyShiftTab:
    case kKeyLeft:
    case kKeyCtrlTab:
      if (BUFiq > 0) BUFxy = ADRtre(BUFiq - 1);
      else BUCZ();
      return 0;
    case kKeyF4:
      NASpop(1);
      return 0;
    case kKeyF5:
      NASpop(0);
      return 0;
    case kKeyUp:
      if (line <= 0) {
        BUCZ();
        return 0;
      }
      BUFxy -= 80;
      // Scrolls by a single line here; left to USTKURmx, the window would jump by about half its
      // height.
      if (line - 1 < BUFpe) {
        BUFpe = line - 1;
        DISPmas();
      }
      return 0;
    case kKeyDown:
      if (line >= lastLine()) {
        BUCZ();
        return 0;
      }
      BUFxy += 80;
      if (line + 1 >= BUFpe + kWindowRows && BUFpe < MAXpe) {
        ++BUFpe;
        DISPmas();
      }
      return 0;
    case kKeyPgUp:
      if (line <= 0) BUCZ();
      else BUFxy -= 80 * (line < 10 ? line : 10);
      return 0;
    case kKeyPgDn: {
      const int rest = lastLine() - line;
      if (rest <= 0) BUCZ();
      else BUFxy += 80 * (rest < 10 ? rest : 10);
      return 0;
    }
    case kKeyHome: {
      const int start = line * 80;
      int p = start;
      while (p < start + 79 && p < DLBUF - 1 && BUFOR[p] == ' ') ++p;
      BUFxy = p;
      return 0;
    }
    case kKeyEnd:
      BUFxy = line * 80 + 79;
      return 0;
    case kKeyCtrlHome:
      BUFxy = 0;
      return 0;
    case kKeyCtrlEnd:
      // Just past the last line; the next USTKURmx brings it back to the last entry.
      BUFxy = BUFmy;
      return 0;
    default:
      return -1;
  }
}

int MASKUJ(int again) {
  CLRbuf();
  BUFpe = 0;
  BUFxy = 0;
  OPIdok.h.count = 0;
  BUFmy = 0;
  // The smaller count, because each element is looked up both in the mask and in the structure.
  int n = OPInaz.count < OPIstr.count ? OPInaz.count : OPIstr.count;
  if (n > kMaxElements) n = kMaxElements;
  for (int e = 0; e < n; ++e)
    if (DOpolx(e) != 0) break;
  BUFxy = 0;
  DISPmas();
  KURSOR(1);
  USTpn(0);
  for (;;) {
    USTKURmx();
    const int k = getzn("*", "*", 0);
    switch (k) {
      case '+':
      case '-':
        REPLmx(k);
        continue;
      case '#':
        STERmx('+');
        continue;
      case '=':
        STERmx('-');
        continue;
      case kKeyF1:
      case kKeyShiftF1:
        // Special keys arrive as negative codes; -k is the scan code the help expects.
        HLPszu("mas", -k);
        continue;
      case kKeyF6:
        USTpn(1);
        continue;
      case kKeyF2:
        // These results are the scan codes that MAS3 compares with scanOf. Leaving this way, or
        // with F9, skips MAS7, so changed marks are dropped.
        return 60;
      case kKeyF3:
        return 61;
      case kKeyShiftF3:
        if (limas > 1) return 86;
        continue;
      case kKeyF10:
        MAS7();
        return 0;
      case kKeyF9:
        if (!again) return 0;
        continue;
      default:
        ESCAPmx(k);
        continue;
    }
  }
}

// A field's own mark is not consulted: every field is first hidden, then shown again by any of its
// subfields marked "+". This relies on a field's entry standing before those of its subfields. A
// field marked "+" whose subfields are all "-" ends up hidden.
int MAS7() {
  const int n = entries();
  for (int i = 0; i < n; ++i) {
    const int e = OPIdok.e[i].element;
    if (e < 0 || e >= OPInaz.count || e >= kMaxElements) continue;
    if (!CZYpole(e)) {
      OPInaz.el[e].flags |= kHidden;
      continue;
    }
    const int p = ADRtre(i);
    if (p >= 0 && p < DLBUF && BUFOR[p] == '+') {
      OPInaz.el[e].flags &= static_cast<uint8_t>(~kHidden);
      const int f = DAJPPS(e);
      if (f >= 0 && f < OPInaz.count) OPInaz.el[f].flags &= static_cast<uint8_t>(~kHidden);
    } else {
      OPInaz.el[e].flags |= kHidden;
    }
  }
  return 0;
}

int MAS3() {
  int again = 0;
  CLREKR();
  MENU2b(1);
  for (;;) {
    // Repeated on each turn, as the step before may have changed the mask.
    DISPmasn();
    const int r = MASKUJ(again);
    const int before = nrmas;
    if (r == scanOf(kKeyF2)) MAS4(-1);
    else if (r == scanOf(kKeyF3)) MAS4(1);
    else if (r == scanOf(kKeyShiftF3)) MAS6();
    else break;
    // MAS4 keeps the current mask (with the bell) when no other fits: the
    // view stays on the same mask and F9 keeps its meaning.  MAS6 reads
    // the mask from the file again, even under the same number.
    if (r == scanOf(kKeyShiftF3) || nrmas != before) {
      again = 1;
      EKRpri1(2255, "#m");
    }
  }
  return 0;
}

// ------------------------------------------------------ conditional field

int MAS8() {
  if (!(wsknaz & kDispConditional)) return 0;
  const bool preset = WARws2 != 0;
  if (preset) {
    WARpp = WARpp1;
    WARqq = WARqq1;
    WARtt0 = WARtt01;
    WARws = WARws1;
    std::memcpy(WARtt, WARtt1, sizeof WARtt);
    WARtt[sizeof WARtt - 1] = 0;
    // Kinds 1 and 2 need no text, and a preset that has its text is complete: no dialog is opened.
    if (WARtt0 == 1 || WARtt0 == 2 || WARtt[0] != 0) return 0;
  }
  int pos = 0;
  // The dialog moves and shows the cursor, so its position and shape are kept and put back after
  // the frame is removed.
  DAJXY1(&pos);
  const int cursor = wskkur;
  RAMAx(2809);
  // A preset that names no kind whose text could be asked (the WM= record
  // carries none) gives no condition to complete: everything is asked.
  const bool textOnly = preset && WARtt0 >= 3 && WARtt0 <= 6;
  if (MAS8a(textOnly ? 0 : 1) != 0) {
    // Cancelling leaves no conditional field, even if MAS8a had already stored one.
    WARpp = -1;
    WARqq = -1;
  }
  EKRdisTi();
  GOTOXY2(pos);
  KURSOR(cursor);
  return 0;
}

int MAS8a(int full) {
  KURSOR(1);
  EKRpri1(519, "PODAJ DANE DLA POLA WYBIERANEGO WARUNKOWO");
  if (full) {
    // The W/S question comes only with kinds 3 to 6, so an answer left from an earlier condition
    // must be cleared for kinds 1 and 2.
    WARws = 0;
    for (;;) {
      EKRpri1(821, "#z#n");
      const int f = LISpp(0, 16, 25);
      if (f == -3 || f == -2) return -1;
      if (f < 0) continue;
      EKRpri1(840, "podpole:");
      const int q = LISqq1(f, 849);
      // Backing out of the subfield list returns to the choice of field.
      if (q < 0) continue;
      WARpp = f;
      WARqq = q;
      int row = 0;
      const int key = LIStabE(-9, 14, TABmasW, &row, "", "");
      if (key == kKeyEnter) return -1;
      WARtt0 = row - 1;
      break;
    }
  } else {
    if (WARpp >= 0 && WARpp < OPInaz.count) DISPnap(665, WARpp, EnoriZ);
    if (WARqq >= 0 && WARqq < OPInaz.count) DISPnap(680, WARqq, EnoriZ);
  }
  if (WARtt0 >= 3 && WARtt0 <= 6) {
    const char* prompt = WARtt0 == 3 ? MZ("początek podpola:") : WARtt0 == 4 ? MZ("wartości oddzielone dwukropkiem:") : "tekst:";
    EKRpri1(1116, prompt);
    GOTOXY2(1149);
    KURSOR(1);
    char text[104] = {};
    int len = scanjwS(text, 14);
    if (len <= 0) return -1;
    // At most 14 of the 16 bytes of WARtt are filled; the memset below leaves the rest as the
    // ending NUL.
    if (len > 14) len = 14;
    std::memset(WARtt, 0, sizeof WARtt);
    for (int k = 0; k < len; ++k) WARtt[k] = static_cast<char>(TOUP(static_cast<unsigned char>(text[k])));
    // With a preset only the text is asked, and WARws keeps the value MAS8 copied from WARws1.
    if (full) {
      EKRpri1(1316, MZ("uwzględniać wszystkie podpola (W)"));
      EKRpri1(1419, MZ("czy tylko spełniające warunek (S)"));
      GOTOXY2(1354);
      int k;
      do {
        k = getzn("WS", "", 2);
      } while (k != 'W' && k != 'S');
      pric1(1354, k);
      WARws = k == 'S' ? 1 : 0;
    }
  }
  return 0;
}
