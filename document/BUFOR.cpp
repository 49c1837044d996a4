// The work buffers and the document list.
#include "document/BUFOR.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "document/COMPR1.h"
#include "document/OPISTR.h"

// Keeps the text under edit as 80-column lines in one flat array, and a list of document numbers
// in LISTA. BUFmy is the end of the used lines; the cursor, the block marks and the entry
// positions in OPIdok are offsets into the same array, so whoever shifts text must keep them in
// step. DAJAREA comes first, as it settles the capacity and allocates the list. REBUF reflows in
// two passes: LICPRZP goes down noting each line's overflow in BUFCNT, then the words are moved
// from the bottom line up.
unsigned char BUFOR[65600];
int BUFmy = 0;
unsigned char BUFCNT[820];
unsigned char* BUFOR3 = nullptr;
unsigned char* BUFOR1 = nullptr;
// 65520 bytes are 819 lines of 80; BUFOR has room for 820 lines and BUFCNT one byte for each.
int DLBUF = 65520;
int BUFWY = 819;
int nrdok = 0;
int BUFxy = 0;
int BUF1wsk = 0;
unsigned char rob[kRobSize];
int BUFmy1 = 0;
int MAXpe = 799;

int32_t* LISTA = nullptr;
int LIPlis = 0;
// The number of entries used in LISTA; a negative value means the list is not held in memory, and
// DOPlis then adds nothing.
int LISPOL = 0;
int LISTAp = 0;
int LISTAk = 0;
// Set to 1 when DOPlis or USUlis changes the list.
int LISwsk = 0;

// Block marks as buffer offsets; both 0 means that no block is marked.
int BUFpzz = 0;
int BUFkzz = 0;
int BUFiq = 0;
int BUFip = 0;

namespace {

constexpr int kFullCapacity = 65520;
constexpr int kHalfCapacity = 32760;
constexpr int kListMax = 64000;
constexpr int kListStep = 1000;

bool heldInMemory() { return LISPOL >= 0; }

}  // namespace

int DAJAREA(int options) {
  DAJAREB(0, options & 1);
  DAJAREB(1, options & 2);
  return 0;
}

int DAJAREB(int step, int withList) {
  if (step == 0) {
    // The buffers are allocated once for the whole run.
    if (BUFOR1 == nullptr) {
      BUFOR1 = new (std::nothrow) unsigned char[kFullCapacity]();
      DLBUF = kFullCapacity;
      if (BUFOR1 == nullptr) {
        // Without memory of its own BUFOR1 takes the upper half of BUFOR, so the edit area must
        // shrink to the lower 32760 bytes or the two would overwrite each other.
        BUFOR1 = BUFOR + kHalfCapacity;
        DLBUF = kHalfCapacity;
      }
    }
    BUFWY = DLBUF / 80;
    // The full capacity gives 819 lines and MAXpe 799, the half capacity 409 and 389.
    MAXpe = BUFWY - 20;
    if (BUFWY > 819) {
      // "za mały MaxLiw", its letter in IBM Latin 2.
      std::printf("\n\nza ma\x88y MaxLiw\n\n");
      std::fflush(stdout);
      std::getchar();
      std::exit(0);
    }
    if (BUFOR3 == nullptr) BUFOR3 = new (std::nothrow) unsigned char[static_cast<size_t>(DLBUF)]();
    return 0;
  }
  if (step != 1) return 0;
  if (LISTA != nullptr) return 0;  // kept from an earlier call
  LIPlis = 0;
  if (!withList) return 0;
  // Takes the largest list that can be had: 64000 numbers, then 1000 fewer after each failure. If
  // none can be had, LIPlis stays 0 and DOPlis reports message 790.
  for (int n = kListMax; n > 0; n -= kListStep) {
    LISTA = new (std::nothrow) int32_t[static_cast<size_t>(n)]();
    if (LISTA != nullptr) {
      LIPlis = n;
      return 0;
    }
  }
  return 0;
}

int DAJlis() {
  if (!heldInMemory() || LISTA == nullptr) return -1;
  for (int i = 0; i < LISPOL; ++i)
    if (LISTA[i] == nrdok) return i;
  return -1;
}

int DAJnlis(int i) {
  if (!heldInMemory()) return -1;
  return i + 1 < LISPOL ? i + 1 : -1;
}

int DAJplis(int i) {
  if (LISPOL == -1) return -1;
  return i - 1 >= 0 ? i - 1 : -1;
}

// With check set, a document already listed counts as added; without it a duplicate is stored.
int DOPlis(int check) {
  if (!heldInMemory()) return -1;
  if (check && DAJlis() >= 0) return 0;
  if (LISPOL >= LIPlis || LISTA == nullptr) {
    BLANa(790, nrdok);
    return -1;
  }
  LISTA[LISPOL++] = nrdok;
  LISwsk = 1;
  return 0;
}

// Takes out the first occurrence of nrdok and closes the gap, so the order is kept. A document not
// listed is no error and leaves LISwsk alone.
int USUlis() {
  int i = DAJlis();
  if (i < 0) return 0;
  std::memmove(LISTA + i, LISTA + i + 1, static_cast<size_t>(LISPOL - i - 1) * sizeof(int32_t));
  --LISPOL;
  LISwsk = 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Edit-buffer lines and reflow.
//
// Positions in the edit buffer run up to 65519; they are held in int here
// and in the unsigned 16-bit entry positions of OPIdok.

namespace {

constexpr int kLine = 80;
constexpr int kLastCol = 79;

bool blockMarked() { return BUFpzz != 0 || BUFkzz != 0; }

// The block marks after removing n bytes from line start s.
void marksAfterRemoval(int s, int n) {
  // A mark inside the removed bytes falls back to s, one beyond them moves up by n. With s = 160
  // and n = 80, 200 becomes 160 and 250 becomes 170; a block wholly inside is unmarked.
  if (!blockMarked() || n <= 0) return;
  if (BUFpzz >= s && BUFkzz < s + n) {
    BUFpzz = BUFkzz = 0;
    return;
  }
  for (int* m : {&BUFpzz, &BUFkzz}) {
    if (*m < s) continue;
    *m = *m < s + n ? s : *m - n;
  }
}

}  // namespace

// The count is held within 0..kDocEntryRoom, so loops over the entries stay inside the table.
int BUFent() {
  int n = OPIdok.h.count;
  if (n < 0) n = 0;
  if (n > kDocEntryRoom) n = kDocEntryRoom;
  return n;
}

int BUFlnb(int s) {
  s = POCZ(s);
  for (int j = kLastCol; j >= 0; --j)
    if (BUFOR[s + j] != ' ') return j;
  return -1;
}

int POCZ(int p) { return p / kLine * kLine; }
int KON(int p) { return p / kLine * kLine + kLastCol; }
// The line width is taken within 1..80, so a laid-out line never runs
// into the next one.
int KON1(int p) {
  const int w = EKRdlw < 1 ? 1 : EKRdlw > kLine ? kLine : EKRdlw;
  return p / kLine * kLine + w - 1;
}

int MOVWSP(int from, int to) {
  from = POCZ(from);
  to = POCZ(to);
  if (from < 0 || to < 0 || from + kLine > DLBUF || to + kLine > DLBUF) return -1;
  if (from == to) return 0;
  std::memcpy(BUFOR + to, BUFOR + from, kLine);
  std::memset(BUFOR + from, ' ', kLine);
  return 0;
}

// Adjusts the block marks but not the cursor or the entry positions, which are the caller's to
// move. The byte counts rely on BUFmy being a whole number of lines.
int PULLB(int p) {
  if (p < 0) return -1;
  if (p >= BUFmy) return 0;
  const int s = POCZ(p);
  marksAfterRemoval(s, kLine);
  std::memmove(BUFOR + s, BUFOR + s + kLine, static_cast<size_t>(BUFmy - s - kLine));
  std::memset(BUFOR + BUFmy - kLine, ' ', kLine);
  BUFmy -= kLine;
  return 0;
}

int PULLBn(int p, int n) {
  if (p < 0) return -1;
  const int s = POCZ(p);
  if (s >= BUFmy || n <= 0) return 0;
  if (n > BUFmy - s) n = BUFmy - s;
  marksAfterRemoval(s, n);
  std::memmove(BUFOR + s, BUFOR + s + n, static_cast<size_t>(BUFmy - s - n));
  std::memset(BUFOR + BUFmy - n, ' ', static_cast<size_t>(n));
  BUFmy -= n;
  return 0;
}

// p may equal BUFmy, which appends a blank line. With the short capacity a 410th line would end at
// 32800, past 32760, and is refused. The block marks follow the text; BUFxy and the entries are
// left to the caller, as in DOpus.
int PUSHB(int p) {
  if (p < 0 || p > BUFmy) return -1;
  // A further line must fit wholly inside the edit area (with the short
  // capacity of 32760 bytes the last line is not a whole one).
  if (BUFmy + kLine > DLBUF) {
    BLAN(565);
    return -1;
  }
  const int s = POCZ(p);
  std::memmove(BUFOR + s + kLine, BUFOR + s, static_cast<size_t>(BUFmy - s));
  std::memset(BUFOR + s, ' ', kLine);
  BUFmy += kLine;
  if (blockMarked()) {
    if (BUFpzz >= s) BUFpzz += kLine;
    if (BUFkzz >= s) BUFkzz += kLine;
  }
  return 0;
}

int DOpus() {
  if (PUSHB(BUFxy) < 0) return -1;
  // Everything from the start of the cursor's line moved down.
  MODMAP(POCZ(BUFxy), kLine);
  return 0;
}

// Opens d blank columns at p within its line. What is pushed past column 79 is lost, so the caller
// must know there is room.
int MOVWP(int p, int d) {
  if (d <= 0 || p < 0 || p >= DLBUF) return 0;
  const int s = POCZ(p);
  const int c = p - s;
  // Runs from the right so that each character is read before its place is overwritten.
  for (int j = kLastCol; j >= c; --j) BUFOR[s + j] = j - d >= c ? BUFOR[s + j - d] : ' ';
  const int n = BUFent();
  for (int k = 0; k < n; ++k) {
    const int q = OPIdok.e[k].position;
    if (q >= p && q <= s + kLastCol) OPIdok.e[k].position = static_cast<uint16_t>(q + d);
  }
  // The cursor and the block marks follow the character they stand on.
  auto follow = [&](int& m) {
    if (m >= p && m <= s + kLastCol) m = m + d > s + kLastCol ? s + kLastCol : m + d;
  };
  follow(BUFxy);
  if (blockMarked()) {
    follow(BUFpzz);
    follow(BUFkzz);
  }
  return 0;
}

// Moves the last n characters of the line to the start of the next, over whatever stands there;
// REBUF clears that space with MOVWP first.
int MOVQN(int p, int n) {
  if (p < 0) return -1;
  const int s = POCZ(p);
  const int t = s + kLine;
  const int i = BUFlnb(s);
  if (n <= 0 || i < 0) return 0;
  if (n > i + 1) n = i + 1;
  if (t + n > DLBUF) return -1;
  const int a = i - n + 1;  // first moved column
  std::memcpy(BUFOR + t, BUFOR + s + a, static_cast<size_t>(n));
  std::memset(BUFOR + s + a, ' ', static_cast<size_t>(n));
  // With the last character in column 78 and n = 5, a is 74 and the shift 6, so column 74 lands on
  // column 0 of the next line. A cursor in the blanks after the text goes to the last moved
  // character.
  const int shift = kLine - a;
  const int cnt = BUFent();
  for (int k = 0; k < cnt; ++k) {
    const int q = OPIdok.e[k].position;
    if (q >= s + a && q <= s + i) OPIdok.e[k].position = static_cast<uint16_t>(q + shift);
  }
  auto follow = [&](int& m) {
    if (m >= s + a && m <= s + i)
      m += shift;
    else if (m > s + i && m <= s + kLastCol)
      m = t + n - 1;
  };
  follow(BUFxy);
  if (blockMarked()) {
    follow(BUFpzz);
    follow(BUFkzz);
  }
  return 0;
}

// Drops leading blanks and cuts each inner run to one, then moves entries, cursor and marks
// through the column map. In "  ab   cd" the a goes from column 2 to 0, the three blanks all map
// to 2 and the c goes from 7 to 3.
int COMPRW(int p) {
  if (p < 0 || p >= DLBUF) return -1;
  const int s = POCZ(p);
  unsigned char out[kLine];
  unsigned char to[kLine];  // new column of every old column
  int w = 0;
  for (int j = 0; j < kLine; ++j) {
    const unsigned char b = BUFOR[s + j];
    if (b == ' ') {
      // A removed blank stands for the one kept after the word before it.
      to[j] = static_cast<unsigned char>(w);
      continue;
    }
    if (j > 0 && BUFOR[s + j - 1] == ' ' && w > 0) out[w++] = ' ';
    to[j] = static_cast<unsigned char>(w);
    out[w++] = b;
  }
  if (w < kLine) std::memset(out + w, ' ', static_cast<size_t>(kLine - w));
  std::memcpy(BUFOR + s, out, kLine);
  auto remap = [&](int q) { return s + to[q - s]; };
  const int n = BUFent();
  for (int k = 0; k < n; ++k) {
    const int q = OPIdok.e[k].position;
    if (q >= s && q < s + kLine) OPIdok.e[k].position = static_cast<uint16_t>(remap(q));
  }
  if (BUFxy >= s && BUFxy < s + kLine) BUFxy = remap(BUFxy);
  if (blockMarked()) {
    if (BUFpzz >= s && BUFpzz < s + kLine) BUFpzz = remap(BUFpzz);
    if (BUFkzz >= s && BUFkzz < s + kLine) BUFkzz = remap(BUFkzz);
  }
  return 0;
}

// The length stops before the end mark, or at BUFmy when there is none; USTADR's end is thus the
// position just after the text.
int USTDLQ(int i) {
  const int a = ADRtre(i);
  int q = a;
  while (q < BUFmy && BUFOR[q] != kTextEnd) ++q;
  return q - a;
}

int USTADR(int i, int& field, int& start, int& end) {
  field = DAJppd(i + 1, 0);
  start = ADRtre(i);
  end = start + USTDLQ(i);
  return 0;
}

int LICQ(int i) {
  if (!CZYpoleN(i, 0)) return 0;
  const int a = ADRtre(i);
  int c = 0;
  for (int q = a; q < BUFmy && BUFOR[q] != kTextEnd; ++q)
    if (BUFOR[q] != ' ') ++c;
  return c;
}

int DOPnaz(int e, int i) {
  MOVNAZ(e, 0, 1);
  if (i >= 0 && i < BUFent()) OPIdok.e[i].position = static_cast<uint16_t>(BUFxy);
  BUFxy += DLNstr(e);
  return 0;
}

int DOpbuf(int e, int i) {
  // Nothing changes when the entry could not be added.
  if (BUFent() >= kDocEntryRoom || i < 0 || i > BUFent()) return -1;
  if (DOpus() < 0) return -1;
  WPDOKQ1(i, e, -1);
  DOPnaz(e, i);
  return 0;
}

// Unlike DOpbuf, stays on the cursor's line while the name ends short of its last column: from
// column 70 a length of 8 stays, 9 opens a new line. If that line cannot be had, the entry and the
// cursor are put back.
int DOqbuf(int e, int i) {
  if (WPDOKQ1(i, e, -1) < 0) return -1;
  if (BUFxy + DLNstr(e) >= KON(BUFxy)) {
    const int was = BUFxy;
    BUFxy = POCZ(BUFxy) + kLine;
    if (DOpus() < 0) {
      USDOKQ(i);
      BUFxy = was;
      return -1;
    }
  }
  DOPnaz(e, i);
  return i;
}

// Removes the lines and entries from i up to the next entry DAJnpd gives, or to the end of the
// text. Any nonblank text in the entries between refuses the removal before anything is changed.
int SKPOLE(int i) {
  const int n = BUFent();
  if (i < 0 || i >= n || CZYpoleN(i, 0)) return -1;
  const int j = DAJnpd(i, 2);
  for (int k = i + 1; k < j; ++k)
    if (LICQ(k) > 0) return -1;
  const int s = POCZ(OPIdok.e[i].position);
  int e = j < n ? POCZ(OPIdok.e[j].position) : BUFmy;
  if (e < s) e = s;
  const int len = e - s;
  if (len > 0) {
    PULLBn(s, len);
    if (BUFxy >= s) BUFxy = BUFxy < e ? s : BUFxy - len;
  }
  // The index stays i because the entries after a removed one close up; the count is read again
  // afterwards for the same reason.
  for (int k = i; k < j; ++k) USDOKQ(i);
  const int m = BUFent();
  for (int k = i; k < m; ++k) OPIdok.e[k].position = static_cast<uint16_t>(OPIdok.e[k].position - len);
  return 0;
}

// Gives how many characters must leave the line when carry characters come in at its front. They
// bring a separating blank, so with carry 6 text up to column 71 still fits. With carry 0, text to
// column 78 and the last blank in column 72, the 6 characters after it go. With no break the whole
// line goes.
int LICPRZW(int p, int carry) {
  const int s = POCZ(p);
  const int i = BUFlnb(s);
  if (i < 78 - carry) return 0;
  int c = 78 - carry;
  const bool endAtLimit = c >= 0 && BUFOR[s + c] == kTextEnd;
  if (endAtLimit) --c;
  while (c >= 0 && BUFOR[s + c] != ' ' && BUFOR[s + c] != kTextEnd) --c;
  // On the line typed into (nothing comes in, nothing shifts it) an end
  // mark in column 78 may stay where it is when it is the only break.
  if (c < 0 && endAtLimit && carry == 0) c = 78;
  if (c < -1) c = -1;
  return i - c;
}

// Returns the last line that gives text away. If the first line already fits, that is the line
// before it, even -80, which cannot be confused with the failure value -1 and makes REBUF's loop
// do nothing.
int LICPRZP(int p) {
  int carry = 0;
  const int f = DAJnpd(BUFiq, 0);
  for (int L = POCZ(p);; L += kLine) {
    if (L / kLine >= BUFWY) return -1;
    if (L >= BUFmy && PUSHB(L) < 0) return -1;
    if (f >= 0 && POCZ(OPIdok.e[f].position) == L) {
      // The next field starts here: its text is never pushed into.
      if (PUSHB(L) < 0) return -1;
      MODMAP(L, kLine);
      // PUSHB leaves the cursor where it was, so it is moved here along with its text.
      if (BUFxy >= L) BUFxy += kLine;
    }
    COMPRW(L);
    carry = LICPRZW(L, carry);
    BUFCNT[L / kLine] = static_cast<unsigned char>(carry);
    if (carry == 0) return L - kLine;
  }
}

int REBUF() {
  const int first = POCZ(BUFxy);
  const int last = LICPRZP(first);
  if (last == -1) return -1;
  // Bottom up, because each count was taken before any text came in from above, and the line below
  // must have given up its own words before it is shifted.
  for (int L = last; L >= first; L -= kLine) {
    const int n = BUFCNT[L / kLine];
    if (n == 0) continue;
    const int i = BUFlnb(L);
    // The moved words need a blank after them unless they finish with an end mark: 6 characters
    // ending a word open 7 columns.
    const int d = (i >= 0 && BUFOR[L + i] == kTextEnd) ? n : n + 1;
    MOVWP(L + kLine, d);
    MOVQN(L, n);
  }
  return 0;
}

// Saves the used part and a count already held within the table, so BUFload can copy back by these
// sizes without checking them.
void BUFsave(EditState& s) {
  const int used = BUFmy < 0 ? 0 : (BUFmy > DLBUF ? DLBUF : BUFmy);
  std::memcpy(s.text, BUFOR, static_cast<size_t>(used));
  if (BUFOR3) std::memcpy(s.codes, BUFOR3, static_cast<size_t>(used));
  s.header = OPIdok.h;
  s.header.count = static_cast<int16_t>(BUFent());
  std::memcpy(s.entries, OPIdok.e, sizeof(ElementEntry) * static_cast<size_t>(s.header.count));
  s.used = used;
  s.cursor = BUFxy;
  s.blockStart = BUFpzz;
  s.blockEnd = BUFkzz;
}

void BUFload(const EditState& s) {
  // Bytes beyond the used part are blanks; the change may have written
  // anywhere up to the capacity.
  std::memcpy(BUFOR, s.text, static_cast<size_t>(s.used));
  std::memset(BUFOR + s.used, ' ', static_cast<size_t>(DLBUF - s.used));
  if (BUFOR3) {
    std::memcpy(BUFOR3, s.codes, static_cast<size_t>(s.used));
    std::memset(BUFOR3 + s.used, 0, static_cast<size_t>(DLBUF - s.used));
  }
  OPIdok.h = s.header;
  std::memcpy(OPIdok.e, s.entries, sizeof(ElementEntry) * static_cast<size_t>(s.header.count));
  BUFmy = s.used;
  BUFxy = s.cursor;
  BUFpzz = s.blockStart;
  BUFkzz = s.blockEnd;
}
