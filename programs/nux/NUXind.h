// The index screens of the structure program: subfield parameters (F3 of
// the main menu), the index menu (F4) with its definitions, links, filling,
// display order and consistency check, and the duplicate-detection index.
//
// An index lives twice: as an entry of the IndexTable in the description
// (name, symbol "01"-"63" = its entry number, key length 1-72, flags,
// display order) and as a B-tree index of the database's .ind named by that
// symbol (key type "a ", the duplicates letter D or N, no data bytes).
// Every operation keeps the two in step: a B-tree index is created or
// deleted at once while the dialog runs, the description is changed in
// memory and written as a whole before slot 0 is closed.  An entry is
// cleared only once its B-tree index is gone, so that no tree is left
// without its entry and no stale tree stays under a symbol a new index
// takes.
//
// Links: a simple index is fed by subfields whose index-number byte (1)
// holds its entry; a composite one (flag 0x04) by fields holding it there,
// each contributing subfield carrying group << 4 | position in byte 5.
//
// Operations that change keys of a database with documents (emptying,
// modifying, filling, the duplicate index's filling, pruning and writing
// back) hold the database lock file for their run (NUXlock), as the
// rewrites of the structure do.
//
// Modules:
//   MODpar.cpp   subfield parameters (repetition counts, sorted flags) and
//                index renaming
//   INDpar.cpp   the property questions, the openings and the bars shared
//                by the index screens
//   OPRind.cpp   the index menu; defining, deleting, emptying, modifying
//   DOPppi.cpp   linking and unlinking fields and subfields
//   WYPind.cpp   the filling menu and the display order
//   SPRind.cpp   the three-phase consistency check
//   OPRindD.cpp  the duplicate-detection index "ss"
#pragma once

#include <cstdint>

// ---- work state of the index dialogs (set by the dialog that runs)

// The walk positions of the parameter walks and the entry being handled.
extern int Iii, Ijj, Ikk;
// The key length answered (INDdkl).
extern int dkl;
// The two symbol characters of the entry being defined, and a terminator.
extern char sym[3];
// The duplicates letter: 'D' values may repeat, 'N' not.
extern char dupl;
// The property answers, 1 = the flag's meaning (see INDpar.cpp).
extern int LePr, UKD, Slo, Sre, Naw, Konk;

// ---- subfield parameters and index names

// F3 of the main menu: opens the description for writing, runs the parameter
// menu until F10 and writes the description back.  0 or -1.
int MODpar();
// Draws the parameter menu (F2 repetition counts, F3 sorted subfields, F10
// end).
int MODpar1();
// Reads the parameter menu's key and runs its choice; -1 at F10.
int MODpar2();
// Walks the subfields asking for each whether to change its repetition count
// (99: the subfield is skipped), and takes the new count.
int MODkro();
// Prints the line of one subfield with its present repetition count.
int MODkro1(int field, int subfield);
// Draws the key bar of the repetition-count walk.
int MODkroM();
// Walks the subfields setting (T) or clearing (N) each one's sorted flag.
int MODsor();
// Prints the line of one subfield with its present sorted flag, (T) or (N).
int MODsor1(int field, int subfield);
// Draws the key bar of the sorted-flag walk.
int MODsorM();
// F1 of the index menu: walks the indexes in use, renaming those answered T,
// and writes the description back.  0 or -1.
int MODnazi();
// Prints the line of one index: its name and key length.
int MODnazi1(int entry);
// Reads a new name for IndexTable entry entry; Enter keeps the old one, a name
// another index has is refused (1205, -1).
int MODnazi2(int entry);
// Draws the key bar of the index renaming.
int MODnazM();

// ---- properties, openings and bars

// Asks whether values may repeat in the index and sets dupl to D or N.
int INDdup();
// Asks whether the index is composed of several subfields: 1 composite, 0
// simple.
int INDkon();
// Each property question below is asked as well, whatever its condition, when
// the index has the property now (its answer global set), Enter keeping it;
// one not asked leaves its answer clear.
// Asks, for a simple index, whether values are right-adjusted in the key; sets
// LePr.
int INDadj();
// Asks, unless values may not repeat or are right-adjusted, whether special
// characters are kept in keys; sets UKD.
int INDukd();
// Asks whether each word is a key of its own (with special characters kept
// too, each word keeping its punctuation); sets Slo.
int INDslo();
// Asks, for a simple index without words or special characters, whether a
// semicolon separates values as a repetition would; sets Sre.
int INDsre(int words);
// Asks, unless special characters are kept, whether text in round brackets is
// left out of keys; sets Naw.
int INDnaw();
// Asks, for a composite index without special characters, whether only single
// runs are joined (N sets Konk).
int INDkok(int composite);
// Asks for the key length (or the new one when change is set) into dkl, 0 to
// give up, at most 72.
int INDdkl(int change);
// Slot 0 with the description and index files for writing (journal), the
// description read.  0 or -1.
int OPRindO();
// The description file alone for writing, read.  0 or -1.
int OPRindO1();
// Writes the description when flag is set and closes slot 0.  0 or -1.
int OPRindX(int flag);
// Clears rows 20 to 24 and draws the index menu's separator bar.
int INDmen();
// Draws the key bar of deleting indexes (T delete, Q end, other key keep).
int INDmen1();
// Draws the key bar of modifying indexes with its warning that a modified index
// must be filled again.
int INDmen2();
// Draws the key bar of viewing indexes (Q end, other key next).
int INDmen2a();
// Draws the separator bar of defining indexes.
int INDmen3();
// Draws the bar of the display order dialog with its explanation.
int INDmen5();
// The 12-character name of IndexTable entry k, zero bytes as blanks,
// terminated.
void INDname(int k, char out[13]);
// The flag byte the answers stand for (the composite bit given).
uint8_t INDflags(int composite);

// ---- the index menu and definitions

// F4 of the main menu: the index menu, shown again after each operation until
// F10.  0, or -1 when the description cannot be read.
int OPRind();
// Draws the index menu, offering only F3 and F9 while no index is defined.
int OPRind1a();
// Reads the index menu's key and runs its operation; 1 at F10 or after a failed
// operation, else 0.
int OPRind1b();
// F3 (atEnd 0: into free entries) or Shift+F3 (atEnd 1: after the last, shown
// last): defines indexes, each with its B-tree index, until Enter.
int DOPind(int atEnd);
// Asks for the name of the index being defined into entry Iii; Enter alone sets
// Irc to -1 (end).
int DOPind1();
// The entry of another index in use with the same name as entry Iii; -1 when
// none.
int DOPind2();
// kind 0 deletes indexes, 1 empties them, 2 drops their roots, one index after
// another as answered; under the database lock for 1 and 2.
int USUind(int kind);
// Deletes, empties or drops the root of entry Iii's B-tree index; a deleted
// index's entry is cleared and unlinked (kept, -1, if its tree stays).
int USUind1(int kind);
// mode 0 modifies the properties, 2 the key length alone, 1 only views: walks
// the indexes in use; a changed index is created anew, empty.
int MODind(int mode);
// Shows index entry entry with its properties (flags) in letters and explained
// in words, and sets the property answers from them.
int MODind1(int entry, int flags);
// Prints the one character ch at the cursor.
int MODind1a(int ch);
// Asks entry Iii's new key length and (mode 0) properties; if any changed, its
// B-tree index is created anew.  1 changed, 0 not.
int MODind2(int flags, int mode);

// ---- links

// F6 (link 1) links fields and subfields to indexes, Shift+F6 (link 0) unlinks
// them, index after index, and writes the description back.
int OPRind2(int link);
// Links subfields to one index chosen by name (prev: the last chosen), for a
// composite one a field and a new group of its subfields.  1 at the end.
int DOPppi(int* prev);
// Unlinks elements from one index chosen by name, which must hold no keys (else
// 1150).  1 at the end of the dialog.
int ODPppi(int* prev);
// Asks for each subfield linked to the simple index index whether to unlink it;
// 1 when Q ended the walk.
int ODPppi1(int index);
// Asks for each field linked to the composite index index which of its groups
// to unlink, dropping the field's link when no group is left; 1 when Q ended.
int ODPppi2(int index);
// Asks for each group of subfields of field field whether to unlink it (T), or,
// at Esc, member by member; 1 when Q ended.
int ODPppi3(int field);
// Asks for each member of group group of field field whether to unlink it,
// moving the later members down a position.
int ODPppi3a(int field, int group);
// Asks for the name of a field to link to index index (for a composite index
// one not linked to another); the field's element, -1 at Enter.
int DOPqqi2(int index, int kind);
// Asks subfields of field to link to the simple index kind (flag 0) or into a
// composite group from place flag on; 0 group full, -1 Enter.
int DOPqqi3(int field, int kind, int flag);

// ---- filling and display order

// F7 of the index menu (only with documents): the filling menu until F10.
int WYPind0();
// Draws the filling menu (help, emptying, filling chosen or successive indexes,
// after an interruption, the check).
int WYPind1();
// Reads the filling menu's key and runs its choice (the filling under the
// database lock); 1 at F10 or after a failed operation.
int WYPind2();
// F8 of the index menu: numbers the indexes in their display order and moves
// them about until Enter, then writes the order.
int SORind();
// Renumbers the display order bytes 1 to count-1 in the order they give now
// (ties in entry order).
int SORind0();
// Shows the indexes in their display order, four to a row.
int SORind1();
// Shows the index whose display number is rank at its place on the screen.
int SORind2(int rank);
// Asks for an index's number and the number it is to follow, and moves it
// there; -1 at Enter.
int SORind3();
// Shift+F8: sets every display order byte to 0 (indexes in entry order) and
// writes the description.
int SORindX();
// The move of display number a behind b over the order bytes of entries
// 1 to count-1 (normalised to 1..count-1).  Exposed for its case table.
void SORmove(uint8_t* order, int count, int a, int b);

// ---- the consistency check

// F8 of the filling menu: checks each index chosen, in three phases, for keys
// its documents give that it lacks and keys it holds that they lack.
int SPRind();
// Phase 1: writes every document's keys of index entry entry to the work files;
// -1 when stopped or when the work files cannot be made.
int SPRind1(int entry);
// Writes the queued keys of the current document, sorted, as one record of
// "qel1.rob" with its entry under the document number in "qel2.rob".
int SPRind2(int keyLength);
// Phase 2: walks index entry entry in key order and reports (1015) each key
// that its document does not give.
int SPRind3(int entry);
// Looks the current index key up among its document's keys from phase 1,
// marking it matched, or reports it (1015).
int SPRind4(int entry);
// Phase 3: when some document keys were left unmatched, reports them (SPRind6).
int SPRind5(int entry);
// Walks the documents of "qel2.rob" and reports (1020) each of their keys that
// phase 2 left unmatched.
int SPRind6(int entry);
// Makes and opens the two work files (create: the key length) once per check,
// or finds them open; 0, else message 1135 and -1.
int SPRindO(int blockFileMode, int indexFileMode, int create);
// Shows the progress done of total as a percentage at the end of row row.
int SPRindX(int row, int32_t done, int32_t total);

// ---- the duplicate-detection index

// F9 of the index menu: the duplicate-index menu, shown again after each
// operation until F10.
int OPRindD();
// Draws the duplicate-index menu, as the index is defined and documents exist;
// 1 defined, 0 not, -1 description not read.
int OPRindD1a();
// Reads the duplicate-index menu's key and runs its operation; 1 at F10 or
// after a failed operation.
int OPRindD1b();
// F3: asks the subfields of the duplicate key, writes the DuplicateIndexRecord
// and creates the index "ss".
int DOPindD();
// Asks the items of the duplicate key (field, subfield, number of characters)
// into IOPIdup; their number.
int DOPindD1();
// F2 (kind 0) deletes the duplicate index and its definition, Shift+F2 (kind 1)
// empties it, after confirmation and under the database lock.
int USUindD(int kind);
// Asks to confirm the deletion (kind 0) or emptying (kind 1) with a capital T;
// 0 confirmed, -1 not.
int USUindD1(int kind);
// Deletes (kind 0) or empties (kind 1) the index "ss" and reports it; a
// deletion also removes the DuplicateIndexRecord unless the tree stays.
int USUindD2(int kind);
// F7: fills the duplicate index from a document number asked, under the
// database lock; Shift+F7 (thenRemove) then removes single keys.
int WYPindD(int thenRemove);
// Adds the duplicate key of every document from nrdok on, restarting the
// journal when it grows; -1 when stopped.
int WYPindD1();
// Adds the duplicate key of the document in the record buffer to "ss" (an empty
// one only when CzyPus is set).
int WYPindD2();
// F8: removes the keys that occur only once in the duplicate index, under the
// database lock, logging the run.
int JEDindD();
// Walks "ss" and deletes every key that occurs once: -1 at the end, -2 when
// stopped, -3 after a journal failure.
int JEDindD1();
// F9: after confirmation writes the document numbers of the duplicate index to
// a list file.
int ZAPlisD();
// Opens the list file (extension zaz) asked for and writes the list into it:
// 0; -1 when no file was opened, or when the list could not be written or
// closed (said with BLAwewy's message; the file is removed).
int ZAPlisD1();
// Writes the database name and the document numbers of "ss" in key order, nine
// to a line, to the open list file in one write: 0; -1 when the database could
// not be opened; -2 after BLAwewy's message when the write failed.
int ZAPlisD2();
// Shift+F9: asks a field and subfield and writes each document's duplicate key
// back into it as a new occurrence, under the database lock, logging the run.
int DOPdokD();
// Asks the field and subfield that take the duplicate keys into ZMrob[0] and
// ZMrob[1]; -1 at Enter.
int DOPdokD1();
// Walks "ss" writing each key back into its document, restarting the journal
// when it grows: -1 at the end, -2 stopped, -3 journal failure.
int DOPdokD2();
// Adds the current key of "ss", decoded, to its document as a new occurrence of
// the chosen field and subfield, its index keys removed before and added after.
int DOPdokD3();
// F1: shows the structure of the duplicate index and waits for a key.
int HLPindD();
// Draws the table of the duplicate key's items: field, subfield and number of
// characters.
int HLPindD1();
// 1: documents whose duplicate key is empty get an entry too.
extern int CzyPus;
// The field and subfield chosen for writing keys back go to ZMrob[0] and
// ZMrob[1], the dialog work record (batch/GRUMOD1.h).
// The duplicate key of the document in the record buffer built into out
// (72 bytes, zero-padded) from the DuplicateIndexRecord IOPIdup; its length
// before the cut (0: the document gives no key).
int DUPkey(uint8_t out[72]);
