// Batch list modification, restructuring: the menu of the restructuring
// operations with their dialogs, their per-document steps, the ordering and
// de-duplication of occurrences, and the MARC 008 split and join.
//
// Every per-document step works on the working copy of the current document
// (texts in BUFOR1, entries in OPIdok1, nrdok) with the parameters the
// dialog left in ZMrob and the globals below, and returns 0 when it changed
// the document (the driver then writes it) or -1 when it left it as stored.
// A step keeps the document's index keys in step with what it changes: the
// keys of an index are removed before a change of the values it is built
// from and added again after it; a change that leaves every indexed value
// as it was leaves the keys alone.
//
// The ordering compares subfield texts by the index-key collation (KODz
// without punctuation codes): letters case-free, Polish letters right after
// their base letters, digits after all letters, a run of other characters as
// one separator, the escapes "~{...}" and the marks "~" "|" 0xBA not
// separating.  The edit-form descriptor OPIdok and the edit buffer BUFOR
// serve as scratch space while the order is rebuilt.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "storage/DOKUM.h"

// 1 when repeated values are compared case-free (set by the sort dialog).
extern int IgnUpp;
// The MARC note fields 500, 510, 511, 530, 550, 551, 555, in that order, and
// their subfields a and w: element numbers looked up by the dialog of the
// order by structure.
constexpr int kNoteFields = 7;
extern int P500[kNoteFields];
extern int P500a[kNoteFields];
extern int P500w[kNoteFields];

// ---------------------------------------------- ordering of occurrences

// Results of LISprzW4.
constexpr int kInOrder = 0;
constexpr int kAfter = 1;     // the first belongs after the second
constexpr int kRepeated = 2;  // equal

// Compares the texts of entries first and second of the working copy by
// the collation; texts equal in it are told apart by mode: 2 compares their
// bytes over the shorter length (case-free when IgnUpp is 1): a difference
// keeps the order, equal bytes and lengths are kRepeated, else the longer
// text goes after; modes 0 and 1 take equal byte lengths as kRepeated,
// otherwise the order is kept.
int LISprzW4(int first, int second, int mode);
// The same over two texts, each ended by 0xFD (or by its length).
int LISprzW4t(const unsigned char* a, int alen, const unsigned char* b, int blen, int mode);

// Puts each run of adjacent occurrences of the chosen elements in order:
// with list 1 and ZMrob[1] other than -1 the elements in ZMrob[1] onwards
// up to -1 (at most 7), otherwise every element the structure marks as
// kept sorted (flag 0x80), in structure order.  Mode 0 checks and reports
// (bladok: "złe uporządkowanie" and the run's check ends, "powtórzona
// wartość" once per run) and changes nothing; mode 1 sorts, reporting
// repeated values; mode 2 sorts and keeps one of each repeated value.  The
// keys of the run's field's index are removed before the run changes and
// added again after it.  BLwe1 is cleared at the start and set by a report.
// 0 when the document was changed (modes 1, 2) or an error was found (mode
// 0); -1 otherwise.
int LISprzW3(int list, int mode);
// One run: entries start .. *end; *end moves down by the entries removed.
// 0 when the run changed (modes 1, 2) or was reported (mode 0), else -1.
int LISprzW3a(int start, int* end, int mode);

// Order by the structure (code 58).  ZMrob[0] the key: 'U' every field's
// occurrences in structure order, their subfields too when ZMrob[1] is 'T';
// 'T' the subfields of the fields ZMrob[1] onwards (up to -1; ZMrob[1] -1:
// every field) in structure order, the fields where they are; 'F' fields in
// structure order with the note fields of P500 together at the place of the
// first of them, in three groups (the first subfield w beginning with G or
// g, then without w or with another letter, last with H or h), each sorted
// by its notes' first subfield a (LISprzW4 in mode 2, a note without a as an
// empty text).  Occurrences and subfields that compare equal keep their
// document order.
int LISprzU3();
// Exchanges the neighbours j - 1 and j of an order of occurrences (or of
// entries) being sorted; nothing for j outside 1 .. size - 1.
void LISprzU3d(std::vector<int>& order, size_t j);
// Order the runs of a field by a subfield (code 59): ZMrob[1] the field,
// ZMrob[2] the subfield, ZMrob[3] 'R' ascending or 'M' descending.  A run is
// a sequence of the field's occurrences with no other field between them;
// occurrences are compared by their first occurrence of the subfield
// (LISprzW4 in mode 0); those without it come first (last when descending);
// equal texts keep their order in both directions.
int LISprzR3();

// ------------------------------------------- the menu and its dialogs

// Where the dialogs keep a typed text in rob: its length at kRobText, the
// characters from kRobText + 1 (at most kRobTextMax; the prefix of a
// subfield, the separator set, the joining text; for the split by count
// the count itself at kRobText + 1).
constexpr int kRobText = 400;
constexpr int kRobTextMax = 60;

// The condition of the field rename (key @): ZMrob1[0] the length of the
// condition subfield's name (-1: no condition), [1] the letter I (the
// subfield exists), B (it does not), T (a text of it begins with the
// prefix), R (none does), [2] the prefix's length, [3] 'T' when letters are
// compared case-free (the prefix is then held upper-cased) or 'N'.
extern int ZMrob1[4];
// The condition subfield's name (compared with the names of the current
// mask) and the prefix.
extern char ZMrob2[13];
extern char ZMrob3[21];

// The restructuring menu: the operation is chosen (its code into RDpro,
// its key into ZMrob[1]) and its dialog run.  0 go on with the run, -1 the
// menu or the dialog was left (row 21 is cleared either way).
int LISprz0();
// The dialogs of the operations: each fills ZMrob and the globals above
// once for the whole run; 0 go on, -1 cancel the run.  The ones that serve
// several keys take the key chosen in the menu.
int LISprzP1(int key);  // rename fields (codes 3, 60; key @ adds a condition)
int LISprzP1b();        // the rename condition
int LISprzQ1();         // rename subfields (4)
int LISprzQ2();         // the prefix of the subfield's text, "" any
int LISprzV1();         // copy a subfield's texts (5)
int LISprzZ1(int key);  // split or duplicate a field (6, 61; key A: 65)
int LISprzI1();         // join adjacent occurrences of a field (7)
int LISprzS1();         // join adjacent occurrences of subfields (51)
int LISprzM1();         // move a field (52)
int LISprzK1();         // copy a field under a new name (53)
int LISprzD1(int key);  // split a subfield (54 keys D and G, 63 key E)
int LISprzW1(int mode); // sort a subfield's occurrences (55; 56 drops repeats);
                        // mode 0 for the document test: the subfields and
                        // where reports go only
int LISprzN1();         // numbered duplicates of a subfield (57)
int LISprzU1(int key);  // order by the structure (58, keys U, F, T)
int LISprzR1();         // order a field's runs by a subfield (59)
int LISprzC1();         // full stop at the end of a field (64)

// --------------------------------------- restructuring of one document

// Rename fields (codes 3 and 60): the pairs (from, to) in ZMrob[0], [1],
// [2], [3] ... up to -1.  Every occurrence of a source field, in document
// order, becomes an occurrence of its target field, each subfield the
// target's subfield of the same name; code 60 leaves the first occurrence
// of each source field as it is; with a condition (ZMrob1[0] >= 0) only the
// occurrences that meet it are renamed.
int LISprzP3();
// Rename subfields (code 4): pairs (from, to) of subfields of one field as
// for LISprzP3; only texts that begin with the prefix in rob are renamed.
int LISprzQ3();
// Entry i of the working copy becomes an entry of subfield `to`.
void LISprzQ4(int i, int to);
// Copy the texts of subfield ZMrob[0] (at most 500 bytes each) as new
// occurrences of subfield ZMrob[1] into the first occurrence of its field,
// after its occurrences of that subfield and of those before it in the
// structure.  The sources stay.  -1 when that field does not occur.
int LISprzV3();
// Where a copy of subfield `target` goes: the first subfield entry of the
// first occurrence of its field that comes after it in structure order (or
// that occurrence's end); -1 when the field does not occur.
int LISprzV4(int target);
// A new entry of subfield `target` at entry `at` with the text (cut to 500
// bytes); false when it does not fit (nothing of it is left then).
bool LISprzV6(int target, int at, const std::string& text);
// Split (code 6) or duplicate (61) each occurrence of a field that holds
// subfield ZMrob[0] more than once, at each occurrence of it; or duplicate
// each occurrence of field ZMrob[0] whose repeated subfields repeat
// equally often (65), once per repetition.
int LISprzZ3();
// The parallel duplicate (code 65) of every occurrence of field `field`
// whose repeated subfields repeat equally often; false when the entries
// do not fit.
bool LISprzZ6(int field);
// The k-th copy (from 0) of the occurrence at field entry fe for the
// parallel duplicate, appended to out: the field entry, every subfield
// that occurs once and the k-th occurrence of each repeated one, in the
// occurrence's order.
void LISprzZ6b(int fe, int k, std::vector<ElementEntry>& out);
// Join the adjacent occurrences of field ZMrob[0] (code 7).
int LISprzI3();
// The entries of the working copy without every field entry of `field`
// that directly follows another occurrence of it (in out): how many were
// left out (0: no adjacent occurrences).
int LISprzI4(int field, std::vector<ElementEntry>& out);
// Join adjacent occurrences of subfields (code 51), pairs (field,
// subfield) as for LISprzP3, with the joining text in rob between them.
int LISprzS3();
// Move every occurrence of field ZMrob[0] together to the place ZMrob[1]
// (P the start, S the place in structure order, K the end, D before the
// first and Z after the last occurrence of field ZMrob[2]) (code 52).
int LISprzM3();
// Copy every occurrence of field ZMrob[0] as field ZMrob[1] to the place
// ZMrob[2] (P, S, K as for LISprzM3, Z after the copied field) (code 53).
int LISprzK3();
// Split the texts of subfield ZMrob[0] (codes 54, 63): at each separator of
// the set in rob (key D or E in ZMrob[3]) or into parts of the count in rob
// (key G); the second part becomes subfield ZMrob[1]; ZMrob[2] what becomes
// of the separator: 0 dropped, 1 ends the first part, 2 starts the second.
int LISprzD3();
// Numbered duplicates (code 57): in each occurrence of field ZMrob[0] the
// first text of subfield ZMrob[1] is repeated as many times as the first
// text of subfield ZMrob[2] says, each copy followed by "/" and its number;
// with ZMrob[3] >= 0 only where that subfield's text begins with the prefix
// in rob.  An occurrence that cannot be done is refused with message 705.
int LISprzN3();
// Full stop at the end of a field (code 64): the last text of every
// occurrence of the ZMrob[0] fields in ZMrob[1] onwards gets a "." unless it
// ends with ".", "!" or "?".
int LISprzC3();

// ----------------------------------------------- MARC 21 field 008

// The dialog of code 66: key '8' splits, 'L' joins (the key is kept in
// ZMrob[kZMrob008Key] for the whole run).  The structure is checked and the
// run confirmed.  0 go on, -1 cancel.
int LISprz81(int key);
int LISprz91();
int LISprz89();
constexpr int kZMrob008Key = 5;
// The layouts of the fixed field by document type 0-12: per subfield a to u
// the number of characters it takes of the 40 (0: not used).
extern const char* const Tab008L[13];
// Per category of 007: the category letter and the widths of its
// subfields; the row "Q" ends the list.
extern const char* const Tab007L[];
// The step of code 66: the split or the join of the document's first 008.
int LISprz83();
int LISprz93();
// Its steps.  The texts of the subfields of the occurrence at field entry
// fe joined in entry order, at most `most` characters.
std::string LISprz83a(int fe, int most);
// The indexes of field f and of its subfields (each once, in structure
// order): those whose keys are removed before the field changes.
std::vector<int> LISprz83b(int f);
// New subfields (element, text) of an occurrence.
using NewSubfields = std::vector<std::pair<int, std::string>>;
// Writes the new subfields as the entries after field entry fe, their
// texts (each ended by 0xFD) from text position start on, in order: the
// position after the last.  The entries' room is made by the caller.
int LISprz83d(int fe, int start, const NewSubfields& subs);
