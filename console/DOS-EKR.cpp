// The shadow screen and the print calls with their mark-up.
#include "console/DOS-EKR.h"

#include <cstdlib>
#include <cstring>

#include "console/KODUJ.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "platform/console.h"
#include "storage/ascii.h"

// ekranZ holds the characters and ekranS the attributes under the same cell index. put and paint
// update them and the console together; code that stores into them directly, such as EKRmov, has
// to call draw itself or the screen and its shadow drift apart.
unsigned char ekranZ[2000];
unsigned char ekranS[2000];
unsigned char EKRANc[4000];
// Only GOTOXY2 sets these. Drawing moves the console's own cursor but not this pair, so
// cursor_back can return to it.
int ekranX = 1, ekranY = 1;
int ekranK = 20;
int wskkur = 1;
unsigned char EnoriZ = 0x0F, EreviZ = 0x71, EinsiZ = 0x0A, EmrniZ = 0xCF;
int dzwon = 0;

// The index is the mark-up letter minus 'A', so the order is part of the mark-up: inserting a
// phrase changes what every later letter prints. The filled entries are A to Q, the null ones R to
// X.
const char* const TABekrT[24] = {
    MZ("\"Enter\" - akceptować, "),
    MZ("\"Enter\" - rezygnować"),
    MZ("\"Enter\" - kończyć)"),
    MZ(" (\"Enter\" - bez zmian)"),
    MZ("\"Enter\" - bez warunku"),
    MZ("naciśnij \"Enter\""),
    MZ("\"Esc\" - zmienić"),
    MZ("\"?\" - help"),
    MZ("CZY NA PEWNO CHCESZ"),
    MZ("      0 dokumentów"),
    MZ("podaj nazwę "),
    MZ("We wszystkich odpowiedziach: "),
    MZ("numer dokumentu "),
    MZ("pola i podpola"),
    MZ("zaznaczonych dokumentów"),
    MZ("proszę czekać"),
    MZ("\"^\" - spacja"),
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

namespace {

constexpr int kCells = 2000;

bool in_screen(int cell) { return cell >= 0 && cell < kCells; }

// Turns RRCC into a cell index: 1205 is row 12, column 5, so 12 * 80 + 5 = 965.
int rrcc_cell(int pos) { return (pos / 100) * 80 + pos % 100; }

void cursor_back() { plat::gotoxy(ekranX, ekranY); }

// Puts the shadow cell on the console.
void draw(int cell) {
  // The position must be set before DispZnak, which looks at the console cursor to spot the last
  // cell. Cell 965 goes to column 6, row 13, both 1-based. The normal attribute is put back
  // afterwards for whatever is written next.
  plat::gotoxy(cell % 80 + 1, cell / 80 + 1);
  plat::textattr(ekranS[cell]);
  DispZnak(ekranZ[cell]);
  plat::textattr(EnoriZ);
}

// One cell, byte as given; cells off the screen are dropped.
void put(int cell, int c, int attribute) {
  // Only the index is checked, not the column: a text running past column 79 goes on in the next
  // row, and is cut only at the end of the screen.
  if (!in_screen(cell)) return;
  ekranZ[cell] = static_cast<unsigned char>(c);
  ekranS[cell] = static_cast<unsigned char>(attribute);
  draw(cell);
}

// Repaints a cell in another attribute.
void paint(int cell, int attribute) {
  if (!in_screen(cell)) return;
  ekranS[cell] = static_cast<unsigned char>(attribute);
  draw(cell);
}

// The KODnala mode of program texts.
int text_mode() { return (pollit || wsklitM == 0) ? 1 : 2; }

// Offsets count printed cells, not characters of the text: after a leading "#c", which takes three
// cells, the first letter is at offset 3.
int hot(int pos, const char* text, const int* offsets, int count) {
  int w = EKRpri1(pos, text);
  int cell = rrcc_cell(pos);
  for (int i = 0; i < count; ++i) paint(cell + std::abs(offsets[i]), EinsiZ);
  cursor_back();
  return w;
}

}  // namespace

const char* EKRfraza(int letter) {
  int k = letter - 'A';
  return (k >= 0 && k < 24) ? TABekrT[k] : nullptr;
}

void DispZnak(int c) {
  // The skipped character is still in ekranZ, so reading back or saving the screen includes the
  // last cell.
  if (plat::wherey() >= 25 && plat::wherex() >= 80) return;
  // Only the byte sent to the console is converted; the shadow keeps the character as it was
  // given.
  if (wsklitK != wsklitM) c = WGtab(c, 2 * wsklitM + 3, 2 * wsklitE + 3, 4);
  plat::putch(static_cast<uint8_t>(c));
}

// The defaults go in first, so a QELK with a wrong character or another length leaves them in
// force; the result of EKRust1 is not looked at.
int EKRust() {
  EnoriZ = 0x0F;
  EreviZ = 0x71;
  EinsiZ = 0x0A;
  EmrniZ = 0xCF;
  if (const char* v = std::getenv("QELK")) {
    char copy[64];
    // EKRust1 overwrites its text, so it gets a copy and not the environment's own string. strncpy
    // does not end a text that fills the buffer, hence the zero stored after it.
    std::strncpy(copy, v, sizeof copy - 1);
    copy[sizeof copy - 1] = 0;
    EKRust1(copy);
  }
  return 0;
}

int EKRust1(char* text) {
  int n = 0;
  for (; text[n]; ++n) {
    int c = static_cast<unsigned char>(text[n]);
    c = asciiUpper(c);
    if (c >= '0' && c <= '9') text[n] = static_cast<char>(c - '0');
    else if (c >= 'A' && c <= 'F') text[n] = static_cast<char>(c - 'A' + 10);
    else return -1;
  }
  // The attributes are touched only here, once every character has proved to be a hex digit.
  // "0F710ACF" gives 0x0F, 0x71, 0x0A and 0xCF; lower-case digits work too.
  if (n != 8) return 0;
  EnoriZ = static_cast<unsigned char>(text[0] * 16 + text[1]);
  EreviZ = static_cast<unsigned char>(text[2] * 16 + text[3]);
  EinsiZ = static_cast<unsigned char>(text[4] * 16 + text[5]);
  EmrniZ = static_cast<unsigned char>(text[6] * 16 + text[7]);
  return 0;
}

int GOTOXY2(int pos) {
  // The flag bits lie above the position: the last cell, 2479, fits in the low twelve bits. The
  // clear comes before the new coordinates are stored, as CLREKR ends by returning to the old
  // ones.
  if (pos & 0x2000) CLREKR();
  if (pos & 0x1000) KURSOR(1);
  int rrcc = pos & 0xFFF;
  ekranX = rrcc % 100 + 1;
  ekranY = rrcc / 100 + 1;
  cursor_back();
  return 0;
}


int KURSOR(int mode) {
  wskkur = mode;
  // getzn also reads this size: while it is 0, it parks the console cursor in the bottom right
  // corner before waiting for a key.
  ekranK = mode == 0 ? 0 : (mode == 1 ? 20 : 99);
  plat::setcursorsize(ekranK);
  return 0;
}

// The reverse of GOTOXY2: ekranX 6 and ekranY 13 give 1205.
int DAJXY1(int* pos) {
  *pos = (ekranY - 1) * 100 + ekranX - 1;
  return *pos;
}

int DAJXY(int* column, int* row) {
  *column = ekranX - 1;
  *row = ekranY - 1;
  return 0;
}

int q20() {
  CLREKRj(20, 25);
  GOTOXY2(2000);
  return 0;
}

int BUCZ() {
  if (dzwon != 1) plat::bell();
  return 0;
}

int CLREKR() {
  // The attribute is chosen before the console is cleared and the same one fills ekranS, so both
  // sides agree. The logical cursor stays where it was.
  plat::textattr(EnoriZ);
  plat::clrscr();
  std::memset(ekranZ, ' ', sizeof ekranZ);
  std::memset(ekranS, EnoriZ, sizeof ekranS);
  cursor_back();
  return 0;
}

int CLREKR0() {
  EnoriZ = 0x0F;
  return CLREKR();
}

int CLREKRi(int row) {
  // Rows off the screen are ignored, so CLREKRj may be given a range that reaches beyond it.
  if (row < 0 || row > 24) return 0;
  // Every cell of the row; the console never gets the last cell of the
  // screen, so row 24 does not scroll.
  for (int k = 0; k < 80; ++k) put(row * 80 + k, ' ', EnoriZ);
  cursor_back();
  return 0;
}

int CLREKRj(int a, int b) {
  for (int r = a; r < b; ++r) CLREKRi(r);
  return 0;
}

int CLREKR1() { return CLREKRj(0, 20); }
int CLREKR2() { return CLREKRj(20, 25); }

int CLREKR1O(int x1, int x2, int y1, int y2) {
  // Without the limits on x, a column of 80 or more would clear cells of the next row.
  if (x1 < 0) x1 = 0;
  if (x2 > 80) x2 = 80;
  if (y1 < 0) y1 = 0;
  if (y2 > 25) y2 = 25;
  for (int r = y1; r < y2; ++r)
    for (int k = x1; k < x2; ++k) put(r * 80 + k, ' ', EnoriZ);
  cursor_back();
  return 0;
}

// Walks the text once, with p as the next cell to fill, and draws the number last, when the length
// of the "$" run is known. The result also counts cells that put dropped off the screen.
int EKRpri(int row, int column, const char* text, int attribute, int32_t number) {
  if (!text) return 0;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  if (t[0] == '#' && t[1] == '?' && t[2] == '*') return 0;
  const int start = row * 80 + column;
  int p = start;
  int field = -1;       // cell where the number field starts
  int run = 0;          // length of the first run of "$"
  bool in_run = false;
  const int mode = text_mode();
  for (int i = 0; t[i];) {
    int c = t[i];
    if (c == '$') {
      // Only the first run of "$" becomes the number field; later ones print as blanks.
      if (field < 0) {
        field = p;
        in_run = true;
      }
      if (in_run) ++run;
      put(p++, ' ', attribute);
      ++i;
      continue;
    }
    in_run = false;
    // "#c" gives three blanks. A "#" at the very end of the text meets the terminating zero here,
    // fails both tests and prints as itself.
    if (c == '#' && t[i + 1] >= 'a' && t[i + 1] <= 'z') {
      for (int k = 0; k <= t[i + 1] - 'a'; ++k) put(p++, ' ', attribute);
      i += 2;
      continue;
    }
    if (c == '#' && t[i + 1] >= 'A' && t[i + 1] <= 'Z') {
      // A letter without a phrase prints nothing, but its two characters are still consumed.
      // Phrase characters go straight to put, so mark-up inside a phrase would not be acted on.
      if (const char* phrase = EKRfraza(t[i + 1]))
        for (const unsigned char* q = reinterpret_cast<const unsigned char*>(phrase); *q; ++q)
          put(p++, KODnala(*q, mode), attribute);
      i += 2;
      continue;
    }
    put(p++, KODnala(c, mode), attribute);
    ++i;
  }
  if (field >= 0) {
    char digits[12];
    int len = ltoa0(number, digits, 12);
    if (len > 12) len = 12;
    // A number longer than its run is not cut: "$" with 1234 takes four cells and overwrites the
    // three after the field.
    int width = run > len ? run : len;
    // A run wider than the formatting buffer keeps the number at its right end.
    int from = width > 12 ? field + width - 12 : field;
    // The number is taken from the right end of the buffer, and in the normal attribute whatever
    // the text has. For a run of 15, from is field + 3 and 12 cells are written.
    int take = width > 12 ? 12 : width;
    for (int k = 0; k < take; ++k) put(from + k, static_cast<unsigned char>(digits[12 - take + k]), EnoriZ);
    // The width covers the text after the field as well, so that what a
    // caller writes after it (the Esc prompt of a message) leaves it whole.
    if (field + width > p) p = field + width;
  }
  cursor_back();
  return p - start;
}

// The short forms without a number pass 0, so a "$" run in their text shows the number 0.
int EKRpri1(int pos, const char* text) { return EKRpri(pos / 100, pos % 100, text, EnoriZ, 0); }
int EKRpri1a(int pos, const char* text, int32_t number) {
  return EKRpri(pos / 100, pos % 100, text, EnoriZ, number);
}
int EKRpri2(int pos, const char* text) { return EKRpri(pos / 100, pos % 100, text, EreviZ, 0); }
int EKRpri2a(int pos, const char* text, int32_t number) {
  return EKRpri(pos / 100, pos % 100, text, EreviZ, number);
}
int EKRpriS(int pos, const char* text) {
  EKRpri(pos / 100, pos % 100, text, EinsiZ, 0);
  return 0;
}
int EKRpriM(int pos, const char* text) {
  EKRpri(pos / 100, pos % 100, text, EmrniZ, 0);
  return 0;
}

int EKRpri3(int pos, const char* text) {
  int w = EKRpri1(pos, text);
  // A text that took no cells, such as one starting with "#?*", must not recolour what is already
  // on the screen.
  if (w > 0) paint(rrcc_cell(pos), EinsiZ);
  cursor_back();
  return w;
}

int EKRpriN1(int pos, const char* text, int o1) {
  int o[] = {o1};
  return hot(pos, text, o, 1);
}
int EKRpriN2(int pos, const char* text, int o1, int o2) {
  int o[] = {o1, o2};
  return hot(pos, text, o, 2);
}
int EKRpriN3(int pos, const char* text, int o1, int o2, int o3) {
  int o[] = {o1, o2, o3};
  return hot(pos, text, o, 3);
}
int EKRpriN4(int pos, const char* text, int o1, int o2, int o3, int o4) {
  int o[] = {o1, o2, o3, o4};
  return hot(pos, text, o, 4);
}
int EKRpriN5(int pos, const char* text, int o1, int o2, int o3, int o4, int o5) {
  int o[] = {o1, o2, o3, o4, o5};
  return hot(pos, text, o, 5);
}
int EKRpriN6(int pos, const char* text, int o1, int o2, int o3, int o4, int o5, int o6) {
  int o[] = {o1, o2, o3, o4, o5, o6};
  return hot(pos, text, o, 6);
}

int EKRpriNR(int pos, const char* key, const char* label, int flag) {
  int row = pos / 100, column = pos % 100;
  int w1 = EKRpri(row, column, key, flag ? EnoriZ : EreviZ, 0);
  // The label starts right after the cells the key took, blanks from its mark-up included.
  int w2 = EKRpri(row, column + w1, label, flag ? EreviZ : EnoriZ, 0);
  return w1 + w2;
}

int EKRpriV(int row, int column, const char* text) {
  if (!text) return 0;
  int cell = row * 80 + column;
  int n = 0;
  const int mode = text_mode();
  for (const unsigned char* q = reinterpret_cast<const unsigned char*>(text); *q; ++q, ++n)
    put(cell + n, KODnala(*q, mode), EnoriZ);
  cursor_back();
  return n;
}

// Stops at n characters or at the terminating zero, whichever comes first, and returns the count.
// The conversion mode is fixed at 1 here, where EKRpriV asks text_mode.
int EKRpri0(int pos, const char* text, int n) {
  int cell = rrcc_cell(pos);
  int k = 0;
  for (; k < n && text[k]; ++k) put(cell + k, KODnala(static_cast<unsigned char>(text[k]), 1), EnoriZ);
  cursor_back();
  return k;
}

int pric1(int pos, int c) {
  int cell = pos == -1 ? (ekranY - 1) * 80 + ekranX - 1 : rrcc_cell(pos);
  if (c == '\t') {
    // A tab is eight blanks from the current cell, not a move to the next tab stop.
    for (int k = 0; k < 8; ++k) put(cell + k, ' ', EnoriZ);
    cell += 8;
  } else if (c == '\n') {
    // Goes to the start of the next row without clearing the rest of this one: from cell 965 to 13
    // * 80 = 1040.
    cell = (cell / 80 + 1) * 80;
  } else {
    put(cell, c, EnoriZ);
    ++cell;
  }
  // There is no scrolling here: past the end, the cursor stays on the last cell.
  if (cell >= kCells) cell = kCells - 1;
  if (cell < 0) cell = 0;
  GOTOXY2((cell / 80) * 100 + cell % 80);
  return 0;
}

int pric0(int c) { return pric1(-1, c); }

int prib1(int n) {
  // n is the caller's count of characters still to rub out; at 0 nothing is erased, which protects
  // what stands before the input.
  if (n == 0) return 0;
  // One subtraction makes the column 0-based, the other steps back. From the first column this
  // lands on the last cell of the row above.
  int cell = (ekranY - 1) * 80 + ekranX - 1 - 1;
  if (cell < 0) cell = 0;
  put(cell, ' ', EnoriZ);
  GOTOXY2((cell / 80) * 100 + cell % 80);
  return n - 1;
}

int EKRdisC(int cell, int c) {
  put(cell, c, EnoriZ);
  cursor_back();
  return 0;
}

int EKRdisCi(int cell, int c, int attribute) {
  put(cell, c, attribute);
  cursor_back();
  return 0;
}

int EKRdisNa(int cell, int c, int attribute, int flag) {
  put(cell, KODnala(c, text_mode()), attribute);
  // With flag 0 the console cursor stays where drawing left it, until a later call puts it back.
  if (flag) cursor_back();
  return 0;
}

int EKRdisNa1(int cell, int c) {
  put(cell, c, EnoriZ);
  cursor_back();
  return 0;
}

int EKRdisT(int cell, const char* bytes, int n) {
  for (int k = 0; k < n; ++k) put(cell + k, static_cast<unsigned char>(bytes[k]), EnoriZ);
  cursor_back();
  return 0;
}

int EKRscaCc(int cell) { return in_screen(cell) ? ekranZ[cell] : 0; }

int EKRscaT(int cell, char* buffer, int n) {
  // Cells off the screen read as blanks. No terminating zero is added, so the buffer needs n bytes
  // and the caller must know the length.
  for (int k = 0; k < n; ++k) buffer[k] = static_cast<char>(in_screen(cell + k) ? ekranZ[cell + k] : ' ');
  return 0;
}

int DISPonof(int row, int column, int n) {
  int cell = row * 80 + column;
  int a = n > 0 ? EreviZ : EnoriZ;
  for (int k = 0; k < std::abs(n); ++k) paint(cell + k, a);
  cursor_back();
  return 0;
}

int DISPpod1(int row, int column, int n) {
  int cell = row * 80 + column;
  for (int k = 0; k < n; ++k) paint(cell + k, EinsiZ);
  cursor_back();
  return 0;
}

int DISPrev1(int row, int column, int n) {
  int cell = row * 80 + column;
  // The first cell decides for all: if it is highlighted, the whole stretch becomes highlighted,
  // including cells that were not.
  if (n < 0 && in_screen(cell) && ekranS[cell] == EinsiZ) {
    for (int k = 0; k < -n; ++k) paint(cell + k, EinsiZ);
    cursor_back();
    return 0;
  }
  return DISPonof(row, column, n);
}

// save must hold 4000 bytes; cell 965 goes to bytes 1930 and 1931. The cursor is not part of the
// copy, so callers keep its position and mode themselves, as SKRwyb does.
void EKRscaTb(unsigned char* save) {
  for (int i = 0; i < kCells; ++i) {
    save[2 * i] = ekranZ[i];
    save[2 * i + 1] = ekranS[i];
  }
}

void EKRdisTb(const unsigned char* save) {
  for (int i = 0; i < kCells; ++i) {
    ekranZ[i] = save[2 * i];
    ekranS[i] = save[2 * i + 1];
  }
  // The arrays are restored in full before this loop, which leaves out only the last cell, as that
  // is never drawn.
  for (int i = 0; i < kCells - 1; ++i) draw(i);
  cursor_back();
}

int EKRscaTi() {
  // There is one such buffer, so a second save replaces the first.
  EKRscaTb(EKRANc);
  return 0;
}

int EKRdisTi() {
  EKRdisTb(EKRANc);
  return 0;
}

int EKRmov(int n) {
  const int area = 1600;
  if (n > 0) {
    int d = 80 * n;
    // Upward moves run from the first cell and downward ones from the last, so each source is read
    // before it is overwritten. The rows left behind keep their old contents: for n = 1, row 19
    // stays as it was. A shift of 20 rows or more moves nothing.
    for (int i = 0; i < area - d; ++i) {
      ekranZ[i] = ekranZ[i + d];
      ekranS[i] = ekranS[i + d];
      draw(i);
    }
  } else if (n < 0) {
    int d = -80 * n;
    for (int i = area - 1; i >= d; --i) {
      ekranZ[i] = ekranZ[i - d];
      ekranS[i] = ekranS[i - d];
      draw(i);
    }
  }
  cursor_back();
  return 0;
}

int EKRmovO(int x1, int x2, int y1, int y2, int n) {
  if (x1 < 0) x1 = 0;
  if (x2 > 80) x2 = 80;
  if (y1 < 0) y1 = 0;
  if (y2 > 25) y2 = 25;
  if (n == 0 || x1 >= x2 || y1 >= y2) return 0;
  int rows = y2 - y1;
  int d = std::abs(n);
  // Nothing would remain in view after such a shift, so the rectangle is just cleared.
  if (d >= rows) return CLREKR1O(x1, x2, y1, y2);
  // A cell that already shows what moves into it is not drawn again (a
  // scrolled teletype changes few of its cells); nor is a blank cell of the
  // rows left empty.
  auto move_cell = [](int to, int from) {
    // This trusts the shadow to match the console: a cell changed on the console alone would not
    // be repaired here.
    if (ekranZ[to] == ekranZ[from] && ekranS[to] == ekranS[from]) return;
    ekranZ[to] = ekranZ[from];
    ekranS[to] = ekranS[from];
    draw(to);
  };
  auto blank_rows = [&](int from, int to) {
    for (int r = from; r < to; ++r)
      for (int k = x1; k < x2; ++k)
        if (ekranZ[r * 80 + k] != ' ' || ekranS[r * 80 + k] != EnoriZ) put(r * 80 + k, ' ', EnoriZ);
  };
  // Eight cells at a time are passed over where they already match.
  auto move_row = [&](int to, int from) {
    for (int k = x1; k < x2;) {
      // The test against x2 keeps a group of eight inside the rectangle; the last few cells of a
      // row are compared singly.
      if (k + 8 <= x2 && std::memcmp(ekranZ + to + k, ekranZ + from + k, 8) == 0 &&
          std::memcmp(ekranS + to + k, ekranS + from + k, 8) == 0) {
        k += 8;
        continue;
      }
      move_cell(to + k, from + k);
      ++k;
    }
  };
  if (n > 0) {
    // Rows are taken in the order that reads each source before it is replaced. With y1 = 2, y2 =
    // 10 and n = 3, rows 2 to 6 take rows 5 to 9, then rows 7 to 9 are blanked.
    for (int r = y1; r < y2 - d; ++r) move_row(r * 80, (r + d) * 80);
    blank_rows(y2 - d, y2);
  } else {
    for (int r = y2 - 1; r >= y1 + d; --r) move_row(r * 80, (r - d) * 80);
    blank_rows(y1, y1 + d);
  }
  plat::textattr(EnoriZ);
  cursor_back();
  return 0;
}

int Ramka(int top, int left, int bottom, int right) {
  // Parts of the frame off the screen become -1, which put drops. Without this, column 80 would be
  // a valid index and appear in the next row.
  auto cell = [](int r, int k) { return (r < 0 || r > 24 || k < 0 || k > 79) ? -1 : r * 80 + k; };
  put(cell(top, left), 201, EnoriZ);
  put(cell(top, right), 187, EnoriZ);
  put(cell(bottom, left), 200, EnoriZ);
  put(cell(bottom, right), 188, EnoriZ);
  for (int k = left + 1; k < right; ++k) {
    put(cell(top, k), 205, EnoriZ);
    put(cell(bottom, k), 205, EnoriZ);
  }
  for (int r = top + 1; r < bottom; ++r) {
    put(cell(r, left), 186, EnoriZ);
    put(cell(r, right), 186, EnoriZ);
  }
  cursor_back();
  return 0;
}

int RamkaZ(int left, int right, int top, int bottom) {
  // The upper bounds of CLREKR1O are exclusive, hence the + 2: left 10 and right 20 clear columns
  // 9 to 21. Note that the arguments come in another order than those of Ramka.
  int x1 = left - 1 < 0 ? 0 : left - 1;
  int x2 = right + 2 > 80 ? 80 : right + 2;
  CLREKR1O(x1, x2, top - 1, bottom + 2);
  return Ramka(top, left, bottom, right);
}

int StrzV(int cell, int form) {
  // A form of 261 is 256 + 5: kind 1, five cells, with the head in the first. The length can be at
  // most 255.
  int kind = form / 256;
  int length = form % 256;
  for (int k = 0; k < length; ++k) {
    int c = ' ';
    if (kind == 1) c = k == 0 ? 17 : 205;
    else if (kind == 2) c = k == length - 1 ? 16 : 205;
    put(cell + k, c, EnoriZ);
  }
  cursor_back();
  return 0;
}
