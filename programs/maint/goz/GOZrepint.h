// What the files of GOZrep share besides GOZ.h: the state of the file being
// repaired and the steps one file calls in another.
//   GOZrep.cpp     the order of the steps on one file (GOZ, GOZnapraw), the
//                  journal's check before its replay, the index file made
//                  again, the salvage of freed index pages (GOZzachowaj),
//                  the files left for a later run
//   GOZrepblk.cpp  the raw block access, the salvage file and the protocol
//                  lines of the scan
//   GOZrepkro.cpp  the length, the record-chain check, the new free chain,
//                  the index file emptied and its indexes defined again, the
//                  index directory's check
//   GOZrepnag.cpp  the header checked against its file, and the records of
//                  the description the database needs
#pragma once

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dosfile.h"
#include "storage/blockfile.h"

namespace gozrep {

// The memory of a table of every block's head: the system's large pages
// (plat::large_block), where each first touch of a page, for millions of
// blocks, is not a trip to the system of its own.
template <class T>
struct DuzeStrony {
  using value_type = T;
  DuzeStrony() = default;
  template <class U>
  explicit DuzeStrony(const DuzeStrony<U>&) {}
  T* allocate(size_t n) {
    uint8_t* p = plat::large_block(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return reinterpret_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) { plat::free_large_block(reinterpret_cast<uint8_t*>(p), n * sizeof(T)); }
  bool operator==(const DuzeStrony&) const { return true; }
};
template <class T>
using Glowy = std::vector<T, DuzeStrony<T>>;

// Bytes read ahead at once by the scan.
constexpr int64_t kWindow = 4 << 20;
// Bytes read at once by the read of every block's head: a step the
// processor's cache holds, so that each head is looked at while the read
// has just brought it (a large read copies past the cache, and every head
// is then a miss of its own).
constexpr int64_t kHeadsStep = 128 << 10;
// GOZopf's result for a file shorter than its header: nothing of it can be
// read, and nothing of it can be mended (no block is left).
constexpr int kKrotszy = -3;
// GOZ25's result for an index file whose block length cannot be known.
constexpr int kNowyIndeks = -3;
// GOZ25's result for a closed file found damaged and the answer N to the
// question whether to repair it: nothing written, the file left open.
constexpr int kBezZmian = -4;
// GOZ25's result for a loans file whose index directory cannot be found
// (GOZnapraw returns it too): nothing written.
constexpr int kBezKatalogu = -5;

// ------------------------------------------------------------ working state

// A block of the new free chain and its next-free field.
struct Freed {
  int32_t block;
  int32_t nextFree;
};

// The repair's working state: the file being repaired and what the steps
// found of it.  One object lives for the run (GOZrep.cpp owns it); every
// step is handed it, so that what a step reads and changes shows in its
// signature.  Kept across the files of a run: the files left for a later
// run, and the scan's progress row.
struct Stan {
  // The file being repaired: its handle (-1 closed), its operating-system
  // name and journal, its last path component (for the salvage file), the
  // salvage file <db>.goz, the header image and the block data length L.
  int RRfd = -1;
  std::string os;
  std::string journal;
  std::string name;
  std::string salvageFile;
  BlockFileHeader head;
  int32_t RRrecl = 0;
  // Blocks that the file's length holds.
  int32_t lblok = 0;
  // The file's last block when the file was cut inside its record's data
  // (0: none): its record is freed by the record-chain check.
  int32_t rozdarty = 0;

  // The head of every block, read once by the check before it decides
  // anything (index 0 unused): the next-free field of a free block, else
  // the next block of its record; the length; and what the check knows of
  // it (the kGlowa... bits).
  Glowy<int32_t> hLink;
  Glowy<int16_t> hLen;
  Glowy<uint8_t> hSt;
  // Of each block in use that ends its chain (next 0): what its bytes say
  // of the document they end (the kDok... bits), tested while the scan
  // has them at hand, so that a sound record needs no second read.
  Glowy<uint8_t> hDok;
  // Of each such block that holds the 22 bytes of a document's header: the
  // element count the header gives; -1 unknown.
  Glowy<int16_t> hCount;
  // The heads above were read with block length glowyL from a file of
  // glowyN blocks (-1: not read, or the file changed since): the header's
  // check reads them once, and the record-chain check takes them over.
  int32_t glowyL = 0;
  int32_t glowyN = -1;
  std::string glowyPlik;
  // Whether the heads read are those of the open file with block length L
  // and nb blocks.
  bool glowy(int32_t L, int64_t nb) const {
    return glowyN == nb && glowyL == L && glowyPlik == os && hSt.size() == static_cast<size_t>(nb) + 1;
  }
  // Block heads the check mends (the fields the layout fixes), written with
  // the new free chain: the block and its new head.
  std::vector<std::pair<int32_t, BlockHead>> poprawki;
  // The check looks and says, and changes nothing (the answer N): what it
  // would free or mend is counted, nothing is copied or written.
  bool bezZmian = false;
  // What the check found to free (blocks that hold data) and to mend: a
  // check without changes that finds any leaves the file as it was and
  // says so.
  int32_t doZwolnienia = 0;
  // Documents the check freed (their numbers), named in the protocol.
  std::vector<int32_t> zwolnioneDok;
  // The blocks of the record chain being followed.
  std::vector<int32_t> lista;
  // The read-ahead window of the scan: blocks winFirst .. winFirst +
  // winCount - 1 of the file (winCount 0: read again); a block read singly
  // (out of turn, or when the window cannot be read).
  std::unique_ptr<uint8_t[]> win;  // never filled but by the reads
  size_t winRoom = 0;
  int32_t winFirst = 0;
  int32_t winCount = 0;
  // The last block read alone (out of turn): the one after it is read
  // with a window again, as a walk in block order goes on.
  int32_t pojedynczy = -2;
  std::vector<uint8_t> blok;

  // The new free chain as the check builds it (the block heads it will
  // write), and its counts.
  std::vector<Freed> freed;
  int32_t records = 0;
  int32_t freeCount = 0;
  int32_t freeHead = -1;

  // The salvage copies gathered and not yet written, the salvage file's
  // handle and its length before this file's check; false after a failed
  // write, the errno of that call, and the copies made by the step.
  std::string copies;
  int sfd = -1;
  int64_t salvageStart = 0;
  bool salvageOk = true;
  int salvageErr = 0;
  int32_t copied = 0;

  // The check was asked by the state the file was found in.
  bool forced = false;
  // The file was found shorter than its header counts, its block length
  // intact: the blocks past its end are gone, and the record chains that
  // ran into them are checked whatever the answers.
  bool obciety = false;
  // The record-chain check stopped before it freed anything (a salvage
  // copy not written): the file is left for a later run.
  bool przerwany = false;
  // The file's role in the database set: 0 documents, 1 description, 2
  // indexes, 3 the loans file.  It decides the header's type letter and
  // whether a damaged file is emptied, never the letter the header holds.
  int kind = 0;
  // The index directory of the index file is damaged: the file is emptied
  // and its indexes defined again from the description.
  bool katalog = false;
  // Blocks freed that held nothing (zeros, or a clean free block with zero
  // data): counted, neither reported one by one nor copied.
  int32_t zera = 0;
  // What the look at a closed file found wrong before its record chains
  // (its header, length, block count, free chain, index directory): each
  // a change that only the answer to the question whether to repair it
  // makes.
  int32_t usterki = 0;
  // The look found the free chain broken.
  bool wolneZle = false;
  // The look found a record count no file of the file's blocks can hold.
  bool rekordyZle = false;
  // The blocks the file keeps when a hole at its end is cut off (0: none
  // cut): the check found them holding nothing, on no part of the disk.
  int32_t doDziury = 0;
  // What the header check found and mended in the image only: the type
  // letter found (0: right) and the block length found (naglDl: wrong).
  char naglTyp = 0;
  bool naglDl = false;
  int32_t naglL = 0;
  // The duplicates letter of each index of the directory read before an
  // index file is emptied.
  std::map<std::string, char> dups;

  // The files left for a later run (by their system names): a file refused
  // unchanged, or one whose journal could not be replayed or its blocks
  // copied.  No step of this run opens them for writing again.
  std::set<std::string> pozostawione;
  // The length of the file GOZopf found shorter than its header.
  int64_t krotki = 0;
  // The screen row of the scan's progress line (-1: drawn anew).
  int RRxx = -1;

  // A block's image with its head: L + 10 bytes.
  int32_t blockBytes() const { return RRrecl + kBlockHead; }
};

// What the check knows of a block (Stan::hSt).
constexpr uint8_t kGlowaWolny = 1;      // a free block (next-free not 0)
constexpr uint8_t kGlowaCzysty = 2;     // a clean free block (next block and length 0)
constexpr uint8_t kGlowaZera = 4;       // a head of zeros
constexpr uint8_t kGlowaNieczyt = 8;    // the block cannot be read
constexpr uint8_t kGlowaWskazany = 16;  // a block of a record points at it
constexpr uint8_t kGlowaDwa = 32;       // two or more blocks point at it
constexpr uint8_t kGlowaZajety = 64;    // a record's chain holds it (claimed)

// What the bytes of a block that ends its chain say (Stan::hDok).
constexpr uint8_t kDokCaly = 1;  // a one-block record that is a document laid
                                 // out as its writers lay one out, read with
                                 // its own length
constexpr uint8_t kDokOgon = 2;  // its last 22 bytes by its own length read as
                                 // a document's header (dates, element count)
                                 // and the text before the entries ends there

// Starts the salvage copies of a step.
void startCopies(Stan& s);

// The errno of the call that failed, EIO when it set none.
inline int lastErrno() { return errno != 0 ? errno : EIO; }

// ---------------------------------------------------------- raw block access

// Closes the file (no header written).
void closeRaw(Stan& s);
// The operating-system name of a file of the database.
std::string osName(const char* path);
// Sets name and salvageFile for the file at path; its system name.
std::string salvageNames(Stan& s, const char* path);
// Opens the file and reads its header: 0, -1, -2 held by another writer,
// kKrotszy shorter than its header.
int GOZopf(Stan& s, const char* path);
// Writes the header and closes the file: 0, or -1 with errno.
int GOZclf(Stan& s);
// Reads block n: its image, or nullptr with errno set.
const uint8_t* WZb(Stan& s, int32_t n);
// Reads the record starting at block first whole: 0, 1 unreadable, 2 too
// long.
int GOZget(Stan& s, int32_t first, std::vector<uint8_t>& out);
// Whether a record read whole is a stored document.
bool GOZopi(const std::vector<uint8_t>& rec);
// The same, and laid out as its writers lay a document out: no piece of
// another record passes (GOZrepblk.cpp).
bool GOZopiScisle(const uint8_t* rec, int32_t len);
// Whether the last block of a record, len bytes by its own length, ends
// as a document does: its last 22 bytes a document's header (dates as its
// writers give them, 1 to 19999 elements), the element entries inside the
// block naming elements, and the text before the entries, when it starts
// in the block, ending with the end byte.  A length off by any amount reads
// the header's dates from other bytes (GOZrepblk.cpp).
bool GOZogon(const uint8_t* data, int32_t len);
// Records are read whole up to this length (the record buffer's).
constexpr int32_t kRecordMax = 65520;

// ------------------------------------------------- salvage file and protocol

// Appends the copy of block n to the salvage file.
bool salvage(Stan& s, int32_t n, const uint8_t* image);
// Ends the salvage file of the check: true when the copies are on the disk.
bool closeSalvage(Stan& s);
// Reports a salvage copy that could not be written.
void salvageFailed(Stan& s);
// Shows a protocol line that is not logged.
void unlogged(const char* text);
// Draws the scan's progress line at block n.
void progress(Stan& s, int32_t n, bool force);
// A message during the scan: the progress line is drawn anew after it.
void scanMessage(Stan& s);
// Whether a block image holds anything worth a copy.
bool holdsData(Stan& s, const uint8_t* image);
// Puts block n on the new free chain.
void pushFree(Stan& s, int32_t n);
// Frees block n, its copy first in the salvage file.
bool GOZpus1(Stan& s, int32_t n, const uint8_t* image);

// ------------------------------------------------------------------ steps

// Puts back the state of a file found left open before a step leaves it.
void keepOpenMark(Stan& s);
// The length and the block count (without pisz only looked at).
bool GOZ1(Stan& s, bool pisz);
// The record-chain check; true when the index file was emptied.
bool GOZ2(Stan& s, int kind);
// Whether the free chain the header gives, walked in the file read with
// block data length L (F bytes long), is made of clean free blocks and
// ends after exactly the header's count.
bool freeChainUnder(Stan& s, int32_t L, int64_t F);
// Reads the head of every one of the file's nb blocks, read with block
// length L, into hLink, hLen, hSt, hDok and hCount (an unreadable block marked
// and, with report, reported); glowyL and glowyN say what was read.
void wczytajGlowy(Stan& s, int32_t L, int32_t nb, bool report);
// Defines the emptied index file's indexes again.
bool GOZ3(Stan& s);
// Defines on the open index file h the hierarchy index and the description's.
bool GOZ4(Stan& s, int32_t h);
// Whether the index table read into slot 0 defines index sym (upper case).
bool wTablicy(const char* sym);
// Whether the index directory of the index file at path is damaged beyond
// what can be mended.  With pisz what can be mended is mended (the file
// opened again and closed); without it the file open is looked at with
// the header in the image, and what would be mended is said and counted
// (s.usterki).
bool GOZkatalog(Stan& s, const char* path, bool pisz);

// ------------------------------------------------------- the header check

// What the header check found.
enum class Naglowek {
  kGood,     // go on (the repaired fields are on the disk)
  kLength,   // no block length can be known (reported, nothing changed)
  kNoBlock,  // a document, description or loans file cut to its header
             // (reported, nothing changed)
  kOpis,     // a description that lacks records the database needs
             // (reported, left for a later run, nothing changed)
};
// The header checked against its file before anything is taken from it:
// what is wrong is said and mended in the image alone (s.head, s.RRrecl).
Naglowek GOZnagl(Stan& s, const char* path);
// Whether the header check left the type letter or the block length to be
// written; its line.
bool naglowekDoZapisu(const Stan& s);
void naglowekTyp(const Stan& s, char role, bool mended);
// Writes what the header check mended (the type letter and the block
// length) and says so: false when it could not be written (reported, the
// run's exit code 1).
bool GOZnaglZapisz(Stan& s);
// The description file refused when records the database needs are lost.
bool GOZopisOdmowa(Stan& s, const char* path);

// Leaves the file at path for a later run.
void pozostaw(Stan& s, const char* path);

}  // namespace gozrep
