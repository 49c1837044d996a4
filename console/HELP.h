// Help files: the system help and a database's own help, indexed into one
// page table; the page viewer with its mark-up and keys, and picking a
// numbered item into ROBtmp.  Also the pick-lists of indexes, fields and
// subfields.
#pragma once

#include <cstdint>
#include <string>

constexpr int kHelpPages = 2500;
constexpr int kHelpPageBytes = 2100;
// A help file is indexed to this length: 2500 pages, of each of which the
// first 2100 bytes are shown, come to 5 MB.  What lies beyond (a file of
// any size, a device or a pipe that never ends) is not indexed, as pages
// past the 2500th are not (help error 3); a copy of a help file (XEB's)
// refuses a longer one.
constexpr int32_t kHelpFileMax = 32 << 20;

struct HelpPageEntry {
  char key[4];
  int32_t offset;
};
struct HelpIndex {
  int16_t count;
  HelpPageEntry page[kHelpPages];
};
extern HelpIndex HELP;
extern int HLPnrs;          // pages of the system help
extern int FDhp;            // the system help, -1 none
extern int FDhp1;           // the database's help, -1 none
extern char HLPnaz[11];     // name of the system help, ".\qelv.hlp"
extern char helpt1[128], helpt2[128], helpt3[128];
extern int HLPzna;          // what the help was called for ($X, $P)
// The page being shown; kept apart from the macro text buffer so that a
// macro that opens the help goes on playing unharmed.
extern unsigned char HLPbufS[kHelpPageBytes + 1];
extern int HLPtekDL;
// 1 while the caller lets the administrator pages step to the previous and
// next mask with F2 and F3 (set around the help by the menus that allow it).
extern int HLPmas;

// which 0: name is the program path, the system help is opened; 1: name is
// the database path, its own help is opened.  0, or -1.
int HLPotw(const char* name, int which);
// Opens the system help HLPnaz into FDhp, looked for in the current
// directory, the program's directory and the drive's root (the places tried
// in helpt1-3); 0, or HLPbla(2).
int HLPotw1(const char* program);
// The failure report of the help: the places looked in, then message kind
// 1 (a read error), 2 (the system help cannot be opened) or 3 (too many
// pages); -1.
int HLPbla(int kind);
// The window through which a help file is read while it is indexed: room
// bytes at buf, of which len hold what was read, pos the first not yet
// looked at; end once the file gave no more.
struct HelpChunk {
  unsigned char* buf;
  int32_t room;
  int32_t len;
  int32_t pos;
  bool end;
};
// A window is refilled once fewer than this many of its bytes are unread.
constexpr int32_t kHelpChunkLow = 80;
// The help file's chunk reader: when fewer than kHelpChunkLow bytes of the
// window are unread and the file has more, they move to its front (pos 0)
// and its room is filled after them from fd (end set when the file has no
// more).  The bytes read (0 when no refill was due), -1 on a read error.
int32_t HLPczzn(int fd, HelpChunk& c);
// Indexes the pages of the open help file fd into HELP from HELP.count on:
// each "$H" that starts a line (after blanks only) begins a page, its next
// keyLength characters (1-4) its key; "$$" is one "$".  The index never
// grows past kHelpPages, nor is a file read past 32 MB: what lies after is
// left out and report(3) is called once; a read error calls report(1) and
// gives its result.  0.
int HLPind(int fd, int keyLength, int (*report)(int kind));
// Shows the pages of a topic ("qel", "otw", or with a start page digit).
int HLPszu(const char* topic, int which);
// 0 when the key of page `page` begins with the 3 characters of topic, -1
// otherwise (a page outside the index too).
int HLPszu1(const char* topic, int page);
int HLPdsp(int page, int descriptor);
// Whether a "$P" line of a help text (the n bytes after "$P":
// alternatives separated by "$", each a name or "(" field name ")" name,
// "^" standing for the filler) names element e.
bool helpNamesElement(const unsigned char* names, int n, int e);
// How a page's marks are taken: the core programs' pages and the loans
// programs'.
struct HelpLayout {
  bool lastColumnGoesOn;  // past column 79 the text goes on over column 79 (else it is dropped)
  bool braceAttribute;    // "${" starts the insert attribute with blinking (else "{" is shown)
  bool functionsAndHiding;  // "$F01"/"$F02" call HLP01/HLP02 and "$X", "$P", "$Y" hide text
                            // (else "$F" and its two digits are passed over, the letters shown)
  // A program's own help functions: "$F" and two digits call it with their
  // number in place of HLP01/HLP02 (not in hidden text); null: none.
  int (*functions)(int number) = nullptr;
};
inline constexpr HelpLayout kCoreHelpLayout{true, false, true};
inline constexpr HelpLayout kLoansHelpLayout{false, true, false};
// Shows the page text of HLPbufS (read by HLPdsp) laid out by its marks:
// the number of non-blank characters shown.
int HLPdsp1(const HelpLayout& layout = kCoreHelpLayout);
// The marks of a page text in HLPbufS, each given the index i of the byte
// after its "$" letter.  "$L": the two digits at i as a row, times 80 (0
// when the text ends before them).
int HLPdsp2(int i);
// "$\": the byte coded by the two hexadecimal digits at i.
int HLPdsp3(int i);
// "$X" with its letter at i: hides the text that follows unless HLPzna is
// 0 or that letter (HLPzna negative: no change).  The index of the letter.
int HLPdsp4(int i, bool& hidden);
// "$P" with its names from i: hides the text that follows unless the names
// hold element ~HLPzna (HLPzna 0 or more: no change).  The index of its
// line end: the line takes no screen row.
int HLPdsp5(int i, bool& hidden);
// The line end (or the text end) at or after i.
int HLPdsp5a(int i);
// Whether the "$P" names from i to j hold element ~HLPzna.
bool HLPdsp5b(int i, int j);
// "$F" with its two digits at i: 01 the database information (HLP01), 02
// the criteria (HLP02), when call.  The index of the second digit (i - 1
// when the text ends before it).
int HLPfun(int i, bool call);
// The help bar and its keys: 127 close, a page step, 0 redraw, or -60 / -61
// (F2 / F3 on administrator pages while HLPmas is set).  The bar's clock
// runs while the next key is awaited from the keyboard.
int HLPcdd(int has_previous, int has_next, int admin, int page);
// The bell mark of the help bar at row 24, column 66: character 15 while
// the bell sounds, a blank while it is off (dzwon set).  0.
int HLPdzw();
// Picks the item numbered d1 d2 on the screen into ROBtmp: "(" d1 d2 ")"
// first (HLPnn1), then "[" d1 d2 "]" (HLPnn2).  0 picked, -1 none.
int HLPnn(int d1, int d2);
// "(" d1 d2 ")" from column 2 to 76 after a blank, an empty cell or "}":
// the word before it, or the text in "{" "}" ending there.  0 or -1.
int HLPnn1(int d1, int d2);
// "[" d1 d2 "]" from column 0 to 74: the first word after it, or the text
// in "{" "}" when it begins with "{".  0 or -1.
int HLPnn2(int d1, int d2);
// Closes the database's help.
int HLPzam();
// End of the run: closes both help files.
int HLPkon();

// The pick-list of indexes (0), fields (1) or the subfields of the field
// BUFxy (2); the chosen name in ROBtmp (length byte, then the characters;
// length 0 when nothing was chosen).
int HLPstr(int kind);
int HLPstrN(int count, int first_row);
int HLPstrN1(int position, int count, int key, int first_row);
int HLPstrN2(int position, int count, int scan_code);
int HLPindx();
int HLPwyp(int kind, int first);
// Where the help came from, on rows row to row + 3 (page: its key, or -1).
int HLPprog(int row, int page);
// The administrator pages: 59 only the elements the current mask shows
// (a hidden field with all its subfields left out), 84 all of them.  F2
// and F3 (with HLPmas) make the previous or next mask current and start
// the pages again.
int HLPadm(int mode);
int HLPadm1(int page);
int HLPadm3(int page, int count_only);
int HLPadm4(int position, int row, int print);
// Writes the words of an element list from (row, col), breaking before a
// word that would pass column 70 onto the next row at column 8; rows past
// 19 are not drawn, nothing is when print is false; extra counts the breaks.
struct HLPflow {
  int row, col;
  bool print;
  int extra = 0;
  // Writes one word.
  void put(const std::string& w);
};
// The elements of index `entry` without composite keys into f: each
// subfield feeding it, after ", " from the second on, the first of a field
// preceded by the field's name and "/"; f.extra.
int HLPadm5(int entry, HLPflow& f);
// The elements of an index built from subfields into f: each field feeding
// it, its name and "/", then its subfields with a key position in position
// order, "-" between consecutive positions of one group of 16, else ", ";
// f.extra.
int HLPadm6(int entry, HLPflow& f);
// The key subfields of the field at element `field` into f, in the order
// of their key positions: "-" between consecutive positions of one group
// of 16, else ", "; f.extra.
int HLPadm7(int field, HLPflow& f);
int HLPadm8(int first, int end, int mode);
// The database information block of a help page ($F with 01).
int HLP01();
// The criteria block of a help page ($F with 02): the combination mode on
// row 1 and the rows of KRYT; row 1 cleared when there are none.
int HLP02();
// The database-name header at a position.
int HLPnazb(int position);
