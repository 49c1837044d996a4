// QEL's index browsing: the index chooser (main menu F7, the editor's
// Shift+F2), the operations on the entries of the browsed index in its
// three contexts, the synonym and reference look-ups in an authority
// database, and the helpers they share.
//
// Modules:
//   PIN.cpp   PIN and the chooser; the browse window, key bar and index
//             name; switching indexes; entries as criteria; the menu of
//             special operations (also the hooks INDram, WYPnind, OPRBUFi3)
//   PIN1.cpp  OPRBUFi: the copy browse (ogrind 0), the criteria browse
//             (ogrind 1) and the copy mode (hook OPRBUFi1a)
//   PIN2.cpp  the duplicate index "ss": its browse and the export of its
//             groups as merged records in the MARC text form
//   PIN3.cpp  synonyms and references (the hooks OPRBsynT and OPRBsynX2:
//             programs/qelshell/REFS.cpp)
//
// State: the current list position nrind (kept from one PIN to the next),
// IND0 and KLUost (retrieval/IND.h), the criteria table KRYT that a browse
// fills (left for the search the main menu runs after Alt+F10), ogrind
// (the browse context: 0 copy, 1 criteria, 2 duplicates) and CZYss2.  The
// authority look-ups reuse the record buffer as work space: what it held
// is gone after them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "programs/qelshell/SHELL.h"

// The number of merged records the last duplicate export wrote.
extern int32_t DokIi;

// ---- the chooser (PIN.cpp)

// Clears the 72 key bytes of IND0.  0.
int USTtabZ();
// The chooser: 0 an index was chosen (nrind), else 68 or 113.
int USTtabi();
// The preview of the index under the arrow: a = 0 draws it, else a scan
// code passed to the browser.  0.
int USTtab1(int a);
// One key of the chooser: 0 go on, -1 chosen, 68/113 leave.
int USTtab2(int count);
// Right-aligns the start key of IND0 (len typed bytes) and redraws the
// preview.  0.
int USTtab2a(int len);
// A function or cursor key of the chooser.  0, 68 or 113.
unsigned ESCAPEi(int scan, int count);

// ---- helpers (PIN.cpp)

// The browse window EKRind: rows first..last, right column, key width the
// larger of the current index's key length and min_width, left column
// `left`, or 79 minus the key width when left is -1.
void USTekrI(int first, int last, int left, int right, int min_width);
// The small framed window right-aligned at column 79 (rows 3-16, key width
// at least 17), the browse context 0, the limits and the highlight cleared.
void INDramR();
// The current index's name at RRCC rrcc (auxiliary: "(digit)" after).  0.
int WYPnazI(int rrcc);
// Switches the current index for the keys F2/F3 and their Shift and Ctrl
// forms (scan codes 60, 61, 85, 86, 95, 96).  0.
int OPRBUFi4(int key);
// The highlighted entry as a criterion row (range 1: a range bound).  0.
int KLUsz(int range);
// The menu of special operations on the documents the criteria find.
int INDpro();
int INDpro1(int key);
int INDpro2(int scan);

// ---- operations on entries (PIN1.cpp)

// The copy browse: 68 when a document (NRDind) or a text of one was taken,
// else the code of the key that ended it for the caller (F2, F3 and their
// Shift and Ctrl forms, F10, Alt+F10, -1 nothing to browse).
unsigned OPRBUFi1();
// The criteria browse: 68 F10 (or a search that asked to leave), 113
// Alt+F10, 0 after a search or a special operation.
int OPRBUFi2();

// ---- the duplicate index (PIN2.cpp)

// The browse of "ss"; 68.
int OPRBUFi5();
// The export of every duplicate group into a file the user names.  0.
int OPRBUFi5b();
// The export's pieces.  One document of a group: its entries (element,
// text offset) and texts.
struct GroupDoc {
  std::vector<std::pair<int32_t, int32_t>> entries;
  std::vector<uint8_t> text;
};
// One field occurrence: entries first .. first + count - 1 of a document.
struct Occurrence {
  int doc;
  int first;
  int count;
};
constexpr int kMarcLineMost = 70;  // the column past which lines continue
// The record being written, with its output column.
class MarcText {
 public:
  void put(const std::string& s) {
    out_ += s;
    const size_t nl = s.rfind('\n');
    column_ = nl == std::string::npos ? column_ + static_cast<int>(s.size()) : static_cast<int>(s.size() - nl - 1);
  }
  void continueLine() { put("\n     "); }
  int column() const { return column_; }
  const std::string& text() const { return out_; }

  // A subfield text word by word, continued before a word that would
  // pass the line's end.
  void words(const std::string& t) {
    size_t p = !t.empty() && t[0] == ' ' ? 1 : 0;
    bool first = true;
    while (p < t.size()) {
      size_t e = t.find(' ', p);
      e = e == std::string::npos ? t.size() : e + 1;
      std::string w;
      for (size_t k = p; k < e; ++k) w += t[k] == '%' ? std::string("~R") : std::string(1, t[k]);
      if (!first && column_ + static_cast<int>(w.size()) > kMarcLineMost) continueLine();
      put(w);
      first = false;
      p = e;
    }
  }

 private:
  std::string out_;
  int column_ = 0;
};
// Ins in the browse: every document the duplicate index finds joins the
// marked list, until the index ends, the list refuses or the user stops.  0.
int OPRBUFi5a();
// Reads document number into a group's copy slot; one that cannot be read
// is empty.
void OPRBUFi5c(int32_t number, GroupDoc& d);
// The merged record of the group's n documents, the ordinal in its header.
std::string OPRBUFi5d(const std::vector<GroupDoc>& docs, int n, int32_t ordinal);
// Sorts the occurrences of one field: by the element of their first
// subfield that is not the indicator, then by the first 20 characters of
// its text in collation order (a text that ends first first); equal ones
// keep their order.
void OPRBUFi5h(const std::vector<GroupDoc>& docs, std::vector<Occurrence>& occ);
// Exchanges the neighbouring occurrences k - 1 and k (nothing for k outside
// 1 .. size - 1).
void OPRBUFi5j(std::vector<Occurrence>& occ, size_t k);
// Writes one occurrence: tag, indicators, then its subfields.
void OPRBUFi5k(MarcText& m, const std::vector<GroupDoc>& docs, const Occurrence& o);

// ---- synonyms and references (PIN3.cpp)
//
// triple: the offset of the current index's SynonymLink in TABsynN.

// The synonym look-up: how 0 the last typed key, 1 a browse of the
// synonym index from it, 2 that browse from the highlighted key.  0 when
// the index has no tie, else 61 (the browse is drawn again).
int OPRBsyn(int how);
// The references of the highlighted entry's authority document: how 0
// (Enter) or 256 ("?").  61 when the browse was moved, else 0.
int OPRBsynV(int how);
// The end of a look-up started at list position `position`: mode 0 choose
// a reference of the authority document of IND0, 1 take its heading, 2
// nothing found.  1 for mode 2, -1 the document cannot be read (mode 0),
// else 0.
int OPRBsynX(int triple, int position, int mode, int how);
// The reference chosen: its text position in the record buffer, 0 the
// heading (no relation rows), -1 left.
int OPRBsynX1(int triple, int how);
// Adds the other authority documents of the same heading to the one in
// the record buffer, the newest first, as far as they fit (message 1275).
int OPRBsynX3(int triple);
// "not in the synonym index" (at 0) or "no documents with the heading"
// (at 100) with the decoded key of IND0, then a wait for a key.  0.
int OPRBsyn1(int at);
