// The criteria table and the document test.
#pragma once

#include <cstdint>

#include "storage/lebytes.h"

// How the criteria rows combine: 0 AND, 1 OR, 2 AND within one field
// occurrence.
extern int wsklub;

// The criteria table: a 6-byte head {i16 row count, u8 database slot, u8
// main index row (255 none), u8 range row (255 none), i8 tested rows} and
// 16 rows of 82 bytes (15 criteria and the working row of a range walk).
// A row: {i16 element, u8 kind (0 index, 1 field or subfield, 2 system
// variable), u8 state, operator, second operator, 72-byte value, i32
// current document}.  Integers little-endian.
constexpr int kKrytHead = 6;
constexpr int kKrytRowSize = 82;
constexpr int kKrytRows = 16;
constexpr int kKrytValue = 72;
extern uint8_t KRYT[kKrytHead + kKrytRows * kKrytRowSize];

// Row r of the table and the fields of a row.
inline uint8_t* KRYTrow(int r) { return KRYT + kKrytHead + r * kKrytRowSize; }
inline int KRYTile() { return le_i16(KRYT); }
inline void KRYTileU(int n) { le_put16(KRYT, n); }
inline int KRYel(int r) { return le_i16(KRYTrow(r)); }
inline void KRYelU(int r, int e) { le_put16(KRYTrow(r), e); }
inline int KRYkind(int r) { return KRYTrow(r)[2]; }
inline int KRYstate(int r) { return KRYTrow(r)[3]; }
inline int KRYop(int r) { return KRYTrow(r)[4]; }
inline int KRYop2(int r) { return KRYTrow(r)[5]; }
inline uint8_t* KRYval(int r) { return KRYTrow(r) + 6; }
inline int32_t KRYdok(int r) { return le_i32(KRYTrow(r) + 78); }
inline void KRYdokU(int r, int32_t n) { le_put32(KRYTrow(r) + 78, n); }
