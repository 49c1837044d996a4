// The work buffers of the loans desk and statistics programs, allocated
// once at start-up and kept to the end: the record buffer documents are
// read into, and one panel buffer per database of the pair (books,
// readers) into which a document is composed for display, each panel
// buffer in two halves.  Each asks for a large block and settles for
// 1000 bytes less each time down to a floor; below that a part of the
// static area BUFORY serves.  No message is shown.
#pragma once

#include <cstddef>
#include <cstdint>

namespace loans {

constexpr int32_t kBufory = 4000000;
extern char BUFORY[kBufory];
// The record buffer and its length.
extern char* PTRB2;
extern int32_t DLBUF1;
// The books (0) and readers (1) panel buffers and their second halves;
// PTRB0 and PTRB1 name the first two, DLBUFk and DLBUFc their half
// lengths.  The books panel buffer is also the work area of the
// database-list entry, the record buffer the list's entry table.
extern char* PTRBX[2];
extern char* PTRBY[2];
extern char* PTRB0;
extern char* PTRB1;
extern int32_t DLBUFk, DLBUFc;
extern char* PTRBS;

// The allocation DajBufory asks for a zeroed block of n bytes (nullptr when
// refused); calloc unless a test sets its own.
extern void* (*DajPam)(size_t n);

// Sets all of the above; 0.
int DajBufory();

}  // namespace loans
