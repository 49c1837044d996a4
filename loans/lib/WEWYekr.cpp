// The form editor: see WEWYekr.h.
#include "loans/lib/WEWYekr.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "storage/ascii.h"

namespace loans {

// Edits a form of fixed fields in place, working through three shared pointers that must be set
// before WEWYekr is called, since the helpers read them directly. WEWYekr draws the visible
// fields, then loops: it places the cursor, reads a key, and either stores a character that WEWYzn
// accepts or moves to another field. Characters go straight into the caller's buffer, so there is
// no earlier content to go back to on leaving.
const FormField* WEWYpol = nullptr;
char* WEWYbuf = nullptr;
const uint8_t* WEWYwid = nullptr;

namespace {

int fieldCount() {
  int n = 0;
  while (WEWYpol[n].length != 0) ++n;
  return n;
}

bool visible(int f) { return WEWYwid[WEWYpol[f].row] != 0; }

// The next (step 1) or previous (step -1) visible field after f, wrapping;
// f itself when no other is visible.
int nextVisible(int f, int step, int n) {
  for (int i = 1; i <= n; ++i) {
    // The second modulo keeps a backward step in range: with f = 0, step = -1 and n = 5, -1 % 5 is
    // -1, and adding 5 gives field 4.
    const int g = ((f + step * i) % n + n) % n;
    if (visible(g)) return g;
  }
  return f;
}

// Up and Down: the nearest visible field in that direction on another row.
int otherRow(int f, int step, int n) {
  for (int i = 1; i < n; ++i) {
    // Fields are scanned in table order, not by screen distance, so the order of the table decides
    // where Up and Down land.
    const int g = ((f + step * i) % n + n) % n;
    if (visible(g) && WEWYpol[g].row != WEWYpol[f].row) return g;
  }
  return f;
}

// An item move: field to field, wrapping, to the first visible field of an
// upper-case type; back at f when there is none.
int nextItem(int f, int step, int n) {
  for (int i = 1; i < n; ++i) {
    const int g = ((f + step * i) % n + n) % n;
    const char t = WEWYpol[g].type;
    // A backward move from the day of a date R, m, d stops at that same date's R.
    if (visible(g) && t >= 'A' && t <= 'Z') return g;
  }
  return f;
}

void drawField(int f) {
  const FormField& p = WEWYpol[f];
  char text[256];
  for (int i = 0; i < p.length; ++i) {
    const char c = WEWYbuf[p.offset + i];
    // A NUL would end the text early, so it is shown as a blank; the buffer keeps it.
    text[i] = c == 0 ? ' ' : c;
  }
  text[p.length] = 0;
  EKRpri1(p.row * 100 + p.column, text);
}

void place(int f, int pos) { GOTOXY2(WEWYpol[f].row * 100 + WEWYpol[f].column + pos); }

}  // namespace

bool WEWYzn(char type, int pos, int c, char before) {
  const bool digit = c >= '0' && c <= '9';
  switch (asciiUpper(type)) {
    case 'T': return true;
    case 'L': return digit || (c == ' ' && (pos == 0 || before == ' '));
    // Only the first digit is bounded for years, months and days; the value as a whole is not
    // checked here.
    case 'R': return digit && (pos != 0 || (c >= '1' && c <= '2'));
    case 'M': return digit && (pos != 0 || c <= '1');
    case 'D': return digit && (pos != 0 || c <= '3');
    default: return false;
  }
}

int WEWYekr(int start) {
  const int n = fieldCount();
  int first = -1, last = -1;
  for (int f = 0; f < n; ++f) {
    if (!visible(f)) continue;
    if (first < 0) first = f;
    last = f;
  }
  if (first < 0) return 0;  // nothing to edit
  for (int f = first; f <= last; ++f)
    if (visible(f)) drawField(f);
  int cur = start < first ? first : start;
  // A start past the table wraps round to the first visible field.
  if (cur >= n || !visible(cur)) cur = nextVisible(cur >= n ? n - 1 : cur, 1, n);
  int pos = 0;
  KURSOR(2);  // the block cursor
  for (;;) {
    place(cur, pos);
    const int k = getzn("*", "*", 0);
    const FormField& p = WEWYpol[cur];
    const char t = asciiUpper(p.type);
    // 127 is kept out of the typed characters because the switch below handles it with Backspace.
    if (k > 0 && k != 127 && k >= ' ' && k < 256) {
      if (k == '*' && (t == 'R' || t == 'M' || t == 'D')) {
        // Today's year, month or day from the system date (CCYYMMDD).
        char today[16] = {};
        BDATj(today, 6);
        // From 20240517 the year is taken at 0, the month at 4 and the day at 6.
        const int at = t == 'R' ? 0 : (t == 'M' ? 4 : 6);
        std::memcpy(WEWYbuf + p.offset, today + at, p.length);
        drawField(cur);
        cur = nextVisible(cur, 1, n);
        pos = 0;
        continue;
      }
      const char before = pos > 0 ? WEWYbuf[p.offset + pos - 1] : ' ';
      if (!WEWYzn(p.type, pos, k, before)) continue;
      WEWYbuf[p.offset + pos] = static_cast<char>(k);
      drawField(cur);
      if (++pos >= p.length) {
        cur = nextVisible(cur, 1, n);
        pos = 0;
      }
      continue;
    }
    switch (k) {
      case kKeyBackspace:
      case kKeyLeft:
      case kKeyDel:
      case 127:
        // These keys only move the cursor; nothing is erased.
        if (pos > 0) {
          --pos;
        } else {
          cur = nextVisible(cur, -1, n);
          pos = WEWYpol[cur].length - 1;
        }
        break;
      case kKeyRight:
        if (++pos >= p.length) {
          cur = nextVisible(cur, 1, n);
          pos = 0;
        }
        break;
      case kKeyTab:
      case kKeyCtrlRight:
        cur = nextItem(cur, 1, n);
        pos = 0;
        break;
      case kKeyCtrlLeft:
        cur = nextItem(cur, -1, n);
        pos = 0;
        break;
      case kKeyUp:
        cur = otherRow(cur, -1, n);
        pos = 0;
        break;
      case kKeyDown:
        cur = otherRow(cur, 1, n);
        pos = 0;
        break;
      case kKeyHome:
      case kKeyPgUp:
      case kKeyCtrlHome:
      case kKeyCtrlPgUp:
        cur = first;
        pos = 0;
        break;
      case kKeyEnd:
      case kKeyPgDn:
      case kKeyCtrlEnd:
      case kKeyCtrlPgDn:
        cur = last;
        pos = 0;
        break;
      case kKeyEnter:
      // Both keys return the same 0, so the caller cannot tell them apart.
      case kKeyF10:
        KURSOR(0);
        return 0;
      default:  // F1, Shift+F1 and every other key: no effect
        break;
    }
  }
}

}  // namespace loans
