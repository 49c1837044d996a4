// Keyboard macros: the list, the password, the player.
#include "console/MAKRO.h"
#include "console/keys.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/MODBUF.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/description.h"
#include "console/MENU.h"

int MACsta = 0;
int MAClic = 0;
int MAClicD = -1;
char MACtekst[41];
int MACnr = 1;
int MACnrAC = 0;
unsigned char HLPbuf[2104];

namespace {

constexpr int kEntry = 50;     // one macro of the directory
constexpr int kMacroCount = 40;  // entries of the macro directory
constexpr int kTextMax = 2001; // a macro text with its terminating zero
constexpr int kFileMax = 1998; // bytes of a macro file (".mac")
constexpr int kLoadKey = kKeyF3;  // F3 in the list: a macro from a file

const unsigned char* entry(int e) { return HLPbuf + e * kEntry; }

// Entry e of the directory as the description's layout reads it.
MacroEntry entryOf(int e) {
  MacroDirectory d;
  unpackMacroDirectory(HLPbuf, d);
  return d.e[e];
}

bool defined(int e) {
  if (e < 0 || e >= kMacroCount) return false;
  return macroNamed(entryOf(e));
}

int defined_count() {
  int n = 0;
  for (int e = 0; e < kMacroCount; ++e)
    if (defined(e)) ++n;
  return n;
}

// The password of macro entry e and its length (trailing blanks dropped).
int password(int e, const unsigned char** pw) {
  *pw = entry(e) + 45;
  int n = 5;
  while (n > 0 && ((*pw)[n - 1] == ' ' || (*pw)[n - 1] == 0)) --n;
  return n;
}

// Where the bar of list position pos stands.
void bar(int pos, int count, bool on) {
  int row = pos % 20;
  int column = (pos / 20) * 40 + (count <= 20 ? 11 : 0);
  int width = count <= 20 ? 45 : 36;
  DISPonof(row, column, on ? width : -width);
}

void start_replay() {
  MAClic = 0;
  MAClicD = -1;
  MACsta = 3;
}

void end_macro() {
  MACsta = 0;
  MAClic = 0;
}

// F3 in the list: a macro text from a ".mac" file (the entries as the
// structure program saves them, without the end byte) is read and played.
// The list's screen and the directory stay as they were when nothing is
// played.  0 when the replay has started.
int load_macro_file() {
  unsigned char save[4000];
  EKRscaTb(save);
  CLREKRj(20, 25);
  char extension[sizeof ROZdom];
  std::memcpy(extension, ROZdom, sizeof ROZdom);
  std::memcpy(ROZdom, "mac", sizeof ROZdom);
  const int opened = WEWYotw(21, 0);
  std::memcpy(ROZdom, extension, sizeof ROZdom);
  if (opened != 0) {
    EKRdisTb(save);
    return -1;
  }
  // One byte more than a macro file may hold tells a file that is too long.
  unsigned char text[kFileMax + 1];
  const int32_t n = plat::read_input(FDwe, text, sizeof text);
  plat::close_settled(FDwe);
  FDwe = -1;
  // An empty file, a half entry or a file that would be played cut.
  const int taken = n > kFileMax ? -1 : MACplik(text, n);
  if (taken <= 0) {
    BLAN(505);
    EKRdisTb(save);
    return -1;
  }
  std::memcpy(HLPbuf, text, static_cast<size_t>(taken));
  std::memset(HLPbuf + taken, 0, sizeof HLPbuf - static_cast<size_t>(taken));
  EKRdisTb(save);
  start_replay();
  return 0;
}

}  // namespace

int MACkod() {
  if (MAClic >= 2 && MAClic <= static_cast<int>(sizeof HLPbuf) && HLPbuf[MAClic - 2] == 1)
    return HLPbuf[MAClic - 1];
  return 0;
}

int MACwinr(int pos) {
  int n = 0;
  for (int e = 0; e < kMacroCount; ++e) {
    if (!defined(e)) continue;
    if (n == pos) return e + 1;
    ++n;
  }
  return 0;
}

int MACnrwi(int n) {
  int pos = 0;
  for (int e = 0; e < n - 1 && e < kMacroCount; ++e)
    if (defined(e)) ++pos;
  return pos;
}

int MACwypX() {
  int count = defined_count();
  int pos = 0;
  for (int e = 0; e < kMacroCount; ++e) {
    if (!defined(e)) continue;
    int row = pos % 20;
    int column = count <= 20 ? 11 : (pos / 20) * 40;
    int width = count <= 20 ? 45 : 37;
    prinld1(row * 100 + column, 2, e + 1);
    EKRdisT(row * 80 + column + 3, reinterpret_cast<const char*>(entry(e) + 5), width > 40 ? 40 : width);
    ++pos;
  }
  return 0;
}

int MACwybF(int pos, int key, int count) {
  switch (key) {
    case kKeyHome: case kKeyCtrlHome: return 0;
    case kKeyEnd: case kKeyCtrlEnd: return count - 1;
    case kKeyUp: return pos > 0 ? pos - 1 : pos;
    case kKeyDown: return pos < count - 1 ? pos + 1 : pos;
    case kKeyLeft: case kKeyCtrlLeft: return pos >= 20 ? pos - 20 : pos;
    case kKeyRight: case kKeyCtrlRight: return pos + 20 < count ? pos + 20 : pos;
    default: return pos;
  }
}

int MACwybD(int pos, int c, int count) {
  const bool digit_before = pos >= 1000;
  const int p = pos % 1000;
  if (c == 9) return count > 0 ? (p + 1) % count : 0;
  // A macro whose name begins with the character, after the current one.
  const int current = MACwinr(p);
  for (int k = 1; k <= kMacroCount; ++k) {
    int e = (current - 1 + k) % kMacroCount;
    if (defined(e) && TOUP(entry(e)[5]) == TOUP(c)) return MACnrwi(e + 1);
  }
  if (c < '0' || c > '9') return p;
  int d = c - '0';
  if (!digit_before) {
    if (d >= 1 && defined(d - 1)) return MACnrwi(d) + 1000;
    return pos;
  }
  // The digit behind the number of the current macro, else behind its
  // last digit, else alone: the first that names a defined macro.
  const int m = current;
  for (const int64_t before : {static_cast<int64_t>(m), static_cast<int64_t>(m % 10), int64_t{0}}) {
    int64_t n = 0;
    if (plat::number_then_digit(before, static_cast<char>(c), kMacroCount, &n) == plat::kNumberRead && n >= 1 &&
        defined(static_cast<int>(n) - 1))
      return MACnrwi(static_cast<int>(n)) + 1000;
  }
  return pos;
}

int MACwybC() {
  int count = defined_count();
  if (count == 0) return 68;
  if (MACnr < 1 || MACnr > kMacroCount) MACnr = 1;
  int pos = MACnrwi(MACnr);
  if (pos > count - 1) pos = count - 1;
  for (;;) {
    int p = pos % 1000;
    MACnr = MACwinr(p);
    bar(p, count, true);
    int k = getzn("*", "*", 2);
    if (k == kKeyEnter) return 0;
    if (k == kKeyEsc || k == kKeyF10 || k == kKeyCtrlF10) return 68;
    // A macro played from a file: none of the list was chosen.
    if (k == kLoadKey && load_macro_file() == 0) return 68;
    bar(p, count, false);
    pos = k < 0 ? MACwybF(p, k, count) : MACwybD(pos, k, count);
  }
}

int MACwyXX() {
  if (MACnr < 1 || MACnr > kMacroCount) return -1;
  int32_t record = macroTextRecord(entryOf(MACnr - 1));
  if (CZYTopjM(0, &record, HLPbuf) != 0) return -1;
  std::memset(HLPbuf + kTextMax, 0, sizeof HLPbuf - kTextMax);
  start_replay();
  return 0;
}

int MACwyb1() {
  CLREKR();
  KURSOR(0);
  MENUsep(MZ("  MAKROOPERACJE   "), 0, 0);
  EKRpri1(2300, MZ("Wybranie nazwy:"));
  EKRpri1(2316, MZ("strzałki, \"Home\", \"End\", pierwszy znak nazwy lub numer"));
  EKRpri2(2400, "F3");
  EKRpri1(2402, " makro ze zbioru");
  MACwypX();
  if (MACwybC() != 0) return 0;
  const unsigned char* pw;
  int n = password(MACnr - 1, &pw);
  if (n > 0) {
    CLREKRj(20, 25);
    EKRpri1(2100, MZ("Podaj hasło"));
    bool wrong = false;
    for (int i = 0; i < n; ++i) {
      int k = getzn("*", "*", 0);
      if (k != pw[i]) wrong = true;
    }
    if (wrong) {
      MACnr = 0;
      return 0;
    }
  }
  MACwyXX();
  return 0;
}

int MACwyb() {
  if (MACsta & 8) return 0;
  if (CZYTopim(0) != 0) return 0;
  if (defined_count() == 0) return 0;
  // The list has its own copy of the screen: a dialog below may hold the
  // saved screen.
  unsigned char save[4000];
  EKRscaTb(save);
  int x = ekranX, y = ekranY, mode = wskkur;
  MACwyb1();
  EKRdisTb(save);
  KURSOR(mode);
  GOTOXY2((y - 1) * 100 + x - 1);
  return 0;
}

int MACwyg() {
  if (MACsta & 8) return 0;
  if (MACnr < 1 || MACnr > kMacroCount) return 0;
  if (CZYTopim(0) != 0) return 0;
  if (!defined(MACnr - 1)) return 0;
  MACwyXX();
  return 0;
}

int WykMakAC() {
  if (MACnrAC < 1 || MACnrAC > kMacroCount) return 0;
  if (CZYTopim(0) != 0) return 0;
  if (!defined(MACnrAC - 1)) {
    BLAD(MZ("Nie ma makro"));
    return 0;
  }
  int32_t record = macroTextRecord(entryOf(MACnrAC - 1));
  if (CZYTopjM(0, &record, HLPbuf) != 0) return 0;
  std::memset(HLPbuf + kTextMax, 0, sizeof HLPbuf - kTextMax);
  // Find the end; the macro ends with the editor's save key (F8: entering
  // the document), stored as a special key: kind 2 and its scan code.
  const int save = scanOf(editKeyOf(EditCommand::Save).key);
  int i = 0, last_kind = 0, last_code = 0;
  while (i + 1 < kTextMax && HLPbuf[i] != 0) {
    if (HLPbuf[i] == 3) {
      i += 4;
      continue;
    }
    last_kind = HLPbuf[i];
    last_code = HLPbuf[i + 1];
    i += 2;
  }
  if (!(last_kind == 2 && last_code == save) && i + 2 < static_cast<int>(sizeof HLPbuf)) {
    HLPbuf[i] = 2;
    HLPbuf[i + 1] = static_cast<unsigned char>(save);
    HLPbuf[i + 2] = 0;
  }
  start_replay();
  MODBUF(0);
  return 0;
}

int MACgra(bool allCodes) {
  if (MACsta & 8) return -1;
  const bool stop = MACsta & 4;
  MACsta &= ~4;
  const int size = static_cast<int>(sizeof HLPbuf);
  if (MAClicD < 0 && (MAClic < 0 || MAClic >= size || HLPbuf[MAClic] == 0)) {
    end_macro();
    return -1;
  }
  // Keys typed during the replay: F10 gets through, the rest is dropped.
  while (plat::kbhit()) {
    int c = plat::getch();
    int ext = c == 0 ? plat::getch() : -1;
    if (ext == scanOf(kKeyF10)) return kKeyF10;
  }
  if (stop) return kKeyF1;
  for (;;) {
    if (MAClicD >= 0) {
      int c = static_cast<unsigned char>(MACtekst[MAClicD]);
      if (c != 0 && MAClicD < 40) {
        ++MAClicD;
        if (MAClicD >= 40 || MACtekst[MAClicD] == 0) MAClicD = -1;
        return c;
      }
      MAClicD = -1;  // an empty expansion: go on with the next entry
    }
    if (MAClic < 0 || MAClic + 1 >= size || HLPbuf[MAClic] == 0) {
      MACsta = 0;
    MAClic = 0;
      return -1;
    }
    if (HLPbuf[MAClic] == 3 && MAClic + 3 < size) {
      unsigned char* loop = HLPbuf + MAClic;
      if (loop[3] == 0) {
        loop[3] = loop[2];
        MAClic += 4;
      } else {
        --loop[3];
        MAClic -= 2 * loop[1];
        if (MAClic < 0) MAClic = 0;
      }
      if (MAClic + 1 >= size || HLPbuf[MAClic] == 0) {
        MACsta = 0;
    MAClic = 0;
        return -1;
      }
    }
    int kind = HLPbuf[MAClic];
    int code = HLPbuf[MAClic + 1];
    MAClic += 2;
    if (kind == 2 || (!allCodes && kind != 1)) return -code;
    if (kind != 1) {
      // Not an entry of a macro text: the macro ends here.
      MACsta = 0;
    MAClic = 0;
      return -1;
    }
    switch (code) {
      case 250: {
        int n = BDAT(MACtekst, DATjak);
        MACtekst[n] = 0;
        MAClicD = 0;
        continue;
      }
      case 248:
      case 247: {
        int n = BDAT(MACtekst, 8);
        MACtekst[n] = 0;
        MAClicD = code == 247 ? 2 : 0;
        continue;
      }
      case 245:
        if (!allCodes) return code;
        BTIM(MACtekst);
        MACtekst[9] = 0;
        MAClicD = 0;
        continue;
      case 244: {
        if (!allCodes) return code;
        char name[41];
        int n = 0;
        while (MAClic + 1 < size && HLPbuf[MAClic] != 0) {
          int k = HLPbuf[MAClic], c = HLPbuf[MAClic + 1];
          MAClic += 2;
          if (k == 1 && c == 244) break;
          if (n < 40) name[n++] = static_cast<char>(c);
        }
        name[n] = 0;
        const char* value = n > 0 ? std::getenv(name) : nullptr;
        if (value) {
          std::strncpy(MACtekst, value, 40);
          MACtekst[40] = 0;
          MAClicD = 0;
        }
        continue;
      }
      case 249:
      case 251:
      case 252:
      case 253:
        MACsta &= ~2;
        return -1;
      default:
        return code;
    }
  }
}
