// The format interpreter: dispatch, conditional parts, the loop, and the
// instructions on integer, long and double registers.
#include "platform/number.h"
#include "print/qeld/exfun.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "print/format/compiled_format.h"
#include "print/qeld/BLADFA.h"
#include "print/qeld/DMWYP.h"
#include "print/qeld/DMdeko.h"
#include "print/qeld/DMtbuf.h"
#include "print/qeld/DMwyj.h"
#include "print/qeld/DMwypic.h"
#include "print/qeld/exfunI.h"
#include "storage/DOKUM.h"

int32_t Drejs[kRegs];
int32_t Drejd[kRegs];
double Drejdd[kDoubleRegs];
char Drejt[kRegs][kTextReg];
char Drejtm[kHandOffRegs][kTextReg];
unsigned char DBbuf[kWorkMax + 1];
int DBtb = 0;
int DMskip = 0;
bool DMskipP = false;
bool DMskipPP = false;
bool DMskipS = false;
int DMOgr = -1;
int Wpom = 1;
int Wsep1 = ']';

namespace exf {

int operand() {
  const int c = DMgetc1();
  if (c < 0) BLADFA(38);
  return c;
}

int value(int n) {
  if (n < 128) return n;
  return Drejs[reg(n - 128, 31)];
}

int reg(int v, int err, int count) {
  if (v < 0 || v >= count) BLADFA(err);
  return v;
}

std::string text(int n, int max, int err) {
  if (n > max) BLADFA(err);
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(operand());
  return s;
}

std::string textAfter(int max, int err) { return text(operand(), max, err); }

void condition(bool holds) {
  if (!holds) Usepel(true);
}

int32_t divide(int32_t a, int32_t b, int32_t* rest) {
  if (b == 0) BLADFA(97);
  if (b == -1) {  // the one quotient that overflows
    if (rest) *rest = 0;
    return wrap(-static_cast<int64_t>(a));
  }
  if (rest) *rest = a % b;
  return a / b;
}

int64_t workDigits(int* digits) {
  // The value of the first 18 digits; *digits counts them all.
  plat::DigitRun run(999999999999999999LL);
  int count = 0;
  for (int i = 0; i < DBtb; ++i) {
    if (DBbuf[i] < '0' || DBbuf[i] > '9') continue;
    if (++count <= 18) run.add(static_cast<char>(DBbuf[i]));
  }
  *digits = count;
  int64_t v = 0;
  run.result(&v);
  return v;
}

void outPadded(std::string_view digits, bool negative, int width, int mark) {
  // The sign, the digits with their zeros (at most the 399 of a double
  // and ten more) and the mark go out as one piece.
  unsigned char out[416];
  size_t n = 0;
  const size_t wide = static_cast<size_t>(width) + 1;
  const size_t zeros = digits.size() < wide ? wide - digits.size() : 0;
  const size_t all = zeros + std::min(digits.size(), sizeof out - 16);
  const size_t head = all - static_cast<size_t>(width);
  if (negative) out[n++] = '-';
  for (size_t i = 0; i < all; ++i) {
    if (width > 0 && i == head) out[n++] = static_cast<unsigned char>(mark);
    out[n++] = static_cast<unsigned char>(i < zeros ? '0' : digits[i - zeros]);
  }
  DMpcpN(out, static_cast<int32_t>(n));
}

}  // namespace exf

using namespace exf;

namespace {

// The loop of "Opetl": its counter register (-1 none in this running
// text), where it began, and its returns in this document.
int lipet = -1;
DMpoz g_loopAt{};
int32_t g_loopReturns = 0;

int32_t& I(int v, int err) { return Drejs[reg(v, err)]; }
int32_t& L(int v, int err) { return Drejd[reg(v, err)]; }
double& D(int v, int err) { return Drejdd[reg(v, err, kDoubleRegs)]; }

// The digits of |v| (as a whole number).
class Digits {
 public:
  explicit Digits(int64_t v) {
    uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
      buf_[--at_] = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m != 0);
  }
  std::string_view view() const { return {buf_ + at_, sizeof buf_ - at_}; }

 private:
  char buf_[20];
  size_t at_ = sizeof buf_;
};
std::string digitsOf(double v) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", std::isfinite(v) ? std::round(std::fabs(v)) : 0.0);
  return buf;
}

// A decimal number in a counted text: fatal tooLong above max bytes,
// notDigit for another byte.
int64_t textNumber(int max, int tooLong, int notDigit) {
  const std::string t = textAfter(max, tooLong);
  int64_t v = 0;
  size_t used = 0;
  if (plat::number_digits(t, INT64_MAX, &v, &used) == plat::kNumberRefused || used != t.size()) BLADFA(notDigit);
  return v;
}

void Ozer(int n) { I(value(n), 100) = 0; }
void Odrr(int n) { DMpcpL(I(value(n), 101)); }
void Onast(int n) {
  int32_t& r = I(value(n), 102);
  r = wrap(static_cast<int64_t>(r) + 1);
}
void Owie(int n) {
  const int32_t r = I(value(n), 103);
  condition(r > operand());
}
void Orow(int n) {
  const int32_t r = I(value(n), 104);
  condition(r == operand());
}
void Omni(int n) {
  const int32_t r = I(value(n), 105);
  condition(r < operand());
}
void Oskip(int n) { DMskip = value(n); }
void Oprr(int n) {
  int32_t& r = I(value(n), 105);
  r = I(operand(), 105);
}
void Omax(int n) { I(value(n), 100) = 16380; }
// The rest of the field occurrence is not printed.
void Oskp(int n) {
  const int32_t r = I(value(n), 106);
  if (r != operand()) return;
  DMskipP = DMskipPP = DMskipS = true;
  DMmagUsun();
}
void Oskpp(int n) {
  const int32_t r = I(value(n), 107);
  if (r == operand()) DMskipS = true;
}
void Orskpp(int n) {
  const int32_t r = I(value(n), 108);
  if (r != I(operand(), 108)) DMskipS = true;
}
void Osre(int n) {
  int32_t& r = I(value(n), 109);
  r = operand();
}
void Ondok(int n) {
  const int what = value(n);
  if (what == 0) {
    Dnnrdok = OPIdok1.h.superior;
  } else if (what == 1) {
    int digits = 0;
    const int64_t v = workDigits(&digits);
    if (digits > 9) BLADFA(100);
    Dnnrdok = static_cast<int32_t>(v);
  }
}
void Ostop(int) { Dstop = true; }
void Orrow(int n) {
  const int32_t r = I(value(n), 110);
  condition(r == I(operand(), 110));
}
void Obit(int n) {
  const int32_t r = I(value(n), 111);
  const int bit = operand();
  if (bit > 31) BLADFA(111);
  condition((static_cast<uint32_t>(r) >> bit) & 1u);
}
void Osbit(int n) {
  int32_t& r = I(value(n), 112);
  const int bit = operand();
  if (bit > 31) BLADFA(112);
  r = static_cast<int32_t>(static_cast<uint32_t>(r) | (1u << bit));
}
void Obrd(int n) {
  int32_t& r = L(value(n), 300);
  int digits = 0;
  const int64_t v = workDigits(&digits);
  r = digits > 9 ? 2000000000 : static_cast<int32_t>(v);
}
void Oddr(int n) { DMpcpL(L(value(n), 301)); }
void Ozerd(int n) { L(value(n), 302) = 0; }
// A long register with a decimal comma before its last two digits.
void Oddrx(int n) {
  const int32_t v = L(value(n), 303);
  const std::string digits(Digits(v).view());
  if (v < 0) DMpcp1('-');
  if (digits.size() < 2) {
    DMpcpT(digits.c_str());
    return;
  }
  DMpcpT(digits.substr(0, digits.size() - 2).c_str());
  DMpcp1(',');
  DMpcpT(digits.substr(digits.size() - 2).c_str());
}
void Odwie(int n) {
  const int32_t r = L(value(n), 304);
  condition(r > textNumber(10, 68, 69));
}
void Okwie(int n) {
  const int32_t r = I(value(n), 114);
  condition(r > textNumber(10, 71, 72));
}
void Opetl(int n) {
  lipet = reg(value(n), 100);
  g_loopAt = DMgdzie();
}
void Orwie(int n) {
  const int32_t r = I(value(n), 116);
  condition(r > I(operand(), 115));
}
void Obrdd(int n) {
  double& r = D(value(n), 400);
  int all = 0;
  plat::DigitRun run(99999999999LL);  // at most 11 significant digits
  for (int i = 0; i < DBtb; ++i) {
    const unsigned char c = DBbuf[i];
    if (c < '0' || c > '9') continue;
    ++all;
    if (run.digits() == 0 && c == '0') continue;
    run.add(static_cast<char>(c));
  }
  if (all > 20) BLADFA(83);
  int64_t v = 0;
  if (run.result(&v) == plat::kNumberRefused) BLADFA(84);
  r = static_cast<double>(v);
}
void Odddr(int n) { DMpcpT(digitsOf(D(value(n), 401)).c_str()); }
void Ozerm(int n) {
  const int32_t row = I(value(n), 113);
  MDkom(row, I(operand(), 113)) = 0;
}
void Odrm(int n) {
  const int32_t row = I(value(n), 113);
  DMpcpL(MDkom(row, I(operand(), 113)));
}
void Opdr(int n) {
  const int32_t v = L(value(n), 305);
  I(operand(), 105) = v;
}
void Oprd(int n) {
  const int32_t v = I(value(n), 105);
  L(operand(), 305) = v;
}
// An integer register zero-padded to at least v + 1 digits, byte w before
// its last v digits.
void Odrx(int n) {
  const int32_t x = I(value(n), 117);
  const int v = operand();
  const int w = operand() & 0xFF;
  if (v > 10) BLADFA(94);
  outPadded(Digits(x).view(), x < 0, v, w);
}
void Odddrx(int n) {
  const int r = value(n);
  const int v = operand();
  const int w = operand() & 0xFF;
  if (v > 10) BLADFA(94);
  outPadded(digitsOf(D(r, 401)), false, v, w);
}

using Handler = void (*)(int n);

// One entry per opcode.
const Handler kOps[qelfmt::kOpcodeCount] = {
    /* 0 */ Ozer,   Odrr,   Onast,  Owie,   Orow,   Omni,   Ofun,   Obbuf,  Ocbuf,  Odmc,
    /* 10 */ Oozn,  Otbz,   Otst,   Otko,   Odt,    Odek,   Oskip,  Oprr,   Omax,   Oskp,
    /* 20 */ Oskpp, Orskpp, Osre,   Oogr,   Odtp,   Odata,  Ozzer,  Ozlad,  Ozbrow, Otad,
    /* 30 */ Ondok, Ostop,  Oind,   Ozbwie, Ozladp, Ozirow, Ozbuf,  Ocekr,  Otpr,   Ozladb,
    /* 40 */ Onazp, Onazpp, Owzn,   Owsk,   Otbst,  Ozsto,  Orsto,  Orrow,  Oaryt,  Omas,
    /* 50 */ Odtb,  Ozbmni, Ozdb,   Obit,   Osbit,  Oczb,   Obstr,  Obrd,   Oddr,   Ozerd,
    /* 60 */ Ocrt,  Oddrx,  Onazsk, Owysw,  Opause, OzmT,   Odwie,  Otkon,  Okwie,  Opetl,
    /* 70 */ Ozbstr, Orwie, Ozbrod, Obrdd,  Odddr,  Open,   Oclose, Owyj,   Owyjk,  Ozerm,
    /* 80 */ Odrm,  Oarytm, Opdr,   Odkol,  Odrx,   Oprd,   Owyst,  Odddrx, Oczbz,  Openz,
    /* 90 */ Omask, Obzna,  Ozdbm,
};

// How an instruction's first operand n may reach the names of the entries
// (text registers 4-6, integer registers 31-33), for the instructions that
// touch no other register: not at all, as the integer register it names,
// or as the text function of "Ofun".  Every other instruction may.
enum class NameUse : uint8_t { kAny, kNone, kIntReg, kFunction };

constexpr NameUse nameUseOf(int op) {
  switch (op) {
    case 0: case 1: case 2:       // Ozer, Odrr, Onast
    case 3: case 4: case 5:       // Owie, Orow, Omni: the next operand is a number
    case 19: case 20: case 22:    // Oskp, Oskpp, Osre
    case 84:                      // Odrx: width and mark
      return NameUse::kIntReg;
    case 6: return NameUse::kFunction;  // Ofun
    case 7: case 8: return NameUse::kNone;  // Obbuf, Ocbuf
    default: return NameUse::kAny;
  }
}

constexpr std::array<NameUse, qelfmt::kOpcodeCount> kNameUse = [] {
  std::array<NameUse, qelfmt::kOpcodeCount> t{};
  for (int op = 0; op < qelfmt::kOpcodeCount; ++op) t[static_cast<size_t>(op)] = nameUseOf(op);
  return t;
}();

// Whether the names must be made before the instruction runs.  An operand
// of 128 or more names the register that holds the value: any register.
bool seesNames(int op, int n) {
  if (n >= 128) return true;
  switch (kNameUse[static_cast<size_t>(op)]) {
    case NameUse::kNone: return false;
    case NameUse::kIntReg: return n >= 31 && n <= 33;
    // Functions 8, 21 and 22 name an integer register, 12 a text register.
    case NameUse::kFunction: return n == 8 || n == 12 || n == 21 || n == 22;
    case NameUse::kAny: break;
  }
  return true;
}

}  // namespace

void DMinit() {
  std::memset(Drejs, 0, sizeof Drejs);
  std::memset(Drejd, 0, sizeof Drejd);
  for (double& d : Drejdd) d = 0;
  std::memset(Drejt, 0, sizeof Drejt);
  DBtb = 0;
  DMskip = 0;
  DMOgr = -1;
  Wpom = 1;
  Wsep1 = ']';
  TBinit();
  DGostz = 0;
  DMlch = 0;
  lipet = -1;
  g_loopReturns = 0;
}

void exfun() {
  DMnazwy();
  Drejs[20] = DBtb;
  const int op = DMgetc1();
  if (op < 0 || op >= qelfmt::kOpcodeCount) BLADFA(31);
  const int n = operand();
  kOps[op](n);
}

void exfunOp(int op, int n) {
  if (seesNames(op, n)) DMnazwy();
  Drejs[20] = DBtb;
  kOps[op](n);
}

void Usepel(bool elseEnds) {
  int depth = 0;
  for (;;) {
    const int c = DMgetcE();
    if (c < 0) BLADFA(28);
    if (c == DMcb.instruction) {
      const int op = DMgetcE();
      if (op < 0) BLADFA(28);
      if (op < qelfmt::kOpcodeCount && qelfmt::operand_descriptor(op).conditional) ++depth;
    } else if (c == DMcb.sep) {
      if (depth == 0) return;
      --depth;
    } else if (c == DMcb.el && depth == 0 && elseEnds) {
      return;
    }
  }
}

void DMnowyTekst() { lipet = -1; }

void DMnowyDok() { g_loopReturns = 0; }

void Upetla() {
  if (lipet < 0 || Drejs[lipet] == 0) return;
  if (++g_loopReturns > kLoopMax) BLADFA(kLoopFatal);
  Drejs[lipet] = wrap(static_cast<int64_t>(Drejs[lipet]) - 1);
  DMwroc(g_loopAt);
}
