// The instructions on the output, files, the screen and the keyboard, the
// masks and the index.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "print/qeld/BLADFA.h"
#include "print/qeld/DMWYP.h"
#include "print/qeld/DMdeko.h"
#include "print/qeld/DMtbuf.h"
#include "print/qeld/DMwyj.h"
#include "print/qeld/QELD.h"
#include "print/qeld/QELDkon.h"
#include "print/qeld/QELDpar.h"
#include "print/qeld/exfun.h"
#include "print/qeld/exfunI.h"
#include "platform/dosfile.h"
#include "retrieval/IND.h"
#include "storage/BAZAD.h"

namespace exf {
namespace {

constexpr int kNameMax = 70;     // a file name of "Open" and "Oczbz"
constexpr int kCopyNameMax = 28; // a file name of "Oczb"
constexpr int kHidden = 2;       // the hidden mark of a mask element

// A word typed at the keyboard: IBM Latin 2 letters made Mazovia when the
// database keeps Mazovia, "_" made a blank.
std::string typed() {
  std::string w = DMslowo(99);
  if (wsklitB[0] == 0) {
    std::vector<char> b(w.begin(), w.end());
    b.push_back(0);
    DLMxxxx(b.data());
    w = b.data();
  }
  for (char& c : w)
    if (c == '_') c = ' ';
  return w;
}

// The first n bytes of text register v (fatal 210 outside the registers).
std::string regName(int v, size_t n) {
  std::string s = Drejt[reg(v, 210)];
  if (s.size() > n) s.resize(n);
  return s;
}

// Copies a file to the output, through the conversion when convert.  Only
// a plain file is copied (a directory, a device or a pipe is fatal 29 as a
// file that cannot be opened), and a read that fails stops the run the
// same way rather than leave the copy cut short.
void copyFile(const std::string& name, bool convert) {
  const std::string path = DMplik(name, 29);
  // An outside input: its buffer refilled by plat::read_input, which takes
  // a stop asked meanwhile.
  std::FILE* f = plat::fopen_plain(path);
  if (f == nullptr) BLADFA(29);
  unsigned char buf[4096];
  for (size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) {
    if (convert) DMdekoT(buf, static_cast<int>(got));
    else DMpcpN(buf, static_cast<int32_t>(got));
  }
  if (std::ferror(f)) BLADFA(29);
  std::fclose(f);
}

// A line on the screen and in the run log.
void showAndLog(const std::string& line) {
  DMpri("\n%s", line.c_str());
  DMlogLinia(line);
}

}  // namespace

void Odmc(int n) {
  const int v = value(n);
  DMlch = v == 255 ? -32767 : wrap(static_cast<int64_t>(DMlch) - v);
}
void Oozn(int n) { condition(DGostz != (value(n) & 0xFF)); }
void Odek(int n) { DTdEk = value(n); }
void Oogr(int n) {
  const int v = value(n);
  DMOgr = v == 255 ? -1 : v;
}
void Owzn(int n) {
  const int c = value(n) & 0xFF;
  if (c != DGostz) DMpcp1(c);
}
void Owsk(int n) {
  const int what = value(n);
  const int v = operand();
  if (what == 0) Wpom = v;
  else if (what == 1) Wsep1 = v & 0xFF;
  else BLADFA(17);
}
void Onazp(int) { DMpcpT(Drejt[4]); }
void Onazpp(int) { DMpcpT(Drejt[5]); }
void Onazsk(int) {
  for (int k : {20, 21})
    if (Drejt[5][k] != 0) DMpcp1(static_cast<unsigned char>(Drejt[5][k]));
}
void Oind(int) {
  int keyLen = 0;
  for (int i = 0; i < OPIind.count && i < kMaxIndexes; ++i)
    if (std::memcmp(OPIind.e[i].symbol, DMindSym, 2) == 0) keyLen = OPIind.e[i].keyLen;
  if (keyLen < 0 || keyLen > kIndKeyRoom) keyLen = 0;
  char text[kIndKeyRoom];
  DEKODt(IND0.key, text, keyLen, 0);
  std::memcpy(DBbuf, text, static_cast<size_t>(keyLen));
  DBtb = keyLen;
  // The next look-up in the index passes to the next different key.
  IND0.reference = 1000000;
}
void Ocekr(int n) {
  const std::string t = text(n, kCopyNameMax, 35);
  DMpri("\npodaj tekst %s (spacje zastepuj przez '_')\n", t.c_str());
  const std::string w = typed();
  DMdekoT(reinterpret_cast<const unsigned char*>(w.data()), static_cast<int>(w.size()));
}
void Ocrt(int n) {
  char* r = Drejt[reg(value(n), 57)];
  const std::string t = textAfter(75, 58);
  DMpri("\n %s\n", t.c_str());
  const std::string w = typed();
  if (w.size() > 251) BLADFA(59);
  std::snprintf(r, kTextReg, "%s", w.c_str());
}
void Omas(int n) {
  if (CZYTopin(0, value(n)) != 0) BLADFA(21);
}
void Omask(int) {
  if (DMmaskNr < 0) BLADFA(118);
  if (CZYTopin(0, DMmaskNr) != 0) BLADFA(21);
  OPInaz.flags = static_cast<uint16_t>(DMmaskFl);
  wsknaz = OPInaz.flags;
  for (int i = 0; i < OPInaz.count && i < static_cast<int>(DMmaskUk.size()); ++i) {
    if (DMmaskUk[i] == '2') OPInaz.el[i].flags |= kHidden;
    else if (DMmaskUk[i] == '0') OPInaz.el[i].flags &= static_cast<uint8_t>(~kHidden);
  }
}
void Oczb(int n) { copyFile(text(n, kCopyNameMax, 30), DTdEk != 5); }
void Oczbz(int n) { copyFile(regName(value(n), kNameMax), true); }
void Owysw(int n) {
  const int b = TBnr(value(n));
  const unsigned char* p = TBuf + pTBuf[b];
  size_t len = 0;
  while (len < 111 && len < static_cast<size_t>(bTBuf[b]) && p[len] != 0) ++len;
  showAndLog(std::string(reinterpret_cast<const char*>(p), len));
}
void Opause(int) { CZYTznX0(); }
void Owyst(int n) {
  showAndLog(text(n, 69, 95));
  CZYTznX0();
}
void Open(int n) {
  const int k = value(n);
  DMopen(k, textAfter(kNameMax, 87));
}
void Openz(int n) {
  const int k = value(n);
  DMopen(k, regName(operand(), kNameMax));
}
void Oclose(int n) { DMclose(value(n)); }
void Owyj(int n) { DMwyjA(value(n)); }
void Owyjk(int) { DMwyjk(); }

}  // namespace exf
