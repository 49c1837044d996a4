#include "loans/lib/JOXPRO.h"

#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXROZ.h"
#include "storage/ascii.h"

namespace loans {

int CzyKom = 0, CzyTer = 1, CzyMen = 0, CzyLim = 0, CzyZwr = 0;

void USTstndW(int16_t word) {
  LewPra = (word & 0x01) ? 1 : 0;
  SygSlu = (word & 0x02) ? 0 : 1;
  CzyKom = (word & 0x04) ? 1 : 0;
  CzyTer = (word & 0x08) ? 0 : 1;
  CzyMen = (word & 0x10) ? 1 : 0;
  CzyZwr = (word & 0x20) ? 1 : 0;
  CzyLim = 0;
}

namespace {
// The reader's pseudo-subfield of a loan in the readers mask (the one
// before the last of the three the description's reading adds): a new
// line each (in a column) or not (side by side).
void pseudoLayout() {
  MaskRecord& m = OPInazD[1];
  if (m.count < 3) return;
  MaskElement& e = m.el[m.count - 2];
  if (e.nameLen != 1 || e.name[0] != '_') return;
  e.flags = static_cast<uint8_t>(SygSlu ? (e.flags | 1) : (e.flags & ~1));
  e.shortName[0] = SygSlu ? 0 : ':';
  e.shortName[1] = SygSlu ? 0 : ' ';
}
}  // namespace

int USTstnd() {
  if (CZYTstdw(0) != 0) return -1;
  USTstndW(OPIstdD.setting2);
  // The readers mask was laid out when the pair was opened, before the
  // switches were known: its loan pseudo-fields follow them now.
  pseudoLayout();
  return 0;
}

namespace {

bool smallToo() { return (opcje.NIEdru2 & kOpt2SmallLetters) != 0; }

// One key, letters upper-cased under option I '!'.
int key() {
  int k = getzn("*", "*", 0);
  if (smallToo()) k = asciiUpper(k);
  return k;
}

constexpr int kEnter = kKeyEnter;

}  // namespace

// The questions below keep the screen under them in a buffer of their own:
// they are asked inside frames (RAMA) that keep theirs in the one saved
// screen, and taking that one would leave the frame standing at its close.

int CZYpotw(int pos, int type) {
  unsigned char under[sizeof EKRANc];
  EKRscaTb(under);
  EKRpri1(pos, type == 0 ? MZ("TAK - duże TAK         NIE - inny znak")
                         : type == 1 ? MZ("TAK - duże T           NIE - inny znak")
                                     : MZ("TAK - duże T               NIE - Enter"));
  if (type == 3) EKRpri1(pos + 105, MZ("zwrot z komentarzem - duże K"));
  if (smallToo()) {
    EKRpri1(pos + 6, "    ");
    if (type == 3) EKRpri1(pos + 127, "    ");
  }
  int answer = -1;
  switch (type) {
    case 0:
      answer = key() == 'T' && key() == 'A' && key() == 'K' ? 0 : -1;
      break;
    case 1:
      answer = key() == 'T' ? 0 : -1;
      break;
    default:
      for (;;) {
        const int k = key();
        if (k == 'T') {
          answer = 0;
          break;
        }
        if (k == kEnter) {
          answer = -1;
          break;
        }
        if (type == 3 && k == 'K') {
          answer = 1;
          break;
        }
      }
      break;
  }
  EKRdisTb(under);
  return answer;
}

int CZYpotw1(int pos) {
  unsigned char under[sizeof EKRANc];
  EKRscaTb(under);
  EKRpri1(pos, MZ(" Naciśnij jakiś klawisz "));
  getzn("*", "*", 0);
  EKRdisTb(under);
  return 0;
}

int CZYpotw2() {
  unsigned char under[sizeof EKRANc];
  EKRscaTb(under);
  EKRpri1(1121, MZ("TAK - duże T               NIE - Enter"));
  EKRpri1(1230, MZ("potwierdzać - duże P"));
  if (smallToo()) {
    EKRpri1(1127, "    ");
    EKRpri1(1244, "    ");
  }
  int answer = 1;
  for (;;) {
    const int k = key();
    if (k == 'T') {
      answer = 0;
      break;
    }
    if (k == 'P') {
      answer = 2;
      break;
    }
    if (k == kEnter) break;
  }
  EKRdisTb(under);
  return answer;
}

}  // namespace loans

namespace loans {

namespace {

// One line of the options dialog with its two or three choice letters
// marked and the marker (character 16) before the current choice.
void optionLine(int row, const char* text, int k1, int k2, int k3, int marked) {
  if (k3 >= 0) EKRpriN3(row * 100 + 15, text, k1, k2, -k3);
  else EKRpriN2(row * 100 + 15, text, k1, -k2);
  const int at[3] = {23, 35, 52};
  const int first = k3 >= 0 ? 0 : 1;
  for (int c = first; c < 3; ++c) pricc(row * 100 + at[c], ' ');
  pricc(row * 100 + at[marked], 16);
}

void optionLines() {
  optionLine(9, MZ("okres:    Domyślny    Proponowany      wprowadzanY"), 10, 22, 49, CzyTer);
  optionLine(10, MZ("przekroczenia:        Sygnalizować     Ignorować"), 22, 39, -1, CzyLim ? 2 : 1);
  optionLine(11, MZ("komentarze:           Wprowadzać,      pomiJać"), 22, 43, -1, CzyKom ? 2 : 1);
  optionLine(12, MZ("symbole:              w słUpku         Obok siebie"), 26, 39, -1, SygSlu ? 1 : 2);
  optionLine(13, MZ("menu:                 pEłne            skRócone"), 23, 41, -1, CzyMen ? 2 : 1);
  optionLine(14, MZ("potwierdzać zwrot:    Tak              Nie"), 22, 39, -1, CzyZwr ? 2 : 1);
}

}  // namespace


int MODstd() {
  RAMA(58, 18);
  EKRpri1(625, MZ("WYBIERZ OPCJE I NACIŚNIJ ENTER"));
  EKRpri1(721, MZ("(wybranie opcji przez wskazaną literę)"));
  for (;;) {
    optionLines();
    const int k = asciiUpper(getzn("*", "*", 0));
    switch (k) {
      case 'D': CzyTer = 0; break;
      case 'P': CzyTer = 1; break;
      case 'Y': CzyTer = 2; break;
      case 'S': CzyLim = 0; break;
      case 'I': CzyLim = 1; break;
      case 'W': CzyKom = 0; break;
      case 'J': CzyKom = 1; break;
      case 'U': SygSlu = 1; break;
      case 'O': SygSlu = 0; break;
      case 'E': CzyMen = 0; break;
      case 'R': CzyMen = 1; break;
      case 'T': CzyZwr = 0; break;
      case 'N': CzyZwr = 1; break;
      default: break;
    }
    if (k == kEnter) break;
  }
  EKRdisTi();
  pseudoLayout();
  return 0;
}

// The help topic of the comment prompts: the page that says what a
// comment is kept for and how Enter and "-" answer.
constexpr const char* kHelpComment = "kom";

int DAJkom(uint8_t* buffer) {
  std::memset(buffer, ' ', 32);
  buffer[32] = 0;
  if (CzyKom) return 0;
  EKRpri1(1224, MZ("(\"Enter\" gdy brak komentarza)   "));
  EKRpri1(1021, "Komentarz:");
  EKRpri1(1124, std::string(32, '.').c_str());
  GOTOXY2(0x1000 + 1124);
  char text[40] = {};
  const int n = scanjwH(text, 32, kHelpComment, false);
  std::memcpy(buffer, text, static_cast<size_t>(n));
  if (n < 32) buffer[n] = 0;
  return 0;
}

int MODkom(const uint8_t* old) {
  bool blank = true;
  for (int k = 0; k < 32; ++k) blank = blank && (old[k] == ' ' || old[k] == 0);
  if (blank && CzyKom) return 0;
  uint8_t keep[32];
  std::memcpy(keep, old, 32);
  EKRpri1(1220, MZ("  \"Enter\" - akceptuj        \"-\" - usuń  "));
  char shown[33];
  for (int k = 0; k < 32; ++k) shown[k] = keep[k] ? static_cast<char>(keep[k]) : ' ';
  shown[32] = 0;
  EKRpri1(1123, "(");
  EKRpri1(1124, shown);
  EKRpri1(1156, ")");
  EKRpri1(923, "Komentarz:");
  EKRpri1(1024, std::string(32, '.').c_str());
  GOTOXY2(0x1000 + 1024);
  char text[40] = {};
  const int n = scanjwH(text, 32, kHelpComment, false);
  uint8_t* c = PTRdodWP + 1;
  if (n == 0) {
    std::memcpy(c, keep, 32);
  } else if (n == 1 && text[0] == '-') {
    std::memset(c, ' ', 32);
  } else {
    std::memset(c, ' ', 32);
    std::memcpy(c, text, static_cast<size_t>(n));
  }
  return 0;
}

int USTstr2() {
  OPIust(EKRllpp);
  USTpanel(EKRllpp);
  return 0;
}

int USTstr() {
  USTstr2();
  for (int d = 0; d < 2; ++d) {
    const int left = (d == 0) == (LewPra != 0) ? 0 : kPanelDivider + 1;
    const int width = d == 1 ? 4 : 3;
    if (d == EKRllpp) DISPon(kPanelTop - 2, left, left + width);
    else DISPoff(kPanelTop - 2, left, left + width);
  }
  return 0;
}

}  // namespace loans
