// The criteria editor.
#include "retrieval/OPRKRY.h"

#include <cstdint>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "retrieval/OPRBUF.h"
#include "retrieval/SZU.h"
#include "retrieval/USTKRY.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"

int EKRpoc = 0;
int EKRx = 4, EKRy = 28, EKRxy = 4 * 160 + 28 * 2, EKRmy = 71;

namespace {

constexpr int kFirstLine = 4;
constexpr int kOp = 28;
constexpr int kOp2 = 29;
constexpr int kValue = 31;
constexpr int kEmpty = 176;  // an empty cell
constexpr int kNameMax = 25;  // a name typed for the quick add

int rowCount() { return KRYTile() < 0 ? 0 : (KRYTile() > kKrytCriteria ? kKrytCriteria : KRYTile()); }
int curRow() { return EKRx - kFirstLine; }
int lineOf(int r) { return kFirstLine + r; }

int at(int line, int col) { return EKRscaCc(line * 80 + col); }

// The characters typed or pasted past the last cell of a row's value, which
// the cells cannot show: kept beside their row, one rest for each row, so
// that every row run past its width keeps its own; they are taken with the
// cells as one text, coded and cut to the key length as the index cuts its
// keys, so that a value longer than the row (a title pasted from its
// record) still finds the record, beside any number of others.  A change
// of the row's cells, or the form drawn again, drops that row's rest (the
// form drawn again shows each value as taken in, which fits its cells).
struct PastTheRow {
  bool open = false;   // the last key filled the last cell: the next goes here
  uint8_t text[256];
  int n = 0;
};
PastTheRow g_past[kKrytCriteria];

// The rest of screen line `line`, nullptr for a line of no row.
PastTheRow* pastOf(int line) {
  const int r = line - kFirstLine;
  return r >= 0 && r < kKrytCriteria ? &g_past[r] : nullptr;
}

void dropPast(int line) {
  if (PastTheRow* p = pastOf(line)) {
    p->open = false;
    p->n = 0;
  }
}

void dropAllPast() {
  for (int r = 0; r < kKrytCriteria; ++r) dropPast(kFirstLine + r);
}

bool pattern(int c);

// The form drawn again: a field or subfield row whose value holds more
// codes than its cells show (a text taken in from past its width) gets
// them back as its rest, decoded as the cells show the others, so that the
// next take-in codes the same whole value.
void restFromValue(int r) {
  PastTheRow& p = g_past[r];
  p.open = false;
  p.n = 0;
  const int op = KRYop(r);
  if (KRYkind(r) != 1 || pattern(op) || JAKIopR(op) > 7) return;
  const uint8_t* v = KRYval(r);
  const int w = DISPkry3(r);
  if (v[0] == 0 || w <= 0 || w >= kKrytValue) return;  // empty, or aligned right by a walk
  int last = kKrytValue;
  while (last > w && v[last - 1] == 0) --last;
  for (int k = w; k < last && p.n < static_cast<int>(sizeof p.text); ++k)
    p.text[p.n++] = static_cast<uint8_t>(DEKODz(v[k]));
}

void setAt(int line, int col, int c) {
  dropPast(line);
  EKRdisCi(line * 80 + col, c, EnoriZ);
}
bool blankCell(int c) { return c == ' ' || c == kEmpty; }

bool hasOperator(int line) { return at(line, kOp) != kEmpty; }
// The operators that take no second character.
bool single(int c) { return c == '=' || c == '#' || c == '!' || c == '^' || c == '@'; }
bool codable(int c) { return KODz(c, 0) != 0; }
// A character the value of row r codes: letters and digits, and the
// punctuation of an index that keeps it.
bool codableIn(int r, int c) { return KODz(c, KRYpunct(r)) != 0; }
// A character the value of a row takes: one it codes, and one its index
// makes a separator of, as of a blank (a dash, a quote, an apostrophe of an
// index that keeps no punctuation), so that "P-201" typed as the record
// holds it is coded as "P 201" is, not run together as "P201".
// (A system variable's number or date takes only what it codes.)
bool takenIn(int r, int c) {
  if (c == ' ' || codableIn(r, c)) return true;
  return KRYkind(r) != 2 && c > 32 && c != 127 && c != kEmpty && c < 252;
}
bool pattern(int c) { return c == '@' || c == '^'; }

// The operators a row of this kind admits.
bool admitted(int r, int c) {
  const int op = JAKIopR(c);
  if (op == 18) return false;
  switch (KRYkind(r)) {
    case 1: return true;
    case 0: return op <= 3;
    default: {
      const int e = KRYel(r);
      if (op <= 5) return true;
      if (op == 6 || op == 7) return e == 10002 || e == 10003 || e == 10007;
      if (op == 8 || op == 9) return e >= 10003 && e <= 10006;
      return false;
    }
  }
}

// The value cells of a line shown empty.
void emptyValue(int line, int r) {
  for (int k = 0; k < DISPkry3(r); ++k) setAt(line, kValue + k, kEmpty);
}

void placeCursor() {
  EKRxy = EKRx * 160 + EKRy * 2;
  GOTOXY2(EKRx * 100 + EKRy);
}

// A character typed on the operator cell that begins a value: the
// operator becomes '=', the character the value's first.
void valueBegun(int c) {
  const int line = EKRx;
  const int before = at(line, kOp);
  const bool wasBlank = before != kEmpty && JAKIopR(before) > 7;  // no value shown
  setAt(line, kOp, '=');
  setAt(line, kOp2, ' ');
  if (wasBlank) emptyValue(line, curRow());
  setAt(line, kValue, c);
  EKRy = kValue + 1;
  USTir(0);
}

// A character typed on the screen, taken by the column it is typed on.
void typed(int c) {
  const int r = curRow();
  if (r < 0 || r >= rowCount()) return;
  if (EKRy == kOp) {
    // A character that cannot be coded (and the digit 1) is an operator.
    if (!codable(c) || c == '1') {
      if (admitted(r, c)) REPLACK(c);
      // One the row does not admit still begins a value of an index that
      // keeps punctuation (a quote, a dash).
      else if (c != '1' && codableIn(r, c)) valueBegun(c);
      return;
    }
    REPLACK(c);
    return;
  }
  if (EKRy == kOp2) {
    if (c == ' ' || c == '=' || codableIn(r, c)) REPLACK(c);
    return;
  }
  if (pattern(at(EKRx, kOp)) ? c < 32 : !takenIn(r, c)) return;
  PastTheRow* past = pastOf(EKRx);
  if (past && past->open) {
    // Past the last cell: kept beside the row, never over its last cell.
    if (past->n < static_cast<int>(sizeof past->text)) past->text[past->n++] = static_cast<uint8_t>(c);
    return;
  }
  if (insrep == 0) INSERTK(c);
  else REPLACK(c);
  if (past && EKRy >= EKRmy) {
    // The last cell filled: what follows goes past it.
    past->open = true;
    past->n = 0;
  }
}

// Alt+F6 and a hexadecimal digit: the keystroke buffer typed.
void playBuffer() {
  const int k = getzn("*", "*", 2);
  int n;
  if (k >= '0' && k <= '9') n = k - '0';
  else if (k >= 'A' && k <= 'F') n = k - 'A' + 10;
  else return;
  const int L = BufRob[n][0];
  const int len = L > 128 ? L - 100 : L;
  for (int i = 0; i < len && i < 128; ++i) {
    const int c = BufRob[n][1 + i];
    if (c < 32) continue;
    USTKURK();
    typed(c);
  }
}

// The value of row r from its cells on the screen: upper-case text for
// patterns and system variables, else a CodedKey.
void takeValue(int line, int r, int op, uint8_t out[kKrytValue]) {
  std::memset(out, 0, kKrytValue);
  int w = DISPkry3(r);
  if (w > kKrytTyped) w = kKrytTyped;
  uint8_t cells[kKrytTyped];
  for (int k = 0; k < w; ++k) cells[k] = static_cast<uint8_t>(at(line, kValue + k));
  if (pattern(op) || KRYkind(r) == 2) {
    MOVt1(cells, w, out);
    return;
  }
  for (int k = 0; k < w; ++k)
    cells[k] = static_cast<uint8_t>(TOSP1(cells[k]));
  const PastTheRow* past = pastOf(line);
  if (!past || past->n == 0 || w == 0) {
    KRYkoduj(r, cells, w, out);
    return;
  }
  // The cells and what was typed past them: one text.
  uint8_t whole[kKrytTyped + sizeof past->text];
  std::memcpy(whole, cells, static_cast<size_t>(w));
  std::memcpy(whole + w, past->text, static_cast<size_t>(past->n));
  KRYkoduj(r, whole, w + past->n, out);
}

// An operator that needs no value: blank, '>' and those above '@'.
bool needsNoValue(int op) {
  const int code = JAKIopR(op);
  return code == 0 || code == 3 || code > 7;
}

bool emptyKey(const uint8_t* v) {
  for (int k = 0; k < kKrytValue; ++k)
    if (v[k] != 0) return false;
  return true;
}

// The indexes of the list's first group: those of the main database.
int firstGroup() {
  int n = 0;
  while (n < OPIindI.count && n < kMaxIndexes && OPIindI.slot[n] == 0) ++n;
  return n;
}

// The field an element belongs to.
int fieldOf(int e) { return CZYpole(e) ? DAJPPS(e) : e; }

// One step through the order of F4 and F5: the indexes of the first group,
// then the elements in the criterion stepping cycle.  false at either end.
bool stepOrder(int step, int* kind, int* el) {
  const int group = firstGroup();
  if (*kind == 0) {
    if (step < 0) {
      if (*el <= 0) return false;
      --*el;
      return true;
    }
    if (*el + 1 < group) {
      ++*el;
      return true;
    }
    const int e = DAJnqq(-1);
    if (e < 0) return false;
    *kind = 1;
    *el = e;
    return true;
  }
  const int e = step > 0 ? DAJnqq(*el) : DAJpqq(*el);
  if (e >= 0) {
    *el = e;
    return true;
  }
  if (step > 0 || group == 0) return false;
  *kind = 0;
  *el = group - 1;
  return true;
}

// A name abbreviates another: equal over the shorter of the two.
bool abbreviates(const uint8_t* word, int len, const char* name, int nameLen) {
  const int m = len < nameLen ? len : nameLen;
  return m > 0 && std::memcmp(word, name, static_cast<size_t>(m)) == 0;
}

// The name typed on row 24 for the quick add (first key given): its
// length, 0 when the input was left empty or cancelled.
int readName(uint8_t* out, int first) {
  int n = 0;
  for (int k = first;; k = getzn("*", "*", 0)) {
    if (k == kKeyEnter) return n;
    if (k == kKeyEsc || k == -scan::F10) return 0;
    if (k == kKeyBackspace) {
      if (n > 0) pric1(2400 + --n, ' ');
    } else if (k >= 32 && n < kNameMax && !(k == ' ' && n == 0)) {
      pric1(2400 + n, k);
      out[n++] = static_cast<uint8_t>(k);
    }
    GOTOXY2(2400 + n);
  }
}

// The element of a typed name: an index of the first group for one word,
// else a field of the current mask and (by the second word, or its first)
// one of its subfields.  false when nothing matched (*bell: not even a
// field).
bool elementNamed(const uint8_t* text, int n, int* kind, int* el, bool* bell) {
  int a = 0;
  while (a < n && text[a] != ' ') ++a;
  int b = a;
  while (b < n && text[b] == ' ') ++b;
  int c = b;
  while (c < n && text[c] != ' ') ++c;
  const bool two = c > b;
  *bell = false;
  if (!two) {
    for (int p = 0; p < firstGroup(); ++p) {
      const IndexEntry& x = OPIind.e[OPIindI.index[p]];
      if (abbreviates(text, a, x.name, x.nameLen)) {
        *kind = 0;
        *el = p;
        return true;
      }
    }
  }
  bool anyField = false;
  for (int f = 0; f < OPIstr.count && f < OPInaz.count; ++f) {
    if (CZYpole(f) || !abbreviates(text, a, OPInaz.el[f].name, OPInaz.el[f].nameLen)) continue;
    anyField = true;
    if (!CZYpole(f + 1)) return false;  // a matching field without subfields
    for (int s = f + 1; s < OPIstr.count && CZYpole(s); ++s) {
      if (two && !abbreviates(text + b, c - b, OPInaz.el[s].name, OPInaz.el[s].nameLen)) continue;
      *kind = 1;
      *el = s;
      return true;
    }
  }
  *bell = !anyField;
  return false;
}

// The form as the user left it at the last checked take-in: every row on
// the screen, those without a condition too, with its operators and value
// as the take-in reads them; and the table the dialog then searched by
// (-1 rows: none), by which FORModt knows that the table is still that
// one.
struct FormRow {
  int kind, el, op, op2;
  uint8_t value[kKrytValue];
};
struct Form {
  int rows = 0;
  FormRow row[kKrytCriteria];
  int searched = -1;
  FormRow table[kKrytCriteria];
};
Form g_form;

FormRow tableRow(int r) {
  FormRow f{KRYkind(r), KRYel(r), KRYop(r), KRYop2(r), {}};
  std::memcpy(f.value, KRYval(r), kKrytValue);
  return f;
}

// A value as the search leaves it equals the one taken in: the search
// aligns a value right within its key (zero bytes in front), so the bytes
// from the first non-zero to the last are compared.
bool sameValue(const uint8_t* a, const uint8_t* b) {
  auto span = [](const uint8_t* v, int* from, int* to) {
    *from = 0;
    while (*from < kKrytValue && v[*from] == 0) ++*from;
    *to = kKrytValue;
    while (*to > *from && v[*to - 1] == 0) --*to;
  };
  int af, at, bf, bt;
  span(a, &af, &at);
  span(b, &bf, &bt);
  return at - af == bt - bf && std::memcmp(a + af, b + bf, static_cast<size_t>(at - af)) == 0;
}

bool sameRow(const FormRow& a, const FormRow& b) {
  return a.kind == b.kind && a.el == b.el && a.op == b.op && a.op2 == b.op2 && sameValue(a.value, b.value);
}

// Esc Esc and a pick key: a system variable (10001..10007), any other key
// the row on any element.
void addVariable() {
  static const char kPick[] = "DWMNPBV";
  const int k = getzn("*", "*", 2);
  const char* p = k > 0 ? std::strchr(kPick, k) : nullptr;
  const int kind = p && *p ? 2 : 1;
  const int el = p && *p ? kSysFirst + static_cast<int>(p - kPick) : kAnyElement;
  if (DOPkry(kind, el, 1) != 0) return;
  EKRx = lineOf(rowCount() - 1);
  EKRy = kOp;
}

}  // namespace

// ------------------------------------------------------------- the screen

int USTdisp() {
  dropAllPast();
  CLREKR();
  MENU2b(0);
  DISPkry();
  for (int r = 0; r < rowCount(); ++r) restFromValue(r);
  USTsl();
  USTir(0);
  EKRx = kFirstLine;
  EKRy = rowCount() > 0 && hasOperator(kFirstLine) ? kValue : kOp;
  placeCursor();
  return 0;
}

int MOVkry(int check) {
  const int n = rowCount();
  int kept = 0;
  if (check) {
    g_form.rows = 0;
    g_form.searched = -1;
  }
  for (int r = 0; r < n; ++r) {
    const int line = lineOf(r);
    const int a = at(line, kOp);
    const int b = at(line, kOp2);
    const int op = TOSP1(a);
    const int op2 = TOSP1(b);
    uint8_t value[kKrytValue];
    takeValue(line, r, op, value);
    const int kind = KRYkind(r), el = KRYel(r);
    if (check) {
      FormRow& f = g_form.row[g_form.rows++];
      f = FormRow{kind, el, op, op2, {}};
      std::memcpy(f.value, value, kKrytValue);
      if (a == kEmpty) continue;
    }
    if (check && !needsNoValue(op) && emptyKey(value)) continue;
    KRYnew(kept, kind, el, op, op2);
    std::memcpy(KRYval(kept), value, kKrytValue);
    ++kept;
  }
  if (!check) return 0;
  KRYTileU(kept);
  MOVkry1();
  return TSTkry();
}

void FORMzap() {
  g_form.searched = rowCount();
  for (int r = 0; r < g_form.searched; ++r) g_form.table[r] = tableRow(r);
}

int FORModt(int always) {
  if (g_form.rows == 0) return 0;
  if (!always) {
    if (g_form.searched <= 0 || g_form.searched != rowCount()) return 0;
    for (int r = 0; r < g_form.searched; ++r)
      if (!sameRow(tableRow(r), g_form.table[r])) return 0;
  }
  for (int r = 0; r < g_form.rows; ++r) {
    const FormRow& f = g_form.row[r];
    KRYnew(r, f.kind, f.el, f.op, f.op2);
    std::memcpy(KRYval(r), f.value, kKrytValue);
  }
  KRYTileU(g_form.rows);
  // Rows, not yet a plan: the take-in of the next Enter plans them.
  KRYTmainU(kKrytNone);
  KRYTrangeU(kKrytNone);
  KRYTtestU(0);
  return 1;
}

int DOPkry(int kind, int element, int reuse) {
  int n = rowCount();
  if (reuse && n > 0 && KRYkind(n - 1) != 0 && !hasOperator(lineOf(n - 1))) {
    --n;
  } else if (n >= kKrytCriteria) {
    MOVkry(1);
    USTdisp();
    n = rowCount();
    if (n >= kKrytCriteria) {
      BLAN(675);
      return -1;
    }
  }
  KRYnew(n, kind, element, ' ', ' ');
  if (n + 1 > KRYTile()) KRYTileU(n + 1);
  dropPast(lineOf(n));  // a row put in place of another starts without a rest
  DISPkry1(n);
  return 0;
}

int SZUwie(int kind, int element) {
  int r = 0;
  while (r < rowCount() && !(KRYkind(r) == kind && KRYel(r) == element)) ++r;
  if (r == rowCount()) {
    if (DOPkry(kind, element, 1) != 0) return -1;
    r = rowCount() - 1;
  }
  EKRx = lineOf(r);
  EKRy = hasOperator(EKRx) ? kValue : kOp;
  return 0;
}

// ---------------------------------------------------------------- typing

int USTKURK() {
  const int n = rowCount();
  if (n == 0) {
    EKRx = kFirstLine;
    EKRy = kOp;
    EKRmy = kValue;
    placeCursor();
    return 0;
  }
  if (EKRx < kFirstLine) EKRx = kFirstLine;
  if (EKRx > lineOf(n - 1)) EKRx = lineOf(n - 1);
  if (EKRy < kOp) EKRy = kOp;
  EKRmy = kValue + DISPkry3(curRow());
  if (EKRy > EKRmy - 1) EKRy = EKRmy - 1;
  while (EKRy > kValue && at(EKRx, EKRy - 1) == kEmpty) --EKRy;
  const int op = at(EKRx, kOp);
  if (op == kEmpty || JAKIopR(op) > 7) EKRy = kOp;
  if (EKRy == kValue - 1 || (EKRy == kOp2 && single(op))) EKRy = kValue;
  if (EKRy <= kOp2 && insrep != 1) USTir(1);
  placeCursor();
  return 0;
}

int REPLACK(int c) {
  const int line = EKRx;
  const int r = curRow();
  if (EKRy == kOp) {
    const int op = JAKIopR(c);
    const int before = at(line, kOp);
    const bool wasBlank = before != kEmpty && JAKIopR(before) > 7;  // no value shown
    if (c != ' ' && op >= 1 && op <= 7) {
      setAt(line, kOp, c);
      if (wasBlank) emptyValue(line, r);
      if (single(c)) {
        setAt(line, kOp2, ' ');
        EKRy = kValue;
        USTir(0);
      } else {
        EKRy = kOp2;
      }
      return 0;
    }
    if (c == ' ' || (op >= 8 && op <= 17)) {
      dropPast(line);
      KRYopU(r, c);
      KRYop2U(r, ' ');
      std::memset(KRYval(r), 0, kKrytValue);
      DISPkry1(r);
      return 0;
    }
    valueBegun(c);
    return 0;
  }
  if (EKRy == kOp2) {
    USTir(0);
    if (c == ' ' || c == '=') {
      setAt(line, kOp2, c);
      EKRy = kValue;
    } else {
      setAt(line, kOp2, ' ');
      setAt(line, kValue, c);
      EKRy = kValue + 1;
    }
    return 0;
  }
  setAt(line, EKRy, c);
  ++EKRy;
  return 0;
}

int INSERTK(int c) {
  const int line = EKRx;
  const int last = EKRmy - 1;
  int carry = c;
  for (int col = EKRy; col <= last; ++col) {
    const int here = at(line, col);
    setAt(line, col, carry);
    // The push stops where a blank would move onto a blank.
    if (blankCell(here) && col + 1 <= last && blankCell(at(line, col + 1))) break;
    carry = here;
  }
  ++EKRy;
  return 0;
}

int DELK() {
  if (EKRy < kValue) {
    BUCZ();
    return 0;
  }
  const int last = EKRmy - 1;
  for (int col = EKRy; col < last; ++col) setAt(EKRx, col, at(EKRx, col + 1));
  setAt(EKRx, last, kEmpty);
  return 0;
}

// ------------------------------------------------------------------ keys

int STERK(int c) {
  switch (c) {
    case kKeyBackspace:
      if (EKRy > kValue) {
        --EKRy;
        DELK();
      } else {
        BUCZ();
      }
      return 0;
    case kKeyTab: EKRy += 8; return 0;
    case kKeyEnter:
    case 13: return 66;
    case kKeyEsc: NASesc(); return 0;
    default: return 0;
  }
}

int ESCAPEK(int key) {
  switch (key) {
    case 15:    // Shift+Tab
    case 148:   // Ctrl+Tab
      EKRy -= 8;
      return 0;
    case scan::Home:
    case scan::CtrlHome: EKRy = EKRy > kValue ? kValue : kOp; return 0;
    case scan::End:
    case scan::CtrlEnd: EKRy = EKRmy - 1; return 0;
    case scan::Up: --EKRx; return 0;
    case scan::Down: ++EKRx; return 0;
    case scan::Left:
    case 115:  // Ctrl+Left
      --EKRy;
      if (EKRy == kValue - 1) EKRy = kOp2;
      return 0;
    case scan::Right:
    case 116:  // Ctrl+Right
      ++EKRy;
      return 0;
    case scan::PgUp:
    case scan::CtrlPgUp: EKRx = kFirstLine; return 0;
    case scan::PgDn:
    case scan::CtrlPgDn: EKRx = lineOf(rowCount() - 1); return 0;
    case 82: USTir(1 - insrep); return 0;  // Ins
    case 83: return DELK();                // Del
    default: return CZYfun(key) ? KLFUNK(key) : 0;
  }
}

int KLFUNK(int key) {
  switch (key) {
    case scan::F1:
    case scan::SF1:
      HLPmas = 1;
      HLPszu("ust", key);
      HLPmas = 0;
      USTir(insrep);
      return 0;
    case scan::F2: return KLFUNK1(-1);
    case scan::F3: return KLFUNK1(1);
    case scan::F4: return NASPOPk(-1, 0);
    case scan::F5: return NASPOPk(1, 0);
    case scan::SF4: return NASPOPk(-1, 1);
    case scan::SF5: return NASPOPk(1, 1);
    case scan::F6:
      wsklub = (wsklub + 1) % 3;
      USTsl();
      return 0;
    case scan::F7:
      if (szulic != 10) szulic = (szulic + 1) % 4;
      USTsl();
      return 0;
    case scan::SF7:
      czylicS = czylicS == 0 ? 1 : 0;
      USTsl();
      return 0;
    case scan::SF6: return POWTkry();
    case scan::CF2: return KLFUNK2();
    case scan::F8:
      // Not while an export selects by criteria into another format.
      if (RodSzu == 2 && RDwy != 2) return 0;
      return PISZkry(1) == -1 ? 67 : 0;
    case scan::AF8: return PISZkry(0) == -1 ? 67 : 0;
    case scan::F9: return 67;
    case scan::F10: return 68;
    case scan::CF10:
      wskmen2 = 1;
      return 68;
    default: return 0;
  }
}

int KLFUNK1(int step) {
  if (NRszu < 1 || NRszu > kQuestions) return 0;
  int n = NRszu;
  for (int i = 0; i < kQuestions; ++i) {
    n += step;
    if (n > kQuestions) n = 1;
    if (n < 1) n = kQuestions;
    if (PYTmas[n - 1] != 0) break;
  }
  NRszu = n;
  if (USTkry3(1) == 0) USTkry9();
  USTdisp();
  return 0;
}

int KLFUNK2() {
  const int r = curRow();
  if (r < 0 || r >= rowCount()) return 0;
  const int e = KRYel(r);
  int pos;
  if (KRYkind(r) == 0) pos = e;
  else if (KRYkind(r) == 1 && CZYpole(e) && OPIstr.el[e].index > 0) pos = DAJopiI(OPIstr.el[e].index);
  else return 0;
  if (pos < 0 || pos >= OPIindI.count) return 0;
  const int line = EKRx, col = EKRy;
  nrind = pos;
  MOVkry(0);
  INDram();
  MENU2c();
  if (OPRBUFi3() == 64) {
    const IndexEntry& x = OPIind.e[OPIindI.index[pos]];
    const int L = x.keyLen < 0 ? 0 : (x.keyLen > kKrytValue ? kKrytValue : x.keyLen);
    const int punct = (x.flags & kIdxPunct) ? 1 : 0;
    if (KRYop(r) == ' ') KRYopU(r, '=');
    // The entry's text, each character coded by itself.
    char text[kKrytValue];
    DEKODt(IND0.key, text, L, 0);
    uint8_t* v = KRYval(r);
    std::memset(v, 0, kKrytValue);
    for (int k = 0; k < L; ++k) v[k] = static_cast<uint8_t>(KODz(static_cast<uint8_t>(text[k]), punct));
  }
  EKRind[0] = 0;
  EKRind[1] = 79;
  EKRind[2] = 0;
  EKRind[3] = 20;
  USTdisp();
  EKRx = line;
  EKRy = col;
  return 0;
}

int NASPOPk(int step, int shift) {
  const int r = curRow();
  if (r < 0 || r >= rowCount()) return 0;
  int kind = KRYkind(r), el = KRYel(r);
  if (kind == 2 || (kind == 1 && el == kAnyElement)) return 0;
  const int field = kind == 1 ? fieldOf(el) : -1;
  do {
    if (!stepOrder(step, &kind, &el)) {
      BUCZ();
      return 0;
    }
  } while (shift && field >= 0 && kind == 1 && fieldOf(el) == field);
  SZUwie(kind, el);
  return 0;
}

int NASesc() {
  CLREKRi(24);
  GOTOXY2(2400 | 0x1000);
  const int first = getzn("*", "*", 0);
  if (first == 27) {
    addVariable();
    CLREKRi(24);
    return 0;
  }
  uint8_t name[kNameMax + 1];
  int n;
  if (first == '?') {
    HLPstr(0);
    n = static_cast<uint8_t>(ROBtmp[0]);
    if (n > kNameMax) n = kNameMax;
    std::memcpy(name, ROBtmp + 1, static_cast<size_t>(n));
  } else {
    n = readName(name, first);
  }
  CLREKRi(24);
  int kind = 0, el = 0;
  bool bell = false;
  if (n > 0 && elementNamed(name, n, &kind, &el, &bell)) SZUwie(kind, el);
  else if (bell) BUCZ();
  return 0;
}

int POWTkry() {
  const int r = curRow();
  if (r < 0 || r >= rowCount() || KRYkind(r) == 2) return 0;
  if (DOPkry(KRYkind(r), KRYel(r), 0) != 0) return 0;
  EKRx = lineOf(rowCount() - 1);
  EKRy = kOp;
  return 0;
}

int OPRkry() {
  for (;;) {
    USTKURK();
    const int k = getzn("*", "*", 0);
    int rc = 0;
    if (k == -scan::AF6) playBuffer();
    else if (k < 0) rc = ESCAPEK(-k);
    else if (k < 32) rc = STERK(k);
    else typed(k);
    // Any key but a character typed goes on no longer past the row.
    if (k < 32)
      for (PastTheRow& p : g_past) p.open = false;
    if (rc != 0) return rc;
  }
}

int MOVt1(const uint8_t* cells, int n, uint8_t* out) {
  int last = n;
  while (last > 0 && cells[last - 1] == kEmpty) --last;
  int o = 0;
  for (int k = 0; k < last; ++k) {
    const int c = TOUP(TOSP1(cells[k]));
    if (c == ' ' && (o == 0 || out[o - 1] == ' ')) continue;
    out[o++] = static_cast<uint8_t>(c);
  }
  return o;
}
