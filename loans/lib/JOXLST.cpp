#include "loans/lib/JOXLST.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "loans/lib/JOXROZ.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "storage/NAZWY.h"
#include "storage/VER.h"
#include "storage/ascii.h"

namespace loans {

int wsklit1 = 0;
int DRUmar = 0, DRUlpt = 0, DRUdlt = 0, DRUdlw = 0;

int nrmas0[2] = {-1, -1};
uint8_t MISTA[2][32] = {};
int liind[2] = {64, 64};

LoansOptionGroup opcje;

DeferredName MenNazR[kMenNaz3] = {};
int MenNaz3 = 0;

namespace {

constexpr int kEntryRow = 64;
// Grid rows 9 to 23, four entries a row.
constexpr int kMaxEntries = 60;
// A name's place in the entry (100 bytes) less its end.  The database's
// own limit, 45 characters as every program takes a database's name, is
// checked where its files are named (USTnazB), with the message that says
// it; here only what would not fit the place is refused.
constexpr int kNameLen = 99;

// The list file's text (with the room its normalisation adds).
unsigned char robBuf[kListRoom];
unsigned char* rob() { return robBuf; }

// The text being parsed (one entry line or an option text) and its length;
// lineBase is the offset of the line, for the column of a refusal.
const unsigned char* T = nullptr;
int Tlen = 0;
int listLen = 0;
int entryCount = 0;
// Set when the parse stopped at a value that does not fit: its column.
int overflowAt = 0;
unsigned char argText[1100];
unsigned char lineText[4096];

unsigned char at(int p) { return (p >= 0 && p < Tlen) ? T[p] : 0; }
bool endCh(int c) { return c == 0 || c == ' ' || c == '\n'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
unsigned char* entryRec(int k) { return reinterpret_cast<unsigned char*>(PTRB2) + kEntryRow * k; }

void refuse(int p) {
  if (!overflowAt) overflowAt = p + 1;
}

// The text being parsed as an option block of the loans entry.
OptionBlock optionText() { return {T, Tlen, kLoansOptions}; }

int valueEnd(int p) { return optionText().valueEnd(p); }

// A text value into out (room n - 1 characters): refused when longer.
int textValue(int p, char* out, int n) {
  int e = valueEnd(p);
  if (e - p > n - 1) {
    refuse(p + n - 1);
    return e;
  }
  std::memset(out, 0, static_cast<size_t>(n));
  std::memcpy(out, T + p, static_cast<size_t>(e - p));
  return e;
}

// "FFF/s" quoted, with more of the group after it.
bool quotedName(int p) {
  return at(p) == '"' && at(p + 4) == '/' && at(p + 6) == '"' && !endCh(at(p + 7)) && at(p + 1) && at(p + 2) &&
         at(p + 3) && at(p + 5);
}

}  // namespace

// A number (no digits: -1) or, for db 0 or 1, a quoted element name
// resolved after the database's description is read.
int MENUb9cY(int p, int* setting, int db) {
  if ((db == 0 || db == 1) && quotedName(p)) {
    if (MenNaz3 / 12 >= kMenNaz3) {
      refuse(p);
      return p + 7;
    }
    DeferredName& r = MenNazR[MenNaz3 / 12];
    r.name[0] = static_cast<char>(at(p + 1));
    r.name[1] = static_cast<char>(at(p + 2));
    r.name[2] = static_cast<char>(at(p + 3));
    r.name[3] = static_cast<char>(at(p + 5));
    r.db = db;
    r.target = setting;
    MenNaz3 += 12;
    return p + 7;
  }
  if (!isDigit(at(p))) {
    *setting = -1;
    return p;
  }
  int32_t v = 0;
  p = ::MENUb9cY1(optionText(), p, &v);
  *setting = v;
  return p;
}

namespace {

void lettersI(int p, int e) {
  for (; p < e; ++p) {
    int c = asciiUpper(at(p));
    int d = isDigit(at(p + 1)) ? at(p + 1) - '0' : -1;
    switch (c) {
      case 'T': opcje.NIEdru1 |= kOpt1IgnoreShiftF8; break;
      case 'Q': opcje.NIEdru1 |= kOpt1IgnoreShiftF9; break;
      case 'V': opcje.NIEdru1 |= kOpt1IgnoreCodeV; break;
      case 'L': opcje.NIEdru1 |= kOpt1VisitOnRes; break;
      case 'M': opcje.NIEdru1 |= kOpt1NoReminderCount; break;
      case 'K': opcje.NIEdru1 |= kOpt1ConfirmCommented; break;
      case 'U': opcje.NIEdru1 |= kOpt1RemindersRaw; break;
      case 'F': opcje.NIEdru1 |= kOpt1ListNoFormFeed; break;
      case 'G':
        opcje.NIEdru1 |= kOpt1GroupOffered;
        opcje.POTWopu = 0;
        if (d >= 1) opcje.POTWopu = d, ++p;
        break;
      case 'J': opcje.NIEdru1 |= kOpt1RemindersNew; break;
      case 'I': opcje.NIEdru1 |= kOpt1HistOnProlong; break;
      case '#': opcje.NIEdru1 |= kOpt1NoReceiptLent; break;
      case 'X':
        if (asciiUpper(at(p + 1)) == 'Z') opcje.NIEdru1 |= kOpt1MarkAfterReturn, ++p;
        else opcje.NIEdru2 |= kOpt2MarkAfterLend;
        break;
      case 'Z':
        if (asciiUpper(at(p + 1)) == 'X') opcje.NIEdru1 |= kOpt1MarkAfterReturn, ++p;
        else opcje.NIEdru2 |= kOpt2MarkLapsedCard;
        break;
      case 0xA1:  // Ż: Mazovia, ISO and Windows, IBM Latin 2
      case 0xAF:
      case 0xBD:
        opcje.NIEdru1 |= kOpt1MarkAfterReturn;
        break;
      case 'W': opcje.NIEdru2 |= kOpt2NoCardNotice; break;
      case 'S': opcje.NIEdru2 |= kOpt2MaxReminders; break;
      case 'H': opcje.NIEdru2 |= kOpt2LogLoh; break;
      case 'A': opcje.NIEdru2 |= kOpt2LogLetter; break;
      case 'Y': opcje.NIEdru2 |= kOpt2Statement; break;
      case 'C': opcje.NIEdru2 |= kOpt2StatTmpWyn; break;
      case 'E': opcje.NIEdru2 |= kOpt2LogFine; break;
      case 'P': opcje.NIEdru2 |= kOpt2ReserveFree; break;
      case '!': opcje.NIEdru2 |= kOpt2SmallLetters; break;
      case '@': opcje.NIEdru2 |= kOpt2BookToBorrower; break;
      case 'N': opcje.NIEdru2 |= kOpt2NoSeparator; break;
      case 'O': opcje.NIEdru2 |= kOpt2NoOtherDb; break;
      case '-': opcje.NIEdru2 |= kOpt2StripZeros; break;
      case 'D': opcje.DATjox = 1; break;
      case '*': opcje.DATjox = 2; break;
      case 'B':
        NIEczyt = 1;
        if (d >= 1 && d <= 3) NIEczyt = 2 * d + 1, ++p;
        break;
      case 'R': opcje.REWjox[0] = 1; break;
      default: break;
    }
  }
}

void lettersJ(int p, int e) {
  for (; p < e; ++p) {
    int c = asciiUpper(at(p));
    int n = at(p + 1);
    switch (c) {
      case 'A':
        nrmas0[0] = nrmas0[1] = 0;
        MISTA[0][0] = MISTA[1][0] = 0;
        NRoper = 1;
        break;
      case 'G': opcje.NIEdru3 |= kOpt3GroupComment; break;
      case 'D': opcje.NIEdru3 |= kOpt3StatDate; break;
      case 'R': opcje.NIEdru3 |= kOpt3ReceiptMessage; break;
      case 'S': opcje.NIEdru3 |= kOpt3StatusInField; break;
      case 'X': opcje.NIEdru3 |= kOpt3MarkEveryLend; break;
      case 'B': opcje.NIEdru3 |= kOpt3CondSkipMissing; break;
      case 'C': opcje.NIEdru3 |= kOpt3LogTime; break;
      case 'P': opcje.NIEdru3 |= kOpt3HistSkipMissing; break;
      case 'N':
        if (n >= '1' && n <= '3')
          opcje.NIEdru3 |= n == '1' ? kOpt3NoEditMonity : n == '2' ? kOpt3NoEditRewersy : kOpt3NoEditJoxo, ++p;
        else opcje.NIEdru3 |= kOpt3NoEditMonity | kOpt3NoEditRewersy | kOpt3NoEditJoxo;
        break;
      case 'E':
        if (DLBUF1 != 32000) BLAN(730);
        break;
      case 'Q': CZYsysH = 1; break;
      case 'T':
        if (n >= '1' && n <= '9') opcje.REWjox[1] = n - '0', ++p;
        break;
      case 'V': opcje.REWovr = 1; break;
      default: break;
    }
  }
}

// K:n:m, C:n:m or W:n.
int optionP(int p) {
  int c = asciiUpper(at(p));
  if (c == 'W' && at(p + 1) == ':') return MENUb9cY(p + 2, &opcje.PODppsW, -1);
  if ((c != 'K' && c != 'C') || at(p + 1) != ':') return valueEnd(p);
  if (opcje.PODpps >= 20) {
    refuse(p);
    return valueEnd(p);
  }
  int db = c == 'K' ? 0 : 1;
  int* row = opcje.PODppsT[opcje.PODpps++];
  row[0] = db;
  p = MENUb9cY(p + 2, &row[1], db);
  if (at(p) == ':') p = MENUb9cY(p + 1, &row[2], -1);
  return p;
}

// K:d letters or C:d letters, each ':' a new status.
int optionS(int p) {
  int c = asciiUpper(at(p));
  uint8_t* t = c == 'K' ? opcje.StatuK2 : c == 'C' ? opcje.StatuC2 : nullptr;
  int e = valueEnd(p);
  if (!t) return e;
  ++p;
  while (p < e && at(p) == ':') {
    ++p;
    if (!isDigit(at(p))) break;
    int d = at(p++) - '0';
    while (p < e && at(p) != ':') {
      int l = at(p++);
      int v = (l >= 'A' && l <= 'Z') ? 3 : 1;
      int shift = -1;
      switch (asciiUpper(l)) {
        case 'Z': shift = 0; break;
        case 'M': shift = 2; break;
        case 'W': shift = 4; break;
        case 'R': shift = 6; break;
        default: break;
      }
      if (shift >= 0) t[d] = static_cast<uint8_t>((t[d] & ~(3 << shift)) | (v << shift));
    }
  }
  return e;
}

// H, HK, HC: letters, digits or '^', at most 9.
int optionH(int p, char* text, int* len) {
  int e = valueEnd(p);
  if (e - p > 9) {
    refuse(p + 9);
    return e;
  }
  std::memset(text, 0, 10);
  std::memcpy(text, T + p, static_cast<size_t>(e - p));
  *len = e - p;
  return e;
}

// One key of an entry's block: its value starts after the "=".
int setKey(const OptionKey& k) {
  const int k1 = k.key, k2 = k.second;
  const int p = k.eq + 1;
  int e = valueEnd(p);
  switch (k1) {
    case 'B':
      if (k2 == '2') e = textValue(p, opcje.NAZpod, sizeof opcje.NAZpod);
      break;
    case 'C': {
      int db = asciiUpper(at(p)) == 'K' ? 1 : asciiUpper(at(p)) == 'C' ? 2 : 0;
      int sign = at(p + 1) == '+' ? 1 : at(p + 1) == '-' ? -1 : 0;
      if (db && sign) {
        opcje.WARmonC1 = sign * db;
        e = MENUb9cY(p + 2, &opcje.WARmonC2, db - 1);
      }
      break;
    }
    case 'D':
    case 'T':
    case 'F':
      if (k2) break;
      e = textValue(p, opcje.REWbuf, sizeof opcje.REWbuf);
      opcje.DRUpfi[2] = k1 == 'F' ? 1 : 0;
      break;
    case 'G':
      if (k2 == '1') e = MENUb9cY(p, &opcje.PolWar1, 0);
      if (k2 == '2') e = textValue(p, opcje.PolWar2, sizeof opcje.PolWar2);
      break;
    case 'H':
      if (k2 == 0) e = optionH(p, opcje.JOXhasT, &opcje.JOXhasL);
      if (k2 == 'K') e = optionH(p, opcje.JOXhasTx[0], &opcje.JOXhasLx[0]);
      if (k2 == 'C') e = optionH(p, opcje.JOXhasTx[1], &opcje.JOXhasLx[1]);
      break;
    case 'I':
      if (!k2) lettersI(p, e);
      break;
    case 'J':
      if (!k2) lettersJ(p, e);
      break;
    case 'K':
      if (!k2) e = MENUb9cY(p, &opcje.CyfKod, -1);
      break;
    case 'M':
      if (k2 == 'D' || k2 == 'F') {
        e = textValue(p, opcje.OPImon, sizeof opcje.OPImon);
        opcje.JAKmon = k2;
      }
      break;
    case 'O':
      if (k2) break;
      wskmen0 = 1023;
      for (int q = p; q < e; ++q) {
        switch (asciiUpper(at(q))) {
          case 'H': wskmen0 &= ~1; break;
          case 'U': wskmen0 &= ~2; break;
          case 'D': wskmen0 &= ~4; break;
          case 'P': wskmen0 &= ~8; break;
          case 'A': wskmen0 &= ~16; break;
          default: break;
        }
      }
      break;
    case 'P':
      if (!k2) e = optionP(p);
      break;
    case 'R':
      if (!k2) e = MENUb9cY(p, &opcje.REJbr, 1);
      break;
    case 'S':
      if (!k2) e = optionS(p);
      break;
    case 'U': {
      int v = 0;
      if (k2 == 'C' || k2 == 'H' || k2 == 'M' || k2 == 'E') {
        e = MENUb9cY(p, &v, -1);
        if (v < 0) v = 0;
        if (k2 == 'E') opcje.DRUkomS[0] = v;
        else opcje.DRUdlwS[k2 == 'C' ? 0 : k2 == 'H' ? 1 : 2] = v;
      } else if (k2 == 'S') {
        if (at(p) == '0' && (at(p + 1) == ',' || at(p + 1) == '}' || endCh(at(p + 1)))) {
          opcje.NAZmon[0] = 0;
          opcje.DRUmonS = 0;
        } else {
          e = textValue(p, opcje.NAZmon, sizeof opcje.NAZmon);
        }
      }
      break;
    }
    case 'V': {
      int v = 0;
      e = MENUb9cY(p, &v, -1);
      if (v < 0) v = 0;
      v &= 0xFF;
      if (k2 == 0) opcje.CyfK = (v << 8) | v;
      else if (k2 == 'K') opcje.CyfK = (opcje.CyfK & 0xFF) | (v << 8);
      else if (k2 == 'C') opcje.CyfK = (opcje.CyfK & 0xFF00) | v;
      break;
    }
    case 'W':
      if (k2 == 0) e = MENUb9cY(p, &opcje.OGRwsk, -1);
      if (k2 == 'S') e = textValue(p, opcje.NAZskr, sizeof opcje.NAZskr);
      break;
    case 'X':
      if (!k2) e = MENUb9cY(p, &opcje.IdStK, 0);
      break;
    case 'Y':
      if (k2 == 0 && !endCh(at(p)) && at(p) != ',' && at(p) != '}') opcje.NazZaz = at(p);
      if (k2 == '1' && !endCh(at(p)) && at(p) != ',' && at(p) != '}') opcje.NazZaz1 = at(p);
      break;
    case 'Z':
      if (!k2) e = MENUb9cY(p, &opcje.IdSt, 1);
      break;
    default: break;
  }
  return e;
}

}  // namespace

int MENUb9c(int p) { return ::MENUb9c(optionText(), p, setKey); }

void MENUzer() {
  opcje.NAZpod[0] = 0;
  opcje.WARmonC1 = opcje.WARmonC2 = 0;
  opcje.DRUpfi[2] = 0;
  opcje.PolWar1 = -1;
  opcje.PolWar2[0] = 0;
  std::memset(opcje.JOXhasT, 0, sizeof opcje.JOXhasT);
  opcje.JOXhasL = 0;
  std::memset(opcje.JOXhasTx, 0, sizeof opcje.JOXhasTx);
  opcje.JOXhasLx[0] = opcje.JOXhasLx[1] = 0;
  opcje.NIEdru1 = opcje.NIEdru2 = opcje.NIEdru3 = opcje.DATjox = NIEczyt = opcje.POTWopu = 0;
  opcje.REWjox[0] = opcje.REWjox[1] = 0;
  opcje.REWovr = 0;
  opcje.CyfKod = 0;
  opcje.OPImon[0] = 0;
  opcje.JAKmon = 0;
  opcje.PODppsW = 0;
  opcje.REJbr = -1;
  std::memset(opcje.StatuK2, 0, sizeof opcje.StatuK2);
  std::memset(opcje.StatuC2, 0, sizeof opcje.StatuC2);
  opcje.DRUdlwS[0] = opcje.DRUdlwS[1] = opcje.DRUdlwS[2] = -1;
  opcje.DRUkomS[0] = -1;
  opcje.NAZmon[0] = 0;
  opcje.DRUmonS = -1;
  opcje.OGRwsk = 0;
  opcje.NazZaz = opcje.NazZaz1 = 0;
  MenNaz3 = 0;
  liind[0] = liind[1] = 64;
  ::wskop3 &= ~0x40;
  JOXopc.journal = false;
  overflowAt = 0;
}

void MENUzerP() {
  wskmen0 = 0;
  opcje.PODpps = 0;
  opcje.CyfK = 0;
  opcje.IdSt = opcje.IdStK = 0;
  opcje.REWbuf[0] = 0;
  opcje.NAZskr[0] = 0;
  CZYsysH = 0;
  nrmas0[0] = nrmas0[1] = -1;
  std::memset(MISTA, 0, sizeof MISTA);
}

namespace {

// The switches the loans file's operations read, from the letters parsed.
void loansOptions() {
  JOXopc.datjox = opcje.DATjox;
  JOXopc.logLoh = (opcje.NIEdru2 & kOpt2LogLoh) != 0;
  JOXopc.logLetter = (opcje.NIEdru2 & kOpt2LogLetter) != 0;
  JOXopc.visitOnRes = (opcje.NIEdru1 & kOpt1VisitOnRes) != 0;
  JOXopc.histOnMod = (opcje.NIEdru1 & kOpt1HistOnProlong) != 0;
  JOXopc.logTime = (opcje.NIEdru3 & kOpt3LogTime) != 0;
  // Letter C of option I: statistics results into "tmp.wyn" unasked.
  WYNtmp = (opcje.NIEdru2 & kOpt2StatTmpWyn) != 0 ? 1 : 0;
}

}  // namespace

int MENUb9text(const char* text) {
  const unsigned char* keepT = T;
  int keepLen = Tlen;
  size_t n = std::strlen(text);
  if (n > sizeof argText - 2) n = sizeof argText - 2;
  std::memcpy(argText, text, n);
  argText[n] = 0;
  T = argText;
  Tlen = static_cast<int>(n);
  overflowAt = 0;
  MENUb9c(0);
  T = keepT;
  Tlen = keepLen;
  loansOptions();
  return overflowAt ? -2 : 0;
}

namespace {

int tokenEnd(int p) {
  while (!endCh(at(p))) ++p;
  return p;
}

// After a token: exactly one blank, or the line's end (false).
bool separator(int* p) {
  if (at(*p) != ' ') return false;
  ++*p;
  return !endCh(at(*p));
}

// The run of digits at *q read whole (*q behind it): kNumberRead or
// kNumberNone with its value in *n; a run past what a number holds is
// refused as the line's fault, never cut to a bound.
bool listNumber(int* q, int e, int32_t* n) {
  plat::DigitRun run(INT32_MAX);
  const int start = *q;
  while (*q < e && isDigit(at(*q))) run.add(static_cast<char>(at((*q)++)));
  if (run.result(n) != plat::kNumberRefused) return true;
  refuse(start);
  return false;
}

// Mask token: digits, optionally "[n,n,...]"; db's mask and barred masks.
void maskToken(int p, int e, int db) {
  int32_t v = 0;
  int q = p;
  if (!listNumber(&q, e, &v)) return;
  nrmas0[db] = v <= 31 ? v : -1;
  if (at(q) == '[') {
    std::memset(MISTA[db], 1, 32);
    ++q;
    while (q < e && at(q) != ']') {
      int32_t n = 0;
      const bool any = isDigit(at(q));
      if (!listNumber(&q, e, &n)) return;
      if (any && n <= 31) MISTA[db][n] = 0;
      if (at(q) == ',') ++q;
      else if (!isDigit(at(q))) break;
    }
  }
}

// Index token "(" letters and digits, then "[n,...]".
void indexToken(int p, int e, int db) {
  ++p;
  // The limit's digits, wherever they stand among the letters.
  plat::DigitRun limitDigits(INT32_MAX);
  const int tokenStart = p;
  int letter = 0;
  int more = 0;
  while (p < e && at(p) != '[') {
    int c = asciiUpper(at(p));
    if (isDigit(c)) {
      limitDigits.add(static_cast<char>(c));
    } else if (c == 'X' && letter) {
      more = 100;
    } else if (c >= 'A' && c <= 'Z') {
      letter = c;
      more = 0;
    }
    ++p;
  }
  int32_t limit = 0;
  switch (limitDigits.result(&limit)) {
    case plat::kNumberRead: liind[db] = limit; break;
    case plat::kNumberRefused: refuse(tokenStart); return;
    default: break;
  }
  if (db == 0 && NazwaP[0] == '6' && letter) {
    int item = 0;
    switch (letter) {
      case 'A': item = 10; break;
      case 'D': item = 3; break;
      case 'H': item = 1; break;
      case 'P': item = 4; break;
      case 'U': item = 2; break;
      case 'V': item = 7; break;
      default: break;
    }
    if (item) NRoper = -(item + more);
  }
  if (at(p) == '[') {
    unsigned char* area = reinterpret_cast<unsigned char*>(PTRB0) + (db ? kEntryIndexesReaders : kEntryIndexesBooks);
    int count = 0;
    ++p;
    while (p < e && at(p) != ']') {
      int32_t n = 0;
      const bool any = isDigit(at(p));
      int start = p;
      if (!listNumber(&p, e, &n)) return;
      if (any && n < 64) {
        if (count >= kEntryIndexesMax) {
          refuse(start);
          return;
        }
        area[1 + count++] = static_cast<unsigned char>(n);
      }
      if (at(p) == ',') ++p;
      else if (!isDigit(at(p))) break;
    }
    area[0] = static_cast<unsigned char>(count);
  }
}

// One name into place (kNameLen characters at most).
bool nameInto(int p, int e, char* place) {
  if (at(p) == '+') ++p;
  if (e - p > kNameLen) {
    refuse(p + kNameLen);
    return false;
  }
  std::memset(place, 0, 100 > kNameLen + 1 ? kNameLen + 1 : 100);
  std::memcpy(place, T + p, static_cast<size_t>(e - p));
  return true;
}

// A database's name in the entry was refused (its message shown).
bool g_nameRefused = false;

// One database's tokens from p: mask, index, names.  Returns the position
// after its last name, -1 malformed or its name refused (g_nameRefused).
int databaseTokens(int p, int db) {
  int e = tokenEnd(p);
  if (isDigit(at(p))) {
    maskToken(p, e, db);
    if (!separator(&e)) return -1;
    p = e;
    e = tokenEnd(p);
  }
  if (at(p) == '(') {
    indexToken(p, e, db);
    if (!separator(&e)) return -1;
    p = e;
    e = tokenEnd(p);
  }
  char* base = PTRB0 + (db ? 300 : 0);
  if (!nameInto(p, e, base)) return -1;
  // Written in the list's code page, as the labels: the name in the form
  // every program gives a database's name.
  if (const int refused = ::NAZbazKod(base, 100, wsklitO); refused != 0) {
    NAZodmowa(refused);
    g_nameRefused = true;
    return -1;
  }
  for (int k = 1; k <= 2 && at(e) == ' ' && at(e + 1) == '*'; ++k) {
    p = e + 2;
    e = tokenEnd(p);
    if (!nameInto(p, e, base + 100 * k)) return -1;
  }
  return e;
}

// The entry line of entry k copied into lineText and made current.
void entryLine(int k) {
  // The line's place in the list, as the list's reading wrote it; a place
  // that is no number gives an empty line.
  const char* place = reinterpret_cast<const char*>(entryRec(k) + 40);
  int32_t off = 0;
  if (plat::number_field(std::string_view(place, strnlen(place, 24)), 0, INT32_MAX, &off) != plat::kNumberRead) off = listLen;
  const unsigned char* r = rob();
  int n = 0;
  while (off + n < listLen && r[off + n] != '\n' && n < static_cast<int>(sizeof lineText) - 1) {
    lineText[n] = r[off + n];
    ++n;
  }
  lineText[n] = 0;
  T = lineText;
  Tlen = n;
}

}  // namespace

namespace {

// The option block given as the program's second argument ("{WS=noc.skr}"),
// read after the entry's own blocks: 0, or -1 when it overflows.
int secondArgument() {
  if (!argvD || argvD[0] != '{') return 0;
  std::string s = argvD;
  s += '}';
  return MENUb9text(s.c_str()) != 0 ? -1 : 0;
}

}  // namespace

int MENUb9() {
  MENUzer();
  std::memset(PTRB0, 0, 10000);
  entryLine(NRba);
  int p = 0;
  // 1. label|password
  int e = tokenEnd(0);
  {
    int k = 0;
    while (k < e && at(k) != '|' && k < 15) {
      PTRB0[4000 + k] = static_cast<char>(at(k));
      ++k;
    }
  }
  if (!separator(&e)) return -1;
  p = e;
  // 2. optional option group
  if (at(p) == '{') {
    e = tokenEnd(p);
    MENUb9c(p);
    if (!separator(&e)) return -1;
    p = e;
  }
  // 3. access letters
  e = tokenEnd(p);
  for (int q = p; q < e; ++q) {
    int c = asciiUpper(at(q));
    if (c == 'W' || c == 'M' || c == 'U') ::wskop3 |= 0x40;
    if (c == 'Z') JOXopc.journal = true;
  }
  if (!separator(&e)) return -1;
  p = e;
  // 4. optional second group
  if (at(p) == '{') {
    e = tokenEnd(p);
    MENUb9c(p);
    if (!separator(&e)) return -1;
    p = e;
  }
  // 5. books, then readers
  g_nameRefused = false;
  e = databaseTokens(p, 0);
  if (overflowAt) return -2;
  if (g_nameRefused) return -3;
  if (e < 0) return -1;
  if (endCh(at(e)) && at(e) != ' ') {
    if (NazwaP[0] != '6' && std::strcmp(NazwaP + 1, "LAX") == 0) {
      // LAX's books database alone: its options hold too, the option
      // block of the second argument among them.
      if (secondArgument() != 0) return -2;
      loansOptions();
      return overflowAt ? -2 : 0;
    }
    // JOX learns of a missing readers database after the choice (305).
    if (NazwaP[0] == '6') goto second;
    return -1;
  }
  if (!separator(&e)) return -1;
  p = e;
  e = databaseTokens(p, 1);
  if (overflowAt) return -2;
  if (g_nameRefused) return -3;
  if (e < 0) return -1;
second:
  // 6. the second argument
  if (secondArgument() != 0) return -2;
  loansOptions();
  return overflowAt ? -2 : 0;
}

// ---- reading the list, the grid, the choice
namespace {

int lineEnd(const unsigned char* t, int n, int p) {
  while (p < n && t[p] != '\n') ++p;
  return p;
}

int openList() {
  if (!argvM || !argvM[0]) return -1;
  // A plain file only: a pipe or a device named in its place is refused
  // without waiting in the open.
  int fd = plat::open_plain(argvM);
  if (fd < 0 && !NAZzKat(argvM)) fd = plat::open_plain(KATprog() + argvM);
  return fd;
}

// Reads and prepares the list; the number of entries, -1 none.
int readList() {
  int fd = openList();
  if (fd < 0) {
    BLANnaz(420, argvM ? argvM : "");
    return -1;
  }
  unsigned char* r = rob();
  // A read error leaves the text empty.
  MENUczytL(fd, r);
  plat::close_settled(fd);
  listLen = MENUb3n(r);
  entryCount = 0;
  int p = lineEnd(r, listLen, 0) + 1;
  while (p < listLen) {
    int e = lineEnd(r, listLen, p);
    if (r[p] != '$') {
      if (entryCount >= kMaxEntries || (entryCount + 1) * kEntryRow > DLBUF1) {
        BLADa(MZ("Niepoprawny opis bazy; nr.kol.:"), 1);
        return -1;
      }
      unsigned char* rec = entryRec(entryCount);
      std::memset(rec, 0, kEntryRow);
      int q = p;
      int k = 0;
      while (q < e && r[q] != ' ' && r[q] != '|') {
        if (k < 16) rec[k++] = r[q] == '^' ? ' ' : r[q];
        ++q;
      }
      if (r[q] == '|') {
        ++q;
        k = 0;
        while (q < e && r[q] != ' ') {
          if (k < 16) rec[20 + k++] = r[q] == '^' ? ' ' : r[q];
          ++q;
        }
      }
      std::snprintf(reinterpret_cast<char*>(rec + 40), 24, "%d", p);
      ++entryCount;
    }
    p = e + 1;
  }
  if (entryCount == 0) {
    BLAN(345);
    return -1;
  }
  return entryCount;
}

void header() {
  const unsigned char* r = rob();
  int e = lineEnd(r, listLen, 0);
  int p = 0;
  int k = 0;
  while (p < e && r[p] != ' ') {
    if (k < 12) Has[k++] = static_cast<char>(r[p]);
    ++p;
  }
  Has[k] = 0;
  if (k == 3 && asciiUpper(Has[0]) == 'S' && asciiUpper(Has[1]) == 'Y' && asciiUpper(Has[2]) == 'S') Has[0] = 0;
  wskcen = 0;
  for (; p < e; ++p) {
    int c = asciiUpper(r[p]);
    switch (c) {
      case '*': wskcen = 1; break;
      case '1':
        if (baz0 != 2) baz0 = 1;
        break;
      case 'D': {
        int l = asciiUpper(r[p + 1]);
        if (p + 1 >= e) break;
        ++p;
        if (l == 'I') wsklit1 = 1;
        else if (l == 'J') wsklit1 = 2;
        else if (l == 'L' || l == 'Q' || l == 'S' || l == 'W') {
          plat::DigitRun run(999);
          while (run.digits() < 3 && p + 1 < e && isDigit(r[p + 1])) run.add(static_cast<char>(r[++p]));
          int32_t n = 0;
          run.result(&n);
          if (l == 'L') DRUmar = n % 32;
          if (l == 'Q') DRUlpt = n % 8;
          if (l == 'S') DRUdlt = n % 1000;
          if (l == 'W') DRUdlw = n % 1000;
        }
        break;
      }
      case 'I': wsklitO = 2; break;
      case 'L': wsklitO = 1; break;
      case 'M': wsklitO = 0; break;
      case 'W': wsklitO = 3; break;
      case 'X':
      case 'Y': ++p; break;
      default: break;
    }
  }
  if (baz0 == 2) baz0 = 0;
}

int cellPos(int k) {
  const char* label = reinterpret_cast<const char*>(entryRec(k));
  int pos = (9 + k / 4) * 100 + 20 * (k % 4);
  if (wskcen) pos += (16 - static_cast<int>(std::strlen(label))) / 2;
  return pos;
}

// A byte of the list's text (in its code page, wsklitO) in Mazovia, the
// code page the loans programs print from.
int fromList(int c) { return WGtab(c, 2 * wsklitO + 3, 3, 4); }

void screenTexts() {
  const unsigned char* r = rob();
  int p = lineEnd(r, listLen, 0) + 1;
  while (p < listLen && r[p] == '$') {
    int e = lineEnd(r, listLen, p);
    int q = p + 1;
    int row = 24;
    if (r[q] == '(') {
      plat::DigitRun run(99);
      ++q;
      while (run.digits() < 2 && isDigit(r[q])) run.add(static_cast<char>(r[q++]));
      int32_t n = 0;
      run.result(&n);
      if (r[q] == ')') ++q;
      row = n > 24 ? 24 : n;
    }
    int attr = EnoriZ;
    if (r[q] == '<') attr = EreviZ, ++q;
    else if (r[q] == '>') attr = EinsiZ, ++q;
    int len = e - q;
    if (len > 78) len = 78;
    int col = (78 - len) / 2;
    std::string text;
    for (int i = 0; i < len; ++i) text += static_cast<char>(fromList(r[q + i]));
    EKRpri(row, col, text.c_str(), attr);
    p = e + 1;
  }
}

void grid() {
  screenTexts();
  EKRpri1(700, MZ("Wybierz bazę i naciśnij \"Enter\""));
  if (!Has[0]) EKRpri1(732, "(F10 - koniec)");
  EKRpri1(2000, MZ("F1 - informacje o podświetlonej bazie"));
  EKRpri1(2038, MZ("(jeśli użytkownik przygotował)"));
  for (int k = 0; k < entryCount; ++k) EKRpri1(cellPos(k), reinterpret_cast<const char*>(entryRec(k)));
}

void highlight(int k, bool on) {
  int pos = (9 + k / 4) * 100 + 20 * (k % 4);
  int c = pos % 100;
  if (on) DISPon(pos / 100, c, c + 15);
  else DISPoff(pos / 100, c, c + 15);
}

// Reads as many keys as the secret has characters, without echo: true when
// every key equals its character.
bool keysMatch(const char* secret) {
  int n = static_cast<int>(std::strlen(secret));
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    int k = getzn("*", "*", 0);
    if (k != static_cast<unsigned char>(secret[i])) ok = false;
  }
  return ok;
}

void entryHelp() {
  if (MENUb9() != 0) return;
  if (HLPotw(PTRB0, 1) == 0) HLPszu("qel", 1);
}

// Keys of the grid until an entry is taken (0) or F10 ends (-1).
int choose() {
  if (NRba < 0 || NRba >= entryCount) NRba = 0;
  for (;;) {
    highlight(NRba, true);
    int k = getzn("*", "*", 2);
    highlight(NRba, false);
    int n = NRba;
    switch (k) {
      case kKeyEnter:
        if (MENUb8b() == 0) return 0;
        break;
      case kKeyF1:
      case kKeyShiftF1: entryHelp(); break;
      case kKeyF10:
        if (MENUb8c()) return -1;
        break;
      default: n = ::MENUb8k(k, NRba, entryCount, [](int e) -> const unsigned char* { return entryRec(e); }); break;
    }
    NRba = n;
  }
}

}  // namespace

int MENUb8b() {
  const char* password = reinterpret_cast<const char*>(entryRec(NRba) + 20);
  if (!password[0]) return 0;
  EKRpri1(2200, MZ("podaj hasło"));
  bool ok = keysMatch(password);
  CLREKRi(22);
  return ok ? 0 : -1;
}

bool MENUb8c() {
  if (CZYsysH || !Has[0]) return true;
  if (Has[0] == '#') {
    RAMA(28, 8);
    EKRpriS(934, MZ("PODAJ  HASŁO"));
    bool ok = keysMatch(Has + 1);
    EKRdisTi();
    return ok;
  }
  return keysMatch(Has);
}

int MENU0b() {
  wsklitO = 3;
  MENUn();
  if (readList() < 0) return -1;
  KURSOR(0);
  header();
  if (::MENUutf8(rob(), listLen)) {
    BLAD(::MENUutf8Tekst().c_str());
    return -1;
  }
  for (int k = 0; k < entryCount; ++k)
    for (unsigned char* s = entryRec(k); *s; ++s) *s = static_cast<unsigned char>(fromList(*s));
  if (!baz0) grid();
  for (;;) {
    if (baz0) NRba = 0;
    else if (choose() != 0) return -1;
    int r = MENUb9();
    if (r == -1) BLAN(325);
    if (r == -2) BLADa(MZ("Niepoprawny opis bazy; nr.kol.:"), overflowAt);
    if (r == 0) {
      // With no other database to go to (one-database mode without an
      // access word) a database that cannot be opened ends the run; its
      // refused name's message then waits for nobody.
      const bool alone = baz0 && !Has[0];
      const std::string given(PTRB0, strnlen(PTRB0, 99));
      const int unattended = BLAbezEsc;
      if (::BLAotwKonczy(alone)) BLAbezEsc = 1;
      const int files = USTnazB(PTRB0);
      BLAbezEsc = unattended;
      if (files == 7) {
        // The loans file: the document file's name, "jox" for its last
        // three characters.
        std::snprintf(PTRB0 + 2000, 100, "%s", PTRB0);
        size_t l = std::strlen(PTRB0 + 2000);
        if (l >= 3) std::memcpy(PTRB0 + 2000 + l - 3, "jox", 3);
        HLPotw(PTRB0, 1);
        int k = 0;
        for (; k < 16 && PTRB0[4000 + k]; ++k)
          NAZzew[k] = PTRB0[4000 + k] == '^' ? ' ' : static_cast<char>(fromList(static_cast<uint8_t>(PTRB0[4000 + k])));
        NAZzew[k] = 0;
        return 0;
      }
      ::BLAotwNie(alone, [&] {
        CLREKRi(23);
        if (files < 0) {
          // The name the entry gives, above the message that refused it.
          EKRpri1(2300, (MZ("baza: ") + ::NAZkrot(given, 6)).c_str());
          return;
        }
        // The first of the three files that is missing.
        const int missing = (files & 1) == 0 ? 0 : (files & 2) == 0 ? 1 : 2;
        EKRpri1(2300, (MZ("nie ma zbioru ") + ::NAZkrot(PTRB0 + missing * 100, 14)).c_str());
        BLAN(380);
      });
      CLREKRi(23);
    }
    if (baz0) return -1;
  }
}

}  // namespace loans
