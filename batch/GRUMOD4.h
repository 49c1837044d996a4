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
// Order the runs of a field by a subfield (code 59): ZMrob[1] the field,
// ZMrob[2] the subfield, ZMrob[3] 'R' ascending or 'M' descending.  A run is
// a sequence of the field's occurrences with no other field between them;
// occurrences are compared by their first occurrence of the subfield
// (LISprzW4 in mode 0); those without it come first (last when descending);
// equal texts keep their order in both directions.
int LISprzR3();

// ------------------------------------- the other restructuring operations

// The restructuring menu and its dialogs: 0 go on with the run, -1 left.
int LISprz0();
// The dialog of the occurrence sort; with 0 for the document test (the
// subfields to check and where reports go).
int LISprzW1(int mode);
// The per-document steps of the other restructuring operations.
int LISprzP3();
int LISprzQ3();
int LISprzV3();
int LISprzZ3();
int LISprzI3();
int LISprzS3();
int LISprzM3();
int LISprzK3();
int LISprzD3();
int LISprzN3();
int LISprzC3();
int LISprz83();
