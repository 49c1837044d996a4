// Documents: the stored form of a document (a record of the .baz file),
// its descriptor in memory, reading a document into the record buffer,
// writing it back with the automatic numbering and the change-log line, and
// deleting it.
//
// A stored document is, little-endian:
//   texts      t >= 1 bytes, each element text ended by 0xFD
//   directory  n entries of 6 bytes: i32 element number, u16 text position
//              counted from the start of the record
//   header     22 bytes, always the record's last: entry date YYMMDD,
//              modification date YYMMDD (blanks: never modified), i16 n,
//              i32 superior document (< 0 taken from another database),
//              i32 number of subordinate documents
// The header and the entries are packed and unpacked only by the four
// functions below (DOKUM.cpp).
#pragma once

#include <cstdint>

#include "storage/blockfile.h"

// A document number is the number of its record in the .baz file: 1 to the
// most blocks a block file may hold.
constexpr int32_t kDocNumberMin = 1;
constexpr int32_t kDocNumberMax = kMaxBlocks;

constexpr int kDocHeaderSize = 22;
constexpr int kDocEntrySize = 6;
constexpr int kDocMaxEntries = 19999;    // a stored document has at most these
constexpr int kDocEntryRoom = 20000;     // entries a descriptor has room for
constexpr uint8_t kTextEnd = 0xFD;       // ends every element text

struct DocumentHeader {
  char entryDate[6];     // YYMMDD
  char modDate[6];       // YYMMDD, blanks when never modified
  int16_t count;         // directory entries
  int32_t superior;      // > 0 superior document, < 0 from another database
  int32_t subordinates;  // number of subordinate documents
};

struct ElementEntry {
  int32_t element;    // structure element (field or subfield)
  uint16_t position;  // first byte of its text
};

struct DocumentDescriptor {
  DocumentHeader h;
  ElementEntry e[kDocEntryRoom];
};

// The 22-byte document header and the 6-byte directory entries of a stored
// document, packed and unpacked.
void packDocHeader(const DocumentHeader& h, uint8_t* out22);
void unpackDocHeader(const uint8_t* in22, DocumentHeader& h);
void packDocEntry(const ElementEntry& e, uint8_t* out6);
void unpackDocEntry(const uint8_t* in6, ElementEntry& e);

// The stored form over the record buffer BUFOR1, and the edit form over
// the edit buffer BUFOR.
extern DocumentDescriptor OPIdok1;
extern DocumentDescriptor OPIdok;
// The slot whose document was read last.
extern int NRbazy;
// Per database slot, how its structure relates to slot 0's: 0 the same, 1
// mapped through OPN, 2 different and not mapped, 3 no database.  OPN of a
// slot in state 1 is a table of 10000 element numbers of slot 0 (-1 none),
// one per element of the slot's structure, else null.  The program sets
// both when it opens the auxiliary databases; CZYTbaz2 reads them.
extern int wskzgo[6];
extern int16_t* OPN[6];

// Reads document n of a slot (slot -1: slot 0 and nrdok).  0 read; 1 deleted
// or unreadable (a damaged record is reported and skipped); -1 number 0 or
// beyond the file.
int CZYTbaz(int slot, int32_t n);
// Reads nrdok of slot 0; a nonzero result is reported with message 25.
int CZYTbaz0();
// Reads nrdok of slot 0 or the next existing one in the direction KIERsz:
// 0 found, -1 end of the file, 67 the operator stopped it.
int CZYTbaz1();
// Reads a document of another slot and maps its elements onto slot 0's
// structure; 0 or -1 (message 340).
int CZYTbaz2(int slot, int32_t n, int keepAll);
// How many documents of a slot have numbers from `from` to `to` (a range
// of the list, its end possibly past the file): each number read as far as
// its first block, nothing reported; a number a read cannot decide (a
// disk error) counts as a document.
int32_t DOKzakres(int slot, int32_t from, int32_t to);
// Splits the record in BUFOR1 (BUFmy1 bytes) into texts and OPIdok1; 0/-1.
int MOVopi1();
// Appends the directory and header of OPIdok1 to the texts; 0, or -1 when
// the record would not be shorter than DLBUF.
int MOVopi2();
// Writes the document (target = slot + 16 * show; n > 0 rewrites n, n <= 0
// adds).  0 written; -1 the reopen for writing failed; -2 the write failed
// (reported); -3 too long (message 665).
int PISZbaz(int target, int32_t n);
// Deletes document n: 0; -1 the reopen for writing failed; -2 the delete
// failed (reported).
int USUZbaz(int slot, int32_t n);
// Recodes bytes from the slot's code page to the memory code page.
int KODbaze(int slot, void* buffer, int32_t length);

// Entry i of the stored form of the current document (OPIdok1): false past
// its entries.  In a file of its own (DOKentry.cpp) so that a program or a
// test that holds its document elsewhere can supply its own.
bool DOKentry1(int i, int32_t* element, int32_t* position);
