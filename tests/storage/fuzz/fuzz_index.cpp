// Fuzz target of the index layer: an arbitrary index file (header,
// directory chain, tree pages) is read through every index it defines,
// checked, opened for writing and changed with key operations, and closed.
// Nothing may crash or hang; a write open grows the file by no more than its
// operations can add; and when the repair declared the file sound before,
// the block chains are still sound after a write open that closed.
//
// Input: byte 0 flags (1 write with the journal letter V, 2 repair first),
// the rest the index file.  Keys come from a small alphabet so that
// operations meet each other's keys.

#include "fuzzwork.h"

#include "platform/dosfile.h"
#include "storage/btree.h"

#include <cstring>
#include <string>
#include <vector>

using fuzzwork::check;
using fuzzwork::next;

namespace {

constexpr int kOps = 24;
constexpr int kSteps = 200;  // steps of a walk through an index
uint8_t g_key[kMaxBlockLen];
uint8_t g_data[kMaxBlockLen];

// The symbols of the indexes loaded for an open file.
std::vector<std::string> symbolsOf(int32_t h) {
  std::vector<std::string> out;
  for (const IndexDescriptor& d : metbpo)
    if (d.handle != 0 && d.handle == static_cast<int16_t>(h)) out.emplace_back(d.symbol, 2);
  return out;
}

void randomKey() {
  for (uint8_t& b : g_key) b = static_cast<uint8_t>("AKZ\x80"[next() % 4]);
  for (uint8_t& b : g_data) b = static_cast<uint8_t>(next());
}

int32_t randomRef() { return static_cast<int32_t>(next() % 40) + 1; }

// Files a failed close left open are dropped without writing anything, so
// that no input sees the state of another.
void forgetOpenFiles() {
  for (int i = 0; i < kOpenFiles; ++i) {
    OpenFileEntry& e = metrpo[i];
    if (e.handle != 0) {
      btDropFile(e.handle);
      if (e.journalHandle != 0) plat::close_settled(e.journalHandle);
      plat::close_settled(e.handle);
    }
    std::memset(&e, 0, sizeof e);
    btFileReset(i);
  }
  for (int d = 0; d < kIndexes; ++d) {
    std::memset(&metbpo[d], 0, sizeof metbpo[d]);
    btForgetAppend(d);
  }
  btKRON.count = 0;
  wskext = 0;
}

void walk(int32_t h, const char* sym, char first, char then) {
  int32_t ref = 0;
  int rc = GETKEY(h, sym, g_key, &ref, first, nullptr, kMaxBlockLen, g_data);
  for (int i = 0; rc == 0 && i < kSteps; ++i) rc = GETKEY(h, sym, g_key, &ref, then, nullptr, kMaxBlockLen, g_data);
}

void readAll() {
  int32_t h = 0;
  if (OPENX("f.ind", 'R', &h) != 0) return;
  for (const std::string& s : symbolsOf(h)) {
    const char* sym = s.c_str();
    int32_t elements = 0, count = 0, dataLen = 0, keys = 0, pages = 0;
    char type[2], dups = 0;
    INFORMd(h, sym, &elements, type, &dups, &count, &dataLen);
    INFORi1(0, h, sym);
    INFORi2(0, h, sym, &keys, &pages, 0, 0, 0);
    walk(h, sym, 'A', 'N');
    walk(h, sym, 'Z', 'P');
    randomKey();
    int32_t ref = randomRef();
    GETKEY(h, sym, g_key, &ref, "EFGNM>DCPR<"[next() % 11], nullptr, kMaxBlockLen, g_data);
  }
  CLOSEX(h);
}

// One key operation on a random index of the file.
void changeSome(int32_t h, const std::vector<std::string>& symbols) {
  const char* sym = symbols[next() % symbols.size()].c_str();
  randomKey();
  int32_t ref = randomRef();
  switch (next() % 10) {
    case 0: ADDKEYx(h, sym, g_key, ref, g_data); break;
    case 1:
    case 2: DELKEY(h, sym, g_key, ref); break;
    case 3: MODKEY(h, sym, g_key, ref, g_data); break;
    case 4: GETKEY(h, sym, g_key, &ref, "AZEFGNM>DCPR<"[next() % 13], nullptr, kMaxBlockLen, g_data); break;
    case 5: SPRbt(h, sym); break;
    default: ADDKEY(h, sym, g_key, ref, g_data);
  }
}

// A write open with key operations, closed again; false when the open was
// refused.  *closed tells whether the close succeeded.
bool writeSome(char letter, bool* closed) {
  int32_t h = 0;
  if (OPENX("f.ind", letter, &h) != 0) return false;
  std::vector<std::string> symbols = symbolsOf(h);
  if (symbols.empty() && CREATXa(h, "ZZ", 1 + static_cast<int32_t>(next() % 12), "A ", 'D',
                                 static_cast<int32_t>(next() % 8)) == 0)
    symbols.push_back("ZZ");
  for (int i = 0; i < kOps && !symbols.empty(); ++i) changeSome(h, symbols);
  if (!symbols.empty() && next() % 8 == 0) DELETX(h, symbols[0].c_str(), 2);
  *closed = CLOSEX(h) == 0;
  return true;
}

}  // namespace

int fuzzIndexFile(const uint8_t* data, size_t size) {
  fuzzwork::enter();
  // Damaged trees: an update cannot keep an order the file does not have.
  btPageChecks = false;
  if (size < 1) return 0;
  uint8_t flags = data[0];
  fuzzwork::seed(data, size);
  fuzzwork::put("F.IND", data + 1, size - 1);
  fuzzwork::drop("F.IN~");

  int repaired = -1;
  if (flags & 2) {
    repaired = btREST("f.ind", 0, nullptr);
    check(repaired != RS_FILEOPEN, "the repair found a file left open");
  }
  readAll();
  forgetOpenFiles();

  int64_t before = fuzzwork::length("F.IND");
  bool closed = false;
  if (writeSome((flags & 1) ? 'V' : 'W', &closed)) {
    // Every operation splits at most one page per level (at most 100) and
    // adds a root; the open adds up to 15 free blocks, the close up to 3
    // directory records.
    int64_t most = before + (15 + 3 + kOps * (kMaxDepth + 2)) * static_cast<int64_t>(kMaxBlockLen + kBlockHead);
    check(fuzzwork::length("F.IND") <= most, "a write open grew the index file beyond its operations");
  }
  forgetOpenFiles();
  if (closed && (repaired == RS_OK || repaired == RS_MENDED)) {
    check(!fuzzwork::exists("F.IN~"), "a V journal outlived its close");
    check(btREST("f.ind", 0, nullptr) == RS_OK, "key operations left broken block chains behind");
  }
  forgetOpenFiles();
  return 0;
}
