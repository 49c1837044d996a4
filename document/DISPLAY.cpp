// The document on the screen, the criteria rows and the legend of special
// batch actions.
#include "document/DISPLAY.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/OPISTR.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "retrieval/OPRBUF.h"
#include "retrieval/OPRKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/USTKRY.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

// Paints lines of the edit buffer into the document window on screen rows 0-19, and the status,
// criteria and legend texts elsewhere on the screen. DISPdok resets BUFpe, the buffer line shown
// in the top row, and DISPBpe then paints each row through DISPB1, which calls DISPB1a for the
// element names. Highlights go on afterwards: they read the character back from the screen and
// rewrite it in another attribute, so the plain text must already be in place. The criteria rows
// run from DISPkry through DISPkry1, which draws the names, the operator and the value of one row.
int BUFpe = 0;

// Labels packed end to end, each padded to kLabelWidth bytes because DISPkrns finds them by
// multiplication: code 10003 reads from offset 3 * 26 = 78.
const char* const TABkryS1 = MZ(
    "dowolne podpole           "
    "nr dokumentu              "
    "data wprowadzenia         "
    "data modyfikacji          "
    "nr dokumentu nadrzędnego  "
    "liczba dok. podrzędnych   "
    "nr dok. z innej bazy      "
    "data wprow. lub modyf.    ");

const char* const TABkryS2 = "\nCDWMNPBV";

// One digit for each code 10001-10007, the number of value cells shown: 10005 takes the digit at
// offset 4, so 4 cells.
const char* const TABkryS3 = "8668486";

// A leading "-" makes DispSpec continue the row of the item before, and an item starting with "q"
// ends the list, so no legend text may start with that letter.
const char* const TABspec[10] = {
    MZ("us: usuń dokumenty"),
    MZ("mo: modyfikuj dokumenty ("),
    MZ("-mt - testuj dokumenty)"),
    MZ("rz: przenieś treść pola, podpola itp"),
    MZ("is: dopisz podpole lub pole"),
    MZ("nu, "),
    MZ("-nx, "),
    MZ("-nr: numeruj (patrz help dla działań specjalnych)"),
    MZ("na: różne (ustal nadrzędny, ...)"),
    "q",
};

namespace {

constexpr int kWindowRows = 20;
constexpr int kLabelWidth = 26;
constexpr int kNameWidth = 12;
constexpr unsigned char kEmptyCell = 176;

// The first column of the document window.
int windowLeft() {
  int left = EKRind[0];
  if (left < 0) left = 0;
  if (left > 79) left = 79;
  return left;
}

// Columns of the window that fit on a screen row.
int windowWidth() {
  int w = EKRdlw;
  if (w < 0) w = 0;
  // Keeps a row from running on into the next one: with the window starting in column 30, a layout
  // width of 80 is cut to 50.
  if (w > 80 - windowLeft()) w = 80 - windowLeft();
  return w;
}

// Puts the character of edit-buffer position p into a cell: a character
// that came from a text escape is shown in the keyboard code page.
void showBufferCell(int cell, int p, int attribute, int c) {
  // The code page switch is global, so it is changed for this one cell and put back at once.
  if (BUFOR3 && BUFOR3[p] != 0) {
    int8_t m = wsklitM;
    wsklitM = wsklitK;
    EKRdisCi(cell, c, attribute);
    wsklitM = m;
  } else {
    EKRdisCi(cell, c, attribute);
  }
}

// Repaints a window cell of edit-buffer position p in another attribute,
// keeping its character.
void paintBufferCell(int cell, int p, int attribute) {
  showBufferCell(cell, p, attribute, EKRscaCc(cell));
}


// n bytes of a stored text from a cell, as they are (0xFC and 0xFD blank).
void showRaw(int cell, const char* bytes, int n, int attribute) {
  // Does not stop at a zero byte; the caller must supply n readable bytes.
  for (int k = 0; k < n; ++k) EKRdisCi(cell + k, TOSP(static_cast<unsigned char>(bytes[k])), attribute);
}

// A name of up to 12 bytes shown in 12 cells; bytes beyond its length
// are blanks.
void showName(int cell, const char* name, int len, int attribute) {
  char buf[kNameWidth];
  if (len < 0) len = 0;
  if (len > kNameWidth) len = kNameWidth;
  std::memset(buf, ' ', sizeof buf);
  std::memcpy(buf, name, static_cast<size_t>(len));
  showRaw(cell, buf, kNameWidth, attribute);
}

// The field an element belongs to: itself for a field, else the nearest
// field before it; -1 when none.
int fieldOf(int e) {
  for (int f = e; f >= 0; --f)
    if (!CZYpole(f)) return f < OPIstr.count ? f : -1;
  return -1;
}

bool isChosen(int e) {
  // PODpp0 is limited to 3 before it is used as the number of entries to compare.
  int n = PODpp0 < 0 ? 0 : (PODpp0 > 3 ? 3 : PODpp0);
  for (int k = 0; k < n; ++k)
    if (PODpp[k] == e) return true;
  return false;
}

// Highlights, in EinsiZ, the texts of the elements that list option P=
// names: every subfield of a chosen field occurrence and every chosen
// subfield, from its text start up to the next entry.
void highlightChosen() {
  if (PODpp0 <= 0) return;
  const int first = BUFpe * 80;
  const int last = (BUFpe + kWindowRows) * 80;
  // Set by a field entry and kept for the subfields after it. The walk therefore starts at entry
  // 0, even when that field lies above the window.
  bool occurrence = false;
  for (int i = 0; i < OPIdok.h.count && i < kDocEntryRoom; ++i) {
    int e = OPIdok.e[i].element;
    if (!CZYpoleN(i, 0)) {
      occurrence = isChosen(e);
      continue;
    }
    if (!occurrence && !isChosen(e)) continue;
    // Starting at the text pointer instead of the entry's position leaves the name in its own
    // attribute.
    int from = PTRppB[i];
    int to = i + 1 < OPIdok.h.count ? OPIdok.e[i + 1].position : BUFmy;
    if (to > BUFmy) to = BUFmy;
    // Clipping to the window keeps p - first within rows 0-19. That difference is a screen cell
    // only for a window of 80 columns starting at column 0, which DISPBpe checks first.
    if (from < first) from = first;
    if (to > last) to = last;
    for (int p = from; p < to; ++p) paintBufferCell(p - first, p, EinsiZ);
  }
}

// The year and the date YYMMDD as CCYY.MM.DD from a row-23 column.
void showDate(int col, const char* date) {
  const int cell = 23 * 80 + col;
  // Print positions are row * 100 + column, while cells are row * 80 + column. A year such as 97
  // gets 19 before it, 03 gets 20.
  EKRpri1(2300 + col, date[0] == '9' ? "19" : "20");
  char d[8] = {date[0], date[1], '.', date[2], date[3], '.', date[4], date[5]};
  showRaw(cell + 2, d, 8, EnoriZ);
}

// Linear position of a screen row's column.
int rowCell(int row, int col) { return row * 80 + col; }

}  // namespace

// The empty-document text needs both mayBeEmpty and a record buffer without entries; otherwise an
// empty layout is reported as having no fields selected by the mask.
int DISPdok(int mayBeEmpty) {
  const int left = windowLeft();
  CLREKR1O(left, left + windowWidth(), 0, kWindowRows);
  KURSOR(0);
  BUFpe = 0;
  if (OPIdok.h.count > 0) {
    DISPBpe();
  } else if (mayBeEmpty && OPIdok1.h.count == 0) {
    EKRpri1(433, " DOKUMENT PUSTY ");
  } else {
    EKRpri1(420, MZ("DOKUMENT NIE ZAWIERA WYBRANYCH W MASCE PÓL"));
  }
  return 0;
}

int DISPBpe() {
  for (int line = BUFpe; line < BUFpe + kWindowRows; ++line) DISPB1(line);
  if (wsknaz != 0 && EKRind[0] == 0 && EKRdlw == 80 && PTRppB) {
    // highlightChosen paints in EinsiZ, so the colour in PODppK is lent to it for the call and the
    // usual one restored.
    unsigned char intense = EinsiZ;
    EinsiZ = static_cast<unsigned char>(PODppK[0] & 0xFF);
    highlightChosen();
    EinsiZ = intense;
  }
  return 0;
}

// Takes a line of the buffer, not a screen row; a line outside the window is ignored.
int DISPB1(int line) {
  const int row = line - BUFpe;
  if (row < 0 || row >= kWindowRows) return 0;
  const int left = windowLeft();
  const int width = windowWidth();
  const int rowStart = left + row * 80;
  if (line * 80 >= BUFmy) {
    CLREKR1O(left, left + width, row, row + 1);
    return 0;
  }
  const int base = line * 80;
  for (int k = 0; k < width; ++k) showBufferCell(rowStart + k, base + k, EnoriZ, TOSP(BUFOR[base + k]));
  // For a slot with this switch set the row keeps its plain text, with neither marked spans nor
  // names highlighted.
  if (NRbazy >= 0 && NRbazy < 6 && wskzgo[NRbazy] != 0) return 0;
  int spans = OPIpod[0] > 20 ? 20 : OPIpod[0];
  for (int s = 0; s < spans; ++s) {
    const uint8_t* sp = OPIpod + 1 + 3 * s;
    if (sp[0] != line) continue;
    for (int col = sp[1]; col < sp[2] && col < width; ++col) paintBufferCell(rowStart + col, base + col, EinsiZ);
  }
  // Names come after the spans, so where both cover a cell the name's attribute stays.
  for (int i = 0; i < OPIdok.h.count && i < kDocEntryRoom; ++i)
    if (OPIdok.e[i].position / 80 == line) DISPB1a(i, rowStart);
  return 0;
}

int DISPB1a(int i, int rowStart) {
  if (i < 0 || i >= OPIdok.h.count) return 0;
  // The first two entries take their length and attribute from PODwie when it is set, and skip the
  // mask's name rules below.
  const bool w = i <= 1 && PODwie[0] != 0;
  const bool sub = CZYpoleN(i, 0) != 0;
  const bool firstSub = sub && (i == 0 || !CZYpoleN(i - 1, 0));
  if (!w) {
    const int subNameBits = kDispHideLaterSubNames | kDispHideFirstSubName | kDispBlankAfterName | kDispShortNames;
    // These tests leave out entries whose name the display flags hide or replace; painting DLNstr
    // cells there would colour text that is not the name.
    if ((wsknaz & 0x0500) && (wsknaz & subNameBits)) return 0;
    if (!sub && (wsknaz & 0x0500)) return 0;
    if (firstSub && (wsknaz & (kDispHideFirstSubName | kDispBlankAfterName))) return 0;
    if (sub && (wsknaz & kDispBlankAfterName)) return 0;
    if (JAKnaz1(i, 0) == 0) return 0;
  }
  const int pos = OPIdok.e[i].position;
  const int col = pos % 80;
  const int n = w ? PODwie[0] : DLNstr(OPIdok.e[i].element);
  const int attribute = w ? PODwie[1] : EreviZ;
  const int width = windowWidth();
  for (int k = 0; k < n && col + k < width; ++k) paintBufferCell(rowStart + col + k, pos + k, attribute);
  return 0;
}

// Repaints from the given line to the bottom of the window, for changes that move the lines below.
// A line above the window paints nothing, even if the change reaches into it.
int DISPBn(int line) {
  if (line < BUFpe || line >= BUFpe + kWindowRows) return 0;
  for (int l = line; l < BUFpe + kWindowRows; ++l) DISPB1(l);
  return 0;
}

int DISPmas() {
  uint16_t flags = wsknaz;
  // With the flags at zero, the flag tests in DISPB1a no longer suppress name highlighting. They
  // must be restored, since the layout reads them too.
  wsknaz = 0;
  for (int line = BUFpe; line < BUFpe + kWindowRows; ++line) DISPB1(line);
  wsknaz = flags;
  return 0;
}

int DISPB0() {
  EKRpri1a(2000, "dokument $$$$$$   ", nrdok);
  if (DAJlis() >= 0) EKRpri1(2016, "*");
  if (ktory > 0) {
    char buf[40];
    if (zilu > 0)
      std::snprintf(buf, sizeof buf, "(%d/%d)", static_cast<int>(ktory), static_cast<int>(zilu));
    else
      std::snprintf(buf, sizeof buf, "(%d/?)", static_cast<int>(ktory));
    EKRpri1(2018, buf);
  }
  CLREKRi(23);
  DISPmasn();
  const DocumentHeader& h = OPIdok.h;
  // A blank first byte means there is no modification date, so the entry date stands alone,
  // further to the right.
  if (h.modDate[0] == ' ') {
    EKRpri1(2361, "wprow.:");
    DISdat(69, h.entryDate);
  } else {
    EKRpri1(2337, "wprow.:");
    DISdat(45, h.entryDate);
    EKRpri1(2356, "(ost. mod.:#k)");
    DISdat(68, h.modDate);
  }
  if (h.superior > 0)
    EKRpri1a(2061, "  nr nadrz. $$$$$$", h.superior);
  else if (h.superior < 0)
    EKRpri1a(2053, " dok. z innej bazy: $$$$$$", h.superior == INT32_MIN ? INT32_MAX : -h.superior);
  if (h.subordinates != 0) EKRpri1a(2161, "  l. podrz.  $$$$$", h.subordinates);
  if (NAZzew[0] != 0) {
    // The label is in Mazovia, shown as the program texts are.
    EKRpri1(2457, "baza:");
    for (int n = 0; n < 16 && NAZzew[n]; ++n)
      EKRdisNa(rowCell(24, 63) + n, NAZzew[n] == '^' ? ' ' : static_cast<unsigned char>(NAZzew[n]), EnoriZ, 1);
  }
  return 0;
}

int DISPmasn() {
  EKRpri1a(2100, "maska nr $$:  ", nrmas);
  char name[40];
  // Padding to 40 blanks wipes the rest of a longer name shown before; a mask number out of range
  // shows blanks.
  std::memset(name, ' ', sizeof name);
  if (nrmas >= 0 && nrmas < kMasks)
    for (int k = 0; k < 40 && MASnaz[nrmas][k]; ++k) name[k] = MASnaz[nrmas][k];
  showRaw(rowCell(21, 13), name, 40, EnoriZ);
  return 0;
}

int DISdat(int col, const char* date) {
  showDate(col, date);
  return 0;
}

int DISPkry() {
  int n = KRYTile();
  // Criteria start at screen row 4, so 15 of them end at row 18, clear of the status text in row
  // 21.
  if (n > 15) n = 15;
  for (int r = 0; r < n; ++r) DISPkry1(r);
  if (NRszu == 0) {
    EKRpri1(2100, "Wg poprzedniego kryterium");
  } else if (NRszu >= 1 && NRszu <= 32) {
    int w = EKRpri1a(2100, "pytanie nr $$: ", NRszu);
    showRaw(rowCell(21, w), reinterpret_cast<const char*>(OPIpyt + kOPIpytName), 40, EnoriZ);
  } else if (NRszu == 33) {
    EKRpri1(2100, MZ("Wg indeksów"));
  } else if (NRszu == 34) {
    EKRpri1(2100, MZ("Pytanie własne"));
  } else if (NRszu == 35) {
    EKRpri1(2100, "Pytanie wczytane");
  }
  return 0;
}

// A criteria row has its names in columns 0-25, the operator in 28-29 and the value from 31.
int DISPkry1(int r) {
  if (r < 0 || r >= kKrytRows) return 0;
  const int row = r + 4;
  CLREKRi(row);
  const int pos = rowCell(row, 0);
  const int e = KRYel(r);
  switch (KRYkind(r)) {
    case 2:
      DISPkrns(e, pos);
      break;
    case 1:
      if (e == 8192)
        DISPkrns(e, pos);
      else
        DISPkrnk(e, pos);
      break;
    default:
      DISnazI(e, pos + EKRpoc, 0);
      for (int k = 0; k < kNameWidth; ++k) EKRdisCi(pos + EKRpoc + 14 + k, ' ', EnoriZ);
      break;
  }
  DISPkry2(r);
  DISPkry4(r, DISPkry3(r));
  return 0;
}

int DISPkry2(int r) {
  const int cell = rowCell(r + 4, 28);
  int a = KRYop(r);
  int b = KRYop2(r);
  if (a == ' ' && b == ' ') {
    // An operator not entered shows as two placeholder cells; a lone > or < gets one in the second
    // cell, while other single characters keep a blank there.
    a = kEmptyCell;
    b = kEmptyCell;
  } else if ((a == '>' || a == '<') && b == ' ') {
    b = kEmptyCell;
  }
  EKRdisCi(cell, a, EnoriZ);
  EKRdisCi(cell + 1, b, EnoriZ);
  return 0;
}

int DISPkry3(int r) {
  const int e = KRYel(r);
  switch (KRYkind(r)) {
    case 1:
      return 40;
    case 2:
      return e >= 10001 && e <= 10007 ? TABkryS3[e - 10001] - '0' : 40;
    default: {
      // Kind 0 rows hold a display position, mapped through OPIindI to the index whose key length
      // gives the width. A position out of range answers 0, so no value cells are drawn.
      if (e < 0 || e >= OPIindI.count) return 0;
      int len = OPIind.e[OPIindI.index[e]].keyLen;
      if (len < 0) len = 0;
      return len > 40 ? 40 : len;
    }
  }
}

int DISPkry4(int r, int width) {
  const int cell = rowCell(r + 4, 31);
  const int op = JAKIopR(KRYop(r));
  char text[40];
  if (op > 7) {
    std::memset(text, ' ', sizeof text);
    showRaw(cell, text, 40, EnoriZ);
    return 0;
  }
  const uint8_t* value = KRYval(r);
  DEKODt(value, text, 40, op > 5 || KRYkind(r) == 2);
  // Trailing zero bytes count as not entered and become placeholders, while zeros between entered
  // bytes do not. With width 8 and 3 bytes entered, 3 characters and 5 placeholders appear. The
  // value must have 40 readable bytes.
  int last = 40;
  while (last > 0 && value[last - 1] == 0) --last;
  for (int k = last; k < 40; ++k) text[k] = static_cast<char>(kEmptyCell);
  if (width < 0) width = 0;
  if (width > 40) width = 40;
  for (int k = 0; k < width; ++k) EKRdisCi(cell + k, static_cast<unsigned char>(text[k]), EnoriZ);
  return 0;
}

int DISPkrnk(int e, int pos) {
  const int f = fieldOf(e);
  if (f < 0 || e >= OPInaz.count) return pos + 28;
  DISPnap(pos, f, EreviZ);
  // A criterion on a whole field shows asterisks in place of a subfield name.
  if (f == e) {
    for (int k = 0; k < kNameWidth; ++k) EKRdisCi(pos + 14 + k, '*', EnoriZ);
  } else {
    DISPnap(pos + 14, e, OPIstr.el[e].index != 0 ? EreviZ : EnoriZ);
  }
  return pos + 28;
}

int DISPkrns(int n, int pos) {
  // 8192 takes label 0 and 10001-10007 take labels 1-7; another code draws nothing but still
  // answers the operator column.
  int k = n == 8192 ? 0 : (n >= 10001 && n <= 10007 ? n - 10000 : -1);
  if (k >= 0) showRaw(pos, TABkryS1 + k * kLabelWidth, kLabelWidth, EnoriZ);
  return pos + 28;
}

int DISnazI(int k, int pos, int style) {
  if (k < 0 || k >= OPIindI.count) return 0;
  const IndexEntry& x = OPIind.e[OPIindI.index[k]];
  if (style == 1) {
    int slot = OPIindI.slot[k];
    // Slots 2-5 show as digits 1-4. For other slots the cell is left as it was, but the name still
    // moves one column right, so names line up.
    if (slot >= 2 && slot <= 5) EKRdisCi(pos, '0' + slot - 1, EnoriZ);
    ++pos;
  } else if (style == 2) {
    EKRdisCi(pos, (x.flags & kIdxComposite) ? '*' : ' ', EnoriZ);
    ++pos;
  }
  showName(pos, x.name, x.nameLen, EreviZ);
  return 0;
}

int DISPnap(int pos, int n, int attr) {
  if (n >= 0) {
    if (n >= OPInaz.count) return 0;
    showName(pos, OPInaz.el[n].name, OPInaz.el[n].nameLen, attr);
  } else {
    // A negative n is the complement of an index number: -1 means index 0, -3 means index 2.
    int k = ~n;
    if (k >= OPIind.count || k >= kMaxIndexes) return 0;
    showName(pos, OPIind.e[k].name, OPIind.e[k].nameLen, attr);
  }
  return 0;
}

int DispSpec(int rrcc) {
  int row = rrcc;
  int next = rrcc;  // where an item that continues a row goes
  for (int i = 0; TABspec[i][0] != 'q'; ++i) {
    const char* item = TABspec[i];
    if (item[0] == '-') {
      next += EKRpriN2(next, item + 1, 0, -1);
    } else {
      // EKRpriN2 answers the columns printed, so next is where a following "-" item joins on.
      // Adding 100 moves row down one line: from 510, the second item starts at 610 and its
      // continuation stays in row 6.
      next = row + EKRpriN2(row, item, 0, -1);
      row += 100;
    }
  }
  return 0;
}
