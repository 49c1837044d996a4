// The index layer: index files holding up to 64 named B-tree indexes, the
// index directory, the page cache, key search, key updates, positioned
// search, balancing after ascending appends and the tree check.
//
// An index file is a block file of type B (blockfile.h).  Each index is known
// by a two-character symbol and described by a 24-byte descriptor; the
// descriptors of a file live in its directory (a chain of one-block records)
// and, while the file is open, in the table metbpo.  A tree page is the data
// of a one-block record.  All byte layouts of this layer (descriptor,
// directory record, page, the change counter in the file header) are packed
// and unpacked only in btreeformat.cpp, but for a page's head and slot
// fields, read and set by the inline accessors in this header.
//
// Modules:
//   BTS1.cpp      MAKEX, OPENX, CLOSEX: index files, the directory, the
//                 change counter and the reader's view of other writers
//   BTS2.cpp      CREATXa, DELETX, INFORB, INFORT, INFORMd, SZUFI, DLKLU
//   BTS3.cpp      the page cache: CZYTBL, ZWOBUF, USTODS
//   BTS4.cpp      key order and page search: PORKL (PORKLA, PORKLB for
//                 types B and L, PORKLU), MOVKL, SZUZAP,
//                 DAJZAP
//   BTS5.cpp      walking the tree: DAJA, DAJZ, DAJN, DAJP
//   BTS6.cpp      INFORi1, INFORi2: depth and tree check
//   BTS7.cpp      SPRwlasne, SPRpusty: the safe emptying of a damaged index
//   GETKEY.cpp    GETKEY, the positioned search
//   ADDKEY.cpp    ADDKEY, ADDKEYx: adding keys, splitting pages
//   DELKEY.cpp    DELKEY, MODKEY: deleting keys, borrowing, joining
//   BILANSUJ.cpp  SPRbt: refilling the right edge after ascending appends
//
// Limits.  An index file's block length is at least 100, so that a
// directory record holds a descriptor (MAKEX gives 779 below that).  A key
// has at most 240 bytes and the data of an entry 0 to 127 bytes; CREATXa
// refuses other definitions (523 for the key, 531 for the data length), so
// that a split can always carry its middle entry up.  Descriptors read from
// a directory must have sizes that agree with each other and with the block
// length (else 771), and a page count outside 0..2m is taken as damage, so
// that no operation reaches outside a page.
//
// Damaged trees.  No operation walks without end on a damaged tree: the
// ways down and up stop after kMaxDepth pages, and every answer of GETKEY
// lies at or beyond the pair it searched in the direction of the search
// (strictly beyond for the steps N, M, >, P, R, <).  An answer taken from
// the leaf the search ended in is so by the page scan; one that a step
// found on another page (the next or previous entry in the tree) is
// compared with the pair, one comparison, and on the wrong side gives 772
// (forward) or 773 (backward).  A child link that leads back to a page met
// before shows up so: a walk that passes each answer back rises (falls) at
// every step, so it meets no entry twice.  btIndexDamaged tells such codes
// from the others.
//
// Thin right edge.  Until SPRbt has run, ascending appends leave an empty
// last leaf; searches, steps and deletions pass over it (a deleted inner
// entry whose next entry would lie there is replaced by the one before it).
// ADDKEYx appends to the leaf it appended to last, or to the leaf a search
// from the root finds; it never takes another leaf with room that happens
// to be cached.
//
// Writers in other processes.  Every write open of an index file adds one to
// a change counter kept in the file header's bytes 94-97 (an i32; in index
// files these bytes carry nothing else: the block library keeps header bytes
// 94-127 as the file's own and writes them back at the last close, and bytes
// 24-27 stay the zero words of the header).  A program that has the file open
// for reading only checks the header when an operation starts: while another
// program writes the file (state M) it waits for the write open to end; when
// the counter has moved since it last looked, it drops its cached pages of
// that file and loads the directory again (roots and key counts change).  It
// checks again when the operation ends (unless it read no page from the
// file) and, when a write open has started or ended meanwhile, repeats the
// operation; so a reader never acts on pages
// that a writer changed since, and never reports a fault that a concurrent
// write caused.  A header left in state M without a live writer gives 769.
// A program that has the file open for writing needs none of this: the block
// library lets only one program write a file at a time.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "storage/blockfile.h"
#include "storage/lebytes.h"

// ---------------------------------------------------------------- statuses

constexpr int ST_SYMBOLEXISTS = 520;   // CREATXa of a symbol already defined
constexpr int ST_NOINDEX = 521;        // no index with this symbol in this file
constexpr int ST_NOTEMPTY = 522;       // DELETX mode 0 of an index holding keys
constexpr int ST_KEYTOOLONG = 523;     // CREATXa: key over 240 bytes, or not two entries a page
constexpr int ST_BADKIND = 524;        // key type, duplicates letter or GETKEY mode wrong
constexpr int ST_PAIREXISTS = 525;     // the same key and reference are present
constexpr int ST_NOKEY = 526;          // no entry satisfies the search
constexpr int ST_EMPTYINDEX = 527;     // GETKEY on an index without keys
constexpr int ST_KEYEXISTS = 535;      // the key is present in an index without duplicates
constexpr int ST_DIRMARK = 771;        // OPENX: a directory record without its mark (or damaged)
constexpr int ST_STEPNEXT = 772;       // stepping forward met the current entry in the parent,
                                       // or an answer that does not lie beyond the pair searched
constexpr int ST_STEPPREV = 773;       // stepping backward: the same
constexpr int ST_KEYTYPE = 778;        // INFORMd: stored key type not A, B, L or U
constexpr int ST_MAKEXLEN = 779;       // MAKEX: block length outside 1..4096
constexpr int ST_CMPCACHE = 781;       // key comparison failed choosing a cached page
constexpr int ST_CMPSCAN = 782;        // key comparison failed searching a page
constexpr int ST_CMPINSERT = 783;      // key comparison failed inserting into a page
constexpr int ST_DELPOS = 784;         // deleting an entry beyond a page's count
constexpr int ST_DIRREAD = 785;        // OPENX: file missing from the table, directory unreadable
constexpr int ST_BUFRELEASE = 786;     // a page buffer cannot be released
constexpr int ST_DIRWRITE = 787;       // CLOSEX: writing the directory or closing failed
constexpr int ST_NOROOTBUF = 788;      // no page buffer for a new root page
constexpr int ST_NOBUFFER = 789;       // no page buffer can be freed for reading a page
constexpr int ST_ROOTDEL = 790;        // removing the root page failed
constexpr int ST_NOSPLITBUF = 791;     // no page buffer for the new half of a split
constexpr int ST_OVERFULL = 792;       // a page holds more than 2m entries / empty index with keys
constexpr int ST_DELFAIL = 793;        // DELKEY: no successor, merged page not freed, page not in parent
constexpr int ST_GETEMPTY = 794;       // GETKEY: the search reports an empty index that has keys
constexpr int ST_FOREIGNPAGE = 795;    // a page on the search path belongs to another index
constexpr int ST_PAGEREAD = 796;       // a page's record cannot be read
constexpr int ST_NOTPAGE = 797;        // the record read is not an index page

// ------------------------------------------------------------ byte layouts

constexpr int kIndexes = 64;          // descriptors for all open index files
// Page buffers for all open index files together: at most this many, and
// their pages together at most kPageCacheBytes (each page takes its file's
// block length, so files of short blocks get more pages in the same memory).
// How many there are shows in no file: results and file bytes are those of
// any size of three or more, only the number of reads and writes changes.
constexpr int kPageBuffers = 32768;
constexpr int32_t kPageCacheBytes = 32 * 1024 * 1024;
constexpr int kDescriptorSize = 24;
constexpr int kDirEntrySize = 88;     // a descriptor and 64 blanks
constexpr int kDirHead = 12;
constexpr int kPageHead = 12;
constexpr int kMaxKey = 240;          // the carried entry's key room
constexpr int kMaxData = 200;         // the carried entry's data room
constexpr int kMaxDataLen = 127;      // data length is a signed byte
constexpr int kMaxDepth = 100;        // deeper trees are taken as damaged

// One index descriptor as held in memory (stored as 24 bytes).
struct IndexDescriptor {
  int32_t root;        // 0: record of the root page, 0 when empty
  int32_t keys;        // 4: number of keys
  int16_t handle;      // 8: handle of the open file; 0 on the disk, 0 = free
  int16_t entrySize;   // 10: e = ((key bytes + data length + 3) & ~3) + 8
  int16_t keyBytes;    // 12
  int16_t elements;    // 14: bytes for type A, 4-byte words otherwise
  int16_t order;       // 16: m = (L - 16) / (2e)
  char symbol[2];      // 18: upper-cased
  char keyType;        // 20: A, B, L or U
  char keyType2;       // 21: second character of the key-type text
  int8_t dataLen;      // 22: 0 to 127
  char dups;           // 23: D duplicates allowed, N each key once
  uint8_t spare;       // in memory only: 0 at load
};
// An index descriptor's 24 stored bytes, unpacked and packed.
void unpackDescriptor(const uint8_t* bytes24, IndexDescriptor& d);
void packDescriptor(const IndexDescriptor& d, uint8_t* bytes24);

// Directory record: next record (i32), entry count (i16), 0, 0, 'M', three
// bytes, then 88-byte entries.
struct DirRecordHead {
  int32_t next;
  int16_t count;
  bool marked;  // byte 8 is 'M'
};
// The head of a directory record, unpacked.
DirRecordHead unpackDirHead(const uint8_t* rec);
// Whether a stored descriptor's sizes agree with each other and with the
// block length L (one that does not would lead the page code outside its
// pages); the open refuses a directory holding one (771).
bool btDescriptorSound(const IndexDescriptor& d, int32_t L);
void packDirHead(int32_t next, int16_t count, uint8_t* rec);
inline int dirEntryOffset(int i) { return kDirHead + i * kDirEntrySize; }
// An 88-byte entry: the descriptor with handle 0, then 64 blanks.
void packDirEntry(const IndexDescriptor& d, uint8_t* bytes88);

// The change counter of an index file: an i32 in header bytes 94-97, that
// is at the start of the file's own tail (OpenFileEntry::tail).
constexpr int kCounterOffset = kHeaderTail;
int32_t tailCounter(const uint8_t* tail);
void setTailCounter(uint8_t* tail, int32_t v);

// Page layout.  Slot i (0 <= i < n) at 12 + i * e: left child (i32),
// reference (i32), key, data, zero bytes to e.  The final right pointer is
// the left-child field of slot n.  An entry "with its right child" is the
// e bytes from 16 + i * e: reference, key, data, padding, right child; the
// page's first left child stands alone at offset 12.
struct PageShape {
  int32_t e;    // entry size
  int32_t kb;   // key bytes
  int32_t dl;   // data length
  int32_t m;    // order
};
// The page's head: parent record (i32), entry count (i16), the index's
// symbol (2 bytes), the page mark 'K', three zero bytes.
constexpr int kPageParentAt = 0;
constexpr int kPageCountAt = 4;
constexpr int kPageSymbolAt = 6;
constexpr int kPageMarkAt = 8;
constexpr uint8_t kPageMark = 'K';

// The page's fields are read and set by the inline accessors below, the
// only code that knows their offsets: a walk reads them at every step, and
// a call for each would cost more than the read.
// The page shape of an index, from its descriptor.
inline PageShape shapeOf(const IndexDescriptor& d) { return PageShape{d.entrySize, d.keyBytes, d.dataLen, d.order}; }

// A page's parent record and its entry count, read and set.
inline int32_t pgParent(const uint8_t* p) { return le_i32(p + kPageParentAt); }
inline void pgSetParent(uint8_t* p, int32_t parent) { le_put32(p + kPageParentAt, parent); }
inline int32_t pgCount(const uint8_t* p) { return le_i16(p + kPageCountAt); }
inline void pgSetCount(uint8_t* p, int32_t n) { le_put16(p + kPageCountAt, static_cast<int16_t>(n)); }
// The 'K' mark.
inline bool pgIsPage(const uint8_t* p) { return p[kPageMarkAt] == kPageMark; }
// The symbol bytes equal.
inline bool pgHasSymbol(const uint8_t* p, const char* sym) {
  return p[kPageSymbolAt] == static_cast<uint8_t>(sym[0]) && p[kPageSymbolAt + 1] == static_cast<uint8_t>(sym[1]);
}
// Header of a fresh page: parent, count, symbol, 'K', three zero bytes.
void pgInit(uint8_t* p, int32_t parent, int32_t n, const char* sym);
// Offsets of slot i's fields, for the entry pointers of USTODS.
inline int32_t pgSlotOffset(const PageShape& s, int32_t i) { return kPageHead + i * s.e; }
inline int32_t pgLeft(const uint8_t* p, const PageShape& s, int32_t i) { return le_i32(p + pgSlotOffset(s, i)); }
inline void pgSetLeft(uint8_t* p, const PageShape& s, int32_t i, int32_t child) {
  le_put32(p + pgSlotOffset(s, i), child);
}
inline int32_t pgRight(const uint8_t* p, const PageShape& s, int32_t i) { return pgLeft(p, s, i + 1); }
inline void pgSetRight(uint8_t* p, const PageShape& s, int32_t i, int32_t child) {
  pgSetLeft(p, s, i + 1, child);
}
inline int32_t pgRef(const uint8_t* p, const PageShape& s, int32_t i) { return le_i32(p + pgSlotOffset(s, i) + 4); }
inline uint8_t* pgKey(uint8_t* p, const PageShape& s, int32_t i) { return p + pgSlotOffset(s, i) + 8; }
inline const uint8_t* pgKey(const uint8_t* p, const PageShape& s, int32_t i) { return p + pgSlotOffset(s, i) + 8; }
inline uint8_t* pgData(uint8_t* p, const PageShape& s, int32_t i) { return p + pgSlotOffset(s, i) + 8 + s.kb; }
// The rules of one page of index d, as the updates keep them: the page
// mark and the index's symbol, a count of 0 to 2m, entries in strictly
// ascending order of (key, reference), and children either all 0 (a leaf)
// or none.  "" when they hold, else what is broken.
std::string btCheckPage(const IndexDescriptor& d, const uint8_t* page);

// Moves count entries with their right children from position from to
// position to within or between pages (overlap allowed within a page).
void pgMoveEntries(uint8_t* dst, int32_t to, const uint8_t* src, int32_t from, int32_t count,
                   const PageShape& s);
// Zeroes count entries with their right children from position from.
void pgZeroEntries(uint8_t* p, int32_t from, int32_t count, const PageShape& s);
// Copies the reference, key and data of an entry (not its children).
void pgCopyEntry(uint8_t* dst, int32_t to, const uint8_t* src, int32_t from, const PageShape& s);

// The entry carried up by a split: right child, reference, key, data.
struct CarriedEntry {
  int32_t right;
  int32_t ref;
  uint8_t key[kMaxKey];
  uint8_t data[kMaxData];
};
// Entry i with its right child into / out of a page.
void pgPutEntry(uint8_t* p, const PageShape& s, int32_t i, const CarriedEntry& c);
void pgGetEntry(const uint8_t* p, const PageShape& s, int32_t i, CarriedEntry& c);

// Little-endian words inside pages (the entry pointers of USTODS point at
// such fields) are read and written with storage/lebytes.h.

// --------------------------------------------------------------- the tables

// The descriptor table for all open index files together.
extern IndexDescriptor metbpo[kIndexes];

// Page buffer states.
constexpr int16_t PB_FREE = 0;
constexpr int16_t PB_CLEAN = 1;    // as in the file
constexpr int16_t PB_CHANGED = 2;  // to be written back
constexpr int16_t PB_PINNED = 3;   // in use by an operation; never reused
constexpr int16_t PB_NEW = 4;      // not yet in the file, no block number

struct PageBuffer {
  int16_t owner;   // handle of the index file
  int16_t state;
  int32_t block;   // record number of the page
  uint8_t* page;   // the page's bytes: room for the owner's block length
                   // (nullptr in a buffer never used)
};
extern PageBuffer bufBT[kPageBuffers];

// Entry pointers set by USTODS: key, data, left child, right child and
// reference of the chosen slot.
extern uint8_t* PTRK;
extern uint8_t* PTRT;
extern uint8_t* PTRL;
extern uint8_t* PTRR;
extern uint8_t* PTRD;

// The entry a split carries up the tree.
extern CarriedEntry zapis;

// The directory record buffer.
extern uint8_t bdblok[kMaxBlockLen];

// -------------------------------------------------------------- operations

// Index files.
int MAKEX(const char* path, int32_t blockLen);
int OPENX(const char* path, char letter, int32_t* handle);
int CLOSEX(int32_t handle);
// Closes data files and index files together (btCloseFiles): every last
// close of a write open among them is one commit, the files reaching the
// closed state in the order given.  An index file's pages and directory are
// written first, as CLOSEX writes them; any other close is made on its own
// first.  0, or the status of the first failure (as CLOSEX and CLOSEF give
// them; the files of a failed commit stay open and a later close finishes
// them; a handle given twice, 515 before any close).
int btCloseTogether(const int32_t* handles, int count);
// While one lives, an index file whose last close commits or ends a read
// leaves its cached pages to the file's next first open made while it
// still lives, which takes them when it took the handle the close kept
// and finds the file's change counter as the close left it (every write
// open adds one to it): a save's close and reopen of its files so read no
// page twice.  The span is one step of the caller: what another program
// does to the file outside the engine (and so without the counter) is not
// met by pages carried longer.  Spans nest; the last one's end forgets
// what no open took.
class BtCarryPages {
 public:
  BtCarryPages();
  ~BtCarryPages();
  BtCarryPages(const BtCarryPages&) = delete;
  BtCarryPages& operator=(const BtCarryPages&) = delete;
};
// Writes the changed pages of an index file open for writing to the block
// layer now (they stay cached): a caller that must know whether its key
// changes could be written, rather than learn it at a later eviction or the
// last close, calls it after them.  0 or a code of the page write.
int btWriteBackFile(int16_t owner);

// Index definitions and information.
int CREATXa(int32_t handle, const char* symbol, int32_t elements, const char* keyType, char dups,
            int32_t dataLen);
int DELETX(int32_t handle, const char* symbol, int32_t mode);
int INFORB(int32_t handle, const char* symbol, int32_t* count);
// INFORB without the key count: the duplicates letter, else 515, 518, 521.
int INFORT(int32_t handle, const char* symbol);
int INFORMd(int32_t handle, const char* symbol, int32_t* elements, char* keyType2, char* dups,
            int32_t* count, int32_t* dataLen);
int SZUFI(int32_t handle, const char* symbol);
int32_t DLKLU(char keyType, int32_t elements);

// Keys.  key and data are byte arrays of the index's key bytes and data
// length.
int ADDKEY(int32_t handle, const char* symbol, const void* key, int32_t ref, const void* data);
int ADDKEYx(int32_t handle, const char* symbol, const void* key, int32_t ref, const void* data);
int DELKEY(int32_t handle, const char* symbol, const void* key, int32_t ref);
int MODKEY(int32_t handle, const char* symbol, const void* key, int32_t ref, const void* data);
// Positioned search; modes A Z E F G N M > D C P R <.  sixth is not used.
int GETKEY(int32_t handle, const char* symbol, void* key, int32_t* ref, char mode, void* sixth,
           int32_t wanted, void* data);

// Key comparisons of each type over n key bytes: <0, 0, >0.
int PORKLA(const uint8_t* k1, const uint8_t* k2, int32_t n);
// PORKLB compares the keys of type B and of type L (both signed words).
int PORKLB(const uint8_t* k1, const uint8_t* k2, int32_t n);
// Type L by its own name: one routine, both names.
inline constexpr auto& PORKLL = PORKLB;
int PORKLU(const uint8_t* k1, const uint8_t* k2, int32_t n);
// The order of two entries of the index of descriptor desc (an index of
// metbpo): 1 when (key1, ref1) orders first, 2 when after, 0 equal, -1 for
// a key type other than A, B, L, U (or no such descriptor).
int PORKL(int desc, const void* key1, const void* key2, int32_t ref1, int32_t ref2);
// Copies length key bytes from src to dst (the areas may overlap).  0.
int MOVKL(const void* src, void* dst, int32_t length);

// The page cache.  idx is an open-file entry (metrpo).  A page of a file
// open for reading only is copied from the file's mapping where it can be
// (btMappedBlock), else read with DAJBLO.
int CZYTBL(int idx, int32_t block, int* bufno);
int ZWOBUF(int bufno);
// Points PTRK.. at entry pos (negative: from the end; the count: the final
// right pointer) of the page in buffer bufno; -1 when the page is not of
// index desc (or its count is impossible), else 0.
int USTODS(int desc, int bufno, int32_t pos);

// Balancing and tree check.
int SPRbt(int32_t handle, const char* symbol);
int INFORi1(int32_t page, int32_t handle, const char* symbol);
// INFORi2's codes are those of the tree check, and -11 when a line of the
// outline could not be written whole to `out` (errno tells why; the walk
// stops there).
int INFORi2(int32_t page, int32_t handle, const char* symbol, int32_t* keyTotal, int32_t* pageTotal,
            int32_t depth, int32_t out, int32_t parent);

// The whole check of one index: the tree check of its pages (INFORi2 from
// the root), then its key count against the keys its pages hold, then a
// walk in key order that must meet every one of them (keys out of order
// from one page to another, which no search finds where they stand).  0
// sound, else the tree check's code made positive (2: no such index), or
// kTreeCount, or kTreeWalk.  *keys and *pages: the tree's totals.  The
// one check of an index's soundness for the programs that repair or copy
// an index file (GOZ, JOXADM).  Without walk the walk is left to a caller
// that walks the index itself next and counts what it meets.  An index is
// empty only when it has no root: a root beside a count of 0 is walked,
// and a count that disagrees with the keys of its tree (0 included) is
// kTreeCount, as is a count beside no root.
constexpr int kTreeCount = 11;
constexpr int kTreeWalk = 12;
int btCheckWhole(int32_t handle, const char* symbol, int32_t* keys, int32_t* pages, bool walk = true);
// btCheckWhole made in one pass, for an index file open for reading only
// whose pages its mapping shows (btMappedBlock): every page checked as the
// tree check checks it, the keys met in key order as the pages are walked
// (each entry must follow the one before it), and the key count; each
// entry is handed to each (when given) as the pass meets it, in key order,
// the key's bytes valid during the call only.  1: the tree is sound, *keys
// and *pages its totals, each has had every entry once.  0: the pass
// cannot vouch for the tree (a page it cannot see or that fails a check,
// entries out of order from one page to another, a count that disagrees,
// an empty index): btCheckWhole is then the judge, and whatever each had
// is to be forgotten.  No page goes through the page cache.
int btCheckWholeOnePass(int32_t handle, const char* symbol, int32_t* keys, int32_t* pages,
                        void (*each)(void* to, const uint8_t* key, int32_t ref), void* to);

// Empties an index of a file open for writing, keeping its definition.
// Only pages that surely are the index's own are freed: reached from its
// root, naming the page they were reached from as their parent, each met
// once, and carrying its symbol or one of no index of the file (a damaged
// symbol); a page another index owns, or one reached twice, is left alone.  0, or the storage engine's code.
int SPRpusty(int32_t handle, const char* symbol);
// The pages of an index reached from page top (its parent given, or -1 not
// to compare the top's parent link) that surely are the index's own, in
// the sense of SPRpusty, leaving out the pages of skip.  sound (when given)
// tells whether every link on the way led to such a page.
std::vector<int32_t> SPRwlasne(int32_t handle, const char* symbol, int32_t top, int32_t parent,
                               const std::set<int32_t>& skip, bool* sound);

// ------------------------------------------------- inside the index layer

// Common prelude of the index operations: the open-file entry of handle
// (515, 518) and, with a symbol, the descriptor (521).  write: the file
// must be open for writing (256).
int btFileOf(int32_t handle, bool write, int* idx);
int btIndexOf(int32_t handle, const char* symbol, bool write, int* idx, int* desc);
// The prelude of the key updates: btIndexOf for writing, then 523 when the
// index's keys are longer than an entry carried up by a split holds.
int btKeyIndexOf(int32_t handle, const char* symbol, int* idx, int* desc);

// A free buffer (DAJBUF): a free one while the pages stay within their
// memory, else the least recently used clean one, else, after every changed
// page has been written back (they stay, clean), the least recently used of
// those; 789 when all are pinned or new.  Its page has room for blockLen
// bytes.  The caller gives it its page (CZYTBL) or takes it through
// btTakeBuffer.
int DAJBUF(int* bufno, int32_t blockLen);
// A buffer for a new page of the file owner, not yet placed in the file;
// its page zeroed.
int btTakeBuffer(int16_t owner, int* bufno);
// Empties a buffer without writing it.
void btDropBuffer(int bufno);
// The buffer that holds block of owner (counted as used now), -1 when the
// page is not cached.
int btCachedPage(int16_t owner, int32_t block);
// Writes back every changed page; they stay cached, clean.
int btWriteBackAll();
// Empties the whole cache without writing (a child process forgetting the
// pages of its parent's files).
void btCacheReset();
// Pinning: the state before, to be given back to btUnpin (a page changed
// while pinned goes back as changed; a page freed meanwhile stays free).
int16_t btPin(int bufno);
void btUnpin(int bufno, int16_t before, bool changed);
// A page pinned for as long as the guard lives: unpinned at its end, or at
// release(), as changed when changed() was called (else as it was before).
// The pins of one operation are given back in the reverse order of their
// taking, as the guards' lifetimes end.
class PinnedPage {
 public:
  PinnedPage() = default;
  explicit PinnedPage(int bufno) { pin(bufno); }
  PinnedPage(const PinnedPage&) = delete;
  PinnedPage& operator=(const PinnedPage&) = delete;
  ~PinnedPage() { release(); }
  // Pins the page in bufno (the guard holds no page yet).
  void pin(int bufno) {
    bufno_ = bufno;
    before_ = btPin(bufno);
    changed_ = false;
  }
  void changed() { changed_ = true; }
  void release() {
    if (bufno_ < 0) return;
    btUnpin(bufno_, before_, changed_);
    bufno_ = -1;
  }

 private:
  int bufno_ = -1;
  int16_t before_ = 0;
  bool changed_ = false;
};
// Reads the pages blocks[0..2] (a parent, a left sibling and a thin last
// child) of entry idx into the cache and pins them in pins: their buffers
// in bufs; on a failure the pages read so far get their states back.
int SPRbt3(int idx, const int32_t blocks[3], int bufs[3], PinnedPage pins[3]);
// Marks the page in a buffer changed.
void btTouch(int bufno);
// A page count that fits the page: 0 to 2m.
inline bool btCountOk(const PageShape& s, int32_t n) { return n >= 0 && n <= 2 * s.m; }
// The page freed hook: empties any buffer holding the block.
void btFreed(int16_t handle, int32_t block);
// Writes back and empties every buffer of a file (owner handle): 0 or a code.
int btFlushFile(int16_t handle);
// Empties the buffers of a file without writing them.
void btDropFile(int16_t handle);
// Writes back and empties the buffers holding pages of one index.
int btFlushIndex(const IndexDescriptor& d);
// A new page in buffer bufno (state new) is added to the file: its block.
int btAddPage(int bufno);
// A new page in buffer bufno gets its block in the file now and is written
// when it leaves the cache (btReserveRecord); the buffer becomes changed.
int btNewPageBlock(int bufno);
// Frees the block of a page (a one-block record).
int btFreePage(int16_t handle, int32_t block);

// Pair order inside the layer: *order < 0, 0, > 0; the result is -1 for a
// key type other than A, B, L, U, else 0.
int btCompare(const IndexDescriptor& d, const uint8_t* k1, int32_t r1, const uint8_t* k2, int32_t r2,
              int* order);
// Page scan (SZUZAP): 0 found at *pos, 1 not found (*pos the first greater
// entry or the count), -1 the page is not of this index, 782.
int SZUZAP(const IndexDescriptor& d, const uint8_t* page, const uint8_t* key, int32_t ref, int32_t* pos);
// The lower in the tree of two cached pages of one index that both hold a
// search's pair within their entries, b the page just scanned and c the one
// chosen so far (PORBUF): *chosen is b or c; 0, or 781 when keys cannot be
// compared.
int PORBUF(const IndexDescriptor& d, int b, int c, int* chosen);
// Search (DAJZAP): 0 found at (*bufno, *pos), 1 not found and (*bufno, *pos)
// the leaf and insertion position, -1 empty index, else a code.
int DAJZAP(const IndexDescriptor& d, const uint8_t* key, int32_t ref, int* bufno, int32_t* pos);

// Whether a status of the index layer reports a damaged index or block
// chain (the consistency codes 768 to 800 but 769 and 774, and the -1 of a
// tree deeper than kMaxDepth), rather than a fault of use, of the system or
// of the disk.
bool btIndexDamaged(int status);

// Whether a key is present with any reference: 0, 526, or a code.
int btFindKey(const IndexDescriptor& d, const uint8_t* key);

// Walking: 0 with (*bufno, *pos), -1 no such entry, else a code.  DAJA and
// DAJZ descend from a page to the first or last entry of its subtree.
int DAJA(const IndexDescriptor& d, int32_t block, int* bufno, int32_t* pos);
int DAJZ(const IndexDescriptor& d, int32_t block, int* bufno, int32_t* pos);
int DAJN(const IndexDescriptor& d, int bufno, int32_t pos, int* outBuf, int32_t* outPos);
int DAJP(const IndexDescriptor& d, int bufno, int32_t pos, int* outBuf, int32_t* outPos);
// From the subtree of the page in bufno, climbing with a pair that lies
// within it: the first entry after (forward) or the last before it.
int btClimb(const IndexDescriptor& d, int bufno, const uint8_t* key, int32_t ref, bool forward,
            int* outBuf, int32_t* outPos);

// Sets the children of the page in bufno to name it as their parent.
int WPINR(const IndexDescriptor& d, int bufno);
// Rebalances a page that holds fewer than m entries (borrow or join, and on
// upwards); the page is in bufno.  0 or a code.
int btRebalance(IndexDescriptor& d, int bufno);
// The cached leaf an ascending append of (key, ref) to index desc goes to
// (DAJZAPv): the leaf the appends went to last, when it is still cached,
// has room and its last entry orders before the pair; else -1.
int DAJZAPv(int desc, const uint8_t* key, int32_t ref);
// The contents of an append split of the full page `page` around the
// carried entry c, the new page `np` zeroed: at the leaf level (DOPISVx0)
// the page keeps its entries, c itself is the separator and the new page
// stays empty; above it (DOPISVx1) the page's last entry is the separator,
// the new page holds c alone and its first left child is the separator's
// former right child.  The new page's count is returned.
int32_t DOPISVx0(const IndexDescriptor& d, uint8_t* page, uint8_t* np, const CarriedEntry& c, CarriedEntry& sep);
int32_t DOPISVx1(const IndexDescriptor& d, uint8_t* page, uint8_t* np, const CarriedEntry& c, CarriedEntry& sep);
// Forgets where ascending appends of an index went last.
void btForgetAppend(int desc);

// The reader's view of other writers (see the top of this file): before an
// operation on a file open for reading only, wait for a write open of
// another program to end and take its changes; after it, true when the
// operation saw a file that did not change meanwhile.
int btReaderBegin(int idx);
// (While it waits for a write open: btWriterWait, blockfile.h.)
bool btReaderStillValid(int idx);
void btReaderForget(int idx);
// Runs op under btReaderBegin / btReaderStillValid, repeating it when a
// write open of another program overlapped it; a file open for writing runs
// op once.
template <class Op>
int btReaderRun(int idx, Op op) {
  for (int attempt = 0;; ++attempt) {
    int rc = btReaderBegin(idx);
    if (rc != ST_OK) return rc;
    rc = op();
    if (btReaderStillValid(idx)) return rc;
    btReaderForget(idx);
    if (attempt >= 1000) return ST_BUSY;
  }
}
// The index-file state kept per open-file entry.
void btFileReset(int idx);
// Read-ahead for the steps of a walk: while on, a page that CZYTBL must
// read from a file open for reading only and cannot see through the file's
// mapping (btMappedBlock), whose pages the cache can hold
// all together (three quarters of its memory), comes with the pages of
// the blocks beside it (a run of eight, aligned), read at once and kept in
// the cache as clean pages where a free or clean buffer takes them: a walk
// over the file comes to each of them, read without a call of its own.
// Off, or in a larger file, each page is read alone.
void btReadAhead(bool on);
// Pages read from the files so far (CZYTBL): an operation that read none
// after btReaderBegin acted only on pages that were current then.
extern uint32_t btPageReads;

// ------------------------------------------------------- invariant checks
// In builds that check invariants (kCheckInvariants) the page cache notes
// the pages that key updates change; before the next key update of any
// index, and before a file's pages are written back, each page noted is
// checked by btCheckPage and a broken one aborts, naming the file, the
// page and the operation.  A page that was already broken when it was read
// (a damaged file) exempts the updates that touch it.
//
// Whether the page checks run: kCheckInvariants, unless cleared by the
// index fuzz target, which feeds trees damaged across pages (entries out
// of order between a page and its parent), whose order no update can keep.
extern bool btPageChecks;
// What the cache tells the check of a buffer (btNotePage): its page was
// changed; read from its file (a damaged one exempts the pages changed
// with it); pinned by an operation (the same); new, not read.
enum class PageNote { kChanged, kRead, kPinned, kFresh };
// Tells the page check what happened to page buffer bufno.
void btNotePage(int bufno, PageNote what);
// The calls the cache makes, which cost nothing in release builds.
inline void btNoteChanged(int bufno) {
  if (kCheckInvariants) btNotePage(bufno, PageNote::kChanged);
}
inline void btNoteRead(int bufno) {
  if (kCheckInvariants) btNotePage(bufno, PageNote::kRead);
}
inline void btNotePinned(int bufno) {
  if (kCheckInvariants) btNotePage(bufno, PageNote::kPinned);
}
inline void btNoteFresh(int bufno) {
  if (kCheckInvariants) btNotePage(bufno, PageNote::kFresh);
}
// Checks the pages noted since the last check and forgets them: "" when
// each holds, else what is broken.  *file receives the file's path.
std::string btCheckChanged(std::string* file);
// btCheckChanged in builds that check invariants; a broken page aborts
// (btInvariantFailed) with op as the operation.
void btAssertChangedNow(const char* op);
inline void btAssertChanged(const char* op) {
  if (kCheckInvariants) btAssertChangedNow(op);
}
