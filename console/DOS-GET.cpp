// The key reader, key scripts and the keyboard polls of long operations.
#include "console/DOS-GET.h"

#include <cerrno>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/keyfile.h"
#include "platform/stop.h"
#include "retrieval/WEWY1.h"
#include "storage/BLADY.h"
#include "storage/ascii.h"

int CZYeof = 0;
std::FILE* FDskr = nullptr;
int KlaSkr = 0;
unsigned char SKRtt[100];

namespace {

constexpr int kNoScript = 256;

// One key from the keyboard as the console gives it: the byte, or the
// extended code in *ext (the byte is then 0).  Only 0 is a prefix: the
// console tells keys and letters apart itself, so a byte such as 224 (an
// upper-case O with acute in IBM Latin 2) is a letter whatever follows it.
int raw_key(int* ext) {
  int c = plat::getch();
  *ext = -1;
  if (c == 0) {
    *ext = plat::getch();
    return 0;
  }
  return c;
}

bool is_f10(int c, int ext) { return c == 0 && ext == scanOf(kKeyF10); }

// A typed character in the memory code page.
int from_keyboard(int c) {
  if (wsklitK != wsklitM) c = WGtab(c, 2 * wsklitK + 3, 2 * wsklitM + 3, 4);
  return c;
}

}  // namespace

bool SKRotw(const char* name) {
  if (FDskr) std::fclose(FDskr);
  FDskr = plat::fopen_input(name, static_cast<int64_t>(plat::kKeyFileMax));
  if (FDskr == nullptr && (plat::not_plain(errno) || errno == EFBIG)) BLAwejN(0, name);
  return FDskr != nullptr;
}

void SKRwyb() {
  unsigned char save[4000];
  EKRscaTb(save);
  int x = ekranX, y = ekranY, mode = wskkur;
  CLREKRj(20, 25);
  KlaSkr = 0;
  ROZdom[0] = 0;
  if (CZYTnaz1(20, 12, 0) != -1) SKRotw(ROBtmp);
  EKRdisTb(save);
  KURSOR(mode);
  GOTOXY2((y - 1) * 100 + x - 1);
}

namespace {

// The key of a key-script name (upper-cased, at most four characters), or
// 0 for an unknown name.
int script_key(const char* n) {
  struct Prefix {
    const char* name;
    int base;
  };
  static const Prefix kF[] = {{"FS", scanOf(kKeyShiftF1)},
                              {"FC", scanOf(kKeyCtrlF1)},
                              {"FA", scanOf(kKeyAltF1)},
                              {"F", scanOf(kKeyF1)}};
  for (const Prefix& f : kF) {
    size_t len = std::strlen(f.name);
    if (std::strncmp(n, f.name, len) == 0 && n[len] >= '0' && n[len] <= '9') {
      int d = n[len] == '0' ? 10 : n[len] - '0';
      return -(f.base + d - 1);
    }
  }
  struct Named {
    const char* name;
    int key;
  };
  static const Named kNames[] = {
      {"SPAC", ' '},
      {"ENTE", kKeyEnter},
      {";", ';'},
      {"\\", '\\'},
      {"HOMC", kKeyCtrlHome},
      {"HOM", kKeyHome},
      {"ENDC", kKeyCtrlEnd},
      {"END", kKeyEnd},
      {"PGUC", kKeyCtrlPgUp},
      {"PGU", kKeyPgUp},
      {"PGDC", kKeyCtrlPgDn},
      {"PGD", kKeyPgDn},
      {"STGC", kKeyCtrlUp},
      {"STG", kKeyUp},
      {"STDC", kKeyCtrlDown},
      {"STD", kKeyDown},
      {"STLC", kKeyCtrlLeft},
      {"STL", kKeyLeft},
      {"STPC", kKeyCtrlRight},
      {"STP", kKeyRight},
      {"TBL", kKeyTab},
      {"TAB", kKeyShiftTab},
      {"INS", kKeyIns},
      {"DEL", kKeyDel},
      {"COF", kKeyBackspace},
      {"ESCA", kKeyReadError},
      {"ESC", kKeyEsc},
  };
  for (const Named& e : kNames)
    if (std::strcmp(n, e.name) == 0) return e.key;
  return 0;
}

void close_script() {
  if (FDskr) std::fclose(FDskr);
  FDskr = nullptr;
}

}  // namespace

int ctrlAsAlt(int k) {
  switch (k) {
    case 11: return kKeyAltK;  // Ctrl+K
    case 7: return kKeyAltG;   // Ctrl+G
    case 22: return kKeyAltV;  // Ctrl+V
    case 25: return kKeyAltY;  // Ctrl+Y
    case 21: return kKeyAltU;  // Ctrl+U
    default: return 0;
  }
}

int remapSpecial(int k, const unsigned char* specials) {
  if (specials[0] == 0 || k >= 0) return k;
  for (const unsigned char* q = specials + 1; q[0] && q[1]; q += 2)
    if (k == -q[0]) return -q[1];
  return k;
}

bool keyboardNext() { return !(MACsta & 2) && FDskr == nullptr; }

int getzn(const char* allowed, const char* specials, int flags) {
  if (ekranK == 0) plat::gotoxy(80, 25);
  const unsigned char* sp = reinterpret_cast<const unsigned char*>(specials ? specials : "");
  for (;;) {
    int k = -1;
    bool played = false;
    if (MACsta & 2) {
      k = getznM();
      played = k != -1;
      if (played && (MENwskI & kMenIReplayPauses) && BTIMsek(10) == -1) WaitChar();
    }
    if (!played) {
      // No macro key (none running, a pause, or macros barred): the key
      // script, else the keyboard.
      k = getskr();
      if (k == kNoScript) k = getzn2();
    }
    if (k == -1) continue;
    if (k == 13) k = 10;
    const int last = MACkod();
    // Pauses of a macro that end on their own key.
    if ((MACsta & 1) && ((last == 251 && k == kKeyEnter) || (last == 249 && k == 96))) {
      MACsta |= 2;
      continue;
    }
    if (const int alt = ctrlAsAlt(k)) return alt;
    k = remapSpecial(k, sp);
    if (k == -150 || k == 18) {
      if (MACsta == 0) MACwyg();
      continue;
    }
    if (k == kKeyAltM) {
      if (MACsta == 0) MACwyb();
      continue;
    }
    if (k == kKeyAltW) {
      SKRwyb();
      continue;
    }
    if (k == kKeyAltI) k = 186;  // the key-cut mark
    if (k >= 0) {
      if (flags & 2) k = TOUP(k);
      if (getzn4(allowed, k) != 0) continue;
    } else if (sp[0] != '*') {
      continue;
    }
    if ((MACsta & 1) && (k == kKeyEnter || last == 252)) MACsta |= 2;
    if (k >= 1 && (flags & 1)) pric0(k);
    return k;
  }
}

int getzn2() {
  // The prefix of an extended key is 0 alone (see raw_key).
  int c = plat::getch();
  if (c == 0) {
    int b = plat::getch();
    if (b < 0) return kKeyReadError;
    const int row = (wsklitM >= 0 && wsklitM <= 3) ? 2 * wsklitM + 3 : 1;
    for (int j = 0; j < 9; ++j)
      if (b == TK[11][j]) return TK[row][j];
    return -b;
  }
  if (c >= 1 && c <= 6) {
    int r = getzn3(c);
    return r == 0 ? -1 : r;
  }
  return from_keyboard(c);
}

int getzn3(int control) {
  int base;
  switch (control) {
    case 6: base = scanOf(kKeyF1); break;       // Ctrl+F: F-key
    case 2: base = scanOf(kKeyShiftF1); break;  // Ctrl+B: Shift+F-key
    case 4: base = scanOf(kKeyCtrlF1); break;   // Ctrl+D: Ctrl+F-key
    case 1: base = scanOf(kKeyAltF1); break;    // Ctrl+A: Alt+F-key
    default: return 0;
  }
  int ext;
  int c = raw_key(&ext);
  if (c < '0' || c > '9') return 0;
  int d = c == '0' ? 10 : c - '0';
  return -(base + d - 1);
}

int getznA(const char* allowed, int flags) {
  for (;;) {
    const int k = getzn(allowed, "", flags);
    if (k >= 0) return k;
  }
}

int getzn4(const char* allowed, int c) {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(allowed ? allowed : "");
  if (a[0] == '*') return 0;
  if (a[0] == '.' || a[0] == ':') {
    if (c == ' ' || c == 10 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
      return 0;
    if (c >= 128 && WGtab(c, 2 * wsklitM + 3, 0, 2) != 0) return 0;
    if (a[0] == ':' && c == 8) return 0;
  }
  for (const unsigned char* q = a; *q; ++q)
    if (*q == c) return 0;
  return -1;
}

int getskr() {
  // A key read: a stop asked is taken here, as at the keyboard, however
  // many keys the script still holds.  While the program ends for a stop
  // its questions are answered as the closed keyboard answers them, not
  // from the script.
  plat::take_stop();
  if (!FDskr || plat::stopping()) return kNoScript;
  if ((MENwskI & kMenIReplayPauses) && BTIMsek(10) == -1) WaitChar();
  for (;;) {
    if (KlaSkr == 1) {
      // Keys typed by the user, delivered and stored, up to Enter.
      for (;;) {
        int ext;
        int c = raw_key(&ext);
        if (c == 0) continue;
        if (c == 13 || c == 10) {
          KlaSkr = 0;
          break;
        }
        c = from_keyboard(c);
        if (SKRtt[0] < 98) {
          SKRtt[1 + SKRtt[0]] = static_cast<unsigned char>(c);
          ++SKRtt[0];
        }
        SKRtt[1 + SKRtt[0]] = 0;
        return c;
      }
    } else if (KlaSkr == 2) {
      int c = SKRtt[0] < 99 ? SKRtt[1 + SKRtt[0]] : 0;
      if (c != 0) {
        ++SKRtt[0];
        return c;
      }
      SKRtt[0] = 0;
      KlaSkr = 0;
    }
    // The script itself.
    bool comment = false;
    int nlen = -1;  // -1: not in a name
    char name[5] = {0, 0, 0, 0, 0};
    for (;;) {
      int c = std::fgetc(FDskr);
      bool eof = c == EOF;
      if (c == '\r') c = '\n';
      if (nlen >= 0) {
        if (!eof && c != ' ' && c != '\n') {
          if (nlen < 4) name[nlen++] = static_cast<char>(asciiUpper(c));
          continue;
        }
        // A blank, a line end or the end of the file ends the name.
        name[nlen] = 0;
        nlen = -1;
        if (std::strcmp(name, "*") == 0) {
          KlaSkr = 1;
          SKRtt[0] = 0;
          SKRtt[1] = 0;
          break;
        }
        if (std::strcmp(name, "#") == 0) {
          KlaSkr = 2;
          SKRtt[0] = 0;
          break;
        }
        if (int k = script_key(name)) return k;
        if (c == '\n') comment = false;
        if (!eof) continue;
      }
      if (eof) {
        close_script();
        return kNoScript;
      }
      if (c == '\n') {
        comment = false;
        continue;
      }
      if (comment || c == ' ') continue;
      if (c == ';') {
        comment = true;
        continue;
      }
      if (c == '\\') {
        nlen = 0;
        continue;
      }
      return c;
    }
  }
}

int DajCyfre() {
  int k = getzn("*", "*", 0);
  return isdigin(k) ? k - '0' : -1;
}

int WaitChar() {
  int ext;
  int c = raw_key(&ext);
  return is_f10(c, ext) ? -1 : 0;
}

int CZYTznKN() {
  for (;;) {
    int k = getzn("*", "*", 0);
    if (k >= 0 || k == kKeyF10) return k;
  }
}

int CZYfun(int code) {
  const int key = -code;
  return (key <= kKeyF1 && key >= kKeyF10) || (key <= kKeyShiftF1 && key >= kKeyAltF10) ||
         (key <= kKeyF11 && key >= kKeyAltF12);
}

int EntEsc1() {
  for (;;) {
    int k = getzn("*", "*", 0);
    switch (k) {
      case kKeyEnter: return 13;
      case kKeyEsc: return 27;
      case kKeyF10: return scanOf(kKeyF10);
      case kKeyF2: return scanOf(kKeyF2);
      case kKeyF3: return scanOf(kKeyF3);
      default: break;
    }
  }
}

int KONusu() {
  if (MACsta & 1) MACsta |= 4;
  while (plat::kbhit()) plat::getch();
  return 0;
}

int KONczz() {
  if (plat::kbhit()) {
    CZYeof = 1;
    return -1;
  }
  CZYeof = 0;
  return 0;
}

int KONczy() {
  while (plat::kbhit()) {
    int ext;
    int c = raw_key(&ext);
    if (is_f10(c, ext)) {
      MACsta = 0;
      MAClic = 0;
      CZYeof = 1;
      return -1;
    }
  }
  CZYeof = 0;
  return 0;
}

int CZYkon() {
  int e = CZYeof;
  CZYeof = 0;
  if (e != 2) {
    if (!plat::kbhit()) return 0;
    if (MACsta & 1) MACsta |= 4;
    int ext;
    int c = raw_key(&ext);
    if (!is_f10(c, ext)) return 0;
  }
  CLREKRi(24);
  EKRpri1(2400, MZ("Czy przerwać wykonywanie operacji (t = tak, inny = nie)"));
  BUCZ();
  GOTOXY2(2457);
  int answer = CZYtak();
  CLREKRi(24);
  if (answer != 0) return 0;
  MACsta = 0;
  MAClic = 0;
  BLAN(540);
  CZYeof = 1;
  return -1;
}
