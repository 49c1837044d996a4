// The browsing menus and the loans export: see JOXPRZ.h.
#include "loans/lib/JOXPRZ.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/CzytJox.h"
#include "loans/lib/JAKwyb.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHIS.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXMON.h"
#include "loans/lib/JOXOGL.h"
#include "loans/lib/JOXOGR.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXRAN.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSTA.h"
#include "loans/lib/JOXZES.h"
#include "loans/lib/JOXBUF.h"
#include "storage/description.h"
#include "platform/dosfile.h"

namespace loans {

namespace {

// Positions are coded RRCC, so top 7 and item 3 give 1307: row 13, column 7. The same five blanks
// are written either way and only the print routine differs, so a mark is removed by calling again
// with the same pos and on false.
void mark(int top, int pos, bool on) {
  const int at = (2 * pos + top) * 100 + 7;
  if (on) EKRpri2(at, "     ");
  else EKRpri1(at, "     ");
}

// ---- the export

int FDexp = -1;
// The errno of the export's first failed write (0 none): the walk stops at
// it, and the export ends with its message instead of "Koniec eksportu".
int expBlad = 0;

// After the first failed write this does nothing, so expBlad keeps the first error and callers
// need no checks of their own. EIO stands in when errno is 0, since a zero would read as success.
void putN(const void* text, int n) {
  if (expBlad == 0 && !plat::write_whole_text(FDexp, text, static_cast<uint32_t>(n))) expBlad = errno ? errno : EIO;
}

void put(const char* text) { putN(text, static_cast<int>(std::strlen(text))); }

// A line of n characters from buf, then a line end.
void putLine(const char* buf, int n) {
  putN(buf, n);
  put("\n");
}

// Under restricted access a reader identifier shows as stars, one per
// character of its text, as on the readers panel.
void maskReader(char* text, int n) {
  // Only the trailing blanks are spared, so a padded "AB12" becomes "****" and the rest of the
  // field stays blank. The text needs no terminating zero, only its length n.
  if (!NIEczyt) return;
  int end = n;
  while (end > 0 && text[end - 1] == ' ') --end;
  for (int i = 0; i < end; ++i) text[i] = '*';
}

// Copies text into the line at column c (no terminator).
void place(char* line, int c, const char* text) { std::memcpy(line + c, text, std::strlen(text)); }

// The identifier column of one side: the identifier's text as the
// document keeps it, or "?" and the decoded identifier.
void column(int db, const uint8_t* id32, char* out33) {
  // The 33 characters are blanked first and get no terminator when "?" is written, because they
  // lie inside a longer export line. OGRide is asked only after OGRdok has found the document,
  // which then remains the document read last.
  std::memset(out33, ' ', 33);
  if (OGRdok(db, id32) == 0 && OGRide(db, id32, out33, 33) == 0) return;
  out33[0] = '?';
  KLUdek(id32, out33 + 1, 32);
}

// The reader's column, masked under restricted access.
void readerColumn(const uint8_t* id32, char* out33) {
  // The mask covers all 33 characters, so under restricted access the "?" of a reader not found
  // becomes a star too.
  column(1, id32, out33);
  maskReader(out33, 33);
}

// Reads the starting identifier typed at (10, 62) into the first 64 bytes
// of image (zero-filled), coded as side d's identifiers.
void startKey(uint8_t* image, int d) {
  char typed[40] = {};
  GOTOXY2(0x1000 + 1062);
  scanjw(typed, 32);
  // The whole image is cleared before the empty test, so a key from an earlier export cannot
  // survive when only Enter or blanks are typed.
  std::memset(image, 0, 64);
  size_t n = std::strlen(typed);
  while (n > 0 && typed[n - 1] == ' ') --n;
  if (n == 0) return;
  uint8_t text[40];
  std::memcpy(text, typed, n);
  // The coder gets its text closed by 0xFD instead of a zero byte. At most 32 characters are
  // typed, so the end mark fits in the 40 bytes.
  text[n] = 0xFD;
  KLUbud(text, image, d);
}

// Whether any element of the books database is an associated subfield
// (loans flag 0x20).
bool hasAssociated() {
  // Both bits must be set: an element with flag 0x20 that is not a subfield does not count.
  for (int e = 0; e < OPIstrD[0].count; ++e)
    if ((OPIstrD[0].el[e].flags & (kElemSubfield | 0x20)) == (kElemSubfield | 0x20)) return true;
  return false;
}

// The associated subfields of the lent copy: in the book document read
// last, the field occurrence whose identifier subfield codes to book; each
// of its subfields with loans flag 0x20, in the document's order, as two
// blanks and its text as stored.  Nothing when the occurrence is not found.
void putAssociated(const uint8_t* book) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(PTRB2);
  auto text = [&](int i, int* n) -> const uint8_t* {
    // A position outside the document's text yields no text, and the length is searched only up to
    // textEnd, so a damaged entry is skipped and not read past the end.
    const int32_t p = OPIdokD.position[i];
    if (p < 0 || p >= OPIdokD.textEnd) return nullptr;
    *n = textLength(b + p, OPIdokD.textEnd - p);
    return b + p;
  };
  for (int i = 0; i < OPIdokD.count; ++i) {
    if (OPIdokD.element[i] != nrjox[0]) continue;
    int n = 0;
    const uint8_t* t = text(i, &n);
    uint8_t coded[kIdLen];
    // The comparison is made on coded identifiers: the stored text goes through KLUbud for side 0,
    // because the loan holds only the coded form.
    if (!t || KLUbud(t, coded, 0) != 0 || std::memcmp(coded, book, kIdLen) != 0) continue;
    // Widens from the identifier to the whole run of neighbouring subfields. With elements field,
    // a, identifier, b, field and i = 2, from stops at 0 and to at 4. Since from may rest on the
    // field itself, the loop below tests CZYpole again.
    int from = i, to = i + 1;
    while (from > 0 && CZYpole(OPIdokD.element[from], 0)) --from;
    while (to < OPIdokD.count && CZYpole(OPIdokD.element[to], 0)) ++to;
    for (int j = from; j < to; ++j) {
      const int e = OPIdokD.element[j];
      if (!CZYpole(e, 0) || !(OPIstrD[0].el[e].flags & 0x20)) continue;
      const uint8_t* v = text(j, &n);
      if (!v) continue;
      put("  ");
      putN(v, n);
    }
    // Only the first occurrence that matches the book is written, even if a later one has the same
    // identifier.
    return;
  }
}

bool askYes(int pos, const char* question, int cursor) {
  EKRpri1(pos, question);
  GOTOXY2(0x1000 + cursor);
  for (;;) {
    const int k = getzn("*", "*", 2);
    if (k == 'T') return true;
    if (k == 'N' || k == kKeyEnter) return false;
  }
}

}  // namespace

// Counts runs of equal reader identifiers, which relies on the pw walk giving one reader's loans
// together. For readers A, A, B the line "A 2" is written when B arrives, and B's own line only by
// the flush after the loop.
int EXPjoxA() {
  EKRpri1(800, "Wyeksportowano dane:");
  put(MZ("\n* Gwiazdką zaczyna się wiersz komentarza"));
  put(MZ("\n*Identyfikator czytelnika        Liczba wypożyczeń\n"));
  std::memset(OPIindWP, 0, 64);
  uint8_t reader[kIdLen] = {};
  int count = 0;
  auto flush = [&] {
    // A count of zero means no reader has been met yet, so neither the first loan nor an empty
    // walk writes a line.
    if (count == 0) return;
    char line[41];
    std::memset(line, ' ', 40);
    KLUdek(reader, line, 32);
    maskReader(line, 32);
    char num[12];
    std::snprintf(num, sizeof num, "%6d", count);
    std::memcpy(line + 33, num, 6);
    putLine(line, 40);
    // The line is already in the file; cutting it at column 32 leaves just the identifier for the
    // screen.
    line[32] = 0;
    EKRpri1(1000, line);
  };
  // Mode 'F' makes the first read and 'N' every later one. expBlad is tested before the read, so a
  // failed write stops the walk at once.
  for (char mode = 'F'; expBlad == 0 && CzytJoxP(mode) == 0; mode = 'N') {
    if (count > 0 && std::memcmp(reader, PTRideWP, kIdLen) == 0) {
      ++count;
      continue;
    }
    flush();
    // The identifier is copied because PTRideWP points into the image that the next read replaces.
    std::memcpy(reader, PTRideWP, kIdLen);
    count = 1;
  }
  flush();
  return 0;
}

int EXPjoxB(int readerOrder) {
  const bool longLine = askYes(800, MZ("Czy eksportować informacje o monitach i komentarze [T/N, Enter = N]"), 873);
  // The short line ends with the headings of the two dates (66 + 22 = 88); the long one adds 50
  // columns, the last 32 of them for the comment (106-137).
  const int length = longLine ? 138 : 88;
  // The question appears only when the books structure has such subfields; otherwise the answer is
  // no and row 9 stays empty.
  const bool associated = hasAssociated() && askYes(900, MZ("Czy eksportować podpola stowarzyszone [T/N, Enter = N]"), 973);
  EKRpri1(1000, MZ("Początkowy identyfikator "));
  EKRpri1(1025, readerOrder ? "czytelnika" : MZ("książki"));
  EKRpri1(1035, MZ(" (\"Enter\" gdy od początku)"));
  startKey(readerOrder ? OPIindWP : OPIindWL, readerOrder ? 1 : 0);
  EKRpri1(1200, "Aktualnie eksportowane dane:");
  char line[201];
  std::memset(line, ' ', 200);
  place(line, 0, MZ("* Gwiazdką zaczyna się wiersz komentarza"));
  putLine(line, length);
  std::memset(line, ' ', 200);
  const char* readerTitle = "*Identyfikator czytelnika        ";
  const char* bookTitle = MZ("*Identyfikator książki           ");
  place(line, 0, readerOrder ? readerTitle : bookTitle);
  place(line, 33, readerOrder ? bookTitle : readerTitle);
  place(line, 66, "Data jox.   Term. zwr.");
  int heading = 88;
  if (longLine) {
    place(line, 88, "   Monity         Komentarz                       ");
    heading = 138;
  }
  putLine(line, heading);
  return EXPjox1(readerOrder, length, associated);
}

// The returned column tells the caller how far the text reached: a ten-character date at 66 gives
// 76, while "bezterminowo" at 78 gives 90.
int DISPjoxZ(char* line, int c, int32_t day, int16_t offset) {
  char date[16];
  if (DATzwr(day, offset, date) != 0) return -1;
  place(line, c, date);
  return c + static_cast<int>(std::strlen(date));
}

int EXPjox3(int readerOrder, char* line) {
  readerColumn(readerOrder ? PTRideWP : PTRideWL, line + (readerOrder ? 0 : 33));
  return 0;
}

int EXPjox4(int readerOrder, char* line) {
  char* col = line + (readerOrder ? 33 : 0);
  column(0, readerOrder ? PTRsygWP : PTRsygWL, col);
  return col[0] == '?' ? -1 : 0;
}

int EXPjox2(int readerOrder, char* line, int length, bool* bookFound) {
  const LoanBlock b = readerOrder ? blokWP() : blokWL();
  std::memset(line, ' ', 200);
  // The reader's column must be made before the book's: each reads its document into the same
  // buffer, and putAssociated later needs the book's there.
  EXPjox3(readerOrder, line);
  *bookFound = EXPjox4(readerOrder, line) == 0;
  DISPjoxZ(line, 66, b.day, 0);
  int n = length;
  if (length > 88) {
    if (b.reminders > 0) {
      char num[12];
      // The remainder keeps the number within the three characters copied, so 12 is written as "
      // 12" with no terminator in the line.
      std::snprintf(num, sizeof num, "%3d", b.reminders % 1000);
      std::memcpy(line + 89, num, 3);
      // The last reminder is kept as a number of days after the loan day, just as the period is,
      // so the same routine turns it into a date.
      DISPjoxZ(line, 94, b.day, b.latest);
    }
    // Zero bytes after a short comment become blanks, so none get into the text file.
    for (int i = 0; i < 32; ++i) line[106 + i] = b.comment[i] ? static_cast<char>(b.comment[i]) : ' ';
  }
  // The due day; an open-ended loan's word is written whole, even past
  // the short line's end.
  const int end = DISPjoxZ(line, 78, b.day, b.period);
  // With the short length 88 and an open-ended loan, end is 90 and the line grows to 90. A date
  // that cannot be shown gives -1, and the length stays as it was.
  if (n < end) n = end;
  return n;
}

int EXPjox1(int readerOrder, int length, bool associated) {
  char line[201];
  for (char mode = 'F'; expBlad == 0 && (readerOrder ? CzytJoxP(mode) : CzytJoxL(mode)) == 0; mode = 'N') {
    const uint8_t* reader = readerOrder ? PTRideWP : PTRideWL;
    const uint8_t* book = readerOrder ? PTRsygWP : PTRsygWL;
    bool bookFound = false;
    const int n = EXPjox2(readerOrder, line, length, &bookFound);
    // The line end is held back so that the associated subfields can follow on the same line.
    putN(line, n);
    // The book's document is the one read last (its column after the
    // reader's).
    if (associated && bookFound) putAssociated(book);
    put("\n");
    char shown[33];
    KLUdek(reader, shown, 32);
    // The copy for the screen is decoded afresh, so it has to be masked separately from the column
    // in the file.
    maskReader(shown, 32);
    shown[32] = 0;
    EKRpri1(1400, shown);
    KLUdek(book, shown, 32);
    EKRpri1(1440, shown);
  }
  return 0;
}

int EXPjoxR3(char* line) {
  column(0, PTRsygRL, line);
  readerColumn(PTRideRL, line + 33);
  return 0;
}

int EXPjoxR4(char* line) {
  const uint8_t* d = PTRdreRL;
  const uint8_t* t = PTRcreRL;
  // A date whose first character is a letter (years past 2099 in the
  // old coding) is written with '0' there.
  line[66] = d[0] >= 'A' ? '0' : static_cast<char>(d[0]);
  line[67] = static_cast<char>(d[1]);
  line[68] = '.';
  line[69] = static_cast<char>(d[2]);
  line[70] = static_cast<char>(d[3]);
  line[71] = '.';
  line[72] = static_cast<char>(d[4]);
  line[73] = static_cast<char>(d[5]);
  // Takes the digits in pairs to columns 77, 80 and 83, with a colon after the first two pairs:
  // "142530" becomes "14:25:30".
  for (int i = 0, c = 77; i < 6; i += 2, c += 3) {
    line[c] = static_cast<char>(t[i]);
    line[c + 1] = static_cast<char>(t[i + 1]);
    if (i < 4) line[c + 2] = ':';
  }
  for (int i = 0; i < 32; ++i) line[87 + i] = PTRkomRL[i] ? static_cast<char>(PTRkomRL[i]) : ' ';
  return 0;
}

int EXPjoxC() {
  std::memset(OPIindRL, 0, kIdLen);
  EKRpri1(1200, "Aktualnie eksportowane dane:");
  put(MZ("\n*Gwiazdką zaczyna się wiersz komentarza"));
  put(MZ("\n*Identyfikator książki           Identyfikator czytelnika         Data rez.  Czas rez. Komentarz\n"));
  // Each book's reservations in queue order: by their dates read in the
  // desk's window and their times (a reservation of 1999 before one of
  // 2000, which its key follows).
  struct Linia {
    // One reservation waiting for its group: the coded book identifier, twelve characters of date
    // (0-5) and time (6-11) to sort by, and the finished export line.
    std::string book, kiedy, tekst;
  };
  std::vector<Linia> grupa;
  const auto wypisz = [&grupa] {
    // Dates go through Dat6Por and not a plain text comparison, which would put "00" before "99".
    // Times decide only between equal dates, and reservations equal in both keep the order of the
    // walk.
    std::stable_sort(grupa.begin(), grupa.end(), [](const Linia& a, const Linia& b) {
      const int d = Dat6Por(a.kiedy.data(), b.kiedy.data());
      return d != 0 ? d < 0 : a.kiedy.compare(6, 6, b.kiedy, 6, 6) < 0;
    });
    for (const Linia& l : grupa)
      if (expBlad == 0) putLine(l.tekst.data(), 119);
    grupa.clear();
  };
  for (char mode = 'F'; expBlad == 0 && CzytRezL(mode) == 0; mode = 'N') {
    char line[201];
    std::memset(line, ' ', 200);
    EXPjoxR3(line);
    EXPjoxR4(line);
    const std::string book(reinterpret_cast<const char*>(PTRsygRL), kIdLen);
    // A change of book closes the group, so memory holds one book's reservations at a time. This
    // relies on the walk giving each book's reservations together.
    if (!grupa.empty() && grupa.back().book != book) wypisz();
    // The line has 119 characters because the comment starts at 87 and takes 32. The twelve bytes
    // from PTRdreRL run on from the date into the time.
    grupa.push_back({book, std::string(reinterpret_cast<const char*>(PTRdreRL), 12), std::string(line, 119)});
    char shown[33];
    KLUdek(PTRsygRL, shown, 32);
    shown[32] = 0;
    EKRpri1(1400, shown);
    KLUdek(PTRideRL, shown, 32);
    maskReader(shown, 32);
    EKRpri1(1440, shown);
  }
  // The last book has no successor to trigger its output, so it is written here; an empty group
  // writes nothing.
  wypisz();
  return 0;
}

int EXPjox() {
  CLREKR();
  EKRpri2(130, MZ(" EKSPORT WYPOŻYCZEŃ "));
  EKRpri1(229, "(do zbioru \"joxo.txt\")");
  // Must be cleared for each export, since an error left from an earlier one would silence every
  // write of this one.
  expBlad = 0;
  // The file is opened before the choice is made, so a new "joxo.txt" can be created even if the
  // operator then gives up with Enter. Earlier exports are kept and the new one goes after them.
  FDexp = plat::open("joxo.txt", O_WRONLY | O_CREAT | O_APPEND, 0664);
  if (FDexp < 0) {
    BLAN(470);
    return 0;
  }
  EKRpri1(300, MZ("Co eksportować (\"Enter\" - rezygnować):"));
  EKRpri3(405, MZ("wypożyczenia w kolejności czytelników (C)"), 39);
  EKRpri3(505, MZ("wypożyczenia w kolejności książek (K)"), 35);
  EKRpri3(605, MZ("liczbę wypożyczeń wg czytelników (L)"), 35);
  EKRpri3(705, MZ("rezerwacje w kolejności książek (R)"), 33);
  GOTOXY2(0x1000 + 362);
  int k = 0;
  while (k != kKeyEnter && k != 'C' && k != 'K' && k != 'L' && k != 'R') k = getzn("*", "*", 2);
  if (k == 'L') EXPjoxA();
  else if (k == 'C') EXPjoxB(1);
  else if (k == 'K') EXPjoxB(0);
  else if (k == 'R') EXPjoxC();
  // A failed close counts as a failed write, because the system may report a full disk only then;
  // an earlier error keeps precedence.
  if (plat::close(FDexp) != 0 && expBlad == 0) expBlad = errno;
  FDexp = -1;
  if (k == kKeyEnter) return 0;
  CLREKRi(12);
  CLREKRi(14);
  if (expBlad != 0) BLANzapis(expBlad);
  else BLAN(215);
  return 0;
}

namespace {

const MenuKey kPrzeglKeys[] = {{'H', 0}, {'U', 1}, {'O', 2}, {'P', 3}, {'W', 4}, {'Z', 5}, {'C', 6}, {'X', 7}};
// Two letters may share an item: Y and Z both take 5, V and W both take 6. PRZjox then tells them
// apart by the key itself.
const MenuKey kPrzjoxKeys[] = {{'H', 0}, {'U', 1}, {'P', 2}, {'I', 3}, {'E', 4}, {'Y', 5},
                               {'Z', 5}, {'V', 6}, {'W', 6}, {'C', 7}, {'X', 8}};
const MenuKey kZesKeys[] = {{'H', 0}, {'U', 1}, {'Z', 2}, {'L', 3}, {'W', 4}, {'V', 4}, {'S', 5}, {'O', 6}, {'C', 7}};

}  // namespace

// The highlight moves over items 0-6 only; item 7, leaving, is reached by X or Ctrl+F10. The
// counts must follow the letter table when it changes.
const ReportMenu kMenuPrzegl{kPrzeglKeys, 8, 7, true, 7, false};
const ReportMenu kMenuPrzjox{kPrzjoxKeys, 11, 8, true, 6, true};
// This menu has no item for leaving, so Ctrl+F10 is ignored in it.
const ReportMenu kMenuZes{kZesKeys, 9, 8, false, 6, true};

int MENUlit(const ReportMenu& m, int letter, int* pos) {
  for (int i = 0; i < m.n; ++i)
    if (m.letters[i].key == letter) {
      *pos = m.letters[i].item;
      return 1;
    }
  return 0;
}

// With 7 items the last is 6: Down from 6 goes to 0, Up from 0 to 6, and Ctrl+F10 sets 7, one past
// the highlight's range. A key not recognised leaves *pos unchanged.
int MENUkey(const ReportMenu& m, int key, int* pos) {
  const int last = m.items - 1;
  switch (key) {
    case kKeyEnter: return 1;
    case kKeyF1: *pos = 0; return 1;
    case kKeyShiftF1: *pos = 1; return 1;
    case kKeyF10: *pos = last; return 1;
    case kKeyCtrlF10:
      if (!m.leave) return -1;
      *pos = m.items;
      return 1;
    case kKeyHome: *pos = 0; return 0;
    case kKeyEnd: *pos = last; return 0;
    case kKeyUp: *pos = *pos <= 0 ? last : *pos - 1; return 0;
    case kKeyDown: *pos = *pos >= last ? 0 : *pos + 1; return 0;
    default: return -1;
  }
}

int MENUcc(const ReportMenu& m, int* pos, int* key) {
  for (;;) {
    mark(m.top, *pos, true);
    if (m.resetsFilter) PoId0 = 1;
    const int k = getzn("*", "*", 2);
    // The mark is removed before the key can change *pos; afterwards the old row would no longer
    // be known and would stay marked.
    mark(m.top, *pos, false);
    if (key) *key = k;
    // Letters are tried before the movement keys. A key that neither knows brings the loop round
    // to draw the highlight again and wait.
    if (MENUlit(m, k, pos)) return 1;
    const int r = MENUkey(m, k, pos);
    if (r >= 0) return r;
  }
}

int PRZegla(int letter, int* pos) { return MENUlit(kMenuPrzegl, letter, pos); }
int PRZeglb(int key, int* pos) { return MENUkey(kMenuPrzegl, key, pos); }
int PRZeglcc(int* pos) { return MENUcc(kMenuPrzegl, pos, nullptr); }
int PRZjoxa(int letter, int* pos) { return MENUlit(kMenuPrzjox, letter, pos); }
int PRZjoxb(int key, int* pos) { return MENUkey(kMenuPrzjox, key, pos); }
int PRZjoxcc(int* pos, int* key) { return MENUcc(kMenuPrzjox, pos, key); }
int LAXusta(int letter, int* pos) { return MENUlit(kMenuZes, letter, pos); }
int LAXustb(int key, int* pos) { return MENUkey(kMenuZes, key, pos); }
int LAXustcc(int* pos, int* key) { return MENUcc(kMenuZes, pos, key); }

int PRZjox() {
  // Kept outside the loop, so after a report the highlight returns to the item last taken.
  int pos = 0;
  for (;;) {
    CLREKR();
    MENU2b();
    EKRpri1(225, MZ("Przeglądanie, eksport, ..."));
    int key = 0;
    // Moves return 0 and are simply read on; when the loop ends, key holds the key that took the
    // item.
    while (PRZjoxcc(&pos, &key) == 0) {
    }
    // The filter mode has to be set after the last menu read, since each read puts it back to 1.
    // In mode 2 LAXtysL only counts the documents with and without loans and builds no ranking, so
    // Z and Y give different results from one item.
    const int item = pos;
    // Z and W take the rankings with the identifier filter (mode 2).
    PoId0 = key == 'Z' || key == 'W' ? 2 : 1;
    switch (item) {
      case 0: HLPszu("prw", 0); break;
      case 1: HLPszu("prw", 1); break;
      case 2:
        if (OGLekr() == -1) return -1;
        break;
      case 3:
        if (HISjox() == -1) return -1;
        break;
      case 4: EXPjox(); break;
      case 5:
        // A -1 from a report means leaving altogether, so it is passed up instead of showing this
        // menu again.
        if (LAXtysL(1) == -1) return -1;
        break;
      case 6:
        if (LAXtysL(0) == -1) return -1;
        break;
      case 7: return 0;
      case 8: return -1;
      default: break;
    }
  }
}

int PRZegl() {
  OGRwiaz();
  JAKwyb0();
  int pos = 0;
  for (;;) {
    CLREKR();
    MENU2a();
    EKRpri1(420, MZ("Przeglądanie, monity, statystyka, ..."));
    while (PRZeglcc(&pos) == 0) {
    }
    const int item = pos;
    switch (item) {
      case 0: HLPszu("prz", 0); break;
      case 1: HLPszu("prz", 1); break;
      case 2: JAKwyb(); break;
      case 3:
        // Leaving the second menu with -1 closes this one too, but with 0, so the desk returns to
        // its main menu. Only item 7 here gives -1.
        if (PRZjox() == -1) return 0;
        break;
      case 4:
        // A -2 from the reminders opens the selection conditions; the reminders are not started
        // again by themselves, and the menu comes back.
        if (MONity() == -2) JAKwyb();
        break;
      case 5: ZEStaw(); break;
      case 6: return 0;
      case 7: return -1;
      default: break;
    }
  }
}

}  // namespace loans
