// The format interpreter: the O-instructions inside the sections of a
// compiled print format, their registers and texts, the conditional parts
// and the loop, and the output path to the print file.
//
// An O-instruction is the prefix byte, the opcode (0-92) and one operand
// byte n, then the operands its layout gives (print/format).  An n of 128
// or more stands for the value of integer register n - 128.  A condition
// that fails skips to the matching "sep" or "el"; "el" met while running
// skips to its "sep".  exfun dispatches over all 93 opcodes; the opcodes
// not carried out yet stop the run with a message that names them.
//
// All this state lives for the whole run: nothing is reset between
// documents unless an instruction does it.
#pragma once

#include <cstdint>

constexpr int kRegs = 128;
constexpr int kTextReg = 256;
constexpr int kHandOffRegs = 16;
constexpr int kWorkMax = 49995;  // bytes of the working text

// Integer and long registers (0-3, 16-19, 30-33 also set by the walk).
extern int32_t Drejs[kRegs];
extern int32_t Drejd[kRegs];
// Text registers, NUL-ended: 0 and 1 parameters 1 and 2, 4-6 names.
extern char Drejt[kRegs][kTextReg];
// The hand-off text registers from QELD.PAR fields 13-20.
extern char Drejtm[kHandOffRegs][kTextReg];
// The working text ("Bpp" collects an element into it) and its length.
extern unsigned char DBbuf[kWorkMax + 1];
extern int DBtb;
// The print file's kind: 1 TeX, 2 printer.
extern int DRDY;
// The byte last passed to the output, and bytes since the last "mlf".
extern int DGostz;
extern int DMlch;
// Skip mode of the walk (1-4, "Oskip") and the skips of the current field
// occurrence and section ("Oskp", "Oskpp").
extern int DMskip;
extern bool DMskipP;   // the rest of the field occurrence is not printed
extern bool DMskipPP;  // its subfield sections are not run
extern bool DMskipS;   // the rest of the current section is not run

// Carries out the O-instruction after a prefix byte.
void exfun();
// Skips to the end of a conditional part: to the matching "sep", or also
// to an "el" at the outermost level when elseEnds.
void Usepel(bool elseEnds);
// "fi": the loop end.
void Upetla();
// The output path of one byte: "mlf"/"mcr" become LF/CR in a file, the
// column counter and the last byte are kept, the byte goes to the print
// file (TeX kind: NUL dropped, "msp" a blank).
void DMpcp1(int c);
// Outputs a text through DMpcp1.
void DMpcpT(const char* text);

// The print file (the current output); false when it cannot be opened.
bool DMwyjOtw(const char* path, bool append);
// Flushes and closes it; false when that fails.
bool DMwyjZam();
