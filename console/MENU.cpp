// The database-list file, its option blocks, and the menus and bars.
#include "console/MENU.h"
#include "console/keys.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/ROZNE.h"
#include "console/TESTKOD.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "platform/codepage.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "storage/VER.h"
#include "storage/ascii.h"

// ---- Globals -----------------------------------------------------------------
int argcM = 0;
// The directory in argvP is the second place where MENUb1 looks for the list; argvM is the list's
// own name; argvD holds list letters and, from its first "{", an option block. Null means not
// given.
const char* argvP = nullptr;
const char* argvM = nullptr;
const char* argvD = nullptr;

// The first word of the list's header, at most 12 characters. It is also the word asked for when
// the list is left with F10; empty, none is asked for.
char Has[13] = {};
int wsklitO = 3;
int wskcen = 0;
int baz0 = 0;
int qeld = 0;
int wsklit4 = 0;
int32_t MENdru = 0;
int32_t MENdru1 = 0;
int NRba = 0;
// The open list file, -1 none. It stays open during the choice because readList reads the text
// anew for each entry applied.
int FDwe = -1;
char NAZzew[17] = {};
int CZYsysH = 0;
// With 1 an entry gives only its label and paths: header letters, options, access, masks and index
// limits are passed over and the settings in force stay.
int wskmen = 0;
int NRoper = 1;
const char TABnoper[8] = "HUDKNZM";

int MENwskI = 0;
int MENwskI1 = 0;
int MENwskI2 = 0;
int MENwskIm = 0;
int DATjak = -1;
int wsklic = 0;
int wskmen2 = 0;
// A set bit hides an item of the main menu drawn by MENU1. The starting 512 (0x200) hides only the
// F9 item.
int wskmen0 = 512;
int wskmen1 = 0;
int wprnast = 0;
int wskdop3 = 0;
int wskdop5 = 0;
// Indexed by slot. The K= option fills 0, 2, 3, 4 and 5; slot 1 is not among them.
int32_t wskdop4[6] = {};
int ILEgwz = 1;
int PEXA = 0;
int RDwe3 = 0;
int nrmas0 = -1;
int WSKmas = 0;
int nrind = 0;
int INDkro = 0;
int MACnrI = 0;
int TABjak = 0;
int WARmm = -1;
int WARws2 = 0;
int32_t WARpp1 = 0, WARqq1 = 0;
char WARtt1[16] = {};
int32_t TABaut[5] = {-1, 0, 0, -1, -1};
int32_t PODczyt[3] = {};
int DRUjak[2] = {};
char DRUbatW[108] = "vzawbaz.bat";
char DRUbatP[108] = "pzawbaz.bat";
int32_t KODkreQ = 0;
char KODkreZ[40] = {};
int KODkreF = 0;
int16_t TABinnN[60] = {};
int TABinnL = 0;
int16_t OPIkhwN[1600] = {};
int OPIkhwL = 0;
int32_t PODpp[3] = {};
int PODpp0 = 0;
int PODppK[1] = {0x0A};
int16_t TABsynN[60] = {};
int TABsynL = 0;
int PODwie[2] = {};
int TabKhw0 = 0;
int16_t TabKhw1[50] = {};
char TabKhw2[100] = {};
uint16_t TabKhw4[50] = {};
uint8_t TabKhw5[50] = {};
int WskCD = 1, WskBlaI = 1, WskLDR = 0, ISOlic = 0, WskKod3 = 3, WskKod1a = 0;
char ISOnaz[121] = "record.mrc";
int32_t SprDupl0[3] = {-1, -1, -1};
int YPisoN1 = 0;
// Pairs from the YP= option, one after another: a length byte n, n bytes, then the n bytes paired
// with them. YPisoN1 is the number of bytes in use.
unsigned char YPisoN2[2000] = {};
// Element 0 is the count and the values stand from 1, so the table has room for 100.
int16_t RozKHWn[101] = {};
int RozKHWm = 0, RozKHWw = 1;
// Quoted element names met while an entry is parsed, each with the place its number belongs in.
// That place holds -1 until the name is looked up.
PendingNameTable MenNaz = {};

int HLPwsk = 0;
int NRszu = 0;
int NRsorZ = 0;
int ogrind = 0;
int wskdop1 = 0;
int wskdop2 = 0;
int wprmod = 0;
int wprtst = 0;
char MENszt[81] = {};

namespace {

// The text being parsed: the list in rob, or the second argument's block.
const unsigned char* T = rob;
int Tlen = 0;
// Set while the second argument's block is applied.
int fromArg = 0;
// Set when an option value does not fit its table: the entry is refused.
int MENbl = 0;
// The second argument's option block, with its closing brace.
unsigned char argBlock[1024];

// Outside the text this gives 0, which endCh takes for an end. The parsers rely on it when they
// look several places ahead, as quotedName does.
unsigned char at(int p) { return (p >= 0 && p < Tlen) ? T[p] : 0; }
bool endCh(int c) { return c == 0 || c == ' ' || c == '\n'; }

// The text being parsed as an option block of the list.
OptionBlock listBlock() { return {T, Tlen, kListOptions}; }

int valueEnd(int p) { return listBlock().valueEnd(p); }

// A decimal number; empty gives 0.  Digit runs are read in full but the
// value stops growing at 9 digits.
int readNum(int p, int32_t* out) { return MENUb9cY1(listBlock(), p, out); }
// The number at p (empty 0).
int32_t numberAt(int p) {
  int32_t n;
  readNum(p, &n);
  return n;
}

// A quoted element name "FFF/s" at p, followed by more of the token.
bool quotedName(int p) {
  if (at(p) != '"') return false;
  // A name cut off by the end of the text or of the line is refused here, before its fixed places
  // are compared.
  for (int k = 1; k <= 6; ++k)
    if (at(p + k) == 0 || at(p + k) == '\n') return false;
  // For "245/a" the quotes stand at p and p + 6, the slash at p + 4 and the subfield letter at p +
  // 5. Something other than a blank or line end must follow at p + 7, a comma or a brace for
  // example.
  return at(p + 6) == '"' && at(p + 4) == '/' && !endCh(at(p + 7));
}

// Exactly one of t32 and t16 is given; it is kept as a pointer, so it must be an element of a
// table that lives on. A full table marks the entry as faulty through MENbl, and MENUb9 then
// returns -1.
void pendingName(int p, int slot, int32_t* t32, int16_t* t16) {
  if (MenNaz.count >= kMenNazMax) {
    MENbl = 1;
    return;
  }
  PendingElementName& r = MenNaz.rec[MenNaz.count++];
  r.field[0] = static_cast<char>(at(p + 1));
  r.field[1] = static_cast<char>(at(p + 2));
  r.field[2] = static_cast<char>(at(p + 3));
  r.sub = static_cast<char>(at(p + 5));
  r.slot = static_cast<int16_t>(slot);
  r.width = t16 ? 1 : 0;
  r.t32 = t32;
  r.t16 = t16;
}

}  // namespace

// ---- Number and element readers --------------------------------------------
int MENUb9cY1(int p, int32_t* out) { return readNum(p, out); }

// An element (digits, -1 when empty) or a quoted name looked up in a slot
// later; slot < 0: no name allowed (a quoted value reads as no number).
int MENUb9cY2(int p, int slot, int32_t* target) {
  // The name is passed over even where none is allowed, so the parser stays in step with the text;
  // the value is then just -1.
  if (quotedName(p)) {
    *target = -1;
    if (slot >= 0) pendingName(p, slot, target, nullptr);
    return p + 7;
  }
  // With no digit p comes back unmoved. The caller steps over the separator, otherwise a loop over
  // values would stand still.
  if (!isdigin(at(p))) {
    *target = -1;
    return p;
  }
  return readNum(p, target);
}

int MENUb9cY3(int p, int slot, int16_t* target) {
  if (quotedName(p)) {
    *target = -1;
    if (slot >= 0) pendingName(p, slot, nullptr, target);
    return p + 7;
  }
  // The value is cut to 32767 before it goes into 16 bits: 40000 is stored as 32767, not as a
  // negative number.
  int32_t v = -1;
  if (isdigin(at(p))) p = readNum(p, &v);
  *target = static_cast<int16_t>(v > 32767 ? 32767 : v);
  return p;
}

namespace {

// End of a value table: the next blank, LF or "}", or two characters before
// the next "=", whichever comes first.
int tableEnd(int p) {
  int e = p;
  while (!endCh(at(e)) && at(e) != '}') ++e;
  // Commas separate values as well as options, so the end shows only at the next key. In 1,2,3,N=5
  // the "=" is at 7 and the table ends at 5, the comma before N. In 1,2,HW= it ends at 4, the H;
  // the comma before it is then eaten as a separator and adds no value.
  for (int q = p; q < e; ++q)
    if (at(q) == '=') return q - 2 < e ? (q - 2 > p ? q - 2 : p) : e;
  return e;
}

// File name value into a buffer of size n (refused when longer).
int fileValue(int p, char* out, int n) {
  int e = valueEnd(p);
  // One place is kept for the closing zero, so a buffer of 96 takes 95 characters. A refused name
  // leaves out empty, and the callers open nothing for an empty name.
  if (e - p >= n) {
    MENbl = 1;
    out[0] = 0;
    return e;
  }
  for (int k = p; k < e; ++k) out[k - p] = static_cast<char>(at(k));
  out[e - p] = 0;
  return e;
}

// A print-script name from the command line must stay in the configured
// directory: no drive, no directory part, no parent reference.
bool plainName(const char* s) {
  return std::strpbrk(s, "\\/:") == nullptr && std::strstr(s, "..") == nullptr && s[0] != 0;
}

}  // namespace

// ---- Sub-parsers -------------------------------------------------------------
// A, E, HW and S: rows of numbers with optional element names.
int MENUb9cS(int p, int key) {
  // Fills one of four tables by key: A goes to TABaut, E to TABinnN in rows of 2, H to OPIkhwN in
  // rows of 4, S to TABsynN in rows of 3. For each value the loop settles whether it is a database
  // number (db) and in which slot a quoted name would be looked up.
  const int e = tableEnd(p);
  int32_t vals[1600];
  int max = key == 'A' ? 5 : key == 'E' ? 60 : key == 'H' ? 1600 : 18;
  int row = key == 'E' ? 2 : key == 'H' ? 4 : key == 'S' ? 3 : 1;
  int n = 0;
  int16_t* t16 = key == 'E' ? TABinnN : key == 'H' ? OPIkhwN : key == 'S' ? TABsynN : nullptr;
  while (p < e && n < max) {
    int pos = n % row;  // position within the row
    int slot = -1;
    bool db = false;
    // The slot for the fourth and fifth values is TABaut[1], the second value, already stored and
    // raised by an earlier turn of the loop. The values must therefore be read in order.
    if (key == 'A') {
      if (n == 0) slot = 0;
      if (n == 1) db = true;
      if (n >= 3) slot = TABaut[1];
    } else if (key == 'E') {
      if (pos == 0) slot = 0;
    } else if (key == 'H') {
      if (pos == 0) db = true;
      // The element belongs to the database named just before it in the row, whose number is
      // already raised to a slot.
      if (pos == 1) slot = OPIkhwN[n - 1];
      if (pos == 2) slot = 0;
    } else {
      if (pos == 1) db = true;
    }
    int32_t v;
    if (t16) {
      int16_t w;
      p = MENUb9cY3(p, slot, &t16[n]);
      w = t16[n];
      // Database numbers become slots: 0 stays 0, 1 becomes 2, 2 becomes 3, and -1 for an empty
      // value stays. Slot 1 is never produced, which agrees with the slots used by MENUb9cK.
      if (db && w > 0) t16[n] = static_cast<int16_t>(w + 1);
      v = t16[n];
    } else {
      p = MENUb9cY2(p, slot, &TABaut[n]);
      if (db && TABaut[n] > 0) TABaut[n] += 1;
      v = TABaut[n];
    }
    vals[n] = v;
    ++n;
    // Any single character counts as the separator. Two in a row stand for an empty value: 5,,7
    // gives 5, -1, 7.
    if (p < e) ++p;  // one separator
  }
  if (key == 'A') {
    // The fourth and fifth values count only together; with fewer than five values both are taken
    // back to -1.
    if (n < 5) TABaut[3] = TABaut[4] = -1;
  } else if (key == 'E') {
    // Only whole rows count: five values leave TABinnL at 4, and the odd one is ignored.
    TABinnL = n / 2 * 2;
  } else if (key == 'H') {
    OPIkhwL = n / 4 * 4;
  } else {
    TABsynL = n / 3 * 3;
  }
  // The loop stopped because the table was full and text is left. The entry is refused rather than
  // applied with part of its values.
  if (p < e && n >= max) MENbl = 1;  // more values than the table holds
  (void)vals;
  return e;
}

// S1-S4 and ST: rows of the authority-field table.
int MENUb9cST(int p, int which) {
  int e = valueEnd(p);
  // The digits 1 to 4 give the bits 0x08, 0x10, 0x20 and 0x40 and the slots 2 to 5. T sets all
  // four bits (0x78) and, having no single slot, allows no quoted names.
  int bits = which == 'T' ? 0x78 : (0x08 << (which - '1'));
  int slot = which == 'T' ? -1 : 2 + (which - '1');
  while (p < e) {
    int rowEnd = p;
    while (rowEnd < e && at(rowEnd) != ':') ++rowEnd;
    // A row needs a digit, two characters and at least one more for the element; a shorter one is
    // passed over without refusing the entry.
    if (rowEnd - p >= 4) {
      if (TabKhw0 >= 50) {
        MENbl = 1;
        return e;
      }
      int r = TabKhw0++;
      // For S1 the row 1^^100I3I4 gives flags 1 | 0x08, two blanks, element 100 and the bit set
      // 0x18 (bits 3 and 4). The signs ^ stand for blanks because a blank would end the whole
      // block.
      TabKhw5[r] = static_cast<uint8_t>((at(p) & 3) | bits);
      TabKhw2[2 * r] = at(p + 1) == '^' ? ' ' : static_cast<char>(at(p + 1));
      TabKhw2[2 * r + 1] = at(p + 2) == '^' ? ' ' : static_cast<char>(at(p + 2));
      int q = MENUb9cY3(p + 3, slot, &TabKhw1[r]);
      TabKhw4[r] = 0;
      while (q < rowEnd && asciiUpper(at(q)) == 'I') {
        int32_t n;
        q = readNum(q + 1, &n);
        if (n >= 0 && n <= 15) TabKhw4[r] = static_cast<uint16_t>(TabKhw4[r] | (1u << n));
      }
    }
    p = rowEnd < e ? rowEnd + 1 : e;
  }
  return e;
}

// Each letter sets its flag. Some take a digit after them, and the extra ++p then consumes it.
// This matters because a digit can be a letter of its own: without the step the 1 of S1 would also
// switch on kMenISearchFromFirst.
int MENUb9cI(int p) {
  int e = valueEnd(p);
  for (; p < e; ++p) {
    int c = asciiUpper(at(p));
    int n = at(p + 1);
    switch (c) {
      case 'K': MENwskI |= kMenIEnterStays; break;
      case 'Q': MENwskI |= kMenISwapIndexCopy; break;
      case 'C': MENwskI |= kMenIReplayPauses; break;
      case '1': MENwskI |= kMenISearchFromFirst; break;
      case 'M': MENwskI |= kMenITypingPrompt; break;
      case 'G': MENwskI |= kMenIChangeLog; break;
      case 'Z': MENwskI |= kMenICodeHelp; break;
      case 'X':
        MENwskI |= kMenIListEntered;
        if (p + 1 < e && asciiUpper(n) == 'X') {
          MENwskI |= kMenIListImported;
          ++p;
        }
        break;
      case 'E': MENwskI |= kMenIBarcodes; break;
      case '#': MENwskI |= kMenINoNumbering; break;
      case 'D':
        if (p + 1 < e && n >= '0' && n <= '2') {
          // The digit goes into the low two bits by OR, so D0 changes nothing and a second D in
          // the block can only add bits.
          MENwskI1 |= n - '0';
          ++p;
        }
        break;
      case 'U': MENwskI1 |= kMenI1OfferUnlink; break;
      case 'T': MENwskI1 |= kMenI1IndexLog; break;
      case 'J': MENwskI1 |= kMenI1NoF10; break;
      case '?': MENwskI1 |= kMenI1AskAlways; break;
      case 'B': MENwskI1 |= kMenI1NeedLoans; break;
      case 'A': MENwskI1 |= kMenI1ListModified; break;
      case 'O': MENwskI1 |= kMenI1BrowseAtOnce; break;
      case 'F': MENwskI1 |= kMenI1AuthorityCheck; break;
      case 'N': MENwskI1 |= kMenI1AllIndexes; break;
      case '!': MENwskI1 |= kMenI1PreviewSwitch; break;
      case '*':
        if (p + 1 < e && n >= '1' && n <= '9') {
          // ILEgwz gets the number itself, while czylicI, wsklic and czylicS below keep the
          // digit's character code. Code that compares them must keep to the same form.
          ILEgwz = n - '0';
          ++p;
        }
        break;
      case 'I':
        if (p + 1 < e && n >= '0' && n <= '2') {
          czylicI = n;
          ++p;
        }
        break;
      case 'L':
        if (p + 1 < e && n >= '0' && n <= '1') {
          wsklic = n;
          ++p;
        }
        break;
      case 'S':
        if (p + 1 < e && n >= '0' && n <= '1') {
          czylicS = n;
          ++p;
        }
        break;
      case 'P': wskdop3 = '1'; break;
      case 'R': wskdop3 = '0'; break;
      case 'V': wprnast = '0'; break;
      case 'W': wprnast = '1'; break;
      default: break;
    }
  }
  return e;
}

// E and F clear and set the same bit, as do O and P, so of such a pair the later letter wins.
int MENUb9cJ(int p) {
  int e = valueEnd(p);
  for (; p < e; ++p) {
    switch (asciiUpper(at(p))) {
      case 'A':
        MISTA[0] = 0;
        nrmas0 = 0;
        NRoper = 1;
        break;
      // Gives write access with no journal. MENUb9b sets the same four variables from the access
      // token, so this lasts only when the block is read after that token.
      case 'B':
        wskop1 = wskop2 = 'w';
        wskop4 = 0;
        wskop3 = 0;
        break;
      case 'D': MENwskIm |= kMenImDateLine; break;
      case 'E': MENwskI2 &= ~kMenI2EscTypeAhead; break;
      case 'F': MENwskI2 |= kMenI2EscTypeAhead; break;
      case 'H': MENwskI2 |= kMenI2NoHelpPages; break;
      case 'I': MENwskI2 |= kMenI2IndexDisplay; break;
      case 'K': MENwskIm |= kMenImNoJournal; break;
      case 'L': RDwe3 = 1; break;
      case 'M': MENwskI2 |= kMenI2NoWarunki; break;
      case 'N': MENwskI2 |= kMenI2NoFollowUp; break;
      case 'O': MENwskI2 &= ~kMenI2AuthorityCopy; break;
      case 'P': MENwskI2 |= kMenI2AuthorityCopy; break;
      case 'Q':
        // Leaving the list without its access word is a matter of the list
        // file alone, never of the command line.
        if (!fromArg) CZYsysH = 1;
        break;
      case 'T': MENwskIm |= kMenImTrialImport; break;
      case 'U': MENwskI2 |= kMenI2NoComma; break;
      case 'V':
        MENwskI2 |= kMenI2MarkQuiet;
        // A minus right after V belongs to it and is consumed here.
        if (p + 1 < e && at(p + 1) == '-') {
          MENwskI2 |= kMenI2MarkNot;
          ++p;
        }
        break;
      case 'W': MENwskI2 |= kMenI2ShowNumbers; break;
      case 'X': MENwskIm |= kMenImEscapesMT; break;
      case 'Y': MENwskIm |= kMenImWidePlaceholder; break;
      case 'Z': MENwskI2 |= kMenI2ExchangeZ; break;
      default: break;
    }
  }
  return e;
}

int MENUb9cO(int p) {
  int e = valueEnd(p);
  static const char letters[] = "HUWMENKDZRSBI";
  static const int bits[] = {0x001, 0x002, 0x004, 0x008, 0x010, 0x020, 0x040,
                             0x080, 0x100, 0x200, 0x400, 0x800, 0x010};
  wskmen0 = 4095;
  for (; p < e; ++p) {
    const char* f = std::strchr(letters, asciiUpper(at(p)));
    // strchr also finds the closing zero of the list, which is why *f is tested as well.
    if (f && *f) wskmen0 &= ~bits[f - letters];
  }
  return e;
}

// B, BZ, BC.
int MENUb9cB(int p, int second) {
  char name[96];
  if (second == 'C') {
    int e = valueEnd(p);
    if (e - p >= 3 && asciiUpper(at(p)) == 'T' && asciiUpper(at(p + 1)) == 'A' && asciiUpper(at(p + 2)) == 'K') PEXA = 1;
    return e;
  }
  int e = fileValue(p, name, sizeof name);
  // MENbl may also come from an earlier option of the same entry; no file is read for an entry
  // that is already refused.
  if (MENbl || name[0] == 0) return e;
  if (second == 'Z') {
    std::snprintf(ROBtmp, sizeof ROBtmp, "%s", name);
    LISnrC(0);
    return e;
  }
  // The keystroke buffers read whole, from a plain file of the format's
  // size at most (a longer one is refused, 1490).
  const int h = plat::open_input(name, kBufFileSize);
  if (h < 0) {
    BLAwejN(20, name);
    return e;
  }
  const int r = BUFrobC(h);
  plat::close_settled(h);
  if (r != 0) BLAN(20);
  return e;
}

// C=-3,100,245 gives 103, 100, 245: the minus adds 100 to the slot. Numbers up to 1 mean slot 0
// and numbers above 5 mean slot 5. The two elements, when quoted, are looked up in that slot.
int MENUb9cC(int p) {
  int e = valueEnd(p);
  bool neg = at(p) == '-';
  if (neg) ++p;
  int32_t n;
  p = readNum(p, &n);
  int slot = n <= 1 ? 0 : (n > 5 ? 5 : n);
  PODczyt[0] = slot + (neg ? 100 : 0);
  if (p < e) p = MENUb9cY2(p + 1, slot, &PODczyt[1]);
  if (p < e) p = MENUb9cY2(p + 1, slot, &PODczyt[2]);
  return e;
}

int MENUb9cD(int p, int second) {
  int e = valueEnd(p);
  if (second == '0') {
    if (isdigin(at(p))) DRUjak[0] = at(p) - '0';
    return e;
  }
  if (second == 'W' || second == 'P') {
    char v[108];
    // 100 characters and the five bytes of ".bat" with its zero make 105, within the 108 of the
    // target buffers.
    if (e - p > 100) {
      MENbl = 1;
      return e;
    }
    for (int k = p; k < e; ++k) v[k - p] = static_cast<char>(at(k));
    v[e - p] = 0;
    // plainName refuses an empty name too, so from the command line the print script cannot be
    // taken away; an empty value works only in the list file.
    if (fromArg && !plainName(v)) {
      MENbl = 1;
      return e;
    }
    char* out = second == 'W' ? DRUbatW : DRUbatP;
    // An empty value takes the print script away: that print method is
    // blocked, rather than handed to a script named ".bat".
    if (e == p) {
      out[0] = 0;
      return e;
    }
    std::memcpy(out, v, static_cast<size_t>(e - p));
    std::memcpy(out + (e - p), ".bat", 5);
    return e;
  }
  DATjak = isdigin(at(p)) ? at(p) - '0' : -1;
  return e;
}

// DK and FK: barcode labels.
int MENUb9cF(int p, int fk) {
  int e = valueEnd(p);
  KODkreF = fk;
  int colon = p;
  while (colon < e && at(colon) != ':') ++colon;
  // Without a colon, or with nothing after it, there is no label and KODkreQ becomes -1.
  // DK=100:ABC gives element 100 and the text ABC.
  if (colon >= e || colon + 1 >= e) {
    KODkreQ = -1;
    return e;
  }
  // 39 characters and the closing zero fill KODkreZ.
  if (e - (colon + 1) > 39) {
    MENbl = 1;
    return e;
  }
  MENUb9cY2(p, 0, &KODkreQ);
  int k = 0;
  for (int q = colon + 1; q < e; ++q) KODkreZ[k++] = static_cast<char>(at(q));
  KODkreZ[k] = 0;
  return e;
}

// Reads up to five values in brackets into the slots listed in idx. K=(100,,245) sets slot 0 to
// 100, slot 2 to 0 and slot 3 to 245; slots after the last value given keep what they had.
int MENUb9cK(int p) {
  int e = valueEnd(p);
  if (at(p) != '(') return e;
  static const int idx[] = {0, 2, 3, 4, 5};
  ++p;
  for (int k = 0; k < 5; ++k) {
    int q = MENUb9cY2(p, idx[k], &wskdop4[idx[k]]);
    // A value left out means 0 here, not the -1 that MENUb9cY2 writes. A quoted name keeps its -1,
    // since its number is still to be looked up.
    if (wskdop4[idx[k]] == -1 && !(q > p && at(p) == '"')) wskdop4[idx[k]] = 0;
    p = q;
    int c = at(p);
    if (c != ',' && c != ':') break;
    ++p;
  }
  while (!endCh(at(p)) && at(p) != ')' && at(p) != '}') ++p;
  // valueEnd may stop at a comma inside the brackets, so the further of the two places is
  // returned.
  return p > e ? p : e;
}

int MENUb9cT(int p) {
  int e = valueEnd(p);
  // The digits 0 to 7 are stored as 1 to 8, which leaves 0 for "no option given"; a star adds
  // 0x100. T=3* gives 0x104. Any other value gives 9.
  if (at(p) >= '0' && at(p) <= '7') {
    TABjak = at(p) - '0' + 1;
    if (at(p + 1) == '*') TABjak |= 0x100;
  } else {
    TABjak = 9;
  }
  return e;
}

int MENUb9cW(int p) {
  int e = valueEnd(p);
  int32_t n = 0, m = 0;
  p = readNum(p, &n);
  if (p < e) readNum(p + 1, &m);
  // Numbers from 1 up are wrapped into 1-80: 80 stays 80 and 81 becomes 1. The zero is kept apart
  // because it would not survive the formula.
  PODwie[0] = n == 0 ? 0 : (n - 1) % 80 + 1;
  PODwie[1] = m;
  return e;
}

// The mask condition record of WM=.
static void readCondition(const char* name) {
  std::FILE* f = plat::fopen_plain(name);
  if (!f) return;
  unsigned char b[24] = {};
  size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  WARws2 = 1;
  // The record is two 32-bit numbers and 15 characters of text, 23 bytes in all. A shorter file
  // leaves the three values as they were.
  if (n < 23) return;
  // The numbers are put together byte by byte, lowest first, so the result does not depend on the
  // byte order of the machine.
  auto i32 = [&](int o) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[o]) | (static_cast<uint32_t>(b[o + 1]) << 8) |
                                (static_cast<uint32_t>(b[o + 2]) << 16) | (static_cast<uint32_t>(b[o + 3]) << 24));
  };
  WARpp1 = i32(0);
  WARqq1 = i32(4);
  std::memcpy(WARtt1, b + 8, 15);
  WARtt1[15] = 0;
}

// Works in two ways: a negative position puts the exchange settings back to their defaults, any
// other is the place of the "=" in a block, from which the key letter is read backwards.
int MenSpec(int position) {
  if (position < 0) {
    WskCD = 1;
    WskBlaI = 1;
    WskLDR = 0;
    ISOlic = 0;
    WskKod3 = 3;
    std::snprintf(ISOnaz, sizeof ISOnaz, "record.mrc");
    SprDupl0[0] = SprDupl0[1] = SprDupl0[2] = -1;
    return 0;
  }
  // position: the "=" of the key.
  int letter = asciiUpper(at(position - 1));
  int p = position + 1;
  int e = valueEnd(p);
  int c = asciiUpper(at(p));
  switch (letter) {
    case '1': if (c == '0' || c == '1') WskCD = c - '0'; break;
    case 'B': if (c == '0' || c == '1') WskBlaI = c - '0'; break;
    case 'L': if (c == '0' || c == '1') WskLDR = c - '0'; break;
    case 'K':
      if (c == 'U') WskKod3 = 3;
      if (c == 'I') WskKod3 = 1;
      // A and B both choose 2 and differ only in WskKod1a, so the two variables have to be read
      // together.
      if (c == 'A') { WskKod3 = 2; WskKod1a = 1; }
      if (c == 'B') { WskKod3 = 2; WskKod1a = 0; }
      if (c == 'W') WskKod3 = 4;
      break;
    case 'N': fileValue(p, ISOnaz, sizeof ISOnaz); break;
    case 'P': {
      int len = e - p;
      // Both halves must be equally long, at least 3 characters, with the colon exactly between
      // them. abc:xyz has length 7, so n is 3; stored are the byte 3 and the six characters. A
      // value of another shape is ignored.
      if (len >= 7 && len % 2 == 1 && at(p + len / 2) == ':') {
        int n = len / 2;
        // The whole pair must fit before its length byte is written; otherwise a reader of the
        // table would run past the end of the data.
        if (YPisoN1 + 1 + 2 * n > static_cast<int>(sizeof YPisoN2)) {
          MENbl = 1;
          break;
        }
        YPisoN2[YPisoN1++] = static_cast<unsigned char>(n);
        for (int k = 0; k < n; ++k) YPisoN2[YPisoN1++] = at(p + k);
        for (int k = 0; k < n; ++k) YPisoN2[YPisoN1++] = at(p + n + 1 + k);
      }
      break;
    }
    case 'R':
      if (c == '1') MENwskIm |= kMenImSkip008;
      if (c == '0') MENwskIm &= ~kMenImSkip008;
      break;
    case 'S':
      for (int k = 0; k < 3 && p < e; ++k) {
        // Up to three elements separated by colons. Those not given keep the values they had.
        p = MENUb9cY2(p, 0, &SprDupl0[k]);
        if (at(p) != ':') break;
        ++p;
      }
      break;
    default: break;
  }
  return e;
}

// YYN / YYM of the authority-field exchange program.
int MENUb9cYY(int p, int keep) {
  int e = p;
  while (!endCh(at(e)) && at(e) != '}') ++e;
  for (int q = p; q < e; ++q)
    if (at(q) == '=') {
      e = q - 2 > p ? q - 2 : p;
      break;
    }
  int n = 0;
  while (p < e && n < 100) {
    // Values go in from index 1, as index 0 receives the count after the loop.
    p = MENUb9cY3(p, 0, &RozKHWn[n + 1]);
    ++n;
    if (p < e) ++p;
  }
  // Text left after 100 values: the entry is refused, not shortened.
  if (p < e) MENbl = 1;
  RozKHWn[0] = static_cast<int16_t>(n);
  RozKHWm = 1;
  if (!keep) RozKHWw = 0;
  return e;
}

// ---- The block reader ----------------------------------------------------------
int MENUb9cY1(const OptionBlock& block, int p, int32_t* out) {
  // The run's first nine digits (the list's) or its first nine
  // significant ones (the loans entry's) make the value; the digits after
  // them are passed over.
  plat::DigitRun run(999999999);
  int significant = 0;
  for (int n = 0; isdigin(block.at(p)); ++n, ++p) {
    const char c = static_cast<char>(block.at(p));
    // The two rules part on leading zeros. For 0000000000012 the first reads nine zeros and gives
    // 0, the second does not count the zeros and gives 12. In both cases p ends after the last
    // digit.
    if (block.rules.ninthDigitCounted ? n < 9 : significant < 9) {
      run.add(c);
      if (significant > 0 || c != '0') ++significant;
    }
  }
  int32_t v = 0;
  run.result(&v);
  *out = v;
  return p;
}

int MENUb9c(const OptionBlock& block, int pos, OptionKeySetter set) {
  const bool list = block.rules.keyBeforeEquals;
  // With no block a list caller gets pos - 1, the blank before the place where the block would
  // stand. MENUb9 can then test for a blank and step over it in the same way whether there was a
  // block or not.
  if (block.at(pos) != '{') return list ? pos - 1 : pos;
  int end = pos;
  while (!endCh(block.at(end))) ++end;
  int i = pos + 1;
  for (;;) {
    OptionKey k{0, 0, 0, pos};
    if (list) {
      // The next "=" before the block's end or a "}", and the key before it.
      int eq = i;
      while (eq < end && block.at(eq) != '=' && block.at(eq) != '}') ++eq;
      if (eq >= end || block.at(eq) == '}') break;
      // The key is found backwards from the "=". In {E=1 the place before E is the brace itself,
      // so c1 is 0 and the key is E; in ,N= it is a comma; in ,HW= both letters count. A
      // one-letter key must therefore not stand directly after a letter.
      const int c1 = eq - 2 > pos ? asciiUpper(block.at(eq - 2)) : 0;
      const int c2 = asciiUpper(block.at(eq - 1));
      const bool two = c1 >= 'A' && c1 <= 'Z';
      k = {two ? c1 : c2, two ? c2 : 0, eq, pos};
    } else {
      // The item's key at its start, or the item passed over.
      if (endCh(block.at(i)) || block.at(i) == '}') break;
      if (block.at(i + 1) == '=') {
        k = {asciiUpper(block.at(i)), 0, i + 1, pos};
      } else if (block.at(i + 2) == '=') {
        k = {asciiUpper(block.at(i)), asciiUpper(block.at(i + 1)), i + 2, pos};
      } else {
        // An item with no "=" in its second or third place is no option; it is stepped over up to
        // the next comma or the end.
        i = block.valueEnd(i);
        if (block.at(i) == ',') ++i;
        continue;
      }
    }
    // Without a setter the block is only walked through, to find its end.
    const int next = set ? set(k) : k.eq + 1;
    if (list) {
      // Never back to the "=" just handled: a setter that returned too small a place would
      // otherwise make the loop endless.
      i = next > k.eq ? next : k.eq + 1;
    } else {
      i = block.valueEnd(next > k.eq + 1 ? next : k.eq + 1);
      if (block.at(i) == ',') ++i;
    }
  }
  // For the list the block ends at the blank or line end, whatever follows the closing brace; the
  // other form ends right after the brace.
  if (list) return end;
  return block.at(i) == '}' ? i + 1 : i;
}

namespace {

// One key of a list block.
int setListKey(const OptionKey& k) {
  const int key = k.key, second = k.second, eq = k.eq;
  int v = eq + 1;
  // Cases that read a single number leave next at the start of the value. MENUb9c then looks for
  // the next "=" from there, so the number need not be measured.
  int next = v;
  // YYN and YYM of the authority-field exchange program.
  if (NazwaP[0] == 'D' && eq - 3 > k.start && asciiUpper(at(eq - 3)) == 'Y' && key == 'Y' &&
      (second == 'N' || second == 'M'))
    return MENUb9cYY(v, second == 'N');
  switch (key) {
    case 'A': next = MENUb9cS(v, 'A'); break;
    case 'B': next = MENUb9cB(v, second == 'Z' || second == 'C' ? second : 0); break;
    case 'C': next = MENUb9cC(v); break;
    case 'D':
      if (second == 'K') {
        next = MENUb9cF(v, 0);
      } else {
        next = MENUb9cD(v, (second == '0' || second == 'W' || second == 'P') ? second : 0);
      }
      break;
    case 'E':
      // EE fills the same table as E and sets one flag more.
      if (second == 'E') MENwskI |= kMenIIndexAcrossDbs;
      next = MENUb9cS(v, 'E');
      break;
    case 'F':
      if (second == 'K') next = MENUb9cF(v, 1);
      break;
    case 'H':
      if (second == 'W') next = MENUb9cS(v, 'H');
      break;
    case 'I': next = MENUb9cI(v); break;
    case 'J': next = MENUb9cJ(v); break;
    case 'K': next = MENUb9cK(v); break;
    case 'L': MACnrI = numberAt(v); break;
    case 'M': {
      const bool neg = at(v) == '-';
      const int32_t n = numberAt(neg ? v + 1 : v);
      // The macro number is stored negative, which keeps it apart from the 1-40 of a macro chosen
      // by hand. M=5 gives -5 and M=-5 gives -105.
      MACnr = neg ? -100 - n : -n;
      break;
    }
    case 'N': nrind = numberAt(v); break;
    case 'O': next = MENUb9cO(v); break;
    case 'P':
      if (second == 'P') {
        PODppK[0] = numberAt(v);
      } else if (PODpp0 >= 3) {
        MENbl = 1;
      } else {
        MENUb9cY2(v, 0, &PODpp[PODpp0]);
        ++PODpp0;
      }
      break;
    case 'Q': INDkro = numberAt(v); break;
    case 'S':
      if (second >= '1' && second <= '4') {
        next = MENUb9cST(v, second);
      } else if (second == 'T') {
        next = MENUb9cST(v, 'T');
      } else {
        next = MENUb9cS(v, 'S');
      }
      break;
    case 'T': next = MENUb9cT(v); break;
    case 'W':
      if (second == 'S') {
        char name[128];
        next = fileValue(v, name, sizeof name);
        // A name that was too long comes back empty, and no file is then opened for it.
        if (name[0]) SKRotw(name);
      } else if (second == 'M') {
        char name[128];
        next = fileValue(v, name, sizeof name);
        if (name[0]) readCondition(name);
      } else {
        next = MENUb9cW(v);
      }
      break;
    case 'X': WARmm = numberAt(v); break;
    case 'Y': next = MenSpec(eq); break;
    case 'Z': {
      const int32_t n = numberAt(v);
      // The digit is tested as well because an empty value also reads as 0 and would pass for Z=0.
      // The accepted values are stored as 100 to 102.
      if (n >= 0 && n <= 2 && isdigin(at(v))) wskdop5 = n + 100;
      break;
    }
    default: break;
  }
  return next;
}

}  // namespace

// With wskmen 1 the blocks are walked over without a setter, so none of their options takes
// effect.
int MENUb9c(int pos) { return MENUb9c(listBlock(), pos, wskmen == 1 ? nullptr : setListKey); }

// Lets the list's parsers work on another text by pointing T and Tlen at argBlock for the time of
// the call, then puts them back. fromArg is set for the same time only, since some options are
// treated differently from the command line.
int MENUb9d(const char* block, int from_command_line) {
  const unsigned char* keepT = T;
  int keepLen = Tlen;
  int n = static_cast<int>(std::strlen(block));
  // Two places are kept for an added brace and the closing zero, so at most 1022 characters are
  // taken. The refusal comes before T is changed.
  if (n > static_cast<int>(sizeof argBlock) - 2) {
    MENbl = 1;
    return -1;
  }
  std::memcpy(argBlock, block, static_cast<size_t>(n));
  if (n == 0 || argBlock[n - 1] != '}') argBlock[n++] = '}';
  argBlock[n] = 0;
  T = argBlock;
  Tlen = n;
  fromArg = from_command_line;
  MENUb9c(0);
  fromArg = 0;
  T = keepT;
  Tlen = keepLen;
  return 0;
}

// ---- Reading the list ----------------------------------------------------------
static_assert(kListRoom <= kRobSize, "the list is read into rob");

// Reads on until the end of the file or kListRead bytes, as one read may bring fewer than asked
// for. The buffer needs one byte more for the zero. On an error the text is left empty and errno
// is kept for the caller's message.
int32_t MENUczytL(int fd, unsigned char* t) {
  int32_t got = 0;
  while (got < kListRead) {
    const int32_t n = plat::read_input(fd, t + got, static_cast<uint32_t>(kListRead - got));
    if (n < 0) {
      const int err = errno;
      t[0] = 0;
      errno = err;
      return -1;
    }
    if (n == 0) break;
    got += n;
  }
  t[got] = 0;
  return got;
}

// Brings the list into the form that all the parsers expect, in place: single blanks, no empty
// lines, LF alone as line end, continuation lines joined. Entry places are counted in this form,
// not in the file. The text ends at a byte 0 or 26, the end mark of DOS text files.
int MENUb3n(unsigned char* t) {
  int n = 0;
  while (n < kListRead && t[n] != 0 && t[n] != 26) ++n;
  // Tabs and carriage returns; then leading blanks and empty lines go, runs
  // of blanks become one outside screen-text lines.
  int w = 0;
  int i = 0;
  while (i < n) {
    // At a line start: drop blanks and line ends.
    while (i < n && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) ++i;
    if (i >= n) break;
    // Lines beginning with $ are shown on the screen, so their runs of blanks are layout and are
    // kept.
    bool screen = t[i] == '$';
    while (i < n) {
      unsigned char c = t[i++];
      if (c == '\t') c = ' ';
      // CR becomes the line end; the LF after it is dropped as a leading character of the next
      // line.
      if (c == '\r') c = '\n';
      if (c == '\n') {
        if (!screen && w > 0 && t[w - 1] == ' ') --w;
        t[w++] = '\n';
        break;
      }
      if (c == ' ' && !screen && w > 0 && t[w - 1] == ' ') continue;
      t[w++] = c;
    }
  }
  if (w > 0 && t[w - 1] == ' ') --w;
  if (w > 0 && t[w - 1] != '\n') t[w++] = '\n';
  t[w] = 0;
  // Continuation lines.
  int r = 0;
  int o = 0;
  while (r < w) {
    // A line ending in "-" goes on in the next one. With abc- and def the result is "abc def";
    // with abc- and -def it is "abcdef", which lets a single token be split over two lines.
    if (t[r] == '-' && r + 1 < w && t[r + 1] == '\n' && r + 2 < w) {
      if (t[r + 2] == '-') {
        r += 3;
        // Both sides of the joint may have a blank; one of them goes, since the parsers step over
        // exactly one.
        if (o > 0 && t[o - 1] == ' ' && r < w && t[r] == ' ') ++r;
      } else {
        r += 2;
        if (!(o > 0 && t[o - 1] == ' ')) t[o++] = ' ';
      }
      continue;
    }
    t[o++] = t[r++];
  }
  t[o] = 0;
  return o;
}

namespace {

// One entry of the table in the record buffer, 64 bytes: label at 0, password at 17, both up to 16
// characters and a zero, and at 34 the entry's place in the text, written in decimal.
unsigned char* entryRec(int k) { return BUFOR1 + 64 * k; }

// Reads and tidies the list from its beginning and makes it the text being parsed. The places kept
// in the entry table are offsets into this tidied text, so it has to be produced in the same way
// each time.
int readList() {
  rob[0] = 0;
  if (FDwe < 0) return 0;
  plat::lseek(FDwe, 0, SEEK_SET);
  // A read error: message 15 (a bad handle) or 210, and an empty text.
  if (MENUczytL(FDwe, rob) < 0) BLAN(errno == EBADF ? 15 : 210);
  T = rob;
  Tlen = MENUb3n(rob);
  return Tlen;
}

int lineEnd(int p) {
  while (p < Tlen && T[p] != '\n') ++p;
  return p;
}

int entryCount = 0;

// A byte of the list's text in the memory code page (the Polish letters
// only are recoded).
int recoded(int c) {
  // Equal code pages need no table. A page outside 0-3 leaves the byte as it is instead of
  // choosing a table that does not exist.
  if (wsklitO == wsklitM) return c;
  if (wsklitO < 0 || wsklitO > 3 || wsklitM < 0 || wsklitM > 3) return c;
  return WGtab(c, 2 * wsklitO + 3, 2 * wsklitM + 3, 4);
}

// A byte of a label in the memory code page, in Mazovia.
int toMazovia(int c) {
  if (wsklitM <= 0 || wsklitM > 3) return c;
  return WGtab(c, 2 * wsklitM + 3, 3, 4);
}

// Recodes a label from the list's code page.
void recodeLabel(char* s) {
  for (; *s; ++s) *s = static_cast<char>(recoded(static_cast<unsigned char>(*s)));
}

// Label (and password) of the entry line at p; false when too long.
bool splitLabel(int p, char* label, char* password, int* after) {
  // Reads ABC|x^y as label ABC and password "x y". In the password ^ turns into a blank at once,
  // in the label it stays for the caller. When the result is false, *after is not set.
  int k = 0;
  label[0] = password[0] = 0;
  while (p < Tlen && T[p] != ' ' && T[p] != '\n' && T[p] != '|') {
    if (k >= 16) return false;
    label[k++] = static_cast<char>(T[p++]);
  }
  label[k] = 0;
  if (T[p] == '|') {
    ++p;
    k = 0;
    while (p < Tlen && T[p] != ' ' && T[p] != '\n') {
      if (k >= 16) return false;
      password[k++] = T[p] == '^' ? ' ' : static_cast<char>(T[p]);
      ++p;
    }
    password[k] = 0;
  }
  if (after) *after = p;
  return true;
}

}  // namespace

const char* MENUkodNaz(int cp) {
  switch (cp) {
    case 0: return "Mazovia";
    case 1: return "IBM Latin 2";
    case 2: return "ISO 8859-2";
    default: return "Windows 1250";
  }
}

bool MENUutf8(const unsigned char* text, int n) {
  static const char32_t kPolish[] = {U'ą', U'ć', U'ę', U'ł', U'ń', U'ó', U'ś', U'ź', U'ż',
                                     U'Ą', U'Ć', U'Ę', U'Ł', U'Ń', U'Ó', U'Ś', U'Ź', U'Ż'};
  for (int i = 0; i < n; ++i) {
    // Bytes below 0xC0 are ASCII or the later bytes of a character, so no search starts there. One
    // Polish letter is enough: ą in UTF-8 is C4 85, and the decoder gives back the letter itself.
    if (text[i] < 0xC0) continue;
    char32_t ch = 0;
    if (plat::decode_utf8(text + i, static_cast<size_t>(n - i), &ch) < 2) continue;
    for (char32_t p : kPolish)
      if (ch == p) return true;
  }
  return false;
}

std::string MENUutf8Tekst() {
  constexpr int kMsgListInUtf8 = 1430;  // "Bazospis zapisano w UTF-8; ma być w kodzie " and its name
  BLAN1(kMsgListInUtf8);
  return std::string(BLAtek) + MENUkodNaz(wsklitO);
}

std::string KATprog() {
  const std::string dir = plat::dos_dir(argvP ? argvP : "");
  return dir.empty() ? std::string("\\") : dir;
}

bool NAZzKat(const char* name) { return name && (std::strchr(name, '\\') || std::strchr(name, '/')); }

int MENUb1() {
  // A list left open by an earlier call is closed first, so that its handle is not lost.
  if (FDwe >= 0) plat::close_settled(FDwe);
  FDwe = -1;
  if (!argvM || !argvM[0]) {
    BLAN(360);
    return -1;
  }
  // A plain file only: a pipe or a device named in its place is refused
  // without waiting in the open.
  FDwe = plat::open_plain(argvM);
  // A bare name is looked for in the current directory first and then beside the program; a name
  // with a directory in it is tried only as given.
  if (FDwe < 0 && !NAZzKat(argvM)) FDwe = plat::open_plain(KATprog() + argvM);
  if (FDwe < 0) {
    FDwe = -1;
    BLANnaz(360, argvM);
    return -1;
  }
  return 0;
}

// Builds the entry table from the list and returns the number of entries, or -1 after message 505
// for none or too many. On failure entryCount is 0, and MENUb9 then refuses any entry number.
int MENUb3() {
  if (!BUFOR1) DAJAREB(0, 0);  // the entry table lives in the record buffer
  readList();
  entryCount = 0;
  int p = lineEnd(0) + 1;  // after the header
  bool screenRun = true;
  while (p < Tlen) {
    int e = lineEnd(p);
    if (T[p] == '$') {
      p = e + 1;
      continue;
    }
    screenRun = false;
    if (entryCount >= kListMaxEntries) {
      BLAN(505);
      entryCount = 0;
      return -1;
    }
    unsigned char* r = entryRec(entryCount);
    std::memset(r, 0, 64);
    char label[17], password[17];
    // A label or password that is too long does not spoil the rest of the list: the entry stays in
    // the grid, and MENUb9 refuses it because splitLabel fails there again.
    if (!splitLabel(p, label, password, nullptr)) {
      label[0] = 0;
      password[0] = 0;
      // A label that does not fit is shown cut; the entry is refused when
      // it is applied.
      for (int k = 0; k < 16 && T[p + k] != ' ' && T[p + k] != '\n'; ++k) label[k] = static_cast<char>(T[p + k]), label[k + 1] = 0;
    }
    for (char* q = label; *q; ++q)
      if (*q == '^') *q = ' ';
    std::memcpy(r, label, 17);
    std::memcpy(r + 17, password, 17);
    std::snprintf(reinterpret_cast<char*>(r + 34), 30, "%d", p);
    ++entryCount;
    p = e + 1;
  }
  (void)screenRun;
  if (entryCount == 0) {
    BLAN(505);
    return -1;
  }
  return entryCount;
}

namespace {

// List letters of the header or of the second argument, from p to e.
void listLetters(const unsigned char* s, int p, int e) {
  while (p < e && s[p] != '{') {
    int c = asciiUpper(s[p]);
    ++p;
    switch (c) {
      case '*': wskcen |= 1; break;
      case 'F': wskcen |= 2; break;
      case '1':
        // A baz0 of 2, set beforehand, withstands the letter 1. MENUb5 turns it into 0 afterwards,
        // so the menu is shown whatever the list says.
        if (baz0 != 2) baz0 = 1;
        break;
      case 'M': wsklitO = 0; break;
      case 'L': wsklitO = 1; break;
      case 'I': wsklitO = 2; break;
      case 'W': wsklitO = 3; break;
      case 'J':
        if (p < e && s[p] >= '1' && s[p] <= '4') qeld = s[p++] - '0';
        break;
      case 'V': wsklit4 = 1; break;
      // X and Y take the character after them, so that it is not read as a letter of its own.
      case 'X':
      case 'Y':
        if (p < e) ++p;
        break;
      case 'D': {
        if (p >= e) break;
        int code = asciiUpper(s[p++]);
        int32_t n = 0;
        if (code == 'W' || code == 'O' || code == 'S' || code == 'Q' || code == 'L') {
          plat::DigitRun run(999);  // at most three digits
          while (run.digits() < 3 && p < e && isdigin(s[p])) run.add(static_cast<char>(s[p++]));
          run.result(&n);
        }
        // Low byte: the flags 4, 2 and 1, and Q times 8 above them (Q1 gives 0, Q8 gives 56). The
        // upper 24 bits hold one number to which W, O and S add: W12, O5 and S2 make 120 + 5 +
        // 20000 = 20125.
        uint32_t u = static_cast<uint32_t>(MENdru);
        switch (code) {
          case 'W': u += static_cast<uint32_t>(n * 10) << 8; break;
          case 'O': u += static_cast<uint32_t>(n % 10) << 8; break;
          // The remainder by 800 keeps the sum below 8 million, which shifted by 8 bits still fits
          // a positive 32-bit number.
          case 'S': u += static_cast<uint32_t>((n % 800) * 10000) << 8; break;
          case 'D': u |= 4; break;
          case 'R': u |= 2; break;
          case 'N': u |= 1; break;
          case 'Q': u += static_cast<uint32_t>(((n + 7) % 8) * 8); break;
          default: break;
        }
        MENdru = static_cast<int32_t>(u);
        break;
      }
      default: break;
    }
  }
}

}  // namespace

// Reads the header line: its first word into Has, then the list letters. Must run after MENUb3,
// which loads the text, and before labels are recoded, since the letters set wsklitO.
int MENUb5() {
  int e = lineEnd(0);
  if (wskmen == 1) return 0;
  MenNaz.count = 0;
  MENdru = MENdru1 = 0;
  wskcen = 0;
  int p = 0;
  int k = 0;
  while (p < e && T[p] != ' ') {
    if (k < 12) Has[k++] = static_cast<char>(T[p]);
    ++p;
  }
  Has[k] = 0;
  // A header word beginning with SYS is no access word; leaving the list is then free.
  if (k >= 3 && asciiUpper(Has[0]) == 'S' && asciiUpper(Has[1]) == 'Y' && asciiUpper(Has[2]) == 'S') Has[0] = 0;
  listLetters(T, p, e);
  // The letters of the second argument are read after those of the header, so where both set the
  // same thing the argument wins.
  if (argvD) listLetters(reinterpret_cast<const unsigned char*>(argvD), 0, static_cast<int>(std::strlen(argvD)));
  if (baz0 == 2) baz0 = 0;
  return 0;
}

// ---- Applying an entry -----------------------------------------------------------
namespace {

int tokenEnd(int p) {
  while (p < Tlen && T[p] != ' ' && T[p] != '\n') ++p;
  return p;
}

// The access token from p to e.
void MENUb9b(int p, int e) {
  int letter = asciiUpper(at(p));
  int journal = 0;
  wskop3 = 0;
  bool first = true;
  for (int q = p + 1; q < e; ++q) {
    int c = asciiUpper(at(q));
    int bit = c == 'W' ? 0x01 : c == 'M' ? 0x02 : c == 'U' ? 0x04 : 0;
    if (bit) {
      // The first of W, M and U sets all the prohibitions and each then lifts its own. CWM gives
      // 0x4F without 0x01 and 0x02, that is 0x4C: entering and modifying allowed, deleting not.
      // With none of the three named nothing is forbidden.
      if (first) wskop3 |= 0x01 | 0x02 | 0x04 | 0x08 | 0x40;
      first = false;
      wskop3 &= ~bit;
    } else if (c == 'X') {
      wskop3 |= 0x10;
    } else if (c == 'Y') {
      wskop3 |= 0x20;
    } else if (c == 'O') {
      wskop3 |= 0x80;
    } else if (c == 'K') {
      journal = 1;
    } else if (c == 'Z') {
      journal = 2;
    }
  }
  switch (letter) {
    case 'T': wskop1 = wskop2 = 'w'; wskop4 = journal; break;
    case 'K': wskop1 = wskop2 = 'w'; wskop4 = 1; break;
    case 'Z': wskop1 = wskop2 = 'w'; wskop4 = 2; break;
    case 'C': wskop1 = 'c'; wskop2 = 'r'; wskop4 = journal; break;
    case 'P':
      wskop1 = wskop2 = 'r';
      wskop4 = 0;
      // Only the bit of the operator's help is set, so the other items of the main menu show.
      wskmen0 = 1;
      break;
    default: wskop1 = wskop2 = 'r'; wskop4 = 0; break;
  }
  // In read mode the detailed prohibitions have no meaning and are cleared.
  if (wskop1 == 'r') wskop3 = 0;
}

// Mask token of group 1.
void maskToken(int p, int e) {
  // The mask number's digits, wherever they stand before "[": a run past
  // what a number holds makes the entry faulty, never another mask's.
  plat::DigitRun digits(INT32_MAX);
  int q = p;
  while (q < e && at(q) != '[') {
    if (isdigin(at(q))) digits.add(static_cast<char>(at(q)));
    ++q;
  }
  int32_t n = 0;
  if (digits.result(&n) == plat::kNumberRefused) {
    MENbl = 1;
    return;
  }
  // Masks go from 0 to 31; a larger number means no starting mask.
  nrmas0 = (n >= 0 && n <= 31) ? n : -1;
  if (q < e && at(q) == '[') {
    // Brackets list the masks whose mark is 0; the rest get 1. 2[0,2,5] starts with mask 2 and
    // leaves 0 in MISTA for masks 0, 2 and 5.
    for (int m = 0; m < kMasks; ++m) MISTA[m] = 1;
    WSKmas = 1;
    ++q;
    while (q < e && at(q) != ']') {
      if (isdigin(at(q))) {
        int32_t m;
        q = readNum(q, &m);
        if (m >= 0 && m <= 31) MISTA[m] = 0;
      } else {
        ++q;
      }
    }
  }
}

// Index token and preferred indexes of group k (1-5); area: its EntryArea.
bool indexToken(int p, int e, int k, unsigned char* area) {
  // The index limit's digits, wherever they stand among the letters.
  plat::DigitRun limit(INT32_MAX);
  int op = 0;
  bool x = false;
  int q = p + 1;
  while (q < e && at(q) != '[') {
    int c = asciiUpper(at(q));
    if (isdigin(c)) {
      limit.add(static_cast<char>(c));
    } else if (c >= 'A' && c <= 'Z') {
      // X after another letter only modifies it; X standing first is taken as the letter itself. A
      // later letter replaces the earlier one and drops its X.
      if (c == 'X' && op) {
        x = true;
      } else {
        op = c;
        x = false;
      }
    }
    ++q;
  }
  int32_t n = 0;
  const int limitRead = limit.result(&n);
  if (limitRead == plat::kNumberRefused) {
    // A limit past what a number holds makes the entry faulty.
    MENbl = 1;
    return false;
  }
  const bool digits = limitRead == plat::kNumberRead;
  if (wskmen != 1) {
    // Group 1 is the database itself and uses slot 0; groups 2 to 5 use the slot of their own
    // number. With no digits the limit is 64.
    llind[k == 1 ? 0 : k] = digits ? n : 64;
    if (k == 1 && op) {
      const char* f = std::strchr(TABnoper, op);
      int v = 0;
      // The place in TABnoper gives -1 for H down to -7 for M. With X another 100 is taken off, so
      // KX gives -104.
      if (f && *f) v = -static_cast<int>(f - TABnoper) - 1;
      if ((op == 'E' && wskop1 != 'w') || (op == 'I' && wskop1 == 'w')) v = -8;
      if (op == 'W' && (wskop1 == 'w' || wskop1 == 'c') && !(wskop3 & 1)) v = -9;
      if (v) NRoper = x ? v - 100 : v;
    }
  }
  if (q < e && at(q) == '[') {
    int count = 0;
    ++q;
    while (q < e && at(q) != ']') {
      if (isdigin(at(q))) {
        int32_t pos;
        q = readNum(q, &pos);
        int code = 0;
        const char* f = std::strchr("DPQWX", asciiUpper(at(q)));
        if (at(q) && f && *f) {
          code = static_cast<int>(f - "DPQWX") + 1;
          ++q;
        }
        if (pos < 64) {
          // 38 positions fill 281 to 318, just short of the codes that begin at 321. A longer list
          // refuses the entry.
          if (count >= 38) return false;
          // The list [3D,7] is stored as count 2 at 280, the positions 3 and 7 from 281 and the
          // codes 1 and 0 from 321. Positions from 64 up are passed over.
          area[281 + count] = static_cast<unsigned char>(pos);
          area[321 + count] = static_cast<unsigned char>(code);
          ++count;
        }
      } else {
        ++q;
      }
    }
    area[280] = static_cast<unsigned char>(count);
  }
  return true;
}

// The message that refused a database's name in the list (NAZbazKod), 0
// none: the entry is then not applied, and only that message is shown.
int g_nameRefused = 0;

// Path token: up to three paths into a group's area; returns the end.  The
// database's path is written in the list's code page (its letter, as the
// labels are): its name is put in the form every program gives it.
int pathToken(int p, unsigned char* area) {
  // The paths stand 100 bytes apart in the area. A blank and a star join the next path to the
  // group; any other blank ends it. A path is cut at 58 characters, but its text is read to the
  // end so that p stays in step.
  for (int which = 0; which < 3; ++which) {
    if (at(p) == '+') ++p;
    int k = 0;
    while (p < Tlen && T[p] != ' ' && T[p] != '\n') {
      if (k < 58) area[which * 100 + k++] = T[p];
      ++p;
    }
    area[which * 100 + k] = 0;
    if (which == 0 && g_nameRefused == 0)
      g_nameRefused = NAZbazKod(reinterpret_cast<char*>(area), 100, wsklitO);
    if (which < 2 && at(p) == ' ' && at(p + 1) == '*') {
      p += 2;
      continue;
    }
    break;
  }
  return p;
}

}  // namespace

// Reads the chosen entry from left to right: label, block, access token, block, then up to five
// groups of block, mask token, index token and paths. The groups' paths go to BUFOR, one
// kNameGroup apart, and the label to BUFOR + 5000. Returns 0, -1 for a faulty entry, -2 when a
// name was refused and its message already shown. Options read before a fault stay in force.
int MENUb9() {
  readList();
  std::memset(BUFOR, 0, 10000);
  MENbl = 0;
  g_nameRefused = 0;
  if (NRba < 0 || NRba >= entryCount) return -1;
  if (wskmen != 1) {
    // The tables that options append to start anew with each application
    // of an entry, so that an entry applied twice (F1, then Enter) does not
    // fill them twice.
    PODpp0 = 0;
    TabKhw0 = 0;
    YPisoN1 = 0;
    MenNaz.count = 0;
  }
  // The entry's place in the list, as the list's reading wrote it.
  const char* place = reinterpret_cast<const char*>(entryRec(NRba) + 34);
  int32_t p = 0;
  if (plat::number_field(std::string_view(place, strnlen(place, 30)), 0, INT32_MAX, &p) != plat::kNumberRead) return -1;
  if (p >= Tlen) return -1;
  char label[17], password[17];
  int after;
  if (!splitLabel(p, label, password, &after)) return -1;
  if (at(after) != ' ') return -1;
  char* lab = reinterpret_cast<char*>(BUFOR) + 5000;
  std::memcpy(lab, label, 17);
  recodeLabel(lab);
  p = after + 1;
  int r = MENUb9c(p);
  // r is the end of a block or, without one, the blank before p. Either way exactly one blank must
  // stand here.
  if (at(r) != ' ') return -1;
  p = r + 1;
  int e = tokenEnd(p);
  if (e == p || at(e) != ' ') return -1;
  if (wskmen != 1) MENUb9b(p, e);
  p = e + 1;
  r = MENUb9c(p);
  if (at(r) != ' ') return -1;
  p = r + 1;
  for (int k = 1; k <= kNameGroups; ++k) {
    unsigned char* area = BUFOR + (k - 1) * kNameGroup;
    r = MENUb9c(p);
    // MENUb9c returns p - 1 when there is no block, so this is true only after a real one.
    if (r >= p) {
      if (at(r) == '\n' || at(r) == 0) break;  // a last block, no path
      if (at(r) != ' ') return -1;
      p = r + 1;
    }
    if (isdigin(at(p))) {
      e = tokenEnd(p);
      if (at(e) != ' ') return -1;
      // The mask token means something for the database itself only; in the other groups it is
      // stepped over.
      if (k == 1 && wskmen != 1) maskToken(p, e);
      p = e + 1;
    }
    if (at(p) == '(') {
      e = tokenEnd(p);
      if (at(e) != ' ') return -1;
      if (!indexToken(p, e, k, area)) return -1;
      p = e + 1;
    }
    if (at(p) == '\n' || at(p) == 0) {
      if (k == 1) return -1;  // the database itself needs a path
      break;
    }
    p = pathToken(p, area);
    if (at(p) != ' ') break;
    ++p;
    if (k == 5) {
      // After the fifth group one more block may follow, with nothing behind it.
      MENUb9c(p);
      break;
    }
  }
  if (g_nameRefused != 0) {
    // The name is read in the list's code page: the line above says which.
    EKRpri1(2300, (MZ("bazospis czytany w kodzie ") + std::string(MENUkodNaz(wsklitO))).c_str());
    BLAN(g_nameRefused);
    CLREKRi(23);
    return -2;
  }
  // The second argument's block comes last, so its options override those of the list.
  if (wskmen != 1 && argvD) {
    const char* b = std::strchr(argvD, '{');
    if (b) MENUb9d(b, 1);
  }
  // MENbl gathers the refusals of all the option parsers, which go on reading after a bad value;
  // it is judged once, here.
  return MENbl ? -1 : 0;
}

// ---- The grid and the choice -------------------------------------------------------
namespace {

// Screen places are written as row * 100 + column. Four labels stand in a row, 20 columns apart,
// from row 9: entry 5 is at 1020.
int cellPos(int k) { return (9 + k / 4) * 100 + (k % 4) * 20; }

void drawLabel(int k) {
  const char* label = reinterpret_cast<const char*>(entryRec(k));
  int len = static_cast<int>(std::strlen(label));
  int pos = cellPos(k);
  // With the header letter * the label is centred in its 16 columns: one of 6 characters moves 5
  // to the right.
  if (wskcen & 1) pos += (16 - len) / 2;
  int cell = (pos / 100) * 80 + pos % 100;
  for (int i = 0; i < len; ++i) EKRdisCi(cell + i, static_cast<unsigned char>(label[i]), EnoriZ);
}

// Screen-text lines that follow the header.
void screenTexts() {
  // Only the $ lines directly after the header are shown; MENUb3 skips those that stand between
  // entries.
  int p = lineEnd(0) + 1;
  while (p < Tlen && T[p] == '$') {
    int e = lineEnd(p);
    int q = p + 1;
    // Row 24 unless a number in brackets says otherwise; one sign after it may choose the
    // attribute. $(5)!TEXT is shown in row 5 with EinsiZ.
    int row = 24;
    if (at(q) == '(') {
      ++q;
      plat::DigitRun run(99);  // one or two digits
      while (run.digits() < 2 && isdigin(at(q))) run.add(static_cast<char>(at(q++)));
      int32_t n = 0;
      run.result(&n);
      if (at(q) == ')') ++q;
      row = n > 24 ? 24 : n;
    }
    int attr = EnoriZ;
    if (at(q) == '!' || at(q) == '>') attr = EinsiZ, ++q;
    else if (at(q) == '<') attr = EreviZ, ++q;
    else if (at(q) == '[') attr = EmrniZ, ++q;
    int len = e - q;
    if (len > 80) len = 80;
    int col = (78 - len) / 2;
    if (col < 0) col = 0;
    for (int i = 0; i < len && col + i < 80; ++i) {
      int cell = row * 80 + col + i;
      // Cell 1999 is the last one of the 25 by 80 screen and is left unwritten.
      if (cell < 1999) EKRdisCi(cell, recoded(T[q + i]), attr);
    }
    p = e + 1;
  }
}

}  // namespace

void MENUb7() {
  if (wskmen != 1) screenTexts();
  EKRpri1(700, MZ("Wybierz bazę i #F"));
  if (wskmen == 0) {
    if (!Has[0]) EKRpri1(732, "(F10 - koniec)");
    if (!(wskcen & 2)) EKRpri1(2000, MZ("F1 - informacje o podświetlonej bazie (jeśli użytkownik przygotował)"));
  }
  for (int k = 0; k < entryCount; ++k) drawLabel(k);
}

namespace {

// Reads a secret typed without echo up to Enter and compares it with the
// expected text over their whole lengths, so that neither the number of
// keys read nor the time taken tells how long the secret is.
bool secretMatches(const char* expected) {
  char typed[64];
  int n = 0;
  bool bad = false;
  for (;;) {
    int k = getzn("*", "*", 0);
    if (k == kKeyEnter) break;
    if (k == kKeyEsc) {
      bad = true;
      break;
    }
    if (k <= 0) {
      bad = true;  // function keys count as wrong characters
      continue;
    }
    // Keys beyond the buffer are still read up to Enter, but make the answer wrong.
    if (n < static_cast<int>(sizeof typed) - 1) {
      typed[n++] = static_cast<char>(k);
    } else {
      bad = true;
    }
  }
  typed[n] = 0;
  int len = static_cast<int>(std::strlen(expected));
  // Starts with the difference of the lengths, so a word that is only the beginning of the other
  // does not match. The loop then adds the differences of all bytes without stopping at the first.
  unsigned diff = static_cast<unsigned>(len ^ n);
  int m = len > n ? len : n;
  for (int i = 0; i < m; ++i) {
    unsigned char a = i < len ? static_cast<unsigned char>(expected[i]) : 0;
    unsigned char b = i < n ? static_cast<unsigned char>(typed[i]) : 0;
    diff |= static_cast<unsigned>(a ^ b);
  }
  std::memset(typed, 0, sizeof typed);
  return diff == 0 && !bad;
}

// Leaving with F10: true when the choice ends.
bool MENUb8c() {
  // No word is asked for when an option has lifted it, when wskmen is 1, or when the header gives
  // none.
  if (CZYsysH || wskmen == 1 || !Has[0]) {
    NRba = -1;
    return true;
  }
  unsigned char save[4000];
  EKRscaTb(save);
  const char* word = Has;
  // A # at the start is not part of the word: it asks for a visible prompt. Without it the program
  // waits for the word with nothing on the screen to tell so.
  if (Has[0] == '#') {
    Ramka(7, 30, 9, 49);
    EKRpri1(834, MZ("PODAJ  HASŁO"));
    ++word;
  }
  bool ok = secretMatches(word);
  EKRdisTb(save);
  if (ok) NRba = -1;
  return ok;
}

// Help of the highlighted entry's database.
void entryHelp() {
  // The entry has to be applied to learn its database's path, which is then at the start of BUFOR.
  // Enter applies it again later, and MENUb9 empties the appended tables for that reason.
  if (MENUb9() != 0) return;
  if (HLPotw(reinterpret_cast<const char*>(BUFOR), 1) != 0) return;
  HLPszu("qel", 1);
  HLPzam();
}

}  // namespace

// The choice; NRba the entry chosen, -1 after F10.
void MENUb8() {
  if (NRba < 0 || NRba >= entryCount) NRba = 0;
  for (;;) {
    MENUb8a(NRba, 1);
    int k = getzn("*", "*", 2);
    MENUb8a(NRba, 0);
    int n = NRba;
    switch (k) {
      case kKeyEnter:
        // -1 is the good answer here: no password, or the right one. NRba then still names the
        // entry.
        if (MENUb8b() == -1) return;
        break;
      case kKeyF1:
      case kKeyShiftF1:
        if (wskmen != 1) entryHelp();
        break;
      case kKeyF10:
        if (MENUb8c()) return;
        break;
      default: n = MENUb8k(k, NRba, entryCount, [](int e) -> const unsigned char* { return entryRec(e); }); break;
    }
    NRba = n;
  }
}

void MENUb8a(int k, int on) {
  int pos = cellPos(k);
  DISPonof(pos / 100, pos % 100, on ? 16 : -16);
}

// Gives the new position in a grid of four columns. count must be above 0, because the position is
// wrapped by a remainder; MENUb3 refuses an empty list. Left and Right go round the ends, Up and
// Down stay where they would leave the grid.
int MENUb8k(int key, int at, int count, const unsigned char* (*label)(int)) {
  switch (key) {
    case kKeyTab:
    case kKeyRight: return (at + 1) % count;
    case kKeyShiftTab:
    case kKeyCtrlTab:
    case kKeyLeft: return (at + count - 1) % count;
    case kKeyDown: return at + 4 < count ? at + 4 : at;
    case kKeyUp: return at - 4 >= 0 ? at - 4 : at;
    case kKeyHome:
    case kKeyPgUp: return 0;
    case kKeyEnd:
    case kKeyPgDn: return count - 1;
    default: break;
  }
  if (!((key >= 'A' && key <= 'Z') || isdigin(key))) return at;
  // The search begins after the current entry and comes to that entry last, so pressing the same
  // letter again walks through the labels beginning with it. With no match the next entry is
  // taken.
  for (int s = 1; s <= count; ++s) {
    const int k = (at + s) % count;
    if (asciiUpper(label(k)[0]) == key) return k;
  }
  return (at + 1) % count;
}

// Returns -1 when the entry may be opened and 0 when the choice goes on.
int MENUb8b() {
  if (NRba < 0 || NRba >= entryCount) return 0;
  const char* password = reinterpret_cast<const char*>(entryRec(NRba) + 17);
  if (!password[0]) return -1;
  EKRpri1(2200, MZ("podaj hasło"));
  bool ok = secretMatches(password);
  CLREKRi(22);
  return ok ? -1 : 0;
}

int MENUb2() {
  int n = MENUb3();
  if (n < 0) return -1;
  KURSOR(0);
  MENUb5();
  // Labels are recoded as single bytes, so a list saved in UTF-8 is stopped before that, with a
  // message naming the code page expected.
  if (MENUutf8(T, Tlen)) {
    BLADa(MENUutf8Tekst().c_str(), 0);
    return -1;
  }
  for (int k = 0; k < entryCount; ++k) recodeLabel(reinterpret_cast<char*>(entryRec(k)));
  if (!baz0) MENUb7();
  for (;;) {
    if (!baz0) {
      MENUb8();
      if (NRba == -1) return -1;
    } else {
      // One-database mode: the first entry is taken without a menu, and the end of the loop
      // returns instead of asking again.
      NRba = 0;
    }
    if (const int applied = MENUb9(); applied != 0) {
      // For -2 MENUb9 has already shown its own message.
      if (applied == -1) BLAN(470);
    } else {
      char path1[101];
      std::memcpy(path1, BUFOR, 100);
      path1[100] = 0;
      // With no other database to go to (one-database mode without an
      // access word) a database that cannot be opened ends the run.
      const bool alone = baz0 && !Has[0];
      // A refused name's message, of a run that ends at it, waits for
      // nobody.
      const int unattended = BLAbezEsc;
      if (BLAotwKonczy(alone)) BLAbezEsc = 1;
      int r = USTnazB(wskmen);
      BLAbezEsc = unattended;
      if (r == -2) {
        // The name the entry gives, above the message that refuses it.
        BLAotwNie(alone, [&] {
          CLREKRi(23);
          EKRpri1(2300, (MZ("baza: ") + NAZkrot(path1, 6)).c_str());
        });
        CLREKRi(23);
      }
      // The result has one bit per file of the database, and 7 means that all three are there. A
      // result of 5 lacks the bit 2, so the message below names the file at kNameInd.
      if (r == 7) {
        // With wskmen 1 only the names were wanted; the help file and the database title stay as
        // they are.
        if (wskmen == 1) return 0;
        HLPotw(path1, 1);
        const char* lab = reinterpret_cast<const char*>(BUFOR) + 5000;
        int k = 0;
        // In Mazovia, as the program texts it is shown among: the memory
        // code page is the database's once it is open.
        for (; k < 16 && lab[k]; ++k)
          NAZzew[k] = lab[k] == '^' ? ' ' : static_cast<char>(toMazovia(static_cast<unsigned char>(lab[k])));
        NAZzew[k] = 0;
        return 0;
      }
      if (r >= 0) {
        // The first of the three files that is missing, named as the
        // entry's path built it.
        const int missing = (r & 1) == 0 ? kNameBaz : (r & 2) == 0 ? kNameInd : kNameOrg;
        const std::string t = MZ("nie ma zbioru ") + NAZkrot(reinterpret_cast<const char*>(BUFOR) + missing, 14);
        BLAotwNie(alone, [&] {
          EKRpri1(2300, t.c_str());
          BLAN(295);
        });
        CLREKRi(23);
      }
    }
    if (baz0) return -1;
  }
}

int MENU0b01() {
  // Windows 1250 is the starting point for each list; a letter in the header may change it.
  wsklitO = 3;
  if (MENUb1() != 0) return -1;
  int r = MENUb2();
  if (FDwe >= 0) plat::close_settled(FDwe);
  FDwe = -1;
  return r;
}

int MENU0b() {
  MENUn();
  wskmen = 0;
  return MENU0b01();
}

// ---- Title screen, name prompt, open mode, main menu -----------------------------------
int MENUn() {
  CLREKR();
  WERSJA();
  MENUpro();
  return 0;
}

int MENU0a1() {
  for (;;) {
    CLREKRi(6);
    EKRpri1(600, "#Kbazy (#C:");
    int r = CZYTnazB(6, 38);
    if (r == -1) return -1;
    // -3 runs TestKod, which may change the screen, so the title is drawn again before the next
    // question.
    if (r == -3) {
      TestKod(0);
      MENUn();
      continue;
    }
    if (r == -2) continue;  // the backslash message was shown
    if (r == 7) return 0;
    BLAN(295);
  }
}

int MENU0a2() {
  EKRpriN1(1000, MZ("Jeśli otworzyć bazę do modyfikacji - naciśnij \"T\""), 47);
  EKRpriN1(1100, MZ("Jeśli otworzyć bazę do szukania z możliwością modyfikacji - naciśnij \"C\""), 70);
  EKRpriN1(1200, MZ("Jeśli otworzyć bazę tylko do szukania - naciśnij dowolny inny klucz (np. \"N\")"), 75);
  EKRpriN2(1300, MZ("Jeśli chcesz pomocy - naciśnij F1 (lub Shift + F1)"), 30, 31);
  int k;
  for (;;) {
    GOTOXY2(0x1000 + 1370);
    k = getzn("*", "*", 2);
    if (k == kKeyF1 || k == kKeyShiftF1) {
      HLPszu("otw", scanOf(k));
      continue;
    }
    // Other function keys are ignored; a character, whichever it is, counts as an answer.
    if (k <= 0) continue;
    pric1(1370, k);
    break;
  }
  // Reading only is set first, and C and T then widen it. C changes wskop1 alone, so wskop2 stays
  // 'r'; T sets both to 'w' and asks about the journal.
  wskop1 = wskop2 = 'r';
  wskop3 = 0;
  wskop4 = 0;
  if (k == 'C') {
    wskop1 = 'c';
    return 0;
  }
  if (k != 'T') return 0;
  wskop1 = wskop2 = 'w';
  EKRpri1(1500, MZ("Czy prowadzić kronikę? naciśnij \"T\" jeśli tak, \"N\" jeśli nie"));
  GOTOXY2(0x1000 + 1570);
  int a = getznA("TN", 2);
  pric1(1570, a);
  wskop4 = a == 'T' ? 1 : 0;
  KURSOR(0);
  return 0;
}

int MENU0a(int ask_mode) {
  MENUn();
  if (MENU0a1() != 0) return -1;
  if (ask_mode) {
    HLPotw(NAZbaz, 1);
    MENU0a2();
  }
  return 0;
}

int MENU1() {
  MENUn();
  if (NAZzew[0]) {
    // After the program's title, which takes row 1 up to column 50.
    StrzV(1 * 80 + 54, 2 * 256 + 5);
    EKRpri1(163, NAZzew);
  }
  Ramka(8, 14, 22, 60);
  EKRpri1(716, MZ("wybierz operację, którą chcesz wykonywać"));
  // A bit that is set leaves its line out; MENUb9cO and the P access token set these bits.
  const int m = wskmen0;
  if (!(m & 0x001)) {
    EKRpriN1(1016, "HELP operatora#zF1", 0);
    // HLPwsk exchanges the two help keys: "Shift +" is put before the F1 of one line or of the
    // other.
    if (HLPwsk == 1) EKRpri1(1048, "Shift +");
  }
  if (!(m & 0x002)) {
    EKRpriN1(1116, MZ("HELP użytkownika (jeśli jest)#kF1"), 5);
    if (HLPwsk == 0) EKRpri1(1148, "Shift +");
  }
  if (!(m & 0x080)) EKRpriN1(1216, MZ("PRZEGLĄDANIE indeksów#sF7"), 15);
  if (!(m & 0x040)) EKRpriN1(1316, "SZUKANIE wg kryterium#sF6", 12);
  if (!(m & 0x020)) EKRpriN1(1416, "SZUKANIE wg numeru#vF5", 12);
  if (!(m & 0x100)) EKRpriN1(1516, MZ("OBSŁUGA listy #O   F8"), 14);
  if (!(m & 0x008)) EKRpriN1(1616, MZ("MASKOWANIE (prezentacja dokumentów)#eF3"), 0);
  if (!(m & 0x010)) {
    if (wskop1 == 'w') EKRpriN1(1716, "IMPORT danych#z#aF4", 0);
    else EKRpriN1(1716, "EKSPORT danych#zF4", 0);
  }
  // With access 'c' the entering item depends on the prohibition in wskop3, not on the menu bit.
  bool entering = (wskop1 == 'w' && !(m & 0x004)) || (wskop1 == 'c' && !(wskop3 & 0x01));
  if (entering) EKRpriN1(1816, "WPROWADZANIE danych do bazy#mF2", 0);
  if (!(m & 0x200)) EKRpriN1(1916, "ROZSZERZENIE menu#wF9", 0);
  EKRpriN1(2016, "KONIEC PRACY", 3);
  if (!(MENwskI1 & kMenI1NoF10)) EKRpri1(2056, "F10");
  return 0;
}

// ---- Bars -----------------------------------------------------------------------------
int MENUsep(const char* title, int with_help, int with_end) {
  CLREKRj(20, 25);
  EKRpri1(2000, "============================#x===========================");
  if (title) EKRpri2(2031, title);
  if (with_help) EKRpriNR(2200, "F1", " HELP ", 1);
  if (with_end) EKRpriNR(2270, "F10", MZ(" KOŃCZ"), 1);
  return 0;
}

// With one mask or none there is nothing to change to. A negative cell leaves that key out, which
// MENU3 uses when the key has another meaning.
int MENU2x(int cell_minus, int cell_plus) {
  if (limas <= 1) return 0;
  if (cell_minus >= 0) EKRpriNR(cell_minus, "F2", " MAS-", 1);
  if (cell_plus >= 0) EKRpriNR(cell_plus, "F3", " MAS+", 1);
  return 0;
}

int MENU2y(int cell_prev, int cell_next) {
  EKRpriNR(cell_prev, "F4", " POPRZ.", 1);
  EKRpriNR(cell_next, "F5", " NAST.", 1);
  return 0;
}

int MENU2a() {
  MENUsep(wprmod ? "   MODYFIKACJA    " : "   WPROWADZANIE   ", 1, 1);
  // The keys are the editor's own, from its key map.
  auto key = [](EditCommand c) { return editKeyOf(c).name; };
  EKRpriNR(2211, key(EditCommand::IndexCopy), " IND. ", 1);
  EKRpriNR(2218, key(EditCommand::PreviousField), " POPRZ.", 1);
  EKRpriNR(2227, key(EditCommand::NextField), " NAST.", 1);
  EKRpriNR(2235, key(EditCommand::Paste), " KOPIUJ ", 1);
  EKRpriNR(2245, key(EditCommand::Save), wprmod ? " WYKONAJ " : MZ(" WPROWADŹ"), 1);
  if (wprtst) EKRpri1(2256, "*");
  EKRpriNR(2257, key(EditCommand::Abandon), " REZYGN.", 1);
  return 0;
}

int MENU2b(int kind) {
  if (kind == 0) {
    MENUsep(" USTAW KRYTERIUM  ", 1, 1);
    if (NRszu >= 1 && NRszu <= 32) {
      EKRpriNR(2212, "F2", " PYT-", 1);
      EKRpriNR(2222, "F3", " PYT+", 1);
    }
  } else if (kind == 1) {
    MENUsep("    MASKOWANIE    ", 1, 1);
    MENU2x(2212, 2222);
  }
  MENU2y(2232, 2244);
  EKRpriNR(2256, "F9", " REZYGNUJ ", 1);
  return 0;
}

int MENU2c() {
  MENUsep(" INDEKS ===> KRYT ", 1, 1);
  EKRpriNR(2230, "Enter", " KOPIUJ ", 1);
  return 0;
}

int MENU3() {
  MENUsep("   WYSZUKIWANIE   ", 1, 1);
  bool ro = wskop2 == 'r';
  bool c = wskop1 == 'c';
  // With access 'w' everything is allowed whatever wskop3 holds; with 'c' its bits 0x01, 0x02 and
  // 0x04 forbid entering, modifying and deleting one by one.
  bool wpr = !ro && (!c || !(wskop3 & 0x01));
  bool mod = !ro && (!c || !(wskop3 & 0x02));
  bool skr = !ro && (!c || !(wskop3 & 0x04));
  if (wpr) EKRpriNR(2210, " F2", " WPR ", 1);
  if (mod) EKRpriNR(2219, " F3", " MOD ", 1);
  // F2 and F3 serve two purposes. Where entering or modifying is not offered, the same key is
  // shown as a change of mask.
  MENU2x(wpr ? -1 : 2211, mod ? -1 : 2220);
  MENU2y(2229, 2240);
  EKRpriNR(2249, " F6", " ZNACZ ", 1);
  if (skr) EKRpriNR(2260, " F7", " SKR ", 1);
  return 0;
}

int MENU3x(int kind) {
  MENUsep(kind == 1 ? MZ(" DOKUMENT NADRZ.  ") : MZ(" DOKUMENT PODRZ.  "), 1, 1);
  if (wskop2 != 'r' && (wskop1 == 'w' || !(wskop3 & 0x02))) EKRpriNR(2217, " F3", " MOD ", 1);
  // Only kind 2 gets the keys for the previous and next document.
  if (kind == 2) MENU2y(2229, 2240);
  EKRpriNR(2250, " F6", " ZNACZ ", 1);
  return 0;
}

int MENU3liV() {
  MENUsep(MZ(" OGLĄDANIE  LISTY "), 1, 1);
  EKRpriNR(2210, " F2", " MAS-", 1);
  EKRpriNR(2219, " F3", " MAS+", 1);
  return 0;
}

int MENU3po() {
  MENUsep(MZ("   Z PODRZĘDNYMI  "), 1, 1);
  return 0;
}

namespace {
const char* const TABkopCO[5] = {" DOK. ", " POLE ", " PODP.", " WART.", " TEKST"};
// A value of wskdop2 outside the table shows the first label instead of reading past it.
const char* copyLabel() { return TABkopCO[(wskdop2 >= 0 && wskdop2 < 5) ? wskdop2 : 0]; }
}  // namespace

// Redraws only the parts that change with the copy settings, so it can be called without drawing
// the whole bar again.
int MENU6a() {
  EKRpri1(2249, wskdop1 == 0 ? "*" : " ");
  EKRpri1(2259, wskdop5 == 0 ? " " : wskdop5 == 1 ? "*" : "#");
  EKRpri2(2263, copyLabel());
  return 0;
}

int MENU6() {
  MENUsep(" PRZEGL. INDEKSU  ", 1, 1);
  if (OPIindI.count > 1) {
    EKRpriNR(2210, "F2", "IND-", 1);
    EKRpriNR(2217, "F3", "IND+", 1);
  }
  if (ogrind) {
    EKRpriNR(2238, "F6", "SZUK.", 1);
    EKRpriNR(2246, "F7", " LICZ ", 1);
    if (OPRBsynT() != -1) EKRpriNR(2256, "?", "relacje KHW", 1);
    if (!(MENwskI2 & kMenI2NoWarunki)) EKRpri1(2300, MZ("WARUNKI: F5 - dodaj, F4 - usuń, F9 - kasuj, F8 - podgląd"));
    USTlic(0, 0);
  } else {
    int slot = 0;
    if (nrind >= 0 && nrind < OPIindI.count) slot = OPIindI.slot[nrind];
    // wskdop4 has six places, so a slot outside 0-5 falls back to the database itself.
    if (slot < 0 || slot > 5) slot = 0;
    // Copying is offered when wskzgo of the slot is below 2 or when the K= option gave an element
    // for that slot.
    if (wskzgo[slot] < 2 || wskdop4[slot] > 0) {
      EKRpriNR(2226, "Enter", " KOPIUJ ", 1);
      EKRpri1(2142, "Shift+F7");
      EKRpri2(2242, " PYTAJ  ");
      EKRpri1(2152, "Shift+F8");
      EKRpri2(2252, MZ(" WYBÓR  "));
      EKRpri1(2261, "F8");
      MENU6a();
    }
  }
  if (MENwskI & kMenITypingPrompt) {
    CLREKRi(24);
    EKRpri1(2400, "_");
    EKRpri1(2425, MZ("<--- wpisz początek szukanego hasła i Enter"));
  }
  return 0;
}

int MENU6b() {
  MENUsep(" PRZEGL. INDEKSU  ", 1, 1);
  EKRpriNR(2230, "Enter ", " SYNONIM ", 1);
  return 0;
}

int MENU6d() {
  MENUsep(" SZUKANIE  TEKSTU ", 0, 1);
  EKRpri1(2100, "Szukany tekst:");
  EKRpri1(2115, MENszt);
  return 0;
}

int MENU6e() {
  MENUsep(MZ(" KOPIOWANIE  DOK. "), 1, 1);
  EKRpri1(2258, "F8");
  EKRpri2(2260, copyLabel());
  return 0;
}

int MENU6f() {
  MENUsep(MZ("INDEKS  DUPLIKATÓW"), 1, 1);
  EKRpriNR(2212, "F6", " SZUKAJ ", 1);
  EKRpriNR(2227, "INS", " ZAZNACZ WSZYSTKIE ", 1);
  EKRpriNR(2254, "#", " EKSPORTUJ ", 1);
  return 0;
}

int MENU7(int eksport) {
  MENUsep(eksport ? "  EKSPORT DANYCH  " : "  IMPORT  DANYCH  ", 0, 1);
  return 0;
}

int MENU8x(int kind) {
  static const char* const titles[4] = {"#eSZUKANIE#e", "#eLICZENIE#e", "#cZAZNACZANIE#d", "#dSTATYSTYKA#d"};
  // A kind outside 0-3 gives a bar without a title.
  MENUsep(kind >= 0 && kind < 4 ? titles[kind] : nullptr, 0, 1);
  return 0;
}

int MENU8b(int with_keys) {
  MENUsep("#dSORTOWANIE#d", 0, 1);
  if (with_keys) {
    // The keys that change the sort key are shown only when NRsorZ is not 0.
    if (NRsorZ) {
      EKRpriNR(2200, " F2", " KLU-", 1);
      EKRpriNR(2213, " F3", " KLU+", 1);
    }
    EKRpriNR(2226, " \"Enter\" ", "akceptacja", 1);
    EKRpriNR(2250, " \"Esc\" ", "zmiana", 1);
  }
  return 0;
}
