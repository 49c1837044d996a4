// NUX's macro editor: the MacroDirectory of the database (40 entries of 50
// bytes in HLPbuf: the decimal record number of the macro's MacroText, its
// name, its password) and the MacroText records themselves.  The list
// offers showing, deleting, adding (typed as keys, copied from this or
// another database, read from a ".mac" file), renaming, renumbering,
// modifying, a password, and saving as a ".mac" or a ".skr" file.
#include "programs/nux/NUXmac.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "programs/nux/NUXstnd.h"
#include "retrieval/NUXF.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NUXF.h"

namespace {

// An entry is laid out as bytes 0-4 for the record number in decimal digits, 5-44 for the name and
// 45-49 for the password. These offsets are written out as plain numbers throughout, so changing
// the layout means changing them all.
constexpr int kEntry = 50;
constexpr int kMacroCount = 40;
constexpr int kTextLimit = 1998;  // no item is added from this length on
constexpr int kEditLimit = 2000;  // insertions while modifying

constexpr int kMsgRead = 330;
constexpr int kMsgBadFile = 505;
constexpr int kMsgBadNumber = 935;
constexpr int kMsgEmpty = 1085;
constexpr int kMsgNoMacro = 1130;
constexpr int kMsgNumberUsed = 1165;
constexpr int kMsgNoMacros = 1225;

// Takes a zero-based index, while macro numbers on the screen run from 1 to 40. Callers holding a
// macro number pass n - 1, and the index is not checked here.
unsigned char* entry(int e) { return HLPbuf + e * kEntry; }

// The name alone decides whether an entry is in use: one byte other than a blank or zero is
// enough. The record number is not looked at, so clearing the name frees the slot.
bool defined(int e) {
  const unsigned char* name = entry(e) + 5;
  for (int i = 0; i < 40; ++i)
    if (name[i] != ' ' && name[i] != 0) return true;
  return false;
}

int countMacros() {
  int n = 0;
  for (int e = 0; e < kMacroCount; ++e)
    if (defined(e)) ++n;
  return n;
}

// Bytes that are not digits are skipped, so a zeroed entry adds nothing to the run. Callers take a
// result of 0 or less as "no MacroText".
int32_t recordOf(int e) {
  plat::DigitRun run(INT32_MAX);
  for (int i = 0; i < 5; ++i)
    if (entry(e)[i] >= '0' && entry(e)[i] <= '9') run.add(static_cast<char>(entry(e)[i]));
  int32_t r = 0;
  run.result(&r);
  return r;
}

// Writes exactly five digits, 37 as "00037". The remainder keeps the number within the field, and
// copying five bytes leaves the terminator behind, which would otherwise land on the first byte of
// the name.
void setRecord(int e, int32_t record) {
  char digits[12];
  std::snprintf(digits, sizeof digits, "%05d", static_cast<int>(record % 100000));
  std::memcpy(entry(e), digits, 5);
}

// The field is zeroed first so that nothing of a longer old name remains. A name of the full 40
// bytes has no terminator, so readers must stop at the field's length.
void setName(int e, const char* name, int n) {
  std::memset(entry(e) + 5, 0, 40);
  std::memcpy(entry(e) + 5, name, static_cast<size_t>(n > 40 ? 40 : n));
}

// Gives the lowest unused index, or -1 when all 40 entries have a name.
int firstFree() {
  for (int e = 0; e < kMacroCount; ++e)
    if (!defined(e)) return e;
  return -1;
}

// The items of a MacroText read into rob, up to its end byte.
void fromRob(Text& text) {
  // An item of kind 3 takes 4 bytes, other kinds take 2. The end is recognised by a zero where a
  // kind byte is due; a zero in a code byte does not end the text. Items are appended, so the
  // caller must pass an empty text.
  for (int i = 0; i + 1 < kMacroTextMax && rob[i] != 0;) {
    const int len = rob[i] == 3 ? 4 : 2;
    if (i + len > kMacroTextMax) break;
    text.insert(text.end(), rob + i, rob + i + len);
    i += len;
  }
}

// The text of macro n (1-40) into `text`: 0, or -1 after message 330.
int readText(int n, Text& text) {
  int32_t record = recordOf(n - 1);
  text.clear();
  if (record <= 0 || CZYTopjM(0, &record, rob) != 0) {
    if (record <= 0) BLAN(kMsgRead);
    return -1;
  }
  fromRob(text);
  return 0;
}

// The text into the work buffer `rob` with its end byte.
void toRob(const Text& text) {
  // The size is not checked here, so rob must have room for the text and two more bytes. The zero
  // after the last item stands where fromRob expects the next kind byte.
  std::memcpy(rob, text.data(), text.size());
  rob[text.size()] = 0;
  rob[text.size() + 1] = 0;
}

// ------------------------------------------------------------ display

// The key names of the display.
std::string keyName(int scan) {
  struct Named {
    int scan;
    const char* name;
  };
  // Literals such as "<\x11" "c>" are split because the letter c is a hexadecimal digit and would
  // otherwise be read as part of the escape.
  static const Named kNamed[] = {
      {71, "<Hom>"},  {79, "<End>"},   {73, "<PgUp>"},  {81, "<PgDn>"},   {82, "<Ins>"},
      {83, "<Del>"},  {119, "<Homc>"}, {117, "<Endc>"}, {132, "<PgUc>"},  {118, "<PgDc>"},
      {15, "<Tab>"},  {72, "<\x18>"},  {80, "<\x19>"},  {75, "<\x11>"},   {77, "<\x10>"},
      {115, "<\x11" "c>"}, {116, "<\x10" "c>"}, {1, "<AltEsc>"}, {20, "<AltT>"}, {22, "<AltU>"},
      {32, "<AltD>"}, {33, "<AltF>"},  {35, "<AltH>"},  {36, "<AltJ>"},   {37, "<AltK>"},
      {50, "<AltM>"}, {53, "<Alt?>"},  {21, "<CtrlY>"}, {47, "<CtrlV>"},
  };
  // The function keys come in runs of ten scan codes: plain, then with the suffixes s, c and a.
  // Code 96 is 96 - 93 = 3 with c, giving "<F3c>".
  auto f = [](int n, const char* suffix) { return "<F" + std::to_string(n) + suffix + ">"; };
  if (scan >= 59 && scan <= 68) return f(scan - 58, "");
  if (scan >= 84 && scan <= 93) return f(scan - 83, "s");
  if (scan >= 94 && scan <= 103) return f(scan - 93, "c");
  if (scan >= 104 && scan <= 113) return f(scan - 103, "a");
  // F11 and F12 alternate here, two codes for each suffix. Code 136 has index 3, so the number is
  // 11 + 1 and the suffix "s": "<F12s>".
  if (scan >= 133 && scan <= 140) {
    static const char* const kSuffix[] = {"", "", "s", "s", "c", "c", "a", "a"};
    return f(11 + (scan - 133) % 2, kSuffix[scan - 133]);
  }
  for (const Named& n : kNamed)
    if (n.scan == scan) return n.name;
  // The literal is split because two question marks followed by ">" form a trigraph in older C++
  // standards.
  return "<?" "?>>";
}

}  // namespace

// Display form of the item starting at `at`, which must be the start of an item. Past the end it
// gives "", and bytes lacking from a cut-off item count as 0. The length of the result also
// decides the line breaks and the cursor's place.
std::string NUXmacItem(const Text& text, size_t at) {
  if (at + 1 >= text.size() + 1 || at >= text.size()) return "";
  const int kind = text[at], code = at + 1 < text.size() ? text[at + 1] : 0;
  if (kind == 3) {
    const int times = (at + 2 < text.size() ? text[at + 2] : 0) + 1;
    char b[16];
    std::snprintf(b, sizeof b, "<-%02d/*%03d>", code % 100, times % 1000);
    return b;
  }
  // Kind 2 carries a scan code. What is left is treated as a character, where the codes 244-253
  // named below are markers rather than letters; they match those in TABmakr2.
  if (kind == 2) return keyName(code);
  switch (code) {
    case 13: case 10: return "<Enter>";
    case 8: return "<Cof>";
    case 9: return "<Tbl>";
    case 27: return "<Esc>";
    case 252: return "<?>";
    case 253: return "<*>";
    case 251: return "<#>";
    case 249: return "<`>";
    case 250: return "<T>";
    case 248: return "<R>";
    case 247: return "<S>";
    case 245: return "<G>";
    case 244: return "<%>";
    default: return std::string(1, static_cast<char>(code));
  }
}

// `at` must lie inside the text, as its kind byte is read. Items differ in length and can be
// followed only forwards, which is why code looking for the previous item walks from the start.
size_t NUXmacNext(const Text& text, size_t at) { return at + (text[at] == 3 ? 4 : 2); }

namespace {

// Past the text's display: "<...>" stands there for the rest.
constexpr int kDisplayFull = 2500;
// Where an item `width` characters wide shown after screen position rrcc
// stands: on the next row when it would pass column 80.
int placeOf(int width, int rrcc) {
  // An item is never split between rows. One of 7 characters after 1476 would reach column 83, so
  // it goes to 1500, while one of 4 just fits. The column may stand at 80 after a full row; the
  // next item then wraps.
  int row = rrcc / 100, col = rrcc % 100;
  if (col + width > 80) {
    ++row;
    col = 0;
  }
  return row * 100 + col;
}
// From row 24, column 69 on (or below the screen) only "<...>" is shown.
bool pastEnd(int pos) { return pos / 100 > 24 || (pos / 100 == 24 && pos % 100 >= 69); }

}  // namespace

// Draws one item and returns the position after it, or kDisplayFull when the item falls into the
// area kept for "<...>". That value is beyond the last row and ends the loop in NUXmacD1.
int NUXmacD2(const Text& text, size_t at, int rrcc) {
  const std::string item = NUXmacItem(text, at);
  const int pos = placeOf(static_cast<int>(item.size()), rrcc);
  if (pastEnd(pos)) {
    if (pos / 100 <= 24) EKRpri0(pos, "<...>", 5);
    return kDisplayFull;
  }
  EKRpri0(pos, item.c_str(), static_cast<int>(item.size()));
  return pos + static_cast<int>(item.size());
}

// The rows from the starting one to the bottom are cleared first, since the new text may be
// shorter than the one shown before.
int NUXmacD1(const Text& text, int rrcc) {
  for (int r = rrcc / 100; r < 25; ++r) CLREKRi(r);
  int pos = rrcc;
  for (size_t at = 0; at < text.size() && pos < kDisplayFull; at = NUXmacNext(text, at)) pos = NUXmacD2(text, at, pos);
  return pos;
}

// A negative rrcc loads the text without drawing it, which just tests whether the macro can be
// read.
int NUXmacD(int macro, int rrcc) {
  Text text;
  if (readText(macro, text) != 0) return -1;
  if (rrcc >= 0) NUXmacD1(text, rrcc);
  return 0;
}

// Repeats the layout of NUXmacD1 without drawing, so both must use the same widths, the same
// placeOf and the same starting position, or the cursor would stand on the wrong item. A cursor
// equal to the text's size gets the place after the last item.
int NUXmac6a(const Text& text, size_t cursor, int rrcc) {
  int pos = rrcc;
  for (size_t at = 0; at < text.size(); at = NUXmacNext(text, at)) {
    const int width = static_cast<int>(NUXmacItem(text, at).size());
    const int place = placeOf(width, pos);
    // An item past the display: the cursor stands on "<...>".
    if (pastEnd(place)) return place / 100 <= 24 ? place : pos;
    if (at == cursor) return place;
    pos = place + width;
  }
  return pos;
}

namespace {

// The key-script token of a key's scan code ("" for none).
std::string keyToken(int scan) {
  struct Named {
    int scan;
    const char* token;
  };
  static const Named kNamed[] = {
      {1, "\\Esca "},  {15, "\\Tab "},   {71, "\\Hom "},   {72, "\\Stg "},  {73, "\\PgU "},
      {75, "\\Stl "},  {77, "\\Stp "},   {79, "\\End "},   {80, "\\Std "},  {81, "\\PgD "},
      {82, "\\Ins "},  {83, "\\Del "},   {115, "\\Stlc "}, {116, "\\Stpc "}, {117, "\\Endc "},
      {118, "\\PgDc "}, {119, "\\Homc "}, {132, "\\PgUc "},
  };
  // A blank ends each function key's token too: the key-script reader
  // reads a name up to a blank, so "\\F2\\Fs3" or "\\F2a" would be one
  // unknown name.
  auto f = [](int n, const char* mod) { return std::string("\\F") + mod + static_cast<char>('0' + n % 10) + ' '; };
  if (scan >= 59 && scan <= 68) return f(scan - 58, "");
  if (scan >= 84 && scan <= 93) return f(scan - 83, "s");
  if (scan >= 94 && scan <= 103) return f(scan - 93, "c");
  if (scan >= 104 && scan <= 113) return f(scan - 103, "a");
  for (const Named& n : kNamed)
    if (n.scan == scan) return n.token;
  return "";
}

// Blank, semicolon and backslash are written as tokens instead of as themselves. Codes above 240,
// among them the markers for date, time and input, give no text at all.
std::string charToken(int c) {
  switch (c) {
    case 13: case 10: return "\\Enter ";
    case 32: return "\\Spac ";
    case ';': return "\\; ";
    case '\\': return "\\\\ ";
    case 27: return "\\Esc ";
    case 9: return "\\Tbl ";
    case 8: return "\\Cof ";
    default: return c > 240 ? "" : std::string(1, static_cast<char>(c));
  }
}

}  // namespace

std::string NUXmacSkr(const Text& text) {
  // The tokens of the pairs, each with the pairs it repeats: a repetition
  // is written out, so that the script does what the macro does.
  std::vector<std::string> pairs;
  // Says whether the walk is between an opening and a closing 244 marker. Both are the same pair,
  // so each one met flips the state.
  bool inGroup = false;
  for (size_t at = 0; at + 1 < text.size(); at = NUXmacNext(text, at)) {
    const int kind = text[at], code = text[at + 1];
    if (kind == 3) {
      const int n = code;
      const int more = at + 2 < text.size() ? text[at + 2] : 0;
      // A repetition that reaches back further than the pairs gathered so far, or over none, is
      // left out.
      if (n <= 0 || n > static_cast<int>(pairs.size())) continue;
      // The run is copied first because inserting into a vector from its own elements is not
      // allowed. With the pairs a, b and the item 3, 2, 2, 2 the run a, b is added twice more,
      // giving ababab.
      const std::vector<std::string> run(pairs.end() - n, pairs.end());
      for (int t = 0; t < more; ++t) pairs.insert(pairs.end(), run.begin(), run.end());
      continue;
    }
    if (kind == 1 && code == 244) {
      // The variable's name is no key: the group gives nothing.
      inGroup = !inGroup;
      // An empty string is kept for a pair without output, so that a later repetition still counts
      // back over the right number of pairs.
      pairs.push_back("");
      continue;
    }
    if (inGroup) {
      pairs.push_back("");
      continue;
    }
    pairs.push_back(kind == 2 ? keyToken(code) : kind == 1 ? charToken(code) : "");
  }
  std::string out;
  for (const std::string& p : pairs) out += p;
  return out + "\r\n";
}

namespace {

// ----------------------------------------------------- output files

// Asks an output file with the default extension and writes the bytes.
int writeFile(const char* extension, const std::string& bytes) {
  // ROZdom is a shared default extension, borrowed for this one question. It is put back before
  // the result is tested, so a cancelled file name leaves it unchanged too.
  char kept[sizeof ROZdom];
  std::memcpy(kept, ROZdom, sizeof ROZdom);
  // Copies the full size of ROZdom, so `extension` must be at least that long with its terminator
  // counted.
  std::memcpy(ROZdom, extension, sizeof ROZdom);
  CLREKRj(20, 25);
  const int opened = WEWYotw(21, 1);
  std::memcpy(ROZdom, kept, sizeof ROZdom);
  if (opened != 0) return -1;
  const bool written = plat::write(FDwy, bytes.data(), static_cast<int32_t>(bytes.size())) ==
                       static_cast<int32_t>(bytes.size());
  // The file is closed even after a short write, and the result of closing counts as well, because
  // a write error may show up only then.
  const bool closed = plat::close(FDwy) == 0;
  FDwy = -1;
  if (!written || !closed) return BLAwewy();
  return 0;
}

}  // namespace

// The file gets the items as they are kept in memory, without the end byte that toRob adds. The
// result is 0 even when nothing was read or written.
int NUXmac8(int n) {
  Text text;
  if (readText(n, text) != 0) return 0;
  writeFile("mac", std::string(text.begin(), text.end()));
  return 0;
}

int NUXmac8s(int n) {
  Text text;
  if (readText(n, text) != 0) return 0;
  writeFile("skr", NUXmacSkr(text));
  return 0;
}

// ---------------------------------------------------- keyboard definition

int NUXmac3f(int pos, const char* prompt) {
  // Asks a number right after the prompt. Typing nothing gives -1, which callers treat like 0, as
  // giving up.
  EKRpri1(pos, prompt);
  GOTOXY2(pos + static_cast<int>(std::strlen(prompt)));
  KURSOR(1);
  int v = 0;
  const int n = scanjwn(&v);
  return n > 0 ? v : -1;
}

namespace {

// Counts pairs, not bytes: a repetition item is passed over. This is the unit in which the user
// says how much to copy or repeat.
size_t pairCount(const Text& t) {
  size_t n = 0;
  for (size_t at = 0; at < t.size(); at = NUXmacNext(t, at))
    if (t[at] != 3) ++n;
  return n;
}

void addPair(Text& t, int kind, int code) {
  // At the limit the pair is dropped without a message. Items have an even length, so a text of
  // 1996 bytes still takes a pair and ends at 1998.
  if (t.size() >= kTextLimit) return;
  t.push_back(static_cast<uint8_t>(kind));
  t.push_back(static_cast<uint8_t>(code));
}

// A key read from getzn as an item.
void addKey(Text& t, int k) {
  // Ctrl+Tab is stored as Shift+Tab, and Enter as character 13. After that the sign decides: a
  // positive key is a character, a negative one a scan code, so -59 becomes the pair 2, 59.
  if (k == kKeyCtrlTab) k = kKeyShiftTab;
  if (k == kKeyEnter) addPair(t, 1, 13);
  else if (k > 0) addPair(t, 1, k);
  else addPair(t, 2, -k);
}

}  // namespace

// Removes the last item the user added, treating a whole environment group as one.
void NUXmac3u(Text& t) {
  if (t.empty()) return;
  // The last item: a repetition is 4 bytes; a pair closing an environment
  // group takes the whole group.
  size_t last = 0;
  // The start of the last item can be found only by walking from the beginning, as the final bytes
  // do not tell whether they belong to 2 or 4.
  for (size_t at = 0; at < t.size(); at = NUXmacNext(t, at)) last = at;
  if (t[last] == 1 && t[last + 1] == 244) {
    // Find the opening marker of this group.
    size_t open = last;
    bool inGroup = false;
    // Opening and closing markers look alike, so they are told apart by counting. For a, marker,
    // X, marker the last item is at 6 and the group opens at 2, so the text is cut to 2 bytes,
    // leaving a. A marker that closes nothing is removed alone.
    for (size_t at = 0; at < last; at = NUXmacNext(t, at))
      if (t[at] == 1 && t[at + 1] == 244) {
        inGroup = !inGroup;
        if (inGroup) open = at;
      }
    if (inGroup) last = open;
  }
  t.resize(last);
}

// Appends a repetition of the last `pairs` pairs. `times` counts the run already in the text, so
// what is stored is one less: 2 pairs 5 times become 3, 2, 4, 4. Fewer than 2 times, or more pairs
// than the text has, add nothing.
void NUXmacRepeat(Text& t, int pairs, int times) {
  if (pairs <= 0 || times < 2 || static_cast<size_t>(pairs) > pairCount(t) || t.size() >= kTextLimit) return;
  const uint8_t more = static_cast<uint8_t>(times - 1);
  t.insert(t.end(), {3, static_cast<uint8_t>(pairs), more, more});
}

// Each row holds the key, the menu line and whether the option needs some text to work on; those
// marked true are hidden while the text is empty. The line for T is left open because NUXmac3d
// completes it with R and S.
const MacroOption TABmakr1[13] = {
    {'D', MZ("D - dopisz ciąg klawiszy"), false},
    {'E', "E - dopisz znak \"Esc\"", false},
    {'U', MZ("U - usuń poprzedni klawisz"), true},
    {'W', "W - wczytanie jednego znaku", false},
    {'J', MZ("J - wczytanie tekstu do znaku \"Enter\" (włącznie)"), false},
    {'H', MZ("H - wczytanie tekstu do znaku \"Enter\" (wyłącznie)"), false},
    {'Z', MZ("Z - wczytanie tekstu do znaku \"`\" (wyłącznie)"), false},
    {'T', MZ("T - dopisz znak powodujący podanie bieżącej daty ("), false},
    {'G', MZ("G - dopisz znak powodujący podanie bieżącej godziny"), false},
    {'L', MZ("L - wpisz zmienną środowiskową"), false},
    {'C', "C - kopiuj ostatnie znaki", true},
    {'P', MZ("P - powtórz w czasie wykonania (pętla)"), true},
    {'K', MZ("K - kończ definiowanie tej makrooperacji"), false},
};

// Codes stored as pairs of kind 1. Except for 27, an ordinary Esc character, they are the markers
// that NUXmacItem shows as "<?>", "<*>", "<T>" and so on.
const MacroCode TABmakr2[10] = {
    {'E', 27}, {'W', 252}, {'J', 253}, {'H', 251}, {'Z', 249}, {'T', 250}, {'R', 248}, {'S', 247}, {'G', 245}, {'L', 244},
};

// Takes keys until Esc, which therefore cannot be entered here and has its own option E. The
// counter is half the length in bytes, so a repetition item counts as two.
int NUXmac3e(Text& t) {
  CLREKRj(6, 20);
  EKRpri1(1200, "uwaga: ");
  EKRpri1(1207, MZ("wszystkie klawisze są wprowadzane, także strzałki, cofacz itp."));
  EKRpri1(1300, MZ("podawaj kolejne klawisze, zakończ znakiem \"Esc\""));
  for (;;) {
    EKRpri1a(246, "$$$", static_cast<int32_t>(t.size() / 2));
    const int key = getzn("*", "*", 0);
    if (key == kKeyEsc) return 0;
    addKey(t, key);
  }
}

int NUXmac3l(Text& t) {
  if (t.size() >= kTextLimit) return 0;
  CLREKRi(12);
  EKRpri1(1200, MZ("Podaj nazwę zmiennej środowiskowej (do 40 znaków, Enter - koniec): "));
  GOTOXY2(1268);
  KURSOR(1);
  char name[48] = {};
  const int n = scanjw(name, 40);
  if (n <= 0) return 0;
  // The name goes between two 244 markers, one pair for each character: AB becomes 1, 244, 1, A,
  // 1, B, 1, 244.
  addPair(t, 1, 244);
  for (int i = 0; i < n; ++i) addPair(t, 1, static_cast<unsigned char>(name[i]));
  // The closing marker bypasses addPair and its limit. Otherwise a name reaching the limit would
  // leave the group open, and what follows would be taken as part of the name.
  t.push_back(1);
  t.push_back(244);
  return 0;
}

// Builds the macro in t until K is chosen and returns its length in bytes. The menu is redrawn on
// each turn because the options offered depend on whether there is any text yet.
int NUXmac3d(Text& t) {
  for (;;) {
    CLREKR();
    EKRpri1(400, MZ("Definiowanie makrooperacji polega na podaniu ciągu klawiszy"));
    EKRpri1(500, MZ("Wybierz jedną z poniższych możliwości:"));
    EKRpri1a(327, MZ("(aktualnie znaków: $$$)"), static_cast<int32_t>(t.size() / 2));
    int row = 6;
    std::string keys;
    for (const MacroOption& o : TABmakr1) {
      if (o.needsText && t.empty()) continue;
      std::string line = o.text;
      if (o.key == 'T') line += "R - rrrr, S - rr)";
      EKRpri1(row * 100 + 8, line.c_str());
      // Just the keys of the options on the screen are collected, so getznA is not offered U, C or
      // P for an empty text. The T line stands for three keys.
      keys += o.key;
      if (o.key == 'T') keys += "RS";
      ++row;
    }
    NUXmacD1(t, 2000);
    KURSOR(0);
    const int k = getznA(keys.c_str(), 2);
    if (k == 'K') return static_cast<int>(t.size());
    const bool full = t.size() >= kTextLimit;
    switch (k) {
      case 'D': NUXmac3e(t); break;
      case 'U': NUXmac3u(t); break;
      case 'L': NUXmac3l(t); break;
      case 'C': {
        const int n = NUXmac3f(1600, MZ("ile znaków kopiować:"));
        if (n <= 0 || static_cast<size_t>(n) > pairCount(t)) break;
        // The last n pairs (repetition items are not pairs).
        std::vector<std::pair<uint8_t, uint8_t>> run;
        // Goes backwards by walking from the start to the item just before `at`. Each pair is put
        // at the front of run, which keeps the order. For a, b, a repetition and c, a count of 2
        // collects b and c.
        for (size_t at = t.size(); at > 0 && static_cast<int>(run.size()) < n;) {
          size_t prev = 0;
          for (size_t a = 0; a < at; a = NUXmacNext(t, a)) prev = a;
          if (t[prev] != 3) run.insert(run.begin(), {t[prev], t[prev + 1]});
          at = prev;
        }
        for (const auto& p : run) {
          // Copying stops once the text has 1996 bytes, so a long run may be copied in part.
          if (t.size() > 1995) break;
          t.push_back(p.first);
          t.push_back(p.second);
        }
        break;
      }
      case 'P': {
        const int n = NUXmac3f(1700, MZ("ile znaków powtarzać:"));
        const int times = NUXmac3f(1730, MZ("ile razy   powtarzać:     "));
        NUXmacRepeat(t, n, times);
        break;
      }
      // The remaining options each add a single pair, with the code looked up in TABmakr2.
      default:
        for (const MacroCode& c : TABmakr2)
          if (c.key == k && !full) addPair(t, 1, c.code);
        break;
    }
  }
}

namespace {

// ------------------------------------------------------------ adding

// Stores the text as a new MacroText under entry e.  0 or -1.
int storeNew(int e, const Text& text) {
  // An empty text is refused. ZAPopjm called with 0 as its last argument stores a new record and
  // puts its number into `record`; the entry is changed only after that has succeeded.
  if (text.empty()) return -1;
  toRob(text);
  int32_t record = 0;
  if (ZAPopjm(0, &record, 0) != 0) return -1;
  // The password is cleared, so a macro copied together with its entry starts without one.
  std::memset(entry(e) + 45, 0, 5);
  setRecord(e, record);
  return 0;
}

// The name asked on row 1 (typed on row 2): its length, 0 when empty.
int askName(char* name) {
  // `name` must have room for 48 bytes, all of which are cleared here.
  CLREKRi(1);
  EKRpri1(100, MZ("#Kmakrooperacji (tekst do 40 znaków, #C"));
  CLREKRi(2);
  GOTOXY2(200);
  KURSOR(1);
  std::memset(name, 0, 48);
  return scanjw(name, 40);
}

}  // namespace

// Asks until the number of a defined macro is given, or returns -1 when nothing is typed. It looks
// in HLPbuf, so it works for this database or another one, depending on whose directory is loaded.
int NUXmc3b() {
  for (;;) {
    CLREKRi(18);
    EKRpri1(1800, "Podaj numer kopiowanej makrooperacji (#B)#h");
    GOTOXY2(1850);
    KURSOR(1);
    int v = 0;
    if (scanjwn(&v) <= 0) return -1;
    if (v < 1 || v > kMacroCount) {
      BLAN(kMsgBadNumber);
      continue;
    }
    if (!defined(v - 1)) {
      BLAN(kMsgNoMacro);
      continue;
    }
    return v;
  }
}

// Asks for the other database and loads its header and macro directory through slot 1, overwriting
// OPIorg and HLPbuf. The caller must save both. A result of -1 means no database was chosen, 1
// that a later step failed and slot 1 still has to be closed.
int NUXmc3a() {
  GOTOXY2(400);
  if (JAKApom(1) != 0) return -1;
  if (CZYTopio(1) != 0) return 1;
  if (OPIorg.macroRec == 0 || CZYTopim(1) != 0) {
    BLAN(kMsgNoMacros);
    return 1;
  }
  return 0;
}

int NUXmac3a(int how, Text& text, char* name, int* nameLen) {
  CLREKR();
  *nameLen = askName(name);
  if (*nameLen <= 0) return -1;
  // Typing may end with no keys at all and still give 0; NUXmac3 checks for an empty text
  // afterwards.
  if (how == 'K') {
    NUXmac3d(text);
    return 0;
  }
  char ext[sizeof ROZdom];
  std::memcpy(ext, ROZdom, sizeof ROZdom);
  std::memcpy(ROZdom, "mac", sizeof ROZdom);
  const int opened = WEWYotw(21, 0);
  std::memcpy(ROZdom, ext, sizeof ROZdom);
  if (opened != 0) return -1;
  // The extra byte lets a file longer than kMACplik be told from one that fits exactly.
  unsigned char bytes[kMACplik + 1];
  const int32_t n = plat::read_input(FDwe, bytes, sizeof bytes);
  plat::close_settled(FDwe);
  FDwe = -1;
  const int taken = MACplik(bytes, n);
  if (taken <= 0) {
    BLAN(kMsgBadFile);
    return -1;
  }
  text.assign(bytes, bytes + taken);
  return 0;
}

// The whole entry is kept along with the text, so the copy takes over the name and none is asked
// for.
int NUXmac3b(Text& text, unsigned char* keptEntry) {
  CLREKR();
  EKRpri2(18, MZ(" KOPIOWANIE MAKROOPERACJI Z TEJ SAMEJ BAZY "));
  const int n = NUXmc3b();
  if (n < 0 || readText(n, text) != 0) return -1;
  std::memcpy(keptEntry, entry(n - 1), kEntry);
  return 0;
}

int NUXmac3c(Text& text, unsigned char* keptEntry) {
  CLREKR();
  EKRpri2(18, MZ(" KOPIOWANIE MAKROOPERACJI Z INNEJ BAZY "));
  // This database's directory is kept first: the other database's is
  // read into the same place.
  static unsigned char directory[sizeof HLPbuf];
  // The directory, the header, the name of the database and the value for slot 1 are all shared,
  // and opening another database may replace them. They are restored at the end on every path,
  // including a cancelled choice.
  std::memcpy(directory, HLPbuf, sizeof HLPbuf);
  const OrgRecord org = OPIorg;
  char nazbaz[sizeof NAZbaz];
  std::memcpy(nazbaz, NAZbaz, sizeof nazbaz);
  const int nazbazDL = NAZbazDL;
  const int8_t page1 = wsklitB[1];
  int rc = -1;
  const int opened = NUXmc3a();
  if (opened == 0) {
    const int n = NUXmc3b();
    if (n > 0) {
      int32_t record = recordOf(n - 1);
      if (record > 0 && CZYTopjM(1, &record, rob) == 0) {
        fromRob(text);
        // The entry must be taken now, while HLPbuf still holds the other database's directory.
        std::memcpy(keptEntry, entry(n - 1), kEntry);
        rc = 0;
      }
    }
  }
  // Closing comes before the restoring, so whatever it does to the shared variables is overwritten
  // by the saved values.
  if (opened >= 0) ZAMbaz(1);
  wsklitB[1] = page1;
  OPIorg = org;
  std::memcpy(NAZbaz, nazbaz, sizeof nazbaz);
  NAZbazDL = nazbazDL;
  std::memcpy(HLPbuf, directory, sizeof HLPbuf);
  return rc;
}

// Adds a macro in the first free entry and does nothing when all 40 are in use. On success *chosen
// is its number, so the list comes back with the bar on it; otherwise it is left alone.
int NUXmac3(int* chosen) {
  const int e = firstFree();
  if (e < 0) return 0;
  CLREKR();
  EKRpri2a(25, MZ(" DOPISYWANIE MAKROOPERACJI: $$ "), e + 1);
  RAMAx(2307);
  EKRpri1(730, MZ("SKĄD BRAĆ TEKST"));
  EKRpri1(920, MZ("K - wprowadzić z klawiatury"));
  EKRpri1(1020, MZ("M - kopiować z tej samej bazy"));
  EKRpri1(1120, MZ("B - kopiować z innej bazy"));
  EKRpri1(1220, MZ("W - wczytać ze zbioru zewnętrznego"));
  EKRpri1(1320, MZ("rezygnować - \"Enter\""));
  const int k = getznA("KMBW\n", 2);
  EKRdisTi();
  Text text;
  char name[48] = {};
  int nameLen = 0;
  unsigned char kept[kEntry];
  bool keptEntry = false;
  if (k == 'K' || k == 'W') {
    if (NUXmac3a(k, text, name, &nameLen) != 0) return 0;
  } else if (k == 'M' || k == 'B') {
    if ((k == 'M' ? NUXmac3b(text, kept) : NUXmac3c(text, kept)) != 0) return 0;
    keptEntry = true;
  } else {
    return 0;
  }
  if (text.empty()) return 0;
  // The kept entry still carries the record number of the original. storeNew replaces it with that
  // of the new MacroText, so the two macros do not share a record.
  if (keptEntry) std::memcpy(entry(e), kept, kEntry);
  else setName(e, name, nameLen);
  if (storeNew(e, text) != 0) {
    // When storing fails the entry is zeroed, which takes the name away and makes the slot free
    // again.
    std::memset(entry(e), 0, kEntry);
    return 0;
  }
  *chosen = e + 1;
  return 0;
}

// ------------------------------------------------ the other actions

int NUXmac1(int n) {
  CLREKR();
  EKRpri2(121, MZ(" PRZYPOMNIENIE MAKROOPERACJI: "));
  if (entry(n - 1)[45] != 0) {
    EKRpri1(200, MZ("Hasło: "));
    // A password of five characters fills its field without a terminator, hence the length limited
    // to 5.
    EKRpri0(207, reinterpret_cast<const char*>(entry(n - 1) + 45), static_cast<int>(strnlen(reinterpret_cast<const char*>(entry(n - 1) + 45), 5)));
  }
  NUXmacD(n, 400);
  getzn("*", "*", 0);
  return 0;
}

// Any answer other than T keeps the macro. The record is deleted before the entry is cleared, so a
// failed deletion leaves the macro in the list.
int NUXmac2(int n) {
  if (RAMAodp("CZY NA PEWNO", MZ("CHCESZ SKREŚLIĆ MAKROOPERACJĘ?"), "", 10) != 'T') return 0;
  int32_t record = recordOf(n - 1);
  rob[0] = 0;
  if (ZAPopjm(0, &record, 2) != 0) return 0;
  std::memset(entry(n - 1), 0, kEntry);
  return 0;
}

// An empty answer keeps the old name. The change is made in the directory in memory, which NUXmac
// writes when the editor is left.
int NUXmac4(int n) {
  CLREKRi(22);
  EKRpri1(2200, MZ("Podaj nową nazwę makrooperacji "));
  GOTOXY2(2231);
  KURSOR(1);
  char name[48] = {};
  const int len = scanjw(name, 40);
  if (len > 0) setName(n - 1, name, len);
  return 0;
}

// Moves the whole entry to a free number; the MacroText stays where it is, since the entry carries
// its record number. *chosen follows the macro so that the bar stays on it.
int NUXmac5(int n, int* chosen) {
  CLREKRi(22);
  const int to = NUXmac3f(2200, "Podaj nowy numer makrooperacji (#B)  ");
  if (to <= 0) return 0;
  if (to > kMacroCount) return BLAN(kMsgBadNumber), 0;
  if (to == n) return 0;
  if (defined(to - 1)) return BLAN(kMsgNumberUsed), 0;
  std::memcpy(entry(to - 1), entry(n - 1), kEntry);
  std::memset(entry(n - 1), 0, kEntry);
  *chosen = to;
  return 0;
}

int NUXmac7(int n) {
  CLREKRi(22);
  EKRpri1(2200, MZ("Podaj nowe hasło (\"Enter\" gdy bez hasła)"));
  GOTOXY2(2242);
  KURSOR(1);
  char pw[16] = {};
  const int len = scanjw(pw, 5);
  // Cleared before the new password is copied, so Enter alone removes the old one and a shorter
  // one leaves no remains of it.
  std::memset(entry(n - 1) + 45, 0, 5);
  if (len > 0) std::memcpy(entry(n - 1) + 45, pw, static_cast<size_t>(len));
  return 0;
}

// Edits a copy of the text: F9 drops it and F10 writes it back to the same record. The cursor is a
// byte offset that always stands at the start of an item or at the end of the text, and every move
// has to keep it there.
int NUXmac6(int n) {
  Text text;
  if (readText(n, text) != 0) return 0;
  size_t cursor = 0;
  for (;;) {
    CLREKR();
    EKRpri1a(0, MZ("MODYFIKACJA MAKROOPERACJI: $$"), n);
    EKRpri1(40, MZ("(F9 - rezygnuj, F10 - kończ)"));
    EKRpri1(2000, MZ("Dozwolone: Home,End,strzałki,Ins (+ znak),Del,*,?,#,`,T (data),R (rrrr),S (rr),"));
    EKRpri1(2100, MZ("           G (godzina), L (zmienna środowiskowa)"));
    NUXmacD1(text, 200);
    const int pos = NUXmac6a(text, cursor, 200);
    // A long text may have run over these rows, so the help lines are drawn again on top of it.
    CLREKRj(20, 22);
    EKRpri1(2000, MZ("Dozwolone: Home,End,strzałki,Ins (+ znak),Del,*,?,#,`,T (data),R (rrrr),S (rr),"));
    EKRpri1(2100, MZ("           G (godzina), L (zmienna środowiskowa)"));
    GOTOXY2(pos);
    KURSOR(1);
    const int k = getzn("*", "*", 2);
    // Inserts before the cursor and moves past the new bytes, so that successive insertions come
    // out in the order typed. What would take the text beyond 2000 bytes is ignored.
    auto insert = [&](std::initializer_list<uint8_t> bytes) {
      if (text.size() + bytes.size() > kEditLimit) return;
      text.insert(text.begin() + static_cast<long>(cursor), bytes);
      cursor += bytes.size();
    };
    switch (k) {
      case kKeyF9: return 0;
      case kKeyF10: {
        // An empty text is not written: a message is shown and the stored macro stays as it was.
        if (text.empty()) {
          BLAN(kMsgEmpty);
          return 0;
        }
        toRob(text);
        int32_t record = recordOf(n - 1);
        ZAPopjm(0, &record, 1);
        return 0;
      }
      case kKeyHome: cursor = 0; break;
      case kKeyEnd: cursor = text.size(); break;
      case kKeyLeft: {
        size_t prev = 0;
        // Stops at the last item starting before the cursor. With the cursor at 0 the loop does
        // not run and it stays at 0.
        for (size_t a = 0; a < cursor; a = NUXmacNext(text, a)) prev = a;
        cursor = prev;
        break;
      }
      case kKeyRight: if (cursor < text.size()) cursor = NUXmacNext(text, cursor); break;
      // The key after Ins is taken literally, so Ins and then * inserts the character, while *
      // alone inserts the marker 253. The scratch text lets addKey do the same conversion as when
      // defining a macro.
      case kKeyIns: {
        const int key = getzn("*", "*", 0);
        Text one;
        addKey(one, key);
        insert({one[0], one[1]});
        break;
      }
      case kKeyDel: {
        if (cursor >= text.size()) break;
        size_t end = NUXmacNext(text, cursor);
        // Removing a single marker would reverse the meaning of those after it. For marker, A,
        // marker, Del on the first does nothing; once A is deleted the two stand side by side and
        // go together.
        if (text[cursor] == 1 && text[cursor + 1] == 244) {
          // A marker goes only with the marker after it.
          if (end + 1 < text.size() && text[end] == 1 && text[end + 1] == 244) end += 2;
          else break;
        }
        text.erase(text.begin() + static_cast<long>(cursor), text.begin() + static_cast<long>(end));
        break;
      }
      case '?': insert({1, 252}); break;
      case '*': insert({1, 253}); break;
      case '#': insert({1, 251}); break;
      case '`': insert({1, 249}); break;
      case 'T': insert({1, 250}); break;
      case 'R': insert({1, 248}); break;
      case 'S': insert({1, 247}); break;
      case 'G': insert({1, 245}); break;
      // Puts in an empty group with the cursor behind it. One step left stands on the closing
      // marker, where Ins adds the characters of the name.
      case 'L': insert({1, 244, 1, 244}); break;
      default: break;
    }
  }
}

namespace {

// ------------------------------------------------------------- the list

// The list offers only showing (F1) and the end (F10): the structure
// viewing menu's read-only list.
bool g_readOnly = false;

}  // namespace

// Shows the key help that fits the number of macros: without any, just adding and leaving remain,
// and with all 40 in use adding and renumbering disappear, as there is no free number.
int NUXmacM(int count) {
  CLREKRj(21, 25);
  EKRpriS(2100, "  MAKROOPERACJE   ");
  std::string keys;
  if (g_readOnly) {
    EKRpri1(2200, MZ("F1 WYŚWIETL  F10 KOŃCZ"));
    EKRpri1(2300, MZ("Wybranie nazwy przez strzałki, \"Home\", \"End\", pierwszy znak nazwy lub numer"));
    return 0;
  }
  // With a macro the keys take 116 columns: those of the list itself go on
  // the title's row after it, the others on the row below.
  if (count > 0) keys += MZ("F1 WYŚWIETL  F2 USUŃ  ");
  if (count < kMacroCount) keys += "F3 DOPISZ  ";
  if (count > 0) keys += MZ("F4 ZM.NAZWĘ  ");
  if (count > 0 && count < kMacroCount) keys += MZ("F5 ZM.NUMER  ");
  EKRpri1(2120, keys.c_str());
  keys.clear();
  if (count > 0) keys += MZ("F6 MODYF  F7 HASŁO  F8 ZAPISZ  Shift+F8 SKRYPT  ");
  keys += MZ("F10 KOŃCZ");
  EKRpri1(2200, keys.c_str());
  EKRpri1(2300, MZ("Wybranie nazwy przez strzałki, \"Home\", \"End\", pierwszy znak nazwy lub numer"));
  return 0;
}

namespace {

void showBar(int pos, int count, bool on) {
  // Up to 20 macros stand in one column from screen column 11; more take two columns of 20 rows.
  // With 30 macros, position 23 is row 3, column 40. A negative width turns the bar off.
  const int row = pos % 20;
  const int column = (pos / 20) * 40 + (count <= 20 ? 11 : 0);
  const int width = count <= 20 ? 45 : 36;
  DISPonof(row, column, on ? width : -width);
}

}  // namespace

// Runs the list and returns the chosen action as a scan code number: 59-66 for F1-F8, 91 for
// Shift+F8 and 68 for leaving. *macro goes in as the macro to mark and comes back as the one the
// action is for.
int MACwybC1(int* macro) {
  const int count = countMacros();
  NUXmacM(count);
  if (count == 0) {
    for (;;) {
      const int k = getzn("*", "*", 0);
      if (k == kKeyF3) return 61;
      if (k == kKeyF10 || k == kKeyEsc || k == kKeyCtrlF10) return 68;
    }
  }
  MACwypX();
  // The macro passed in may have been deleted meanwhile; the first one in the list's order is then
  // taken. `pos` is a place in that order, and MACwinr and MACnrwi convert between it and the
  // macro number.
  if (*macro < 1 || *macro > kMacroCount || !defined(*macro - 1)) *macro = MACwinr(0);
  int pos = MACnrwi(*macro);
  for (;;) {
    *macro = MACwinr(pos);
    showBar(pos, count, true);
    CLREKRi(24);
    // The beginning of the marked macro's text is shown on row 24, cut off with "<...>" when it is
    // too long.
    Text text;
    int32_t record = recordOf(*macro - 1);
    if (record > 0 && CZYTopjM(0, &record, rob) == 0) {
      fromRob(text);
      NUXmacD1(text, 2400);
      CLREKRj(25, 25);
    }
    KURSOR(0);
    const int k = getzn("*", "*", 0);
    showBar(pos, count, false);
    // The read-only list changes nothing: the other actions are ignored.
    if (g_readOnly && ((k <= kKeyF2 && k >= kKeyF9) || k == kKeyShiftF8)) continue;
    switch (k) {
      case kKeyF1: return 59;
      case kKeyF2: return 60;
      case kKeyF3: if (count < kMacroCount) return 61; break;
      case kKeyF4: return 62;
      case kKeyF5: if (count < kMacroCount) return 63; break;
      case kKeyF6: return 64;
      case kKeyF7: return 65;
      case kKeyF8: return 66;
      case kKeyShiftF8: return 91;
      case kKeyF10: case kKeyEsc: case kKeyCtrlF10: return 68;
      case kKeyTab: pos = (pos + 1) % count; break;
      default:
        if (k >= '0' && k <= '9') {
          pos = MACwybD(pos, k, count);
        } else if (k > ' ') {
          // The next macro whose name begins with the letter.
          for (int step = 1; step <= count; ++step) {
            const int p = (pos + step) % count;
            if (TOUP(entry(MACwinr(p) - 1)[5]) == TOUP(k)) {
              pos = p;
              break;
            }
          }
        } else {
          pos = MACwybF(pos, k, count);
        }
        break;
    }
  }
}

// The actions change the directory in HLPbuf, and it is written once, on leaving; MacroText
// records are written or deleted by the actions themselves.
int NUXmac() {
  if (OPIorg.macroRec == 0 || CZYTopim(0) != 0) {
    std::memset(HLPbuf, 0, sizeof HLPbuf);
    // With no directory that can be read the editor starts from an empty one, and the zero makes
    // the ending below store it as a new record.
    OPIorg.macroRec = 0;
  }
  int chosen = 1;
  for (;;) {
    CLREKR();
    const int action = MACwybC1(&chosen);
    if (action == 68) break;
    switch (action) {
      case 59: NUXmac1(chosen); break;
      case 60: NUXmac2(chosen); break;
      case 61: NUXmac3(&chosen); break;
      case 62: NUXmac4(chosen); break;
      case 63: NUXmac5(chosen, &chosen); break;
      case 64: NUXmac6(chosen); break;
      case 65: NUXmac7(chosen); break;
      case 66: NUXmac8(chosen); break;
      case 91: NUXmac8s(chosen); break;
      default: break;
    }
  }
  // The last argument of ZAPopim follows what was there and what is left: 1 rewrites an existing
  // directory, 0 stores a first one, and 2 deletes it when no macro remains.
  const int count = countMacros();
  if (OPIorg.macroRec != 0 && count > 0) ZAPopim(0, 1);
  else if (OPIorg.macroRec == 0 && count > 0) ZAPopim(0, 0);
  else if (OPIorg.macroRec != 0) ZAPopim(0, 2);
  CLREKR();
  return 0;
}

// ------------------------------------------------- the read-only list

int NUXmacH1() {
  // Loads the directory into HLPbuf as a side effect, which the list then works on. The result is
  // -1 when there is no directory, it cannot be read, or it has no named entry.
  if (OPIorg.macroRec == 0 || CZYTopim(0) != 0) return -1;
  return countMacros() > 0 ? 0 : -1;
}

// Opens the database itself, shows the list for viewing and closes it again, also after a failed
// opening. A database without macros is no error: the list is skipped and the result depends on
// the closing.
int NUXmacH() {
  if (NUXotw1(1) != 0) {
    ZAMbaz(0);
    return -1;
  }
  if (NUXmacH1() == 0) {
    g_readOnly = true;
    int chosen = 1;
    for (;;) {
      CLREKR();
      const int action = MACwybC1(&chosen);
      if (action == 68) break;
      if (action == 59) NUXmac1(chosen);
    }
    // The flag is shared with the editor's own list, so it must be reset, or NUXmac would ignore
    // its editing keys from then on.
    g_readOnly = false;
  }
  CLREKR();
  return ZAMbaz(0) == 0 ? 0 : -1;
}
