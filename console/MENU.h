// The database-list file (bazospis): its reading and normalisation, the grid
// of labels and the choice, the option blocks of its entries and of the
// second command-line argument with the session switches they set; the
// title screen, the database-name prompt, the open-mode dialog, the main
// menu frame and the function-key bars.
#pragma once

#include <cstdint>
#include <string>

#include "console/optionbits.h"

// ---- Command line --------------------------------------------------------
// The argument count of the run, the program's own path, the database-list
// file name and the second argument (list letters and an option block; null
// when not given, or when the program takes no list); set at the start
// (STARTprog).
extern int argcM;
extern const char* argvP;
extern const char* argvM;
extern const char* argvD;
// The directory of the program's own file (argvP) in DOS form, ending in
// "\", where its help and list files are looked for after the current
// directory; the root "\" of the current drive when its path names none.
std::string KATprog();
// Whether a file name given to a program names a directory of its own ("\"
// or "/" in it): such a name is tried only as given, never in the
// program's directory.
bool NAZzKat(const char* name);

// ---- The list's code page ---------------------------------------------------
// The list's texts (labels, screen-text lines, paths) are in the code page
// its letters give (M, L, I, W; Windows 1250 without one), and are shown
// through the conversion from it.  No letter names UTF-8: a list an editor
// saved so is known by a Polish letter written in UTF-8, two bytes none of
// the four code pages has as a Polish letter, and is refused with a
// message naming the code page the list is read in.
// The name of code page cp (0 Mazovia .. 3 Windows 1250).
const char* MENUkodNaz(int cp);
// Whether the n bytes of a list hold a Polish letter written in UTF-8.
bool MENUutf8(const unsigned char* text, int n);
// The text of message 1430, which refuses such a list, with the name of
// the code page the list's letters give (wsklitO).
std::string MENUutf8Tekst();

// ---- List state ------------------------------------------------------------
extern char Has[13];       // access word of the list; empty: none
extern int wsklitO;        // code page of the labels
extern int wskcen;         // 1 labels centred, 2 no F1 hint line
extern int baz0;           // 0 normal, 1 one-database mode, 2 already used
extern int qeld;           // list letter J + digit 1-4
extern int wsklit4;        // letter V
extern int32_t MENdru;     // printer word of the list (letters D..)
extern int32_t MENdru1;
extern int NRba;           // highlighted or chosen entry; -1 after F10
// The open input file, -1 none: the database-list file from MENUb1 to the
// end of the choice, and later the input files of the exchange layer;
// RDFDwe reads from it.
extern int FDwe;
// Label of the chosen entry, "^" as blank, in Mazovia (the code page of the
// program texts it is shown among, whatever the database's).
extern char NAZzew[17];
extern int CZYsysH;        // J=Q: F10 leaves the list without its word
// 1 while a second database is chosen (set by the caller of the list): no
// entry's options are applied, and the name reading keeps NAZbaz.
extern int wskmen;
extern int NRoper;         // main-menu item / operation started by itself
// The letters of the index token that start an operation by themselves
// (letter at position i: NRoper -(i + 1)).
extern const char TABnoper[8];

// ---- Switches and option targets -------------------------------------------
extern int MENwskI;        // I= letters
// Switch words, one bit per option letter, cleared before every list
// reading and set by the entry's options: MENwskI and MENwskI1 letters of
// I=, MENwskI2 and MENwskIm letters of J=.  Their bits are named in
// console/optionbits.h (kMenI..., kMenI1..., kMenI2..., kMenIm...).
extern int MENwskI1;
extern int MENwskI2;
extern int MENwskIm;
extern int DATjak;         // date form 0-9; -1 the database's default
extern int wsklic;         // user switch shown in the bar
extern int wskmen2;        // 1 while a sub-screen asked to end
extern int wskmen0;        // main-menu item mask (4095 all hidden)
extern int wskmen1;
extern int wprnast;
extern int wskdop3;
extern int wskdop5;
extern int32_t wskdop4[6];
extern int ILEgwz;
extern int PEXA;
extern int RDwe3;
extern int nrmas0;
extern int WSKmas;
extern int nrind;
extern int INDkro;
extern int MACnrI;
extern int TABjak;
// The entry's conditional mask (-1 none) and whether its preset condition
// was read (1), set by the entry's options; the mask reader applies them.
extern int WARmm;
extern int WARws2;
extern int32_t WARpp1, WARqq1;
extern char WARtt1[16];
extern int32_t TABaut[5];
extern int32_t PODczyt[3];
extern int DRUjak[2];
extern char DRUbatW[108];
extern char DRUbatP[108];
extern int32_t KODkreQ;
extern char KODkreZ[40];
extern int KODkreF;
extern int16_t TABinnN[60];
extern int TABinnL;
extern int16_t OPIkhwN[1600];
extern int OPIkhwL;
extern int32_t PODpp[3];
extern int PODpp0;
extern int PODppK[1];
extern int16_t TABsynN[60];
extern int TABsynL;
extern int PODwie[2];
extern int TabKhw0;
extern int16_t TabKhw1[50];
extern char TabKhw2[100];
extern uint16_t TabKhw4[50];
extern uint8_t TabKhw5[50];
// ISO 2709 reading options (Y keys).
extern int WskCD, WskBlaI, WskLDR, ISOlic, WskKod3, WskKod1a;
extern char ISOnaz[121];
extern int32_t SprDupl0[3];
extern int YPisoN1;
extern unsigned char YPisoN2[2000];
extern int16_t RozKHWn[101];
extern int RozKHWm, RozKHWw;

// Element names waiting for a database's description: field name,
// subfield character, slot, target width (0 32-bit, 1 16-bit), target.
struct PendingElementName {
  char field[3];
  char sub;
  int16_t slot;
  int16_t width;
  int32_t* t32;
  int16_t* t16;
};
constexpr int kMenNazMax = 1000;
struct PendingNameTable {
  int16_t count;
  PendingElementName rec[kMenNazMax];
};
extern PendingNameTable MenNaz;

constexpr int kListMaxEntries = 44;  // entries the grid has rows for

// ---- The list ----------------------------------------------------------------
int MENU0b();
int MENU0b01();
int MENUb1();
int MENUb2();
int MENUb3();
int MENUb5();
int MENUb8b();
// Draws the list's screen: its texts (unless wskmen is 1), "Wybierz bazę i"
// on row 7, for the plain list "(F10 - koniec)" without a password and the
// F1 line on row 20 unless wskcen bit 2, and every entry's label.
void MENUb7();
// The choice on the list's grid: NRba the entry chosen and applied, -1
// after F10 (the password asked when there is one); F1 the highlighted database's own help.
void MENUb8();
// Turns entry k's cell of the grid (16 cells at row 9 + k / 4, column
// (k mod 4) x 20) highlighted (on 1) or back to normal (on 0).
void MENUb8a(int k, int on);
// The entry a key moves to in the grid of the list's count entries, four
// to a row, from entry at: Tab and Right the next, Left, Shift+Tab and
// Ctrl+Tab the previous (both round the ends), Down and Up a row below or
// above when there is one, Home and PgUp the first, End and PgDn the last,
// a capital letter or a digit the next entry whose label (label(k))
// begins with it (else the next one); at for any other key.
int MENUb8k(int key, int at, int count, const unsigned char* (*label)(int));
// Applies entry NRba of the list: 0, -1 its line is malformed, -2 its
// database's name was refused (NAZbazKod; the message shown).
int MENUb9();
// Normalises the list text t (NUL-terminated) in place; returns its length.
// It may add a line end after the last byte, and the zero after that.
int MENUb3n(unsigned char* t);
// The room of a buffer the list is read into (the list buffer rob's), and
// the most bytes of the file read: two less, so that the line end and the
// zero MENUb3n may add after the last byte fit.  The rest of a longer file
// is ignored.
constexpr int kListRoom = 150000;
constexpr int kListRead = kListRoom - 2;
// The one reader of the list: from the open handle fd's present position
// into t (kListRoom bytes), at most kListRead bytes, ended by a zero.  The
// bytes read, or -1 (errno set, t empty) when a read failed.
int32_t MENUczytL(int fd, unsigned char* t);
// An option block at position pos of the list text.
int MENUb9c(int pos);
// The readers of a value at position p of the list text being parsed, each
// returning the position after it.  A decimal number (empty 0; the value
// stops growing at 9 digits).
int MENUb9cY1(int p, int32_t* out);
// An element into *target: digits, -1 when there are none, or a quoted
// name "FFF/s" (-1 now, looked up in database slot `slot` later; slot < 0
// allows no name).
int MENUb9cY2(int p, int slot, int32_t* target);
// As MENUb9cY2 into a 16-bit target, a value past 32767 kept at 32767.
int MENUb9cY3(int p, int slot, int16_t* target);
// The sub-parsers of the list's option keys, each given the position p of
// its value in the list text being parsed and returning the position where
// the value ends.  A value that does not fit its table refuses the entry.
// A, E, HW and S (key 'A', 'E', 'H', 'S'): a table of values, up to 5, 60,
// 1600 and 18, into TABaut, TABinnN, OPIkhwN and TABsynN, the count in
// whole rows; a nonzero database value is stored one higher.
int MENUb9cS(int p, int key);
// S1-S4 and ST (which '1'-'4' or 'T'): rows ended by ":" appended to the
// authority-field table TabKhw0-TabKhw5.
int MENUb9cST(int p, int which);
// I: the switch letters into MENwskI, MENwskI1, ILEgwz and the digit
// switches czylicI, wsklic, czylicS, wskdop3 and wprnast.
int MENUb9cI(int p);
// J: the switch letters into MENwskI2, MENwskIm, the open mode and the rest.
int MENUb9cJ(int p);
// O: the main-menu items offered; wskmen0 4095 with each letter's bit cleared.
int MENUb9cO(int p);
// B (second 0), BZ ('Z') and BC ('C'): the keystroke buffers' file, the
// document-number list file, PEXA for "TAK".
int MENUb9cB(int p, int second);
// C: [-]n:e1:e2 into PODczyt, the elements looked up in database n.
int MENUb9cC(int p);
// D (second 0), D0, DW and DP: the date format, the print method and the
// print methods' batch files.
int MENUb9cD(int p, int second);
// DK (fk 0) and FK (fk 1): element:file of the barcode labels.
int MENUb9cF(int p, int fk);
// K: (e0,e2,e3,e4,e5) into wskdop4, each looked up in its own slot.
int MENUb9cK(int p);
// T: a digit 0-7 and "*" into TABjak; any other value 9.
int MENUb9cT(int p);
// W: n:m into PODwie.
int MENUb9cW(int p);
// YYN (keep 1) and YYM (keep 0) of the authority-field exchange program:
// up to 100 elements into RozKHWn, RozKHWm set, RozKHWw cleared for YYM.
int MENUb9cYY(int p, int keep);
// The one reader of option blocks "{KEY=value,...}": the list's (and the
// second argument's) and the loans entry's.  The two have always found
// their keys and ended their numbers each in its own way, and each keeps
// its way, on malformed blocks too; its rules say which.
struct OptionBlockRules {
  // true, the list's: the walk looks for each "=" in turn; the key is the
  // two characters before it, or the one before it when the first of them
  // is no letter A-Z, and text between a value and the next key is passed
  // over.  The block runs to its blank or line end, which the walk
  // returns; a "}" ends the walk; with no "{" the position before it is
  // returned.  false, the loans entry's: an item begins with its key of one
  // or two characters and its "="; an item without one is passed over up to
  // its ","; the walk goes on after each value's end and one ","; it stops
  // at a blank, a line end or a "}" and returns the position after the "}"
  // (the position itself with no "{").
  bool keyBeforeEquals;
  // How far a digit run's value grows: true, the list's, up to its ninth
  // digit, leading zeros counted; false, the loans entry's, until it has
  // nine significant digits.
  bool ninthDigitCounted;
};
inline constexpr OptionBlockRules kListOptions{true, true};
inline constexpr OptionBlockRules kLoansOptions{false, false};
// A block's text (len bytes; a position outside reads as 0) and its rules.
struct OptionBlock {
  const unsigned char* text;
  int len;
  OptionBlockRules rules;
  unsigned char at(int p) const { return (p >= 0 && p < len) ? text[p] : 0; }
  // The end of a single value: the next ",", "}", blank, LF or the end.
  int valueEnd(int p) const {
    while (at(p) != 0 && at(p) != ' ' && at(p) != '\n' && at(p) != ',' && at(p) != '}') ++p;
    return p;
  }
};
// One key found: its first character and its second (0 for a key of one
// character), both upper-cased, the position of its "=" and that of the
// block's "{".
struct OptionKey {
  int key;
  int second;
  int eq;
  int start;
};
// Applies one key: the position where its value ended.
using OptionKeySetter = int (*)(const OptionKey& k);
// Walks the block at pos by its rules, each key found to set (nullptr: the
// block is passed over and nothing set): the position the rules return.
int MENUb9c(const OptionBlock& block, int pos, OptionKeySetter set);
// The digit run at p: its value into *out (0 when there is none), grown as
// the rules say; the position after the run.
int MENUb9cY1(const OptionBlock& block, int p, int32_t* out);
// Applies the option block of a text (used for the second argument).
int MENUb9d(const char* block, int from_command_line);
int MenSpec(int position);

// ---- Screens and bars --------------------------------------------------------
int MENUn();
int MENU0a(int ask_mode);
int MENU0a1();
int MENU0a2();
int MENU1();
int MENUsep(const char* title, int with_help, int with_end);
int MENU2a();
int MENU2b(int kind);
int MENU2c();
int MENU3();
int MENU3x(int kind);
int MENU3liV();
int MENU3po();
int MENU6();
int MENU6a();
int MENU6b();
int MENU6d();
int MENU6e();
int MENU6f();
int MENU7(int eksport);
int MENU8x(int kind);
int MENU8b(int with_keys);
int MENU2x(int cell_minus, int cell_plus);
int MENU2y(int cell_prev, int cell_next);

// Bar state read by the bars.
extern int HLPwsk;
extern int NRszu;
extern int NRsorZ;
extern int ogrind;
extern int wskdop1;
extern int wskdop2;
extern int wprmod;
extern int wprtst;
extern char MENszt[81];  // text of the text search bar

// Hooks of the program: its own title in row 1; the synonym row of the
// current index (-1 none).
int MENUpro();
int OPRBsynT();
