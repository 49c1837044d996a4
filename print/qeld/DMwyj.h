// The output path of the format interpreter: every printable byte of a
// section and every output of an instruction passes DMpcp1.  It goes to
// the print file, to one of four alternative outputs, or (redirected by
// "Otst") into a text buffer.  The files a format opens or copies are
// checked here: they must lie in the working directories and may not be
// QELD.PAR or a file of the open database.
#pragma once

#include <cstdint>
#include <string>

constexpr int kAltOutputs = 4;

// The print file's kind: 1 TeX, 2 printer; negative (the kind negated)
// while output goes to text buffer nTBuf.
extern int DRDY;
extern int nTBuf;
// The byte last passed to the output, and the bytes passed since the last
// "mlf" (the column counter).
extern int DGostz;
extern int DMlch;
// The current output: 0 the print file, 1-4 an alternative output; and
// "1" / "0" for each alternative output open or closed.
extern int wskwyj;
extern char wopa[kAltOutputs + 1];

// Writes a byte to the current output (the print file or an alternative
// output); a write that fails is fatal 16 (85 for an output not open).
void PUTCKN(int c);
// A byte past the "mlf"/"mcr" step: counted, kept as the last byte, then
// into the text buffer (redirected) or, NUL dropped and "msp" a blank for
// TeX, to PUTCKN.
void DMpcp(int c);
// The output path of one byte: "mlf" sets the column counter to 0 and,
// into a file, becomes LF ("mcr" CR); the counter and the last byte are
// kept; then the byte goes to the text buffer or the current output (TeX
// kind: NUL dropped, "msp" a blank).
void DMpcp1(int c);
// Outputs a text, a number of bytes, a decimal number through DMpcp1.
void DMpcpT(const char* text);
void DMpcpN(const unsigned char* bytes, int32_t n);
void DMpcpL(int64_t v);
// n blanks through the output path, as n calls of DMpcp1(' ') (none for
// n <= 0).
void DMpcpBlanks(int32_t n);
// DMpcpN for bytes known to hold neither "mlf" nor "mcr" (faster).
void DMpcpRun(const unsigned char* bytes, int32_t n);
// A run of n bytes of format text: raw as the format holds them, printer
// the same bytes with "mlf" and "mcr" already LF and CR, readable for 16
// bytes past the run; sinceLf the bytes after the run's last "mlf" (-1 when
// it holds none).  Into a print file of printer kind the printer bytes go
// out whole, elsewhere the raw ones pass DMpcp1 one by one: the result is
// DMpcpN's on the raw bytes.
void DMpcpFmt(const unsigned char* raw, const unsigned char* printer, int32_t n, int32_t sinceLf);

// The print file (output 0); false when it cannot be opened, or when a
// write or the close failed (noted in the run's latch).
bool DMwyjOtw(const char* path, bool append);
[[nodiscard]] bool DMwyjZam();
// The alternative outputs: open under a checked name (fatal 86 already
// open, 88 not created or refused), close (89 not open), switch to (90 not
// open), back to the print file.  Fatal 91 for n outside 1-4.
void DMopen(int n, const std::string& name);
void DMclose(int n);
void DMwyjA(int n);
void DMwyjk();
// Closes every alternative output the format left open: false when a
// write or a close failed (noted in the run's latch).  The end of the run
// reads it before the run is called done; an output left to the end of the
// process would lose its failure there.
[[nodiscard]] bool DMwyjAZam();

// A file a format names, completed with the current directory and checked
// where it leads once its symbolic links are followed: a ".." component, a
// place outside the working directories (the current directory and the
// database's), QELD.PAR and every file of the open database (its data
// files, journals, loans file, change log and lock files: CZYzbB, the list
// the exports keep to) are refused with the fatal code.  The DOS path.
std::string DMplik(const std::string& name, int fatal);
// A file no format may touch, a file of the open database (each of its
// three), and the database's directory (set at start-up).
void DMchron(const std::string& path);
void DMchronBaza(const std::string& path);
void DMkatBazy(const std::string& dir);
