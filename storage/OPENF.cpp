// The open-file table and the file-level calls of the block library: full
// paths, creating, opening and closing block files, and the information
// calls.

#include "storage/blockfile.h"
#include "storage/ascii.h"

#include "platform/dosfile.h"
#include "platform/dospath.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

OpenFileEntry metrpo[kOpenFiles];
uint8_t metrda[kHeaderSize];
uint8_t bufor[kBlockHead + kMaxBlockLen];
char nazw[kPathSize + 1];
char nazv[3];
int wskext = 0;
int16_t INFbla[2];
int32_t INFblaL[2];
void (*btPageFreed)(int16_t handle, int32_t block) = nullptr;
int (*btCloseIndex)(int32_t handle) = nullptr;
void (*btIndexLetGo)(int16_t handle, int idx) = nullptr;

namespace {

bool g_pathTooLong = false;
int g_dot = kPathSize;  // position of the extension dot in nazw

bool samePath(const char* a, const char* b) {
  for (int i = 0; i < kPathSize; ++i) {
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

void clearEntry(OpenFileEntry& e) {
  std::memset(&e, 0, sizeof e);
}

}  // namespace

// ------------------------------------------------------------- full paths

int CONNAZ(const char* name) {
  std::string nm = name ? name : "";
  // A Linux absolute path is first put in its DOS form.
  if (!nm.empty() && nm[0] == '/') nm = plat::to_dos(nm);
  for (char& c : nm)
    if (c == '/') c = '\\';

  // The working folder is asked only for a name without its drive.
  const bool drive = nm.size() >= 2 && nm[1] == ':';
  std::string path = drive ? std::string() : plat::dos_getcwd();
  if (path.empty() || path.back() != '\\') path += '\\';
  size_t i = 0;
  if (drive) {
    path.assign(1, asciiUpper(nm[0]));
    path += ":\\";
    i = 2;
  }
  if (i < nm.size() && nm[i] == '\\') {
    path.resize(3);  // the root of the drive: "X:\"
    ++i;
  }

  // The extension dot is the name's own (plat::ext_dot): a dot in a
  // directory above it is part of that directory's name.  "." and ".."
  // are taken only as whole directory names.
  const size_t ext = plat::ext_dot(nm.c_str(), nm.size());
  int dot = -1;
  int extLen = 0;
  while (i < nm.size()) {
    char c = nm[i];
    const bool partStart = i == 0 || nm[i - 1] == '\\' || nm[i - 1] == ':';
    if (dot < 0) {
      if (partStart && c == '.' && nm.compare(i, 2, ".\\") == 0) {
        i += 2;
        continue;
      }
      if (partStart && c == '.' && nm.compare(i, 3, "..\\") == 0) {
        if (path.size() <= 3) {
          // Above the root of a drive that stands for a Linux folder (D:,
          // the folder the program started in): that folder's parent, in
          // the DOS form of the drive that holds it.
          const std::string linux = plat::drive_dir(path[0]);
          const size_t up = linux.find_last_of('/');
          if (linux.size() > 1 && up != std::string::npos) {
            path = plat::to_dos(up == 0 ? std::string("/") : linux.substr(0, up));
            if (path.back() != '\\') path += '\\';
          }
        } else {
          // Drop the last directory.
          if (path.back() == '\\') path.pop_back();
          path.resize(path.find_last_of('\\') + 1);
        }
        i += 3;
        continue;
      }
      if (i == ext) {
        dot = static_cast<int>(path.size());
        path += '.';
      } else {
        path += asciiUpper(c);
      }
    } else {
      if (c == '.') break;  // a second dot ends the name
      if (extLen < 3) {
        path += asciiUpper(c);
        ++extLen;
      }
    }
    ++i;
  }
  if (dot < 0) {
    dot = static_cast<int>(path.size());
    path += '.';
  }
  while (extLen < 3) {
    path += ' ';
    ++extLen;
  }

  g_dot = dot < kPathSize ? dot : kPathSize;
  g_pathTooLong = path.size() > static_cast<size_t>(kPathSize);
  if (g_pathTooLong) path.resize(kPathSize);
  std::memset(nazw, 0, sizeof nazw);
  std::memcpy(nazw, path.data(), path.size());

  // Journal extension: the third character becomes '~', and so does every
  // blank that pads a short extension.
  for (int k = 0; k < 3; ++k) {
    int at = dot + 1 + k;
    char c = at < kPathSize ? nazw[at] : ' ';
    nazv[k] = (k == 2 || c == ' ' || c == 0) ? '~' : c;
  }
  return 0;
}

bool btPathTooLong() { return g_pathTooLong; }

void btSetEntryPath(OpenFileEntry& e) {
  std::memcpy(e.path, nazw, sizeof e.path);
  e.dotPos = static_cast<char>(g_dot);
  for (int k = 0; k < 3; ++k) {
    int at = e.dotPos + 1 + k;
    e.ext[k] = at < kPathSize && nazw[at] ? nazw[at] : ' ';
    e.journalExt[k] = nazv[k];
  }
}

void btOsName(const char* path, int dotPos, char* out) {
  // The path up to the dot, then the extension without its padding blanks
  // (and without the dot when nothing is left of it).
  int n = 0;
  for (; n < dotPos && n < kPathSize && path[n]; ++n) out[n] = path[n];
  int ext = 0;
  char e[3];
  for (int k = 0; k < 3; ++k) {
    int at = dotPos + 1 + k;
    e[k] = at < kPathSize ? path[at] : 0;
  }
  for (int k = 0; k < 3; ++k)
    if (e[k] != ' ' && e[k] != 0) ext = k + 1;
  if (ext > 0) {
    out[n++] = '.';
    for (int k = 0; k < ext; ++k) out[n++] = e[k];
  }
  out[n] = 0;
}

void btJournalName(const char* path, int dotPos, const char* journalExt, char* out) {
  int n = 0;
  for (; n < dotPos && n < kPathSize && path[n]; ++n) out[n] = path[n];
  out[n++] = '.';
  for (int k = 0; k < 3; ++k) out[n++] = journalExt[k];
  out[n] = 0;
}

// --------------------------------------------------------- live-writer lock

int btTakeWriteLock(int fd) {
  if (plat::lock(fd, 0, 0, true, false) == 0) return 0;
  if (errno == EAGAIN || errno == EACCES) return 1;
  return -1;
}

int btLetGoWriteLock(int fd) { return plat::unlock(fd, 0, 0); }

bool btWriterLive(int fd) {
  // Only asks: taking a lock here, even briefly, would make a writer that
  // opens at that instant see the file as busy.
  return plat::lock_conflicts(fd, 0, 0, false) == 1;
}

int btCheckHeader(const BlockFileHeader& h, int64_t fileLength) {
  if (h.blockLen < 1 || h.blockLen > kMaxBlockLen) return ST_BADLENGTH;
  int64_t held = fileLength < kHeaderSize ? 0 : (fileLength - kHeaderSize) / (h.blockLen + kBlockHead);
  if (h.blocks < 0 || h.blocks > kMaxBlocks || h.blocks > held) return ST_BADLENGTH;
  if (h.records < 0 || h.records > h.blocks) return ST_BADLENGTH;
  if (h.freeCount < 0 || h.freeCount > h.blocks) return ST_FREEHEAD;
  if (h.freeHead != -1 && (h.freeHead < 1 || h.freeHead > h.blocks)) return ST_FREEOUTSIDE;
  return ST_OK;
}

int btCheckLength(const BlockFileHeader& h, int64_t fileLength) {
  if (h.blockLen < 1 || h.blockLen > kMaxBlockLen) return ST_BADLENGTH;
  const int64_t whole = kHeaderSize + static_cast<int64_t>(h.blocks) * (h.blockLen + kBlockHead);
  return fileLength == whole ? ST_OK : ST_BADLENGTH;
}

int btReadHeader(const OpenFileEntry& e, int32_t count, BlockFileHeader& h) {
  int32_t got = plat::pread(e.handle, metrda, static_cast<uint32_t>(count), 0);
  if (got != count) {
    if (got >= 0) errno = EIO;
    return ST_OSERR;
  }
  std::memcpy(metrda + kHeaderTail, e.tail, kTailSize);
  unpackHeader(metrda, h);
  return ST_OK;
}

// ------------------------------------------------------------------ helpers

int SZUFD(int32_t handle) {
  int16_t h = static_cast<int16_t>(handle);
  if (h == 0) return -1;
  for (int i = 0; i < kOpenFiles; ++i)
    if (metrpo[i].handle == h) return i;
  return -1;
}

// -------------------------------------------------------------------- MAKEF

int MAKEF(const char* path, int32_t blockLen) {
  if (blockLen < 1 || blockLen > kMaxBlockLen) return ST_BADLENGTH;
  // A file made anew is no file a kept handle should stay open on.
  plat::close_kept();
  CONNAZ(path);
  char type = wskext ? 'B' : 'D';
  wskext = 0;
  if (g_pathTooLong) {
    errno = ENAMETOOLONG;
    return ST_OSERR;
  }
  OpenFileEntry tmp;
  clearEntry(tmp);
  btSetEntryPath(tmp);
  char os[kPathSize + 8];
  btOsName(tmp.path, tmp.dotPos, os);
  int fd = plat::open(os, O_WRONLY | O_CREAT | O_EXCL, 0664);
  if (fd < 0) return ST_OSERR;

  // A new file's header is its own: nothing of another file's header image
  // comes along (bytes 94-127 start zeroed).
  BlockFileHeader h;
  h.blocks = 4;
  h.records = 0;
  h.firstDir = 0;
  h.freeCount = 4;
  h.freeHead = 1;
  h.blockLen = static_cast<int16_t>(blockLen);
  h.state = 'Z';
  h.type = type;
  std::memcpy(h.path, nazw, kPathSize);
  std::memset(metrda, 0, sizeof metrda);
  packHeader(h, metrda);

  bool ok = plat::write(fd, metrda, kHeaderSize) == kHeaderSize;
  uint8_t block[kBlockHead + kMaxBlockLen];
  std::memset(block, 0, sizeof block);
  for (int32_t n = 1; ok && n <= 4; ++n) {
    packBlockHead(BlockHead{n < 4 ? n + 1 : -1, 0, 0}, block);
    uint32_t size = static_cast<uint32_t>(blockLen + kBlockHead);
    ok = plat::write(fd, block, size) == static_cast<int32_t>(size);
  }
  int saved = errno;
  if (!ok && saved == 0) saved = EIO;
  if (plat::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    errno = saved;
    return ST_OSERR;
  }
  errno = 0;
  return ST_OK;
}

// -------------------------------------------------------------------- OPENF

namespace {

// Forgets what entry idx holds of its file: journaled, held and reserved
// blocks, and blocks read ahead.
void forgetEntry(int idx) {
  btKRONdrop(idx);
  btHeldDrop(idx);
  btReservedDrop(idx);
  btAheadDrop(idx);
}

// Puts the closed file at the system path os back from its journal (the
// repair of one file, in an entry of its own): ST_OK, or ST_NOTCLOSED when
// the replay could not be made.  The shared header image is the one of
// the files that stay open, and stays so; errno kept.
int replayFile(const char* os) {
  uint8_t image[kHeaderSize];
  std::memcpy(image, metrda, sizeof image);
  char name[kPathSize + 1];
  std::memcpy(name, nazw, sizeof name);
  const int err = errno;
  const int rc = btRESTone(os);
  std::memcpy(metrda, image, sizeof image);
  std::memcpy(nazw, name, sizeof name);
  errno = err;
  return rc == RS_OK || rc == RS_MENDED ? ST_OK : ST_NOTCLOSED;
}

// Lets go of the write open of entry idx without its commit and puts its
// file back from its journal (btUndoOpen).
int undoOpen(int idx) {
  OpenFileEntry& e = metrpo[idx];
  char os[kPathSize + 8];
  btOsName(e.path, e.dotPos, os);
  const int16_t h = e.handle;
  // What the index layer keeps of the file goes first: no changed page of
  // it may reach the file, or another file given the same handle later.
  if (e.type == 'B' && btIndexLetGo) btIndexLetGo(h, idx);
  if (e.journalHandle != 0) WZkroEnd(idx, false);
  forgetEntry(idx);
  btLetGoWriteLock(h);
  plat::close_settled(h);
  clearEntry(e);
  return replayFile(os);
}

// The cleanup of an open under way: unless the open is kept, leaving its
// scope releases what the open took so far (the journal, the data file and
// the entry), keeping errno.  A V journal goes too unless the file may
// already carry the state M, in which case the repair needs it.
class OpenUndo {
 public:
  explicit OpenUndo(int idx) : idx_(idx) {}
  OpenUndo(const OpenUndo&) = delete;
  OpenUndo& operator=(const OpenUndo&) = delete;
  ~OpenUndo() {
    if (kept_) return;
    int saved = errno;
    OpenFileEntry& e = metrpo[idx_];
    // A file that may carry the state M already is put back from its
    // journal at once (it holds the header as the open found it), so that
    // an open that failed half-way leaves the file closed as it was, not
    // waiting for the repair.
    const bool replay = keepJournal_ && e.journalMode != 0 && e.journalHandle != 0;
    char os[kPathSize + 8] = {};
    if (replay) btOsName(e.path, e.dotPos, os);
    if (e.journalHandle != 0) WZkroEnd(idx_, e.journalMode == 1 && !keepJournal_);
    forgetEntry(idx_);
    if (fd_ >= 0) {
      btLetGoWriteLock(fd_);
      plat::close_settled(fd_);
    }
    clearEntry(e);
    if (replay) replayFile(os);
    errno = saved;
  }
  // The data file is open: a failure from now on closes it.
  void opened(int fd) { fd_ = fd; }
  // The state M may be on the disk: a failure keeps the V journal.
  void keepJournal() { keepJournal_ = true; }
  // The open succeeded: nothing is undone.
  void keep() { kept_ = true; }

 private:
  int idx_;
  int fd_ = -1;
  bool keepJournal_ = false;
  bool kept_ = false;
};

// Reads header bytes 0-125 of a file being opened into metrda and unpacks
// them; 0, or 512 with errno (EIO for a short read).
int readOpenHeader(int fd, BlockFileHeader& h) {
  int32_t got = plat::pread(fd, metrda, kHeaderRead, 0);
  if (got != kHeaderRead) {
    if (got >= 0) errno = EIO;
    return ST_OSERR;
  }
  metrda[126] = metrda[127] = 0;
  unpackHeader(metrda, h);
  return ST_OK;
}

// The open letter: R reads; W, V and X write, V under a new journal (mode
// 1), X under a kept one (mode 2).  False for any other letter.
bool openMode(char letter, bool* write, char* mode) {
  switch (asciiUpper(letter)) {
    case 'R': *write = false; *mode = 0; return true;
    case 'W': *write = true; *mode = 0; return true;
    case 'V': *write = true; *mode = 1; return true;
    case 'X': *write = true; *mode = 2; return true;
    default: return false;
  }
}

}  // namespace

int OPENF1(bool write, int32_t* handle, int32_t* blockLen) {
  for (int i = 0; i < kOpenFiles; ++i) {
    OpenFileEntry& e = metrpo[i];
    if (e.handle == 0 || !samePath(e.path, nazw)) continue;
    if (write && e.access != 2) return ST_READONLY;
    if (e.type == 'B' && !wskext) return ST_ISINDEX;
    wskext = 0;
    ++e.openCount;
    // The image gets this file's own tail, as after a first open.
    std::memcpy(metrda + kHeaderTail, e.tail, kTailSize);
    *handle = e.handle;
    *blockLen = e.blockLen;
    return ST_OK;
  }
  return -1;
}

namespace {

// Opens the data file of entry e and, for writing, takes its lock.
int openDataFile(OpenFileEntry& e, bool write, int* fd) {
  char os[kPathSize + 8];
  btOsName(e.path, e.dotPos, os);
  // A database file is a plain file: a pipe or a device under its name is
  // refused at once (plat::not_plain), never waited for.
  plat::FileId id;
  bool writes = false;
  bool kept = false;
  *fd = plat::reopen_plain(os, write ? O_RDWR : O_RDONLY, &id, &writes, &kept);
  if (*fd < 0) return ST_OSERR;
  if (*fd > INT16_MAX) {
    errno = EMFILE;
    return ST_OSERR;
  }
  if (write && btTakeWriteLock(*fd) == 1) return ST_BUSY;
  return ST_OK;
}

// Reads the header of the file being opened and refuses a file that may not
// be opened: left open (state M), an index without wskext, or counts no
// sound file can have.
int readSoundHeader(int fd, bool write, BlockFileHeader& h) {
  int rc = readOpenHeader(fd, h);
  if (rc == ST_OK && h.state == 'M') {
    // Left open for writing: by a live writer (busy), by one that has closed
    // since (its closed header is taken) or by a crash.  A write open holds
    // the lock itself, so to it state M is always a crash.
    rc = write ? ST_NOTCLOSED : btWhyStateM(fd, [&](char& state) {
      int r = readOpenHeader(fd, h);
      state = h.state;
      return r;
    });
  }
  if (rc != ST_OK) return rc;
  if (h.type == 'B' && !wskext) return ST_ISINDEX;
  wskext = 0;
  // Counts no sound file can have would lead writes outside the file or
  // into endless appends: such a file is refused before anything is taken.
  int64_t length = plat::filelength(fd);
  if (length < 0) return ST_OSERR;
  rc = btCheckHeader(h, length);
  return rc != ST_OK ? rc : btCheckLength(h, length);
}

}  // namespace

int OPENF2(int idx, bool write, int* fd, BlockFileHeader& h) {
  int rc = openDataFile(metrpo[idx], write, fd);
  if (rc == ST_OK) rc = readSoundHeader(*fd, write, h);
  if (rc != ST_OK && *fd >= 0) {
    const int saved = errno;
    btLetGoWriteLock(*fd);
    plat::close_settled(*fd);
    *fd = -1;
    errno = saved;
  }
  return rc;
}

void OPENF5(int idx, int fd, bool write, const BlockFileHeader& h) {
  OpenFileEntry& e = metrpo[idx];
  e.handle = static_cast<int16_t>(fd);
  e.access = write ? 2 : 0;
  e.type = h.type;
  e.blockLen = h.blockLen;
  e.blocks = h.blocks;
  e.records = h.records;
  e.freeCount = h.freeCount;
  e.freeHead = h.freeHead;
  e.indexCount = h.indexCount;
  e.firstDir = h.firstDir;
  std::memcpy(e.tail, metrda + kHeaderTail, kTailSize);
  std::memcpy(e.head, metrda, kHeaderTail);
  // The file is as long as its blocks (the open tested that): nothing of
  // it written yet.
  e.syncedEnd = e.writtenEnd = blockOffset(h.blocks + 1, h.blockLen);
  e.rewrites = 0;
}

namespace {

// Marks the file open for writing: the journal gets the header as it is
// now; only then does the file get the state M, on the disk before any
// block is written.  Under a new journal both are synced by the first flush
// (or the close).
int markOpen(int idx, int fd, BlockFileHeader& h, bool* keepJournal) {
  OpenFileEntry& e = metrpo[idx];
  const bool deferSync = e.journalMode == 1;
  if (e.journalMode != 0 && WZkro1(idx, !deferSync) != 0) return ST_OSERR;
  if (e.journalMode == 0 && WZkroDrop(idx) != 0) return ST_OSERR;
  h.state = 'M';
  packHeader(h, metrda);
  // The file's copy carries the mark of an open under a new journal; the
  // image the caller takes bytes 94-127 from does not.
  uint8_t marked[kHeaderSize];
  std::memcpy(marked, metrda, kHeaderSize);
  if (deferSync) markJournaledOpen(marked);
  btNoteWrite(idx, 0, kHeaderSize);
  int32_t done = plat::pwrite(fd, marked, kHeaderSize, 0);
  if (done != kHeaderSize) {
    if (errno == 0) errno = EIO;
    // Once the state byte may be on the disk the journal must stay.
    if (done > 28) *keepJournal = true;
    return ST_OSERR;
  }
  *keepJournal = true;
  if (!deferSync) {
    if (plat::datasync(fd) != 0) return ST_OSERR;
    btNoteSynced(idx);
  }
  e.syncDue = deferSync;
  return ST_OK;
}

// Few free blocks left: appends free blocks at the end until 15 are free.
// A file left with 3 or fewer is not opened for writing.  A block that
// cannot be added stops the appending; the open goes on while enough are
// free without it, but the write that failed is the run's (noted where it
// failed, for the run's end and for the caller, which says it).
int topUpFreeBlocks(int idx, int fd, BlockFileHeader& h) {
  OpenFileEntry& e = metrpo[idx];
  int topUpErr = 0;
  if (e.freeCount <= 3 && e.records >= 1) {
    bool added = false;
    while (e.freeCount < 15 && e.blocks < kMaxBlocks) {
      std::memset(bufor, 0, sizeof bufor);
      packBlockHead(BlockHead{e.freeHead, 0, 0}, bufor);
      int32_t n = e.blocks + 1;
      if (WEZBLO(idx, n) != ST_OK) {
        topUpErr = errno ? errno : EIO;
        break;
      }
      e.freeHead = n;
      ++e.freeCount;
      added = true;
    }
    // Under a journal the new blocks stay held like any block the open
    // writes: its first flush writes them (their marks first), and its
    // close the header that counts them.  Without one they are in the
    // file already, and the header counts them now.
    if (added && e.journalMode == 0) {
      h.blocks = e.blocks;
      h.freeCount = e.freeCount;
      h.freeHead = e.freeHead;
      packHeader(h, metrda);
      btNoteWrite(idx, 0, kHeaderSize);
      if (plat::pwrite(fd, metrda, kHeaderSize, 0) != kHeaderSize) {
        if (errno == 0) errno = EIO;
        return ST_OSERR;
      }
    }
  }
  if (e.freeCount <= 3) {
    // No block could be added: the disk refused the first (noted there).
    errno = topUpErr ? topUpErr : ENOSPC;
    if (topUpErr == 0) plat::note_write_failure(errno);
    return ST_OSERR;
  }
  return ST_OK;
}

}  // namespace

int OPENF4(int idx, int fd, BlockFileHeader& h, bool* keepJournal) {
  *keepJournal = false;
  int rc = markOpen(idx, fd, h, keepJournal);
  return rc != ST_OK ? rc : topUpFreeBlocks(idx, fd, h);
}

namespace {

// The system paths of the files opened for writing in this run, each once
// (btLeftForRepair looks at them again at the run's end).
std::vector<std::string>& writtenFiles() {
  static std::vector<std::string> files;
  return files;
}

void noteWritten(const OpenFileEntry& e) {
  char os[kPathSize + 8];
  btOsName(e.path, e.dotPos, os);
  std::vector<std::string>& files = writtenFiles();
  if (std::find(files.begin(), files.end(), os) == files.end()) files.emplace_back(os);
}

// One open of the file (OPENF without its wait for a writer).
int openOnce(const char* path, bool write, char mode, int32_t* handle, int32_t* blockLen) {
  errno = 0;
  *handle = 0;
  CONNAZ(path);
  if (g_pathTooLong) {
    errno = ENAMETOOLONG;
    return ST_OSERR;
  }

  int rc = OPENF1(write, handle, blockLen);
  if (rc >= 0) return rc;

  int idx = -1;
  for (int i = 0; i < kOpenFiles && idx < 0; ++i)
    if (metrpo[i].handle == 0) idx = i;
  if (idx < 0) return ST_NOSLOT;

  OpenFileEntry& e = metrpo[idx];
  // (The space of the journals that earlier write opens removed, whose
  // last closes are made in the background, is waited for by a write that
  // finds the disk full, not here: a wait at every write open costs each
  // save the close of its journals.)
  // Nothing of an earlier file in this entry stays (nor of one a parent
  // process had there before a fork).
  forgetEntry(idx);
  clearEntry(e);
  btSetEntryPath(e);
  OpenUndo undo(idx);
  int fd = -1;
  BlockFileHeader h;
  if ((rc = OPENF2(idx, write, &fd, h)) != ST_OK) return rc;
  undo.opened(fd);
  OPENF5(idx, fd, write, h);

  if (mode != 0) {
    e.journalMode = mode;
    if (WZkro0(idx) != 0) return ST_NOJOURNAL;
  }
  if (write) {
    bool keepJournal = false;
    rc = OPENF4(idx, fd, h, &keepJournal);
    if (keepJournal) undo.keepJournal();
    if (rc != ST_OK) return rc;
  }

  undo.keep();
  if (write) noteWritten(e);
  e.openCount = 1;
  *handle = e.handle;
  *blockLen = e.blockLen;
  errno = 0;
  return ST_OK;
}

}  // namespace

std::vector<std::string> btLeftForRepair() {
  std::vector<std::string> left;
  const int err = errno;
  for (const std::string& os : writtenFiles()) {
    // Open here still: for reading, it was closed clean before; for
    // writing, a close the disk refused keeps it so, and the process's end
    // leaves it as its header reads now.
    int access = -1;
    for (int i = 0; i < kOpenFiles && access < 0; ++i) {
      const OpenFileEntry& e = metrpo[i];
      if (e.handle == 0) continue;
      char name[kPathSize + 8];
      btOsName(e.path, e.dotPos, name);
      if (os == name) access = e.access;
    }
    if (access == 0) continue;
    // Only the state byte is read (into a header of its own: the shared
    // image belongs to the files still open); a writer that holds the
    // lock of a file not open here is another program's, which its own
    // close ends.
    const int fd = plat::open(os, O_RDONLY);
    if (fd < 0) continue;
    uint8_t bytes[kHeaderSize] = {};
    BlockFileHeader h;
    if (plat::pread(fd, bytes, kHeaderRead, 0) == kHeaderRead) {
      unpackHeader(bytes, h);
      if (h.state == 'M' && (access == 2 || !btWriterLive(fd))) left.push_back(os);
    }
    plat::close_settled(fd);
  }
  errno = err;
  return left;
}

bool (*btReaderWaits)(int32_t call) = nullptr;
void (*btJournalLeft)(const char* name, int err) = nullptr;

bool btWriterWait(int32_t step) {
  if (step >= kWriterWaitSteps) return false;
  if (btReaderWaits && step % 20 == 19 && !btReaderWaits(step / 20)) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

int OPENF(const char* path, char letter, int32_t* handle, int32_t* blockLen) {
  errno = 0;
  *handle = 0;
  bool write;
  char mode;
  if (!openMode(letter, &write, &mode)) return ST_BADLETTER;
  // A read open that meets another program's write open waits for its
  // close (that program holds the file only for one save).
  const int ext = wskext;
  for (int32_t step = 0;; ++step) {
    wskext = ext;
    const int rc = openOnce(path, write, mode, handle, blockLen);
    if (rc != ST_BUSY || write) return rc;
    if (!btWriterWait(step)) {
      wskext = 0;
      errno = 0;
      return rc;
    }
  }
}

// ------------------------------------------------------------------- CLOSEF

namespace {

// Releases entry idx and its handles once its file is closed (or its close
// is given up): 0, or 512 with errno when the system's close failed.
int releaseEntry(int idx) {
  OpenFileEntry& e = metrpo[idx];
  // The handle is kept for the file's next open (a save reopens it at
  // once): a write open comes here committed, every write of it synced,
  // and keeps it only once its lock is let go.
  const bool unlocked = e.access != 2 || btLetGoWriteLock(e.handle) == 0;
  const int rc = unlocked
                     ? plat::keep_handle(e.handle, plat::handle_identity(e.handle), plat::handle_writable(e.handle))
                     : plat::close(e.handle);
  int saved = errno;
  if (e.journalHandle != 0) WZkroEnd(idx, false);
  forgetEntry(idx);
  clearEntry(e);
  if (rc != 0) {
    errno = saved;
    return ST_OSERR;
  }
  return ST_OK;
}

// Writes the header of a write open in state Z with the entry's live
// counts and puts it on the disk: the file reads as closed from now on.
int writeClosedHeader(int idx) {
  OpenFileEntry& e = metrpo[idx];
  BlockFileHeader h;
  std::memcpy(metrda, e.head, kHeaderTail);
  std::memcpy(metrda + kHeaderTail, e.tail, kTailSize);
  unpackHeader(metrda, h);
  h.state = 'Z';
  h.type = e.type;
  h.freeCount = e.freeCount;
  h.freeHead = e.freeHead;
  h.blocks = e.blocks;
  h.records = e.records;
  h.indexCount = e.indexCount;
  h.firstDir = e.firstDir;
  packHeader(h, metrda);
  btNoteWrite(idx, 0, kHeaderSize);
  if (plat::pwrite(e.handle, metrda, kHeaderSize, 0) != kHeaderSize) {
    if (errno == 0) errno = EIO;
    return ST_OSERR;
  }
  if (plat::datasync(e.handle) != 0) return ST_OSERR;
  btNoteSynced(idx);
  return ST_OK;
}

// The handle of btSyncWithCommit, -1 none.
int g_syncWithCommit = -1;

// Puts a file whose closing header is written back in the state its write
// open gave it: the journal's header image (the header as the open found
// it) with the state M, synced.  The journal is still beside the file, and
// the file reads as open for writing again, to be put back from it.  0, or
// 512 with errno.
int markOpenAgain(int idx) {
  OpenFileEntry& e = metrpo[idx];
  // The journal is open for writing only: its header image is read through
  // a handle of its own.
  char name[kPathSize + 8];
  btJournalName(e.path, e.dotPos, e.journalExt, name);
  uint8_t image[kJournalStart];
  errno = 0;
  const int jh = e.journalMode != 0 ? plat::open_plain(name) : -1;
  const bool read = jh >= 0 && plat::pread(jh, image, kJournalStart, 0) == kJournalStart;
  const int err = errno;
  if (jh >= 0) plat::close_settled(jh);
  if (!read || journalMark(image) != kJournalMark) {
    errno = err != 0 ? err : EIO;
    return ST_OSERR;
  }
  image[kStateAt] = 'M';
  btNoteWrite(idx, 0, kHeaderRead);
  if (plat::pwrite(e.handle, image, kHeaderRead, 0) != kHeaderRead) {
    if (errno == 0) errno = EIO;
    return ST_OSERR;
  }
  if (plat::datasync(e.handle) != 0) return ST_OSERR;
  btNoteSynced(idx);
  return ST_OK;
}

// The last closes of the write opens of entries idx[0..count), as one
// commit whose syncs the files share.  Each file goes through the steps of
// a close; the files take each step together:
//   1. reserved blocks never written go back to the free list, and the
//      journal records that the held blocks need are written;
//   2. those journals reach the disk, and with them the state M of the
//      opens under a new journal that had not synced it yet (a file marked
//      open always has a journal that can put it back);
//   3. the held blocks are written, every before-image being on the disk;
//   4. the data reaches the disk (a file never reads as closed while its
//      blocks are half-written);
//   5. one file after the other, in the order given, its header in state
//      Z is written and synced: a file is closed on the disk before the
//      next one is, so after a crash a later file is never in its new
//      state while an earlier one is put back to its old;
//   6. only when every file reads as closed do the journals go: until
//      then a failure can still put back every file of the commit, the
//      ones already closed included (marked open again from their
//      journals, markOpenAgain), so that the commit is all or nothing.
// 0, or 512 with errno: a failure leaves every file open for writing and
// in state M, none of them committed (the caller puts them back).  Only
// where a file already closed cannot be marked open again does the commit
// go forward instead (the others closed too, when they can be: a disk
// that refuses every write may leave one file closed and the others open,
// as a crash between two closing headers does); a commit that so stands
// answers 0 with errno the refused closing header's (noted for the run).
int commitSteps(const int* idx, int count) {
  // The outside file to sync with this commit's journals, taken now: a
  // commit that fails before that sync forgets it too.
  const int also = g_syncWithCommit;
  g_syncWithCommit = -1;
  bool due[kOpenFiles] = {};
  for (int i = 0; i < count; ++i) {
    if (btFreeReserved(idx[i]) != ST_OK) return ST_OSERR;
    if (btHeldJournal(idx[i], &due[i]) != ST_OK) return ST_OSERR;
  }
  // A data file whose state M is synced here and to which nothing is
  // written after needs no second sync before its header.
  bool synced[kOpenFiles] = {};
  for (int i = 0; i < count; ++i) synced[i] = metrpo[idx[i]].syncDue;
  if (btJournalSync(idx, due, count, also) != ST_OK) return ST_OSERR;
  // The blocks rewritten in place need no sync of their own where the
  // flush of another's sync can take them (btSyncPart).
  plat::SyncPart data[kOpenFiles];
  int dataIdx[kOpenFiles] = {};
  int n = 0;
  for (int i = 0; i < count; ++i) {
    OpenFileEntry& e = metrpo[idx[i]];
    if (e.held != 0) synced[i] = false;
    if (btHeldWrite(idx[i]) != ST_OK) return ST_OSERR;
    if (!synced[i]) {
      dataIdx[n] = idx[i];
      data[n++] = btSyncPart(idx[i]);
    }
  }
  if (plat::datasync_together(data, n) != 0) return ST_OSERR;
  for (int i = 0; i < n; ++i) btNoteSynced(dataIdx[i]);
  // A closing header written again after the disk refused it: the errno of
  // that refusal, 0 none.
  int pastFailure = 0;
  {
    // The failures of the closing headers are the commit's: a commit put
    // back is noted by its caller, one that goes forward past them notes
    // them itself.
    plat::WriteTrial trial;
    int closed = 0;
    while (closed < count && writeClosedHeader(idx[closed]) == ST_OK) ++closed;
    if (closed < count) {
      const int err = errno;
      // The file whose closing header failed may hold it all the same (its
      // write taken, its sync not): it is marked open again with the
      // files before it.
      int back = 0;
      while (back <= closed && markOpenAgain(idx[back]) == ST_OK) ++back;
      if (back > closed) {
        errno = err;
        return ST_OSERR;
      }
      // A file that stays closed keeps its changes: the others keep theirs
      // too when their closing headers can be written now.
      closed = 0;
      while (closed < count && writeClosedHeader(idx[closed]) == ST_OK) ++closed;
      // Every file reads as closed now, or the commit gives up: either way
      // a closing header the disk did not take is a failed write of the
      // run, said by the caller (a commit that stands, with errno the
      // failure's).
      trial.fail();
      errno = err;
      if (closed < count) return ST_OSERR;
      pastFailure = err;
    }
  }
  // Committed.  A system close that fails now loses nothing (every file is
  // synced): it is noted for the run by the close, and the commit stands.
  for (int i = 0; i < count; ++i) {
    OpenFileEntry& e = metrpo[idx[i]];
    if (e.journalHandle != 0) WZkroDone(idx[i]);
    releaseEntry(idx[i]);
  }
  errno = pastFailure;
  return ST_OK;
}

// The commit of commitSteps, all or nothing: a write open in which a write
// failed before does not commit (nor do the others of the commit), and a
// commit that failed is undone: every file of it written under a journal
// and still open is put back from its journal (a file written without one
// stays open, for its next close).  A commit that failed is a failed write
// of the run (plat::note_write_failure), whatever failed in it.
int commitClose(const int* idx, int count) {
  int rc = ST_OK;
  int err = 0;
  for (int i = 0; i < count && rc == ST_OK; ++i) {
    const OpenFileEntry& e = metrpo[idx[i]];
    if (e.journalMode != 0 && e.failed != 0) {
      rc = ST_OSERR;
      err = e.failed;
    }
  }
  if (rc == ST_OK) {
    rc = commitSteps(idx, count);
    err = errno;
  }
  if (rc == ST_OK) return ST_OK;
  if (err == 0) err = EIO;
  plat::note_write_failure(err);
  for (int i = 0; i < count; ++i) {
    const OpenFileEntry& e = metrpo[idx[i]];
    if (e.handle != 0 && e.access == 2 && e.journalMode != 0 && undoOpen(idx[i]) != ST_OK) rc = ST_NOTCLOSED;
  }
  errno = err;
  return rc;
}

// Lowers the open count of entry idx: true when this was its last close.
bool lastClose(int idx) {
  OpenFileEntry& e = metrpo[idx];
  if (--e.openCount > 0) return false;
  e.openCount = 0;
  return true;
}

}  // namespace

int CLOSEF(int32_t handle) {
  int idx = SZUFD(handle);
  if (idx < 0) return ST_NOTOPEN;
  OpenFileEntry& e = metrpo[idx];
  if (e.type == 'B' && !wskext) return ST_ISINDEX;
  wskext = 0;
  if (!lastClose(idx)) {
    errno = 0;
    return ST_OK;
  }
  if (e.access == 2) return commitClose(&idx, 1);
  int rc = releaseEntry(idx);
  if (rc == ST_OK) errno = 0;
  return rc;
}

void btSyncWithCommit(int handle) { g_syncWithCommit = handle; }

int btWriteFailed(int idx, int st) {
  if (st != ST_OSERR || idx < 0 || idx >= kOpenFiles) return st;
  OpenFileEntry& e = metrpo[idx];
  if (e.handle != 0 && e.access == 2 && e.journalMode != 0 && e.failed == 0) e.failed = errno != 0 ? errno : EIO;
  return st;
}

int btUndoOpen(int32_t handle) {
  const int idx = SZUFD(handle);
  if (idx < 0 || metrpo[idx].access != 2 || metrpo[idx].journalMode == 0) return ST_NOTOPEN;
  return undoOpen(idx);
}

int btEntriesOf(const int32_t* handles, int count, int* idx) {
  // No more files can be open than the table holds: a longer list repeats one.
  if (count < 0 || count > kOpenFiles) return ST_NOTOPEN;
  for (int i = 0; i < count; ++i) {
    idx[i] = SZUFD(handles[i]);
    if (idx[i] < 0 || std::find(idx, idx + i, idx[i]) != idx + i) return ST_NOTOPEN;
  }
  return ST_OK;
}

int btCloseFiles(const int32_t* handles, int count) {
  int all[kOpenFiles];
  int rc = btEntriesOf(handles, count, all);
  if (rc != ST_OK) return rc;
  int idx[kOpenFiles];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const int x = all[i];
    if (!lastClose(x)) continue;
    if (metrpo[x].access == 2) {
      idx[n++] = x;
      continue;
    }
    rc = releaseEntry(x);
    if (rc != ST_OK) return rc;
  }
  return commitClose(idx, n);
}

int CLOSEG() {
  for (int i = 0; i < kOpenFiles; ++i) {
    while (metrpo[i].handle != 0 && metrpo[i].openCount != 0) {
      int16_t before = metrpo[i].openCount;
      int32_t h = metrpo[i].handle;
      int rc;
      if (metrpo[i].type == 'B') {
        if (btCloseIndex) {
          rc = btCloseIndex(h);
        } else {
          wskext = 1;
          rc = CLOSEF(h);
        }
      } else {
        rc = CLOSEF(h);
      }
      if (rc != 0) std::printf("\nblad przy zamykaniu bazy, rc =%4d", rc);
      // A close that keeps failing without lowering the count is not repeated.
      if (metrpo[i].handle == h && metrpo[i].openCount == before) break;
    }
  }
  // Every file is closed: so are the handles kept for a reopen.
  plat::close_kept();
  std::fflush(stdout);
  errno = 0;
  return 0;
}

// ------------------------------------------------------ information calls

int INFORD(int32_t handle, char* path64, char* type, int32_t* blockLen, int32_t* records,
           int32_t* freeCount, int32_t* indexCount) {
  int idx = SZUFD(handle);
  if (idx < 0) return ST_NOTOPEN;
  const OpenFileEntry& e = metrpo[idx];
  std::memcpy(path64, e.path, kPathSize);
  *type = e.type;
  *blockLen = e.blockLen;
  *records = e.records;
  *freeCount = e.freeCount;
  *indexCount = e.type == 'B' ? e.indexCount : 0;
  return ST_OK;
}

int INFORMr(int32_t handle, int32_t* blocks) {
  int idx = SZUFD(handle);
  if (idx < 0) return ST_NOTOPEN;
  *blocks = metrpo[idx].blocks;
  return ST_OK;
}

int USTmetrda(int32_t handle) {
  int idx = SZUFD(handle);
  if (idx < 0) return ST_NOTOPEN;
  std::memcpy(metrpo[idx].tail, metrda + kHeaderTail, kTailSize);
  return ST_OK;
}
