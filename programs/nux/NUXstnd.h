// NUX's standards (F9 of the main menu): the settings kept in the database
// description that steer the other programs.
//
// NUXstnd opens the description of slot 0 (and its document file, for the
// automatic numbering symbols), runs the standards menu until F10 and then
// rewrites the description: every screen changes the OrgRecord in memory
// only, except the numbering symbols, which go into the document file's
// header at once, and the records of the question, sort-key and macro
// editors, which those editors store as they end.
//
// Modules:
//   NUXstnd.cpp  the menu, the default mask, the condition record, the
//                indicator table and the numbering symbols (F4)
//   NUXszu.cpp   stored questions (F2), and the delete, rename and
//                renumber steps shared with the sort key sets
//   NUXsor.cpp   sort key sets (F3)
//   NUXdom.cpp   printer defaults, internal code page, allowed operations,
//                defaults and the forced macro (F5 to F9, Ctrl+F9)
//   WYPkom.cpp   the forced-macro choice
//   NUXmac.cpp   the macro editor (Shift+F3)
#pragma once

#include <cstdint>
#include <string>

// The standards operation: 0, or -1 when the description could not be
// opened or rewritten.
int NUXstnd();
// Draws the standards menu (F6, the code page, only while the database has
// no documents).
int NUXstnd1();
// Reads keys until a handled one (its screen run: 0) or F10 (-1).
int NUXstnd2();
// F4: default mask, condition records, indicator table, numbering symbols.
// 0, or -1 when the document file cannot be reopened for writing.
int NUXms0();
// Builds condition records for the conditional mask in a box, one after
// another while the answer is T, and writes each.  0.
int NUXms1();

// A numbering-symbol answer ("AB^12"): prefix (blanks typed as "^") of at
// most 3 characters and the digits of the starting value.  0 with the
// counter word (value x 16 + digit count) and the prefix; 625 when the
// answer does not end in a digit; 627 when the prefix or the number is too
// long, or the value does not fit the counter word.
int NUXsymbol(const std::string& answer, int32_t* counter, std::string* prefix);

// The 24-byte condition record: field, subfield, the condition text (up
// to 14 characters, upper-cased by the dialog) ended by zero bytes.
void NUXwarRecord(int32_t field, int32_t subfield, const char* text, uint8_t out[24]);

// Stored questions (F2).  0.
int NUXszu();
// Sort key sets (F3): edited in memory, the record written, or removed when
// no set is left.  0.
int NUXsor();
// Deletes the question sets (sortSets 0) or sort key sets (1) chosen one
// after another.  0.
int NUXszZZ(int sortSets);
// Renames the question or sort key sets chosen one after another.  0.
int NUXszYY(int sortSets);
// Moves a set to a free number: asks the set and its new number, until
// Enter.  0.
int NUXszXX(int sortSets);

// A sort key word: the element for left adjustment, 0x4000 - element for
// right; -1 for a right key on an element that the word cannot tell from a
// left one (8192 or above).
int32_t NUXsortKey(int element, bool right);
// Key k of a new sort key set at screen row `row`: field, subfield and
// adjustment (L left, P right) asked; the key word, 0 when the keys end
// (Enter at the field).
int NUXsr3a(int k, int row);
// Stores sort key set n (0-15) in the edit buffer: the name blank-padded
// to 40, the count key words (little-endian) from byte 40; the later key
// words stay as they were.  0, or -1 for n outside the sets.
int NUXsr3b(int n, const char* name, int len, const uint16_t* keys, int count);
// Adds new sort key sets into the first free sets until a name or the keys
// are left empty (0980 when none is free).  0.
int NUXsr3();
// Lists the defined sort key sets (number and name, or "(zestaw bez
// nazwy)") and waits for a key.  0.
int NUXsr1();
// Draws the sort key sets menu (F1, F2, F4 and F5 only when the record
// exists).  0.
int NUXsor1(bool exists);
// Reads keys of the sort key sets menu until one it takes (0) or F10 (-1).
int NUXsor2(bool exists);

// F5: asks the printer defaults (line width, blank lines, documents allowed,
// page and document numbering).  0.
int NUXdru();
// The current printer values: each from the list entry's word MENdru
// where it gives one (a value or bit not 0), else from OrgRecord +20 when
// that is not 0, else the values held so far (DRUdlw, DRUods, DRUwsk3,
// DRUwsk2).  0.
int NUXdru0(int* width, int* blank, bool* documents, bool* pages);
// Asks whether pages and documents are numbered (T or N; Enter keeps the
// value given) and stores the printer settings word of the line width,
// the blank lines and the answers in OrgRecord +20.  0.
int NUXdru2(int width, int blank, bool documents, bool pages);
// Up to 3 digits typed at the cursor: the number, -1 when none (or not
// digits).
int NUXdru1();
// F9's bits 11-12 of the defaults word *w: display the document before a
// copy by an index (0x0800), with all subfields (0x1000), or neither.
void NUXdom4(uint16_t* w);
// F9's bits 5-6 of *w: what a copy takes by default: the whole document
// (0), a field (0x20), a subfield (0x40) or the indicated value (0x60).
void NUXdom3(uint16_t* w);
// F9's standard date form 0-9 (OrgRecord +52): a digit stores it, Enter
// keeps it.
void NUXdom5();
// F6: sets the database's internal code page (M, L, I or W) while it has no
// documents.  0.
int NUXkod();
// F7: asks which operations the access P offers (help, browsing, searches,
// the marked list, masks, export, the full menu).  0.
int NUXope();
// F8: asks which operations the marked-list menu offers.  0.
int NUXlis();
// F9: asks the defaults (counting, questions, copying by an index, the
// date form, ...).  0.
int NUXdom();
// Ctrl+F9: chooses the macro forced before F8.  0.
int NUXdomM();
// One question of F7 on the operations of mode P (OrgRecord +26): the
// operation of bit shown "(tak)" when allowed (bit clear); T allows it
// (clears the bit), N takes it away, Enter keeps it.  0, or -1 for a bit
// that names no operation (nothing asked).
int NUXope1(int bit);
// One question of F8 on the operations of the marked list (+28), as
// NUXope1 (bit 0x4000 the full menu).  0 or -1.
int NUXlis1(int bit);
// One question of F9 on a defaults-word bit (+32) whose set bit means yes:
// shown "(tak)" when set; T sets it, N clears it, Enter keeps it.  0, or
// -1 for a bit with no such question.
int NUXdom1(int bit);
// The same for a bit whose set bit means no: shown "(tak)" when clear; T
// clears it, N sets it.  0 or -1.
int NUXdom2(int bit);
// The printer settings word: (width x 10 + blank lines) x 256, + 4 when
// documents are numbered, + 2 when pages are.  Width held to 30..80,
// blank lines outside 0..5 become 1.
int32_t NUXdruWord(int width, int blank, bool documents, bool pages);
// The forced-macro choice: the new value of OrgRecord byte 53.
int WYPkom();

// The macro editor.  0.
int NUXmac();
