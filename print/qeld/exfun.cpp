// The format interpreter: the O-instructions, the conditional parts, the
// loop and the output path.
#include "print/qeld/exfun.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/mazovia.h"
#include "print/format/compiled_format.h"
#include "print/qeld/BLADFA.h"
#include "print/qeld/DMWYP.h"
#include "print/qeld/DMdeko.h"
#include "print/qeld/DMwypic.h"
#include "print/qeld/QELDkon.h"
#include "platform/dosfile.h"
#include "storage/DOKUM.h"

int32_t Drejs[kRegs];
int32_t Drejd[kRegs];
char Drejt[kRegs][kTextReg];
char Drejtm[kHandOffRegs][kTextReg];
unsigned char DBbuf[kWorkMax + 1];
int DBtb = 0;
int DRDY = 2;
int DGostz = 0;
int DMlch = 0;
int DMskip = 0;
bool DMskipP = false;
bool DMskipPP = false;
bool DMskipS = false;

namespace {

// The print file: the only output until the alternative outputs are built.
std::FILE* g_out = nullptr;

// The loop of "Opetl": its counter register (-1 none) and where it began.
int g_loopReg = -1;
DMpoz g_loopAt{};

// Writes a byte to the current output; a failed write is fatal 16.
void PUTCKN(int c) {
  if (g_out == nullptr || std::fputc(c, g_out) == EOF) BLADFA(16);
}

void DMpcp(int c) {
  ++DMlch;
  DGostz = c;
  if (DRDY == 1) {  // TeX: no NUL bytes, "msp" a blank
    if (c == 0) return;
    if (c == qelfmt::kSpace) c = ' ';
  }
  PUTCKN(c);
}

void outNumber(long long v) { DMpcpT(std::to_string(v).c_str()); }

// ---- operands

int operand() { return DMgetc1(); }

// The value of an operand n: n itself, or for 128 and more the value of
// integer register n - 128.
int value(int n) {
  if (n < 128) return n;
  if (n - 128 >= kRegs) BLADFA(31);
  return Drejs[n - 128];
}

// A register number given by an operand: fatal err outside 0-127.
int reg(int v, int err) {
  if (v < 0 || v >= kRegs) BLADFA(err);
  return v;
}

void condition(bool holds) {
  if (!holds) Usepel(true);
}

// ---- the instructions carried out

void Ozer(int n) { Drejs[reg(value(n), 100)] = 0; }
void Odrr(int n) { outNumber(Drejs[reg(value(n), 101)]); }
void Onast(int n) { ++Drejs[reg(value(n), 102)]; }
void Owie(int n) {
  const int r = reg(value(n), 103);
  condition(Drejs[r] > operand());
}
void Orow(int n) {
  const int r = reg(value(n), 104);
  condition(Drejs[r] == operand());
}
void Omni(int n) {
  const int r = reg(value(n), 105);
  condition(Drejs[r] < operand());
}
void Obbuf(int) { condition(DBtb > 0); }
void Ocbuf(int) {
  for (int i = 0; i < DBtb; ++i) DMpcp1(DBbuf[i]);
}
void Odek(int n) { DTdEk = value(n); }
void Oskip(int n) { DMskip = value(n); }
void Oprr(int n) {
  const int r = reg(value(n), 105);
  Drejs[r] = Drejs[reg(operand(), 105)];
}
// The rest of the field occurrence is not printed.
void Oskp(int n) {
  const int r = reg(value(n), 106);
  if (Drejs[r] != operand()) return;
  DMskipP = DMskipPP = DMskipS = true;
  DMmagUsun();
}
void Oskpp(int n) {
  const int r = reg(value(n), 107);
  if (Drejs[r] == operand()) DMskipS = true;
}
void Orskpp(int n) {
  const int r = reg(value(n), 108);
  if (Drejs[r] != Drejs[reg(operand(), 108)]) DMskipS = true;
}
void Osre(int n) {
  const int r = reg(value(n), 109);
  Drejs[r] = operand();
}
void Ondok(int n) {
  const int what = value(n);
  if (what == 0) {
    Dnnrdok = OPIdok1.h.superior;
  } else if (what == 1) {
    int32_t v = 0;
    int digits = 0;
    for (int i = 0; i < DBtb; ++i) {
      if (DBbuf[i] < '0' || DBbuf[i] > '9') continue;
      if (++digits > 9) BLADFA(100);
      v = v * 10 + (DBbuf[i] - '0');
    }
    Dnnrdok = v;
  }
}
void Ostop(int) { Dstop = true; }
void Onazp(int) { DMpcpT(Drejt[4]); }
void Onazpp(int) { DMpcpT(Drejt[5]); }
void Owzn(int n) {
  const int c = value(n) & 0xFF;
  if (c != DGostz) DMpcp1(c);
}
void Orrow(int n) {
  const int r = reg(value(n), 110);
  condition(Drejs[r] == Drejs[reg(operand(), 110)]);
}
void Oddr(int n) { outNumber(Drejd[reg(value(n), 301)]); }
void Ozerd(int n) { Drejd[reg(value(n), 302)] = 0; }
// A long register with a decimal comma before its last two digits.
void Oddrx(int n) {
  const long long v = Drejd[reg(value(n), 303)];
  const std::string digits = std::to_string(v < 0 ? -v : v);
  std::string out = v < 0 ? "-" : "";
  if (digits.size() > 1) out += digits.substr(0, digits.size() - 2) + ',' + digits.substr(digits.size() - 2);
  else out += digits;
  DMpcpT(out.c_str());
}
void Onazsk(int) {
  for (int k : {20, 21})
    if (Drejt[5][k] != 0) DMpcp1(static_cast<unsigned char>(Drejt[5][k]));
}
void Opetl(int n) {
  g_loopReg = reg(value(n), 100);
  g_loopAt = DMgdzie();
}
// An integer register zero-padded to at least v + 1 digits, byte w before
// its last v digits.
void Odrx(int n) {
  const int r = reg(value(n), 117);
  const int v = operand();
  const int w = operand() & 0xFF;
  if (v > 10) BLADFA(94);
  const long long x = Drejs[r];
  std::string digits = std::to_string(x < 0 ? -x : x);
  if (static_cast<int>(digits.size()) < v + 1) digits.insert(0, static_cast<size_t>(v + 1) - digits.size(), '0');
  if (x < 0) DMpcp1('-');
  const size_t head = digits.size() - static_cast<size_t>(v);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (v > 0 && i == head) DMpcp1(w);
    DMpcp1(static_cast<unsigned char>(digits[i]));
  }
}

using Handler = void (*)(int n);

// One entry per opcode; nullptr for the instructions not carried out yet.
const Handler kOps[qelfmt::kOpcodeCount] = {
    /* 0 */ Ozer,   Odrr,  Onast,  Owie,   Orow,   Omni,  nullptr, Obbuf,   Ocbuf,   nullptr,
    /* 10 */ nullptr, nullptr, nullptr, nullptr, nullptr, Odek,  Oskip,   Oprr,    nullptr, Oskp,
    /* 20 */ Oskpp,  Orskpp, Osre,   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 30 */ Ondok,  Ostop, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 40 */ Onazp,  Onazpp, Owzn,  nullptr, nullptr, nullptr, nullptr, Orrow,   nullptr, nullptr,
    /* 50 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Oddr,  Ozerd,
    /* 60 */ nullptr, Oddrx, Onazsk, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Opetl,
    /* 70 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 80 */ nullptr, nullptr, nullptr, nullptr, Odrx,  nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 90 */ nullptr, nullptr, nullptr,
};

[[noreturn]] void notYet(int op) {
  const std::string name(qelfmt::opcode_mnemonic(op));
  DMpri(MZ("\nInstrukcja <%s> (%d) nie jest jeszcze obsługiwana"), name.c_str(), op);
  BLADFA(31);
}

}  // namespace

void exfun() {
  Drejs[20] = DBtb;
  const int op = DMgetc1();
  if (op < 0 || op >= qelfmt::kOpcodeCount) BLADFA(31);
  const int n = DMgetc1();
  if (kOps[op] == nullptr) notYet(op);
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

void Upetla() {
  if (g_loopReg < 0 || Drejs[g_loopReg] == 0) return;
  --Drejs[g_loopReg];
  DMwroc(g_loopAt);
}

void DMpcp1(int c) {
  c &= 0xFF;
  if (c == qelfmt::kLineFeed) {
    DMlch = 0;
    c = '\n';
  } else if (c == DMcb.cr) {
    c = '\r';
  }
  DMpcp(c);
}

void DMpcpT(const char* text) {
  for (const unsigned char* q = reinterpret_cast<const unsigned char*>(text); *q; ++q) DMpcp1(*q);
}

bool DMwyjOtw(const char* path, bool append) {
  g_out = plat::fopen(path, append ? "ab" : "wb");
  return g_out != nullptr;
}

bool DMwyjZam() {
  if (g_out == nullptr) return true;
  const bool ok = std::fclose(g_out) == 0;
  g_out = nullptr;
  return ok;
}
