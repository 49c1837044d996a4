// The whole-database rewrite of a structure change: every document's
// element numbers renumbered, then the masks, the references and the
// description, as one run that survives a crash.
//
// A run holds the database lock file from start to end, whatever the list
// entry says about locks, so that no other program writes the documents
// meanwhile.  Its plan lies in the run file <database>.nux beside the
// database, written whole and synced before the first change and removed
// only after the new description is on the disk.  While it exists the
// database is half changed: NUX finishes the run before anything else (when
// the database is chosen), and QEL refuses the database (message 1395).
//
// Run file, little-endian:
//   0   "NUX" 0x1A
//   4   u8 operation: 1 deletion, 2 insertion
//   5   u8 phase: 0 the documents still being checked (a run stopped
//       then changed nothing and is given up), 1 the rewrite
//   6   i16 elements before, 8 i16 elements after
//   10  i16 entries of the work table (the old structure for a deletion,
//       the new one for an insertion)
//   12  u32 spare
//   16  the last stretch named: i32 first document, i32 document after the
//       last, i32 witness (the first document it changed, 0 none named),
//       u32 witness hash (FNV-1a of its record as written)
//   32  spare up to 64
//   64  i32 the first document (1), then spare up to 80
//   80  16 bytes per work-table entry: u8 mark, u8 kind (1 subfield),
//       u8 name length, 12 name bytes, u8 spare
//
// The documents are rewritten in stretches under the before-image journal,
// each closed as one commit when the journal's list grows long.  Before a
// stretch that changed documents is committed, the run file names it
// (offset 16, one synced write) with a witness.  So after a crash: a
// stretch named whose witness reads back as written was committed (go on
// after it); otherwise the journal took it back (do it again from its
// first document).  A stretch that changed nothing is never named: doing
// it again changes nothing.  The description is rewritten under one
// journal too and committed at one close; the structure's stored count
// tells whether it was.
#pragma once

#include <cstdint>
#include <string>

// What a run changes.
enum class RunOperation : uint8_t { kDeletion = 1, kInsertion = 2, kConversion = 3 };

// The database lock file held for a scope, taken whatever the list entry
// says about locks (rewrites of the documents, and the index changes of the
// index screens: emptying, modifying, filling, writing keys back).
class NUXlock {
 public:
  NUXlock() = default;
  NUXlock(const NUXlock&) = delete;
  NUXlock& operator=(const NUXlock&) = delete;
  // 0 held, -1 another program holds it (the lock reports it).
  int take();
  ~NUXlock();

 private:
  bool held_ = false;
};

// Whether a run is pending for the database whose paths the name buffer
// holds (its run file exists) is NUXtrwa, the run file's path NUXnazwa
// (storage/BAZAD.h).

// Starts and runs a rewrite over the open database in slot 0 (held by the
// structure menu; closed here, not reopened): the work table IOPInaz with
// its marks, the structure held in memory (the old one for a deletion, the
// new one for an insertion) and the old element count.  check, when given,
// runs on the documents (slot 0's .baz open for reading) once the run file
// keeps other programs away and before anything changes; non-zero refuses
// the change.  0 done (the new description is on the disk), -2 refused by
// the check (nothing changed, no run file), -1 failed: the run stays
// pending and nothing of the description is written.
int NUXrun(RunOperation op, int oldCount, int (*check)() = nullptr);
// Finishes a pending run of the database in the name buffer (no slot
// open).  0 done or none pending, -1 failed (the run stays pending; also
// a file in the run file's place longer than a run file can be, or no
// plain file: message 1490 or 1491 names it, and it is left as it is).
int NUXrunFinish();
// The progress of a walk over the documents: the document number at 2221
// and the running count at 2230, right-aligned in six columns, shown on the
// terminal at once (a walk that reads no key would leave it behind).
void NUXpostep(int32_t number, int32_t count);

// ---- a code-page conversion kept in the run file (operation 3)
//
// A conversion of the documents from one code page to another stops at F10
// or a failure with the database half converted: the run file keeps its
// codes and the point to go on from (the stretches named as above, and the
// first document at 64), and the name kinds already converted, so that it
// resumes only with the same codes and no text nor name is converted twice.
// Its table is empty; bytes 32-35 hold: u8 source code page, u8 target code
// page, u8 the name kinds converted (bits 2-128), u8 1 while documents are
// being converted; bytes 36-39 u32 the masks (bit per mask) whose field and
// subfield names were converted one mask at a time.  NUXrunFinish leaves such a run pending (only the
// conversion itself resumes it), and a structure change is refused while it
// is.
struct NUXconv {
  int source = 0;
  int target = 0;
  int kinds = 0;
  int documents = 0;
  uint32_t masks = 0;
  int32_t next = 1;  // the first document not yet converted
};
// The pending conversion of the database in the name buffer: 1 read into
// c, 0 no run pending, -1 the run pending is a structure change.
int NUXconvRead(NUXconv& c);
// Writes c as the run file (whole when none exists, else its codes and
// kinds), synced.  0 or -1.
int NUXconvWrite(const NUXconv& c);
// Removes the conversion's run file.
void NUXconvDone();
// Rewrites the documents from c.next on under the lock and the journal,
// stretch by stretch as a structure change does: change() works on the
// document read (OPIdok1, BUFOR1) and gives 1 when it changed it (it is
// written back), 0 when not; stop() is asked before each document.  0 the
// end of the documents reached, 1 stopped (c.next the first document not
// converted, kept in the run file), -1 failed (the run stays pending).
// A stop from outside (SIGTERM, SIGHUP) taken meanwhile puts the stretch
// under way back through its journal, as a kill would.  A resumed
// conversion first makes the index keys of the documents already
// converted again for the target code page: a repair run meanwhile (GOZ)
// derived them from the converted bytes read as the source code page.
int NUXrunConvert(NUXconv& c, int (*change)(), bool (*stop)());
