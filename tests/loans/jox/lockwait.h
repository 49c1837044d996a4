// What the lock-wait tables of the desk and the cataloguing program share:
// the access letters, the locks held by this process as another program
// holds them, a program run beside the test, and the checks that nothing
// was refused and nothing is left to repair.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dosfile.h"
#include "storage/blockfile.h"
#include "support/harness.h"

namespace lockwait {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

inline const char* const kWait = "baza chwilowo zajęta";

// The access letters of the list entry shared by the desk and QEL.
inline const char* const kLetters[] = {"T", "Z", "CW", "CWM", "CWMU", "CWMUZ", "TWMU", "TWMUZ", "TKWMU", "WMUZ"};

inline bool takesLocks(const std::string& letters) { return letters.find_first_of("WMU", 1) != std::string::npos; }
// QEL writes documents under an entry whose first letter is T, K, Z or C.
inline bool qelWrites(const std::string& letters) { return std::string("TKZC").find(letters[0]) != std::string::npos; }

inline RunOptions run(const std::string& tag) {
  RunOptions o;
  o.env = {{"QEL_CLOCK", "2024-03-05 09:00:00"}};
  o.run_tag = tag;
  return o;
}

// ---------------------------------------------------------------- holds

// A lock held by this process as another program holds it, let go by
// release() (or at the end of its life).
class Hold {
 public:
  virtual ~Hold() = default;
  virtual void release() = 0;
};

// The books database's lock file: the owner line of a live program on this
// host (this process) and the owner's lock on the whole file.
class LockFileHold : public Hold {
 public:
  explicit LockFileHold(const std::string& path) : path_(path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Not inherited by the programs this test starts: the lock is this
    // process's alone.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
    EXPECT_GE(fd_, 0) << path;
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string owner = std::string(host) + " " + std::to_string(::getpid()) + "\n";
    EXPECT_EQ(::write(fd_, owner.data(), owner.size()), static_cast<ssize_t>(owner.size()));
    EXPECT_EQ(plat::lock(fd_, 0, 0, true, false), 0);
  }
  ~LockFileHold() override { release(); }
  void release() override {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// A block file open for writing: its write lock taken, then its header's
// state M; let go in the other order, the header as it was.  With open
// false the header stays closed: the look a program ending its work takes
// at a closed file, under its write lock, before it removes the file's idle
// journal.
class WriteHold : public Hold {
 public:
  explicit WriteHold(const std::string& path, bool open = true) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd_, 0) << path;
    EXPECT_EQ(plat::lock(fd_, 0, 0, true, false), 0);
    EXPECT_EQ(::pread(fd_, &state_, 1, kStateAt), 1);
    const char m = open ? 'M' : state_;
    EXPECT_EQ(::pwrite(fd_, &m, 1, kStateAt), 1);
  }
  ~WriteHold() override { release(); }
  void release() override {
    if (fd_ < 0) return;
    EXPECT_EQ(::pwrite(fd_, &state_, 1, kStateAt), 1);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  char state_ = 0;
};

// Several locks held at once, let go in the order the holder lets them go
// (its files closed, then its lock file removed).
class Holds : public Hold {
 public:
  void add(std::unique_ptr<Hold> h) { holds_.push_back(std::move(h)); }
  void release() override {
    for (auto& h : holds_) h->release();
  }

 private:
  std::vector<std::unique_ptr<Hold>> holds_;
};

// The books database's lock file, and the file given being written under
// it (nullptr: the lock file alone); with open false, the file only
// looked at under its write lock, as at a clean end.
inline std::unique_ptr<Hold> lockAnd(const Sandbox& box, const char* file, bool open = true) {
  auto h = std::make_unique<Holds>();
  if (file) h->add(std::make_unique<WriteHold>(box.path(file), open));
  h->add(std::make_unique<LockFileHold>(box.path("TMP/ksiazki.tmp")));
  return h;
}

// Waits until what is awaited holds; a bound against a test that would
// hang, far beyond any run.
inline bool until(const std::function<bool()>& awaited) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  while (!awaited()) {
    if (std::chrono::steady_clock::now() > bound) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A program run beside the test (from a thread of its own), on the list
// file `list`.
class Beside {
 public:
  Beside(const Sandbox& box, const std::string& program, const std::string& keys, const RunOptions& o,
         const std::string& list = "bazospis")
      : Beside(box, program, std::vector<std::string>{list}, keys, o) {}
  // With the arguments given.
  Beside(const Sandbox& box, const std::string& program, const std::vector<std::string>& args, const std::string& keys,
         const RunOptions& o)
      : thread_([this, &box, program, args, keys, o] {
          result_ = box.run(program, args, keys, o);
          done_ = true;
        }) {}
  ~Beside() {
    if (thread_.joinable()) thread_.join();
  }
  bool done() const { return done_; }
  RunResult join() {
    thread_.join();
    return result_;
  }

 private:
  RunResult result_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Whether a program's screens, flushed to the file given (QEL_FLUSHES),
// showed the wait for a database another program holds.
inline bool waitShown(const Sandbox& box, const std::string& flushes) {
  return box.exists(flushes) && box.read(flushes).find(kWait) != std::string::npos;
}

// A desk run beside the test on the list bazospis, held at the pauses
// asked: as it takes its lock (the link of the lock file `lock`, e.g.
// "kat.tmp") and at the nth write of a file (`write`, "kat.jox:2"); an
// empty one is not set.  heldAtLock() and heldAtWrite() wait until it
// stands there or has ended, and say whether it stands; goFromLock() and
// goFromWrite() let it on.  Whatever a row's end, both pauses are let go
// (letGo()) before the desk is joined, when the holder goes.
class HeldDesk {
 public:
  HeldDesk(const Sandbox& box, const std::string& keys, const std::string& lock, const std::string& write,
           RunOptions o = run("desk"))
      : box_(box) {
    if (!lock.empty()) o.link_pause = lock + ":1:" + box.path("lockD") + ":" + box.path("goLockD");
    if (!write.empty()) o.write_pause = write + ":" + box.path("hitD") + ":" + box.path("goD");
    o.timeout_seconds = 300;
    desk_ = std::make_unique<Beside>(box, "JOX", keys, o);
  }
  ~HeldDesk() { letGo(); }
  HeldDesk(const HeldDesk&) = delete;
  HeldDesk& operator=(const HeldDesk&) = delete;

  bool heldAtLock() { return standsAt("lockD"); }
  bool heldAtWrite() { return standsAt("hitD"); }
  void goFromLock() const { box_.write("goLockD", ""); }
  void goFromWrite() const { box_.write("goD", ""); }
  void letGo() const {
    goFromLock();
    goFromWrite();
  }
  bool done() const { return desk_->done(); }
  RunResult join() { return desk_->join(); }

 private:
  bool standsAt(const char* hit) {
    until([&] { return box_.exists(hit) || desk_->done(); });
    return box_.exists(hit);
  }

  const Sandbox& box_;
  std::unique_ptr<Beside> desk_;
};

// Whatever a row's end, nobody stays held: the desk, and the program
// beside it held at "hitW" until "goW".
struct NobodyStaysHeld {
  const Sandbox& box;
  HeldDesk& jox;
  ~NobodyStaysHeld() {
    jox.letGo();
    box.write("goW", "");
  }
};

inline void expectNoRefusal(const RunResult& r) {
  const std::string s = r.screen_text();
  for (const char* text : {"BŁĄD PRZY OTWIERANIU", "rekord zatrzymany", "uprawnienia sieciowe",
                           "Nie można założyć blokady", "Baza niedostępna", "NIE MOŻNA OTWORZYĆ", "naprawić"})
    EXPECT_EQ(s.find(text), std::string::npos) << text << "\n" << s;
}

// Nothing the programs leave needs the repair: no lock file, every block
// file's header closed, and no journal beside a file but one kept between
// opens (letter Z), which the next write open takes over.
inline void expectNothingToRepair(const Sandbox& box, const std::string& letters) {
  EXPECT_TRUE(!box.exists("TMP") || std::filesystem::is_empty(box.path("TMP")));
  for (const std::string& f : box.files()) {
    for (const char* ext : {".BAZ", ".IND", ".ORG", ".JOX"}) {
      if (f.size() > 4 && f.compare(f.size() - 4, 4, ext) == 0) {
        EXPECT_EQ(box.read(f).at(kStateAt), 'Z') << f;
      }
    }
    if (letters.find('Z') == std::string::npos) {
      EXPECT_NE(f.back(), '~') << f;
    }
  }
}

}  // namespace lockwait
