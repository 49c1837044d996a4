// The safe emptying of a damaged index: the pages that surely are an
// index's own (reached from its root, naming the page they were reached
// from as their parent, each met once, carrying its symbol or one of no
// index of the file), and the emptying that frees only those.  The
// recovery program and the loans file's check use it.

#include <set>
#include <vector>

#include "storage/btree.h"

namespace {

// The walk of SPRwlasne: the pages met so far and whether every link on
// the way led to a page of the index.
struct OwnPages {
  int idx;
  const IndexDescriptor* d;
  PageShape s;
  const std::set<int32_t>* skip;
  std::set<int32_t> seen;
  std::vector<int32_t> pages;
  bool sound = true;
};

// parent < 0: the page's parent link is not compared (the top of a subtree
// that a damaged link led to).
void ownPages(OwnPages& w, int32_t block, int32_t parent, int depth) {
  int b;
  if (depth > kMaxDepth || block <= 0 || w.seen.count(block) != 0 || w.skip->count(block) != 0 ||
      CZYTBL(w.idx, block, &b) != ST_OK) {
    w.sound = false;
    return;
  }
  const uint8_t* p = bufBT[b].page;
  if (parent >= 0 && pgParent(p) != parent) {
    w.sound = false;  // a page another page owns
    return;
  }
  if (!pgHasSymbol(p, w.d->symbol)) {
    // Another index's page, or this index's page with its symbol damaged
    // (it names no index of the file).
    w.sound = false;
    for (const IndexDescriptor& other : metbpo)
      if (other.handle == w.d->handle && &other != w.d && pgHasSymbol(p, other.symbol)) return;
  }
  w.seen.insert(block);
  w.pages.push_back(block);
  const int32_t n = pgCount(p);
  if (!btCountOk(w.s, n)) {
    w.sound = false;
    return;
  }
  // The children are copied first: reading them may reuse this buffer.
  std::vector<int32_t> children;
  for (int32_t i = 0; i <= n; ++i) children.push_back(pgLeft(p, w.s, i));
  int32_t leaves = 0;
  for (int32_t c : children) leaves += c == 0 ? 1 : 0;
  if (leaves == n + 1) return;
  if (leaves != 0) w.sound = false;
  for (int32_t c : children)
    if (c != 0) ownPages(w, c, block, depth + 1);
}

}  // namespace

std::vector<int32_t> SPRwlasne(int32_t handle, const char* symbol, int32_t top, int32_t parent,
                               const std::set<int32_t>& skip, bool* sound) {
  std::vector<int32_t> none;
  int idx, di;
  if (btIndexOf(handle, symbol, false, &idx, &di) != ST_OK) {
    if (sound) *sound = false;
    return none;
  }
  const IndexDescriptor& d = metbpo[di];
  OwnPages w{idx, &d, shapeOf(d), &skip, {}, {}, true};
  if (top != 0) ownPages(w, top, parent, 0);
  if (sound) *sound = w.sound;
  return w.pages;
}

int SPRpusty(int32_t handle, const char* symbol) {
  int idx, di;
  int rc = btIndexOf(handle, symbol, true, &idx, &di);
  if (rc != ST_OK) return rc;
  const IndexDescriptor& d = metbpo[di];
  bool sound = true;
  const std::vector<int32_t> pages = SPRwlasne(handle, symbol, d.root, 0, {}, &sound);
  if (sound) return DELETX(handle, symbol, 2);
  // A damaged tree: the storage engine's emptying would follow links into
  // pages that are not this index's (another index's, or ones reached
  // twice) and free or change them.  The sure pages are freed here, and
  // the index is emptied leaving the others where they are.
  int first = ST_OK;
  for (int32_t block : pages) {
    rc = btFreePage(d.handle, block);
    if (rc != ST_OK && first == ST_OK) first = rc;
  }
  rc = DELETX(handle, symbol, 3);
  return first != ST_OK ? first : rc;
}

