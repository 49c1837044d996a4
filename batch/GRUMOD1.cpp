// Batch list modification: element prompts and the option menu of a table
// of strings.
#include "batch/GRUMOD1.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/ROZNE.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "storage/BLADY.h"

int ZMrob[kZMrobSize];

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
    if (key == 10) {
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
    if (key != 10 && inSet(excluded, key)) continue;
    break;
  }

  int pick = end;  // the "q" row (or the row after the last) when none
  for (int i = 2; i < end; ++i) {
    if (key != 10 && carriesKey(table[i] + 1, key)) {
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
