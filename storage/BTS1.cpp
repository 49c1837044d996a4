// Index files: creating, opening and closing them, loading and writing the
// index directory, the change counter of write opens, and how a program
// that reads an index file sees the write opens of other programs.

#include "storage/btree.h"

#include "platform/dosfile.h"

#include <atomic>
#include <cerrno>
#include <cstring>

uint8_t bdblok[kMaxBlockLen];

// A stored descriptor whose sizes do not agree with each other or with the
// block length would lead the page code outside its pages.
bool btDescriptorSound(const IndexDescriptor& d, int32_t L) {
  if (d.keyBytes < 0 || d.dataLen < 0 || d.order < 1) return false;
  if (d.entrySize != ((d.keyBytes + d.dataLen + 3) & ~3) + 8) return false;
  return 16 + 2 * static_cast<int32_t>(d.order) * d.entrySize <= L;
}

namespace {

// What a reader last took from the file: the change counter of the state
// its descriptors and cached pages belong to.
struct FileView {
  bool valid;
  int32_t counter;
  uint8_t counterBytes[4];  // counter as the header holds it
  uint32_t reads;  // btPageReads when the operation began
  // The file's header as the system caches it, seen without a call: the
  // look that comes first in every operation.  nullptr where it cannot be
  // had; the header is then read.
  const volatile uint8_t* header;
};
FileView g_view[kOpenFiles];

// The pages an index file's last close by this program left in the page
// cache, for the file's next open: there they are still the file's when
// that open took the handle the close kept (the file was not let go
// meanwhile, plat::handle_retaken: while a handle is kept no other file
// can be given its number), the file is the one the close left (its
// identity as the platform gives it) and the file's change counter is as the
// close left it (every write open adds one to it, and a file put back
// from its journal gets the counter of the pages it is put back to).  A
// save so finds the pages of its index as the last save left them, not
// read again.  One record per handle, the latest close's; the next first
// open of the handle takes it, kept or not.
struct Carried {
  int16_t handle;
  plat::FileId id;  // the file's identity at the close (plat::handle_identity)
  int32_t counter;
};
std::vector<Carried> g_carried;
// For a read open that took pages carried: the counter they hold, which
// its first look at the header must find (btReaderBegin).
struct CarriedFor {
  bool valid;
  int32_t counter;
};
CarriedFor g_carriedFor[kOpenFiles];

// The header a read open has just read (OPENF), taken by btReaderBegin as
// its first look: the look after the directory is loaded tells whether the
// file changed since, as it would after a look of its own.  nullptr none.
const uint8_t* g_openedHeader = nullptr;

// The spans of BtCarryPages alive: pages are carried only within one.
int g_carrySpans = 0;

void carryPages(int16_t handle, const plat::FileId& id, int32_t counter) {
  if (g_carrySpans == 0) return;
  for (size_t i = 0; i < g_carried.size(); ++i)
    if (g_carried[i].handle == handle) {
      g_carried.erase(g_carried.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  // Handles are kept two at a time: a few records are all that can serve.
  if (g_carried.size() >= 4) g_carried.erase(g_carried.begin());
  g_carried.push_back(Carried{handle, id, counter});
}

// Takes the record of the handle of entry e (a first open): true when the
// pages it left may still be the file's (the handle kept, the same file),
// with the counter they hold in *counter.
bool takeCarried(const OpenFileEntry& e, int32_t* counter) {
  for (size_t i = 0; i < g_carried.size(); ++i) {
    if (g_carried[i].handle != e.handle) continue;
    const Carried c = g_carried[i];
    g_carried.erase(g_carried.begin() + static_cast<std::ptrdiff_t>(i));
    *counter = c.counter;
    return g_carrySpans > 0 && plat::handle_retaken(e.handle) && c.id == plat::handle_identity(e.handle);
  }
  return false;
}

}  // namespace

BtCarryPages::BtCarryPages() { ++g_carrySpans; }

BtCarryPages::~BtCarryPages() {
  if (--g_carrySpans == 0) g_carried.clear();
}

namespace {

bool passesOn(int rc) { return rc == ST_OSERR || rc == ST_DISKFULL || rc >= 768; }

void releaseDescriptors(int16_t handle);

// What this layer keeps of an index file whose write open the block layer
// undoes: its cached pages (changed ones dropped unwritten), descriptors
// and view.
void letGo(int16_t handle, int idx) {
  btDropFile(handle);
  releaseDescriptors(handle);
  btFileReset(idx);
}

void installHooks() {
  btPageFreed = btFreed;
  btCloseIndex = CLOSEX;
  btIndexLetGo = letGo;
}

// The pages or the directory of a write open could not be written: under
// a journal the open is marked failed (its close then puts it back rather
// than commit it without them).  True when it has a journal.
bool pagesLost(int idx, int rc) {
  OpenFileEntry& e = metrpo[idx];
  if (e.journalMode == 0) return false;
  if (rc != ST_OSERR && errno == 0) errno = EIO;
  btWriteFailed(idx, ST_OSERR);
  return true;
}

void releaseDescriptors(int16_t handle) {
  for (int i = 0; i < kIndexes; ++i)
    if (metbpo[i].handle == handle) {
      std::memset(&metbpo[i], 0, sizeof metbpo[i]);
      btForgetAppend(i);
    }
}

bool descriptorSound(const IndexDescriptor& d, int32_t L) { return btDescriptorSound(d, L); }

// Loads the directory chain from record first into the table: 0, 771,
// 785, 257, 512 or a code of 768 and more.
int loadDirectory(int idx, int32_t first) {
  OpenFileEntry& e = metrpo[idx];
  const int32_t L = e.blockLen;
  int32_t rec = first;
  for (int32_t steps = 0; rec != 0; ++steps) {
    if (steps > e.blocks) return ST_DIRMARK;  // the chain runs in a circle
    int32_t len = L;
    int rc = GETREC(e.handle, rec, bdblok, &len);
    if (rc != ST_OK) return passesOn(rc) ? rc : ST_DIRREAD;
    DirRecordHead h = unpackDirHead(bdblok);
    if (!h.marked || h.count < 0 || dirEntryOffset(h.count) > len) return ST_DIRMARK;
    for (int i = 0; i < h.count; ++i) {
      IndexDescriptor d;
      unpackDescriptor(bdblok + dirEntryOffset(i), d);
      if (!descriptorSound(d, L)) return ST_DIRMARK;
      int slot = -1;
      for (int k = 0; k < kIndexes && slot < 0; ++k)
        if (metbpo[k].handle == 0) slot = k;
      if (slot < 0) return ST_NOSLOT;
      d.handle = e.handle;
      metbpo[slot] = d;
      btForgetAppend(slot);
    }
    rec = h.next;
  }
  return ST_OK;
}

// Header fields a reader looks at: state, change counter, directory.
struct HeaderLook {
  char state;
  int32_t counter;
  int32_t firstDir;
  int16_t indexCount;
};

void takeLook(const uint8_t* image, HeaderLook& look) {
  BlockFileHeader h;
  unpackHeader(image, h);
  look.state = h.state;
  look.counter = tailCounter(h.tail);
  look.firstDir = h.firstDir;
  look.indexCount = h.indexCount;
}

int lookAtHeader(int idx, HeaderLook& look) {
  int fd = metrpo[idx].handle;
  uint8_t image[kHeaderSize] = {};
  int32_t got = plat::pread(fd, image, kHeaderRead, 0);
  if (got != kHeaderRead) {
    if (got >= 0) errno = EIO;
    return ST_OSERR;
  }
  takeLook(image, look);
  return ST_OK;
}

// Whether the header, seen through the view, shows the state the reader
// holds: no write open under way and the counter unchanged.  A writer
// changes the counter only while its state M stands, so a look that meets
// a header half-written sees either the old state or a change.  false when
// there is no view (the header is read then).
//
// Only the order of reads matters here (the reader writes nothing the
// writer looks at): the pages read before come before the look, and the
// look before the pages read after it, which acquire fences give (on x86
// without an instruction; a full fence cost more than the rest of a step
// through an index).
bool viewUnchanged(const FileView& v) {
  if (!v.valid || v.header == nullptr) return false;
  std::atomic_thread_fence(std::memory_order_acquire);
  // The counter's bytes are compared one by one with those of the
  // counter held: gathering them into a word through memory would stall
  // the load on the bytes just stored.
  char state = static_cast<char>(v.header[kStateAt]);
  bool same = true;
  for (int i = 0; i < 4; ++i) same &= v.header[kCounterOffset + i] == v.counterBytes[i];
  std::atomic_thread_fence(std::memory_order_acquire);
  return state != 'M' && same;
}

// Closes a file whose directory could not be taken, without writing
// anything of this layer; the code is returned.
int failOpen(int idx, int code) {
  int saved = errno;
  int16_t h = metrpo[idx].handle;
  releaseDescriptors(h);
  btDropFile(h);
  btFileReset(idx);
  wskext = 1;
  CLOSEF(h);
  wskext = 0;
  errno = saved;
  return code;
}

// Adds one to the change counter of a file just opened for writing, in its
// header on the disk and in the bytes the last close writes.
int bumpCounter(int idx) {
  OpenFileEntry& e = metrpo[idx];
  setTailCounter(e.tail, static_cast<int32_t>(static_cast<uint32_t>(tailCounter(e.tail)) + 1u));
  btNoteWrite(idx, kCounterOffset, 4);
  if (plat::pwrite(e.handle, e.tail, 4, kCounterOffset) != 4) {
    if (errno == 0) errno = EIO;
    return btWriteFailed(idx, ST_OSERR);
  }
  return ST_OK;
}

// Writes the directory of a file open for writing (its descriptors stay in
// the table until the file is closed).
int writeDirectory(int idx) {
  OpenFileEntry& e = metrpo[idx];
  const int32_t L = e.blockLen;
  const int16_t h = e.handle;
  const int cap = (L - kDirHead) / kDirEntrySize;
  if (cap < 1) return ST_DIRWRITE;
  int32_t old = e.firstDir;
  e.firstDir = 0;
  int next = 0;  // the next descriptor of the table to store
  auto remaining = [&] {
    for (int i = next; i < kIndexes; ++i)
      if (metbpo[i].handle == h) return true;
    return false;
  };
  for (int32_t steps = 0; old != 0 || remaining(); ++steps) {
    if (steps > static_cast<int64_t>(e.blocks) + kIndexes) return ST_DIRWRITE;
    int32_t oldNext = 0;
    if (old != 0) {
      int32_t len = L;
      int rc = GETREC(h, old, bdblok, &len);
      if (rc != ST_OK) return rc;
      oldNext = unpackDirHead(bdblok).next;
    }
    std::memset(bdblok, 0, static_cast<size_t>(L));
    int16_t count = 0;
    while (count < cap && next < kIndexes) {
      if (metbpo[next].handle == h) {
        packDirEntry(metbpo[next], bdblok + dirEntryOffset(count));
        ++count;
      }
      ++next;
    }
    packDirHead(e.firstDir, count, bdblok);
    int rc;
    if (old != 0) {
      if (count > 0) {
        rc = PUTREC(h, old, bdblok, 0);
        if (rc == ST_FEWFREE) rc = ST_OK;
        if (rc == ST_OK) e.firstDir = old;
      } else {
        rc = DELREC(h, old);
      }
      old = oldNext;
    } else {
      if (count == 0) break;
      int32_t rec = 0;
      rc = ADDREC(h, &rec, bdblok, 0, 0);
      if (rc == ST_FEWFREE) rc = ST_OK;
      if (rc == ST_OK) e.firstDir = rec;
    }
    if (rc != ST_OK) return rc;
  }
  return ST_OK;
}

}  // namespace

void btFileReset(int idx) {
  plat::unmap_view(g_view[idx].header, kHeaderSize);
  g_view[idx] = FileView{false, 0, {}, 0, nullptr};
}

int MAKEX(const char* path, int32_t blockLen) {
  installHooks();
  // A directory record must hold at least one descriptor.
  if (blockLen >= 1 && blockLen < kDirHead + kDirEntrySize) return ST_MAKEXLEN;
  wskext = 1;
  int rc = MAKEF(path, blockLen);
  wskext = 0;
  return rc == ST_BADLENGTH ? ST_MAKEXLEN : rc;
}

int OPENX(const char* path, char letter, int32_t* handle) {
  installHooks();
  *handle = 0;
  int32_t h = 0, L = 0;
  wskext = 1;
  int rc = OPENF(path, letter, &h, &L);
  wskext = 0;
  if (rc == ST_ISINDEX) return ST_DIRMARK;
  if (rc != ST_OK) return rc;
  int idx = SZUFD(h);
  if (idx < 0) return ST_DIRREAD;
  OpenFileEntry& e = metrpo[idx];
  if (e.type != 'B') {
    CLOSEF(h);
    return ST_NOTINDEX;
  }
  if (e.openCount > 1) {
    *handle = h;
    errno = 0;
    return ST_OK;
  }
  // A first open: nothing of an earlier file with the same handle stays,
  // but for the pages the file's own last close left when they are still
  // the file's: a write open, holding the lock, knows that from the header
  // it read; a read open from its first look at it (btReaderBegin).
  int32_t carried = 0;
  const bool mayCarry = takeCarried(e, &carried);
  releaseDescriptors(e.handle);
  const bool keepPages = mayCarry && (e.access != 2 || tailCounter(e.tail) == carried);
  if (!keepPages) btDropFile(e.handle);
  btFileReset(idx);
  g_carriedFor[idx] = CarriedFor{keepPages && e.access != 2, carried};
  if (e.access == 2) {
    rc = loadDirectory(idx, e.firstDir);
    if (rc != ST_OK) return failOpen(idx, rc);
    rc = bumpCounter(idx);
    if (rc != ST_OK) return failOpen(idx, rc);
  } else {
    g_view[idx].header = plat::map_view(e.handle, kHeaderSize);
    // The open read the header just now, bytes 0-125 (the counter among
    // them).
    uint8_t opened[kHeaderSize] = {};
    std::memcpy(opened, metrda, kHeaderRead);
    g_openedHeader = opened;
    rc = btReaderBegin(idx);
    if (rc != ST_OK) return failOpen(idx, rc);
  }
  *handle = h;
  errno = 0;
  return ST_OK;
}

namespace {
// A last close of a write open that failed before its commit: a failed
// write of the run (plat::note_write_failure).  rc.
int closeFailed(int rc) {
  const int err = errno;
  plat::note_write_failure(err);
  errno = err;
  return rc;
}
}  // namespace

int CLOSEX(int32_t handle) {
  int idx = SZUFD(handle);
  if (idx < 0) return ST_NOTOPEN;
  OpenFileEntry& e = metrpo[idx];
  if (e.type != 'B') return ST_NOTINDEX;
  const int16_t h = e.handle;
  if (e.openCount > 1) {
    wskext = 1;
    int rc = CLOSEF(handle);
    wskext = 0;
    return rc;
  }
  int rc = btFlushFile(h);
  if (rc != ST_OK && e.access == 2 && pagesLost(idx, rc)) {
    // The close puts the file back as it was at the open.
    const int err = errno;
    wskext = 1;
    CLOSEF(handle);
    wskext = 0;
    errno = err;
    return closeFailed(rc);
  }
  if (rc != ST_OK) return e.access == 2 ? closeFailed(rc) : rc;
  if (e.access != 2) {
    // The pages a reader holds are the file's as its counter stood at its
    // last look (a look that finds the file changed drops them).
    const FileView v = g_view[idx];
    const plat::FileId id = plat::handle_identity(h);
    releaseDescriptors(h);
    btFileReset(idx);
    g_carriedFor[idx].valid = false;
    wskext = 1;
    rc = CLOSEF(handle);
    wskext = 0;
    if (rc == ST_OK && v.valid) carryPages(h, id, v.counter);
    if (rc != ST_OK && !passesOn(rc)) return ST_DIRWRITE;
    return rc;
  }
  rc = writeDirectory(idx);
  if (rc != ST_OK && pagesLost(idx, rc)) {
    const int err = errno;
    wskext = 1;
    CLOSEF(handle);
    wskext = 0;
    errno = err;
  }
  if (rc != ST_OK) return closeFailed(passesOn(rc) ? rc : ST_DIRWRITE);
  const int32_t counter = tailCounter(e.tail);
  const plat::FileId id = plat::handle_identity(h);
  wskext = 1;
  rc = CLOSEF(handle);
  wskext = 0;
  if (rc != ST_OK) return passesOn(rc) ? rc : ST_DIRWRITE;
  // Committed: the pages are the file's as its closing header counts it.
  carryPages(h, id, counter);
  // Only a completed close lets the descriptors go: a close that failed can
  // be repeated and writes the same directory again.
  releaseDescriptors(h);
  btFileReset(idx);
  errno = 0;
  return ST_OK;
}

int btCloseTogether(const int32_t* handles, int count) {
  int32_t group[kOpenFiles] = {};
  int idx[kOpenFiles] = {};
  bool index[kOpenFiles] = {};
  int all[kOpenFiles] = {};
  const int valid = btEntriesOf(handles, count, all);
  if (valid != ST_OK) return valid;
  int n = 0;
  int first = ST_OK;  // the pages or directory that could not be written
  int firstErr = 0;
  // Of each file committed: what its pages are once it is (carryPages).
  Carried carry[kOpenFiles] = {};
  for (int i = 0; i < count; ++i) {
    const int x = all[i];
    OpenFileEntry& e = metrpo[x];
    if (e.access != 2 || e.openCount > 1) {
      // Not a last close of a write open: nothing to commit.
      int rc = e.type == 'B' ? CLOSEX(handles[i]) : CLOSEF(handles[i]);
      if (rc != ST_OK) return rc;
      continue;
    }
    if (e.type == 'B') {
      int rc = btFlushFile(e.handle);
      if (rc == ST_OK) rc = writeDirectory(x);
      // Under a journal the file stays in the commit, marked failed: the
      // commit then puts back every file of it, not this one alone.
      if (rc != ST_OK && !pagesLost(x, rc)) return closeFailed(passesOn(rc) ? rc : ST_DIRWRITE);
      if (rc != ST_OK && first == ST_OK) {
        first = passesOn(rc) ? rc : ST_DIRWRITE;
        firstErr = errno;
      }
    }
    idx[n] = x;
    index[n] = e.type == 'B';
    carry[n] = Carried{e.handle, plat::handle_identity(e.handle), tailCounter(e.tail)};
    group[n++] = handles[i];
  }
  int rc = btCloseFiles(group, n);
  if (first != ST_OK) {
    rc = first;
    errno = firstErr;
  }
  // The descriptors of every index file that is closed go (a close that
  // failed can be repeated and writes the same directory again).
  for (int i = 0; i < n; ++i)
    if (index[i] && metrpo[idx[i]].handle != static_cast<int16_t>(group[i])) {
      releaseDescriptors(static_cast<int16_t>(group[i]));
      btFileReset(idx[i]);
      if (rc == ST_OK) carryPages(carry[i].handle, carry[i].id, carry[i].counter);
    }
  return rc;
}

// --------------------------------------------------- readers and writers

int btReaderBegin(int idx) {
  const uint8_t* opened = g_openedHeader;
  g_openedHeader = nullptr;
  OpenFileEntry& e = metrpo[idx];
  if (e.access != 0) return ST_OK;
  FileView& v = g_view[idx];
  if (viewUnchanged(v)) {
    v.reads = btPageReads;
    return ST_OK;
  }
  for (int32_t round = 0; round < kWriterWaitSteps; ++round) {
    HeaderLook look;
    int rc = ST_OK;
    if (opened != nullptr) takeLook(opened, look);
    else rc = lookAtHeader(idx, look);
    opened = nullptr;
    if (rc != ST_OK) return rc;
    if (look.state == 'M') {
      // Another program writes the file: wait for its close.  A file left
      // in state M by a program that stopped must be repaired.
      if (round % 500 == 499) {
        int why = btWhyStateM(e.handle, [&](char& state) {
          int r = lookAtHeader(idx, look);
          state = look.state;
          return r;
        });
        if (why != ST_OK && why != ST_BUSY) return why;
        if (why == ST_OK) continue;  // the writer has closed: look again
      }
      if (!btWriterWait(round)) return ST_BUSY;
      continue;
    }
    if (v.valid && look.counter == v.counter) {
      v.reads = btPageReads;
      return ST_OK;
    }
    // The file changed since this program looked: its pages and descriptors
    // are taken again (but for pages its open found left by its last close
    // and still the file's).
    v.valid = false;
    const CarriedFor carried = g_carriedFor[idx];
    g_carriedFor[idx].valid = false;
    if (!carried.valid || carried.counter != look.counter || look.state == 'M') btDropFile(e.handle);
    releaseDescriptors(e.handle);
    int loaded = loadDirectory(idx, look.firstDir);
    HeaderLook after;
    rc = lookAtHeader(idx, after);
    if (rc != ST_OK) return rc;
    if (after.state == look.state && after.counter == look.counter && after.firstDir == look.firstDir) {
      if (loaded != ST_OK) {
        releaseDescriptors(e.handle);
        return loaded;
      }
      v.valid = true;
      v.counter = look.counter;
      setTailCounter(v.counterBytes, look.counter);
      v.reads = btPageReads;
      e.firstDir = look.firstDir;
      e.indexCount = look.indexCount;
      return ST_OK;
    }
    releaseDescriptors(e.handle);
  }
  return ST_BUSY;
}

bool btReaderStillValid(int idx) {
  if (metrpo[idx].access != 0) return true;
  const FileView& v = g_view[idx];
  // Cached pages only: they were current when the operation began.
  if (v.valid && v.reads == btPageReads) return true;
  if (viewUnchanged(v)) return true;
  HeaderLook look;
  if (lookAtHeader(idx, look) != ST_OK) return false;
  return v.valid && look.state != 'M' && look.counter == v.counter;
}

void btReaderForget(int idx) {
  g_view[idx].valid = false;
  btDropFile(metrpo[idx].handle);
}
