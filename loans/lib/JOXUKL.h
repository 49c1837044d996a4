// The loans file's layout as its index directory must show it, and the one
// check of an index's soundness that every program judging the loans file
// uses: the recovery program GOZ, JOXADM's check and its compression.  It
// needs the engine alone (storage/btree.h), so that GOZ, which links no
// loans library, judges a loans file exactly as the loans programs do.
//
// An index is sound when its directory entry is the one the layout defines
// (symbol, key length, data length, key type A, each key once) and its tree
// can be read whole (btCheckWhole: pages, key count, a walk in key order).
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

// The one soundness check of index sym of the open loans file h: 0 sound;
// 2 not in the directory (damage unless JOXbrakDozwolony); kJoxZlaDefinicja
// defined otherwise than the layout; else btCheckWhole's code (the tree's
// pages, kTreeCount, kTreeWalk: keys out of order).
// Without walk, the caller walks the index next and counts what it meets.
// *keys (when given): the keys its tree holds.
inline int JOXzdrowy(int32_t h, const char* sym, bool walk = true, int32_t* keys = nullptr) {
  if (keys) *keys = 0;
  const JoxIndeks* i = JOXindeks(sym);
  if (i == nullptr) return 2;
  int32_t elements = 0, count = 0, dataLen = 0;
  char type[2] = {}, dups = 0;
  const int rc = INFORMd(h, sym, &elements, type, &dups, &count, &dataLen);
  if (rc == ST_NOINDEX) return 2;
  if (rc != ST_OK || elements != i->kl || dataLen != i->dl || type[0] != 'A' || dups != 'N')
    return kJoxZlaDefinicja;
  int32_t k = 0, pages = 0;
  const int whole = btCheckWhole(h, sym, &k, &pages, walk);
  if (keys) *keys = k;
  return whole;
}

// The keys the directory counts for index sym of h (0 when it has none).
inline int32_t JOXkluczy(int32_t h, const char* sym) {
  int32_t n = 0;
  if (INFORB(h, sym, &n) != ST_OK) return 0;
  return n;
}

}  // namespace loans
