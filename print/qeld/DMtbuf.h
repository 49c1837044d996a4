// The text buffers, the stack and the matrix of the format interpreter.
//
// The 32 text buffers lie one after another in one area of kTBufArea
// bytes: buffer i starts at pTBuf[i], holds bTBuf[i] bytes and may hold
// kTBuf[i] (its size - 1).  "OzmT" may give them other sizes; their sum
// stays the area.  The stack keeps up to kStosEntries entries (a start and
// a length each) in kStosBytes - 1 bytes.  The matrix is kMatrixCells
// integer cells addressed row * DKOL + column.
//
// Every access goes through the functions below: a buffer number, a stack
// entry or a cell outside its bounds stops the run with its fatal code.
#pragma once

#include <cstdint>

constexpr int kTBufs = 32;
constexpr int32_t kTBufArea = 322000;
constexpr int kStosBytes = 10000;
constexpr int kStosEntries = 499;
constexpr int32_t kMatrixCells = 524288;

extern unsigned char TBuf[kTBufArea];
extern int32_t pTBuf[kTBufs];  // start in the area
extern int32_t bTBuf[kTBufs];  // length
extern int32_t kTBuf[kTBufs];  // capacity

extern unsigned char STOS[kStosBytes];
extern int32_t aSTOS;                // bytes in use
extern int32_t dSTOS;                // entries
extern int32_t pSTOS[kStosEntries];  // start of each entry
extern int32_t bSTOS[kStosEntries];  // length of each entry

extern int32_t MDrejs[kMatrixCells];
extern int32_t DKOL;  // row length (1024 at start-up)

// The default sizes, every buffer empty, the stack empty, the matrix 0.
void TBinit();
// Buffer number n checked (fatal 62 outside 0-31); n.
int TBnr(int n);
// Appends a byte to buffer n; a full buffer shows its number and length
// and is fatal 7.
void TBdopisz(int n, unsigned char c);
// Buffer n becomes length bytes long: a length above its capacity is fatal 7.
void TBdlugosc(int n, int32_t length);
// New sizes (32 of them, adding up to the area; fatal 63 otherwise); all
// buffers are emptied.
void TBrozmiary(const int32_t sizes[kTBufs]);

// Pushes bytes as a new stack entry (fatal 24 at entry 500, 26 when the
// bytes pass the stack).
void STOSpush(const unsigned char* bytes, int32_t n);
void STOSzeruj();

// The cell of row r and column c: fatal 93 when c is not below the row
// length, 213 when the cell lies outside the matrix.
int32_t& MDkom(int32_t r, int32_t c);
