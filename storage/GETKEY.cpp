// The positioned search: one entry of an index chosen relative to a given
// key and reference (first, last, at or after, after, at or before, before,
// optionally among the entries of the same key).

#include "storage/btree.h"
#include "storage/ascii.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// An answer that a step from the pair's place found (the next or previous
// entry in the tree, from the leaf the search ended in or from the pair
// itself) lies strictly beyond the pair in a sound tree.  One on the other
// side means a child link that leads back to pages met before: a walk that
// passes its answers back would meet the same entries again and again.
// Answers taken from the leaf the search ended in need no test: the page
// scan put them on the right side of the pair.  0, or 772 (forward), 773.
int beyond(const IndexDescriptor& d, const uint8_t* key, int32_t ref, bool forward, int r, int b, int32_t p) {
  if (r != ST_OK) return r;
  const PageShape s = shapeOf(d);
  const uint8_t* page = bufBT[b].page;
  int c;
  if (btCompare(d, pgKey(page, s, p), pgRef(page, s, p), key, ref, &c) != 0) return ST_CMPSCAN;
  if (forward ? c > 0 : c < 0) return ST_OK;
  return forward ? ST_STEPNEXT : ST_STEPPREV;
}

// The entry at or after (forward) or at or before the pair; strict: the
// pair itself does not count.  0 with the position, 526 none, or a code.
int positioned(const IndexDescriptor& d, const uint8_t* key, int32_t ref, bool forward, bool strict, int* ob,
               int32_t* op) {
  int b;
  int32_t p;
  int r = DAJZAP(d, key, ref, &b, &p);
  if (r == -1) return ST_GETEMPTY;
  if (r == 0) {
    if (!strict) {
      *ob = b;
      *op = p;
      return ST_OK;
    }
    r = forward ? DAJN(d, b, p, ob, op) : DAJP(d, b, p, ob, op);
    return r == -1 ? ST_NOKEY : beyond(d, key, ref, forward, r, *ob, *op);
  }
  if (r != 1) return r;
  // Not found: (b, p) is the leaf and the place where the pair would go.
  int32_t n = pgCount(bufBT[b].page);
  if (forward) {
    if (p < n) {
      *ob = b;
      *op = p;
      return ST_OK;
    }
    r = n > 0 ? DAJN(d, b, n - 1, ob, op) : btClimb(d, b, key, ref, true, ob, op);
  } else {
    if (p == n && n > 0) {
      *ob = b;
      *op = n - 1;
      return ST_OK;
    }
    r = p < n ? DAJP(d, b, p, ob, op) : btClimb(d, b, key, ref, false, ob, op);
  }
  return r == -1 ? ST_NOKEY : beyond(d, key, ref, forward, r, *ob, *op);
}

bool readOnly(int16_t handle) {
  const int idx = SZUFD(handle);
  return idx >= 0 && metrpo[idx].access == 0;
}

// Where each index's last answer stood: the buffer, the page's block and
// the slot.  A step from that answer (modes N, M, P, R given the pair the
// last call answered) starts from the slot itself instead of searching for
// the pair: a neighbour in the same leaf costs a comparison and a copy, one
// in another page a step through the tree (DAJN, DAJP), as the search would
// have found it.
struct Answered {
  int16_t owner;  // the handle of the index file; 0 none
  int32_t block;
  int bufno;
  int32_t pos;
};
Answered g_answered[kIndexes];

// The step from the last answer of index di, when that answer still stands
// where it was taken: the buffer holds the same block of the same file (a
// page freed, dropped or reused since no longer does), a page of this
// index with a possible count, and the pair (key, ref) is still at the
// slot.  A page in the cache is the page of its block as the tree holds it
// now, so the pair's neighbours are found from there: the entry after
// (forward) or before it in the same leaf at once, else by a step through
// the tree; the answer is held to lie beyond the pair (one comparison), as
// every step's answer is.  -2 when the last answer does not stand (the
// caller searches), else as positioned: 0 with the position, 526, a code.
int fromAnswered(int di, const IndexDescriptor& d, const uint8_t* key, int32_t ref, bool forward, int* ob,
                 int32_t* op) {
  const Answered& a = g_answered[di];
  if (a.owner != d.handle || a.block == 0 || a.bufno < 0 || a.bufno >= kPageBuffers) return -2;
  const PageBuffer& pb = bufBT[a.bufno];
  if (pb.state == PB_FREE || pb.state == PB_NEW || pb.owner != a.owner || pb.block != a.block) return -2;
  const uint8_t* page = pb.page;
  const PageShape s = shapeOf(d);
  const int32_t n = pgCount(page);
  const int32_t p = a.pos;
  if (p < 0 || p >= n || !btCountOk(s, n) || !pgHasSymbol(page, d.symbol)) return -2;
  const uint8_t* here = pgKey(page, s, p);
  if (pgRef(page, s, p) != ref || std::memcmp(here, key, static_cast<size_t>(s.kb)) != 0) return -2;
  const int32_t q = forward ? p + 1 : p - 1;
  if (q >= 0 && q < n && pgLeft(page, s, forward ? q : p) == 0) {
    // Beside it in the same leaf.
    int c;
    if (btCompare(d, pgKey(page, s, q), pgRef(page, s, q), key, ref, &c) != 0) return ST_CMPSCAN;
    if (forward ? c <= 0 : c >= 0) return forward ? ST_STEPNEXT : ST_STEPPREV;
    *ob = a.bufno;
    *op = q;
    return ST_OK;
  }
  // The walk goes on in another page: the pages beside the ones it reads
  // come along.
  const bool leaf = pgLeft(page, s, 0) == 0;
  btReadAhead(true);
  int r = forward ? DAJN(d, a.bufno, p, ob, op) : DAJP(d, a.bufno, p, ob, op);
  btReadAhead(false);
  if (r == -1) return ST_NOKEY;
  // A walk over a file open for reading only does not come back to the leaf
  // it has left: its buffer is the next one taken, while its memory is
  // still near at hand, instead of the one used longest ago.
  if (r == ST_OK && leaf && *ob != a.bufno && pb.state == PB_CLEAN && pb.owner == a.owner && pb.block == a.block &&
      readOnly(d.handle))
    btDropBuffer(a.bufno);
  return beyond(d, key, ref, forward, r, *ob, *op);
}

void remember(int di, int b, int32_t p) { g_answered[di] = Answered{bufBT[b].owner, bufBT[b].block, b, p}; }

}  // namespace

bool btIndexDamaged(int status) {
  if (status == -1) return true;
  return status >= ST_FREEHEAD && status <= ST_PUTCHAIN && status != ST_NOTCLOSED &&
         status != 774;  // 774: communication between processes
}

int btFindKey(const IndexDescriptor& d, const uint8_t* key) {
  int b;
  int32_t p;
  // From the smallest reference, so that no entry of the key is missed.
  int rc = positioned(d, key, INT32_MIN, true, false, &b, &p);
  if (rc != ST_OK) return rc;
  PageShape s = shapeOf(d);
  return std::memcmp(pgKey(bufBT[b].page, s, p), key, static_cast<size_t>(s.kb)) == 0 ? ST_OK : ST_NOKEY;
}

int GETKEY(int32_t handle, const char* symbol, void* key, int32_t* ref, char mode, void* sixth, int32_t wanted,
           void* data) {
  (void)sixth;
  int idx;
  int rc = btFileOf(handle, false, &idx);
  if (rc != ST_OK) return rc;
  const char m = asciiUpper(mode);
  const uint8_t* given = static_cast<const uint8_t*>(key);
  const int32_t givenRef = *ref;

  // Where the answer stands: handed out from its page only once the
  // operation is sure (btReaderRun may repeat it, and the caller's key is
  // the pair searched until then); nothing runs in between that could take
  // the page from its buffer.
  int outBuf = -1;
  int32_t outPos = 0;
  PageShape s{};
  rc = btReaderRun(idx, [&]() -> int {
    int di = SZUFI(handle, symbol);
    if (di < 0) return ST_NOINDEX;
    const IndexDescriptor& d = metbpo[di];
    int32_t sref = 0;
    bool forward = true, strict = false, sameKey = false;
    switch (m) {
      case 'A':
      case 'Z': break;
      case 'E': sref = 0; sameKey = true; break;
      case 'F': sref = givenRef; break;
      case 'G': sref = givenRef; sameKey = true; break;
      case 'N':
      case 'M':
        // The entry after (key, reference): (key, reference + 1) or beyond.
        if (givenRef == INT32_MAX) strict = true;
        sref = strict ? givenRef : givenRef + 1;
        sameKey = m == 'M';
        break;
      case '>': sref = INT32_MAX; break;
      case 'D': sref = givenRef; forward = false; break;
      case 'C': sref = givenRef; forward = false; sameKey = true; break;
      case 'P':
      case 'R':
        if (givenRef == INT32_MIN) strict = true;
        sref = strict ? givenRef : givenRef - 1;
        forward = false;
        sameKey = m == 'R';
        break;
      case '<': sref = 0; forward = false; break;
      default: return ST_BADKIND;
    }
    if (d.keys == 0) return ST_EMPTYINDEX;
    if (d.keyBytes > kMaxKey) return ST_KEYTOOLONG;
    int b;
    int32_t p;
    int r;
    if (m == 'A' || m == 'Z') {
      r = m == 'A' ? DAJA(d, d.root, &b, &p) : DAJZ(d, d.root, &b, &p);
      if (r == -2) r = ST_GETEMPTY;
    } else {
      r = m == 'N' || m == 'M' || m == 'P' || m == 'R' ? fromAnswered(di, d, given, givenRef, forward, &b, &p) : -2;
      if (r == -2) r = positioned(d, given, sref, forward, strict, &b, &p);
    }
    if (r != ST_OK) return r;
    remember(di, b, p);
    s = shapeOf(d);
    if (sameKey && std::memcmp(pgKey(bufBT[b].page, s, p), given, static_cast<size_t>(s.kb)) != 0) return ST_NOKEY;
    outBuf = b;
    outPos = p;
    return ST_OK;
  });
  if (rc != ST_OK) return rc;
  const uint8_t* entry = pgKey(bufBT[outBuf].page, s, outPos);
  const int32_t dl = wanted < s.dl ? (wanted > 0 ? wanted : 0) : s.dl;
  if (m != 'E') std::memcpy(key, entry, static_cast<size_t>(s.kb));
  *ref = pgRef(bufBT[outBuf].page, s, outPos);
  if (dl > 0 && data != nullptr) std::memcpy(data, entry + s.kb, static_cast<size_t>(dl));
  errno = 0;
  return ST_OK;
}
