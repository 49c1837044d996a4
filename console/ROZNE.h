// Dates and the clock; the line editor with its input history (qel.ini),
// number and menu-choice input, yes/no questions, the pop-up question box,
// status-line marks and small formatting services; the colour chooser.
#pragma once

#include <cstdint>

// Day-number conversion: bytes 0-7 receive CCYYMMDD, the int at byte 8 is
// the day number (days since 1992-01-01).
extern unsigned char Daty[12];
// The input history: six lists of twelve 100-byte lines, and their counts.
extern unsigned char Bacb[7200];
extern int Bacl[6];
// Document type from the MARC leader (UstTypD).
extern int TypDok;
// The operators of search criteria: an operator's code is its position
// (JAKIopR), 18 for a character not in it.
extern const char TABkryOP[19];
// Prompts of TEKSTn; entry 5 is the operator list of search criteria.
extern const char* const TABtek[6];

// Dates and clock.
int BDAT(char* out, int form);
int BDATk(const char* date, char* out, int form);
int BTIM(char* out);
// The time as HHMMSS, no terminator: 6.
int BTIM2(char* out);
int BTIM1();
int BTIMsek(int n);
int BTIM3(int start, int limit);
int DTIM(int pos, int flags);
// DTIM with the date given (10 characters DD/MM/CCYY) in place of today's
// by the date forms: for a program whose date line takes its century
// otherwise (the loans programs keep the clock's own year).
int DTIMd(int pos, int flags, const char* date);
int WypDat(int pos);
// Until a key is waiting, redraws DTIM(pos, flags) whenever the minute
// changes (WypDat is this with the date and hours:minutes); the key stays
// unread.  0.
int WypZeg(int pos, int flags);
// WypZeg drawing the clock through draw(pos, flags) in place of DTIM.
int WypZegR(int pos, int flags, int (*draw)(int pos, int flags));
int DatyBiZn();
// The day number at Daty byte 8 shown at pos as CCYY.MM.DD, the cursor
// after it.
int DISPdat(int pos);

// A number typed as the whole answer to a prompt: digits only (leading
// zeros taken; a sign, a blank or a letter refused), read by
// plat::number_digits (platform/number.h, the one reader of a number of an
// outside input) and
// taken when it lies from low to high, never cut to a bound or wrapped.
// 1 taken (*value); 0 an empty answer (*value 0); -1 refused, said as
// message 0935 "Niepoprawny numer" (waiting for Esc), *value 0: the
// caller asks again.
int LICZodp(const char* answer, int32_t low, int32_t high, int32_t* value);

// Line input.
int scanjw(char* text, int width);
// The line editor of scanjw with its keys from elsewhere (the loans
// programs' key reader): key gives the next key; refuseFull: a full field
// refuses a typed character (else it loses its last one); textPrint: the
// text is shown through the display conversion of national letters (else
// as raw bytes).
struct LineEditing {
  int (*key)();
  bool refuseFull;
  bool textPrint;
};
// Runs scanjw's line editor as how says: the answer's length.
int scanjwE(char* text, int width, const LineEditing& how);
// Line input on history list 3: a "^" at either end typed for a blank, one
// of two trailing blanks dropped.  scanjwh: a lone "?" opens the pick list
// of names of the given kind.
int scanjwS(char* text, int w);
int scanjwh(char* text, int w, int list);
// scanjwS and scanjwh on the history list the width code names (code as
// for scanjw: the width plus 100 times one more than the list); scanjwS and
// scanjwh are these on list 3.
int scanjwSh(char* text, int code);
int scanjwhh(char* text, int code, int list);
int scanjwn(int* out);
int scanjwnL(int pos, int flags);
int scanjwl2(int flag);
int scanjw2l();
int scanjw2e();
int TEKSTn(int n);
int USTsep(int a);
int USTdlu();
// The input history from ".\qel.ini" (exactly the size of Bacb: a file of
// another length is no history; a longer one, or a name that is no plain
// file, is said, 1490 or 1491, and left alone by ZapBuf).  0.
int IniBuf();
// The input history written to ".\qel.ini" (through a new file that
// replaces the old one whole); nothing when IniBuf refused the file there.
// 0.
int ZapBuf();

// Yes/no questions.
int CZYtak();
// As CZYtak, but a running macro may give the answer.
int CZYtak4();
int CZYtak1();
int CZYtak2();
int CZYtak3(int* flag, int pos);

// Pop-up box.
int RAMAx(int size);
int RAMAodp(const char* line1, const char* line2, const char* line3, int mode);
int RAMAodp1(const char* text);

// Status-line marks.
int USTir(int mode);
int USTsl();
int USTpn(int toggle);
int USTlic(int a, int b);
// The AND/OR switch of criteria built in the index browser: shown when
// KRYT has more than one row and its main index row is row 0.
int USTalt();
int WypTek0(int pos);

// Small services.
int itoa0(uint32_t value, char* buffer, int n);
int ltoa0(int32_t value, char* buffer, int n);
int prinld1(int pos, int width, int32_t value);
// Copies n bytes (the ranges may overlap); MIN, MAX of two ints; isdigin 1
// for a digit 0-9, else 0.
int MOVtek(const void* from, void* to, int n);
int MIN(int a, int b);
int MAX(int a, int b);
int isdigin(int c);
int JAKIopR(int c);
int UstTypD(int type, int level);
// Document type from the current document (stored form OPIdok1 over
// BUFOR1): the first field whose name under mask 0 begins with "LDR", its
// subfields named c (type of record) and d (bibliographic level), their last
// entries in the document.  TypDok is 0 and -1 is returned when any of them
// is missing; else UstTypD on their first characters and 0.
int UstTypD1();
// Stamps today's date (YYMMDD) into the current document's header (OPIdok):
// 0 sets the entry date and blanks the modification date, any other value
// sets the modification date.  Returns 0.
int USTdat(int which);

// Colours.
int WYBkol();
int WYBkol1(int row, unsigned char* attribute, const char* name);
int WYBkol2(int value);
int WYBkol3(int* row, int* column);
