// Code pages, text escapes and index-key coding.
#include "console/KODUJ.h"

#include <cstdlib>
#include <cstring>

#include "document/BUFOR.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"

// Translates single characters between code pages, index-key codes and display bytes, and builds
// and compares whole keys on top of that. Nearly every letter lookup ends in WGtab over the table
// TK, with the row picked from wsklitM, so NAZprog has to set the code pages before text is coded
// or compared. KODt0 turns text into key codes and KODadj may then shift them right, while KODpor
// compares a finished key with text not yet coded, stepping through it with KODkol. The "~"
// escapes are separate: KODuniEsc and KODuni write them, KODbn and KODbnT turn them into bytes for
// display.
int8_t wsklitE = 1;
int8_t wsklitK = 1;
int8_t wsklitM = 1;
uint8_t pollit = 0;

// A column is one letter in all rows, so the order within a row must not change. The codes in row
// 0 fit the gaps KODz leaves: a is 2, ą is 3, b is 4; ź and ż take 53 and 54 after z at 52.
const uint8_t TK[12][9] = {
    {3, 7, 11, 25, 29, 31, 39, 53, 54},
    {'a', 'c', 'e', 'l', 'n', 'o', 's', 'z', 'z'},
    {'A', 'C', 'E', 'L', 'N', 'O', 'S', 'Z', 'Z'},
    {134, 141, 145, 146, 164, 162, 158, 166, 167},  // Mazovia
    {143, 149, 144, 156, 165, 163, 152, 160, 161},
    {165, 134, 169, 136, 228, 162, 152, 171, 190},  // IBM Latin 2
    {164, 143, 168, 157, 227, 224, 151, 141, 189},
    {177, 230, 234, 179, 241, 243, 182, 188, 191},  // ISO 8859-2
    {161, 198, 202, 163, 209, 211, 166, 172, 175},
    {185, 230, 234, 179, 241, 243, 156, 159, 191},  // Windows 1250
    {165, 198, 202, 163, 209, 211, 140, 143, 175},
    {30, 46, 18, 38, 49, 24, 31, 45, 44},           // Alt+A C E L N O S X Z
};

// A character's position is part of its key code, so reordering or inserting characters would
// change the meaning of keys already coded. The 31 characters take codes 74 to 104, the range
// DEKODz and DEKODspc test for.
const char TK1[] = "+-_=:;.,'\"`^@#$!%&*/\\?()[]{}<>~";

// Entry i belongs to code point 1040 + i, capitals in the first 32 places and small letters in the
// last 32; the range test in KODuniEsc relies on this size.
const uint8_t TABunikR[64] = {
    'A', 'B', 'V', 'G', 'D', 'E', 161, 'Z', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
    'R', 'S', 'T', 'U', 'F', 'H', 'C', 'C', 'S', 'S', '"', 'Y', '\'', 'E', 'U', 'A',
    'a', 'b', 'v', 'g', 'd', 'e', 167, 'z', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p',
    'r', 's', 't', 'u', 'f', 'h', 'c', 'c', 's', 's', '"', 'y', '\'', 'e', 'u', 'a',
};

namespace {

// Letters with an accent, shown through their IBM Latin 2 byte: the accent
// code that follows "~", the letter, the byte.  The first match wins.
struct Accented {
  char accent;
  char letter;
  uint8_t byte;
};
const Accented TabWysw[64] = {
    {'9', 'C', 128}, {'9', 'c', 135}, {'9', 's', 173}, {'9', 'S', 184}, {'9', 'T', 221}, {'9', 't', 238},
    {':', 'u', 129}, {':', 'a', 132}, {':', 'e', 137}, {':', 'A', 142}, {':', 'o', 148}, {':', 'O', 153},
    {':', 'U', 154}, {':', 'E', 211}, {'\'', 'e', 130}, {'\'', 'E', 144}, {'\'', 'L', 145}, {'\'', 'l', 146},
    {'\'', 'a', 160}, {'\'', 'i', 161}, {'\'', 'o', 162}, {'\'', 'u', 163}, {'\'', 'A', 181}, {'\'', 'I', 214},
    {'\'', 'O', 224}, {'\'', 'R', 232}, {'\'', 'U', 233}, {'\'', 'r', 234}, {'\'', 'y', 236}, {'\'', 'Y', 237},
    {'1', 'a', 131}, {'1', 'i', 140}, {'1', 'o', 147}, {'1', 'A', 182}, {'1', 'I', 215}, {'1', 'O', 226},
    {'6', 'u', 133}, {'6', 'U', 222}, {'"', 'O', 138}, {'"', 'o', 139}, {'"', 'U', 235}, {'"', 'u', 251},
    {'5', 'L', 149}, {'5', 'l', 150}, {'5', 'T', 155}, {'5', 't', 156}, {'5', 'c', 159}, {'5', 'Z', 166},
    {'5', 'z', 167}, {'5', 'C', 172}, {'5', 'E', 183}, {'5', 'A', 198}, {'5', 'a', 199}, {'5', 'D', 210},
    {'5', 'd', 212}, {'5', 'N', 213}, {'5', 'e', 216}, {'5', 'n', 229}, {'5', 'S', 230}, {'5', 's', 231},
    {'/', 'd', 208}, {'/', 'D', 209}, {'s', 's', 225}, {'s', 'S', 225},
};

// Single characters written as "~" and a sign (IBM Latin 2 bytes).
struct Sign {
  char code;
  uint8_t byte;
};
const Sign TabWyswS[10] = {
    {'~', '~'}, {'D', '"'}, {'G', '"'}, {'&', 245}, {'P', 26},
    {'L', 27},  {'S', 29},  {'C', 248}, {'<', 174}, {'>', 175},
};

// The scans for the end of an escape stop in front of this byte, so an unfinished escape does not
// swallow the mark.
constexpr uint8_t kEndMark = 253;  // end of an element text in the edit form

bool row_ok(int r) { return r >= 0 && r < 12; }
// The rows of the code pages' letters (3-10) hold bytes from 128 up only.
bool high_row(int r) { return r >= 3 && r <= 10; }

// The TK row of a code page's lower-case letters (wsklitM's numbers; a
// code page the table does not know reads as plain letters), and the
// memory code page's.
int codePageRow(int codePage) { return (codePage >= 0 && codePage <= 3) ? 2 * codePage + 3 : 1; }
int mrow() { return codePageRow(wsklitM); }

int punct_code(int c) {
  // Zero must be turned away here, because strchr would find the terminating zero of TK1 and give
  // it the code 105.
  if (c <= 0) return 0;
  const char* p = std::strchr(TK1, c);
  return p ? 74 + static_cast<int>(p - TK1) : 0;
}

}  // namespace

int WGtab(int c, int a, int b, int mode) {
  bool second = mode == 2 || mode == 4;
  // The paired modes also read row a + 1, and mode 4 row b + 1, so those rows are checked before
  // the table is touched.
  if (!row_ok(a) || !row_ok(b) || (second && !row_ok(a + 1)) || (mode == 4 && !row_ok(b + 1)))
    return (mode == 2 || mode == 3) ? 0 : c;
  // A byte below 128 is in none of the code pages' rows (every character
  // shown and every document byte recoded passes here).
  if (c < 128 && high_row(a) && (!second || high_row(a + 1)) && (mode != 1 || high_row(b)))
    return (mode == 2 || mode == 3) ? 0 : c;
  // The first matching column wins. The plain rows hold z twice, so a lookup from them gives ź and
  // never ż.
  for (int j = 0; j < 9; ++j) {
    if (c == TK[a][j]) return TK[b][j];
    if (mode == 1 && c == TK[b][j]) return TK[a][j];
    if (mode == 2 && c == TK[a + 1][j]) return TK[b][j];
    if (mode == 4 && c == TK[a + 1][j]) return TK[b + 1][j];
  }
  return (mode == 2 || mode == 3) ? 0 : c;
}

int TOUP(int c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  return WGtab(c, mrow(), mrow() + 1, 0);
}

int TOUP1(int c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 'A' && c <= 'Z') return c + 32;
  // Mode 1 searches both rows, so one call turns ą into Ą and Ą into ą.
  return WGtab(c, mrow(), mrow() + 1, 1);
}

// Both cases share a code: 'a' (97) and 'A' (65) give 2, 'z' gives 52, leaving odd codes free for
// Polish letters; '0' to '9' give 64 to 73. Pass c as an unsigned byte value, since a negative
// char counts as below 128 and gives 0.
int KODz(int c, int punct) {
  if (c >= 'a' && c <= 'z') return 2 * c - 192;
  if (c >= 'A' && c <= 'Z') return 2 * c - 128;
  if (c >= '0' && c <= '9') return c + 16;
  if (punct) {
    int p = punct_code(c);
    if (p) return p;
  }
  if (c < 128) return 0;
  return WGtab(c, mrow(), 0, 2);
}

int DEKODz(int code) {
  // The collation codes are looked up before the arithmetic, which handles only even codes up to
  // 52: 2 / 2 + 64 is 65, 'A'. Case is lost in coding, so capitals come back.
  if (code == 0) return ' ';
  for (int j = 0; j < 9; ++j)
    if (code == TK[0][j]) return TK[mrow() + 1][j];
  if (code >= 2 && code <= 52 && code % 2 == 0) return code / 2 + 64;
  if (code >= 64 && code <= 73) return code - 16;
  if (code >= 74 && code <= 104) return static_cast<unsigned char>(TK1[code - 74]);
  return 0;
}

int DEKODspc(int code) {
  if (code == 0) return '^';
  for (int j = 0; j < 9; ++j)
    if (code == TK[0][j]) return TK[10][j];
  if (code >= 74 && code <= 104) return 0;
  return DEKODz(code);
}

// Writes exactly n bytes and no terminating zero; a code without a character becomes a zero byte
// in out.
int DEKODt(const uint8_t* codes, char* out, int n, int raw) {
  for (int i = 0; i < n; ++i)
    out[i] = static_cast<char>(raw ? codes[i] : DEKODz(codes[i]));
  return 0;
}

// The result can be 0 while *start is not, for example in word mode when the text begins with a
// blank, so an empty key does not mean that the text is finished.
int KODt0(const uint8_t* text, int* start, int n, uint8_t* out, int max, int flags, int punct) {
  int step = flags & 0xFF;
  if (step <= 0) step = 1;
  int p = *start;
  // The end is fixed from the starting position on entry and does not move when "||" advances
  // *start.
  const int end = *start + n * step;
  int f = 0;
  int len = 0;
  while (p < end && len < max) {
    int c = text[p];
    if (c == '|') {
      if (p + step < end && text[p + step] == '|') {
        // "||": everything before it is dropped.
        len = 0;
        p += 2 * step;
        *start = p;
        f = 0;
        continue;
      }
      // A single "|" marks the next key but does not end this one: "ab|cd" gives the codes of abcd
      // with *start on c, and a call from there gives cd. Only the first "|" counts.
      if (f == 0) f = p + step;
      p += step;
      continue;
    }
    if (c == 186) break;
    if (c == '(' && (flags & 0x1000)) {
      int q = p + step;
      while (q < end && text[q] != ')') q += step;
      if (flags & 0x800) {
        // In word mode the next key starts on the ")" itself, so the skipped text is never coded
        // as words.
        if (f == 0 && q < end) f = q;
        p = q;
        break;
      }
      p = q;  // the ")" is coded as an ordinary character
      continue;
    }
    if (c == '~') {
      if (p + step < end && text[p + step] == '{') {
        int q = p + 2 * step;
        while (q < end && text[q] != '}' && text[q] != kEndMark) q += step;
        if (q < end && text[q] == '}') q += step;
        p = q;
      } else {
        p += 2 * step;  // "~" and the accent code; the letter is coded
      }
      continue;
    }
    int code = KODz(c, punct);
    // In word mode a character without a code ends the key, and the next one starts right behind
    // it.
    if ((code == 0 && (flags & 0x800)) || (c == ';' && (flags & 0x2000))) {
      if (f == 0) f = p + step;
      break;
    }
    if (code != 0) {
      out[len++] = static_cast<uint8_t>(code);
    } else if (len > 0 && out[len - 1] != 0) {
      out[len++] = 0;
    }
    p += step;
  }
  if (f == 0) {
    // Where the next key of the same text starts, if it has one.
    for (int q = p; q < end; q += step) {
      int c = text[q];
      if (c == '|' || ((flags & 0x800) && KODz(c, punct) == 0) || (c == ';' && (flags & 0x2000))) {
        if (q + step < end) f = q + step;
        break;
      }
    }
  }
  // A separator at the end is dropped, so "A " and "A" give the same key.
  if (len > 0 && out[len - 1] == 0) --len;
  for (int i = len; i < max; ++i) out[i] = 0;
  *start = f;
  return len;
}

int KODadj(uint8_t* key, int len, int index) {
  if (index < 0 || index >= kMaxIndexes) return 0;
  const IndexEntry& e = OPIind.e[index];
  if (!(e.flags & kIdxRightAlign)) return 0;
  return KODadjL(key, len, e.keyLen);
}

// Aligning right makes digit keys sort by value: "12" in length 4 changes from 65, 66, 0, 0 to 0,
// 0, 65, 66 and so follows "9", which is 0, 0, 0, 73. The buffer must have room for L bytes. The
// result is 0 whether or not anything moved.
int KODadjL(uint8_t* key, int len, int L) {
  if (L <= 0 || L > kMaxKeyLength) return 0;
  if (len > L) len = L;
  while (len > 0 && key[len - 1] == 0) --len;
  if (len == L || len == 0) return 0;
  // The two ranges may overlap, hence memmove; the front is cleared only after the codes have left
  // it.
  std::memmove(key + (L - len), key, static_cast<size_t>(len));
  std::memset(key, 0, static_cast<size_t>(L - len));
  return 0;
}

int KODkol(const uint8_t* text, int len, int pos) {
  int q = pos + 1;
  if (q >= len) return len;
  // Right behind a coded character the next position is returned even if it has no code, so a run
  // of separators is seen once, as the single zero KODt0 writes.
  if (pos >= 0 && KODz(text[pos], 0) != 0 && text[q] != '~' && text[q] != '|' && text[q] != 186) return q;
  if (text[q] == '~' && q + 1 < len && text[q + 1] == '{') {
    while (q < len && text[q] != '}') ++q;
    if (q < len) ++q;
  }
  while (q < len && KODz(text[q], 0) == 0) ++q;
  return q;
}

// Punctuation is compared as a separator, code 0. Key 2, 0, 4 equals "a  b": the first blank
// matches the zero, the second is passed over and b matches 4.
int KODpor(const uint8_t* key, int keylen, const uint8_t* text, int textlen) {
  int q = KODkol(text, textlen, -1);
  for (int i = 0; i < keylen; ++i) {
    if (q >= textlen) {
      // The text has run out; zeros left in the key are only its filling, so the two are still
      // equal.
      for (int k = i; k < keylen; ++k)
        if (key[k] != 0) return 1;
      return 0;
    }
    int c = KODz(text[q], 0);
    if (key[i] > c) return 1;
    if (key[i] < c) return 2;
    q = KODkol(text, textlen, q);
  }
  for (; q < textlen; ++q)
    if (KODz(text[q], 0) != 0) return 2;
  return 0;
}

// Only the text is upper-cased, so a lower-case letter in the pattern never matches.
int KODpors(const uint8_t* pattern, int plen, const uint8_t* text, int tlen) {
  if (tlen < plen) return -1;
  for (int i = 0; i < plen; ++i) {
    if (pattern[i] == '?') continue;
    if (pattern[i] != TOUP(text[i])) return -1;
  }
  return plen;
}

int KODnala0(int c, bool plain, int codePage) {
  if (!plain) return c;
  if (c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;
  // Mode 4 keeps the case, since the row found selects the plain row: in IBM Latin 2, 165 becomes
  // 'a' and 164 becomes 'A'.
  return WGtab(c, codePageRow(codePage), 1, 4);
}

int KODnala(int c, int mode) {
  if (mode == 0) return KODnala0(c, pollit != 0, wsklitM);
  // Only mode 1 depends on pollit here; mode 2 recodes whatever the setting.
  if (pollit == 0 && mode == 1) return c;
  if (c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;
  switch (mode) {
    case 1: return WGtab(c, 3, 1, 4);
    case 2: return WGtab(c, 3, mrow(), 4);
    default: return c;
  }
}

int TOSP(int c) { return (c == 252 || c == 253) ? ' ' : c; }
int TOSP1(int c) { return c == 176 ? ' ' : c; }

int KODwysw(int accent, int letter) {
  for (const Accented& a : TabWysw)
    if (accent == static_cast<uint8_t>(a.accent) && letter == static_cast<uint8_t>(a.letter)) return a.byte;
  return -1;
}

int KODwyswS(int code) {
  for (const Sign& s : TabWyswS)
    if (code == static_cast<uint8_t>(s.code)) return s.byte;
  return -1;
}

int KODbn(int* pos, int* count, int* flag) {
  *flag = 0;
  if (!BUFOR1) return 0;
  return KODbnT(BUFOR1, pos, count, flag, pollit != 0);
}

int KODbnT(const uint8_t* text, int* pos, int* count, int* flag, bool plain) {
  *flag = 0;
  int p = *pos;
  // Plain display steps over the accent code to the letter, so "~9c" gives c; it stops early when
  // the bytes run out or the end mark is next.
  if (plain) {
    for (int k = 0; k < 2; ++k) {
      if (*count > 0 && text[p + 1] != kEndMark) {
        ++p;
        --*count;
      }
    }
    *pos = p;
    return text[p];
  }
  if (*count <= 0) return text[p];
  int next = text[p + 1];
  // Signs need one byte after "~" and are tried first, so "~&" works even with *count at 1. No
  // sign code is also an accent code.
  for (const Sign& s : TabWyswS) {
    if (next == static_cast<uint8_t>(s.code)) {
      *pos = p + 1;
      --*count;
      return s.byte;
    }
  }
  // An accent without its letter gives 0 and leaves *pos and *count unchanged.
  if (*count < 2) return 0;
  int letter = text[p + 2];
  *pos = p + 2;
  *count -= 2;
  for (const Accented& a : TabWysw) {
    if (next == static_cast<uint8_t>(a.accent) && letter == static_cast<uint8_t>(a.letter)) {
      *flag = 1;
      return a.byte;
    }
  }
  // A pair outside the table shows its bare letter; both bytes are used up and *flag stays 0.
  return letter;
}

int KODuniEsc(uint8_t lead, int* len, int32_t* code, const uint8_t* input, int32_t avail, char* esc) {
  // One well-formed UTF-8 sequence (plat::decode_utf8, the one decoder of
  // every reader): an overlong form, a surrogate, a code point past
  // U+10FFFF, a sequence cut short, a continuation byte, 0xFE or 0xFF
  // starts none, and its first byte is "~N".
  (void)lead;  // input[0]
  int n = 0;
  int32_t cp = 0;
  if (input && avail > 0) {
    char32_t ch = 0;
    const int got = plat::decode_utf8(input, static_cast<size_t>(avail), &ch);
    // A one-byte result is handled like a failure, so an ASCII byte passed here would also become
    // "~N".
    if (got >= 2) {
      n = got;
      cp = static_cast<int32_t>(ch);
    }
  }
  int m;
  if (n == 0) {
    esc[0] = '~';
    esc[1] = 'N';
    m = 2;
    *len = 1;
    *code = 0;
  } else {
    m = 0;
    esc[m++] = '~';
    esc[m++] = '{';
    char digits[12];
    int d = 0;
    uint32_t v = static_cast<uint32_t>(cp);
    // Digits come out lowest first and are copied back in reverse. The bytes 208 175 are code
    // point 1071 and give "~{1071}A", the A from TABunikR[31]. The longest escape takes 11 bytes,
    // and no terminating zero is added.
    do {
      digits[d++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    while (d) esc[m++] = digits[--d];
    esc[m++] = '}';
    esc[m++] = (cp >= 1040 && cp <= 1103) ? static_cast<char>(TABunikR[cp - 1040]) : 'x';
    *len = n;
    *code = cp;
  }
  return m;
}

int KODuni(uint8_t lead, int* len, int32_t* code, const uint8_t* input, int32_t avail) {
  char esc[kKODuniEscMax];
  const int m = KODuniEsc(lead, len, code, input, avail, esc);
  int cap = DLBUF > 0 && DLBUF <= static_cast<int>(sizeof BUFOR) ? DLBUF : static_cast<int>(sizeof BUFOR);
  // The room is checked for the whole escape, so it is never written in part; *len and *code are
  // already set when -1 is returned.
  if (yyy < 0 || yyy + m > cap) return -1;
  std::memcpy(BUFOR + yyy, esc, static_cast<size_t>(m));
  yyy += m - 1;
  return 0;
}

int NAZprog(const char* /*word*/) {
  wsklitE = 1;
  wsklitK = 1;
  // The first letter sets the screen and the second the keyboard: "LW" gives 1 and 3. A missing or
  // unknown letter leaves 1.
  if (const char* v = std::getenv("QELW")) {
    auto pick = [](char c, int8_t dflt) -> int8_t {
      switch (c) {
        case 'M': case 'm': return 0;
        case 'L': case 'l': return 1;
        case 'I': case 'i': return 2;
        case 'W': case 'w': return 3;
        default: return dflt;
      }
    };
    if (v[0]) {
      wsklitE = pick(v[0], wsklitE);
      if (v[1]) wsklitK = pick(v[1], wsklitK);
    }
  }
  wsklitM = wsklitK;
  plat::set_screen_codepage(wsklitE);
  plat::set_keyboard_codepage(wsklitK);
  return 0;
}
