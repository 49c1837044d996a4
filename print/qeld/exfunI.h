// What the modules of the format interpreter share: reading operands,
// checking register numbers, the conditional parts and two's complement
// arithmetic, and the instructions each module carries out (exfun.cpp
// dispatches to them by opcode).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace exf {

// The next operand byte (the escape 0xEF gives up to 383).
int operand();
// The value of an operand n: n itself, or for 128 and more the value of
// integer register n - 128.
int value(int n);
// A register number checked against its range (0 to count - 1): fatal err
// outside it.
int reg(int v, int err, int count = 128);
// A counted text after a length byte n: its bytes; a length above max is
// fatal err.
std::string text(int n, int max, int err);
// A counted text whose length byte follows (the instructions whose first
// operand is a register).
std::string textAfter(int max, int err);
// A condition: when it fails, skip to the matching "sep" or "el".
void condition(bool holds);
// 32-bit two's complement of a wider result.
inline int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
inline int32_t wrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Quotient and remainder, fatal 97 for a divisor of 0; the one quotient
// that overflows wraps.
int32_t divide(int32_t a, int32_t b, int32_t* rest);
// The decimal number formed by the digits of the working text (the other
// bytes are passed over); *digits gets their count.
int64_t workDigits(int* digits);
// Outputs the digits of a whole number (a "-" first when negative),
// zero-padded to at least width + 1 digits, with byte mark before the last
// width digits (width 0: no mark).
void outPadded(std::string_view digits, bool negative, int width, int mark);

// A decimal number of an arithmetic list (separators before it passed
// over); the byte after it is read again.  More than ten digits is fatal
// tooLong, none at all fatal noDigit.
int64_t LICZBA(int tooLong, int noDigit);
// The arithmetic list of "Oaryt" read from the format up to "K" and
// carried out group by group (integer, long and double registers).
void TRAR();
// The matrix list of "Oarytm": groups of a letter, a row and a column
// register and an operand, each on the cell they address, up to "K".
void TRARM();
// The buffer sizes of "OzmT": 32 decimal numbers each followed by one
// byte, the last "K", summing to the area; the buffers laid anew, empty.
void ZMTB();

// The instructions, by module; each takes the operand n.
void Oaryt(int n);                // TRAR.cpp
void Oarytm(int n);
void OzmT(int n);
void Odkol(int n);
void Ofun(int n);                 // DMtrf.cpp
void Odata(int n);
// exfunT.cpp: text registers, working text, buffers, stack.
void Ozzer(int n);
void Ozlad(int n);
void Ozbrow(int n);
void Ozbwie(int n);
void Ozladp(int n);
void Ozirow(int n);
void Ozbuf(int n);
void Ozladb(int n);
void Ozbmni(int n);
void Ozdb(int n);
void Obstr(int n);
void Ozbstr(int n);
void Ozbrod(int n);
void Obzna(int n);
void Ozdbm(int n);
void Obbuf(int n);
void Ocbuf(int n);
void Otbz(int n);
void Otst(int n);
void Otko(int n);
void Odt(int n);
void Odtp(int n);
void Otad(int n);
void Otpr(int n);
void Otbst(int n);
void Ozsto(int n);
void Orsto(int n);
void Odtb(int n);
void Otkon(int n);
// exfunW.cpp: output, files, screen and keyboard, masks, the index.
void Odmc(int n);
void Oozn(int n);
void Odek(int n);
void Oogr(int n);
void Owzn(int n);
void Owsk(int n);
void Onazp(int n);
void Onazpp(int n);
void Onazsk(int n);
void Oind(int n);
void Ocekr(int n);
void Ocrt(int n);
void Omas(int n);
void Omask(int n);
void Oczb(int n);
void Oczbz(int n);
void Owysw(int n);
void Opause(int n);
void Owyst(int n);
void Open(int n);
void Openz(int n);
void Oclose(int n);
void Owyj(int n);
void Owyjk(int n);

}  // namespace exf
