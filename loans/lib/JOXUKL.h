// The loans file's layout as its index directory must show it, and the one
// check of an index's soundness that every program judging the loans file
// uses: the recovery program GOZ, JOXADM's check and its compression.  It
// needs the engine alone (storage/btree.h), so that GOZ, which links no
// loans library, judges a loans file exactly as the loans programs do.
//
// An index is sound when its directory entry is the one the layout defines
// (symbol, key length, data length, key type A, each key once) and its tree
// can be read whole (btCheckWhole: pages, key count, a walk in key order).
// It is empty only when it has no root: a count of 0 beside a root is a
// count that disagrees with its tree (kTreeCount), as is a count beside no
// root.  The loans file serves an operation only when each index it needs
// is whole (JOXcaly): sound, and counting as many keys as its twin.
// A directory holding a symbol that is none of the six, or one of them
// twice, is damaged: a symbol read wrong hides an index under another name,
// and the index the layout needs then seems absent.
//
// Twins.  LW and PW hold each loan once each (by book, by reader), LR and PR
// each reservation: one side can be judged only against its twin read
// whole.  ST and SO have no twin.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "storage/ascii.h"
#include "storage/btree.h"

namespace loans {

struct JoxIndeks {
  char sym[3];     // upper-case symbol
  int32_t kl, dl;  // key and data length
  char twin[3];    // the twin's symbol ("" none)
  bool zawsze;     // in every loans file from its creation
};
inline constexpr JoxIndeks kJoxIndeksy[6] = {{"LW", 32, 79, "PW", true}, {"PW", 64, 47, "LW", true},
                                             {"LR", 44, 64, "PR", false}, {"PR", 64, 44, "LR", false},
                                             {"ST", 77, 0, "", false},   {"SO", 38, 0, "", false}};

// An index defined otherwise than the layout defines it, or missing where
// the directory shows it should be there: its directory entry is damaged.
constexpr int kJoxZlaDefinicja = 13;

// The layout's entry of a symbol (either case); nullptr for another one.
inline const JoxIndeks* JOXindeks(const char* sym) {
  for (const JoxIndeks& i : kJoxIndeksy)
    if (asciiUpper(sym[0]) == i.sym[0] && asciiUpper(sym[1]) == i.sym[1]) return &i;
  return nullptr;
}

// The twin's symbol of a loans or reservations index (upper case), "" for
// ST, SO and any other.
inline const char* JOXblizniak(const char* sym) {
  const JoxIndeks* i = JOXindeks(sym);
  return i == nullptr ? "" : i->twin;
}

// The first symbol of the directory of the open loans file h that is none
// of the six, or one of them met twice (its key count in *keys when given):
// a damaged symbol.  "" when there is none.
inline std::string JOXobcy(int32_t h, int32_t* keys = nullptr) {
  int seen[6] = {};
  for (const IndexDescriptor& d : metbpo) {
    if (d.handle == 0 || d.handle != static_cast<int16_t>(h)) continue;
    const char s[3] = {d.symbol[0], d.symbol[1], 0};
    const JoxIndeks* i = JOXindeks(s);
    if (i == nullptr || ++seen[i - kJoxIndeksy] > 1) {
      if (keys) *keys = d.keys;
      return std::string(s, 2);
    }
  }
  return "";
}
inline bool JOXobcySymbol(int32_t h) { return !JOXobcy(h).empty(); }

// Whether the index sym may be absent from the open loans file h as a sound
// file may lack it: not LW or PW, not one whose twin is there, and only in a
// directory whose symbols are all sound.
inline bool JOXbrakDozwolony(int32_t h, const char* sym) {
  const JoxIndeks* i = JOXindeks(sym);
  if (i == nullptr || i->zawsze || JOXobcySymbol(h)) return false;
  const char* twin = JOXblizniak(sym);
  return twin[0] == 0 || SZUFI(h, twin) < 0;
}

// Index sym's directory entry in the open loans file h against the
// layout: 0 as the layout defines it, 2 not in the directory,
// kJoxZlaDefinicja otherwise.
inline int JOXdefinicja(int32_t h, const char* sym) {
  const JoxIndeks* i = JOXindeks(sym);
  if (i == nullptr) return 2;
  int32_t elements = 0, count = 0, dataLen = 0;
  char type[2] = {}, dups = 0;
  const int rc = INFORMd(h, sym, &elements, type, &dups, &count, &dataLen);
  if (rc == ST_NOINDEX) return 2;
  if (rc != ST_OK || elements != i->kl || dataLen != i->dl || type[0] != 'A' || dups != 'N')
    return kJoxZlaDefinicja;
  return 0;
}

// The one soundness check of index sym of the open loans file h: 0 sound;
// 2 not in the directory (damage unless JOXbrakDozwolony); kJoxZlaDefinicja
// defined otherwise than the layout; else btCheckWhole's code (the tree's
// pages, kTreeCount, kTreeWalk: keys out of order).
// Without walk, the caller walks the index next and counts what it meets.
// *keys (when given): the keys its tree holds.
inline int JOXzdrowy(int32_t h, const char* sym, bool walk = true, int32_t* keys = nullptr) {
  if (keys) *keys = 0;
  if (const int def = JOXdefinicja(h, sym); def != 0) return def;
  int32_t k = 0, pages = 0;
  const int whole = btCheckWhole(h, sym, &k, &pages, walk);
  if (keys) *keys = k;
  return whole;
}

// The keys the directory counts for index sym of h (0 when it has none).
// (INFORB answers the duplicates letter when it finds the index, and sets
// the count only then.)
inline int32_t JOXkluczy(int32_t h, const char* sym) {
  int32_t n = 0;
  INFORB(h, sym, &n);
  return n;
}

// The two sides of a pair (LW and PW, LR and PR) count different numbers
// of keys: one side emptied (by GOZ, or by JOXADM's check and not yet
// refilled), or an entry deleted from one side alone.  Each holds every
// loan (reservation) once, so a side judged alone would take the loans it
// lacks for none.
constexpr int kJoxNiezgodne = 14;

// Whether the loans file h may serve an operation that needs the indexes
// whose upper-case symbols syms lists one after another ("LWPWST"): 0
// when each is whole, else the code of the first that is not, its symbol
// in *which.  An index is whole when it is sound (JOXzdrowy; absent only
// where a sound file may lack it, then as empty), and a loans or
// reservations index also when its twin is whole and counts as many
// keys (else kJoxNiezgodne, named by the side that counts fewer).  With
// whole false the trees are not read: only what the directory says is
// judged (each definition, a count of 0 exactly when there is no root,
// and the twins' counts), as each write of a file found whole once needs.
inline int JOXcaly(int32_t h, const char* syms, std::string* which, bool whole = true) {
  const auto one = [&](const char* sym) -> int {
    if (whole) {
      const int r = JOXzdrowy(h, sym);
      return r == 2 && JOXbrakDozwolony(h, sym) ? 0 : r;
    }
    const int def = JOXdefinicja(h, sym);
    if (def == 2 && JOXbrakDozwolony(h, sym)) return 0;
    if (def != 0) return def;
    const IndexDescriptor& d = metbpo[SZUFI(h, sym)];
    return (d.root == 0) != (d.keys == 0) ? kTreeCount : 0;
  };
  for (const char* s = syms; s[0] != 0 && s[1] != 0; s += 2) {
    const char sym[3] = {s[0], s[1], 0};
    int r = one(sym);
    const char* twin = JOXblizniak(sym);
    if (r == 0 && twin[0] != 0) {
      r = one(twin);
      if (r != 0) {
        if (which) *which = twin;
        return r;
      }
      const int32_t a = SZUFI(h, sym) < 0 ? 0 : JOXkluczy(h, sym);
      const int32_t b = SZUFI(h, twin) < 0 ? 0 : JOXkluczy(h, twin);
      if (a != b) {
        if (which) *which = a < b ? std::string(sym) : std::string(twin);
        return kJoxNiezgodne;
      }
    }
    if (r != 0) {
      if (which) *which = sym;
      return r;
    }
  }
  return 0;
}

}  // namespace loans
