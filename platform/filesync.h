// The syncs and the device facts: data to the disk, alone or several
// handles together, the hints about cached pages, and what is known of the
// file system under a handle (in memory, rewrites in place, whether freed
// blocks are told to the disk), looked up once per handle and per device.
// Part of the file layer (platform/dosfile.h includes it).
//
// Every sync that fails is a failed write of the run (the failure latch,
// platform/writefail.h); a sync on a file system in memory has nothing to
// do, makes no call and counts as made.
#pragma once

#include <cstdint>

namespace plat {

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

}  // namespace plat
