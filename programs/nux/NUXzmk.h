// The code-page conversion of a database (F4-F6 of the system actions).
//
// Only the nine Polish letters of both cases differ between the four code
// pages, so a conversion replaces each of them (WGtab in mode 4 over the
// rows of TK, 2 x code + 3 and the row after it) and leaves every other
// byte alone.  Index keys are coded apart from the code page: no index is
// touched.
//
// A choice of codes is one number, source x 16 + target; -1 cancelled.
//
// Documents (F5, and F4 first) are converted only from the code page the
// database records (message 1440 otherwise), through the rewrite
// machinery of a structure change (NUXrun.h): under the database lock,
// stretch by stretch under the journal, with the run file keeping the codes
// and the point to go on from.  A conversion stopped by F10 (or by a
// failure) resumes only with the same codes (message 1445) and from that
// point, without asking it; the recorded code page changes only when the
// last document has been converted.
//
// Names (F6, and F4 after the documents) are converted by kinds; the kinds
// converted (and the masks done one at a time) are kept in the same run
// file, so that no name is converted twice, also over several runs of F6.
// Each kind is committed (the description closed) before it is noted there.
// The run file goes when the documents are done and every kind converted.
#pragma once

#include <cstdint>

// Name kinds, one bit each.
constexpr int kKindMasks = 2;
constexpr int kKindAllElements = 4;
constexpr int kKindMaskElements = 8;
constexpr int kKindIndexes = 16;
constexpr int kKindMacros = 32;
constexpr int kKindQuestions = 64;
constexpr int kKindSortSets = 128;
constexpr int kKindsAll = 2 | 4 | 8 | 16 | 32 | 64 | 128;

// F4: the codes once, every document from number 1, then all names.  0, or
// -1 on a failed open, read or write.
int NUXzmG();
// F5: the documents (choice 0: asks the codes and the first number).  0 or
// -1.
int NUXzmk(int choice);
// F5 on a database without documents: records the target code page only.
int NUXzmkP();
// The code dialog (flag 1 also asks the first document number, kept in
// NUXzmkPocz): the choice or -1.
int NUXzmk0(int flag);
extern int32_t NUXzmkPocz;
// M, L, I, W (either case) to 0-3, Enter to -1; else -2.
int NUXzmk0a(int key);
// The document loop of the conversion c (codes, the first document, or
// the point the run file keeps), asking stop before each document (the
// program: F10 confirmed): 0 the end reached and the target code page
// recorded, 1 stopped (the number to go on from printed at 2100 and kept
// in the run file), -1 failed.
struct NUXconv;
int NUXzmk2(NUXconv& c, bool (*stop)());
// Converts the text of entry `entry` of the document read (OPIdok1 over
// BUFOR1, up to its end byte) from one code page to another: 0 a byte
// changed, -1 none did (or no such entry).
int NUXzmk3(int source, int target, int entry);
// Converts a buffer of bytes: the bytes changed.
int32_t NUXzmkTekst(uint8_t* text, int32_t length, int source, int target);
// F6 (choice 0: asks the codes, runs the name menu) or the names of F4 (all
// kinds at once, silently).  0 or -1.
int NUXzmn(int choice);
// The kinds of names, each with the source and target code pages and a
// silent flag; NUXzmnP converts one asked mask (ask 1: the mask's number,
// or -2 none asked or one of NUXzmkMaski, converted before: message 1455)
// or all.  0, or -1 when a record cannot be read or written.
extern uint32_t NUXzmkMaski;
// Converts the names of the masks (the mask table and each mask's own).
int NUXzmnM(int source, int target, int silent);
// Converts the element names of one asked mask (ask 1; returns its number)
// or of every mask.
int NUXzmnP(int source, int target, int silent, int ask);
// Converts the names of the indexes in use.
int NUXzmnI(int source, int target, int silent);
// Converts the names and passwords of the macros.
int NUXzmnO(int source, int target, int silent);
// Converts the names of the stored questions.
int NUXzmnK(int source, int target, int silent);
// Converts the names of the sort key sets.
int NUXzmnS(int source, int target, int silent);
