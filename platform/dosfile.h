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
//
// The file layer in parts, each with its contract at its head; this header
// holds the handles, reads, writes, names and locks, and includes the rest,
// so that a caller includes this one alone:
// - platform/input.h     the outside inputs (opened plain, bounded, read
//                        taking a stop), and the reads of a file whole;
// - platform/openfile.h  the open handles as the layer knows them, and the
//                        handles kept for a reopen;
// - platform/filesync.h  the syncs and the device facts;
// - platform/writefail.h the failure latch.
// (platform/fileparts.h holds the steps the parts share among themselves.)
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dospath.h"
#include "platform/filesync.h"
#include "platform/input.h"
#include "platform/openfile.h"
#include "platform/writefail.h"

namespace plat {

// Make sure descriptors 0, 1 and 2 are taken.  Called by every open; cheap.
void reserve_std_handles();

// open(2) by DOS path.  flags are the O_ flags of <fcntl.h>; O_EXCL with
// O_CREAT is the exclusive create.  The open never waits (a pipe with
// nobody at its other end: ENXIO for an output); the handle then works as
// one opened without O_NONBLOCK.  Returns a handle >= 3, or -1 with errno.
int open(const std::string& path, int flags, int mode = 0666);
// A new file by DOS path, made exclusively (O_CREAT | O_EXCL) for writing:
// its handle (>= 3), or -1 with errno (EEXIST when a file of that name, in
// any case of its letters, is there).  *made receives the name it was made
// under, for remove_made (empty when the name cannot serve there).
int create_new(const std::string& path, int mode, std::string* made);
// Removes the file create_new made as path: by the name it was made under,
// without looking for the name again (by path when made is empty).  0, or
// -1 with errno.
int remove_made(const std::string& path, const std::string& made);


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
// read(2), tried again when a signal interrupts it.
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


// A read-only view of the first length bytes of an open file that follows
// every write made to the file, by this or any other process, without a
// call per look (a shared mapping: the pages are the system's cache of the
// file).  nullptr (errno set) where that cannot be had; the caller then
// reads the file instead.  The file must stay at least length bytes long
// while the view lives.  unmap_view releases it.
const volatile uint8_t* map_view(int h, uint32_t length);
void unmap_view(const volatile uint8_t* view, uint32_t length);
// Asks the system to set up the whole view now, in one call, for a reader
// about to look at most of it: each first look at a part then costs no
// trip to the system.  Only a hint: nothing is said when it is not taken.
void map_view_whole(const volatile uint8_t* view, uint32_t length);

// Memory for a large flat buffer (millions of entries side by side): bytes
// bytes, not cleared, in the system's large pages where it gives them
// (each first touch of a page is a trip to the system, and large pages
// make them few).  nullptr when there is none.  free_large_block gives it
// back (the same size).
uint8_t* large_block(size_t bytes);
void free_large_block(uint8_t* block, size_t bytes);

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
