// Database access: the three files of a database (.baz documents, .ind
// indexes, .org description) opened into six numbered slots, creating a
// database, reopening around writes in the search-with-modification
// access (a new document and its keys closing as one commit), the loans
// file, lock files, reading the description into the global areas, and the
// session and change logs.
//
// The database layer.  storage/ holds two layers.  Below, the engine (its
// own library, qelengine; cmake/engine.cmake lists its files): block files
// with their journal and crash repair (blockfile.h: OPENF, ADDREC, WZBLO,
// WZKRO, BTREST, BERROR, blockformat) and the B-tree index files over them
// (btree.h: BTS1-BTS6, GETKEY, ADDKEY, DELKEY, BILANSUJ, btreeformat).  It
// includes nothing but itself and platform/ and calls nothing above it;
// where the block layer must reach the index layer it goes through the
// function pointers btPageFreed and btCloseIndex.  Above it, in the core
// library with console/, document/, retrieval/ and batch/, the database
// layer:
//
//   BAZAD.cpp      this header: slots and their handles id[slot][0..2],
//                  OTWbaz*/ZAMbaz* (OPENF, OPENX, CLOSEF, CLOSEX), MAKbaz
//                  (MAKEF, MAKEX), the reopen for writing around a save
//                  and SaveGroup (btCloseTogether: the document file closed
//                  before or after its index file as one commit), ZAMbazF
//                  after a fatal error, btREST when a file was left open;
//                  its parts BAZADsem.cpp lock files, BAZADopi.cpp reading
//                  the description (CZYTopi*), BAZADlog.cpp logs, and what
//                  they share, BAZADint.h
//   descformat.cpp description.h: the byte layouts of the .org records
//   NUXF.cpp       NUXF.h: writing the description records (ADDREC,
//                  PUTREC, DELREC on the .org)
//   NAZWY.cpp      NAZWY.h: database names and the paths of its files
//   DOKUM.cpp      DOKUM.h: documents: CZYTbaz* reads a record of the .baz
//                  (GETREC) into the record buffer, PISZbaz writes it back
//                  (PUTREC, or ADDREC for a new one, with the automatic
//                  numbering and the change-log line), USUZbaz deletes it
//   DOKentry.cpp   DOKentry1, alone so that a program may supply its own
//   KLUCZE.cpp     KLUCZE.h: a document's index keys, derived from its
//                  texts, added and deleted (ADDKEY, DELKEY on the .ind),
//                  the hierarchy index, key look-ups (GETKEY)
//   BLADY.cpp      BLADY.h: numbered messages, error routing, the fatal
//                  stop (ZAMbazF); BLAN2.cpp the text of one message, alone
//                  so that QELD may define its own
//   PULAPKA.cpp    diagnostic aids; VER.cpp the version banner
//
// Who calls whom.  The programs and the retrieval, document and batch
// layers open a database through OTWbaz* and read and save documents
// through DOKUM and KLUCZE (a program saving a document opens a SaveGroup
// around PISZbaz and the key updates of KLbaz).  DOKUM, KLUCZE, NUXF and
// BAZAD call the engine with the handles of id[][]; so do, for the index
// work of their own, the index filling (retrieval/NUXF.cpp), the sort
// through a B-tree work file (retrieval/SOR.cpp) and key counts (INFORB).
// The engine's status codes (blockfile.h, btree.h) come back through them
// and are shown by BLADY's messages.
//
// Status codes of the block and index layers are those of blockfile.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "storage/description.h"
#include "storage/maskflags.h"

constexpr int kSlots = 6;
constexpr int kNazBazMax = 45;  // characters of a database path without extension

// ------------------------------------------------------------ file set

// Handles per slot: [slot][0] .baz, [1] .ind, [2] .org; 0 = not open.
extern int32_t id[kSlots][3];
// Path of the current database without extension, and its length.
extern char NAZbaz[64];
extern int NAZbazDL;
// Access of the current database: 'r' read, 'w' write, 'c' search with
// modification (read opens, reopened for writing around each write).
extern char wskop1;
// Letter with which slot 0's .baz and .ind are open now: 'r' or 'w'.
extern char wskop2;
// Option bits of the access; 0x40 switches lock files on.
extern int wskop3;
// Journal of the current database: 0 none, 1 letter V, 2 letter X.
extern int wskop4;
// Block data length of a new .baz (after an open: of the last data file
// opened) and of a new .ind.
extern int32_t DLrec;
extern int32_t DLrecB;
// Loans file, database lock, document lock, session log: -1 while closed.
extern int FDjox;
extern int FDsem;
extern int FDnrd;
extern int FDwl;
// The auto-numbering set of slot 0's .baz (its header bytes 94-125).
extern uint8_t symboL[16];
extern int32_t symboN[4];
// The loans lookup buffer: key, then the entry's data.
extern uint8_t OPIindWL[200];

// ----------------------------------------------------- description areas

extern OrgRecord OPIorg;
extern StructureTable OPIstr;
extern MaskRecord OPInaz;   // the current mask
extern MaskRecord OPInaz1;  // mask 0 of slot 0, for name look-ups
extern char MASnaz[kMasks][kMaskNameSize];
extern int limas;           // masks offered
extern int nrmas;           // the current mask's number
extern uint16_t wsknaz;     // its display flags
extern int kmin, kmax;      // smallest and largest order number of its fields
extern uint8_t MISTA[kMasks];  // nonzero: mask barred by the list entry
extern int32_t MISTA1;      // slot 0's record of mask 0 as stored
// Slot 0's mask records that the reader left out of OPIorg (a mask barred
// by the list entry, or one whose element count differs from the
// structure's: fields or subfields were added or removed since it was
// written), by mask number, 0 for the others.  Set by CZYTopio and
// CZYTopiz, cleared by ZAMbaz(0); ZAPopio's rewrite puts them back into the
// OrgRecord where OPIorg has no record for the mask, so that writing a
// description read this way does not cut a mask's record off; ZAPopin
// clears the entry of the mask it writes or deletes.
extern int32_t MASodl[kMasks];
extern IndexTable OPIind;   // working index table: slot 0, then other slots
extern IndexTable OPIind1;  // the index table of the slot read last
extern OrderedIndexList OPIindI;
extern uint8_t OPIindI1[kMaxIndexes];  // per position: class from the list entry
extern int llind[8];        // per slot: indexes offered
extern uint8_t PYTmas[kQuestions];
extern DuplicateIndexRecord IOPIdup;
extern LoanStandards OPIstd;
extern int8_t wsklitB[kSlots];  // per slot: code page of its texts
extern int wsklog;          // change log on (besides the list entry's bit)
// ----------------------------------------------------------- operations

// Asks for the record length of a new database (short, medium, long, very
// long or typed in bytes) into DLrec; keep 1 offers Enter for no change.
int DEFdlr(int keep);
// Creates the three files of the database named in the name buffer (.org,
// .baz with DLrec, .ind with DLrecB): 0, or -1 after message 385.
int MAKbaz();
// The files a creation of a database may make, at the paths of the name
// buffer: its three files and their journals (the extension's last letter
// replaced by "~").  Those that did not exist when the guard was made are
// removed unless keep() was called: when the creation fails, and when the
// program exits in the middle of it (a key script running out, a fatal
// error), so that no half-made database is left behind and a second
// attempt does not find files of the first.  The removal closes the slot
// the new database was opened into first.  One guard at a time.
class MadeFiles {
 public:
  explicit MadeFiles(int slot);
  ~MadeFiles();
  MadeFiles(const MadeFiles&) = delete;
  MadeFiles& operator=(const MadeFiles&) = delete;
  void keep() { kept_ = true; }

 private:
  static constexpr int kFiles = 6;
  void removeMade();
  static void atExit();

  int slot_;
  char paths_[kFiles][100] = {};
  bool existed_[kFiles] = {};
  bool kept_ = false;
  static MadeFiles* active_;
};
// Opens the files of the name buffer's database into the slot, each with
// its letter (0 leaves that file alone): 0, -1 after the failure's message.
int OTWbaz0(int slot, char orgLetter, char bazLetter, char indLetter);
// A write open (open: the engine's OPENF or OPENX call of the block file at
// path) made past a journal beside the file while it is closed: such a
// journal holds nothing to replay (a writer stopped between creating it and
// marking the file open, or between its commit and the journal's removal,
// left it), and every write open under a new journal would fail on it
// (536).  It is set aside as <journal>.GOZ with a line in the session log
// and the open made again; one that cannot be set aside leaves the open's
// failure.  open's result.  Every write open of the database's files goes
// so, and so may any other block file's (the loans file's).
int OTWpoKronice(const char* path, const std::function<int()>& open);
// The journal beside the closed file path set aside as OTWpoKronice sets it
// aside (<journal>.GOZ, a line in the session log), for a write open that
// would take it over as its own (a journal kept between opens) when it
// knows that no live program keeps it.  0 set aside, 1 nothing to do, -1
// when it could not be set aside (errno).
int ODLkronike(const char* path);
// Opens the .org at path into the slot; letters A, B, C (V, W, R) keep
// OPIorg as it is.  0, or -1: the failure shown and the slot closed.
int OTWbazo(const char* path, int slot, char letter);
// Opens the .baz at path into the slot (slot 0 takes its auto-numbering
// set): 0, or -1, the failure shown and the slot closed.
int OTWbazb(const char* path, int slot, char letter);
// Opens the .ind at path into the slot: 0, or -1, the failure shown and
// the slot closed.
int OTWbazi(const char* path, int slot, char letter);
// The open letter upper-cased; for slot 0 a W becomes V or X when the
// database's journal is on (wskop4).
char TYPtoup(int slot, char letter);
// Reopen slot 0's .baz or .ind with a letter around a write (access c): 0,
// -1 when the open failed (the file is open for reading; a write open that
// failed for lack of disk space is reported, message 105), -2 (errno set)
// when closing the write open failed, so that its writes are not on the
// disk: a file written under a journal is then put back from it, as it was
// at the write open (one written without stays open for writing and its
// next close tries again).  That failure is said here (BLAwewy), once: the
// caller does not say it again, nor is a write open that fails after it
// said.
int OTWbazRb(char letter);
int OTWbazRi(char letter);
// While it lives, the reopens of slot 0's files (OTWbazRb, OTWbazRi,
// OTWbazRbi) commit no save of their own: their files, open for writing
// without a journal, hold nothing that is not on the disk already (a run
// that takes a journal for its length, a print that lends its files to the
// print script).  A write open that fails after such a commit is said as
// the failed open it is (the open's report), never as "Zapisano; dalszy
// zapis niemożliwy", and a commit made past a closing header the disk
// refused once is said plainly (BLAwewy).
class NoSaveReopen {
 public:
  NoSaveReopen();
  ~NoSaveReopen();
  NoSaveReopen(const NoSaveReopen&) = delete;
  NoSaveReopen& operator=(const NoSaveReopen&) = delete;

 private:
  bool was_;
};
// Both of slot 0's files reopened with a letter (the .baz, then the .ind;
// the results as for OTWbazRb, the first failure; a write open that fails
// for the .baz leaves the .ind alone).  Two files open for writing commit
// as one (all or nothing) before they are opened again.
int OTWbazRbi(char letter);
// Saves as one commit (access c): after OTWbazGroup(1) or (2) the write
// opens that the writes of documents and keys make of slot 0's .baz and .ind
// stay open; OTWbazGroup(0) closes them together and reopens both for
// reading.  With 1 (a document written with its keys) the document file
// reaches the disk closed before the index file, with 2 (a document deleted
// with its keys) after it: so after a crash keys never remain without their
// document.  Access w under a journal, whose files stay open for writing,
// commits at OTWbazGroup(0) as well (the files closed and opened for
// writing again), so that each save is a write open of its own.  In other
// accesses the calls do nothing.  OTWbazGroup(0): 0; -2 (errno set) when
// the close failed: the save is not on the disk and is undone (each file
// written under a journal put back from it, as after a failed OTWbazRb),
// unless the first file had committed and only the second's closing header
// failed: its close is then tried once more (0 when it succeeds, and the
// first failure is not the run's), and failing again it stays open for
// writing, its next close finishing the save.  The -2 is said here
// (BLAwewy), once; the caller does not say it again.  -3 (errno set) when
// the save failed on its way and was undone the same way without a
// commit, the failure reported already: a write failure (BLAwewy), or a
// write open that could not be made (reported here, once the save is
// undone; a reopen inside a group reports nothing itself).  A run's group
// (SaveRun) commits what it holds in spite of a failure on its way.
// 1 or 2 with kSaveOwnJournal added: in access w without a journal, whose
// files are written at once (a write that fails there cannot be put back,
// and leaves the file marked open for the repair), the save is taken under
// a journal of its own: the files are opened for writing under new
// journals for it, commit at OTWbazGroup(0) as above, and are opened for
// writing without one again.  In access c without a journal the write
// opens around the save's writes are made under new journals the same
// way.  When they cannot be opened so (no room for a journal; a close
// before them that got past a closing header the disk refused once) the
// save writes nothing and its end says why (-3).
constexpr int kSaveOwnJournal = 4;
int OTWbazGroup(int on);
// In access w under a journal, where slot 0's files stay open for writing
// between saves: commits what they hold as one save (OTWbazGroup(0) of a
// group just opened: the document file first) and opens them for writing
// again.  0 (also in other accesses, where nothing is held), or -2 (errno
// set): not on the disk, undone and said.
int OTWbazCommit();
// The same files' writes since their last commit put back from their
// journals (a run that a write failed in: nothing of it is left in part),
// and the files opened for writing again.  0 when nothing was held, -3
// when undone.
int OTWbazUndo();
// Whether a group of saves keeps slot 0's write opens open now (access c,
// between OTWbazGroup(1 or 2) and OTWbazGroup(0)): what is written
// meanwhile reaches the disk at the group's end, which reports a failure.
bool OTWbazInGroup();
// Whether the open group is a save under a journal of its own that could
// not be begun (OTWbazGroup with kSaveOwnJournal): slot 0's writes are
// refused until its end, which says why.
bool OTWbazRefused();
// How many times slot 0's document and index files, both written, have
// committed as one in this run: a caller that holds changes of theirs
// tells by it whether a commit was made since it looked (its changes on
// the disk), where it cannot ask the commit itself (a stop taken at a
// message of the write opens that follow it).
int32_t OTWbazCommits();
// The scope of a group of saves: end() ends it with the result of
// OTWbazGroup(0) (its failure said already); a scope left without end()
// ends it too.  A group that deletes documents is made with
// SaveGroup::kDeletion.  A save of one document by the cataloguer is made
// with kOwnJournal: put back whole when it fails, in every access.
class SaveGroup {
 public:
  enum Order { kWriting = 1, kDeletion = 2 };
  enum Whole { kAsOpened, kOwnJournal };
  explicit SaveGroup(Order order = kWriting, Whole whole = kAsOpened);
  ~SaveGroup();
  SaveGroup(const SaveGroup&) = delete;
  SaveGroup& operator=(const SaveGroup&) = delete;
  int end();

 private:
  bool open_ = true;
};
// The saves of a run that writes many documents (an import, a batch
// change), grouped: in access c (and, when asked, in access w under a
// journal, whose files stay open for writing) a group of up to perGroup
// documents, or fewer when the journal's list grows long, is one
// SaveGroup (kWriting), committed as one; in other accesses it does
// nothing.  begin() before a
// document's save opens a group when none is open; saved() after it ends
// the group when it is full; end() ends the open group (the scope's end
// does too).  A SaveGroup made inside the run (a deletion, with its own
// order) commits what the run's group holds first; the run opens a new
// group at its next document.  A failed commit is said as a write error
// (message of BLAwewy) by the commit: saved() and end() give 0, or -2
// (errno set): the documents of the group are not on the disk.
class SaveRun {
 public:
  explicit SaveRun(int perGroup = 100, bool writeAccess = false);
  ~SaveRun();
  SaveRun(const SaveRun&) = delete;
  SaveRun& operator=(const SaveRun&) = delete;
  void begin();
  int saved();
  int end();
  // Whether the run's group is open (documents saved since its last
  // commit wait for the next).
  bool holding() const;
  // Ends the open group as a single save would end: when a write failed
  // on its way (said there) it is undone rather than committed, so that no
  // document is left with part of its keys.  The result of OTWbazGroup(0):
  // -3 when undone.
  int undo();
  // Journaled blocks after which a group ends, as the import restarts
  // (kBulkJournal of the block library).
  static constexpr int kLongJournalBlocks = 8192;

 private:
  int perGroup_;
  bool writeAccess_;
  int saved_ = 0;
};
// Shows why an open failed (code: status + 1000 * the file, 1 .org, 2 .baz,
// 3 .ind) and closes the slot: -1.
int OTWblad(int slot, int code);
// The path the last open of a database's file of that kind was made from
// (1 the description, 2 the documents, 3 the indexes), as the name built it.
const char* OTWsciezka(int file);
// A description record that cannot be read (message n: the description,
// its structure or its index table damaged) said as a failed open (the
// one rule, BLAotwNie), the description file named above it.  -1.
int OTWopisBledny(int n);
// Closes the slot's three files (slot 0 its loans file as well) and clears
// its handles.  A file written without a journal whose close failed (it
// stays open for writing, nothing of it to put back) is closed once more,
// so that a disk that failed one write does not leave it for the repair;
// the failure is said either way (BLAwewy), as is one the closes got past
// (a closing header the disk refused once, written again).
int ZAMbaz(int slot);
// Closes the slot's .baz (slot 0's auto-numbering set written back first).
int ZAMbazT(int slot);
// Closes the slot's .org.
int ZAMbazO(int slot);
// Closes every slot.
int ZAMbazX();
// Closes every slot after a fatal error.  A file open for writing is not
// closed as clean: one written under a journal is put back to its state at
// the write open, one written without stays marked open for the repair.
int ZAMbazF();
// Closes every slot for a program stopped where it waits for a key: as
// ZAMbazX, except that a save under way (a SaveGroup not ended) is undone
// as by ZAMbazF.
int ZAMbazS();
int OTWbazw();
int GETjox(int32_t* reference, int which);
int DAJinf(int slot, int32_t* documents, int32_t* indexes);

// The run file of a structure change under way, "<database>.nux" beside
// the database whose paths the name buffer holds (see programs/nux/NUXrun.h),
// and whether it exists: the database is then half changed, and only the
// structure program may open it.
std::string NUXnazwa();
bool NUXtrwa();

// Lock files in TMP beside the database.  A lock the disk has no room for
// is a failed write, said as the full disk (BLAwewy: 0105) and counted,
// also when asked quietly (Sema(256), whether this workstation may write);
// one refused for rights or a read-only disk is said as that (1265 for the
// quiet probe).
int Sema(int op);
// The taking loop.  A lock held by another program is waited for while that
// program holds it, shown as the wait for a writer is (BAZczeka), for at
// most the wait's time on the console's clock (BAZczekaCzas); F10 gives it
// up (-1).  Once the time has passed, "Baza niedostępna; czy próbę
// powtórzyć [T/N]": T waits again.  Asked quietly (the probe), "baza
// chwilowo zajęta" is said where the wait ends, and 1265 kept for a lock
// that cannot be made at all.
int SemaO(int quiet);
// The wait for another program that holds the database for a moment (its
// write open of a file met by an open, its lock file met by the probe):
// the engine's wait (btWriterWait) with, from its first call on (about 20
// ms into the wait), "baza chwilowo zajęta, #P" on row 23; false when the
// operator pressed F10.
bool BAZczeka(int32_t call);
// The clock of a wait shown to the operator (BAZczeka, the desk's
// JOXczeka), one round of about 20 ms each call (first: the wait's first
// round): the time passes on the console's clock - virtual on the headless
// console, so that a wait there ends as any prompt does when its key file
// runs out - and the wait is bounded by it: false once kBAZczekaSekund
// have passed since the first round.
// In a run nobody watches (BLAbezNadzoru: no terminal, a key script) the
// bound is kBAZczekaBezNadzoru seconds, and no key is read meanwhile (the
// script's keys are for the work after it): another program's save holds
// the database for a moment, but a session that holds it for writing
// holds it for hours, and a night job then ends at its open, said busy,
// instead of sitting out the operator's wait.
constexpr int kBAZczekaSekund = 200;
constexpr int kBAZczekaBezNadzoru = 5;
bool BAZczekaCzas(bool first);
// While it lives, the engine's waits for a writer are shown by BAZczeka;
// row 23 is cleared after one that was shown.
class BAZczekaj {
 public:
  BAZczekaj();
  ~BAZczekaj();
  BAZczekaj(const BAZczekaj&) = delete;
  BAZczekaj& operator=(const BAZczekaj&) = delete;

 private:
  bool (*keep_)(int32_t);
};
// One attempt at the database lock (TMP\<name>.tmp of NAZbaz, a stale one
// taken over), nothing shown: 0 held (FDsem; Sema(1) releases it), -1 not.
// For programs that wait between attempts in their own way (the loans desk).
int SemaProba();
int SemaNr(int op);
// One attempt at the lock of document nrdok, nothing shown (for the batch
// programs that pass over a document another workstation holds): 0 held
// (or locks off; SemaNr(1) releases it), -1 held elsewhere, or not made
// for want of room (then a failed write noted, plat::write_failures).
int SemaNrProba();
int SemaNrB();
// The path of the lock folder in ROBtmp: NAZbaz's directory (up to its last
// "\\", "/" or ":"), "TMP" and a separator, then NAZbaz's name; the position
// of the name.
int SemaNaz();
// The lock of another database, named by its path without extension as
// NAZbaz names the current one (its lock is TMP\<name>.tmp beside it), as
// Sema(0) takes the current one's: the same wait while another program
// holds it, the same question once the wait has lasted its time, F10
// giving it up.  Taken by a writer of documents whose loans lie in the
// loans file of another database (a readers database's, beside its books
// database), so that the desk lending there, which takes that database's
// lock, cannot lend between the writer's look at the loans and its write.
// 0 taken (its handle in *handle, -1 with locks off), or -1.
int SemaInna(const std::string& stem, int32_t* handle);
// Removes a lock SemaInna took (nothing when *handle is -1); *handle -1.
void SemaInnaZwolnij(const std::string& stem, int32_t* handle);
// Removes every lock SemaInna took and nothing has let go (a run stopped
// while a guard held them).
void SemaInneZwolnij();
// Makes the lock folder of the database (SemaNaz's path) when it is
// missing: 1 made, 0 there already (or not made for a reason the lock's
// own attempt then says), -1 a disk that did not take it (a failed write
// of the run, said: BLAwewy).
int SemaKat();

// Hook, defined by each program: called when slot 0's structure and mask 0
// have been read, to find where the ISO 2709 leader lives in the structure.
// The result is not used.
int USTLDR();

// Reading the description of a slot into the global areas.
int CZYTopi(int slot, int mask);
int CZYTopi1(int slot, int mask);
int CZYTopio(int slot);
int CZYTopis(int slot);
int CZYTopiz(int slot);
int CZYTopit(int slot);
int CZYTopin(int slot, int mask);
int CZYTopii(int slot, IndexTable* table);
// The index table of another slot than 0 joined to the working one: table
// sorted by display order (the hierarchy entry first), each entry with a
// key appended to OPIind and the ordered list while OPIind has room, the
// slot's llind lowered to their number; how many were appended.
int CZYTij2(int slot, IndexTable* table);
int CZYTopir(int slot);
int CZYTopip(int slot);
int CZYTopim(int slot);
int CZYTopjM(int slot, int32_t* record, uint8_t* buffer);
int CZYTdup(int slot);
int CZYTstdw(int slot);
int REOstdw();
int ZERstdw(int row);
int ZERstdn();

// A scope inside which a log's failed write or close is noted for the run
// (plat::note_write_failure) but not said: a step whose own failure was
// said already writes its last lines so, and the user is told once.
class LOGcicho {
 public:
  LOGcicho();
  ~LOGcicho();
  LOGcicho(const LOGcicho&) = delete;
  LOGcicho& operator=(const LOGcicho&) = delete;
};
// Session log (.\qel.log) and change log (<database>.log).  A write or
// close of a log that fails is said once with BLAwewy (message 105 on a
// full disk), not again until a write of that log has gone through; the
// writers then return -1.
int OTWlog();
int ZAMlog();
// Closes the session-log handle FDwl (qel.log, or a program's own log that
// LOGwpi writes) without a closing line: 0, or -1 when the close failed
// (said unless a failed write of the log was said already).
int ZAMlogF();
// The errno of the first write or close of the session-log handle FDwl
// that failed in the run, 0 while none did: a program whose log is its
// protocol (GOZ) says at its end that the protocol was not written, and
// why.
int LOGblad();
int LOGwpi(int mode, const char* text, int ending);
int LOGnrd(int flags);
// Ends the session log's line when a writer left it open (a program's
// list of numbers written a number at a time): lines that break in, a
// failure's rows, then stand on lines of their own, and the open line's
// text is kept whole.  0, or -1 as LOGwpi.
int LOGnowaLinia();
// One line of the session log with its date, whatever the routing of the
// errors: the lines that say where a long run got to (a filling's or an
// import's resume point), which a closed terminal must not take along with
// the screen.  A log not open for the run is opened for the line and
// closed again.  0, or -1 when qel.log cannot be opened (message 370).
int LOGzaw(const char* text);
int LOGlog(int32_t number, int letter);
// Appends a text to the change log of the open database, whether the log is
// on or not (opened, written whole, closed): 0, also when the log cannot be
// opened (passed over); -1 after the failure's message.
int LOGdop(const std::string& text);
// A change-log line without letter and workstation, with the number (0
// written as "0"), followed by the text in lines of 70 characters and an
// empty line; written whether the change log is on or not.
void LOGlogLine(const char* text, int32_t number);
// The change-log line being built (43 bytes and a terminator).
extern char ROBlog[44];
