// TEVA, the authority field exchange program: keeps fields of catalogue
// documents in step with an authority database (KHW).
//
// The life of one run:
//   start-up (record buffers and the document list, khwv.hlp; no input
//   history)
//   -> per database chosen from the list: the catalogue opened in slot 0
//      (read opens, each document written under its lock as one save
//      group with its keys, under the journal: access c), the authority
//      databases of the entry read-only in slots 2-5 and one of them
//      chosen, the link table of option HW= checked (UstHW), the last
//      run's tmp.zaz kept as tmp1.zaz (a failed rename is said and ends
//      the cycle, tmp.zaz as it was), khw.log and tmp.zaz opened (a
//      khw.log the disk cannot make is a failed write of the run), the
//      main menu until it is left
//      (an unsaved list offered for saving)
//   -> end (help closed, an external list file closed, exit code of the
//      last database: 0, or 1 when it could not be set up; 5 when a write
//      of the run failed).
//
// Modules:
//   TEVA.cpp     start-up, the database cycle, the opening, UstHW, the logs,
//                the main menu
//   TEVAlis.cpp  the list of marked authority documents (LIS)
//   TEVAopr.cpp  the field exchange (OPR) and its document rule
//   hooks.cpp    the title hook and the authority look-up hooks; the
//                other hooks are the defaults
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/qelshell/SHELL.h"

// The slot (2-5) of the authority database of this cycle.
extern int RozKHWb;
// The authority element that holds the authority number.
extern int KHWnrop;
// [0] the catalogue index of the copied numbers; [1] 1 once an exchange
// ran in this run.
extern int KHWnrind[2];

// The program: start-up, the database cycles, the end; the exit code.
int TEVAmain(int argc, char** argv);

// Checks the link table of option HW= for the chosen authority database:
// 0, or -1 after the error screen (1330, 1335, 1340, 1345).
int UstHW();

// The list of marked authority documents: its menu (0), saving it under a
// new name asked on a row (-1 abandoned), dropping it.
int LIS();
int LIS1w(int row);
int LISzewZw();
// When the menu is left: an unsaved list offered for saving; 0 lets the
// menu go.
int WYKONend(int row);

// The special-characters warning shown when the entry has neither option
// YYM nor YYN; waits for a key.
void WYKON1ak();

// The field exchange over the whole list; a write that fails ends it,
// said where it failed, without "Wymianę haseł zakończono".  0.
int OPR();

// The exchange of one catalogue document against one authority document:
// every field occurrence holding the authority number (number rows of the
// link table) gets the mapped subfields of the authority document (field
// rows), the catalogue's closing punctuation kept where trimming applies.
// True when the document changed.
bool exchangeFields(std::vector<DocEntry>& doc, const std::vector<DocEntry>& authority, const std::string& number);
// One field occurrence of the catalogue document around its number entry
// e (a number row matched it): the subfields that the field rows cover
// reordered before e, the new ones built from the authority document by
// those rows, and when they differ (after trimming where it applies) the
// covered ones replaced by them, the catalogue's closing punctuation kept.
// Returns e's entry after the change; changed set when it changed.  Throws
// WorkAreaFull when the occurrence exceeds the work areas.
size_t OPR3(std::vector<DocEntry>& doc, size_t e, const std::vector<DocEntry>& authority, bool& changed);

// Reads authority document n from the authority slot into authority: 0;
// 1 skipped (message 0025 unless the list is a range); -2 the range ends
// here (no such document).
int OPR1czyt(int32_t n, bool range, std::vector<DocEntry>& authority);
// The record buffer's catalogue document in entry order; disorder says
// whether its texts stood out of order (the rewrite then repairs them).
std::vector<DocEntry> OPR2a(bool& disorder);

// A field row of the link table: authority element, catalogue element,
// count of consecutive elements mapped (0: a number row).
struct HWrow {
  int aut, cat, count;
};
// Reorders the range of a field occurrence (field entry A, next field N)
// around its number entry e: the entries the selected rows cover, then e,
// then the others.  An empty-named first subfield no row covers keeps its
// place.  The range's start, e moved to follow the covered ones; npos (e
// untouched) when e lies outside the range.
size_t OPR3a(std::vector<DocEntry>& doc, size_t A, size_t N, size_t& e, const std::vector<HWrow>& sel);
// The new subfields of field F (next field E) built from the authority
// document's subfields (sub: the authority database's) through the first
// selected row that maps each.
std::vector<DocEntry> OPR3b(const std::vector<DocEntry>& authority, const std::vector<HWrow>& sel, int32_t F,
                            int32_t E, bool (*sub)(int32_t));
// One paired subfield's lengths (full and compared, old and new) and the
// old text's trailing special characters kept (RozKHWl, RozKHWt).
struct KHWkept {
  size_t oldFull = 0, oldCmp = 0, newFull = 0, newCmp = 0;
  std::string tail;
  bool saved = false;
};
// The full and compared lengths of an old and a new text, trimmed of their
// trailing special characters when trim.
KHWkept OPR3c0a(const std::string& old, const std::string& fresh, bool trim);
// Whether the covered subfields must give way to the new ones: a pairing
// in order, the old trailing characters kept per pair (20 records, 200
// bytes) in kept.
bool OPR3c0(const std::vector<DocEntry>& covered, const std::vector<DocEntry>& fresh, std::vector<KHWkept>& kept);
// Replaces the covered entries [start, e) by the new ones, closing
// punctuation restored, indexes flagged: e's new entry.
size_t OPR3c(std::vector<DocEntry>& doc, size_t start, size_t e, std::vector<DocEntry>& fresh,
             const std::vector<KHWkept>& kept);
// Moves the entries from the covered ones' end by the difference in count.
void OPR3c1(std::vector<DocEntry>& doc, size_t from, size_t oldCount, size_t newCount);
// The difference in text length (each text with its end byte) by which the
// following texts move when oldCount entries give way to fresh.
int32_t OPR3c2(const std::vector<DocEntry>& doc, size_t from, size_t oldCount, const std::vector<DocEntry>& fresh);
// Writes the new entries from entry from on.
void OPR3c3(std::vector<DocEntry>& doc, size_t from, const std::vector<DocEntry>& fresh);
// Restores the catalogue's closing punctuation in the new subfields where
// trimming applies and a record was kept.
void OPR3c7(std::vector<DocEntry>& fresh, const std::vector<KHWkept>& kept);
// Whether a kept record's old or new text was trimmed.
bool OPR3c7a(const KHWkept& r);
// The new text's trailing part beyond its compared length replaced by the
// kept old trailing characters.
void OPR3c7b(std::string& text, const KHWkept& r);
// Flags outdated (and sets MODwsk2) the indexes the entries [from, to) feed,
// and the field's index for those contributing to it.
void OPR3c9(const std::vector<DocEntry>& doc, size_t from, size_t to);
