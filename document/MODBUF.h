// The document editor: the full-screen editor of one document laid out in
// the edit buffer (BUFOR, OPIdok) under the current mask.
//
// Contract of the editor's state.  All positions are edit-buffer positions
// (row*80 + column).  Every entry of OPIdok starts with its element's name
// area (DLNstr bytes); a field entry is its name area alone, directly
// followed by its first subfield's name; a subfield's name area is followed
// by its text, ended by one 0xFD.  After USTKURM the cursor BUFxy stands on
// a text byte of the current subfield entry BUFiq or on its ending 0xFD:
//   BUFpxy <= BUFxy <= BUFkxy,  BUFOR[BUFkxy] == 0xFD,
// never in a name area nor in the blank gap after an 0xFD.  BUFmy never
// passes DLBUF: an insertion that would outgrow the buffer is refused with
// its message and changes nothing.
//
// The editor's files: MODBUF (main loop, typing, cursor, key map),
// MODBUF1 (function keys), MODBUF2 (control keys, blocks, clipboard),
// MODBUF3 (copying and testing documents), MODBUF4 (element navigation and
// keystroke buffers), MODBUF5 (copying from an index).
#pragma once

#include <cstdint>
#include <string>

#include "console/keys.h"
#include "document/BUFOR.h"

// ---- the editor's state

// Typing mode: 0 insert, 1 replace.
extern int insrep;


// Row and column of the cursor, recomputed from BUFxy by USTKURM.
extern int BUFx;
extern int BUFy;
// First text byte and ending 0xFD of the current element BUFiq.
extern int BUFpxy;
extern int BUFkxy;
// The mark of Alt+K / Alt+G, a buffer position; 0 = no mark.
extern int BUFyx;
// 1 = the document has been changed.
extern int MODwsk1;
// 1 = index keys of the document must be regenerated (the outdated indexes
// carry flag 0x80 in OPIind).
extern int MODwsk2;
// Bytes of the clipboard held in rob (at most 150000).
extern int32_t rob1;
// 1 while the search marking of Shift+F12 is active.
extern int wskzaz;
// What a copy from an index chose for the editor: -1 the text in rob is to
// be typed at the cursor, 0 nothing, above 0 the document to copy.
extern int NRDind;

// The keystroke buffers: a length byte L (0 empty, 1-128 that many bytes,
// 129-228 L-100 bytes continued in the next buffer) and 128 text bytes.
constexpr int kKeyBuffers = 16;
constexpr int kKeyBufferSize = 129;
extern unsigned char BufRob[kKeyBuffers][kKeyBufferSize];

// Mnemonics typed for the codes 128-255 ("~" and two characters; two blanks
// = none), and the table of special characters of Alt+B (7 bytes an entry:
// mnemonic, the form shown while wsklit4 is 0, ".", the form shown while
// wsklit4 is 1; ended by an entry beginning with "q").
extern const char TabLit1[128][2];
extern const char TabLit[28][7];

// ---- the editor core (MODBUF)

// Edits the current document: 0 a fresh edit, 1 continue one.  kEditSave,
// kEditAbandon, kEditEnd, kEditCopyPrevious / kEditModifyPrevious (Ctrl+F10
// / Alt+F10 while entering; console/keys.h), or the nonzero result of the
// hook CzytISO.
int MODBUF(int again);
// The start of an edit (MODBUF's entry): 0 a fresh edit.
void MODstart(int again);
// One key as the key reader gives it (the cursor normalised before it):
// its command.  0, or the exit code it ends the edit with.
int MODkey(int k);
// Before each key: a subfield for the cursor, and the cursor normalised.
void MODready();
// Types c at the cursor: the rest of the cursor's row moves one column
// right, the row is redrawn and reflowed and the cursor advances.  0, or
// the result of message 700 when the buffer cannot take it (nothing
// changed).
int INSERT(unsigned char c);
// Overwrites the byte at the cursor with c and advances.  0.
int REPLAC(unsigned char c);
// Cursor normalisation (see the contract above); scrolls the window to the
// cursor and places the screen cursor.  0.
int USTKURM();
// The contract above, as a failure text ("" when it holds).  The cursor
// part: BUFmy within its bounds and past nothing but blanks' rows, the
// cursor on the text of the current subfield BUFiq (BUFpxy <= BUFxy <=
// BUFkxy, the 0xFD at BUFkxy) and within the window.  whole adds the form:
// entries in ascending positions below BUFmy, every subfield text ended by
// its 0xFD before the next entry, nothing but blanks past BUFmy.  Builds
// without NDEBUG check the cursor part before each key (MODready) and
// abort when it fails.
std::string MODcheck(bool whole);
// Marks the indexes touched by a change of entry e (-1: all).  0.
int MODindX(int e);
// A special key that is not a function key (scan code): its command.  0 or
// an exit code.
int ESCAPEM(int scan);
// The reflow check after a typed byte.  0, or -1 when the reflow failed.
int COMbuf();
// Character information box (Alt+/).  0.
int MODinfo();

// Shared by the editor's files.
//
// Redraws the window (with the block highlighted), one row of it, and the
// whole editor screen (window, key bar, mask name, status line, switches).
void MODshow();
void MODrow(int line);
int KLFUNM8();
// Types bytes at the cursor as one insertion: each byte after normalisation
// through INSERT (0xFC and 0xFD as blanks).  When the buffer cannot take
// them all, message 700 is shown and everything is put back as it was.  0
// or -1.
int MODtype(const unsigned char* bytes, int32_t n);
// The same without keeping anything and without a message: -1 as soon as a
// byte is refused (the caller puts the state back and shows message 700).
int MODins(const unsigned char* bytes, int32_t n);
// A change that may run out of room: the edit form, the change flags and
// the index marks are kept before it and put back (and the window redrawn)
// when it fails.  Not nested.
void MODkeep();
void MODback();
// Lays the record buffer's document out for editing (BUFDPR(1)); when the
// layout is cut for want of room, the edit form is put back as it was.  0
// or -1.
int MODlay();
// The first subfield entry at or after entry i (or before it when none);
// -1 when the document holds no subfield.
int MODsubAt(int i);
// 1 when any subfield entry of the document holds a non-blank byte.
int MODhasText();
// Puts the cursor on the text of entry i (a field: its first subfield).
void MODgoto(int i);

// ---- function keys (MODBUF1)

// The commands behind the editor's function keys.
enum class EditCommand {
  Help,             // F1, Shift+F1, Ctrl+F1: editor help, other help, a character
  IndexCopy,        // F2: copy from the current index
  IndexCopyHere,    // Ctrl+F2: from the index of the element under the cursor
  IndexBrowseCopy,  // Shift+F2: from the index browsing mode
  Mask,             // F3, Shift+F3, Ctrl+F3, Alt+F3: next, previous, dialog, by number
  PreviousField,    // F4
  NextField,        // F5
  NewFieldBefore,   // Shift+F4: an empty occurrence of the field before it
  NewFieldAfter,    // Shift+F5: after it
  NewSubfield,      // Shift+F6: an empty occurrence of the subfield after it
  DuplicateField,   // Ctrl+F5: the field again, with its text
  Paste,            // F6: the clipboard
  ExtendBlock,      // F7: the block one character longer
  CopyBlock,        // Shift+F7: the block (or the current text) to the clipboard
  CutBlock,         // Ctrl+F7: the same, cut
  MarkAndMove,      // Shift+F12: mark up to a character; again, move it
  Save,             // F8, Shift+F8
  Abandon,          // F9
  End,              // F10
  CopyPrevious,     // Ctrl+F10: the document entered before, while entering
  ModifyPrevious,   // Alt+F10: the same, to modify it
  Test,             // Ctrl+F4: test the document
  CopyDocument,     // Ctrl+F6: a document of this or another database
  OrderSwitch,      // Ctrl+F8: toggles wprnast
  TestSwitch,       // Alt+F4: toggles wprtst
  KeyBufferList,    // Alt+F1: list the keystroke buffers, paste one
  ReadKeyBuffers,   // Alt+F2: read the keystroke buffers file
  WriteKeyBuffers,  // Alt+F8: write it
  PasteKeyBuffer,   // Alt+F6: paste a chosen keystroke buffer
  CopyToKeyBuffer,  // Alt+F7: the block into a chosen keystroke buffer
  RenameField,      // Alt+F5
  DuplicateCheck,   // Alt+F9: the hook SprDupl
  Find,             // F11, Ctrl+F11 again; Shift+F11, Alt+F11 a new text
  NameWord,         // F12: the word before the cursor made an element
};

// One entry of the key map: a key (a KeyCode, console/keys.h), its name as
// the key bars show it, and its command.
struct EditKey {
  int key;
  const char* name;
  EditCommand command;
};
// The editor's key map of the function keys: each function key that has a
// command.  A command's first entry is its key on the editor's key bar
// (MENU2a) and in macro playback (the F8 that ends an automatic macro).
extern const EditKey kEditKeys[];
extern const int kEditKeyCount;
// The first entry of a command.
const EditKey& editKeyOf(EditCommand command);
// The entry of a key, nullptr when the key has no command.
const EditKey* editKeyFor(int key);

// The command of one function key (scan code); 0 or an exit code.
int KLFUNM(int scan);
// F10 and Alt+F10: 68 (113 with alt), or 0 after message 560 (silently with
// alt) when the changed document holds text.
int KLFUNM2(int alt);
// Help keys: F1, Shift+F1, Ctrl+F1, Alt+H, Alt+J.
int KLFUNM3(int scan);
// The mask keys F3, Shift+F3, Ctrl+F3, Alt+F3: 0, or 67.
int KLFUNM6(int scan);
// Alt+Y cut the current field into the field store; Alt+V paste it after
// the current field; Alt+K the mark; Alt+G move the field at the mark.
int KLFUNM9();
int KLFUNM10();
int KLFUNM11();
int KLFUNM12();
// Alt+B the table of special characters.
int KLFUNM13();
// Alt+F5 rename the current field; the check of the new field.
int KLFUNM14();
int KLFUN14a(int from, int to);
// The text search keys (F11, Shift+F11, Ctrl+F11, Alt+F11).
int KLFUNM15(int scan);
// Ctrl+Z: the next invalid character.
int KLFUNMz();
// F12: the word before the cursor made a subfield or field of that name.
int KLFUNM16();
int KLFUNM16b(int field);
// Alt+R today's date; Alt+F / Alt+P a numerator placeholder ('_' / '#').
int KLFUNMd();
int KLFUNMn(char filler);

// ---- control keys, blocks and clipboard (MODBUF2)

// A control character typed: Backspace, Tab (next subfield), Enter (next
// field), Ctrl+L (ten rows down), Ctrl+Z (next invalid character), Esc
// (a new element by name).
int STERM(unsigned char c);
// Deletes the byte at p from its text; what follows in the text moves left.
int DEL(int p);
// Removes the blank rows of the edit form from p's row on (after a cut in
// element e) and redraws.
int DELq1(int p, int e);
// Before a function key: ends the block, but for the F7 keys that use it;
// a search marking only F10 ends; F10 without one gives -1.
int ZNAc0(int scan);
// Extends the block by the byte under the cursor (started there if none).
int ZNAc();
// Shift+F12: marks from the cursor up to the next typed character (Enter:
// the text's end); pressed again elsewhere, moves the block to the cursor.
int ZNAc1();
// Moves the marked block to the cursor through the clipboard (message 700,
// nothing changed, when it does not fit).
int ZNAc2();
// Copies the block, or the current text, into the clipboard.
int COP1();
// Types the clipboard at the cursor.
int COP2(int redraw);
// Cuts the block, or the current text, into the clipboard.
int DELq();
// Alt+U: swaps the case of the character under the cursor and moves on.
int UPP();
// Alt+D: a new subfield, asked by name, takes the current text from the
// cursor on.
int SPLT();
// Alt+T: joins the next subfield of the same field to the current one (its
// name removed); a bell when there is none.
int JOIN(int redraw);
// Ends the block: its highlight goes, BUFpzz and BUFkzz become 0.  0.
int ZNAoff();
// Whether a block is marked and still lies in the text of one subfield
// (otherwise it is ended).
bool MODblock();
// The range of a copy or cut: the block, else the current text.
void MODrange(int& from, int& to);

// ---- copying and testing documents (MODBUF3)

// Asks at RRCC p for the database to copy from: 0 the active one (also
// when none other is open), an auxiliary one's slot, -1 Enter.  a 0 leaves
// out those whose structure is not mapped onto slot 0's.  Enter's answer
// stands at RRCC keys when it is not 0 (the list test's dialog says it on
// its first row).
int JAKAbaz(int p, int a, int keys = 0);
// Tests the stored document against the current mask (obligatory and
// single elements, forbidden character classes): the errors, each reported.
int TSTdokB(int stop);
// Ctrl+F4: packs and lays out the edited document again and tests it, the
// errors shown on the screen (report 1: with the summary): their count.
int TSTdokM(int report);
// The test before saving: 0 go on (no errors, or the operator saves it
// anyway), -1 back to editing.
int TSTdokW();
// Ctrl+F6: copies a stored document (asked by number, "*" the list's
// first) of this or an auxiliary database into the edited one.
int COPdok();
// Whether the copy is added to the edited text or replaces it: 'D', 'Z'
// ('Z' at once for an empty document), -1 for Enter.
int COPdok1();

// ---- element navigation and keystroke buffers (MODBUF4)

// Inserts a new occurrence of field f as entry i, with n entries of its
// first shown subfield (n 0: the subfields the structure repeats): i, -1.
int DOpole(int f, int i, int n);
// Inserts subfield e after the current one, taking the current text from p
// on: its entry, or -1.
int DOqq(int e, int p);
// Inserts element e's name at the cursor as entry i (split 1: the text
// after the cursor becomes its text): i, or -1 after message 680 or 565.
int DOPmq(int e, int i, int split);
// Asks for an element by name (mode 1 a subfield, 2 the pick-list) and
// inserts it: a subfield at pos, or a field after the current: -1 none.
int ESCpq(int pos, int mode);
// Enter: to the next (back 1: previous) occurrence of the current field,
// else the neighbouring shown field, created when missing.
int NASPOPp(int back);
// Tab: to the next (previous) subfield of the current field, created when
// missing; a bell when the field has no other.
int NASPOPq(int forward);
// A new occurrence of the current field after it (before 1: before it).
int POWTPp(int before);
// A new occurrence of the current subfield after it.
int POWTPq();
// Duplicates the current field occurrence with its texts, after it.
int POWTPt();
// Puts the fields in structure order (their subfields stay with them).
int SortDok();
// Asks for a keystroke buffer (0-9, a-f): its number, or -1.
int JakiBuf();
// Types keystroke buffer n (-1: asked), with those it continues into.
int COP2a(int n);
// Copies the block, or the current text, into an asked keystroke buffer
// (up to 128 bytes).
int COP1a();
// Lists the keystroke buffers; a buffer's key types it, "*" chains an
// asked buffer to the next.
int Hlp1a();

// ---- copying from an index (MODBUF5)

// F2 (current 1: the preset index) and Ctrl+F2 (the element's index):
// browses an index and copies what was chosen into the document.
int KLFUNM4(int current);
// Moves nrind to the previous (F2) or next index that has keys: 0; -1
// (nrind -1) when only the current one has.
int KLFUNM4y(int key);
// Whether the index at list position p has the name of the current one:
// 0, or -1.
int KLFUNM4z(int p);
// Merges the choice of a browse into the document: the text typed, or the
// chosen document copied by the copy mode (asked unless preset).
int KLFUNM4b();
// Maps the stored document read from slot onto the current field: only
// the entries that map into it stay, renumbered, each run of subfields
// after the field's entry.
int KLFUNM4c(int slot);
// The element here that element of slot's database maps onto (list option
// HW=, else the slot's element map), when it lies in field: -1 otherwise.
int KLFUNM4e(int slot, int element, int field);
// Shift+F2: a search by criteria (the hook PIN) whose choice is copied.
int KLFUNM5();

// ---- hooks of the program (each program defines them)

// Loads the next ISO 2709 record into the edited document (0, or nonzero
// to end the edit with that value); the record-loading settings.
int CzytISO();
int ISOczytN();
// The duplicate check of the edited document (report 1: with a report).
int SprDupl(int report);
// The index window for browsing from the editor, browsing the current
// index for the editor, and the index browsing mode.
int INDram();
int OPRBUFi();
int PIN();
