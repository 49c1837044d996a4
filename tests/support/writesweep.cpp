// The write sweep (writesweep.h).
#include "support/writesweep.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

namespace qeltest {

namespace {

const char* endingName(SweepEnding e) {
  switch (e) {
    case SweepEnding::kEsc: return "Esc";
    case SweepEnding::kKeysEnd: return "KeysEnd";
    case SweepEnding::kNoTerminal: return "NoTerminal";
  }
  return "?";
}

const char* errName(int err) {
  switch (err) {
    case ENOSPC: return "NoRoom";
    case EIO: return "IoError";
    case EFBIG: return "PastTheSizeLimit";
  }
  return "Other";
}

// The failures and the endings of the square, in its order.
constexpr int kErrs[3] = {ENOSPC, EIO, EFBIG};
constexpr SweepEnding kEndings[3] = {SweepEnding::kEsc, SweepEnding::kKeysEnd, SweepEnding::kNoTerminal};

// The failure's place in the square, 0 to 2; a value outside the table falls to 0, the same place
// as ENOSPC.
int position(int err) {
  for (int k = 0; k < 3; ++k)
    if (kErrs[k] == err) return k;
  return 0;
}

int position(SweepEnding e) {
  for (int k = 0; k < 3; ++k)
    if (kEndings[k] == e) return k;
  return 0;
}

// Unset, empty and exactly "0" all leave the sweep thinned; anything else asks for every row.
bool fullSweep() {
  const char* v = std::getenv("QEL_WRITE_SWEEP_FULL");
  return v && *v && std::strcmp(v, "0") != 0;
}

// The cast to unsigned char matters: tolower is undefined for a negative char, which a byte above
// 127 can be.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<LoggedWrite> readLog(const std::string& path) {
  std::vector<LoggedWrite> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // "NAME OFFSET COUNT", the name possibly with blanks ("#12 (deleted)").
    const size_t c = line.rfind(' ');
    // Searching from the right keeps blanks in the name: "#12 (deleted) 4096 512" gives the file
    // "#12 (deleted)", offset 4096 and count 512. A line without two blanks is skipped.
    const size_t o = c == std::string::npos ? c : line.rfind(' ', c - 1);
    if (o == std::string::npos) continue;
    LoggedWrite w;
    w.file = line.substr(0, o);
    w.offset = std::atoll(line.c_str() + o + 1);
    w.count = static_cast<uint32_t>(std::strtoul(line.c_str() + c + 1, nullptr, 10));
    out.push_back(w);
  }
  return out;
}

// The run of a row in the sandbox: its list, its key script, its options.
RunResult runIn(const Sandbox& box, const SweptRun& run, SweepEnding ending, RunOptions o) {
  std::vector<std::string> args;
  std::string keys;
  if (!run.label.empty()) {
    args.push_back("bazospis");
    // Without a terminal the keys go into noc.skr, which the entry names, and the key string
    // passed to run stays empty. The choosing keys are left out of that script. An entry "{A=1} x"
    // becomes "{WS=noc.skr,A=1} x".
    if (ending == SweepEnding::kNoTerminal) {
      // The key script joins the entry's option block, or makes one.
      const std::string entry =
          run.entry.rfind("{", 0) == 0 ? "{WS=noc.skr," + run.entry.substr(1) : "{WS=noc.skr} " + run.entry;
      box.write("bazospis", "SYS 1\n" + run.label + " " + entry + "\n");
      box.write("noc.skr", run.work + " " + run.leave + "\n");
    } else {
      box.write("bazospis", "SYS\n" + run.label + " " + run.entry + "\n");
    }
  }
  // The night arguments replace the ordinary ones only when the run has no list entry; with a
  // label, the script in the entry does that job.
  const bool nightArgs = ending == SweepEnding::kNoTerminal && run.label.empty() && !run.nightArgs.empty();
  const std::vector<std::string>& rest = nightArgs ? run.nightArgs : run.args;
  args.insert(args.end(), rest.begin(), rest.end());
  // KeysEnd leaves out the leaving keys, so the script runs dry after the work.
  switch (ending) {
    case SweepEnding::kEsc: keys = run.choose + " " + run.work + " " + run.leave; break;
    case SweepEnding::kKeysEnd: keys = run.choose + " " + run.work; break;
    case SweepEnding::kNoTerminal: o.night = true; break;
  }
  return box.run(run.program, args, keys, o);
}

}  // namespace

std::vector<SweepKind> sweepKinds() {
  std::vector<SweepKind> out;
  for (int err : kErrs)
    for (SweepEnding e : kEndings) out.push_back({err, e});
  return out;
}

// Test names may hold only letters, digits and underscores, hence joined words such as
// "NoRoomEsc".
std::string sweepKindName(const ::testing::TestParamInfo<SweepKind>& info) {
  return std::string(errName(info.param.err)) + endingName(info.param.ending);
}

void PrintTo(const SweepKind& k, std::ostream* os) { *os << errName(k.err) << endingName(k.ending); }

bool sweepRowRuns(int nth, const SweepKind& kind) {
  if (fullSweep()) return true;
  // A Latin square: write 1 runs ENOSPC with KeysEnd, EIO with NoTerminal and EFBIG with Esc. Each
  // write thus gets three of the nine kinds, and any three consecutive writes cover all nine.
  return (nth + position(kind.err)) % 3 == position(kind.ending);
}

std::function<void(const Sandbox&)> madeOnce(const std::function<void(const Sandbox&)>& make) {
  // Made at the first call, in the process that asks (a forked child makes
  // its own): kept until the process ends.
  struct Made {
    std::shared_ptr<Sandbox> box;
    pid_t owner = 0;
  };
  // Held by shared pointer, so copies of the returned function use the same sandbox instead of
  // making one each.
  auto made = std::make_shared<Made>();
  return [made, make](const Sandbox& box) {
    if (!made->box || made->owner != ::getpid()) {
      made->box = std::make_shared<Sandbox>();
      made->owner = ::getpid();
      make(*made->box);
    }
    std::error_code ec;
    std::filesystem::copy(made->box->dir(), box.dir(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
    EXPECT_FALSE(ec) << ec.message();
  };
}

// Runs the work without a fault and returns its writes in log order. It ends with Esc whatever
// kind is being swept, so a row with another ending may make a different number of writes.
std::vector<LoggedWrite> countWrites(const SweptRun& run) {
  Sandbox box;
  run.make(box);
  RunOptions o = run.options;
  o.write_log = box.dir() + ".writes";
  const RunResult r = runIn(box, run, SweepEnding::kEsc, o);
  EXPECT_EQ(r.exit_code, 0) << "the clean run\n" << r.screen_text() << r.err;
  std::vector<LoggedWrite> w = readLog(o.write_log);
  ::unlink(o.write_log.c_str());
  return w;
}

// Runs the work once in a fresh sandbox with the nth write failing. Writes count from 1; with nth
// 0 no fault is set, and the run is judged as a clean one.
SweepOutcome runRow(const SweptRun& run, int nth, const SweepKind& kind,
                    const std::function<void(const Sandbox&, const SweepOutcome&)>& check) {
  SweepOutcome out;
  out.nth = nth;
  out.kind = kind;
  Sandbox box;
  run.make(box);
  RunOptions o = run.options;
  const std::string mark = box.dir() + ".mark";
  if (nth > 0) {
    o.write_fault = "*:" + std::to_string(kind.err) + ":" + std::to_string(nth);
    o.env.emplace_back("QEL_FAULT_MARK", mark);
  }
  out.r = runIn(box, run, kind.ending, o);
  // The mark, not nth, decides whether a write failed: a run that ends before its nth write leaves
  // no mark and is held to the clean run's exit code.
  out.failed = ::access(mark.c_str(), F_OK) == 0;
  ::unlink(mark.c_str());
  const RunResult& r = out.r;
  const std::string said = r.screen_text() + "\nstderr:\n" + r.err;
  EXPECT_FALSE(r.timed_out) << said;
  EXPECT_EQ(r.signal, 0) << said;
  // The exit code: a run that leaves the program ends with 0 exactly when
  // no write failed; a key file used up gives its own code.
  if (kind.ending == SweepEnding::kKeysEnd) {
    EXPECT_NE(r.exit_code, 0) << said;
  } else if (kind.ending == SweepEnding::kNoTerminal && !run.nightForm) {
    EXPECT_NE(r.exit_code, 0) << "no terminal for the work's question, the run ended with 0\n" << said;
    EXPECT_NE(r.err, "") << "no terminal for the work's question, nothing said on standard error\n" << said;
  } else if (out.failed) {
    EXPECT_NE(r.exit_code, 0) << "a write failed, the run ended with 0\n" << said;
  } else {
    EXPECT_EQ(r.exit_code, 0) << said;
  }
  // A night job's failure is said where its output is kept.
  if (kind.ending == SweepEnding::kNoTerminal && out.failed) {
    EXPECT_NE(r.err, "") << "a write failed, nothing said on standard error\n" << said;
  }
  // Every block file closed, no journal beside it.
  for (const std::string& f : run.blockFiles) {
    // Names are matched without regard to case, then the spelling found in the sandbox is the one
    // read.
    std::string name = f;
    for (const std::string& have : box.files())
      if (lower(have) == lower(f)) name = have;
    const std::string bytes = box.read(name);
    // The size is tested first, so a file too short to have byte 28 fails here instead of being
    // read past its end.
    EXPECT_TRUE(bytes.size() > 28 && bytes[28] == 'Z') << f << " not closed\n" << said;
  }
  for (const std::string& f : box.files()) {
    bool idle = false;
    // A listed journal is excused only after a failed write; in a clean run it counts as left
    // behind.
    for (const std::string& j : run.idleJournals) idle = idle || (out.failed && lower(f) == lower(j));
    if (!idle) {
      EXPECT_NE(f.back(), '~') << "journal left: " << f << "\n" << said;
    }
  }
  // Called while the sandbox still exists, so the caller can look into its files.
  if (check) check(box, out);
  return out;
}

// Counts the writes of a clean run, then repeats the run once for each write the kind selects. The
// result is the clean run's count, not the number of rows run.
int sweepWrites(const SweptRun& run, const SweepKind& kind,
                const std::function<void(const Sandbox&, const SweepOutcome&)>& check) {
  const std::vector<LoggedWrite> writes = countWrites(run);
  EXPECT_FALSE(writes.empty()) << "the clean run wrote nothing";
  ::testing::Test::RecordProperty("writes", static_cast<int>(writes.size()));
  for (size_t i = 0; i < writes.size(); ++i) {
    const int nth = static_cast<int>(i) + 1;
    if (!sweepRowRuns(nth, kind)) continue;
    const LoggedWrite& w = writes[i];
    SCOPED_TRACE("write " + std::to_string(nth) + " of " + std::to_string(writes.size()) + ": " + w.file + " at " +
                 std::to_string(w.offset) + ", " + std::to_string(w.count) + " bytes");
    runRow(run, nth, kind, [&](const Sandbox& box, const SweepOutcome& o) {
      // runRow does not know which write it hit, so the entry from the clean run's log is added to
      // a copy before the caller's check.
      SweepOutcome seen = o;
      seen.write = w;
      if (check) check(box, seen);
    });
    // HasFailure looks at the whole test so far, so a failure in the clean run also ends the
    // sweep, after the first selected row.
    if (::testing::Test::HasFailure()) break;
  }
  return static_cast<int>(writes.size());
}

}  // namespace qeltest
