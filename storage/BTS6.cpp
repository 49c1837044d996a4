// Inspecting a tree: its depth along the leftmost path, and a full check of
// every page (parent links, symbols, entry order, child links) with an
// optional outline of the pages.

#include "storage/btree.h"
#include "storage/lebytes.h"

#include "platform/dosfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int levels(int idx, const IndexDescriptor& d, int32_t page) {
  PageShape s = shapeOf(d);
  int32_t block = page != 0 ? page : d.root;
  // An index is empty only when it has no root: a root beside a count of
  // 0 is a tree whose count was lost, and it has its height.
  if (block == 0) return 0;
  int count = 0;
  while (block != 0) {
    if (count >= kMaxDepth) return -1;
    int b;
    if (CZYTBL(idx, block, &b) != ST_OK) return -1;
    ++count;
    block = pgLeft(bufBT[b].page, s, 0);
  }
  return count;
}

// What the head of a page says against where the walk found it: its
// parent, its index's symbol and its count of entries; the tree check and
// the one-pass walk make these tests alike, each answering its own way.
enum class Head { kSound, kParent, kSymbol, kCount };

Head pageHead(const IndexDescriptor& d, const PageShape& s, const uint8_t* p, int32_t parent) {
  if (pgParent(p) != parent) return Head::kParent;
  if (!pgHasSymbol(p, d.symbol)) return Head::kSymbol;
  if (!btCountOk(s, pgCount(p))) return Head::kCount;
  return Head::kSound;
}

// The first of the page's n entries whose left and right links are not
// both set or both unset (a leaf's are all 0, an inner page's none); n
// when every entry's are.
int32_t unpairedLinks(const uint8_t* p, const PageShape& s, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if ((pgLeft(p, s, i) == 0) != (pgRight(p, s, i) == 0)) return i;
  return n;
}

struct Walk {
  int idx;
  int desc;
  int32_t out;
  int32_t keys;
  int32_t pages;
  int err;  // errno of an outline line the output did not take
};

int checkPage(Walk& w, int32_t page, int32_t depth, int32_t parent) {
  // A stop asked from outside is looked at every so many pages.
  static uint32_t looks = 0;
  if (btStopPoll != nullptr && (++looks & 255) == 0) btStopPoll();
  const IndexDescriptor& d = metbpo[w.desc];
  PageShape s = shapeOf(d);
  INFbla[0] = static_cast<int16_t>(w.idx);
  INFbla[1] = static_cast<int16_t>(w.desc);
  INFblaL[0] = page;
  INFblaL[1] = parent;
  if (depth > kMaxDepth) return -10;
  int b;
  if (CZYTBL(w.idx, page, &b) != ST_OK) return -3;
  const Head head = pageHead(d, s, bufBT[b].page, parent);
  if (head == Head::kParent) return -10;
  if (w.out != 0) {
    std::string line = "\n";
    line.append(static_cast<size_t>(depth) + 1, '*');
    char num[16];
    std::snprintf(num, sizeof num, "%7d", static_cast<int>(page));
    line += num;
    // An outline the output does not take ends the walk: its reader would
    // take a cut outline for the whole tree.
    if (!plat::write_whole_text(w.out, line.data(), static_cast<uint32_t>(line.size()))) {
      w.err = errno;
      return -11;
    }
  }
  if (head == Head::kSymbol) return -9;
  if (head == Head::kCount) return -4;
  const int32_t n = pgCount(bufBT[b].page);
  const int32_t unpaired = unpairedLinks(bufBT[b].page, s, n);
  for (int32_t i = 0; i < n; ++i) {
    if (USTODS(w.desc, b, i) != 0) return -4;
    const uint8_t* p = bufBT[b].page;
    if (i == unpaired) return -5;
    if (i > 0) {
      int c;
      if (btCompare(d, pgKey(p, s, i - 1), pgRef(p, s, i - 1), pgKey(p, s, i), pgRef(p, s, i), &c) != 0 || c >= 0)
        return -6;
    }
  }
  const bool inner = pgLeft(bufBT[b].page, s, n > 0 ? n - 1 : 0) != 0;
  if (inner) {
    for (int32_t j = 0; j <= n; ++j) {
      if (USTODS(w.desc, b, j) != 0) return -7;
      int32_t child = le_i32(PTRL);
      int rc = checkPage(w, child, depth + 1, page);
      if (rc != 0) return rc;
      if (CZYTBL(w.idx, page, &b) != ST_OK) return -8;
    }
  }
  w.keys += n;
  w.pages += 1;
  return 0;
}

}  // namespace

int INFORi1(int32_t page, int32_t handle, const char* symbol) {
  int idx;
  if (btFileOf(handle, false, &idx) != ST_OK) return -1;
  int result = -1;
  int rc = btReaderRun(idx, [&]() -> int {
    int di = SZUFI(handle, symbol);
    result = di < 0 ? -1 : levels(idx, metbpo[di], page);
    return ST_OK;
  });
  if (rc != ST_OK) return -1;
  if (result >= 0) errno = 0;
  return result;
}

namespace {

// The entries a walk in key order meets (from 'A' on, a step after each
// answer), at most limit + 1 of them; -1 when a step fails otherwise than
// at the end.
int32_t walkedKeys(int32_t handle, const char* symbol, int32_t limit) {
  uint8_t key[kMaxKey] = {};
  int32_t ref = 0;
  int32_t walked = 0;
  for (char mode = 'A'; walked <= limit; mode = 'N') {
    if (btStopPoll != nullptr && (walked & 4095) == 4095) btStopPoll();
    const int rc = GETKEY(handle, symbol, key, &ref, mode, nullptr, 0, nullptr);
    if (rc == ST_NOKEY || rc == ST_EMPTYINDEX) break;
    if (rc != ST_OK) return -1;
    ++walked;
  }
  return walked;
}

}  // namespace

int btCheckWhole(int32_t handle, const char* symbol, int32_t* keys, int32_t* pages, bool walk) {
  *keys = *pages = 0;
  const int rc = INFORi2(0, handle, symbol, keys, pages, 0, 0, 0);
  if (rc != 0) return rc < 0 ? -rc : rc;
  int32_t counted = -1;
  INFORB(handle, symbol, &counted);
  if (counted != *keys) return kTreeCount;
  if (walk && walkedKeys(handle, symbol, *keys) != *keys) return kTreeWalk;
  return 0;
}

int INFORi2(int32_t page, int32_t handle, const char* symbol, int32_t* keyTotal, int32_t* pageTotal,
            int32_t depth, int32_t out, int32_t parent) {
  int idx;
  if (btFileOf(handle, false, &idx) != ST_OK) return -1;
  int result = 0;
  Walk w{idx, -1, out, 0, 0, 0};
  int rc = btReaderRun(idx, [&]() -> int {
    w.keys = w.pages = 0;
    w.desc = SZUFI(handle, symbol);
    if (w.desc < 0) {
      result = -2;
      return ST_OK;
    }
    const IndexDescriptor& d = metbpo[w.desc];
    if (page == 0) {
      // Empty only without a root: a count of 0 beside a root is a count
      // lost, not an empty index, and the tree is walked (its keys then
      // disagree with the count, btCheckWhole's kTreeCount).
      if (d.root == 0) {
        result = 0;
        return ST_OK;
      }
      result = checkPage(w, d.root, 0, 0);
    } else {
      result = checkPage(w, page, depth, parent);
    }
    return ST_OK;
  });
  if (rc != ST_OK) return -3;
  *keyTotal += w.keys;
  *pageTotal += w.pages;
  if (result == 0) errno = 0;
  if (result == -11) errno = w.err;
  return result;
}

// ------------------------------------------------------- invariant checks

std::string btCheckPage(const IndexDescriptor& d, const uint8_t* page) {
  if (!pgIsPage(page)) return "no page mark";
  if (!pgHasSymbol(page, d.symbol)) return "a page of another index";
  const PageShape s = shapeOf(d);
  const int32_t n = pgCount(page);
  if (!btCountOk(s, n)) return "a count of " + std::to_string(n) + " (at most " + std::to_string(2 * s.m) + ")";
  const bool leaf = pgLeft(page, s, 0) == 0;
  for (int32_t i = 0; i <= n; ++i)
    if ((pgLeft(page, s, i) == 0) != leaf) return "leaf and inner links mixed at entry " + std::to_string(i);
  for (int32_t i = 1; i < n; ++i) {
    int order = 0;
    if (btCompare(d, pgKey(page, s, i - 1), pgRef(page, s, i - 1), pgKey(page, s, i), pgRef(page, s, i), &order) != 0)
      return "a key type that cannot be compared";
    if (order >= 0) return "entries " + std::to_string(i - 1) + " and " + std::to_string(i) + " out of order";
  }
  return "";
}

bool btPageChecks = kCheckInvariants;

namespace {

// The buffers changed since the last check; whether a damaged page was
// read or used meanwhile; the buffers that hold a page found damaged.
std::vector<int> g_changed;
bool g_tainted = false;
std::vector<bool> g_damaged;

// The descriptor of the index whose page the buffer holds, -1 none.
int descOfPage(int bufno) {
  const PageBuffer& b = bufBT[bufno];
  for (int i = 0; i < kIndexes; ++i)
    if (metbpo[i].handle == b.owner && metbpo[i].handle != 0 && pgHasSymbol(b.page, metbpo[i].symbol)) return i;
  return -1;
}

}  // namespace

void btNotePage(int bufno, PageNote what) {
  if (!btPageChecks) return;
  if (g_damaged.empty()) g_damaged.assign(kPageBuffers, false);
  switch (what) {
    case PageNote::kChanged:
      if (g_damaged[bufno]) g_tainted = true;
      g_changed.push_back(bufno);
      break;
    case PageNote::kRead: {
      const int desc = descOfPage(bufno);
      g_damaged[bufno] = desc < 0 || !btCheckPage(metbpo[desc], bufBT[bufno].page).empty();
      if (g_damaged[bufno]) g_tainted = true;
      break;
    }
    case PageNote::kPinned:
      if (g_damaged[bufno]) g_tainted = true;
      break;
    case PageNote::kFresh:
      g_damaged[bufno] = false;
      break;
  }
}

std::string btCheckChanged(std::string* file) {
  std::string fault;
  for (int b : g_changed) {
    const PageBuffer& pb = bufBT[b];
    // A page freed since, or not yet given its first entries, is not one.
    if (pb.state == PB_FREE || pb.page == nullptr || pb.state == PB_PINNED) continue;
    if (g_tainted) {
      g_damaged[b] = true;  // changed together with a damaged page
      continue;
    }
    const int desc = descOfPage(b);
    std::string why = desc < 0 ? "a page of no open index" : btCheckPage(metbpo[desc], pb.page);
    if (!why.empty()) {
      const int idx = SZUFD(pb.owner);
      if (file) *file = idx >= 0 ? metrpo[idx].path : "";
      fault = "page " + std::to_string(pb.block) + (desc >= 0 ? std::string(" of index ") + metbpo[desc].symbol[0] + metbpo[desc].symbol[1] : "") + ": " + why;
      break;
    }
  }
  g_changed.clear();
  g_tainted = false;
  return fault;
}

void btAssertChangedNow(const char* op) {
  if (g_changed.empty()) return;
  std::string file;
  std::string fault = btCheckChanged(&file);
  if (!fault.empty()) btInvariantFailed(file.c_str(), op, fault);
}

// ------------------------------------------------ the check in one pass

namespace {

struct OnePass {
  int idx = -1;
  const IndexDescriptor* d = nullptr;
  PageShape s{};
  int32_t keys = 0;
  int32_t pages = 0;
  uint32_t looks = 0;
  bool any = false;  // an entry met: last and lastRef hold it
  uint8_t last[kMaxKey] = {};
  int32_t lastRef = 0;
  void (*each)(void*, const uint8_t*, int32_t) = nullptr;
  void* to = nullptr;
};

// Entry i of page p met in key order: it must follow the one met before.
bool meet(OnePass& w, const uint8_t* p, int32_t i) {
  const uint8_t* key = pgKey(p, w.s, i);
  const int32_t ref = pgRef(p, w.s, i);
  if (w.any) {
    int c;
    if (btCompare(*w.d, w.last, w.lastRef, key, ref, &c) != 0 || c >= 0) return false;
  }
  std::memcpy(w.last, key, static_cast<size_t>(w.s.kb));
  w.lastRef = ref;
  w.any = true;
  if (w.each != nullptr) w.each(w.to, key, ref);
  return true;
}

// The page and the pages below it, as checkPage checks them, its entries
// met in key order between its children's: false where the pass cannot
// vouch for them.
bool passPage(OnePass& w, int32_t page, int32_t depth, int32_t parent) {
  if (btStopPoll != nullptr && (++w.looks & 255) == 0) btStopPoll();
  if (depth > kMaxDepth) return false;
  const uint8_t* block = btMappedBlock(w.idx, page);
  if (block == nullptr) return false;
  // Read from the file as it is now, not from the cache: a writer of
  // another program that came meanwhile is then looked for (btReaderRun).
  ++btPageReads;
  // As CZYTBL takes a page: the first block of a record, the page's mark.
  const BlockHead h = unpackBlockHead(block);
  if (h.nextFree != 0 || h.length <= 0) return false;
  const uint8_t* p = block + kBlockHead;
  if (!pgIsPage(p) || pageHead(*w.d, w.s, p, parent) != Head::kSound) return false;
  const int32_t n = pgCount(p);
  if (unpairedLinks(p, w.s, n) != n) return false;
  const bool inner = pgLeft(p, w.s, n > 0 ? n - 1 : 0) != 0;
  for (int32_t j = 0; j <= n; ++j) {
    if (inner && !passPage(w, pgLeft(p, w.s, j), depth + 1, page)) return false;
    if (j < n && !meet(w, p, j)) return false;
  }
  w.keys += n;
  w.pages += 1;
  return true;
}

}  // namespace

int btCheckWholeOnePass(int32_t handle, const char* symbol, int32_t* keys, int32_t* pages,
                        void (*each)(void* to, const uint8_t* key, int32_t ref), void* to) {
  *keys = *pages = 0;
  int idx;
  if (btFileOf(handle, false, &idx) != ST_OK || metrpo[idx].access != 0 || !btMappedWhole(idx)) return 0;
  bool sound = false;
  int runs = 0;
  const int rc = btReaderRun(idx, [&]() -> int {
    // A pass run again (a writer came between) would hand entries twice.
    if (++runs > 1) {
      sound = false;
      return ST_OK;
    }
    const int di = SZUFI(handle, symbol);
    if (di < 0) return ST_OK;
    const IndexDescriptor& d = metbpo[di];
    const PageShape s = shapeOf(d);
    // Every slot a page can hold lies inside its block.
    const int64_t room = static_cast<int64_t>(pgSlotOffset(s, 0)) + 2 * static_cast<int64_t>(s.m) * s.e + 4;
    if (d.root == 0 || s.kb <= 0 || s.kb > kMaxKey || s.e < 8 + s.kb || s.m < 1 || room > metrpo[idx].blockLen)
      return ST_OK;
    OnePass w;
    w.idx = idx;
    w.d = &d;
    w.s = s;
    w.each = each;
    w.to = to;
    sound = passPage(w, d.root, 0, 0);
    *keys = w.keys;
    *pages = w.pages;
    return ST_OK;
  });
  if (rc != ST_OK || !sound) return 0;
  int32_t counted = -1;
  INFORB(handle, symbol, &counted);
  return counted == *keys ? 1 : 0;
}
