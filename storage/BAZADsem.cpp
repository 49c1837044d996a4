// Lock files of a database, and the waits for another program's write.
//
// A lock file holds its owner ("host pid") and the owner keeps a lock on the
// whole file while it holds it.  The file appears under its name only with
// the owner line in it and already locked (plat::create_with_content), so a
// taker stopped at any step leaves either no lock file or one that names
// it.  A lock file is stale, and the next taker removes it (only while it
// can lock the file and the path still names that file) and creates its
// own, when its owner ran on this host and no longer runs, or when it names
// no owner at all (left empty by a program that wrote the name before the
// owner) and is older than kOwnerlessStale seconds.  A lock of another host
// is never taken over.
#include "storage/BAZAD.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MAS.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/stop.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "storage/BAZADint.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/ascii.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

using namespace bazad;

namespace {

// Paths of the lock files held, so that a release removes what was taken.
char g_semPath[256];
char g_nrdPath[256];

// How old a lock file that names no owner must be before it is taken over:
// a program that creates the name before writing the owner fills it in far
// sooner.
constexpr int kOwnerlessStale = 5;

std::string hostName() {
  char h[256] = {};
  if (::gethostname(h, sizeof h - 1) != 0) return "?";
  return h;
}

// The owner a lock file names ("host pid"); false when it names none: a
// pid past what a process number holds names none (never the process of
// its low bits).
bool lockOwner(const char* content, std::string& host, long& pid) {
  pid = 0;
  const std::string_view text(content);
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  size_t at = 0;
  while (at < text.size() && blank(text[at])) ++at;
  const size_t from = at;
  while (at < text.size() && !blank(text[at]) && at - from < 255) ++at;
  if (at == from) return false;
  host.assign(text.substr(from, at - from));
  while (at < text.size() && blank(text[at])) ++at;
  int32_t v = 0;
  if (plat::number_digits(text.substr(at), INT32_MAX, &v) != plat::kNumberRead || v <= 0) return false;
  pid = v;
  return true;
}

// Is the lock file behind the open handle h stale?  locked: this program
// holds the file's whole-file lock now.  Its owner line is read as every
// outside input is: its first bytes only, a stop asked taken there.
bool staleLock(int h, bool locked) {
  char content[300] = {};
  int32_t n = plat::read_input(h, content, sizeof content - 1);
  std::string host;
  long pid = 0;
  if (n > 0 && lockOwner(content, host, pid))
    return host == hostName() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
  struct stat st;
  return locked && ::fstat(h, &st) == 0 && std::time(nullptr) - st.st_mtime >= kOwnerlessStale;
}

// What takeOverStale found at a lock file's path.
enum class Found { kHeld, kGone, kNoLock };

// Removes the lock file at path when it is stale: kGone when the create
// may be tried again, kHeld while its owner may hold it.  kNoLock (errno
// says why) when what lies there is no lock file at all (a pipe, a
// device, a folder, a link that loops): nobody holds it, and waiting for
// it would never end, so the lock cannot be made there.
Found takeOverStale(const char* path) {
  int h = plat::open_plain(path, O_RDWR);
  if (h < 0) {
    if (errno == ENOENT) return Found::kGone;
    return plat::not_plain(errno) || errno == ELOOP ? Found::kNoLock : Found::kHeld;
  }
  bool locked = plat::lock(h, 0, 0, true, false) == 0;
  if (!locked && (errno == EAGAIN || errno == EACCES)) {
    plat::close_settled(h);  // its owner holds it
    return Found::kHeld;
  }
  bool stale = staleLock(h, locked);
  if (stale) {
    struct stat a, b;
    std::string lp = plat::to_linux(path);
    stale = ::fstat(h, &a) == 0 && ::stat(lp.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
            plat::remove(path) == 0;
  }
  plat::close_settled(h);
  return stale ? Found::kGone : Found::kHeld;
}

// Creates the lock file with its owner line: its handle, or -1.
int takeLockFile(const char* path) {
  std::string owner = hostName() + " " + std::to_string(static_cast<long>(::getpid())) + "\n";
  for (int round = 0; round < 3; ++round) {
    int h = plat::create_with_content(path, owner.data(), static_cast<uint32_t>(owner.size()), 0664, true);
    if (h >= 0) return h;
    if (errno != EEXIST) return -1;
    const Found found = takeOverStale(path);
    if (found == Found::kNoLock) return -1;
    if (found == Found::kHeld) {
      // Held by its owner: the lock is another program's for the moment,
      // whatever the look at its owner met on the way (EAGAIN of its lock).
      errno = EEXIST;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

bool locksOn() { return (wskop3 & 0x40) != 0; }

// A lock file or folder at path that the disk did not take (a failing
// disk, a read-only one, a file-size limit, no room): a failed write of
// the run, noted in its latch.  A full disk is said as such (0105); the
// rest with the system's reason and where, above the message of the
// failed write.  -1.
int lockRefused(int err, const char* path) {
  if (!plat::disk_full(err)) {
    EKRpri1(2100, (MZ("Nie można założyć blokady: ") + BLAsys(err)).c_str());
    EKRpri1(2200, NAZkrot(path, 0).c_str());
  }
  errno = err;
  BLAwewy();
  return -1;
}

}  // namespace

namespace {
// Whether BAZczeka has shown its notice since the last BAZczekaj began.
bool g_waitShown = false;
}  // namespace

bool BAZczekaCzas(bool first) {
  static std::time_t start = 0;
  std::tm t = plat::local_time();
  const std::time_t now = std::mktime(&t);
  if (first) start = now;
  plat::sleep_ms(20);
  return now - start < (BLAbezNadzoru() ? kBAZczekaBezNadzoru : kBAZczekaSekund);
}

bool BAZczeka(int32_t call) {
  if (call == 0) {
    EKRpriM(2300, MZ("baza chwilowo zajęta, #P"));
    plat::flush();
    g_waitShown = true;
  }
  return (BLAbezNadzoru() || KONczy() == 0) && BAZczekaCzas(call == 0);
}

BAZczekaj::BAZczekaj() : keep_(btReaderWaits) {
  btReaderWaits = BAZczeka;
  g_waitShown = false;
}

BAZczekaj::~BAZczekaj() {
  btReaderWaits = keep_;
  if (g_waitShown) CLREKRi(23);
  g_waitShown = false;
}

namespace {

// The real pause of one round of a wait for a lock file (microseconds),
// beside its 20 ms on the console's clock: the holder runs meanwhile.
constexpr int kSemaPauza = 2000;

// One round of the wait for a lock file another program holds for a moment
// (held: the rounds so far), shown by BAZczeka: the notice from the first
// round on, about 20 ms on the console's clock and a short real pause, so
// that the holder runs while this program waits (on the key-file console,
// whose clock is virtual, the wait's 200 s pass in about 25 s).  False when
// the wait has lasted its time or the operator gave it up (F10: CZYeof 1).
bool SemaCzeka(int32_t held) {
  std::this_thread::sleep_for(std::chrono::microseconds(kSemaPauza));
  return BAZczeka(held);
}

}  // namespace

std::string NUXnazwa() {
  std::string p(nameBuffer() + kNameBaz);
  p.erase(plat::ext_dot(p.c_str(), p.size()));
  return p + ".nux";
}

bool NUXtrwa() { return plat::exists(NUXnazwa()); }

namespace {
// The lock path of the database named base (its path without extension),
// without ".tmp", and where its name begins.
std::string lockStem(const char* base, size_t cap, int* name) {
  // The directory ends at the last "\\", "/" or ":": a Linux path keeps its
  // lock beside it, written the same way.
  const int p = static_cast<int>(plat::dir_length(base, cap));
  std::string s(base, static_cast<size_t>(p));
  s += p > 0 && base[p - 1] == '/' ? "TMP/" : "TMP\\";
  s.append(base + p, strnlen(base + p, cap - static_cast<size_t>(p)));
  *name = p + 4;
  return s;
}
}  // namespace

int SemaNaz() {
  int name = 0;
  const std::string s = lockStem(NAZbaz, sizeof NAZbaz, &name);
  std::snprintf(ROBtmp, sizeof ROBtmp, "%s", s.c_str());
  return name;
}

int SemaKat() {
  const int prefix = SemaNaz();
  const std::string dir(ROBtmp, static_cast<size_t>(prefix > 0 ? prefix - 1 : 0));
  if (dir.empty() || plat::is_directory(dir)) return 0;
  if (plat::mkdir(dir) == 0) return 1;
  if (!plat::store_failed(errno)) return 0;
  return lockRefused(errno, dir.c_str());
}

int SemaNrB() {
  for (int i = 0; i < 5; ++i)
    if (plat::remove(ROBtmp) == 0 || errno == ENOENT) return 0;
  return -1;
}

int SemaO(int quiet) {
  for (;;) {
    int err = 0;
    // The rounds of the wait for a lock another program holds.
    int32_t held = 0;
    bool waited = false;  // the wait lasted its time: the question
    for (int attempt = 0; attempt < 10; ++attempt) {
      int h;
      {
        // Asked quietly (whether this workstation may write at all), the
        // lock is a probe: a lock refused there (no rights, a read-only
        // disk) is said as such below, and no write of the run has failed.
        std::optional<plat::WriteTrial> probe;
        if (quiet) probe.emplace();
        h = takeLockFile(ROBtmp);
      }
      if (h >= 0) {
        if (held > 0) CLREKRi(23);
        FDsem = h;
        std::snprintf(g_semPath, sizeof g_semPath, "%s", ROBtmp);
        return 0;
      }
      err = errno;
      // A disk that does not take the lock (no room, a failing or a
      // read-only disk, a file-size limit): no other workstation to wait
      // for, and no rights to check.  Said with the system's reason, the
      // probe's too, and counted as a failed write (outside the probe's
      // trial): the run does not end with 0.
      if (plat::store_failed(err)) return lockRefused(err, ROBtmp);
      // A lock another program holds for a moment (its save, a desk's
      // lend) is waited for, shown while it lasts, for as long as the
      // wait's time on the console's clock; F10 gives it up.  The rights
      // are judged only on a lock that cannot be made at all.
      if (err == EEXIST) {
        if (SemaCzeka(held++)) {
          --attempt;
          continue;
        }
        const bool gaveUp = CZYeof == 1;
        CLREKRi(23);
        if (quiet) {
          BLAD(MZ("baza chwilowo zajęta"));
          return -1;
        }
        if (gaveUp) return -1;
        waited = true;
        break;
      }
      if (KONczy() != 0) return -1;
      if (!quiet) EKRpriM(2300, MZ("baza chwilowo zajęta, #P"));
      plat::sleep_ms(100);
      CLREKRi(23);
    }
    // Not held by another workstation: the lock cannot be made there at
    // all (no TMP folder, no rights), and the path says where.
    if (!waited && err != EEXIST) {
      EKRpri1(2100, (MZ("Nie można założyć blokady: ") + BLAsys(err)).c_str());
      EKRpri1(2200, NAZkrot(ROBtmp, 0).c_str());
    }
    if (quiet) {
      BLAN(1265);
      return -1;
    }
    EKRpri2(2300, MZ("Baza niedostępna; czy próbę powtórzyć [T/N]"));
    GOTOXY2(0x1000 + 2345);
    if (CZYtak1() != 0) return -1;
    CLREKRi(23);
  }
}

int SemaProba() {
  if (FDsem != -1) return 0;
  SemaNaz();
  std::strncat(ROBtmp, ".tmp", sizeof ROBtmp - std::strlen(ROBtmp) - 1);
  int h = takeLockFile(ROBtmp);
  if (h < 0) return -1;
  FDsem = h;
  std::snprintf(g_semPath, sizeof g_semPath, "%s", ROBtmp);
  return 0;
}

int Sema(int op) {
  // With locks off nothing is taken; a lock still held is let go all the same.
  if (!locksOn() && ((op & 0xFF) == 0 || FDsem == -1)) return 0;
  EKRscaTi();
  int pos = 0;
  DAJXY1(&pos);
  int mode = wskkur;
  CLREKRj(20, 25);
  GOTOXY2(2200);
  int rc = 0;
  if ((op & 0xFF) != 0) {
    // Only a lock this program holds is removed.
    if (FDsem != -1) {
      plat::close_settled(FDsem);
      FDsem = -1;
      std::snprintf(ROBtmp, sizeof ROBtmp, "%s", g_semPath);
      rc = SemaNrB();
    }
  } else {
    SemaNaz();
    std::strncat(ROBtmp, ".tmp", sizeof ROBtmp - std::strlen(ROBtmp) - 1);
    rc = FDsem != -1 ? 0 : SemaO(op);
  }
  GOTOXY2(pos);
  EKRdisTi();
  KURSOR(mode);
  return rc;
}

namespace {
// The other databases' locks SemaInna took and SemaInnaZwolnij has not
// removed: their paths and handles, let go by a stop (SemaInneZwolnij).
std::vector<std::pair<std::string, int32_t>> g_inneSemy;
}  // namespace

int SemaInna(const std::string& stem, int32_t* handle) {
  *handle = -1;
  if (!locksOn()) return 0;
  int name = 0;
  const std::string path = lockStem(stem.c_str(), stem.size() + 1, &name) + ".tmp";
  // SemaO takes the lock into FDsem: the current database's lock, held or
  // not, is kept aside meanwhile.
  const int32_t keepSem = FDsem;
  char keepPath[sizeof g_semPath];
  std::memcpy(keepPath, g_semPath, sizeof keepPath);
  EKRscaTi();
  int pos = 0;
  DAJXY1(&pos);
  const int mode = wskkur;
  CLREKRj(20, 25);
  GOTOXY2(2200);
  FDsem = -1;
  std::snprintf(ROBtmp, sizeof ROBtmp, "%s", path.c_str());
  const int rc = SemaO(0);
  *handle = rc == 0 ? FDsem : -1;
  if (*handle != -1) g_inneSemy.emplace_back(path, *handle);
  FDsem = keepSem;
  std::memcpy(g_semPath, keepPath, sizeof keepPath);
  GOTOXY2(pos);
  EKRdisTi();
  KURSOR(mode);
  return rc;
}

void SemaInnaZwolnij(const std::string& stem, int32_t* handle) {
  if (*handle == -1) return;
  for (size_t k = 0; k < g_inneSemy.size(); ++k)
    if (g_inneSemy[k].second == *handle) g_inneSemy.erase(g_inneSemy.begin() + static_cast<std::ptrdiff_t>(k--));
  plat::close_settled(*handle);
  *handle = -1;
  int name = 0;
  const std::string path = lockStem(stem.c_str(), stem.size() + 1, &name) + ".tmp";
  std::snprintf(ROBtmp, sizeof ROBtmp, "%s", path.c_str());
  SemaNrB();
}

void SemaInneZwolnij() {
  for (const auto& [path, h] : g_inneSemy) {
    plat::close_settled(h);
    std::snprintf(ROBtmp, sizeof ROBtmp, "%s", path.c_str());
    SemaNrB();
  }
  g_inneSemy.clear();
}

int SemaNrProba() {
  if (!locksOn() || FDnrd != -1) return 0;
  SemaNaz();
  char num[24];
  std::snprintf(num, sizeof num, ".%d", nrdok);
  std::strncat(ROBtmp, num, sizeof ROBtmp - std::strlen(ROBtmp) - 1);
  const int h = takeLockFile(ROBtmp);
  if (h < 0) return -1;
  FDnrd = h;
  std::snprintf(g_nrdPath, sizeof g_nrdPath, "%s", ROBtmp);
  return 0;
}

int SemaNr(int op) {
  if (!locksOn() && (op == 0 || FDnrd == -1)) return 0;
  if (op == 0) {
    if (FDnrd != -1) return 0;
    // The document lock carries the database's name, so that two databases
    // in one directory do not share document locks.
    SemaNaz();
    char num[24];
    std::snprintf(num, sizeof num, ".%d", nrdok);
    std::strncat(ROBtmp, num, sizeof ROBtmp - std::strlen(ROBtmp) - 1);
    int h = takeLockFile(ROBtmp);
    if (h < 0) {
      // Held by another workstation, or a disk that did not take the lock
      // (a failed write).
      if (plat::store_failed(errno)) return lockRefused(errno, ROBtmp);
      BLAN(150);
      return -1;
    }
    FDnrd = h;
    std::snprintf(g_nrdPath, sizeof g_nrdPath, "%s", ROBtmp);
    return 0;
  }
  if (FDnrd != -1) {
    plat::close_settled(FDnrd);
    FDnrd = -1;
    std::snprintf(ROBtmp, sizeof ROBtmp, "%s", g_nrdPath);
    SemaNrB();
  }
  return 0;
}
