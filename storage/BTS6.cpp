// Inspecting a tree: its depth along the leftmost path, and a full check of
// every page (parent links, symbols, entry order, child links) with an
// optional outline of the pages.

#include "storage/btree.h"
#include "storage/lebytes.h"

#include "platform/dosfile.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int levels(int idx, const IndexDescriptor& d, int32_t page) {
  PageShape s = shapeOf(d);
  int32_t block = page != 0 ? page : d.root;
  // An index is empty when it has no root, whatever its key count says.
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

struct Walk {
  int idx;
  int desc;
  int32_t out;
  int32_t keys;
  int32_t pages;
  int err;  // errno of an outline line the output did not take
};

int checkPage(Walk& w, int32_t page, int32_t depth, int32_t parent) {
  const IndexDescriptor& d = metbpo[w.desc];
  PageShape s = shapeOf(d);
  INFbla[0] = static_cast<int16_t>(w.idx);
  INFbla[1] = static_cast<int16_t>(w.desc);
  INFblaL[0] = page;
  INFblaL[1] = parent;
  if (depth > kMaxDepth) return -10;
  int b;
  if (CZYTBL(w.idx, page, &b) != ST_OK) return -3;
  if (pgParent(bufBT[b].page) != parent) return -10;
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
  if (!pgHasSymbol(bufBT[b].page, d.symbol)) return -9;
  const int32_t n = pgCount(bufBT[b].page);
  if (!btCountOk(s, n)) return -4;
  for (int32_t i = 0; i < n; ++i) {
    if (USTODS(w.desc, b, i) != 0) return -4;
    const uint8_t* p = bufBT[b].page;
    if ((pgLeft(p, s, i) == 0) != (pgRight(p, s, i) == 0)) return -5;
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
      // Empty only without a root: a root beside a key count of 0 is walked
      // like any other (it may lie outside the file, or the count be the
      // damage), and the count is then compared with what the walk met.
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
