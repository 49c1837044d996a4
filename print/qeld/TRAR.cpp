// The arithmetic lists of "Oaryt" and "Oarytm", the buffer sizes of "OzmT"
// and the matrix row length of "Odkol".  A list is letters, register
// numbers and decimal numbers up to the letter "K"; blanks and commas
// separate the numbers.
#include <cstdint>

#include "platform/number.h"
#include "print/format/compiled_format.h"
#include "print/qeld/BLADFA.h"
#include "print/qeld/DMtbuf.h"
#include "print/qeld/exfun.h"
#include "print/qeld/exfunI.h"

namespace exf {
namespace {

constexpr int kNumberDigits = 10;

// The byte that ended the last number, read again by the next step.
int g_back = -1;

int next() {
  if (g_back >= 0) {
    const int c = g_back;
    g_back = -1;
    return c;
  }
  return operand();
}

bool separator(int c) { return c == ' ' || c == ',' || c == qelfmt::kSpace; }

int nextLetter() {
  int c = next();
  while (separator(c)) c = next();
  return c;
}

}  // namespace

int64_t LICZBA(int tooLong, int noDigit) {
  int c = nextLetter();
  plat::DigitRun run(INT64_MAX);
  while (c >= '0' && c <= '9') {
    if (run.digits() + 1 > static_cast<size_t>(kNumberDigits)) BLADFA(tooLong);
    run.add(static_cast<char>(c));
    c = next();
  }
  int64_t v = 0;
  if (run.result(&v) != plat::kNumberRead) BLADFA(noDigit);
  g_back = c;
  return v;
}

namespace {

int regNo(int fatal, int count = 128) { return reg(static_cast<int>(LICZBA(fatal, fatal) & 0xFFFF), fatal, count); }
int32_t num() { return wrap(LICZBA(25, 27)); }

// One group of "Oaryt" after its letter.
void arytGroup(int letter) {
  const bool dbl = letter == 'f' || letter == 'm' || letter == 's';
  const int a = regNo(27, dbl && letter != 's' ? kDoubleRegs : kRegs);
  switch (letter) {
    case 'A': Drejd[a] = wrap(static_cast<int64_t>(Drejd[a]) + Drejd[regNo(27)]); break;
    case 'B': Drejs[a] = wrap(static_cast<int64_t>(Drejs[a]) + Drejs[regNo(27)]); break;
    case 'C': Drejs[a] = wrap(static_cast<int64_t>(Drejs[a]) - Drejs[regNo(27)]); break;
    case 'D': Drejs[a] = wrap(static_cast<int64_t>(Drejs[a]) + num()); break;
    case 'E': {
      const int b = regNo(27);
      int32_t rest = 0;
      Drejd[a] = divide(Drejd[a], Drejd[b], &rest);
      Drejd[b] = rest;
      break;
    }
    case 'F': {
      const int b = regNo(27);
      int32_t rest = 0;
      const int32_t q = divide(Drejd[a], Drejd[b], &rest);
      Drejd[a] = 2 * static_cast<int64_t>(rest) >= Drejd[b] ? wrap(static_cast<int64_t>(q) + 1) : q;
      break;
    }
    case 'M': Drejs[a] = wrapMul(Drejs[a], num()); break;
    case 'O': Drejs[a] = wrap(static_cast<int64_t>(Drejs[a]) - num()); break;
    case 'Q': {
      const int32_t d = num();
      const int r = reg(a + 1, 27);
      int32_t rest = 0;
      Drejs[a] = divide(Drejs[a], d, &rest);
      Drejs[r] = rest;
      break;
    }
    case 'R': Drejs[regNo(27)] = Drejs[a]; break;
    case 'S': Drejd[regNo(27)] = Drejs[a]; break;
    case 'X': Drejd[a] = wrapMul(Drejd[a], Drejd[regNo(27)]); break;
    case 'f': {
      const double d = Drejdd[regNo(27, kDoubleRegs)];
      if (d == 0) BLADFA(97);
      Drejdd[a] /= d;
      break;
    }
    case 'm': Drejdd[a] *= static_cast<double>(LICZBA(25, 27)); break;
    case 's': Drejdd[regNo(27, kDoubleRegs)] = Drejs[a]; break;
    default: BLADFA(27);
  }
}

// One group of "Oarytm" after its letter.
void arytmGroup(int letter) {
  if (letter != 'A' && letter != 'D' && letter != 'M' && letter != 'O' && letter != 'R' && letter != 'S' &&
      letter != 'U')
    BLADFA(96);
  const int a = regNo(113);
  const int b = regNo(113);
  int32_t& cell = MDkom(Drejs[a], Drejs[b]);
  switch (letter) {
    case 'A': cell = wrap(static_cast<int64_t>(cell) + Drejs[regNo(113)]); break;
    case 'D': cell = wrap(static_cast<int64_t>(cell) + num()); break;
    case 'M': cell = wrapMul(cell, num()); break;
    case 'O': cell = wrap(static_cast<int64_t>(cell) - num()); break;
    case 'R': Drejs[regNo(113)] = cell; break;
    case 'S': cell = wrap(static_cast<int64_t>(cell) - Drejs[regNo(113)]); break;
    default: cell = num(); break;  // 'U'
  }
}

void list(void (*group)(int letter)) {
  g_back = -1;
  for (int c = nextLetter(); c != qelfmt::kListEnd; c = nextLetter()) group(c);
}

}  // namespace

void TRAR() { list(arytGroup); }
void TRARM() { list(arytmGroup); }

void Oaryt(int) { TRAR(); }
void Oarytm(int) { TRARM(); }

void OzmT(int) { ZMTB(); }

void ZMTB() {
  g_back = -1;
  int32_t sizes[kTBufs];
  for (int i = 0; i < kTBufs; ++i) {
    int c = next();
    plat::DigitRun run(9999999);  // at most 7 digits
    for (; c >= '0' && c <= '9'; c = next()) run.add(static_cast<char>(c));
    int32_t v = 0;
    if (run.digits() > 7 || run.result(&v) != plat::kNumberRead) BLADFA(63);
    sizes[i] = v;
    // Each size is followed by one byte; the last of them is "K".
    if ((c == qelfmt::kListEnd) != (i == kTBufs - 1)) BLADFA(63);
  }
  TBrozmiary(sizes);
}

void Odkol(int n) {
  const std::string t = text(n, 5, 71);
  // At most 5 digits, nothing else.
  int32_t v = 0;
  size_t used = 0;
  if (plat::number_digits(t, INT32_MAX, &v, &used) == plat::kNumberRefused || used != t.size()) BLADFA(72);
  DKOL = v;
}

}  // namespace exf
