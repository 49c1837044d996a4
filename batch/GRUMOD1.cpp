// Batch list modification: element prompts, the option menu of a table of
// strings with the option tables, and the edits of the working copy.
#include "batch/GRUMOD1.h"

#include <algorithm>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"

int ZMrob[kZMrobSize];

// ------------------------------------------------------------ the tables

const char* const TABprze[24] = {
    MZ("Co robić:"),
    "\nPBQVAZYISMKCEDWNURTOX8L?FG@",
    MZ("\x03Zmienić nazwę wybranych pól w dokumencie (P lub @) - zob. help"),
    MZ("\x3CZmienić nazwę pól bez pierwszego wystąpienia (B)"),
    MZ("\x04Zmienić nazwę wybranych podpól w dokumencie (Q)"),
    MZ("\x05Kopiować treść wybranego podpola do innego pola (V)"),
    MZ("\x06Podzielić pole gdy podpole wielokrotne (Z) - zob. help"),
    MZ("\x3DPowielić pole gdy podpole wielokrotne (Y lub A) - zob. help"),
    MZ("\x07Połączyć sąsiednie identyczne pola (I)"),
    MZ("\x33Połączyć sąsiednie identyczne podpola (S)"),
    MZ("\x34Przenieść pole w inne miejsce (M)"),
    MZ("\x35Kopiować pole ze zmianą nazwy (K)"),
    MZ("\x40" "Dopisać kropkę na końcu pola (C)"),
    MZ("\x36" "Dzielić podpole wg separatora lub liczby znaków (D lub G)"),
    MZ("\x3F" "Dzielić podpole na różne podpola (E)"),
    MZ("\x37Sortować podpole wg treści (W)"),
    MZ("\x39Powielić podpole z kolejnym numerem (N)"),
    MZ("\x3AUporządkować pola wg struktury (U lub F) - zob. help"),
    MZ("\x3AUporządkować podpola wybranych pól wg struktury (T)"),
    MZ("\x3BUporządkować pola wg treści podpola (R)"),
    MZ("\x42Rozbić (8) lub łączyć (L) pole 008 (8 lub L)"),
    MZ("\x3EWykonać makrooperację (O)"),
    MZ("\x64" "Działania super-specjalne (X)"),
    "q",
};

const char* const TABcomo[10] = {
    MZ("Co modyfikować (\"?\" - help):"),
    "PKTSAXL?",
    ".wskazany tekst (T)",
    ".szablon (S)",
    MZ(".od początku podpola do wskazanego tekstu (P)"),
    MZ(".od wskazanego tekstu do końca podpola (K)"),
    MZ(".początek podpola (A)"),
    ".koniec podpola (X)",
    ".tekst wg listy (L)",
    "q",
};

const char* const TABwarm[10] = {
    MZ("Określ warunek:"),
    "ETRPDX\nW",
    ".bez warunku (Enter)",
    MZ(".początek równy (T)"),
    MZ(".początek różny (R)"),
    MZ(".potwierdzać (P)"),
    MZ(".tylko gdy całe podpole równe wskazanemu tekstowi (X)"),
    MZ(".tylko gdy określona długość podpola (D)"),
    MZ(".pominąć pola nie spełniające warunku (W)"),
    "q",
};

const char* const TABjakT[9] = {
    MZ("Jak testować:"),
    "\nMDLWHX?",
    ".wg maski (M)",
    ".wg dokumentu wzorcowego (D)",
    MZ(".długość podpola (L)"),
    MZ(".porządek i powtórzenia wartości (W)"),
    ".wg hierarchii (H)",
    MZ(".maks. długość dokumentu (X)"),
    "q",
};

const char* const TABsys[9] = {
    MZ("Co robić (#B)"),
    "\nNBPURW",
    MZ("\x0BUstal dokument nadrzędny (N)"),
    MZ("\x47Usuń informacje, że dokument jest pobrany z innej bazy (B)"),
    MZ("\x48Usuń informacje, że dokument ma dokumenty podrzędne (P)"),
    MZ("\x49Usuń informacje, że dokument ma dokument nadrzędny (U)"),
    MZ("\x4AUsuń informacje, że dokument ma dokumenty podrzędne i/lub nadrzędny (R)"),
    MZ("\x4BZmień datę wprowadzenia (W)"),
    "q",
};

const char* const TABmov[kTABmovRows] = {
    MZ("Dopisać do pola:"),
    MZ("\x1D" " we wszystkich wystąpieniach (W)"),
    MZ("\x18" " tylko w 1. wystąpieniu (1)"),
    MZ("\x25" " w 1. wyst., w którym nie ma podpola (B)"),
    MZ("\x24" " w 1. wyst. podpola w 1. wyst. pola (P)"),
    MZ("\x13" " dopisać nowe pole (N)"),
    MZ("Czy dopisać pole gdy nie występuje:"),
    MZ("\x05" " nie (N)"),
    MZ("\x1C" " tak - zgodnie ze strukturą (S)"),
    MZ("\x1D" " tak - na początku dokumentu (P)"),
    MZ("\x1A" " tak - na końcu dokumentu (K)"),
    MZ("Kiedy dopisywać podpole:"),
    MZ("\x08" " zawsze (Z)"),
    MZ("\x13" " gdy nie występuje (N)"),
    MZ("\x0F" " gdy występuje (W) (dopisanie do podpola)"),
    "0",
    MZ("Gdzie dopisywać podpole:"),
    MZ("\x16" " zgodnie ze strukturą (S)"),
    MZ("\x12" " na początku pola (P)"),
    MZ("\x0F" " na końcu pola (K)"),
    MZ("\x0D" " za podpolem (Z)"),
    MZ("Gdzie dopisać do podpola:"),
    MZ("\x0D" " na początku (P) (ze spacją)"),
    MZ("\x0A" " na końcu (K) (ze spacją)"),
    MZ("\x0D" " na początku (A) (bez spacji)"),
    MZ("\x0A" " na końcu (B) (bez spacji)"),
    MZ("Skąd brać treść:"),
    MZ("\x0D" " treść stała (S)"),
    MZ("\x12" " z innego podpola (P)"),
    MZ("\x0E" " z klawiatury (K)"),
    MZ("\x0F" " dopisanie zer (U)"),
    MZ("\x18" " ze zbioru zewnętrznego (Z)"),
    MZ("\x06" " suma (I) innych podpól"),
    MZ("\x08" " liczba (L) innych podpól"),
    MZ("\x0E" " nr dokumentu (N)"),
    MZ("\x0E" " data bieżąca (D)"),
    MZ("\x13" " data wprowadzenia (W)"),
    MZ("\x12" " data modyfikacji (M)"),
    MZ("\x15" " z zewnętrznej listy (X)"),
    MZ("Co dopisać:"),
    MZ("\x16" " pierwsze wystąpienie (1)"),
    MZ("\x17" " wszystkie wystąpienia (W)"),
};

const int kTABmovGroup[kTABmovGroups + 1] = {0, 6, 11, 15, 16, 21, 26, 39, 42};

namespace {

constexpr int kNameWidth = 12;

// Keeps a typed name in the scratch area at offset `at`.
void keepName(int at, const char* name, int len) {
  if (len < 0) len = 0;
  if (len > kNameWidth) len = kNameWidth;
  std::memcpy(rob + at, name, static_cast<size_t>(len));
  rob[at + len] = 0;
}

// The key letters of an option text: the character right after its last
// "(" and the one right before its last ")"; -1 where there is none.
void keyCells(const char* text, int* first, int* second) {
  *first = *second = -1;
  const char* open = std::strrchr(text, '(');
  const char* close = std::strrchr(text, ')');
  if (open && open[1] != 0 && open[1] != ')') *first = static_cast<int>(open + 1 - text);
  if (close && close > text && close[-1] != '(') *second = static_cast<int>(close - 1 - text);
}

// 1 when the option text carries the key: a "(" followed by it or a ")"
// preceded by it.
bool carriesKey(const char* text, int key) {
  for (int i = 0; text[i]; ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    if (c == '(' && static_cast<unsigned char>(text[i + 1]) == key) return true;
    if (c == ')' && i > 0 && static_cast<unsigned char>(text[i - 1]) == key) return true;
  }
  return false;
}

// The first key of an option text (0 none).
int firstKey(const char* text) {
  int a, b;
  keyCells(text, &a, &b);
  if (a >= 0) return static_cast<unsigned char>(text[a]);
  if (b >= 0) return static_cast<unsigned char>(text[b]);
  return 0;
}

bool inSet(const char* set, int key) {
  if (!set || key <= 0) return false;
  for (const char* q = set; *q; ++q)
    if (static_cast<unsigned char>(*q) == key) return true;
  return false;
}

// Where a table menu is drawn.
struct MenuArea {
  int top;      // title row
  int titleCol;
  int optCol;
  int cursorCol;
  bool boxed;
  int rows;     // rows of the area (title included)
};

void clearArea(const MenuArea& a) {
  if (a.boxed) {
    CLREKR1O(16, 62, a.top, a.top + a.rows);
  } else {
    int end = a.top + a.rows;
    if (end > 25) end = 25;
    CLREKRj(a.top, end);
  }
}

// Prints an option text (without its code byte) at row r, highlighting the
// key cells named (-1 none).
void showOption(const MenuArea& a, int r, const char* text, int hi1, int hi2) {
  if (r < 0 || r > 24) return;
  EKRpri1(r * 100 + a.optCol, text);
  for (int h : {hi1, hi2}) {
    if (h < 0) continue;
    const int col = a.optCol + h;
    if (col < 80) EKRdisCi(r * 80 + col, static_cast<unsigned char>(text[h]), EinsiZ);
  }
}

}  // namespace

int LISpp(int n, int col1, int col2) {
  const int r = 8 + n;
  EKRpri1(r * 100 + col1, "pole:");
  GOTOXY2(r * 100 + col2);
  char name[104] = {};
  int len = scanjwh(name, kNameWidth, 1);
  if (len > kNameWidth) len = kNameWidth;
  keepName(0, name, len);
  if (len <= 0) {
    if (n == 0) return -3;
    if (n > 0 && 2 * n < kZMrobSize) ZMrob[2 * n] = -1;
    return -2;
  }
  const int f = SZSTRP(reinterpret_cast<const unsigned char*>(name), len);
  if (f < 0) {
    BLAN(275);
    return -1;
  }
  return f;
}

int LISqq1(int f, int pos) {
  GOTOXY2(pos);
  char name[104] = {};
  int len = scanjwh(name, kNameWidth, 2 + (f < 0 ? 0 : f));
  if (len > kNameWidth) len = kNameWidth;
  keepName(kLISqqName, name, len);
  if (len <= 0) return -2;
  const int s = SZSTRQ(reinterpret_cast<const unsigned char*>(name), len, f);
  if (s < 0) {
    BLAN(270);
    return -1;
  }
  return s;
}

int LIStabE(int row, int last, const char* const* table, int* chosen, const char* help, const char* excluded) {
  MenuArea a{};
  if (row < 0) {
    a = {-row, 16, 21, 44, true, 7};
  } else {
    a = {row, 0, 5, 66, false, last > 0 ? last : 1};
  }
  if (a.top > 24) a.top = 24;
  const char* keys = table[1] ? table[1] : "";

  // The option rows: 2 .. last, up to the "q" row.
  int end = 2;
  while (end <= last && table[end] && table[end][0] != 'q') ++end;

  clearArea(a);
  EKRpri1(a.top * 100 + a.titleCol, table[0]);
  int r = a.top + 1;
  for (int i = 2; i < end; ++i) {
    const char* text = table[i] + 1;
    if (inSet(excluded, firstKey(text))) continue;
    int k1, k2;
    keyCells(text, &k1, &k2);
    // The letter before ")" is a second key only when the menu takes it
    // ("(P lub @)"), not the end of a word such as "(Enter)".
    if (k2 >= 0 && (k2 == k1 || !inSet(keys, static_cast<unsigned char>(text[k2])))) k2 = -1;
    showOption(a, r++, text, k1, k2);
  }
  GOTOXY2(a.top * 100 + a.cursorCol);

  const bool enter = std::strchr(keys, '\n') != nullptr;
  int key;
  for (;;) {
    key = getzn("*", "", 2);
    if (key == kKeyEnter) {
      if (!enter) continue;
      key = static_cast<unsigned char>(keys[0]);
    } else if (!inSet(keys, key)) {
      continue;
    }
    if (key == '?') {
      HLPszu(help ? help : "", 0);
      GOTOXY2(a.top * 100 + a.cursorCol);
      continue;
    }
    if (key != kKeyEnter && inSet(excluded, key)) continue;
    break;
  }

  int pick = end;  // the "q" row (or the row after the last) when none
  for (int i = 2; i < end; ++i) {
    if (key != kKeyEnter && carriesKey(table[i] + 1, key)) {
      pick = i;
      break;
    }
  }
  clearArea(a);
  EKRpri1(a.top * 100 + a.titleCol, table[0]);
  if (pick < end) {
    const char* text = table[pick] + 1;
    int hi = -1;
    for (int i = 0; text[i]; ++i) {
      const int c = static_cast<unsigned char>(text[i]);
      if ((c == '(' && static_cast<unsigned char>(text[i + 1]) == key) ||
          (c == ')' && i > 0 && static_cast<unsigned char>(text[i - 1]) == key)) {
        hi = c == '(' ? i + 1 : i - 1;
        break;
      }
    }
    showOption(a, a.top + 1, text, hi, -1);
  }
  if (chosen) *chosen = pick;
  return key;
}

// ------------------------------------------------------------- LISnrqq

namespace {

// The width codes of the names typed: 12 columns on history list 3, or 88
// columns on history list 2 for a field name that is to be recalled.
constexpr int kNameCode = 400 + kNameWidth;
constexpr int kRecalledNameCode = 300 + 88;

// Reads a name at the cursor into rob + at (code: width and history list
// as for scanjw; "?" picks from list `list`): its length, 0 for an empty
// answer.
int readName(int at, int code, int list) {
  char name[104] = {};
  int len = scanjwhh(name, code, list);
  if (len > kNameWidth) len = kNameWidth;
  keepName(at, name, len);
  return len;
}

const unsigned char* keptName(int at) { return rob + at; }

bool isStar(int at, int len) { return len == 1 && rob[at] == '*'; }

}  // namespace

int LISnrqq(int row, int flags) {
  for (;;) {
    CLREKRi(row);
    EKRpri1(row * 100 + 10, "pole:");
    GOTOXY2(row * 100 + 16);
    const int flen = readName(0, (flags & kNrqqHistory) ? kRecalledNameCode : kNameCode, 1);
    if (flen <= 0) return -1;
    if ((flags & kNrqqFieldStar) && isStar(0, flen)) return -2;
    const int f = SZSTRP(keptName(0), flen);
    if (f < 0) {
      BLAN(275);
      continue;
    }
    if (flags & kNrqqFieldOnly) return f;
    EKRpri1(row * 100 + 41, "podpole:");
    GOTOXY2(row * 100 + 51);
    const int slen = readName(kLISqqName, kNameCode, 2 + f);
    if (slen <= 0) continue;
    if ((flags & kNrqqSubStar) && isStar(kLISqqName, slen)) return f;
    const int s = SZSTRQ(keptName(kLISqqName), slen, f);
    if (s >= 0) return s;
    BLAN(270);
  }
}

int LISnrwk(int index, int row) {
  const int e = LISnrqq(row, 0);
  if (index >= 0 && index < kZMrobSize) ZMrob[index] = e;
  return e == -1 ? -1 : 0;
}

// ------------------------------------------- edits of the working copy

namespace {

// Whether the texts can take `count` more bytes and stay below the record
// buffer's capacity; when not, says so (message 665).
bool roomFor(int count) {
  if (BUFmy1 + count < DLBUF) return true;
  BLAN(665);
  return false;
}

}  // namespace

int LISdopq(int element, int at) {
  const int n = OPIdok1.h.count;
  if (at < 0 || at > n) return -1;
  if (n >= kDocEntryRoom) {
    BLAN(680);
    return -1;
  }
  if (!roomFor(2)) return -1;
  const int pos = at == n ? BUFmy1 : OPIdok1.e[at].position;
  if (WPDOKQ1(at, element, pos) != 0) return -1;
  if (!CZYpole(element)) return 0;
  // An empty text at pos: every text at or behind it moves one byte up.  A
  // field entry at pos before the new one now opens with the new subfield
  // and keeps its offset.
  std::memmove(BUFOR1 + pos + 1, BUFOR1 + pos, static_cast<size_t>(BUFmy1 - pos));
  BUFOR1[pos] = kTextEnd;
  ++BUFmy1;
  for (int i = 0; i <= n; ++i) {
    if (i == at) continue;
    ElementEntry& e = OPIdok1.e[i];
    if (e.position > pos || (e.position == pos && (i > at || CZYpole(e.element)))) ++e.position;
  }
  return 0;
}

int LISdott(int count, int pos, int from) {
  if (count <= 0) return 0;
  if (pos < 0 || pos > BUFmy1 || !roomFor(count)) return -1;
  std::memmove(BUFOR1 + pos + count, BUFOR1 + pos, static_cast<size_t>(BUFmy1 - pos));
  for (int i = 0; i < OPIdok1.h.count; ++i)
    if (OPIdok1.e[i].position > pos) OPIdok1.e[i].position = static_cast<uint16_t>(OPIdok1.e[i].position + count);
  std::memcpy(BUFOR1 + pos, rob + from, static_cast<size_t>(count));
  return 0;
}

namespace {

constexpr int kLine = 80;  // the record's texts are padded in whole lines

// Drops the last line of the texts when it is all blanks and lies wholly
// behind `keep` (the opened bytes, blank until the caller fills them, stay).
void dropBlankLine(int keep) {
  if (BUFmy1 - kLine < keep) return;
  for (int p = BUFmy1 - kLine; p < BUFmy1; ++p)
    if (BUFOR1[p] != ' ') return;
  BUFmy1 -= kLine;
}

}  // namespace

int LISmod5a(int pos, int count) {
  if (count <= 0) return 0;
  // The texts themselves must fit, the padding only where it still does.
  if (pos < 0 || pos > BUFmy1 || !roomFor(count)) return -1;
  const int used = BUFmy1;
  const int grown = std::min(used + (count + kLine - 1) / kLine * kLine, DLBUF);
  std::memmove(BUFOR1 + pos + count, BUFOR1 + pos, static_cast<size_t>(used - pos));
  std::memset(BUFOR1 + pos, ' ', static_cast<size_t>(count));
  std::memset(BUFOR1 + used + count, ' ', static_cast<size_t>(grown - used - count));
  for (int i = 0; i < OPIdok1.h.count; ++i)
    if (OPIdok1.e[i].position > pos) OPIdok1.e[i].position = static_cast<uint16_t>(OPIdok1.e[i].position + count);
  BUFmy1 = grown;
  dropBlankLine(pos + count);
  return 0;
}

int LISmod5b(int pos, int count) {
  if (count <= 0 || pos < 0 || pos >= BUFmy1) return 0;
  count = std::min(count, BUFmy1 - pos);
  std::memmove(BUFOR1 + pos, BUFOR1 + pos + count, static_cast<size_t>(BUFmy1 - pos - count));
  std::memset(BUFOR1 + BUFmy1 - count, ' ', static_cast<size_t>(count));
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    ElementEntry& e = OPIdok1.e[i];
    if (e.position > pos) e.position = static_cast<uint16_t>(std::max(pos, e.position - count));
  }
  BUFmy1 -= count;
  dropBlankLine(0);
  return 0;
}

int LISgdzie(int how, int element, int target) {
  const int n = OPIdok1.h.count;
  switch (how) {
    case 'K':
      return n;
    case 'S':
      for (int i = 0; i < n; ++i)
        if (!CZYpoleN(i, 1) && OPIdok1.e[i].element > element) return i;
      return n;
    case 'D':
      for (int i = 0; i < n; ++i)
        if (OPIdok1.e[i].element == target) return i;
      return -1;
    case 'Z':
      for (int i = n - 1; i >= 0; --i)
        if (OPIdok1.e[i].element == target) return DAJnpd(i, 3);
      return -1;
    default:
      return 0;
  }
}

namespace {

// The length of the text at `at` of the copy (`size` bytes), its 0xFD
// included; a text the copy cuts off counts up to the copy's end.
int textSpan(const unsigned char* copy, int size, int at) {
  if (at < 0 || at >= size) return 0;
  const void* end = std::memchr(copy + at, kTextEnd, static_cast<size_t>(size - at));
  return end ? static_cast<int>(static_cast<const unsigned char*>(end) - (copy + at)) + 1 : size - at;
}

}  // namespace

int LISbb1(int copy) {
  const int size = BUFmy1;
  if (size < 0 || size > DLBUF) return -1;
  if (copy) std::memcpy(BUFOR, BUFOR1, static_cast<size_t>(size));
  const int n = OPIdok1.h.count;
  // Entries that share a text get a copy each: the rewritten texts may be
  // longer than the old ones, and must fit before anything is moved.
  int need = 0;
  for (int i = 0; i < n; ++i) {
    if (!CZYpoleN(i, 1)) continue;
    const int span = textSpan(BUFOR, size, OPIdok1.e[i].position);
    need += span;
    if (span == 0 || BUFOR[OPIdok1.e[i].position + span - 1] != kTextEnd) ++need;
  }
  if (need > DLBUF) return -1;
  int w = 0;
  for (int i = 0; i < n; ++i) {
    ElementEntry& e = OPIdok1.e[i];
    const int old = e.position;
    e.position = static_cast<uint16_t>(w);
    if (!CZYpole(e.element)) continue;
    const int span = textSpan(BUFOR, size, old);
    std::memcpy(BUFOR1 + w, BUFOR + old, static_cast<size_t>(span));
    w += span;
    if (span == 0 || BUFOR1[w - 1] != kTextEnd) BUFOR1[w++] = kTextEnd;
  }
  BUFmy1 = w;
  return 0;
}
