// The block library: files made of a 128-byte header and numbered blocks of
// one fixed size, records kept as chains of blocks, a free list, the
// before-image journal of write opens, the crash repair and the status codes
// with their texts.
//
// State lives in fixed global tables; what grows is the set of blocks
// journaled in the current write opens and the set of reserved blocks.  Every operation returns
// a status (0 success, 258 "written, but 3 or fewer free blocks left", 512
// "an operating-system call failed, errno tells which", other codes below).
// Files are little-endian; their byte layouts are packed and unpacked only
// by the functions in the "Byte layouts" section (blockformat.cpp).
//
// Modules:
//   OPENF.cpp     paths, MAKEF, OPENF, CLOSEF (and btCloseFiles, the closes
//                 of several files as one commit), CLOSEG, information calls
//   ADDREC.cpp    ADDREC, GETREC, PUTREC, DELREC, btReserveRecord
//   WZBLO.cpp     block reads and writes, the held blocks, the free list
//   WZKRO.cpp     the journal: start, header image, the set of journaled
//                 blocks, writing the records of a flush
//   BTREST.cpp    the crash repair
//
// Live writers.  A process that holds a file open for writing holds an
// exclusive lock on the whole file (an open-file-description lock).  An open
// that finds the header in state M while that lock is held waits for that
// writer's close, as a reader does (btWriterWait), and answers 264 (busy:
// another process is writing it; try again later) only when the wait is
// given up, never 769 (left open by a crash, must be repaired); a write
// open that finds the lock held answers 264 at once (its caller holds the
// database's lock file, and the writer is one that does not take it).
// btREST refuses a file whose lock is held (result 12).
//
// A write open with a journal (letters V and X) holds the blocks it writes
// in memory and pays for the journal in few syncs.  The life of one block:
//
//   state          moved by                      to
//   on the disk    first write in the open       held, noted in the journal
//                                                set (btKRON counts it)
//   held           another write                 held (the copy is replaced)
//   held           flush (held set full, close)  on the disk, journaled
//   journaled      another write                 held (no second record)
//
// A flush writes, in this order: the journal records that are due (the
// new-block marks in ascending order, then the before-images, read from
// the file, where nothing of this open has touched them yet), a sync of the
// journal, then the held blocks.  The close flushes, syncs the data, writes
// the header in state Z, syncs it, and only then ends the journal.  The open
// has already written the journal's header image and then the state M.  An
// open that reuses a journal (X) syncs each at once.  An open under a new
// journal (V) syncs neither: its first flush syncs the journal (header image
// and records together) and the data file (the state M) before its first
// block is written, and a close that flushed nothing syncs both before it
// writes the state Z.  Syncs that need no order between them are made
// together (the journal and the state M; the files of btCloseFiles).  So
// every before-image is on the disk before the block it protects is
// overwritten, no block is written before the state M is on the disk, and a
// crash at any point leaves either the file as the last close left it, or
// state M with a journal whose replay gives the file as it was at the open,
// or (a V open stopped before its first flush) state M with a journal that
// holds no record, or with no journal at all when the system wrote the
// state M back before the journal's sync: the repair takes both as an open
// that changed nothing (the state M of a V open carries a mark,
// kJournaledOpen, that tells it from a W open's).
// Reads see the held blocks.  A write open without a journal (W) writes its
// blocks at once.
//
// Failures.  A write open under a journal in which a write or a sync
// failed (its entry's failed) is never committed: its close puts it back
// from its journal.  The commit of several files (btCloseFiles) writes
// their closing headers one after the other and ends their journals only
// once every one reads as closed, so that a failure at any step, the last
// closing header included, can still put back every file of it (those
// already closed marked open again from their journals).  A crash between
// two closing headers leaves the files before it closed (their journals,
// beside closed files, are set aside unreplayed) and the files after it in
// state M, as the order of the headers intends; so does a disk that takes
// no write at all from there on (neither the way back nor the way on).
//
// Invariants (per open-file entry e of a journaled write open):
//   - every held block of e is in the journal set;
//   - blocks e.markDone < n <= e.markTop are in the set; their marks are due;
//   - a held block whose before-image is due was never written in the open.
//
// Invariant checks.  Builds without NDEBUG (Debug, the sanitizer build)
// check after each record operation what it wrote (btCheckWritten below),
// and the index layer its pages; a broken invariant names the file and the
// operation on the standard error stream and aborts.  Release builds
// (NDEBUG) compile the checks out of the operations; the tests call the
// check functions themselves in every build.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dosfile.h"

// Whether the operations check their invariants (see the top of this file).
#ifdef NDEBUG
constexpr bool kCheckInvariants = false;
#else
constexpr bool kCheckInvariants = true;
#endif

// ---------------------------------------------------------------- statuses

constexpr int ST_OK = 0;
constexpr int ST_READONLY = 256;       // write on a file open for reading only
constexpr int ST_NOSLOT = 257;         // all 15 open-file entries in use
constexpr int ST_FEWFREE = 258;        // warning: written, 3 or fewer free blocks
constexpr int ST_BUSY = 264;           // another process holds the file open for writing
constexpr int ST_OSERR = 512;          // operating-system call failed, see errno
constexpr int ST_BADLETTER = 513;      // open letter other than R, W, V, X
constexpr int ST_NOTOPEN = 515;        // handle not in the open-file table
constexpr int ST_BADNUMBER = 516;      // record or block number 0 or beyond the file
constexpr int ST_NORECORD = 517;       // free block or continuation block
constexpr int ST_NOTINDEX = 518;       // index operation on a data file
constexpr int ST_ISINDEX = 519;        // data-file call on an index file
constexpr int ST_BADLENGTH = 531;      // negative length, block length outside 1..4096
constexpr int ST_DISKFULL = 532;
constexpr int ST_NOJOURNAL = 536;      // the journal cannot be created or opened
constexpr int ST_FREEHEAD = 768;       // the free-list head is not a free block
constexpr int ST_NOTCLOSED = 769;      // header state M: left open, must be repaired
constexpr int ST_ADDCHAIN = 775;       // ADDREC: a block of the chain lies outside the file
constexpr int ST_DELCHAIN = 776;       // DELREC: the same
constexpr int ST_GETCHAIN = 777;       // GETREC: the same
constexpr int ST_FREEOUTSIDE = 780;    // the free-list head lies outside the file
constexpr int ST_GETCROSS = 798;       // GETREC: the chain runs into another record
constexpr int ST_DELCROSS = 799;       // DELREC: the same
constexpr int ST_PUTCHAIN = 800;       // PUTREC: a block of the chain lies outside the file

// Results of btREST (a numbering of their own).
constexpr int RS_OK = 0;            // sound and closed
constexpr int RS_FILEOPEN = 2;      // a block file is open in this program
constexpr int RS_MENDED = 4;        // the free list was mended; closed
constexpr int RS_OPEN = 12;         // the file cannot be opened (or another process writes it)
constexpr int RS_HEADER = 14;       // its header cannot be read or written, or its counts are impossible
constexpr int RS_WRITEBACK = 16;    // a before-image cannot be written back
constexpr int RS_FREELIST = 18;     // restored header or free-list mending failed
constexpr int RS_CLOSE = 20;        // the file cannot be closed
constexpr int RS_NOJOURNAL = 22;    // the journal cannot be opened
constexpr int RS_JHEADER = 24;      // the journal's header image cannot be read or trusted
constexpr int RS_JRECORD = 26;      // a journal record cannot be read whole or is damaged
constexpr int RS_LISTFULL = 30;     // more restored blocks than the list can take
constexpr int RS_SHORT = 32;        // the file is not longer than its header
constexpr int RS_LENGTH = 34;       // the file's length does not match its block count

// ------------------------------------------------------------ byte layouts

constexpr int kHeaderSize = 128;      // bytes written; 126 are read back
constexpr int kHeaderRead = 126;
constexpr int kHeaderTail = 94;       // bytes 94-127: the file's own tail (auto-numbering set)
constexpr int kStateAt = 28;          // the state byte: 'Z' closed, 'M' open for writing
constexpr int kTailSize = 34;
constexpr int kPathSize = 64;
constexpr int kBlockHead = 10;
constexpr int kMaxBlockLen = 4096;
constexpr int kMinFree = 4;           // new data takes the free-list head only above this
constexpr int kOpenFiles = 15;
// A file never holds more blocks: the counts keep room below 2^31 for the
// arithmetic of appends, of the free-block top-up and of the index directory.
constexpr int32_t kMaxBlocks = 0x7FFF0000;
// Blocks a write open holds in memory before it flushes them (all files
// together).
constexpr int kHeldBlocks = 1024;
constexpr int16_t kJournalMark = 126;
constexpr int kJournalStart = 128;    // first journal record
constexpr int kJournalStep = 4096;    // the journal grows by zero-filled steps of this size

// The file header (bytes 0-127).
struct BlockFileHeader {
  int32_t blocks = 0;        // 0: number of blocks
  int32_t records = 0;       // 4: number of records
  int32_t firstDir = 0;      // 8: first index-directory record (index files)
  int32_t freeCount = 0;     // 12: number of free blocks
  int32_t freeHead = 0;      // 16: first free block, -1 none
  int16_t blockLen = 0;      // 20: block data length L
  int16_t indexCount = 0;    // 22: indexes defined (index files)
  int16_t zero24 = 0;        // 24
  int16_t zero26 = 0;        // 26
  char state = 0;            // 28: 'Z' closed, 'M' open for writing
  char type = 0;             // 29: 'D' data file, 'B' index file
  char path[kPathSize] = {}; // 30: full upper-case path, zero-filled
  uint8_t tail[kTailSize] = {};  // 94: the file's own bytes (auto-numbering set)
};
// The 128-byte file header, unpacked and packed.
void unpackHeader(const uint8_t* bytes128, BlockFileHeader& h);
void packHeader(const BlockFileHeader& h, uint8_t* bytes128);

// The head of a block (bytes 0-9 of block n at 128 + (n - 1) * (L + 10)).
struct BlockHead {
  int32_t nextFree = 0;  // 0 in a record's block; next free block, -1 the last
  int32_t next = 0;      // next block of the record, 0 in the last
  int16_t length = 0;    // >0 first block, <0 continuation, 0 free
};
// The 10-byte block head, unpacked and packed, and the file offset of
// block number block (counted from 1).
BlockHead unpackBlockHead(const uint8_t* bytes10);
void packBlockHead(const BlockHead& h, uint8_t* bytes10);
int64_t blockOffset(int32_t block, int32_t blockLen);

// Header bytes 126-127, which no open reads back: the state M that a write
// open under a new journal (V) writes carries this mark there; every other
// header written leaves them 0.  Such an open writes no block before its
// journal is on the disk, so a file in state M with the mark and without a
// journal was changed in nothing but its state (the system wrote the state
// M back before the journal's first sync).  An open without a journal (W)
// writes no mark: its file without a journal cannot be repaired; nor does
// an open that reuses a journal (X), which syncs it before the state M.
constexpr int kJournaledAt = 126;
constexpr int16_t kJournaledOpen = 0x4A7E;
void markJournaledOpen(uint8_t* header128);
// Whether the 2 bytes read at offset 126 of a header are the mark.
bool journaledOpen(const uint8_t* bytes2);

// Journal: the 126 header bytes of the file at the write open and the mark
// 126, then records (length, block, image, length) ending at a zero length.
void packJournalHeader(const uint8_t* header126, uint8_t* out128);
// The mark of a journal header (126 when the image is complete).
int16_t journalMark(const uint8_t* bytes128);
// Length field of the record for an image of imageLen bytes (0 new block,
// 4 free block, L + 10 block in use): image rounded up to even, plus 6.
int16_t journalRecordLength(int32_t imageLen);
// Packs a whole record into out; returns its size on the disk (length + 2).
// image may be out + 6, where the image already stands.
int32_t packJournalRecord(int32_t block, const uint8_t* image, int32_t imageLen, uint8_t* out);
// The 6-byte start of a record: length and block.
void unpackJournalRecordStart(const uint8_t* bytes6, int16_t& length, int32_t& block);
// The trailing length of a record whose remaining length - 4 bytes (image,
// padding and trailing length) are in rest.
int16_t journalRecordTrailer(const uint8_t* rest, int16_t length);

// --------------------------------------------------------------- the tables

// One entry of the open-file table; handle 0 marks a free entry.
struct OpenFileEntry {
  int32_t blocks;        // live block count
  int32_t records;       // live record count
  int32_t firstDir;      // first index-directory record
  int32_t freeCount;     // live free count
  int32_t freeHead;      // live free-list head, -1 none
  int16_t blockLen;      // L
  int16_t indexCount;    // indexes defined (index files)
  int16_t openCount;     // opens not yet closed
  int16_t handle;        // the operating-system handle; 0 = free entry
  char access;           // 0 read only, 2 read and write
  char type;             // 'D' or 'B'
  char journalMode;      // 0 none, 1 opened with V, 2 opened with X
  char path[kPathSize + 1];  // full upper-case path
  char dotPos;           // position of the '.' in the path
  char ext[3];           // extension, blank-padded
  char journalExt[3];    // extension of the journal file
  int16_t journalHandle; // 0 when none
  // Kept alongside:
  int64_t journalPos;    // where the next journal record goes
  int64_t journalEnd;    // the journal's length (zero-filled up to here)
  uint8_t tail[kTailSize];  // this file's own header bytes 94-127
  uint8_t head[kHeaderTail];  // header bytes 0-93 as the open read them
                              // (the last close writes them back, with the
                              // live counts and the state, without reading
                              // them again: a write open's own writes change
                              // nothing else of them)
  int32_t markTop;       // journaled opens: blocks up to here existed at the
                         // open or have their new-block mark due or written
  int32_t markDone;      // new-block marks written up to here
  int32_t held;          // blocks of this file held in memory
  bool syncDue;          // a write open under a new journal (V): its
                         // journal's header image and the state M are
                         // written but not yet synced; both are, before
                         // the first block is written or the header closed
  int32_t failed;        // a journaled write open: the errno of the first
                         // of its writes or syncs that failed, 0 while none.
                         // Such an open never commits (see CLOSEF)
  // The writes of a write open since the file's data last reached the
  // disk (its open, or its last sync), for that sync (btSyncPart):
  int64_t syncedEnd;     // the file's length then
  int64_t writtenEnd;    // the end of the furthest write since (at least
                         // syncedEnd)
  int16_t rewrites;      // the ranges of rewritten[] in use; -1 once the
                         // file grew or was cut, or was written in more
                         // places than are kept
  int64_t rewritten[2 * 16];  // offset, length: the bytes rewritten in place
  // (The file the handle is open on, whether the handle can write and
  // whether the open took the handle its file's last close kept are the
  // platform's record of the handle: plat::handle_identity,
  // plat::handle_writable, plat::handle_retaken.)
};

extern OpenFileEntry metrpo[kOpenFiles];
// The header image shared by all files: it holds the header of the file last
// created, opened, re-read or closed.  Right after OPENF it holds that file's
// header, so a caller can take bytes 94-125 out of it.
extern uint8_t metrda[kHeaderSize];
// The block buffer: every block is read and written through it.
extern uint8_t bufor[kBlockHead + kMaxBlockLen];
// The full path last built by CONNAZ (64 characters and a terminator) and its
// journal extension.
extern char nazw[kPathSize + 1];
extern char nazv[3];
// The index-file flag: set by the index layer just before MAKEF, OPENF or
// CLOSEF of an index file; each of the three clears it.
extern int wskext;

// The blocks journaled in the current write opens of this program, all
// files together: count is how many distinct blocks they are.  A block
// counts from its first write in a write open (its record may still wait
// for the flush) until the file's last close.  The list is a table in
// memory (room for kBulkJournal blocks taken at the first write open, more
// as needed), not a file.  Long bulk writers close and reopen their files
// when the count passes their threshold.
struct JournalList {
  int32_t count;
};
// The bulk writers' threshold for the import (and a run of saves): one
// write open, so one commit with its syncs, for about this many journaled
// blocks.  A crash undoes the group under way and keeps every earlier one;
// its journal holds about this many records, which the repair replays
// whatever their number.
constexpr int32_t kBulkJournal = 8192;
extern JournalList btKRON;
// Whether block n of entry idx is journaled in the current write open.
bool btJournaled(int idx, int32_t n);

// Diagnostic fields: after 798 from GETREC, INFblaL[0] is the block,
// INFblaL[1] its position in the chain and INFbla[0] its length.
extern int16_t INFbla[2];
extern int32_t INFblaL[2];

// Hooks for the index layer, which sets them when it is linked in:
// a block freed by WEZPUS must leave the page cache; CLOSEG closes index
// files through CLOSEX.  While unset, CLOSEG closes an index file with CLOSEF.
extern void (*btPageFreed)(int16_t handle, int32_t block);
extern int (*btCloseIndex)(int32_t handle);

// -------------------------------------------------------------- operations

// Creates a new block file of four free blocks of blockLen bytes (type D;
// type B when the index layer's MAKEX makes it): a status.
int MAKEF(const char* path, int32_t blockLen);
// Opens a block file, letter R to read, W to write, V or X to write under
// a new or kept journal: its handle and block length, a status.
int OPENF(const char* path, char letter, int32_t* handle, int32_t* blockLen);
// The steps of OPENF.  The path built by CONNAZ already open in this
// program: the same entry, one more open (256 writing a read open, 519 an
// index without wskext); -1 when it is not open.
int OPENF1(bool write, int32_t* handle, int32_t* blockLen);
// Opens the file of entry idx (its path set) and reads its header into h:
// 769 left open, 519 an index without wskext, 531/768/780 counts no sound
// file has; on a failure the file is closed again and *fd is -1.
int OPENF2(int idx, bool write, int* fd, BlockFileHeader& h);
// A write open: the header to the journal, the state M on the disk, the
// free list topped up to 15 when 3 or fewer are free (*keepJournal: the
// state M may be on the disk, so a failure keeps a V journal).  A block the
// disk refused stops the topping up: the open goes on while more than 3
// are free, the refused write noted for the run all the same (a caller
// that must say it compares plat::write_failures before and after).
int OPENF4(int idx, int fd, BlockFileHeader& h, bool* keepJournal);
// Fills entry idx from the header just read (handle, access, counts).
void OPENF5(int idx, int fd, bool write, const BlockFileHeader& h);
// Closes a block file (a write open flushed, synced and marked closed,
// then its journal ended): a status.  A write open under a journal commits
// whole or not at all: when one of its writes failed before (its entry's
// failed), or a step of the close fails, the close puts the file back from
// its journal as it was at the open and lets it go: 512 with the errno of
// the failure (769, errno the same, when the replay could not be made: the
// file is left in state M with its journal, for the repair).  A write open
// without a journal whose close fails stays open, and its next close tries
// again.  A closing header the disk refused that cannot be put back (no
// journal to mark the file open again from) is written a second time: when
// that one lands the close stands, 0 with errno the refusal's, which is a
// failed write of the run all the same (noted; the caller says it).
int CLOSEF(int32_t handle);
// Closes the files of several handles at once (each as CLOSEF would, type
// B included: the index layer has written an index file's pages and
// directory first).  The last closes of write opens among them are one
// commit whose syncs the files share, and they reach the disk in the order
// given: a file reads as closed only once every file before it does (a
// document file is given before the index file that holds its keys).  The
// commit is all or nothing: when a write of any of its journaled files
// failed before, or any step fails (the closing header of the last file
// included), every journaled file of it is put back and let go as CLOSEF
// puts back one, so that no file of the group keeps its changes while
// another loses them.  0, or the status of the first failure (515 when a
// handle is not open; 512 with errno when the commit failed, 769 when a
// file of it could not be put back; a file written without a journal
// stays open, for its next close).  A failure of the system's close of a
// file after the commit loses nothing (the files are synced): it is noted
// for the run, and the commit answers 0.  A commit that stands past a
// closing header the disk refused once (CLOSEF) answers 0 with errno the
// refusal's, noted for the run.  A handle
// given twice is not open the second time: 515 before any file is closed.
int btCloseFiles(const int32_t* handles, int count);
// Marks the write open of entry idx as failed (a write of it did not reach
// the file): it will not commit.  st, for the caller to return.
int btWriteFailed(int idx, int st);
// Lets go of the write open of a file without committing it: what it holds
// in memory is dropped, the handle closed and the file put back from its
// journal as it was at the write open (btRESTone).  ST_OK put back;
// ST_NOTCLOSED when the replay could not be made (left in state M with its
// journal, for the repair); ST_NOTOPEN for a handle that is not a write
// open under a journal (nothing done).  errno kept.
int btUndoOpen(int32_t handle);
// Set by the index layer: lets go of what it keeps of an index file whose
// write open is undone (its cached pages, changed or not, its descriptors).
extern void (*btIndexLetGo)(int16_t handle, int idx);
// A file outside the block library (a program's run file) whose writes must
// be on the disk before the files of the next commit read as closed: its
// sync is issued together with the journals' sync of the next last close of
// a write open (CLOSEF, btCloseFiles) instead of one of its own, and it is
// forgotten by that close whether it succeeds or not.  -1 forgets a handle
// given before.
void btSyncWithCommit(int handle);
// The open-file entries of count handles into idx (room for kOpenFiles):
// 0, or 515 when a handle is not open or given twice (nothing is done).
int btEntriesOf(const int32_t* handles, int count, int* idx);
int CLOSEG();
int ADDREC(int32_t handle, int32_t* recno, const void* data, int32_t length, int append);
int GETREC(int32_t handle, int32_t recno, void* buffer, int32_t* length);
int PUTREC(int32_t handle, int32_t recno, const void* data, int32_t length);
int DELREC(int32_t handle, int32_t recno);
// A new one-block record whose content the caller writes later (WEZBLO of
// the block with the head of a record of length 0): the block is chosen as
// ADDREC chooses it and the record count grows, but nothing is written yet.
// The index layer gives split pages their numbers so and writes them when
// they leave its cache.  A reserved block that the last close finds
// unwritten goes back to the free list.  0 or 258; 515, 256, 768, 780, 512.
int btReserveRecord(int32_t handle, int32_t* recno);
int INFORD(int32_t handle, char* path64, char* type, int32_t* blockLen, int32_t* records,
           int32_t* freeCount, int32_t* indexCount);
int INFORMr(int32_t handle, int32_t* blocks);
int SZUFD(int32_t handle);
int CONNAZ(const char* name);

// The caller has put this file's header bytes 94-127 into metrda (the
// document layer puts its auto-numbering set back there before the last
// close): they become the file's own and are written at its last close.
// Without this call the last close writes the bytes the file had at its
// open, whatever another file left in the shared image.  0 or 515.
int USTmetrda(int32_t handle);

// Crash repair: replays the journal of a file left open for writing, tests
// its length and mends its free list.  The replay puts back the header and
// the blocks of the open and cuts the file back to its length at the open
// (the blocks the open added go): it needs no new space, so it also undoes
// a write open that a full disk stopped.  list: list size bytes of i32
// entries noting the restored blocks and the free blocks walked (0: an
// inner list).
int btREST(const char* path, int32_t listSize, int32_t* list);
// The same for one file while other files stay open in this program (the
// repair works in a free open-file entry); the file itself must not be open
// here (RS_FILEOPEN).
int btRESTone(const char* path);
// A look at a stop asked from outside (a stop signal), made by the engine's
// long walks every so many blocks or pages: the repair's replay and its
// walk of the free list, the tree check (INFORi2) and its walk in key
// order.  nullptr none; a program that ends for a stop anywhere in such a
// walk (a read, or a repair its next run takes up) sets it.
extern void (*btStopPoll)();

// The operating system's error number when the last btREST ended because a
// call on the file or its journal failed (a full disk, a read error), 0
// when it ended on what the file or the journal holds or succeeded.  A
// repair that failed on the system is to be run again once the cause is
// gone; the file keeps its state and its journal meanwhile.
extern int btRESTerr;
// The journal of a file left open, checked against the file before a
// replay, without writing anything (the check btREST makes before it
// writes a byte): its header image must be the file's header but for the
// state, its records must name blocks the file had at the open (or the
// blocks added past it, in order), and each image must be a block the
// file could have held.  each, when set, receives every block of the file
// the replay would overwrite (added blocks aside; the oldest record of
// each) with the L + 10 bytes the replay writes there; false from it stops
// the check.  RS_OK when it fits (also a journal that holds no record),
// else RS_NOJOURNAL (none beside the file), RS_JHEADER (its header image is
// not this file's), RS_JRECORD (a record that does not fit), RS_OPEN,
// RS_HEADER, RS_FILEOPEN (stopped by each); btRESTerr as after btREST.
using JournalBlockFn = std::function<bool(int32_t block, const uint8_t* image)>;
int btJournalFits(const char* path, const JournalBlockFn& each);
// Sets the journal of the file at path aside: renamed to its name with
// ".GOZ" added (".GOZ1", ".GOZ2" ... when that is taken), so that it is
// neither replayed nor in the way of a write open, and nothing of it is
// lost.  0 with the new name in kept, or -1 with errno.
int btJournalAside(const char* path, std::string* kept);
// A journal beside a closed file (state Z) holds nothing to replay: a
// writer stopped between creating it and marking the file open left it.
// When no other process writes the file (its writer's lock is taken for
// the look), the journal is set aside (btJournalAside).  0 set aside (kept
// names it), 1 nothing to do (no journal, the file not closed, or its lock
// held or unknown), -1 with errno when it could not be set aside.
int btStaleJournalAside(const char* path, std::string* kept);
// A journal kept between write opens (letter X) beside a closed file, at
// the clean end of its program's work on the file: removed, when no other
// process writes the file (as btStaleJournalAside looks), so that no idle
// journal stays beside the file for the repair to puzzle over; the next X
// open makes it anew.  A journal another program holds (a shared lock on
// it: it keeps it between its own opens) stays.  0 removed, 1 nothing to
// do, -1 with errno.
int btIdleJournalRemove(const char* path);

// Prints the line for a status on the standard error stream, text in place
// of %s; 512 prints text and the system's message for errno.  Always 0.
int BERROR(const char* text, int code);
// The printf format of a status's text ("%s: ..."), nullptr when it has none.
const char* BERRORtxt(int code);

// ------------------------------------------------- inside the block layer
// Used by the record operations, the journal, the repair and the index layer.

// Reads (DAJBLO) or writes (WEZBLO) block n of entry idx through bufor.  A
// write of block blocks + 1 extends the file.  In a journaled write open a
// write is noted in the journal set and held; reads see held blocks.  A
// write open without a journal that keeps reading its file (64 reads of
// blocks not yet seen so) reads it through a view of the whole file from
// then on, sized again when later reads fall past it: no other program
// writes the file while the open holds it, the view shows this program's
// writes as a read would, and a cut of the file lets it go.
int WZblo(int idx, int32_t n, bool write);
inline int DAJBLO(int idx, int32_t n) { return WZblo(idx, n, false); }
// Blocks first .. first + count - 1 of an entry open for reading only, as
// the file holds them, into out (count times the block length and the
// block head) with one read: count, or 0 when they cannot be read so (an
// entry open for writing, blocks outside the file, a failed read).
int32_t btReadRun(int idx, int32_t first, int32_t count, uint8_t* out);
// Block n (its head, then its data) of an index entry open for reading only,
// seen in a shared read-only mapping of the file: the system's cache of the
// file itself, as current as a read would be, with no call per block.
// nullptr when it cannot be had so (another kind of entry, n outside
// 1..blocks, a file too large to map or a failed mapping, reads governed by
// a fault injector): the caller then reads the block with DAJBLO.  The
// mapping is made at the first look, made again larger when the file has
// grown, and released when the entry closes (btAheadDrop).
const uint8_t* btMappedBlock(int idx, int32_t n);
// The mapping of btMappedBlock made for every block of the file and set
// up whole at once (plat::map_view_whole), for a reader about to look at
// most of the file: false when it cannot be had.
bool btMappedWhole(int idx);
inline int WEZBLO(int idx, int32_t n) { return WZblo(idx, n, true); }
// Block n of a journaled write open as its file holds it, when the open
// has read it and not written it since: copied to out (the block head and
// its data), true; false when it is to be read from the file.
bool btReadKept(int idx, int32_t n, uint8_t* out);
// After a failed WEZBLO: true when nothing of the block reached the file.
bool WZbloUntouched();
// Lets go of the blocks entry idx has read ahead (when the entry is freed
// or taken for another file).
void btAheadDrop(int idx);
// Chooses a block for new data: the free-list head while more than 4 are
// free and no append is asked, else blocks + 1.
int DAJPUS(int idx, int append, int32_t* block);
// Takes the free-list head of entry idx for new data: 780 when it lies
// outside the file, 768 when it is not a free block (or links to itself).
int DAJPUS1(int idx, int32_t* block);
// Puts block n at the head of the free list, its data zeroed.
int WEZPUS(int idx, int32_t n);

// Room in the held set for count blocks more than it has free, for a
// writer about to write that many blocks as one batch (the page cache
// writing back all its changed pages): the batch then reaches the journal
// with one sync, where the kHeldBlocks slots alone would flush (and sync)
// every kHeldBlocks blocks.  The room goes again at the first flush that
// leaves nothing held; the writer flushes (btFlushAllHeld) at the end of
// its batch.  Before-images and their order are those of any flush.  true
// when room was added; false when the free slots suffice or entry idx is
// not a journaled write open (its writes are not held).
bool btHeldRoom(int idx, int32_t count);
// The held blocks: writes every held block of entry idx (its journal
// records first, synced) or of every entry; forgets them without writing.
int btFlushHeld(int idx);
int btFlushAllHeld();
void btHeldDrop(int idx);
// The steps of a flush, so that the flushes of several files share their
// syncs (btCloseFiles): btHeldJournal writes the journal records that the
// held blocks of entry idx need (*due: it wrote some, their sync is due);
// btJournalSync syncs, together, the journals of the entries whose records
// are due (and of those whose state M waits for its sync) and then those
// states M; btHeldWrite writes the held blocks, which it may only do after
// that sync.
int btHeldJournal(int idx, bool* due);
// also: a handle synced with them (btSyncWithCommit), -1 none.
int btJournalSync(const int* idx, const bool* due, int count, int also = -1);
int btHeldWrite(int idx);
// The writes of entry idx that its next sync makes lasting: btNoteWrite
// notes a write of length bytes at offset to its file (as it is made),
// btNoteCut a cut of the file to length bytes; btSyncPart gives the
// handle with what was rewritten in place since the last sync (a file
// that grew, or was cut, is synced whole), and btNoteSynced notes that
// sync made.
void btNoteWrite(int idx, int64_t offset, int64_t length);
void btNoteCut(int idx, int64_t length);
plat::SyncPart btSyncPart(int idx);
void btNoteSynced(int idx);
// Reserved blocks of entry idx still unwritten go back to the free list.
int btFreeReserved(int idx);
// Forgets the reservations of entry idx without writing.
void btReservedDrop(int idx);
// Notes that block n of entry idx was written (it is no longer reserved).
void btReservedWritten(int idx, int32_t n);

// Journal steps: start (create for V, reuse and clear for X), header image
// (synced when sync is true), noting block n for the journal, writing the
// records of a flush, end.
int WZkro0(int idx);
// The start of a new journal (V): created exclusively, so that a journal
// already there makes the start fail; its handle, or -1 with errno.
int WZkro0b(const char* name);
// The same, *made receiving the name the journal was made under, by which
// its commit removes it (plat::remove_made).
int WZkro0b(const char* name, std::string* made);
// The start of a kept journal (X): opened or created, its whole length
// overwritten with zeros (*zeroed: the bytes zeroed, a multiple of 4096);
// its handle, or -1 with errno.
int WZkro0a(const char* name, int64_t* zeroed);
int WZkro1(int idx, bool sync);
// Notes block n, about to be written, in the journal set: true when its
// before-image is due at the next flush (its first write in the open, and
// it existed at the open); a block past the marks gets its mark due, and
// so does every block between.
bool WZkro2(int idx, int32_t n);
// Room in the journal of entry e: when no more than 4096 zero bytes lie
// beyond its position it is made longer by steps of 5 * 4096: 0, or -1.
int WZkro2a(OpenFileEntry& e);
// Stages the record of block n's before-image, read from the file as it
// stands (only the free link of a free block): 0, or -1 with errno.
int WZkro2b(int idx, int32_t n);
// Writes the due new-block marks and the before-images of blocks (sorted,
// each read from the file as it stands): 0, or -1 with errno.  The caller
// syncs the journal and then calls WZkroSynced: only then do the marks
// count as written (a failed sync writes them again at the next flush).
int WZkroWrite(int idx, const int32_t* blocks, int32_t count);
void WZkroSynced(int idx);
void WZkroEnd(int idx, bool removeFile);
// The journal of entry idx at the commit of its close: one made for the
// open is removed, its handle closed in the background; a kept one stays.
void WZkroDone(int idx);
// A write open without a journal (W) disarms and removes a journal left
// beside the file, which would otherwise be replayed over it after a crash.
int WZkroDrop(int idx);
// Removes the blocks of entry idx from the journal set.
void btKRONdrop(int idx);

// Operating-system names: the data file (blank padding dropped) and its
// journal, from a path built by CONNAZ.
void btOsName(const char* path, int dotPos, char* out);
void btJournalName(const char* path, int dotPos, const char* journalExt, char* out);
// Fills the path, dot position, extension and journal extension of an entry
// from nazw / nazv.
void btSetEntryPath(OpenFileEntry& e);
// True when CONNAZ had to cut the last path (longer than 64 characters).
bool btPathTooLong();
// The whole-file lock of a live writer: take it (exclusive, without waiting)
// or test whether another process holds it.  btTakeWriteLock: 0 taken, 1 held
// by another process, -1 no lock support.
int btTakeWriteLock(int fd);
bool btWriterLive(int fd);
// One step of a wait for another program's write open (a read open that
// met it, a reader's operation, a lock another program holds for a
// moment): a pause of about 1 ms; every 20th step (about every 20 ms)
// btReaderWaits is called with the number of the call (0, 1, ...).  False
// when that gives the wait up, or after kWriterWaitSteps steps: the caller
// answers 264.
constexpr int32_t kWriterWaitSteps = 200000;
bool btWriterWait(int32_t step);
// The program's part in that wait (showing it, letting the operator stop
// it): false gives the wait up.  nullptr (the default): the wait is silent.
extern bool (*btReaderWaits)(int32_t call);
// Said when a journal could not be removed after its commit (name, the
// errno): the data is whole and the journal is never replayed, but the run
// that leaves it beside the file does not end with 0.  Not a failed write
// of the commit (the write latch's counts stay).  nullptr: nothing said.
extern void (*btJournalLeft)(const char* name, int err);
// Lets go of the write lock of fd, before its handle is closed.  The lock
// belongs to the open file, and the close of the handle does not always end
// that at once: a sync handed to the system (datasync_together) keeps the
// file a moment longer, and with it the lock, so that the next write open
// of the file, in this process or another, would find it held.
int btLetGoWriteLock(int fd);
// The files this process opened for writing in the run that its end
// leaves in the state M: not open here, with no writer holding them (a
// close or an undo the disk refused to the end), or still open here for
// writing (a close the disk refused, which nothing will try again), so
// that every other open refuses them until the repair.  Asked at the
// run's end, once its closes are made.  Their system paths, in the order
// of their first write open.
std::vector<std::string> btLeftForRepair();
// Tells why a file whose header was just read in state M is in that state,
// for an open that holds no write lock of its own.  The header and the lock
// are two looks, not one: a writer may close between them, and a new one
// may open after the lock was asked.  So the verdict "left by a program that
// stopped" needs the state M seen again after the lock was found free, twice
// over (each time a writer would have to open and close whole between two
// look-ups).  reread(state) reads the header again and gives its state (0
// or a status).  Result: 264 a live writer, 769 left open by a program that
// stopped, 0 the header now shows another state (the caller uses that new
// header), or the status of a failed re-read.
template <class Reread>
int btWhyStateM(int fd, Reread reread) {
  for (int look = 0;; ++look) {
    if (btWriterLive(fd)) return ST_BUSY;
    if (look == 2) return ST_NOTCLOSED;
    char state = 0;
    int rc = reread(state);
    if (rc != ST_OK) return rc;
    if (state != 'M') return ST_OK;
  }
}
// Tests a header read from a file of fileLength bytes before anything is
// taken from it: 0 when its counts are possible, else the status of the
// first that is not.  531: a block length outside 1..4096, a block count
// below 0, above kMaxBlocks or beyond what the file's length holds, or a
// record count outside 0..blocks; 768: a free count outside 0..blocks; 780:
// a free-list head that is neither -1 nor a block of the file.  The count
// tests come first, so a caller that mends the free list itself can take
// 768 and 780 as mendable.  A file longer than its block count passes here
// (a journal's header image, taken before blocks were appended); the opens
// test the length exactly (btCheckLength).
int btCheckHeader(const BlockFileHeader& h, int64_t fileLength);
// Tests a header against the length of its file: 0 when the file holds
// exactly its blocks (128 + blocks x (L + 10) bytes), else 531.  Every open
// asks it: a block length or a block count changed by damage puts the
// blocks elsewhere than they are, and a write there would overwrite
// records.  (No write leaves a closed file longer: a torn append is cut
// back, and a write open that stops leaves the state M.)
int btCheckLength(const BlockFileHeader& h, int64_t fileLength);
// Reads the first count bytes of the header of an open file into metrda,
// puts the entry's own tail after them and unpacks the image into h; 0, or
// 256 with errno (EIO for a short read).
int btReadHeader(const OpenFileEntry& e, int32_t count, BlockFileHeader& h);

// ------------------------------------------------------- invariant checks

// Reports a broken invariant (file, operation, what is wrong) on the
// standard error stream and aborts.  Used by the checks of every layer.
[[noreturn]] void btInvariantFailed(const char* file, const char* operation, const std::string& what);

// The blocks written by one record operation, in order, with the heads
// they were given (kept only while a check is under way).
struct WrittenBlock {
  int32_t block;
  BlockHead head;
};
// Starts noting the blocks entry idx writes; btWrittenBlocks gives them;
// btWrittenEnd stops.  Not nested: an operation inside another's notes
// adds to them.
bool btWrittenBegin(int idx);
const std::vector<WrittenBlock>& btWrittenBlocks();
void btWrittenEnd();
// Checks what a record operation on entry idx wrote, without reading the
// file: every block written has the head of a record's first block, of a
// continuation or of a free block, and lies in the file; a first block
// heads a chain of continuations written with it that ends in 0 and visits
// none twice, of length bytes in all (-1: any; 0 stands for one full
// block); the free blocks written are the head of the free list in the
// order freed; in a journaled open each is in the journal set.  "" when
// all holds, else what does not.
std::string btCheckWritten(int idx, const std::vector<WrittenBlock>& written, int32_t length);

// The whole-file check of a closed block file (path as for OPENF): its
// length matches its block count, every block is either in exactly one
// record chain or on the free list, the free list ends with -1 after
// exactly the header's free count, and the record count matches.  "" when
// sound, else what is wrong.  records receives the record numbers;
// allowOrphans accepts blocks that neither a record nor the free list
// reaches (a repair may leave them).
std::string btCheckFile(const char* path, std::vector<int32_t>* records = nullptr, bool allowOrphans = false);
