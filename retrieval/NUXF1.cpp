// The console kit of the structure editor and the index filling: the
// scrolling output area, bars and answers, prompts, element printing and
// navigation, the openings of the current database, the start-up macro and
// small helpers.
#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MAS.h"
#include "document/OPISTR.h"
#include "platform/number.h"
#include "retrieval/IND.h"
#include "retrieval/NUXF.h"
#include "retrieval/WEWY1.h"
#include "storage/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/blockfile.h"


namespace {

// Rows 0-19 scroll; printN keeps the cursor from going below this row.
constexpr int kAreaLastRow = 19;

// Cursor positions are row*100+column, so 1905 is row 19, column 5. EKRdisC and EKRdisNa are
// instead given cell offsets, row*80+column; the two must not be mixed.
int cursorPos() {
  int pos = 0;
  DAJXY1(&pos);
  return pos;
}

// The navigation functions probe n-1 and n+1 without a range test of their own and rely on this
// one to refuse a number before the first element or past the last.
bool isElement(int e) { return e >= 0 && e < OPIstr.count && e < kMaxElements; }
bool isSub(int e) { return isElement(e) && (OPIstr.el[e].flags & kElemSubfield); }

// The 12-character name of an element in a mask, fillers as blanks.
void nameOf(const MaskRecord& m, int e, char out[13]) {
  // Blanks go in first, so an element outside the structure or the mask still gives 12 printable
  // blanks and the columns stay aligned.
  for (int i = 0; i < 12; ++i) out[i] = ' ';
  out[12] = 0;
  if (!isElement(e) || e >= m.count) return;
  for (int i = 0; i < 12; ++i) out[i] = static_cast<char>(TOSP(static_cast<unsigned char>(m.el[e].name[i])));
}

// The element's code: 3 characters of a field's name, 1 of a subfield's.
int codeLength(int e) { return isSub(e) ? 1 : 3; }

// Reads up to 12 characters on row 24 (echoed; Esc ignored), then blanks
// the row and puts the cursor back.
int readName(char* text) {
  const int back = cursorPos();
  int n = 0;
  for (;;) {
    const int k = getzn("*", "*", 0);
    // A negative key ends the entry just as Enter does. The text is returned without a terminator,
    // so callers go by the count.
    if (k == kKeyEnter || k < 0) break;
    if (k == kKeyEsc) continue;
    if (k == kKeyBackspace) {
      // The count drops before the cell is blanked: with 3 characters typed, cell 1922 (row 24,
      // column 2) is cleared, the one holding the third.
      if (n > 0) EKRdisC(24 * 80 + --n, ' ');
      continue;
    }
    if (n < 12) {
      EKRdisNa(24 * 80 + n, k, EnoriZ, 1);
      text[n++] = static_cast<char>(k);
    }
  }
  CLREKRi(24);
  GOTOXY2(back);
  return n;
}

// Whether the typed text agrees with element e's name over the shorter.
bool agrees(const char* text, int n, int e) {
  char name[13];
  nameOf(OPInaz, e, name);
  int len = 12;
  while (len > 0 && name[len - 1] == ' ') --len;
  // Only the shorter length is compared, so a typed beginning of a name is enough. With nothing
  // typed the length is 0 and every element agrees.
  const int m = n < len ? n : len;
  for (int i = 0; i < m; ++i)
    if (TOUP(static_cast<unsigned char>(text[i])) != TOUP(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Whichever step fails, slot 0 is closed before -1 is returned, so the caller has nothing to
// close.
int openSlot0(char orgLetter, char bazLetter, char indLetter, int read) {
  if (OTWbaz0(0, orgLetter, bazLetter, indLetter) != 0) {
    ZAMbaz(0);
    return -1;
  }
  return NUXotw5(read);
}

}  // namespace

// ----------------------------------------------------------- output area

int printw(const char* text) {
  const int pos = cursorPos();
  EKRpri1(pos, text);
  const int n = static_cast<int>(std::strlen(text));
  // The sum is not wrapped at column 80: 12 characters printed from 570 leave 582, still counted
  // as row 5. Callers keep a text within its row.
  GOTOXY2(pos + n);
  return 0;
}

int printw1(const char* text, int32_t number) {
  const int pos = cursorPos();
  EKRpri1a(pos, text, number);
  GOTOXY2(pos + static_cast<int>(std::strlen(text)));
  return 0;
}

int printN(int n) {
  if (n < 0) return 0;
  int row = cursorPos() / 100 + n;
  if (row > kAreaLastRow) {
    // From row 18 with n = 3 the target is row 21: the area moves up by 2, clearing starts at row
    // 18 and the cursor ends on row 19. The cap of 20 keeps the first cleared row from going
    // negative.
    const int by = row - kAreaLastRow;
    EKRmov(by);
    CLREKRj(kAreaLastRow + 1 - (by > 20 ? 20 : by), kAreaLastRow + 1);
    row = kAreaLastRow;
  }
  GOTOXY2(row * 100);
  return 0;
}

int printT() { return printw("        "); }

int GOTOXY(int row, int column) { return GOTOXY2(row * 100 + column); }

// --------------------------------------------------------- bars, answers

int NUXmen00(const char* title, int withSubfields) {
  MENUsep(title, 0, 0);
  // Bar positions use row*100+column too: 2162 is row 21, column 62.
  EKRpriNR(2162, "Home ", MZ(" OD POCZĄTKU "), 1);
  EKRpriNR(2207, "F4   ", MZ(" POPRZEDNIE  POLE "), 1);
  EKRpriNR(2237, "F5   ", MZ(" NASTĘPNE  POLE "), 1);
  EKRpriNR(2262, "Esc ", " WYBIERZ POLE ", 1);
  EKRpriNR(2370, "F10", MZ(" KOŃCZ "), 1);
  if (withSubfields) {
    EKRpriNR(2306, "<--- ", " POPRZEDNIE PODPOLE ", 1);
    EKRpriNR(2336, "---> ", MZ(" NASTĘPNE PODPOLE "), 1);
  }
  return 0;
}

namespace {

// The navigation keys shared by both answer readers; -2 for another key.
int navigation(int k) {
  // The codes start at 2 because NUXodp uses 0 and 1 for its own answers. Both readers loop on -2,
  // so it never reaches their callers.
  switch (k) {
    case kKeyEsc: return 2;
    case kKeyHome: case kKeyCtrlHome: return 3;
    case kKeyF4: return 4;
    case kKeyUp: case kKeyLeft: case kKeyCtrlLeft: return 5;
    case kKeyF5: return 6;
    case kKeyEnter: case kKeyDown: case kKeyRight: case kKeyCtrlRight: return 7;
    case kKeyF10: return -1;
    default: return -2;
  }
}

}  // namespace

int NUXodp() {
  for (;;) {
    const int k = getzn("*", "*", 2);
    if (k == 'T' || k == 'N') {
      pric0(k);
      return k == 'T' ? 0 : 1;
    }
    const int n = navigation(k);
    if (n != -2) return n;
  }
}

int NUXodp1() {
  for (;;) {
    const int k = getzn("*", "*", 2);
    // The test for a positive key must come first: strchr would find the terminator for 0, and a
    // negative key cut to a char could pass for a letter (-191 becomes 'A'). The letters are the
    // class letters that NUXdisR prints.
    if (k > 0 && std::strchr("ABCDIJXY", k) != nullptr) {
      pric0(k);
      return k;
    }
    const int n = navigation(k);
    if (n != -2) return n;
  }
}

int NUXescp(int current) {
  char text[13] = {};
  const int n = readName(text);
  // The search starts at the first element, not at the current one, and skips subfields; the first
  // name that agrees wins, so an empty entry leads to the first field.
  for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e)
    if (!isSub(e) && agrees(text, n, e)) return e;
  BUCZ();
  return current;
}

int NUXescq(int current) {
  char text[13] = {};
  const int n = readName(text);
  // Only the subfields following the current element are tried, up to the next field; those before
  // it are not. A miss gives -1 without the bell, unlike NUXescp.
  for (int e = current + 1; isSub(e); ++e)
    if (agrees(text, n, e)) return e;
  return -1;
}

int NUXtani(int no) { return printw(no == 0 ? "(tak)  " : "(nie)  "); }
int NUXtak(int enterYes) {
  printw(enterYes ? "[T/n] " : "[t/N] ");
  // Read before KURSOR changes it, so that the caller's cursor mode can be put back after the
  // answer.
  const int mode = wskkur;
  KURSOR(1);
  int k = getznA("TN\n", 2);
  if (k == kKeyEnter) k = enterYes ? 'T' : 'N';
  pric0(k);
  KURSOR(mode);
  return k == 'T' ? 0 : 1;
}

int NUXplmi(int minus) { return printw(minus == 0 ? "(+)  " : "(-)  "); }

int NUXdisR(int element) {
  static const char kClass[8] = {'X', 'D', 'B', 'J', 'I', 'A', 'C', 'Y'};
  const int flags = isElement(element) && element < OPInaz.count ? OPInaz.el[element].flags : 0;
  // The top three flag bits select the letter: 0x60 gives 3, hence 'J'. The order of kClass is
  // therefore tied to the stored flags. An element out of range counts as flags 0 and prints 'X'.
  char text[6] = {'(', kClass[(flags & 0xE0) >> 5], ')', ' ', ' ', 0};
  return printw(text);
}

// --------------------------------------------------------------- prompts

int NUXczytN() {
  char typed[2] = {};
  int n = 0;
  for (;;) {
    const int k = getzn("*", "*", 0);
    // The question mark counts only before the first digit. Two digits at most give 0-99, so -1
    // (nothing typed) and -2 (help) cannot be taken for a number.
    if (k == '?' && n == 0) return -2;
    if (k == kKeyEnter || k == kKeyF10) {
      if (n == 0) return -1;
      int32_t v = 0;
      plat::number_digits(std::string_view(typed, static_cast<size_t>(n)), 99, &v);
      return v;
    }
    if (k == kKeyBackspace && n > 0) {
      n = prib1(n);
    } else if (k >= '0' && k <= '9' && n < 2) {
      pric0(k);
      typed[n++] = static_cast<char>(k);
    }
  }
}

int NUXmasY(int position) {
  for (;;) {
    GOTOXY2(position);
    const int v = NUXczytN();
    if (v == -2) {
      EKRscaTi();
      MAS1();
      GETdow(2400);
      EKRdisTi();
      continue;
    }
    if (v == -1) return -1;
    // This range test must precede the look into maskRec, since 99 can be typed.
    if (v < 0 || v > 31) {
      BLAN(935);
      return -2;
    }
    // Mask 0 is accepted even without a record of its own.
    if (OPIorg.maskRec[v] == 0 && v != 0) {
      BLAN(940);
      return -2;
    }
    return v;
  }
}

int NUXmas(int model) {
  const int shape = ekranK;
  printN(1);
  printw("Podaj nr maski ");
  if (model == 1) printw("wzorcowej ");
  printw(MZ("(\"?\" - help, \"Enter\" - kończyć)  "));
  const int v = NUXmasY(cursorPos());
  // The value of ekranK taken on entry is turned back into a KURSOR argument: 0 stays 0, 99 and
  // above give 2, anything else 1.
  KURSOR(shape == 0 ? 0 : (shape >= 99 ? 2 : 1));
  return v;
}

int NUXmas1(int position) {
  for (;;) {
    CLREKRi(position / 100);
    EKRpri1(position, MZ("Podaj nr maski (\"?\" - help, \"Enter\" - kończyć)"));
    // The prompt takes 46 columns, so the answer starts two blanks after it. A refused number (-2)
    // clears the row and asks again; the caller sees only a mask number or -1.
    const int v = NUXmasY(position + 48);
    if (v != -2) return v;
  }
}

int NUXzesXX(int sortSets) {
  printN(1);
  printw(MZ("Podaj nr zestawu pytań (\"Enter\" gdy kończyć)  "));
  const int v = NUXczytN();
  if (v == -1) return -1;
  const int count = sortSets ? kSortKeySets : kQuestions;
  const int size = sortSets ? 72 : 116;
  // The -2 that NUXczytN gives for a question mark also lands here and is refused as a bad number.
  if (v < 1 || v > count) {
    BLAN(465);
    return -2;
  }
  // The result is a byte offset into BUFOR, not the set's number: sort set 3 gives 144, question
  // set 3 gives 232. BUFOR must already hold the sets.
  const int offset = (v - 1) * size;
  const bool defined = sortSets ? (BUFOR[offset + 40] | BUFOR[offset + 41]) != 0 : BUFOR[offset] != 0;
  if (!defined) {
    BLAN(850);
    return -2;
  }
  return offset;
}

int scanjww(char* buffer, int length) {
  int n = 0;
  for (;;) {
    int k = getzn("*", "*", 0);
    if (k == kKeyTab) k = ' ';
    if (k == kKeyEnter || k == kKeyF10) break;
    if (k == kKeyBackspace) {
      if (n > 0) {
        prib1(1);
        --n;
      }
      continue;
    }
    if (k < 32 || n >= length) continue;
    // Leading blanks are dropped and runs kept to one, so at most one blank can stand at the end
    // and a single step removes it below. The buffer needs length+1 bytes for the terminator.
    if (k == ' ' && (n == 0 || buffer[n - 1] == ' ')) continue;
    pric0(k);
    buffer[n++] = static_cast<char>(k);
  }
  if (n > 0 && buffer[n - 1] == ' ') --n;
  buffer[n] = 0;
  printN(1);
  return n;
}

int JAKnazI(int* previous) {
  printN(1);
  printw(MZ("podaj nazwę indeksu (\"Enter\" - rezygnować)   "));
  const bool offerPrevious = previous != nullptr && *previous >= 0 && *previous < OPIindI.count;
  if (offerPrevious) EKRpriNR(2230, "* ", " POPRZEDNI ", 1);
  char name[13] = {};
  int n = scanjwh(name, 12, 0);
  if (n == 0) return -2;
  int position = -1;
  // The asterisk means the previous index only when one was offered; otherwise it is looked up as
  // a name.
  if (offerPrevious && n == 1 && name[0] == '*') position = *previous;
  else position = SZUind(reinterpret_cast<const unsigned char*>(name), n);
  if (position < 0) {
    BLAN(265);
    return -1;
  }
  // The caller keeps the position in OPIindI, while the function returns the index number stored
  // there. A failed or abandoned entry leaves the kept position as it was.
  if (previous != nullptr) *previous = position;
  return OPIindI.index[position];
}

// -------------------------------------------------------------- elements

int NUXpole(int element, int blanks, int compare) {
  if (nrmas != 0 && compare) {
    char a[13], b[13];
    nameOf(OPInaz1, element, a);
    nameOf(OPInaz, element, b);
    const int n = codeLength(element);
    if (std::memcmp(a, b, static_cast<size_t>(n)) != 0) {
      char code[8] = {'('};
      std::memcpy(code + 1, a, static_cast<size_t>(n));
      std::memcpy(code + 1 + n, ") ", 3);
      printw(code);
    } else {
      // Blanks as wide as the bracketed code (3+3 or 1+3) keep the names in one column whether or
      // not the two masks differ.
      printw(n == 3 ? "      " : "    ");
    }
  }
  return NUXpolk(element, 12, blanks);
}

int NUXpolk(int element, int count, int blanks) {
  char name[13];
  nameOf(OPInaz, element, name);
  // The limits keep the terminator inside the 13-byte name.
  if (count < 0) count = 0;
  if (count > 12) count = 12;
  name[count] = 0;
  printw(name);
  for (int i = 0; i < blanks; ++i) printw(" ");
  return 0;
}

int NUXpolx(int field, int subfield, int flags) {
  printN(1);
  if (flags & 0x10) printT();
  NUXpole(field, 1, 1);
  if (subfield == field) {
    // Both texts are 12 characters, the width of a name, so the columns match the lines that name
    // a subfield.
    printw((flags & 0x0F) ? "            " : "przed 1.podp");
    printw("  ");
    return 0;
  }
  return NUXpole(subfield, 2, 1);
}

int wypnawx(int field, int subfield) {
  printN(1);
  NUXpolk(field, 12, 2);
  NUXpolk(subfield, 12, 1);
  printw("- ...");
  const int len = isElement(field) && field < OPInaz.count ? OPInaz.el[field].nameLen : 0;
  for (int i = 0; i < 12 - len; ++i) printw(" ");
  return 0;
}

int MODpopP(int n) {
  // From a subfield this stops at its own field, not the one before. With fields 0 and 3 and
  // subfields 1 and 2, both 2 and 3 lead to 0.
  for (int e = n - 1; e >= 0; --e)
    if (!isSub(e)) return e;
  BUCZ();
  return 0;
}

int MODnasP(int n) {
  for (int e = n + 1; isElement(e); ++e)
    if (!isSub(e)) return e;
  BUCZ();
  return n;
}

int MODpopQ(int n) {
  // From a field this steps into the last subfield of the field before it; from a first subfield
  // it stays put, as the element before is a field.
  if (isSub(n - 1)) return n - 1;
  BUCZ();
  return n;
}

int MODnasQ(int n) {
  // Any next element will do, so the step may pass from the last subfield to the next field.
  if (isElement(n + 1)) return n + 1;
  BUCZ();
  return n;
}

// ------------------------------------------------ databases, macros, keys

int NUXotw5(int read) {
  if (!read) return 0;
  if (CZYTopi(0, 0) != 0) {
    ZAMbaz(0);
    return -1;
  }
  return 0;
}

int NUXotw1(int read) { return openSlot0('r', 0, 0, read); }
int NUXotw2(int read) { return openSlot0('w', 0, 0, read); }
int NUXotw3(int read) { return openSlot0('v', 0, 0, read); }
int NUXotw4(char indexMode, int read) { return openSlot0('r', 'r', indexMode, read); }

int JAKApom(int openIt) {
  const int found = CZYTnazW(4);
  if (found < 0) return -1;
  if (found == 0) return BLAN(600);
  // Only 7 is accepted; any other positive result gets a different message from that for 0.
  if (found != 7) return BLAN(595);
  if (openIt && OTWbaz0(1, 'r', 0, 0) != 0) return -1;
  return 0;
}

int MACwybV() {
  // MACnrI counts from 1; outside 1..kMacros there is nothing to start, and that is no error.
  if (MACnrI <= 0 || MACnrI > kMacros) return 0;
  if (NUXotw1(1) != 0) return -1;
  if (CZYTopim(0) == 0) {
    MacroDirectory d;
    // The directory is unpacked before the macro's text is read, because that read reuses HLPbuf.
    unpackMacroDirectory(HLPbuf, d);
    int32_t record = macroTextRecord(d.e[MACnrI - 1]);
    if (record > 0 && CZYTopjM(0, &record, HLPbuf) == 0) {
      // The macro state is set only once its text is in HLPbuf. A failed read starts no macro yet
      // still returns 0; only opening or closing the database gives -1.
      MAClic = 0;
      MAClicD = -1;
      MACsta = 3;
    }
  }
  return ZAMbaz(0) == 0 ? 0 : -1;
}

int ltoa1(uint32_t number, char* buffer, int width) {
  for (int i = width - 1; i >= 0; --i) {
    // Digits are written from the right: 7 in width 3 gives 007, and 1234 gives 234, the higher
    // digits being dropped.
    buffer[i] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
  return 0;
}

int nuxblad(int number) {
  printw1(MZ("\nbłąd nr$$$$   "), number);
  printN(1);
  // The text comes from rcnux and not from the number, so this must be called before another
  // description write changes that status.
  BERROR("NUX", rcnux);
  BUCZ();
  return 0;
}
