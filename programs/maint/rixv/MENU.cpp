// RIXV: the menu launcher (see MENU.h).
#include "programs/maint/rixv/MENU.h"

#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/START.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "platform/checkedfile.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "platform/process.h"
#include "storage/BLADY.h"
#include "storage/VER.h"

namespace {

// Message numbers.
constexpr int kMsgCannotWrite = 355;  // "Nie można otworzyć zbioru wyjściowego"
constexpr int kMsgBadCharacter = 510;  // "Niepoprawny znak"

// Limits of the menu file.
constexpr size_t kFileMax = 149999;
constexpr int kLinesMax = 100;
constexpr size_t kLineWidth = 80;
constexpr size_t kPasswordMax = 12;

// The code pages of the letter table (WGtab): Mazovia, IBM Latin 2, ISO
// 8859-2, Windows 1250.
constexpr int kMazovia = 0;
constexpr int kWindows1250 = 3;

// The state file.
const char* const kStateFile = "menu.tmp";
constexpr int kStateSize = 20;

// The program's state (names of the menu module).
int NrProg = 0;         // the highlighted position in the shown list
int LiNaz = 0;          // shown lines
std::vector<int> NrNaz; // per shown position: the line's number
int NrPozM = 0;         // call identifier 1-9, 0 none
int NrPocz = 0;         // first shown position
int DluKur = 60;        // bar width
int NieAdj = 0;         // column of the texts, 0 centred
int PoczX = 0, PoczY = 0;  // horizontal and vertical shift
int KonX = 20;          // the last menu row is KonX + 3
bool INTRN = false;     // pointer mode (/S)
std::string Has;        // the end password, "" none
std::string NazMenu;    // the menu file's name
bool noHint = false;    // F: no "Wybierz program" line
bool showEnd = false;   // V: "F10 - koniec" bottom right

std::vector<std::string> header;  // header lines ("$...")
std::vector<std::string> lines;   // entry lines, cut to 80

// The digits at s[at], at most width of them (a field of the menu file's
// first line, which runs into the next letter): their value, 0 when none.
int digitValue(const std::string& s, size_t at, int width, bool* any = nullptr) {
  int32_t v = 0;
  const std::string_view field = at < s.size() ? std::string_view(s).substr(at, static_cast<size_t>(width)) : "";
  const bool read = plat::number_digits(field, INT32_MAX, &v) == plat::kNumberRead;
  if (any) *any = read;
  return read ? v : 0;
}

int upper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// ------------------------------------------------------------ the menu file

// A Polish letter of the file's code page as its Mazovia byte.
char toMazovia(unsigned char c, int page) {
  if (page == kMazovia || c < 128) return static_cast<char>(c);
  int m = WGtab(c, 2 * page + 3, 2 * kMazovia + 3, 0);
  if (m == c) m = WGtab(c, 2 * page + 4, 2 * kMazovia + 4, 0);
  return static_cast<char>(m);
}

// The lines of the file: carriage returns end lines, "$%" comments and
// empty lines go.
std::vector<std::string> splitLines(const std::string& data) {
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    const size_t c = cur.find("$%");
    if (c != std::string::npos) cur.resize(c);
    if (!cur.empty()) out.push_back(cur);
    cur.clear();
  };
  for (char ch : data) {
    if (ch == '\n' || ch == '\r') flush();
    else cur.push_back(ch);
  }
  flush();
  return out;
}

// A batch file's menu: its REM lines from their fifth character, up to a
// REM line whose fifth character is "*".
std::vector<std::string> batchMenu(const std::vector<std::string>& all) {
  std::vector<std::string> out;
  for (const std::string& l : all) {
    if (l.size() < 3 || upper(l[0]) != 'R' || upper(l[1]) != 'E' || upper(l[2]) != 'M') continue;
    if (l.size() > 4 && l[4] == '*') break;
    if (l.size() > 4) out.push_back(l.substr(4));
  }
  return out;
}

// The options of line 1 after the password word; the code page letter.
int lineOneOptions(const std::string& opts) {
  int page = kWindows1250;
  auto pageOf = [](int c) {
    switch (c) {
      case 'M': return 0;
      case 'L': return 1;
      case 'I': return 2;
      case 'W': return 3;
      default: return -1;
    }
  };
  for (size_t i = 0; i < opts.size(); ++i) {
    const int c = upper(static_cast<unsigned char>(opts[i]));
    bool any = false;
    switch (c) {
      case 'C': {
        const int v = digitValue(opts, i + 1, 2, &any);
        if (any && v <= 37) NieAdj = v;
        break;
      }
      case 'D': PoczY += digitValue(opts, i + 1, 1); break;
      case 'G': PoczY -= digitValue(opts, i + 1, 1); break;
      case 'K': {
        const bool minus = i + 1 < opts.size() && opts[i + 1] == '-';
        const int v = digitValue(opts, i + 1 + (minus ? 1 : 0), 1, &any);
        const int d = minus ? -v : v;
        if (any && d >= -8 && d <= 4) DluKur = 60 + 4 * d;
        break;
      }
      case 'O': {
        const int v = digitValue(opts, i + 1, 1, &any);
        if (any && v <= 5) KonX = 20 - v;
        break;
      }
      case 'F': noHint = true; break;
      case 'V': showEnd = true; break;
      case 'Z':
        if (i + 1 < opts.size() && pageOf(upper(static_cast<unsigned char>(opts[i + 1]))) >= 0)
          page = pageOf(upper(static_cast<unsigned char>(opts[++i])));
        break;
      default:
        if (pageOf(c) >= 0) page = pageOf(c);
        break;
    }
  }
  return page;
}

void message(int pos, const char* text) {
  EKRpri1(pos, text);
  GETdow(2428);
}

// Reads the menu file: true when it can be shown.
bool CzytZb() {
  std::string name = NazMenu;
  const bool batch = !name.empty() && name[0] == '*';
  if (batch) name.erase(0, 1);
  // Read to its end or to the limit, from a plain file only: a name that
  // is a device or a pipe is refused at once (said naming it), never read
  // without end nor waited for.
  std::string data;
  bool opened = plat::read_file_upto(name, kFileMax, data);
  bool refused = !opened && plat::not_plain(errno);
  if (!opened && !refused && !NAZzKat(name.c_str())) {
    opened = plat::read_file_upto(KATprog() + name, kFileMax, data);
    refused = !opened && plat::not_plain(errno);
  }
  if (refused) {
    BLAN1(1491);
    message(1200, (BLAtek + (": " + name)).c_str());
    return false;
  }
  if (!opened) {
    message(1200, MZ("Nie można otworzyć opcjospisu"));
    return false;
  }
  std::vector<std::string> all = splitLines(data);
  if (batch) all = batchMenu(all);
  if (all.size() < 2 || all[0].size() < 3 || all[0][1] == ' ' || all[0][2] == ' ') {
    message(1200, MZ("Niepoprawny zbiór"));
    return false;
  }
  // Line 1: the password word, then the options.
  const std::string& one = all[0];
  const size_t blank = one.find(' ');
  std::string word = one.substr(0, blank);
  const int page = lineOneOptions(blank == std::string::npos ? "" : one.substr(blank + 1));
  if (word.size() > kPasswordMax) word.resize(kPasswordMax);
  const bool sys = word.size() >= 3 && upper(word[0]) == 'S' && upper(word[1]) == 'Y' && upper(word[2]) == 'S';
  for (std::string& l : all)
    for (char& ch : l) ch = toMazovia(static_cast<unsigned char>(ch), page);
  Has = sys ? "" : all[0].substr(0, word.size());
  size_t i = 1;
  while (i < all.size() && all[i][0] == '$') header.push_back(all[i++]);
  for (; i < all.size() && static_cast<int>(lines.size()) < kLinesMax; ++i)
    lines.push_back(all[i].substr(0, kLineWidth));
  return true;
}

// ------------------------------------------------------------ the display

// The shown text of a line: up to its "|".
std::string shownText(int line) {
  const std::string& l = lines[static_cast<size_t>(line)];
  return l.substr(0, l.find('|'));
}

std::string passwordOf(int line) {
  const std::string& l = lines[static_cast<size_t>(line)];
  const size_t bar = l.find('|');
  return bar == std::string::npos ? std::string() : l.substr(bar + 1);
}

bool hasPassword(int line) { return lines[static_cast<size_t>(line)].find('|') != std::string::npos; }

int firstRow() { return PoczY + 9; }
int lastRow() { return KonX + 3; }
int visibleRows() {
  const int n = lastRow() - firstRow() + 1;
  return n > 0 ? n : 1;
}

void putText(int row, int column, const std::string& text) {
  if (row < 0 || row > 24) return;
  if (column < 0) column = 0;
  const int n = static_cast<int>(text.size()) < 80 - column ? static_cast<int>(text.size()) : 80 - column;
  if (n > 0) EKRdisT(row * 80 + column, text.data(), n);
}

// Header line "$[$][attr][(row)][attr]text".
void WypNag(const std::string& h) {
  size_t i = 1;
  const bool vertical = i < h.size() && h[i] == '$';
  if (vertical) ++i;
  auto attr = [&] {
    if (i < h.size() && std::strchr("><![{", h[i])) ++i;
  };
  attr();
  int number = -1;
  if (i < h.size() && h[i] == '(') {
    bool any = false;
    const int v = digitValue(h, i + 1, 2, &any);
    size_t j = i + 1;
    while (j < h.size() && h[j] >= '0' && h[j] <= '9') ++j;
    if (any && j < h.size() && h[j] == ')') {
      number = v;
      i = j + 1;
    }
  }
  attr();
  const std::string text = h.substr(i);
  if (vertical) {
    const int column = number < 0 ? 0 : (number > 79 ? 79 : number);
    for (size_t k = 0; k < text.size() && k < 79 && 6 + k < 25; ++k)
      putText(6 + static_cast<int>(k), column, text.substr(k, 1));
    return;
  }
  int row = number < 0 ? 23 : number;
  if (row > KonX + 4) row = KonX + 4;
  row += PoczY;
  const int column = (77 - static_cast<int>(text.size())) / 2 + PoczX;
  putText(row, column, text);
}

void WypNaz() {
  CLREKRj(5, 25);
  if (!noHint) {
    EKRpri1(623, MZ("Wybierz program i naciśnij \"Enter\""));
    if (Has.empty()) EKRpri1(735, "(F10 - koniec)");
  }
  if (showEnd) EKRpri1(2467, "F10 - koniec");
  for (const std::string& h : header) WypNag(h);
  const int rows = visibleRows();
  for (int p = NrPocz; p < LiNaz && p < NrPocz + rows; ++p) {
    const int row = p + PoczY - NrPocz + 9;
    const int bar = 38 - DluKur / 2 + PoczX;
    putText(row, bar, std::string(static_cast<size_t>(DluKur), ' '));
    std::string text = shownText(NrNaz[static_cast<size_t>(p)]);
    int column;
    if (NieAdj) column = NieAdj;
    else if (INTRN) column = 13;
    else column = 38 - static_cast<int>(text.size()) / 2;
    if (INTRN && text.size() > 65) {
      text.resize(66);
      text[65] = '?';
    }
    putText(row, column + PoczX, text);
    if (p == NrProg) {
      if (INTRN) putText(row, 4, "=======>");
      else DISPonof(row, bar < 0 ? 0 : bar, DluKur);
    }
  }
  const std::string up = "\x18 \x18 \x18 \x18 \x18 \x18 \x18 \x18 \x18";
  const std::string down = "\x19 \x19 \x19 \x19 \x19 \x19 \x19 \x19 \x19";
  if (NrPocz > 0) putText(PoczY + 8, 30, up);
  if (NrPocz + rows < LiNaz) putText(KonX + 4, 30, down);
}

// Reads as many keys as the password has characters: true when every one
// matches.
bool passwordTyped(const std::string& password) {
  EKRpri1(2200 + 30, MZ("podaj hasło"));
  bool ok = true;
  for (char c : password) {
    const int k = getzn("*", "*", 0);
    if (k != static_cast<unsigned char>(c)) ok = false;
  }
  CLREKRi(22);
  return ok;
}

void showWhere() {
  CLREKRj(5, 25);
  EKRpri1(1000, MZ("Bieżący katalog:  "));
  putText(10, 18, plat::dos_getcwd());
  EKRpri1(1200, "Opcjospis:        ");
  putText(12, 18, NazMenu);
  GETdow(2428);
}

// The next shown position after the highlighted one, cyclically, whose
// text's first non-blank character is c (any case); -1 none.
int lineStarting(int c) {
  for (int step = 1; step <= LiNaz; ++step) {
    const int p = (NrProg + step) % LiNaz;
    const std::string t = shownText(NrNaz[static_cast<size_t>(p)]);
    const size_t nb = t.find_first_not_of(' ');
    if (nb != std::string::npos && TOUP(static_cast<unsigned char>(t[nb])) == TOUP(c)) return p;
  }
  return -1;
}

// The choice: the chosen shown position, or -1 after F10.
int WybNaz() {
  if (NrProg < 0 || NrProg >= LiNaz) NrProg = 0;
  for (;;) {
    const int rows = visibleRows();
    if (NrProg < NrPocz) NrPocz = NrProg;
    if (NrProg >= NrPocz + rows) NrPocz = NrProg - rows + 1;
    WypNaz();
    const int k = getzn("*", "*", 0);
    switch (k) {
      case kKeyTab: case kKeyRight: case kKeyCtrlRight:
        NrProg = (NrProg + 1) % LiNaz;
        break;
      case kKeyShiftTab: case kKeyCtrlTab: case kKeyLeft: case kKeyCtrlLeft:
        NrProg = (NrProg + LiNaz - 1) % LiNaz;
        break;
      case kKeyDown:
        if (NrProg + 1 < LiNaz) ++NrProg;
        break;
      case kKeyUp:
        if (NrProg > 0) --NrProg;
        break;
      case kKeyHome: case kKeyPgUp: case kKeyCtrlHome: case kKeyCtrlPgUp:
        NrProg = 0;
        break;
      case kKeyEnd: case kKeyPgDn: case kKeyCtrlEnd: case kKeyCtrlPgDn:
        NrProg = LiNaz - 1;
        break;
      case '?':
        showWhere();
        break;
      case kKeyEnter: {
        const int line = NrNaz[static_cast<size_t>(NrProg)];
        if (!hasPassword(line) || passwordTyped(passwordOf(line))) return NrProg;
        break;
      }
      case kKeyF10:
        if (Has.empty() || passwordTyped(Has)) return -1;
        break;
      default:
        if (k > 0 && (std::isalnum(k) || k >= 128)) {
          const int p = lineStarting(k);
          if (p >= 0) NrProg = p;
        }
        break;
    }
  }
}

// ------------------------------------------------------------ menu.tmp

// The state: its first 20 characters, '0' where missing or not a digit.
// Only those are read, of a plain file only (menu.tmp on a device, as
// /dev/full, is no state).
std::string readState() {
  std::string s;
  if (!plat::read_file_upto(kStateFile, kStateSize, s)) s.clear();
  s.resize(kStateSize, '0');
  for (char& c : s)
    if (c < '0' || c > '9') c = '0';
  return s;
}

// Writes menu.tmp whole.  One that could not be written is said (BLAwewy:
// the next call would not open on the line chosen last); the choice itself
// stands.
void writeState(const std::string& s) {
  const int h = plat::open(kStateFile, O_WRONLY | O_CREAT | O_TRUNC);
  bool ok;
  if (h < 0) {
    plat::remove(kStateFile);
    const int n = plat::create_with_content(kStateFile, s.data(), kStateSize, 0666, false);
    ok = n >= 0 && plat::close(n) == 0;
  } else {
    ok = plat::write_whole(h, s.data(), kStateSize);
    ok = plat::close(h) == 0 && ok;
  }
  if (!ok) BLAwewy();
}

// ------------------------------------------------------------ /Z

// Replaces the file name's extension by ext.
std::string withExtension(const std::string& name, const char* ext) {
  return name.substr(0, plat::ext_dot(name.c_str(), name.size())) + ext;
}

// The results of writeWhole.
constexpr int kWritten = 0;
constexpr int kNotCreated = -1;  // the file could not be made (errno)
constexpr int kWriteFailed = -2;  // the disk did not take it (errno; noted)

// Writes a file whole, replacing what was there; the name appears only
// with the whole content (none after a failure).
int writeWhole(const std::string& path, const std::string& text) {
  const int before = plat::write_failures();
  plat::remove(path);
  const int h = plat::create_with_content(path, text.data(), static_cast<uint32_t>(text.size()), 0666, false);
  if (h >= 0 && plat::close(h) == 0) return kWritten;
  const int err = errno;
  if (h >= 0) plat::remove(path);
  errno = err;
  // The content is written as the file is made: what the platform noted as
  // a failed write (a full disk, a failed write, link or close) is one,
  // anything else a file that could not be made.
  return plat::write_failures() != before ? kWriteFailed : kNotCreated;
}

// Writes the two files of /Z, both or neither (a batch file that calls the
// one finds no stale other): kWritten, or the failure of the first that
// failed, with its errno.
int writeBoth(const std::string& bat, const std::string& batText, const std::string& sh, const std::string& shText) {
  int r = writeWhole(bat, batText);
  if (r == kWritten) r = writeWhole(sh, shText);
  if (r == kWritten) return r;
  const int err = errno;
  plat::remove(bat);
  plat::remove(sh);
  errno = err;
  return r;
}

bool variableAllowed(const std::string& v) {
  if (v.empty() || (v[0] >= '0' && v[0] <= '9')) return false;
  for (char c : v)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

int valuePrompt(const std::string& arg) {
  std::string fields[3];
  const size_t limits[3] = {199, 19, 12};
  size_t at = 0;
  for (int f = 0; f < 3; ++f) {
    const size_t hash = arg.find('#', at);
    if (hash == std::string::npos) {
      message(1200, "Niepoprawny parametr Z");
      return 1;
    }
    // The prompt is cut to its room; a variable or a file name that does
    // not fit is refused, never cut into the name of another.
    if (f > 0 && hash - at > limits[f]) {
      message(1200, "Niepoprawny parametr Z");
      return 1;
    }
    fields[f] = arg.substr(at, hash - at).substr(0, limits[f]);
    for (char& c : fields[f])
      if (c == '^') c = ' ';
    at = hash + 1;
  }
  // A variable name a shell would not take as one is a wrong parameter.
  if (!variableAllowed(fields[1])) {
    message(1200, "Niepoprawny parametr Z");
    return 1;
  }
  Ramka(6, 20, 11, 59);
  const size_t nl = fields[0].find("\\n");
  putText(7, 22, fields[0].substr(0, nl));
  if (nl != std::string::npos) putText(8, 22, fields[0].substr(nl + 2));
  GOTOXY2(0x1000 + 925);
  char value[40] = {};
  KURSOR(1);
  const int n = scanjw(value, 30);
  KURSOR(0);
  if (n <= 0) return 1;
  const std::string v(value, static_cast<size_t>(n));
  if (!valueAllowed(v)) {
    BLAN(kMsgBadCharacter);
    return 1;
  }
  const std::string bat = withExtension(fields[2], ".bat");
  const std::string sh = withExtension(fields[2], ".sh");
  const int r = writeBoth(bat, "set " + fields[1] + "=" + v, sh, "export " + fields[1] + "='" + v + "'\n");
  if (r == kNotCreated) BLAN(kMsgCannotWrite);
  if (r == kWriteFailed) BLAwewy();
  return r == kWritten ? 0 : 1;
}

// ------------------------------------------------------------ help

void WYPkom() {
  CLREKR();
  EKRpri1(100, MZ("Program zwraca ERRORLEVEL = 0 po naciśnięciu F10 lub ERRORLEVEL = nr wiersza,"));
  EKRpri1(200, MZ("na którym ustawiono podświetlenie, licząc od góry od 1; program kończy działanie"));
  EKRpri1(300, MZ("tylko wtedy, gdy hasło na to zezwala."));
  EKRpri1(500, ":petla");
  EKRpri1(600, "menu.exe menu [opcje]");
  EKRpri1(700, "@if ERRORLEVEL 3 goto xeb");
  EKRpri1(800, "@if ERRORLEVEL 2 goto nux");
  EKRpri1(900, "@if ERRORLEVEL 1 goto qel");
  EKRpri1(1000, "@if ERRORLEVEL 0 goto kon");
  EKRpri1(1100, ":xeb");
  EKRpri1(1200, "xeb");
  EKRpri1(1300, "goto petla");
  EKRpri1(1400, ":nux  ...  :qel  ...");
  EKRpri1(1500, ":kon");
  EKRpri1(545, MZ("zbiór MENU:"));
  EKRpri1(645, "HASLO X1Y2");
  EKRpri1(745, "$<(3)NAGLOWEK");
  EKRpri1(845, "program qel");
  EKRpri1(945, ";program nux|HASLO");
  EKRpri1(1045, "program xeb");
  EKRpri1(1700, MZ("Hasło końcowe (do 12 znaków) kończy bat; wiersz nagłówka zaczyna się od \"$\","));
  EKRpri1(1800, MZ("po nim jeden ze znaków '<', '[', '!', '{' i numer wiersza w nawiasach; można go"));
  EKRpri1(1900, MZ("pominąć lub powtórzyć; średnik ukrywa wiersz, ale wiersz jest liczony."));
  GETdow(2428);
  CLREKR();
  EKRpri1(100, "dozwolone opcje programu");
  EKRpri1(300, MZ("/S   strzałka zamiast podświetlania"));
  EKRpri1(400, MZ("/Gn  menu o n wierszy w górę;   /Dn, /Yn  o n wierszy w dół"));
  EKRpri1(500, MZ("/Ln  menu o n kolumn w lewo;    /Pn, /Xn  o n kolumn w prawo"));
  EKRpri1(600, MZ("/Rn  ustaw długość podświetlenia na n znaków"));
  EKRpri1(700, MZ("/Cn  teksty od kolumny n (0-37; 0 - każdy tekst na środku)"));
  EKRpri1(800, MZ("/On  ostatni wiersz menu: 23 - n (n od 0 do 5)"));
  EKRpri1(900, MZ("/F   nie wyświetlaj tekstu \"Wybierz program i naciśnij Enter\""));
  EKRpri1(1000, MZ("/V   wyświetl tekst \"F10 - koniec\" w prawej dolnej części ekranu"));
  // The /Z form holds "#" as the option writes it: printed without the
  // screen mark-up, where "#Z" and "#z" would be a phrase and blanks.
  EKRpriV(12, 0, MZ("/Zpytanie#ZMIENNA#zbiór#   zamiast menu: zapytaj o wartość (^ to spacja)"));
  EKRpri1(1300, MZ("     i zapisz zbiór.bat z \"set ZMIENNA=wartość\" oraz zbiór.sh z"));
  EKRpri1(1400, MZ("     \"export ZMIENNA='wartość'\"; kod wyjścia 0, a bez wartości 1"));
  EKRpri1(1600, MZ("Opcje wiersza 1 zbioru menu (C, D, G, K, O, F, V) zastępują te z wywołania."));
  GETdow(2428);
  CLREKR();
  EKRpri1(100, MZ("Aby pozostawić podświetlenie w ostatnio wybranym wierszu należy jako drugi"));
  EKRpri1(200, MZ("parametr przy wywołaniu programu \"menu\" podać jednoznaczny numer (1...9),"));
  EKRpri1(300, MZ("identyfikujący to wywołanie; ponadto w głównym bat'cie przed pętlą należy"));
  EKRpri1(400, MZ("wywołać program \"menu\" z parametrem 0 (powoduje to start całego bata od"));
  EKRpri1(500, MZ("pierwszego wiersza). Oto przykład:"));
  EKRpri1(700, "menu.exe menu1 1");
  EKRpri1(800, "menu.exe menu2 3");
  GETdow(2428);
}

void MENUm() {
  CLREKR();
  WERSJA();
  EKRpri2(132, " PROGRAM RIXV ");
  for (int r = 2; r <= 4; ++r) putText(r, 0, std::string(80, '*'));
}

// The option whose argument is free text: the value prompt's /Z.
constexpr const char* kWholeArg = "Z";

// The widest shift of the menu a command line's option gives (rows or
// columns, either way): past every screen already.
constexpr int32_t kShiftMax = 999;

// An option of the command line: letter and number from the third
// character.  A number that is none (a letter after it) or lies past the
// widest shift is refused with 0935 naming the option, and the option
// left out, never taken for a number it is not.
void commandOption(const char* a) {
  const int letter = upper(static_cast<unsigned char>(a[1]));
  int32_t n = 0;
  if (std::strchr("GDYLPXRCO", letter) != nullptr && letter != 0 &&
      plat::number_field(a + 2, -kShiftMax, kShiftMax, &n) == plat::kNumberRefused) {
    BLAN1(935);  // "Niepoprawny numer"
    message(1200, (BLAtek + (": " + std::string(a))).c_str());
    return;
  }
  switch (letter) {
    case 'S': INTRN = true; break;
    case 'G': PoczY -= n; break;
    case 'D': case 'Y': PoczY += n; break;
    case 'L': PoczX -= n; break;
    case 'P': case 'X': PoczX += n; break;
    case 'R': if (n > 0 && n <= 80) DluKur = n; break;
    case 'C': if (n >= 0 && n <= 37) NieAdj = n; break;
    case 'O': if (n >= 0 && n <= 5) KonX = 20 - n; break;
    case 'F': noHint = true; break;
    case 'V': showEnd = true; break;
    default: break;
  }
}

// The run's end: code, the choice; 0 (nothing chosen) turns to 5 when a
// write of the run failed (its state file, said).
int endRun(int code) {
  CLREKR0();
  GOTOXY2(0x3000);
  return BLAwewyKod(code);
}

}  // namespace

bool valueAllowed(const std::string& value) {
  for (unsigned char c : value)
    if (c < 32 || c == 127 || std::strchr("&|<>^%;$\"'\\`", c)) return false;
  return true;
}

int RIXVmain(int argc, char** argv) {
  // A hang-up, a stop signal or the end of a key script ends the run as F10
  // would, at the next key read.
  STOPinst();
  std::signal(SIGINT, SIG_IGN);
  // The program's own file, where its menu file may lie, however it was
  // started.
  static const std::string self = plat::program_path(argv[0]);
  argvP = self.c_str();
  EKRust();
  KURSOR(0);
  NAZprog("MENU");
  // No database: the texts in memory, the menu file's included, are in
  // Mazovia.
  wsklitM = kMazovia;
  std::snprintf(NazwaP, sizeof NazwaP, "8MENU");
  MENUm();
  if (argc < 2 || std::strncmp(argv[1], "/?", 2) == 0 || std::strncmp(argv[1], "-?", 2) == 0) {
    WYPkom();
    return endRun(0);
  }
  if (std::strcmp(argv[1], "0") == 0) {
    if (plat::exists(kStateFile)) writeState(std::string(kStateSize, '0'));
    // A reset that did not reach the disk does not end with 0.
    return endRun(0);
  }
  // /Z: the rest of its argument and the following ones that are not
  // options, joined by blanks; its argument is free text, kept whole with
  // any "/" in it (a date format, a file in a folder).  A menu file named
  // by its absolute path (/zasoby/menu) is no option (STARTopcja).
  for (int i = 1; i < argc; ++i) {
    if ((STARTopcja(argv[i], kWholeArg) || argv[i][0] == '-') && upper(static_cast<unsigned char>(argv[i][1])) == 'Z') {
      std::string arg = argv[i] + 2;
      for (int j = i + 1; j < argc && !STARTopcja(argv[j], kWholeArg) && argv[j][0] != '-'; ++j)
        arg += std::string(" ") + argv[j];
      return endRun(valuePrompt(arg));
    }
  }
  // Without a terminal nothing can be chosen: the run ends with 0, as after
  // F10, never with a line's number a batch file would act on.
  plat::set_no_input_exit_code(0);
  NazMenu = argv[1];
  // The call identifier: a second argument that is a number 1 to 9 as a
  // whole ("15" is none, never identifier 1, whose line it would move).
  int32_t id = 0;
  if (argc > 2 && plat::number_field(argv[2], 1, 9, &id) == plat::kNumberRead) NrPozM = id;
  for (int i = 2; i < argc; ++i)
    if (STARTopcja(argv[i], kWholeArg) || argv[i][0] == '-') commandOption(argv[i]);
  std::string state;
  if (NrPozM != 0) {
    state = readState();
    // Two digits (readState keeps nothing else there).
    plat::number_digits(std::string_view(state).substr(static_cast<size_t>(2 * NrPozM), 2), 99, &NrProg);
  }
  if (!CzytZb()) return endRun(0);
  for (int l = 0; l < static_cast<int>(lines.size()); ++l)
    if (lines[static_cast<size_t>(l)][0] != ';') NrNaz.push_back(l);
  LiNaz = static_cast<int>(NrNaz.size());
  if (LiNaz == 0) return endRun(0);
  const int chosen = WybNaz();
  if (NrPozM != 0) {
    state = readState();
    if (chosen >= 0) {
      char two[3];
      std::snprintf(two, sizeof two, "%02d", chosen % 100);
      state[static_cast<size_t>(2 * NrPozM)] = two[0];
      state[static_cast<size_t>(2 * NrPozM + 1)] = two[1];
    }
    for (int id = NrPozM + 1; id < 10; ++id) state.replace(static_cast<size_t>(2 * id), 2, "00");
    writeState(state);
  }
  return endRun(chosen < 0 ? 0 : NrNaz[static_cast<size_t>(chosen)] + 1);
}
