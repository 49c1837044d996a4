// The console of the print-out program: teletype lines, one-word answers,
// key-reading wrappers, the help file with its message pages, and the
// macro player.
#include "print/qeld/QELDkon.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "storage/BLADY.h"

namespace {

// ---- teletype: the line being written and its column (rows 0-23)
constexpr int kLastRow = 23;
int tRow = 0;
int tCol = 0;

// A new line starts on a clear row: what an earlier screen left there (the
// places a missing help file was looked for) never shows through the
// lines written over it.
void newLine() {
  tCol = 0;
  if (tRow < kLastRow) ++tRow;
  else EKRmovO(0, 80, 0, kLastRow + 1, 1);  // the lines move up one row
  CLREKRi(tRow);
}

void put(int c) {
  if (c == '\n') {
    newLine();
    return;
  }
  if (tCol >= 80) newLine();
  EKRdisCi(tRow * 80 + tCol, c, EnoriZ);
  ++tCol;
}

void putAll(const std::string& s) {
  for (unsigned char c : s) put(c);
  GOTOXY2(tRow * 100 + (tCol < 80 ? tCol : 79));
}

// The message page last read: its key character and its lines.
int g_pageKey = -1;
std::vector<std::string> g_pageLines;

bool loadPage(int keyChar) {
  if (keyChar == g_pageKey) return true;
  int p = 0;
  while (p < HLPnrs && !(HELP.page[p].key[0] == 'b' && HELP.page[p].key[1] == 'l' && HELP.page[p].key[2] == keyChar))
    ++p;
  if (p >= HLPnrs || FDhp < 0) return false;
  char buf[601];
  const int32_t n = plat::pread_input(FDhp, buf, 600, HELP.page[p].offset);
  if (n <= 0) return false;
  buf[n] = 0;
  const char* cr = static_cast<const char*>(std::memchr(buf, '\r', static_cast<size_t>(n)));
  if (cr == nullptr) return false;
  std::string text(cr + 1, static_cast<size_t>(buf + n - (cr + 1)));
  const size_t end = text.find("$H");
  if (end != std::string::npos) text.resize(end);
  g_pageLines.clear();
  std::string line;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!line.empty()) g_pageLines.push_back(line);
      line.clear();
      continue;
    }
    line += c == '\t' ? ' ' : c;
  }
  if (!line.empty()) g_pageLines.push_back(line);
  g_pageKey = keyChar;
  return true;
}

char pageChar(int rank) { return static_cast<char>(rank < 10 ? '0' + rank : 'a' + rank - 10); }

}  // namespace

// ---------------------------------------------------------------- teletype

std::string DMtek(const char* text) {
  const int mode = (pollit || wsklitM == 0) ? 1 : 2;
  std::string s;
  for (const unsigned char* q = reinterpret_cast<const unsigned char*>(text); *q; ++q)
    s += static_cast<char>(KODnala(*q, mode));
  return s;
}

void DMpriT(const char* text) { putAll(DMtek(text)); }

void DMpri(const char* format, ...) {
  const std::string f = DMtek(format);
  va_list ap;
  va_start(ap, format);
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, f.c_str(), ap);
  va_end(ap);
  std::vector<char> out(n > 0 ? static_cast<size_t>(n) + 1 : 1, 0);
  std::vsnprintf(out.data(), out.size(), f.c_str(), again);
  va_end(again);
  putAll(out.data());
}

void DMekrCzysc() {
  CLREKR();
  tRow = tCol = 0;
  GOTOXY2(0);
}

std::string DMslowo(int width) {
  int w = 79 - tCol;
  if (w > width) w = width;
  if (w > 99) w = 99;
  if (w < 1) {
    newLine();
    w = width < 79 ? width : 79;
  }
  GOTOXY2(tRow * 100 + tCol);
  const int mode = wskkur;
  KURSOR(1);
  char text[128] = {};
  // The line editor ends on Enter only: on a closed input the answer is
  // an empty line.
  plat::set_closed_input_key('\r');
  const int n = scanjw(text, w);
  plat::set_closed_input_key(27);
  KURSOR(mode);
  std::string word(text, static_cast<size_t>(n > 0 ? n : 0));
  tCol += static_cast<int>(word.size());
  const size_t blank = word.find(' ');
  if (blank != std::string::npos) word.resize(blank);
  return word;
}

// ---------------------------------------------------------------- wrappers

int CZYTznX0() { return getzn("*", "*", 0); }
int CZYTznX2() { return getzn("*", "*", 2); }
int CZYTznA0() { return getzn("*", "", 0); }
int CZYTznA2() { return getzn("*", "", 2); }
int CZYTttX0(const char* allowed) { return getzn(allowed, "*", 0); }
int CZYTttX2(const char* allowed) { return getzn(allowed, "*", 2); }
int CZYTttA0(const char* allowed) { return getzn(allowed, "", 0); }
int CZYTttA2(const char* allowed) { return getzn(allowed, "", 2); }
int CZYTttA3(const char* allowed) { return getzn(allowed, "", 3); }

// ------------------------------------------------------------------- help

int HLPblaQ(int kind) {
  const char* text = kind == 1   ? MZ("Błąd odczytu zbioru typu \"hlp\"")
                     : kind == 2 ? MZ("Nie można otworzyć helpa systemowego")
                     : kind == 3 ? MZ("Za dużo stron helpa - nie wszystkie będą wczytane")
                                 : MZ("Niepoprawny help systemowy (brak stron z błędami)");
  BLAD(text);
  return -1;
}

int HLPotwB() {
  int run = 0;
  for (int p = 0; p < HLPnrs; ++p) {
    const HelpPageEntry& e = HELP.page[p];
    if (e.key[0] != 'b' || e.key[1] != 'l') continue;
    if (e.key[2] != pageChar(run)) break;
    ++run;
  }
  return run >= 26 ? 0 : -1;
}

int HLPotwQ(const char* program) {
  std::snprintf(HLPnaz, sizeof HLPnaz, ".\\qel.hlp");
  g_pageKey = -1;
  if (HLPotw(program, 0) != 0) return -1;
  if (HLPotwB() != 0) {
    CLREKR();
    return HLPblaQ(4);
  }
  return 0;
}

// The numbered messages of QELD come from the pages "bl0", "bl1", ... of
// its help file, 50 messages a page: a line is the number (4 digits, after
// any blanks) and the text.
int BLAN2(int n) {
  if (n < 0) return -1;
  if (!loadPage(pageChar(n / 50))) return -1;
  for (const std::string& line : g_pageLines) {
    size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos || line[i] < '0' || line[i] > '9') continue;
    const size_t first = i;
    // A number past what a message number holds is no message's.
    int32_t number = 0;
    if (plat::number_digits(std::string_view(line).substr(i), INT32_MAX, &number) != plat::kNumberRead || number != n) continue;
    size_t at = first + 4;
    if (at < line.size() && line[at] == ' ') ++at;
    const std::string text = at < line.size() ? line.substr(at, 80) : std::string();
    std::memcpy(BLAtek, text.data(), text.size());
    BLAtek[text.size()] = 0;
    return 0;
  }
  return -1;
}

// ------------------------------------------------------------ macro player

// QELD's macros know the date codes and the pauses only: 250 today's date
// in the user's form, 248 and 247 the date in form 8 (247 from its third
// character), 249 and 251-253 pause the macro.
int getznM() { return MACgra(false); }
