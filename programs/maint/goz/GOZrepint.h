// What the files of GOZrep share besides GOZ.h: the state of the file being
// repaired and the steps one file calls in another.
//   GOZrep.cpp     the order of the steps on one file (GOZ, GOZnapraw), the
//                  journal's check before its replay, the index file made
//                  again, the salvage of freed index pages (GOZzachowaj),
//                  the files left for a later run
//   GOZrepblk.cpp  the working state, the raw block access, the salvage
//                  file and the protocol lines of the scan
//   GOZrepkro.cpp  the length, the record-chain check, the new free chain,
//                  the index file emptied and its indexes defined again, the
//                  index directory's check
//   GOZrepnag.cpp  the header checked against its file, and the records of
//                  the description the database needs
#pragma once

#include <cerrno>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "storage/blockfile.h"

namespace gozrep {

// Bytes read ahead at once by the scan.
constexpr int64_t kWindow = 4 << 20;
// GOZopf's result for a file shorter than its header: nothing of it can be
// read, and nothing of it can be mended (no block is left).
constexpr int kKrotszy = -3;
// GOZ25's result for an index file whose block length cannot be known.
constexpr int kNowyIndeks = -3;

// ------------------------------------------------------------ working state
// (each is said where GOZrepblk.cpp defines it)

// The file being repaired: handle, system name, journal, last path
// component, salvage file, header, block data length, blocks it holds.
extern int RRfd;
extern std::string RRos;
extern std::string RRjournal;
extern std::string RRname;
extern std::string RRsalvage;
extern BlockFileHeader RRhead;
extern int32_t RRrecl;
extern int32_t lblok;

// One bit per block: set when the block has been accounted for.
extern std::vector<uint64_t> MAPA;
// Whether block n is accounted for; marks it so.
inline bool bit(int32_t n) { return (MAPA[static_cast<size_t>(n - 1) >> 6] >> ((n - 1) & 63)) & 1; }
inline void setBit(int32_t n) { MAPA[static_cast<size_t>(n - 1) >> 6] |= uint64_t{1} << ((n - 1) & 63); }
// The blocks of the record chain being followed.
extern std::vector<int32_t> lista;
// Blocks held by the scan's read-ahead window (0: read again).
extern int32_t winCount;

// A block of the new free chain and its next-free field.
struct Freed {
  int32_t block;
  int32_t nextFree;
};
// The new free chain as the check builds it, and its counts.
extern std::vector<Freed> RRfreed;
extern int32_t RRrecords;
extern int32_t RRfreeCount;
extern int32_t RRfreeHead;

// The salvage file: false after a failed write, the errno of it, and the
// copies made by the step.
extern bool RRsalvageOk;
extern int RRsalvageErr;
extern int32_t RRcopied;
// Starts the salvage copies of a step.
void startCopies();

// What the steps found of the file: the check asked by its state, found cut
// short, the check stopped, its role, its index directory damaged, empty
// blocks freed, the duplicates letters of its indexes.
extern bool RRforced;
extern bool RRobciety;
extern bool RRprzerwany;
extern int RRkind;
extern bool RRkatalog;
extern int32_t RRzera;
extern std::map<std::string, char> RRdups;

// The files left for a later run (by their system names).
extern std::set<std::string> RRpozostawione;
// The length of the file GOZopf found shorter than its header.
extern int64_t RRkrotki;
// The screen row of the scan's progress line (-1: drawn anew).
extern int RRxx;

// The errno of the call that failed, EIO when it set none.
inline int lastErrno() { return errno != 0 ? errno : EIO; }
// A block's image with its head: L + 10 bytes.
inline int32_t blockBytes() { return RRrecl + kBlockHead; }

// ---------------------------------------------------------- raw block access

// Closes the file (no header written).
void closeRaw();
// The operating-system name of a file of the database.
std::string osName(const char* path);
// Sets RRname and RRsalvage for the file at path; its system name.
std::string salvageNames(const char* path);
// Opens the file and reads its header: 0, -1, -2 held by another writer,
// kKrotszy shorter than its header.
int GOZopf(const char* path);
// Writes the header and closes the file: 0, or -1 with errno.
int GOZclf();
// Reads block n: its image, or nullptr with errno set.
const uint8_t* WZb(int32_t n);
// Reads the record starting at block first whole: 0, 1 unreadable, 2 too
// long.
int GOZget(int32_t first, std::vector<uint8_t>& out);
// Whether a record read whole is a stored document.
bool GOZopi(const std::vector<uint8_t>& rec);

// ------------------------------------------------- salvage file and protocol

// Appends the copy of block n to the salvage file.
bool salvage(int32_t n, const uint8_t* image);
// Ends the salvage file of the check: true when the copies are on the disk.
bool closeSalvage();
// Reports a salvage copy that could not be written.
void salvageFailed();
// Shows a protocol line that is not logged.
void unlogged(const char* text);
// Draws the scan's progress line at block n.
void progress(int32_t n, bool force);
// A message during the scan: the progress line is drawn anew after it.
void scanMessage();
// Whether a block image holds anything worth a copy.
bool holdsData(const uint8_t* image);
// Puts block n on the new free chain.
void pushFree(int32_t n);
// Frees block n, its copy first in the salvage file.
bool GOZpus1(int32_t n, const uint8_t* image);

// ------------------------------------------------------------------ steps

// Puts back the state of a file found left open before a step leaves it.
void keepOpenMark();
// The length and the block count.
bool GOZ1();
// The record-chain check; true when the index file was emptied.
bool GOZ2(int kind);
// Defines the emptied index file's indexes again.
bool GOZ3();
// Defines on the open index file h the hierarchy index and the description's.
bool GOZ4(int32_t h);
// Whether the index directory of the index file at path is damaged.
bool GOZkatalog(const char* path);

// ------------------------------------------------------- the header check

// What the header check found.
enum class Naglowek {
  kGood,     // go on (the repaired fields are on the disk)
  kRefused,  // its repair could not be written (reported, the exit code 1)
  kLength,   // no block length can be known (reported, nothing changed)
  kNoBlock,  // a document, description or loans file cut to its header
             // (reported, nothing changed)
};
// The header checked against its file before anything is taken from it.
Naglowek GOZnagl();
// The description file refused when records the database needs are lost.
bool GOZopisOdmowa(const char* path);

}  // namespace gozrep
