// The format interpreter: the O-instructions inside the sections of a
// compiled print format, their registers and texts, the conditional parts
// and the loop.
//
// An O-instruction is the prefix byte, the opcode (0-92) and one operand
// byte n, then the operands its layout gives (print/format).  An n of 128
// or more stands for the value of integer register n - 128.  A condition
// that fails skips to the matching "sep" or "el"; "el" met while running
// skips to its "sep".  Every operand that names a register, a buffer, a
// cell or a count is checked before it is used: a format that asks for
// more stops with its fatal code (BLADFA).
//
// Modules: exfun.cpp (dispatch, conditions, loop, integer, long and double
// registers), exfunT.cpp (text registers, the working text, text buffers
// and the stack), exfunW.cpp (output, files, screen and keyboard, masks,
// the index), TRAR.cpp (the arithmetic lists), DMtbuf (the buffers, the stack
// and the matrix), DMwyj (the output path and the alternative outputs),
// DMtrf (the text functions of "Ofun" and the dates), DMdeko (output conversion);
// exfunI.h holds what they share.
//
// All this state lives for the whole run: nothing is reset between
// documents unless an instruction does it.  Arithmetic on registers wraps
// as 32-bit two's complement.
#pragma once

#include <cstdint>

constexpr int kRegs = 128;
constexpr int kDoubleRegs = 64;
constexpr int kTextReg = 256;
constexpr int kHandOffRegs = 16;
constexpr int kWorkMax = 49995;  // bytes of the working text
// A loop returns at most this many times while one document is printed:
// a format whose loop never ends stops with fatal kLoopFatal instead of
// hanging.
constexpr int32_t kLoopMax = 1000000;
constexpr int kLoopFatal = 126;

// Integer and long registers (0-3, 16-19, 30-33 also set by the walk).
extern int32_t Drejs[kRegs];
extern int32_t Drejd[kRegs];
// Double registers.
extern double Drejdd[kDoubleRegs];
// Text registers, NUL-ended: 0 and 1 parameters 1 and 2, 4-6 names.
extern char Drejt[kRegs][kTextReg];
// The hand-off text registers from QELD.PAR fields 13-20.
extern char Drejtm[kHandOffRegs][kTextReg];
// The working text ("Bpp" collects an element into it) and its length.
extern unsigned char DBbuf[kWorkMax + 1];
extern int DBtb;
// Skip mode of the walk (1-4, "Oskip") and the skips of the current field
// occurrence and section ("Oskp", "Oskpp").
extern int DMskip;
extern bool DMskipP;   // the rest of the field occurrence is not printed
extern bool DMskipPP;  // its subfield sections are not run
extern bool DMskipS;   // the rest of the current section is not run
// The width limit of "Oogr" (-1 none): kept, decides nothing.
extern int DMOgr;
// The name switch (drops "|" of elements in conversion modes 0-2) and the
// record separator of text functions 14 and 16 ("Owsk").
extern int Wpom;
extern int Wsep1;

// Clears the registers, buffers, stack, matrix and outputs to their state
// at start-up (the print file's kind and the hand-off registers stay).
void DMinit();
// Carries out the O-instruction after a prefix byte.
void exfun();
// The same with the opcode (0-92) and the first operand byte read already.
void exfunOp(int op, int n);
// Skips to the end of a conditional part: to the matching "sep", or also
// to an "el" at the outermost level when elseEnds.
void Usepel(bool elseEnds);
// A new running text begins (a section, the document start or end, a
// deferred end text): a loop of an earlier text does not reach into it.
void DMnowyTekst();
// A new document copy is printed: its loops may return kLoopMax times.
void DMnowyDok();
// "fi": the loop end.
void Upetla();
