// Files by DOS or Linux path, with the habits the programs expect of the
// DOS run-time library.
//
// - Paths go through to_linux(): drive letters, backslashes, any case.
// - Handles are ordinary descriptors but never 0, 1 or 2: the programs use 0
//   for "not open", so the standard descriptors are kept occupied (by
//   /dev/null when the process was started without them).
// - Opens deny nothing to other processes; offsets are 64-bit.
// - fopen() follows the DOS default: text mode unless the mode has "b".  In
//   text mode "\n" is written as CR LF and CR LF is read back as "\n".
// - Region locks are open-file-description locks: closing another descriptor
//   of the same file does not drop them.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dospath.h"

namespace plat {

// Make sure descriptors 0, 1 and 2 are taken.  Called by every open; cheap.
void reserve_std_handles();

// open(2) by DOS path.  flags are the O_ flags of <fcntl.h>; O_EXCL with
// O_CREAT is the exclusive create.  The open never waits (a pipe with
// nobody at its other end: ENXIO for an output); the handle then works as
// one opened without O_NONBLOCK.  Returns a handle >= 3, or -1 with errno.
int open(const std::string& path, int flags, int mode = 0666);
// ---- Outside inputs
//
// An outside input is a file the program reads that someone else names or
// makes: the database-list file and its option files, the database files,
// qel.ini, key scripts, help files, document-number lists, exchange and
// parameter files, logs read back.  Each is opened through open_plain (or
// open_input, read_file_upto, InputReader of platform/input.h, which open
// through it) and read through read_input:
// - a name that is no plain file (a pipe, a device, a socket: ENXIO; a
//   folder: EISDIR) is refused at once, never waited for in the open nor
//   read without end: not_plain tells such a refusal, and the program says
//   it naming the file;
// - a file longer than its format's bound is refused (EFBIG) before a byte
//   of it is read, or read only to the bound (read_file_upto);
// - every read of it takes a stop asked meanwhile (take_stop, once the
//   program catches stop signals), so that SIGTERM and SIGHUP end the
//   program as F10 would whatever it reads, unless a save holds the stop.
//
// Opens path as a file that must be plain: flags are the O_ flags of
// <fcntl.h> (O_RDONLY, or O_RDWR for a database file opened for writing;
// O_CREAT makes a plain file).  The open never waits (a pipe nobody writes
// would hold an open for reading until a writer came), and what is checked
// is the handle that is read.  A handle >= 3, or -1 with errno: ENXIO or
// EISDIR for no plain file (not_plain), any other of the open.
int open_plain(const std::string& path, int flags = O_RDONLY);
// A new file by DOS path, made exclusively (O_CREAT | O_EXCL) for writing:
// its handle (>= 3), or -1 with errno (EEXIST when a file of that name, in
// any case of its letters, is there).  *made receives the name it was made
// under, for remove_made (empty when the name cannot serve there).
int create_new(const std::string& path, int mode, std::string* made);
// Removes the file create_new made as path: by the name it was made under,
// without looking for the name again (by path when made is empty).  0, or
// -1 with errno.
int remove_made(const std::string& path, const std::string& made);
// Whether an open's errno is the refusal of a name that is no plain file.
bool not_plain(int err);

// ---- Handles kept for a reopen
//
// A program that lets go of a file and opens it again at once (a database
// file read, then written for one save, then read again) keeps its handle
// meanwhile, and the reopen takes it again: no name looked up twice, no
// open and close.  A handle is kept only once nothing of it is left to
// write or to lose (its data synced, no lock held), and it is taken again
// only by an open of the file that its name reaches at that moment (the
// same file, not only the same name: a file put in its place since is
// opened anew), and only for reading or for the writing it was opened
// for.  At most two are kept: keeping a third closes the oldest.
//
// open_plain of path, but a kept handle of that file is taken when it
// serves (*writable: it can write, being opened for writing; *taken: it
// was kept, the file not opened anew).  The file's identity in *id.
int reopen_plain(const std::string& path, int flags, FileId* id, bool* writable, bool* taken);
// Keeps handle h of the file id (writable: opened for writing) in place of
// its close, when this process opened it by reopen_plain; closes it
// otherwise (close: 0, or -1 with errno).
[[nodiscard]] int keep_handle(int h, const FileId& id, bool writable);
// Closes every kept handle (a failed close noted as close notes it).
void close_kept();
// Whether h is a kept handle.
bool kept_handle(int h);
// open_plain for reading, and a file longer than max bytes refused too
// (EFBIG, nothing read): the open of an input whose format has a bound.
int open_input(const std::string& path, int64_t max);
// The same as a stream for reading, binary or in text mode (CR LF read as
// "\n", as fopen's text mode); every refill of its buffer reads through
// read_input.  nullptr (errno set) when it cannot be opened or is refused.
std::FILE* fopen_input(const std::string& path, int64_t max, bool text = false);
// fopen_input without a bound, binary.
std::FILE* fopen_plain(const std::string& path);
// The one reader of a line of an outside input read line by line: the
// bytes up to the next "\n" (not kept; a CR before it is kept) into line,
// at most max of them: the rest of a longer line is read and passed over,
// and *longer says so (when given).  false at the end of the stream with
// nothing read, or when a read fails (ferror tells).  The line's length,
// and so the memory of a reader, never passes max whatever the file
// holds.
bool read_line(std::FILE* f, size_t max, std::string& line, bool* longer = nullptr);
// The read of an outside input: a stop asked is taken first (read as
// above), then read() as below.
int32_t read_input(int h, void* buf, uint32_t n);
// The same at an offset (pread() below).
int32_t pread_input(int h, void* buf, uint32_t n, int64_t offset);

// The run's first failed write, kept for the program's end.  The checked
// writer, the closes and syncs, the storage engine's commit and close and
// the checked stdio outputs note each failure here; every program's exit
// path reads it, so that a run in which anything was not written never
// ends with 0 or under a "done" message.
//
// What notes itself.  A failure of write, pwrite, write_text, write_whole,
// write_whole_text, close, datasync, datasync_together, copy_file and
// create_with_content (its content or its name not made; a name that
// exists already is no failure of a write), and a failed close of a text
// stream of fopen, is noted where it happens: its caller need not note it,
// and one that says it (BLAwewy) and notes it again does no harm.  Not
// noted:
// - a failure that the writer itself tries again and gets past: write and
//   pwrite wait, on a full disk, for the space of the files this process
//   closes in the background and try once more; only the outcome counts;
// - what fails inside a WriteTrial (below): a write the program can do
//   without (a probe of whether a file can be made at all, an extra such as
//   the input history) or one it will make again (the first attempt of a
//   close it repeats); the caller notes the trial's failure when it gives
//   up (WriteTrial::fail);
// - close_settled and close_later (nothing is left to lose there), reads,
//   opens and removals: the caller of an open that means an output was not
//   made says so and notes it.
// Notes a failed write, sync or close (its errno; 0 counts as EIO): for the
// run, or inside a WriteTrial for the trial.  The run's first failure
// stays.
void note_write_failure(int err);
// 0 while every write of the run has landed, else the errno of the first
// that did not.
int write_failure();
// How many failures the run noted: a step that must know whether a write
// failed within it compares the count before and after.
int write_failures();
// The errno of the last failure the run noted (0 while none): what a step
// that found the count moved says as the reason.
int latest_write_failure();
// Forgets the failures noted: for tests that run several cases in one
// process.
void forget_write_failures();
// Whether an errno means there is no room on the disk for the data: a
// full disk (ENOSPC) or a full quota (EDQUOT).  The one place that tells a
// full disk (said as such: "Brak pamięci dyskowej") from other failures.
bool disk_full(int err);
// Whether an errno means the disk did not take a write, whatever the
// cause: a full disk (disk_full), a file past its size limit (EFBIG), a
// failing disk (EIO) or one that takes no writes (EROFS), or a name
// relative to a working folder removed under the program (ENOENT: what it
// held is lost, never written elsewhere).  Each is a failed
// write and takes the same way (undone, said, a nonzero end), where an
// open or a create that meets it is no mere refusal; only its wording
// differs.
bool store_failed(int err);

// The scope of writes whose failures are not the run's: while a trial
// lives (trials nest; the innermost takes them), the failures that this
// layer notes itself are kept in the trial instead of the latch.  The
// caller that gets past them lets the trial end; one that gives up calls
// fail(), and the first of them counts for the run.
class WriteTrial {
 public:
  WriteTrial();
  ~WriteTrial();
  WriteTrial(const WriteTrial&) = delete;
  WriteTrial& operator=(const WriteTrial&) = delete;
  // The errno of the trial's first failure, 0 while none.
  int failure() const { return first_; }
  // The trial failed for good: its first failure (else errno) is noted.
  void fail();

 private:
  friend struct TrialAccess;
  WriteTrial* outer_;
  int first_ = 0;
};

// Closes a handle.  For a handle that was written the close is the last
// place a failed write shows (on a network or a full disk the data may go
// only now), so its result must be used: 0, or -1 with errno.
[[nodiscard]] int close(int h);
// Closes a handle whose file needs nothing more from the close: nothing was
// written through it (an input, a probe, a lock), or what was written is on
// the disk already (synced) or given up (a failed output, a removed work
// file).  Nothing can be lost there, so no result is given.
void close_settled(int h);
// Closes a handle in the background and returns at once.  Meant for the
// last handle of a file whose name is already removed: that close frees the
// file's blocks, and on a disk told of every freed block it waits for the
// device.  The close can fail only where nothing is left to lose, so no
// result is given.  The closes are made in the order handed over.  A write
// that finds the disk full (ENOSPC) while such closes are pending waits
// for them, so that the space of the files they end is free again, and
// tries once more, when its file system really is short of room (less
// free than the write and a margin of 1 MB): a refusal on a file system
// with room, a fault of one write, fails at once whatever the timing.  A
// fork waits for the closes under way: the child has none of those handles.
void close_later(int h);
// Closes the last handle of a file whose name is already removed: at once
// where the file system gives the file's blocks back without waiting for
// the device (in memory, or a disk not told of freed blocks), else as
// close_later does.
void close_removed(int h);
// Handle h is a work file made beside the file open as handle file (its
// journal): it is taken to lie where that file does, so that its syncs and
// last close need no look of their own.  A sync of h matters only as far
// as the file's own do (a file in memory is lost with the machine, its
// journal with it).  Nothing happens when nothing is known of file yet.
void lies_with(int h, int file);
int32_t read(int h, void* buf, uint32_t n);
// Read at an offset without moving the handle's position.
int32_t pread(int h, void* buf, uint32_t n, int64_t offset);
[[nodiscard]] int32_t write(int h, const void* buf, uint32_t n);
// Write at an offset without moving the handle's position; short writes and
// injected faults as for write().
[[nodiscard]] int32_t pwrite(int h, const void* buf, uint32_t n, int64_t offset);
// write() with "\n" turned into CR LF; returns the bytes taken from buf.
[[nodiscard]] int32_t write_text(int h, const void* buf, uint32_t n);
// Writes n bytes whole or not at all, for files written at their end: a
// short or failed write is cut back to the length the file had before (the
// position with it), so that the file ends with the last whole piece.
// true when all n bytes landed; false with errno of the failed write.  The
// one checked write of every text output: its result must be used.
[[nodiscard]] bool write_whole(int h, const void* buf, uint32_t n);
// write_whole() with "\n" turned into CR LF (one write for the piece).
[[nodiscard]] bool write_whole_text(int h, const void* buf, uint32_t n);
int64_t lseek(int h, int64_t offset, int whence);
int64_t filelength(int h);
// The offset of the first byte at or past offset that the file holds as
// data: a hole of a sparse file (a part never written, which reads as
// zeros) is passed over unread.  The file's length when only a hole
// follows; offset itself when the system cannot tell.  The handle's
// position is kept.
int64_t data_from(int h, int64_t offset);
int truncate(int h, int64_t length);
// Data to the disk (fdatasync).  0, or -1 with errno.  On a file system in
// memory (tmpfs, ramfs) there is no disk: the sync has nothing to do and
// makes no call (the fault injector is asked all the same, and the sync is
// counted as made).  The file system is looked at once per handle (none
// when its length was asked before) and once per device.
int datasync(int h);
// Hints about the cached pages of a file; nothing happens where the system
// cannot follow them.
// A range will be read soon: the system may start reading it.
void read_soon(int h, int64_t offset, int64_t length);
// Starts writing a range to the disk, without waiting for it.
void start_writeback(int h, int64_t offset, int64_t length);
// Drops the pages of a range that are on the disk from the cache (read
// again, they come from the disk).
void drop_cached(int h, int64_t offset, int64_t length);
// Frees a range of the file, cache and disk alike: it reads as zeros after.
// 0, or -1 with errno when the file system cannot.
int discard_range(int h, int64_t offset, int64_t length);
// datasync() of several handles whose order among themselves does not
// matter, issued together (as asynchronous requests the system carries out
// side by side), so that their writes and flushes travel to the disk at
// once; when every processor is taken, one after the other in the calling
// thread, their writes started together.  A failure stops the list where
// it strikes:
// the fault injector is asked for each in the order given, and only the
// handles before the first refusal are synced.  Returns when every sync
// has ended: 0, or -1 with the errno of the first failure in the order
// given.
int datasync_together(const int* handles, int count);
// One handle of datasync_together, with what its caller knows of the
// writes made through it since its last sync: when each of them rewrote
// bytes the file held already, where they were (rewrites pairs of offset
// and length in rewritten; 0 when nothing was written).  rewrites -1:
// not known, or the file was made longer or shorter.
struct SyncPart {
  int handle = -1;
  int rewrites = -1;
  const int64_t* rewritten = nullptr;
};
// datasync_together of parts.  A handle whose rewrites lie where the file
// system holds the file's data as written (a file system that writes them
// in place without changing a record of its own, checked for each range)
// is not synced alone: its writes are made and waited for before the
// others' syncs, and the flush of the disk that a sync of another handle
// on the same disk makes after them puts them on the disk too.  Every
// disk of the call gets at least one sync.  A handle on a file system in
// memory is passed over as datasync passes it.
int datasync_together(const SyncPart* parts, int count);
// Whether the file system under h writes a rewrite of bytes the file holds
// where they lie, changing no record of its own: an ext2, ext3 or ext4 not
// mounted to journal data or for direct access, the file neither
// journalling its data nor keeping it in its inode.  Only there does
// datasync_together let another handle's flush take a part's rewrites.
bool rewrites_stay_in_place(int h);
// Counts of syncs: those made (datasync and datasync_together) and the
// handles of datasync_together that another's flush covered instead.  A
// sync on a file system in memory, which has nothing to do, counts as made:
// the counts are those of the syncs the work asks for, wherever its files
// lie.
struct SyncCounts {
  int64_t synced = 0;
  int64_t covered = 0;
};
// This process's counts of syncs so far, for the benchmarks, which print
// them per save.
SyncCounts sync_counts();

// A clock for short intervals, read without a call into the system: it
// never goes back and is as coarse as the system's tick (nanoseconds).
int64_t coarse_clock_ns();

// A read-only view of the first length bytes of an open file that follows
// every write made to the file, by this or any other process, without a
// call per look (a shared mapping: the pages are the system's cache of the
// file).  nullptr (errno set) where that cannot be had; the caller then
// reads the file instead.  The file must stay at least length bytes long
// while the view lives.  unmap_view releases it.
const volatile uint8_t* map_view(int h, uint32_t length);
void unmap_view(const volatile uint8_t* view, uint32_t length);

// Exclusive create of a file that appears under its name only with its
// content, so that a process stopped half-way never leaves an empty file
// there: the data goes into an unnamed file in the same directory (where the
// file system has none, into a temporary file named after path, the host
// and the process), which is then linked to path; the link fails when path
// exists.  Where the file system has no links the file is created under path
// and written at once.  With lock_whole the new file holds an exclusive
// whole-file lock (as lock(), where the file system has locks) from before
// its name appears.  Returns the
// handle, open for writing, or -1 with errno (EEXIST when path exists).
int create_with_content(const std::string& path, const void* data, uint32_t n, int mode, bool lock_whole);

// Remove a file, rename one, make a directory, each by DOS path: 0, or -1
// with errno.
int remove(const std::string& path);
// Removes a file of this program's own (a journal, a run file: no other
// process reads it) and gives its space back at once: its content is cut
// to nothing before its name goes.  A removed file's space comes back only
// when the last hold on it ends, and the system's worker of a sync issued
// together (datasync_together) may hold it a moment after the sync has
// answered; a write that meets a full disk must not depend on that moment.
// 0, or -1 with errno of the removal.
int remove_freeing(const std::string& path);
int rename(const std::string& from, const std::string& to);
// A second name for an existing file (a hard link), by DOS paths: 0, or -1
// with errno (EEXIST when to exists; EPERM or EOPNOTSUPP where the file
// system has no links).
int link(const std::string& from, const std::string& to);
// The file at from kept whole under the name to, as it lies: a second name
// of it (link), at no cost whatever its length; where the file system has
// no second names (EPERM, EOPNOTSUPP, EMLINK, EXDEV) a copy, its data
// synced.  The name's folder is not synced (sync_directory): the caller's
// next step.  0, or -1 with errno (a copy not made whole is a failed
// write of the run).
[[nodiscard]] int keep_second_name(const std::string& from, const std::string& to);
// The directory that holds path (a file's name, existing or not): its
// entries to the disk, so that a name made, removed or renamed there lasts
// a power cut.  0, or -1 with errno.
int sync_directory(const std::string& path);
int mkdir(const std::string& path);
// Removes an empty directory.
int rmdir(const std::string& path);
bool exists(const std::string& path);
bool is_directory(const std::string& path);
// True when the path names a plain file (not a directory, a device or a pipe).
bool is_regular_file(const std::string& path);
// When the file's content last changed, in nanoseconds since the epoch;
// -1 (errno set) when it cannot be looked at.
int64_t modified(const std::string& path);
// True when both paths name one existing file (links and case included).
bool same_file(const std::string& a, const std::string& b);
// True when the open handle is the file the path names now (false when the
// path names another file, e.g. one renamed into its place, or none).
bool is_open_file(int handle, const std::string& path);
// What tells the open handle's file from every other file of the system
// (its device and its number there): two handles of one file give the
// same text.  "" when it cannot be looked at.
std::string file_identity(int handle);
// Copy a file with library calls (the shell's "copy").  0, or -1 with errno.
[[nodiscard]] int copy_file(const std::string& from, const std::string& to);

// The whole of a file, as bytes, without a limit: for a file the program
// made itself.  An outside input is read with read_file_upto.  false
// (errno set) when it cannot be opened or read.
bool read_file(const std::string& path, std::string& data);
// The one reader of a small outside input read whole: the file opened by
// open_plain (no plain file refused, not_plain), read from its start to
// its end or until max bytes are read, whichever comes first, each block
// by read_input (a stop asked is taken there).  Each caller gives the
// bound its format allows and, to tell a file longer than that, asks for
// one byte more (a file past it is said with its name, never cut
// silently).  false (errno set) when it cannot be opened or a read fails.
bool read_file_upto(const std::string& path, size_t max, std::string& data);
// How the reads of outside inputs take a stop: set by the stop layer
// (install_stop_signals, platform/stop.h) when the program starts to catch
// stop signals; nullptr, none, is the default.
void set_read_stop(void (*take)());

// Stream open by DOS path; text mode unless mode has "b" (see above).
std::FILE* fopen(const std::string& path, const char* mode);

// Region locks on an open handle (F_OFD_SETLK / F_OFD_SETLKW).
// 0 on success, -1 with errno (EAGAIN when another holds it and wait is false).
int lock(int h, int64_t offset, int64_t length, bool exclusive, bool wait);
int unlock(int h, int64_t offset, int64_t length);
// Would a lock of this kind on the region conflict with one held through
// another open of the file?  Takes no lock.  1 yes, 0 no, -1 with errno.
int lock_conflicts(int h, int64_t offset, int64_t length, bool exclusive);

// Fault injection for tests: when set, every read, write, lseek, datasync
// and open through this layer first asks the injector; a non-zero answer is
// taken as the errno of a failure (ENOSPC, EIO, ...) and the call fails
// without touching the file.  A write may instead be cut short: the injector
// sets *short_write to the byte count to write before failing.  nullptr
// removes it.
// Link is the step of create_with_content that gives the new file its name,
// and link(); Rename is rename(); sync_directory() asks as Sync.
enum class FileOp { Open, Read, Write, Seek, Sync, Link, Rename };
using FaultInjector = int (*)(FileOp op, int handle, uint32_t count, uint32_t* short_write);
// Sets the injector (nullptr removes it).
void set_fault_injector(FaultInjector injector);
// Whether an injector is set: a caller that could read a file through a view
// (map_view) reads it with read() or pread() instead, so that the injector
// governs every read.
bool faults_injected();

}  // namespace plat
