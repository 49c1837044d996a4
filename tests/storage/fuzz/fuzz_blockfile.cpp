// Fuzz target of the block library: an arbitrary block file, and maybe a
// journal beside it, are read, opened for writing as they are, repaired,
// written and repaired again.  Nothing may crash or hang; a write open of a
// damaged file either is refused or grows the file by no more than its
// operations add; a file the repair declares sound must open for writing
// (its journal gone) and stay sound after a write open and its close.
//
// Input: byte 0 flags (1 a journal follows, 2 an index file, 4 the repair
// gets a list of its own, 8 write with the journal letter V), bytes 1-2 the
// length n of the file (little-endian), n bytes of file, the rest journal.
// The damaged write goes to a copy (G.DAT), so that the repair still meets
// the file as it came.

#include "fuzzwork.h"

#include "storage/blockfile.h"

#include <cstring>
#include <initializer_list>

using fuzzwork::check;
using fuzzwork::next;

namespace {

uint8_t g_buf[20000];
constexpr int kOps = 12;

void closeFile(int32_t h, bool index) {
  wskext = index ? 1 : 0;
  CLOSEF(h);
  wskext = 0;
}

int openFile(const char* name, char letter, bool index, int32_t* h, int32_t* L) {
  wskext = index ? 1 : 0;
  int rc = OPENF(name, letter, h, L);
  wskext = 0;
  return rc;
}

// Reads what can be read, as any reader of the file would.
void readAll(const char* name, bool index) {
  int32_t h = 0, L = 0;
  if (openFile(name, 'R', index, &h, &L) != 0) return;
  int32_t blocks = 0;
  INFORMr(h, &blocks);
  for (int32_t n = 1; n <= blocks && n <= 64; ++n) {
    int32_t len = static_cast<int32_t>(sizeof g_buf);
    GETREC(h, n, g_buf, &len);
  }
  closeFile(h, index);
}

// A write open with a few record operations, closed again; false when the
// open was refused.  A write open adds at most 15 blocks of its own, and an
// operation, which writes fewer than 3L + 40 bytes, at most 44 blocks.
bool writeSome(const char* name, bool index, char letter, bool repaired) {
  int64_t before = fuzzwork::length(name);
  int32_t h = 0, L = 0;
  int rc = openFile(name, letter, index, &h, &L);
  if (repaired) check(rc != ST_NOJOURNAL, "a sound file kept a journal that refuses the write open");
  if (rc != 0) return false;
  int32_t blocks = 0;
  INFORMr(h, &blocks);
  for (int i = 0; i < kOps; ++i) {
    int32_t n = blocks > 0 ? static_cast<int32_t>(next() % static_cast<uint32_t>(blocks)) + 1 : 1;
    int32_t len = static_cast<int32_t>(next() % (3u * static_cast<uint32_t>(L) + 40u));
    if (len > static_cast<int32_t>(sizeof g_buf)) len = sizeof g_buf;
    std::memset(g_buf, static_cast<int>(next()), static_cast<size_t>(len < L ? L : len));
    int32_t rec = 0;
    switch (next() % 4) {
      case 0: ADDREC(h, &rec, g_buf, len, static_cast<int>(next() % 2)); break;
      case 1: PUTREC(h, n, g_buf, len); break;
      case 2: DELREC(h, n); break;
      default: {
        int32_t cap = static_cast<int32_t>(sizeof g_buf);
        GETREC(h, n, g_buf, &cap);
      }
    }
  }
  wskext = index ? 1 : 0;
  rc = CLOSEF(h);
  wskext = 0;
  check(rc == 0, "the close of a write open failed");
  int64_t most = before + (15 + kOps * 44) * static_cast<int64_t>(L + kBlockHead);
  check(fuzzwork::length(name) <= most, "a write open grew the file beyond its operations");
  return true;
}

}  // namespace

int fuzzBlockFile(const uint8_t* data, size_t size) {
  fuzzwork::enter();
  if (size < 3) return 0;
  uint8_t flags = data[0];
  size_t n = static_cast<size_t>(data[1] | (data[2] << 8));
  if (n > size - 3) n = size - 3;
  bool index = flags & 2;
  char letter = (flags & 8) ? 'V' : 'W';
  fuzzwork::seed(data, size);
  for (const char* name : {"F.DAT", "G.DAT"}) fuzzwork::put(name, data + 3, n);
  for (const char* name : {"F.DA~", "G.DA~"}) {
    if (flags & 1) fuzzwork::put(name, data + 3 + n, size - 3 - n);
    else fuzzwork::drop(name);
  }

  readAll("f.dat", index);
  writeSome("g.dat", index, letter, false);
  static int32_t list[256];
  int rc = btREST("f.dat", (flags & 4) ? static_cast<int32_t>(sizeof list) : 0, list);
  check(rc != RS_FILEOPEN, "the repair found a file left open");
  if (rc == RS_OK || rc == RS_MENDED) {
    check(!fuzzwork::exists("F.DA~"), "a repaired file kept its journal");
    readAll("f.dat", index);
    if (writeSome("f.dat", index, letter, true)) {
      check(!fuzzwork::exists("F.DA~"), "a V journal outlived its close");
      rc = btREST("f.dat", 0, nullptr);
      check(rc == RS_OK, "a write open left a broken free list behind");
    }
  }
  CLOSEG();
  btKRON.count = 0;
  return 0;
}
