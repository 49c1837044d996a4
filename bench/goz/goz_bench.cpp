// GOZ's repair of one block file against reading the same file with
// `cat file >/dev/null`: a document file (.baz, two-block documents that
// each pass the document test), a document file of a catalogue's shape
// (most documents of one block, some of two or three, each of many
// elements; also beside the core's own full read of it, every record
// through GETREC) and an index file (.ind, one-block pages)
// of --gb gigabytes each, repaired with the record-chain check as /P runs
// it (btREST's free-chain walk, the scan of every block with each record's
// chain, the header written back).  Times are seconds per GB; the ratio
// GOZ / cat of each file is the median of the rounds, the two taking turns
// to go first.  Warm: the file in the page cache (read once before); cold:
// the file's pages dropped from the cache before each run (posix_fadvise,
// where the system follows it).  The warm ratios go to the table of
// ratios, held to 3.  Then btREST's replay of a journal left by a write
// open that stopped: seconds and MB/s per journal size.
//
// Last, the whole program as a night job runs it (`GOZ KAT /N /P`: the
// three files, the detailed check of every index, the keys of every index
// compared with the documents) on a catalogue the core built (--docs
// documents of about 1 KB, six indexes, every key made as a save makes
// it), beside `cat` of its three files and beside the core's own full
// read of every document (CZYTbaz).
//
//   goz_bench [--gb=N] [--docs=D] [--rounds=R] [--tmpfs]
//
// The files live in a fresh directory under the benchmark's own folder
// (the build tree, on the disk; --tmpfs: /dev/shm; $QEL_BENCH_DIR
// overrides), removed at the end: 2 * N GB.  --gb=0 leaves out the block
// files and the replay, --docs=0 the whole run.  A smoke run
// (QEL_BENCH_SMOKE=1) takes 4 MB files, one round, small journals and 300
// documents.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/nux/nuxbench.h"
#include "console/DOS-EKR.h"
#include "platform/dosfile.h"
#include "programs/maint/goz/GOZ.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "tests/support/fixture.h"

namespace {

constexpr int32_t kDocL = 502;   // a document file's block data length
constexpr int32_t kIndL = 1024;  // an index file's
constexpr int32_t kDocText = 900;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "goz_bench: %s\n", what);
  std::exit(1);
}

// Appends a stored document's header (entered 2024-03-05, never modified,
// count elements, no superior or subordinates) to its record r.
void appendHeader(std::vector<uint8_t>& r, int16_t count) {
  DocumentHeader h;
  std::memcpy(h.entryDate, "240305", 6);
  std::memset(h.modDate, ' ', 6);
  h.count = count;
  h.superior = 0;
  h.subordinates = 0;
  uint8_t head[kDocHeaderSize];
  packDocHeader(h, head);
  r.insert(r.end(), head, head + kDocHeaderSize);
}

// A stored document of kDocText bytes of text, one element: its record.
std::vector<uint8_t> documentRecord() {
  std::vector<uint8_t> r(kDocText, 'a');
  r[kDocText - 1] = kTextEnd;
  uint8_t entry[kDocEntrySize];
  packDocEntry(ElementEntry{1, 0}, entry);
  r.insert(r.end(), entry, entry + kDocEntrySize);
  appendHeader(r, 1);
  return r;
}

// The index directory record of the benchmark's index file (block 1): one
// index "TW" of 40-byte keys whose root is block 2.
void directoryRecord(uint8_t* data, int32_t L) {
  std::memset(data, 0, static_cast<size_t>(L));
  packDirHead(0, 1, data);
  IndexDescriptor d{};
  d.root = 2;
  d.keys = 0;
  d.handle = 0;
  d.keyType = 'A';
  d.keyType2 = ' ';
  d.elements = 40;
  d.keyBytes = static_cast<int16_t>(DLKLU('A', 40));
  d.dataLen = 0;
  d.entrySize = static_cast<int16_t>(((d.keyBytes + 3) & ~3) + 8);
  d.order = static_cast<int16_t>((L - 16) / (2 * d.entrySize));
  d.symbol[0] = 'T';
  d.symbol[1] = 'W';
  d.dups = 'D';
  packDirEntry(d, data + dirEntryOffset(0));
}

// Writes a sound closed block file of about bytes bytes, written in large
// steps: type 'D' of two-block documents, or type 'B' of one-block pages
// (each marked a page of "TW") behind a directory record in block 1, as an
// index file holds them.
void writeFile(const std::string& name, int64_t bytes, char type) {
  const int32_t L = type == 'D' ? kDocL : kIndL;
  const int32_t bb = L + kBlockHead;
  int32_t blocks = static_cast<int32_t>((bytes - kHeaderSize) / bb);
  if (type == 'D') blocks &= ~1;
  if (blocks < 2) blocks = 2;
  BlockFileHeader h;
  h.blocks = blocks;
  h.records = type == 'D' ? blocks / 2 : blocks;
  h.firstDir = type == 'B' ? 1 : 0;
  h.indexCount = type == 'B' ? 1 : 0;
  h.freeCount = 0;
  h.freeHead = -1;
  h.blockLen = static_cast<int16_t>(L);
  h.state = 'Z';
  h.type = type;
  std::vector<uint8_t> out(kHeaderSize);
  packHeader(h, out.data());
  const int fd = plat::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) fail("cannot create a file");
  const std::vector<uint8_t> rec = documentRecord();
  const int32_t rest = static_cast<int32_t>(rec.size()) - L;
  std::vector<uint8_t> block(static_cast<size_t>(bb));
  for (int32_t n = 1; n <= blocks; ++n) {
    std::memset(block.data(), 0, block.size());
    if (type == 'B') {
      packBlockHead(BlockHead{0, 0, static_cast<int16_t>(L)}, block.data());
      uint8_t* page = block.data() + kBlockHead;
      if (n == 1) {
        directoryRecord(page, L);
      } else {
        std::memset(page, 'k', static_cast<size_t>(L));
        // The page's head: parent, count, symbol, the mark K.
        std::memset(page, 0, 12);
        page[6] = 'T';
        page[7] = 'W';
        page[8] = 'K';
      }
    } else if (n % 2 == 1) {
      packBlockHead(BlockHead{0, n + 1, static_cast<int16_t>(L)}, block.data());
      std::memcpy(block.data() + kBlockHead, rec.data(), static_cast<size_t>(L));
    } else {
      packBlockHead(BlockHead{0, 0, static_cast<int16_t>(-rest)}, block.data());
      std::memcpy(block.data() + kBlockHead, rec.data() + L, static_cast<size_t>(rest));
    }
    out.insert(out.end(), block.begin(), block.end());
    if (out.size() >= (8u << 20) || n == blocks) {
      if (plat::write(fd, out.data(), static_cast<uint32_t>(out.size())) != static_cast<int32_t>(out.size()))
        fail("cannot write a file");
      out.clear();
    }
  }
  plat::datasync(fd);
  plat::close_settled(fd);
}

// A stored document of the shape a catalogue holds: elements texts of a
// few to some hundred bytes (each ended by the end byte), their entries,
// the header with its dates.  size: about the record's length.
std::vector<uint8_t> shapedRecord(uint32_t seed, int32_t size) {
  std::vector<uint8_t> text;
  std::vector<ElementEntry> entries;
  while (static_cast<int32_t>(text.size() + 6 * (entries.size() + 1)) + kDocHeaderSize + 8 < size) {
    const int32_t room = size - static_cast<int32_t>(text.size() + 6 * (entries.size() + 1)) - kDocHeaderSize;
    const int32_t len = std::max<int32_t>(1, std::min<int32_t>(room - 1, 8 + static_cast<int32_t>(seed % 60)));
    entries.push_back(ElementEntry{static_cast<int32_t>(1 + seed % 40), static_cast<uint16_t>(text.size())});
    for (int32_t i = 0; i < len; ++i) text.push_back(static_cast<uint8_t>('a' + (seed + i) % 26));
    text.push_back(kTextEnd);
    seed = seed * 1103515245u + 12345u;
  }
  std::vector<uint8_t> r = text;
  for (const ElementEntry& e : entries) {
    uint8_t b[kDocEntrySize];
    packDocEntry(e, b);
    r.insert(r.end(), b, b + kDocEntrySize);
  }
  appendHeader(r, static_cast<int16_t>(entries.size()));
  return r;
}

// Writes a sound closed document file of about bytes bytes as a catalogue
// holds one: most documents of one block (150 to 480 bytes), a quarter of
// two, one in twenty of three; each document's blocks side by side, its
// first the last written (its links run back), as the writers lay them.
// The first blocks of the records in firsts.
void writeCatalogue(const std::string& name, int64_t bytes, std::vector<int32_t>& firsts) {
  const int32_t L = kDocL;
  const int32_t bb = L + kBlockHead;
  const int32_t want = std::max<int32_t>(8, static_cast<int32_t>((bytes - kHeaderSize) / bb));
  std::vector<uint8_t> body;
  body.reserve(static_cast<size_t>(want + 4) * static_cast<size_t>(bb));
  firsts.clear();
  uint32_t seed = 20261217u;
  int32_t blocks = 0;
  while (blocks < want) {
    seed = seed * 1664525u + 1013904223u;
    const uint32_t pick = seed % 20;
    const int32_t size = pick == 0 ? 1100 + static_cast<int32_t>(seed % 300)
                         : pick <= 5 ? 560 + static_cast<int32_t>(seed % 400)
                                     : 150 + static_cast<int32_t>(seed % 330);
    const std::vector<uint8_t> rec = shapedRecord(seed, size);
    const int32_t k = static_cast<int32_t>((rec.size() + static_cast<size_t>(L) - 1) / static_cast<size_t>(L));
    // Blocks blocks + 1 .. blocks + k; the first is the highest.
    for (int32_t b = 0; b < k; ++b) {
      // Block blocks + 1 + b holds piece k - 1 - b.
      const int32_t piece = k - 1 - b;
      const int32_t from = piece * L;
      const int32_t len = std::min<int32_t>(L, static_cast<int32_t>(rec.size()) - from);
      std::vector<uint8_t> block(static_cast<size_t>(bb), 0);
      const int32_t n = blocks + 1 + b;
      const int32_t next = piece + 1 < k ? n - 1 : 0;
      packBlockHead(BlockHead{0, next, static_cast<int16_t>(piece == 0 ? len : -len)}, block.data());
      std::memcpy(block.data() + kBlockHead, rec.data() + from, static_cast<size_t>(len));
      body.insert(body.end(), block.begin(), block.end());
    }
    blocks += k;
    firsts.push_back(blocks);
  }
  BlockFileHeader h;
  h.blocks = blocks;
  h.records = static_cast<int32_t>(firsts.size());
  h.firstDir = 0;
  h.indexCount = 0;
  h.freeCount = 0;
  h.freeHead = -1;
  h.blockLen = static_cast<int16_t>(L);
  h.state = 'Z';
  h.type = 'D';
  std::vector<uint8_t> head(kHeaderSize);
  packHeader(h, head.data());
  const int fd = plat::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) fail("cannot create a file");
  if (!plat::write_whole(fd, head.data(), kHeaderSize)) fail("cannot write a file");
  for (size_t at = 0; at < body.size(); at += 8u << 20) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(8u << 20, body.size() - at));
    if (!plat::write_whole(fd, body.data() + at, n)) fail("cannot write a file");
  }
  plat::datasync(fd);
  plat::close_settled(fd);
}

// The core's own full read of a document file: every record read through
// the storage engine (GETREC), as a program that reads every document does.
void coreRead(const std::string& name, const std::vector<int32_t>& firsts) {
  int32_t h = 0, L = 0;
  if (OPENF(name.c_str(), 'R', &h, &L) != 0) fail("OPENF");
  std::vector<uint8_t> buf(70000);
  for (int32_t n : firsts) {
    int32_t len = static_cast<int32_t>(buf.size());
    if (GETREC(h, n, buf.data(), &len) != 0) fail("GETREC");
  }
  if (CLOSEF(h) != 0) fail("CLOSEF");
}

int64_t sizeOf(const std::string& name) {
  const int fd = plat::open(name, O_RDONLY);
  const int64_t n = fd >= 0 ? plat::filelength(fd) : 0;
  if (fd >= 0) plat::close_settled(fd);
  return n;
}

void dropCached(const std::string& name) {
  const int fd = plat::open(name, O_RDONLY);
  if (fd < 0) return;
  plat::drop_cached(fd, 0, plat::filelength(fd));
  plat::close_settled(fd);
}

// `cat name >/dev/null`.
void cat(const std::string& name) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    ::execlp("cat", "cat", name.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("cat failed");
}

// GOZ on one file as /N /P run it.
void repair(const std::string& name, int kind) {
  if (GOZ(name.c_str(), kind) != 0) fail("GOZ could not open the file");
}

struct Result {
  double gozWarm, catWarm, ratioWarm, gozCold, catCold, ratioCold;
};

Result measure(const std::string& name, int kind, int rounds) {
  const double gb = static_cast<double>(sizeOf(name)) / 1e9;
  cat(name);  // warm
  const qelbench::Paired warm = qelbench::pairedRounds(rounds, [&] { repair(name, kind); }, [&] { cat(name); });
  std::vector<double> g, c, r;
  for (int i = 0; i < rounds; ++i) {
    dropCached(name);
    const double tg = qelbench::seconds([&] { repair(name, kind); });
    dropCached(name);
    const double tc = qelbench::seconds([&] { cat(name); });
    g.push_back(tg);
    c.push_back(tc);
    r.push_back(tg / tc);
  }
  return Result{warm.ours / gb, warm.other / gb, warm.ratio,
                qelbench::median(g) / gb, qelbench::median(c) / gb, qelbench::median(r)};
}

// A document file of n records, rewritten whole by a write open under a
// journal that then stops: btREST's replay, timed.  Returns the journal's
// size in MB and the seconds.
std::pair<double, double> replay(int32_t n) {
  const char* name = "rp.baz";
  plat::remove(name);
  plat::remove("rp.ba~");
  if (MAKEF(name, kDocL) != 0) fail("MAKEF");
  int32_t h = 0, L = 0;
  if (OPENF(name, 'W', &h, &L) != 0) fail("OPENF");
  const std::vector<uint8_t> rec = documentRecord();
  for (int32_t i = 0; i < n; ++i) {
    int32_t r = 0;
    if (ADDREC(h, &r, rec.data(), static_cast<int32_t>(rec.size()), 1) > ST_FEWFREE) fail("ADDREC");
  }
  if (CLOSEF(h) != 0) fail("CLOSEF");
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    int32_t hh = 0, LL = 0;
    if (OPENF(name, 'V', &hh, &LL) != 0) ::_exit(1);
    std::vector<uint8_t> other = rec;
    other[0] = 'b';
    for (int32_t r = 1; r <= metrpo[0].blocks; ++r)
      if (PUTREC(hh, r, other.data(), static_cast<int32_t>(other.size())) == ST_OK) {
      }
    if (btFlushAllHeld() != 0) ::_exit(2);
    ::_exit(0);  // stopped: no close
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the write open failed");
  const double mb = static_cast<double>(sizeOf("rp.ba~")) / 1e6;
  int rc = 0;
  const double s = qelbench::seconds([&] { rc = btREST(name, 0, nullptr); });
  if (rc != RS_OK) fail("btREST");
  return {mb, s};
}

// The catalogue KAT of docs documents of NUX's benchmarks (six indexes),
// each saved with its keys as the cataloguing program saves a new one.
void buildCatalogue(int docs) {
  ::mkdir("TMP", 0775);
  if (!qelfix::build("KAT", nuxbench::kStructure, 1014).empty()) fail("cannot build the catalogue");
  if (qelfix::open("KAT", 'w', 0) != 0) fail("cannot open the catalogue");
  for (int i = 1; i <= docs; ++i) {
    qelfix::Document d;
    if (!qelfix::parseDocument(nuxbench::document(i), d) || !qelfix::load(d)) fail("bad document");
    if (PISZbaz(0, 0) != 0 || KLbaz(1, -1, -1) != 0) fail("cannot save a document");
  }
  qelfix::close();
}

// The program GOZ of the build on KAT as a night job runs it; its exit code.
int gozRun() {
  const std::string path = std::string(QEL_BIN_DIR) + "/GOZ";
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    ::execl(path.c_str(), path.c_str(), "KAT", "/N", "/P", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `cat` of the catalogue's three files.
void catCatalogue() {
  for (const char* f : {"KAT.BAZ", "KAT.IND", "KAT.ORG"}) cat(f);
}

// The core's full read: every document of KAT read by number (CZYTbaz).
void coreReadCatalogue(int docs) {
  if (qelfix::open("KAT", 'r', 0) != 0) fail("cannot open the catalogue");
  qelbench::readToEnd(docs);
  qelfix::close();
}

// The whole run on a catalogue of docs documents.
void wholeRun(int docs, int rounds) {
  const double t0 = qelbench::seconds([&] { buildCatalogue(docs); });
  plat::remove("qelv.hlp");
  qelbench::writeFile("qelv.hlp", "$Hqel1\r\nHELP\r\n");
  // The first run, untimed, finds the catalogue whole.
  if (gozRun() != 0) fail("GOZ did not find the catalogue whole");
  const double mb = static_cast<double>(sizeOf("KAT.BAZ") + sizeOf("KAT.IND") + sizeOf("KAT.ORG")) / 1e6;
  const qelbench::Paired byCat = qelbench::pairedRounds(rounds, [&] {
    if (gozRun() != 0) fail("GOZ did not end with 0");
  }, catCatalogue);
  const qelbench::Paired byCore = qelbench::pairedRounds(rounds, [&] {
    if (gozRun() != 0) fail("GOZ did not end with 0");
  }, [&] { coreReadCatalogue(docs); });
  std::printf("\nGOZ KAT /N /P: %d documents, %.1f MB in three files (built in %.1f s)\n", docs, mb, t0);
  std::printf("GOZ %.3f s, cat %.3f s, ratio %.2f\n", byCat.ours, byCat.other, byCat.ratio);
  std::printf("GOZ %.3f s, core full read %.3f s, ratio %.2f\n", byCore.ours, byCore.other, byCore.ratio);
  qelbench::reportRatio("goz whole run / cat of the catalogue, warm", qelbench::figure(byCat.ours, "s"),
                        qelbench::figure(byCat.other, "s"), byCat.ratio);
  qelbench::reportRatio("goz whole run / core full read of the catalogue, warm", qelbench::figure(byCore.ours, "s"),
                        qelbench::figure(byCore.other, "s"), byCore.ratio);
}

}  // namespace

int main(int argc, char** argv) {
  const bool tmpfs = qelbench::takeTmpfsFlag(argc, argv);
  double gbWanted = qelbench::smoke() ? 0.004 : 1.0;
  int rounds = qelbench::smoke() ? 1 : 3;
  int docs = qelbench::sized(100000, 300);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--gb=", 5) == 0) gbWanted = std::atof(argv[i] + 5);
    else if (std::strncmp(argv[i], "--docs=", 7) == 0) docs = std::atoi(argv[i] + 7);
    else if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::atoi(argv[i] + 9);
    else {
      std::fprintf(stderr, "usage: goz_bench [--gb=N] [--docs=D] [--rounds=R] [--tmpfs]\n");
      return 2;
    }
  }
  if (rounds < 1) rounds = 1;
  qelbench::WorkDir dir("qelbench-goz", qelbench::diskRoot(tmpfs));
  // No key at all: under /N /P GOZ waits at no message, and a wait would
  // meet the end of the key script and stop the run.
  qelbench::headlessWithEscapes(dir, 0);
  EKRust();
  // GOZ's own options as a night job gives them: /N no warning screen, /P
  // every question yes and no wait for a key (no Esc either).
  {
    char prog[] = "GOZ", n[] = "/N", p[] = "/P";
    char* args[] = {prog, n, p, nullptr};
    GOZopcje(3, args);
  }

  if (docs > 0) wholeRun(docs, rounds);
  if (gbWanted <= 0) return 0;

  const int64_t bytes = static_cast<int64_t>(gbWanted * 1e9);
  writeFile("bz.baz", bytes, 'D');
  writeFile("ix.ind", bytes, 'B');
  std::printf("files on %s: bz.baz %.3f GB, ix.ind %.3f GB; %d rounds\n", qelbench::fsKind(dir.path()),
              static_cast<double>(sizeOf("bz.baz")) / 1e9, static_cast<double>(sizeOf("ix.ind")) / 1e9, rounds);
  const Result baz = measure("bz.baz", 0, rounds);
  const Result ind = measure("ix.ind", 2, rounds);
  std::printf("\n%-8s %12s %12s %8s %12s %12s %8s\n", "file", "GOZ s/GB", "cat s/GB", "warm", "GOZ s/GB",
              "cat s/GB", "cold");
  std::printf("%-8s %12.3f %12.3f %8.2f %12.3f %12.3f %8.2f\n", ".baz", baz.gozWarm, baz.catWarm, baz.ratioWarm,
              baz.gozCold, baz.catCold, baz.ratioCold);
  std::printf("%-8s %12.3f %12.3f %8.2f %12.3f %12.3f %8.2f\n", ".ind", ind.gozWarm, ind.catWarm, ind.ratioWarm,
              ind.gozCold, ind.catCold, ind.ratioCold);
  qelbench::reportRatio("goz chain check .baz / cat, warm", qelbench::figure(baz.gozWarm, "s/GB"),
                        qelbench::figure(baz.catWarm, "s/GB"), baz.ratioWarm, "<= 3");
  qelbench::reportRatio("goz chain check .ind / cat, warm", qelbench::figure(ind.gozWarm, "s/GB"),
                        qelbench::figure(ind.catWarm, "s/GB"), ind.ratioWarm, "<= 3");
  qelbench::reportRatio("goz chain check .baz / cat, cold", qelbench::figure(baz.gozCold, "s/GB"),
                        qelbench::figure(baz.catCold, "s/GB"), baz.ratioCold);
  plat::remove("bz.baz");
  plat::remove("ix.ind");

  // A catalogue's document file of real shape, beside cat and beside the
  // core's own full read of it.
  std::vector<int32_t> firsts;
  writeCatalogue("kt.baz", bytes, firsts);
  const double ktGb = static_cast<double>(sizeOf("kt.baz")) / 1e9;
  cat("kt.baz");
  const Result kt = measure("kt.baz", 0, rounds);
  const qelbench::Paired core =
      qelbench::pairedRounds(rounds, [&] { coreRead("kt.baz", firsts); }, [&] { cat("kt.baz"); });
  std::printf("\ncatalogue kt.baz: %.3f GB, %zu documents\n", ktGb, firsts.size());
  std::printf("%-8s %12.3f %12.3f %8.2f %12.3f %12.3f %8.2f\n", "kt.baz", kt.gozWarm, kt.catWarm, kt.ratioWarm,
              kt.gozCold, kt.catCold, kt.ratioCold);
  std::printf("core full read %.3f s/GB, cat %.3f s/GB, ratio %.2f\n", core.ours / ktGb, core.other / ktGb, core.ratio);
  qelbench::reportRatio("goz chain check catalogue .baz / cat, warm", qelbench::figure(kt.gozWarm, "s/GB"),
                        qelbench::figure(kt.catWarm, "s/GB"), kt.ratioWarm, "<= 3");
  qelbench::reportRatio("core full read catalogue .baz / cat, warm", qelbench::figure(core.ours / ktGb, "s/GB"),
                        qelbench::figure(core.other / ktGb, "s/GB"), core.ratio);
  plat::remove("kt.baz");

  std::printf("\nbtREST replay of a journal\n%12s %10s %10s\n", "journal MB", "s", "MB/s");
  const std::vector<int32_t> sizes = qelbench::smoke() ? std::vector<int32_t>{200} : std::vector<int32_t>{2000, 20000, 100000};
  for (int32_t n : sizes) {
    const auto [mb, s] = replay(n);
    std::printf("%12.1f %10.3f %10.1f\n", mb, s, s > 0 ? mb / s : 0.0);
  }
  return 0;
}
