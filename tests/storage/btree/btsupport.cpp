/*
 * Decodes a closed index file from its raw bytes, so that tests can check what the library wrote
 * without opening it through the library. The directory chain is read first, and the description
 * of the wanted index found there steers a recursive walk from its root page. One shared walk
 * state carries the file bytes, the page count, the depth of the leaves and the first fault, which
 * ends the walk and becomes the answer. Two smaller helpers let a forked child drop its parent's
 * open files and build integer keys.
 */
#include "storage/btree/btsupport.h"

#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "storage/btree.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bttest {

namespace {

// Blocks count from 1 and follow a 128-byte file header; each is a 10-byte head and L data bytes.
// With L = 160, block 3 has its data at 128 + 2 * 170 + 10 = 478.
size_t blockData(int32_t n, int L) { return 128 + static_cast<size_t>(n - 1) * static_cast<size_t>(L + 10) + 10; }

}  // namespace

// A file shorter than its header gives the zeroed RawFile with no indexes, which walkTree then
// reports as a missing index.
RawFile rawFile(const std::string& name) {
  Bytes f = readFile(name);
  RawFile r;
  if (f.size() < 128) return r;
  r.blocks = le32(f, 0);
  r.firstDir = le32(f, 8);
  r.L = le16(f, 20);
  r.indexCount = le16(f, 22);
  r.state = static_cast<char>(f[28]);
  r.type = static_cast<char>(f[29]);
  r.counter = le32(f, 94);
  int32_t rec = r.firstDir;
  // The guard ends the loop when damaged links make the chain circular.
  for (int guard = 0; rec != 0 && guard < 1000; ++guard) {
    r.dirRecords.push_back(rec);
    size_t at = blockData(rec, r.L);
    // The record number is already stored here, so a record without the mark leaves dirRecords one
    // longer than dirCounts.
    if (f.at(at + 8) != 'M') break;
    int count = le16(f, at + 4);
    r.dirCounts.push_back(count);
    for (int i = 0; i < count; ++i) {
      // Entries of 88 bytes follow the record's first 12 bytes: entry 2 starts at 12 + 2 * 88 =
      // 188.
      size_t d = at + 12 + static_cast<size_t>(i) * 88;
      RawIndex x;
      x.root = le32(f, d);
      x.keys = le32(f, d + 4);
      x.e = le16(f, d + 10);
      x.kb = le16(f, d + 12);
      x.elements = le16(f, d + 14);
      x.m = le16(f, d + 16);
      x.symbol = std::string(reinterpret_cast<const char*>(&f[d + 18]), 2);
      x.type = static_cast<char>(f[d + 20]);
      x.type2 = static_cast<char>(f[d + 21]);
      x.dl = static_cast<int8_t>(f[d + 22]);
      x.dups = static_cast<char>(f[d + 23]);
      r.indexes.push_back(x);
    }
    rec = le32(f, at);
  }
  return r;
}

// The key decides and the reference breaks ties, so duplicate keys still have a strict order. The
// length comes from k1 alone; k2 must be at least as long.
int comparePairs(char type, const Bytes& k1, int32_t r1, const Bytes& k2, int32_t r2) {
  size_t n = k1.size();
  if (type == 'A') {
    for (size_t i = 0; i < n; ++i) {
      // Signed bytes put 0x80 (-128) before 0x00.
      int a = static_cast<int8_t>(k1[i]), b = static_cast<int8_t>(k2[i]);
      if (a != b) return a < b ? -1 : 1;
    }
  } else {
    for (size_t i = 0; i + 4 <= n; i += 4) {
      uint32_t ua = static_cast<uint32_t>(le32(k1, i)), ub = static_cast<uint32_t>(le32(k2, i));
      if (ua == ub) continue;
      // The words FFFFFFFF and 00000001 order differently by type: as U the first is larger,
      // otherwise it is -1 and smaller.
      if (type == 'U') return ua < ub ? -1 : 1;
      return static_cast<int32_t>(ua) < static_cast<int32_t>(ub) ? -1 : 1;
    }
  }
  if (r1 != r2) return r1 < r2 ? -1 : 1;
  return 0;
}

namespace {

struct TreeWalk {
  const Bytes* f;
  RawFile raw;
  RawIndex ix;
  IndexDescriptor desc;  // the index as the library holds it
  bool halfFull;
  std::vector<Entry>* out;
  int pages = 0;
  int leafDepth = -1;
  std::string fault;
};

// Walks page n; lo / hi bound its entries (nullptr: none).
void walkPage(TreeWalk& w, int32_t n, int32_t parent, int depth, const Entry* lo, const Entry* hi) {
  if (!w.fault.empty()) return;
  // The depth limit also stops links that form a cycle, and the range check comes before n is
  // turned into an offset.
  if (depth > 60 || n < 1 || n > w.raw.blocks) {
    w.fault = "page " + std::to_string(n) + " outside the file or too deep";
    return;
  }
  const Bytes& f = *w.f;
  size_t at = blockData(n, w.raw.L);
  size_t head = at - 10;
  if (le32(f, head) != 0 || le16(f, head + 8) != w.raw.L) {
    w.fault = "page " + std::to_string(n) + " is not a one-block record";
    return;
  }
  if (le32(f, at) != parent) {
    w.fault = "page " + std::to_string(n) + " names parent " + std::to_string(le32(f, at));
    return;
  }
  // The page's own rules (mark, symbol, count, entry order, links) are the
  // index layer's page check.
  const std::string page = btCheckPage(w.desc, &f[at]);
  if (!page.empty()) {
    w.fault = "page " + std::to_string(n) + ": " + page;
    return;
  }
  // The count sizes the vectors and the reads below, so it is taken only after the page check has
  // passed.
  int count = le16(f, at + 4);
  int m = w.ix.m;
  // The root is the page whose parent is 0, and it may hold fewer than m entries.
  if (parent != 0 && w.halfFull && count < m) {
    w.fault = "page " + std::to_string(n) + " holds " + std::to_string(count) + " < m = " + std::to_string(m);
    return;
  }
  ++w.pages;
  std::vector<Entry> es(static_cast<size_t>(count));
  std::vector<int32_t> kids(static_cast<size_t>(count) + 1);
  for (int i = 0; i <= count; ++i) {
    // A slot is a 4-byte child link, a 4-byte reference, the key and its data. There is one link
    // more than there are entries, so the last slot is read for its link only.
    size_t slot = at + 12 + static_cast<size_t>(i) * static_cast<size_t>(w.ix.e);
    kids[static_cast<size_t>(i)] = le32(f, slot);
    if (i == count) break;
    Entry& e = es[static_cast<size_t>(i)];
    e.ref = le32(f, slot + 4);
    e.key.assign(f.begin() + static_cast<long>(slot + 8), f.begin() + static_cast<long>(slot + 8 + w.ix.kb));
    e.data.assign(f.begin() + static_cast<long>(slot + 8 + w.ix.kb),
                  f.begin() + static_cast<long>(slot + 8 + w.ix.kb + w.ix.dl));
  }
  bool leaf = kids[0] == 0;
  // Within the page the entries ascend: the first and the last must lie
  // within the bounds its parent sets.
  if (count > 0 && lo && comparePairs(w.ix.type, lo->key, lo->ref, es[0].key, es[0].ref) >= 0) {
    w.fault = "page " + std::to_string(n) + " entry 0 below its parent's bound";
    return;
  }
  // The bounds are exclusive: a pair equal to the parent's entry is a fault too.
  if (count > 0 && hi && comparePairs(w.ix.type, es.back().key, es.back().ref, hi->key, hi->ref) >= 0) {
    w.fault = "page " + std::to_string(n) + " entry " + std::to_string(count - 1) + " beyond its parent's bound";
    return;
  }
  if (leaf) {
    // The first leaf reached sets the depth that the later ones must match.
    if (w.leafDepth < 0) w.leafDepth = depth;
    if (w.leafDepth != depth) {
      w.fault = "leaves at depths " + std::to_string(w.leafDepth) + " and " + std::to_string(depth);
      return;
    }
    if (w.out)
      for (const Entry& e : es) w.out->push_back(e);
    return;
  }
  // Entry i is put out between child i and child i + 1, which gives ascending order. With two
  // entries the children are bounded by (lo, es[0]), (es[0], es[1]) and (es[1], hi); the pointers
  // hold because es is not resized during the recursion.
  for (int i = 0; i <= count; ++i) {
    const Entry* clo = i == 0 ? lo : &es[static_cast<size_t>(i) - 1];
    const Entry* chi = i == count ? hi : &es[static_cast<size_t>(i)];
    walkPage(w, kids[static_cast<size_t>(i)], n, depth + 1, clo, chi);
    if (!w.fault.empty()) return;
    if (w.out && i < count) w.out->push_back(es[static_cast<size_t>(i)]);
  }
}

}  // namespace

std::string walkTree(const std::string& name, const std::string& symbol, bool halfFull, std::vector<Entry>* entries,
                     int* pages) {
  Bytes f = readFile(name);
  TreeWalk w;
  w.f = &f;
  w.raw = rawFile(name);
  w.halfFull = halfFull;
  w.out = entries;
  if (entries) entries->clear();
  bool found = false;
  for (const RawIndex& x : w.raw.indexes)
    if (x.symbol == symbol) {
      w.ix = x;
      found = true;
    }
  if (!found) return "no index " + symbol;
  w.desc = IndexDescriptor{};
  w.desc.root = w.ix.root;
  w.desc.keys = w.ix.keys;
  w.desc.entrySize = w.ix.e;
  w.desc.keyBytes = w.ix.kb;
  w.desc.elements = w.ix.elements;
  w.desc.order = w.ix.m;
  w.desc.symbol[0] = w.ix.symbol[0];
  w.desc.symbol[1] = w.ix.symbol[1];
  w.desc.keyType = w.ix.type;
  w.desc.keyType2 = w.ix.type2;
  w.desc.dataLen = static_cast<int8_t>(w.ix.dl);
  w.desc.dups = w.ix.dups;
  if (w.ix.root != 0) walkPage(w, w.ix.root, 0, 0, nullptr, nullptr);
  // Set even when the walk met a fault, then counting the pages accepted before it; an unknown
  // symbol returns earlier and leaves it untouched.
  if (pages) *pages = w.pages;
  if (!w.fault.empty()) return w.fault;
  // The directory's key count is compared only when the caller asks for the entries.
  if (entries && static_cast<int32_t>(entries->size()) != w.ix.keys)
    return "the tree holds " + std::to_string(entries->size()) + " keys, the directory says " +
           std::to_string(w.ix.keys);
  return "";
}


void forgetInheritedFiles() {
  // The child's copies of the parent's handles are closed without writing
  // anything: the parent still owns the files.
  for (int i = 0; i < kOpenFiles; ++i) {
    if (metrpo[i].handle != 0) {
      if (metrpo[i].journalHandle != 0) plat::close_settled(metrpo[i].journalHandle);
      plat::close_settled(metrpo[i].handle);
    }
    // Clearing comes after the closes, since it wipes the handles they need.
    std::memset(&metrpo[i], 0, sizeof metrpo[i]);
  }
  std::memset(metbpo, 0, sizeof metbpo);
  btCacheReset();
}

Bytes wordKey(int32_t v) {
  Bytes b(4);
  // Low byte first: 258 becomes 02 01 00 00. The shift works on the unsigned value, so -1 gives
  // four FF bytes.
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  return b;
}

}  // namespace bttest
