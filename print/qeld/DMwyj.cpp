// The output path, the alternative outputs and the files a format names.
#include "print/qeld/DMwyj.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/checkedfile.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "print/format/compiled_format.h"
#include "print/qeld/BLADFA.h"
#include "print/qeld/DMskan.h"
#include "print/qeld/DMtbuf.h"
#include "print/qeld/DMwypic.h"
#include "print/qeld/QELDpar.h"
#include "storage/NAZWY.h"

int DRDY = 2;
int nTBuf = 0;
int DGostz = 0;
int DMlch = 0;
int wskwyj = 0;
char wopa[kAltOutputs + 1] = "0000";

namespace {

// Output 0 the print file, 1-4 the alternative outputs, each with the
// bytes not yet written to it (a buffer of our own: the checked writer's
// own costs more than the printing of a byte).  Each goes to its file
// through the checked writer, which notes a failed write or close in the
// run's latch.
plat::CheckedFile g_out[kAltOutputs + 1];
constexpr size_t kOutBuffer = 65536;
struct Pending {
  unsigned char bytes[kOutBuffer];
  size_t n = 0;
};
Pending g_pending[kAltOutputs + 1];

// Writes what output k holds; false when the write fails.
bool flush(int k) {
  Pending& p = g_pending[k];
  g_out[k].write(p.bytes, p.n);
  p.n = 0;
  return g_out[k].flush();
}

// Closes output k after writing what it holds; false when either fails.
bool closeOut(int k) {
  if (!g_out[k].is_open()) return true;
  Pending& p = g_pending[k];
  g_out[k].write(p.bytes, p.n);
  p.n = 0;
  return g_out[k].close();
}

// The bytes that do not fit what output k holds: written with it first.
[[gnu::noinline]] void putFlushing(int k, const unsigned char* bytes, size_t n) {
  Pending& p = g_pending[k];
  if (!flush(k)) BLADFA(16);
  if (n > kOutBuffer) {
    g_out[k].write(bytes, n);
    if (!g_out[k].flush()) BLADFA(16);
    return;
  }
  std::memcpy(p.bytes, bytes, n);
  p.n = n;
}

// Adds bytes to what output k holds (put in place where it is called: an
// output piece is mostly a few bytes).
[[gnu::always_inline]] inline void put(int k, const unsigned char* bytes, size_t n) {
  Pending& p = g_pending[k];
  const size_t at = p.n;
  if (n > kOutBuffer - at) [[unlikely]] {
    putFlushing(k, bytes, n);
    return;
  }
  // The count first: the copies below may then store bytes without the
  // count being read again.
  p.n = at + n;
  unsigned char* to = p.bytes + at;
  if (n > 16 && n <= 32) {  // two copies of sixteen that may overlap
    std::memcpy(to, bytes, 16);
    std::memcpy(to + n - 16, bytes + n - 16, 16);
  } else if (n >= 8 && n <= 16) {  // two copies of eight that may overlap
    std::memcpy(to, bytes, 8);
    std::memcpy(to + n - 8, bytes + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, bytes, 4);
    std::memcpy(to + n - 4, bytes + n - 4, 4);
  } else if (n < 4) {
    if (n == 0) return;
    // One, two or three bytes: the first, the middle and the last.
    const unsigned char first = bytes[0], middle = bytes[n / 2], last = bytes[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  } else {
    std::memcpy(to, bytes, n);
  }
}

std::vector<std::string> g_chron;  // files no format may touch
std::vector<std::string> g_baza;   // the files of the open database
std::string g_katBazy;             // the directory of the database
std::unordered_map<std::string, std::string> g_dozwolone;  // names checked and allowed

}  // namespace

// Writes a byte to the current output; a failed write is fatal 16.
void PUTCKN(int c) {
  if (!g_out[wskwyj].is_open()) BLADFA(wskwyj == 0 ? 16 : 85);
  Pending& p = g_pending[wskwyj];
  if (p.n == kOutBuffer && !flush(wskwyj)) BLADFA(16);
  p.bytes[p.n++] = static_cast<unsigned char>(c);
}


void DMpcp(int c) {
  ++DMlch;
  DGostz = c;
  if (DRDY < 0) {
    TBdopisz(nTBuf, static_cast<unsigned char>(c));
    return;
  }
  if (DRDY == 1) {  // TeX: no NUL bytes, "msp" a blank
    if (c == 0) return;
    if (c == qelfmt::kSpace) c = ' ';
  }
  PUTCKN(c);
}

namespace {

int altNr(int n) {
  if (n < 1 || n > kAltOutputs) BLADFA(91);
  return n;
}

// Whether path lies in directory dir (both Linux, absolute).
bool inside(const std::string& path, const std::string& dir) {
  if (dir.empty()) return false;
  const std::string d = dir.back() == '/' ? dir : dir + "/";
  return path.compare(0, d.size(), d) == 0;
}

}  // namespace

void DMpcp1(int c) {
  c &= 0xFF;
  if (c == qelfmt::kLineFeed) {
    DMlch = 0;
    if (DRDY > 0) c = '\n';
  } else if (c == DMcb.cr && DRDY > 0) {
    c = '\r';
  }
  DMpcp(c);
}

void DMpcpT(const char* text) {
  DMpcpN(reinterpret_cast<const unsigned char*>(text), static_cast<int32_t>(std::strlen(text)));
}

void DMpcpN(const unsigned char* bytes, int32_t n) {
  // Into a print file of printer kind, the runs without "mlf" and "mcr"
  // are written as they are.
  if (DRDY != 2 || !g_out[wskwyj].is_open()) {
    for (int32_t i = 0; i < n; ++i) DMpcp1(bytes[i]);
    return;
  }
  const unsigned char cr = DMcb.cr;
  int32_t i = 0;
  while (i < n) {
    int32_t j = i + static_cast<int32_t>(dmskan::firstOf(bytes + i, static_cast<size_t>(n - i), qelfmt::kLineFeed, cr));
    if (j > i) {
      put(wskwyj, bytes + i, static_cast<size_t>(j - i));
      DMlch += j - i;
      DGostz = bytes[j - 1];
    }
    if (j < n) DMpcp1(bytes[j++]);
    i = j;
  }
}

void DMpcpRun(const unsigned char* bytes, int32_t n) {
  if (n <= 0) return;
  if (DRDY != 2 || !g_out[wskwyj].is_open()) {
    DMpcpN(bytes, n);
    return;
  }
  // The print file is the output nearly always.
  if (wskwyj == 0) put(0, bytes, static_cast<size_t>(n));
  else put(wskwyj, bytes, static_cast<size_t>(n));
  DMlch += n;
  DGostz = bytes[n - 1];
}

void DMpcpFmt(const unsigned char* raw, const unsigned char* printer, int32_t n, int32_t sinceLf) {
  if (n <= 0) return;
  if (DRDY != 2 || !g_out[wskwyj].is_open()) {
    DMpcpN(raw, n);
    return;
  }
  Pending& p = g_pending[wskwyj];
  if (n <= 16 && kOutBuffer - p.n >= 16) {
    // A short run (most are) as one copy of sixteen: what lies past it is
    // written over by the next piece.
    std::memcpy(p.bytes + p.n, printer, 16);
    p.n += static_cast<size_t>(n);
  } else {
    put(wskwyj, printer, static_cast<size_t>(n));
  }
  // "mlf" sets the counter to 0 before it counts itself.
  DMlch = sinceLf < 0 ? DMlch + n : sinceLf + 1;
  DGostz = printer[n - 1];
}

void DMpcpBlanks(int32_t n) {
  static const unsigned char kBlanks[64] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  while (n > 0) {
    const int32_t k = std::min<int32_t>(n, static_cast<int32_t>(sizeof kBlanks));
    DMpcpRun(kBlanks, k);  // neither "mlf" nor "mcr"
    n -= k;
  }
}

void DMpcpL(int64_t v) {
  unsigned char buf[24];
  int at = sizeof buf;
  uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    buf[--at] = static_cast<unsigned char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (v < 0) buf[--at] = '-';
  DMpcpRun(buf + at, static_cast<int32_t>(sizeof buf) - at);  // neither "mlf" nor "mcr"
}

bool DMwyjOtw(const char* path, bool append) {
  g_pending[0].n = 0;
  return g_out[0].open(path, append ? "ab" : "wb");
}

bool DMwyjZam() { return closeOut(0); }

void DMopen(int n, const std::string& name) {
  altNr(n);
  if (g_out[n].is_open()) BLADFA(86);
  const std::string path = DMplik(name, 88);
  g_pending[n].n = 0;
  if (!g_out[n].open(path, "wb")) BLADFA(88);
  wopa[n - 1] = '1';
}

void DMclose(int n) {
  altNr(n);
  if (!g_out[n].is_open()) BLADFA(89);
  const bool ok = closeOut(n);
  wopa[n - 1] = '0';
  // Output that was going there goes back to the print file.
  if (wskwyj == n) wskwyj = 0;
  if (!ok) BLADFA(16);
}

void DMwyjA(int n) {
  altNr(n);
  if (!g_out[n].is_open()) BLADFA(90);
  wskwyj = n;
}

void DMwyjk() { wskwyj = 0; }

bool DMwyjAZam() {
  bool ok = true;
  for (int n = 1; n <= kAltOutputs; ++n) {
    ok = closeOut(n) && ok;
    wopa[n - 1] = '0';
  }
  wskwyj = 0;
  return ok;
}

std::string DMplik(const std::string& name, int fatal) {
  // A name once allowed is allowed again without the walk along its links
  // (a format may copy the same file into every document).
  if (const auto at = g_dozwolone.find(name); at != g_dozwolone.end()) return at->second;
  // ".." may not climb out of the working directories.
  for (size_t at = 0; (at = name.find("..", at)) != std::string::npos; ++at) {
    const bool startOk = at == 0 || name[at - 1] == '\\' || name[at - 1] == '/' || name[at - 1] == ':';
    const size_t after = at + 2;
    const bool endOk = after == name.size() || name[after] == '\\' || name[after] == '/';
    if (startOk && endOk) BLADFA(fatal);
  }
  const std::string dos = SCIEZKA(name);
  if (dos.empty()) BLADFA(fatal);
  // Where the name leads once its links are followed: a link in a working
  // directory may not lead out of them, nor to a file kept from formats.
  const std::string path = plat::real_path(dos);
  const std::string cwd = plat::real_path(plat::dos_getcwd());
  const std::string katBazy = g_katBazy.empty() ? std::string() : plat::real_path(g_katBazy);
  if (!inside(path, cwd) && !inside(path, katBazy)) BLADFA(fatal);
  for (const std::string& p : g_chron)
    if (plat::real_path(p) == path || plat::same_file(p, dos)) BLADFA(fatal);
  for (const std::string& p : g_baza)
    if (CZYzbB(p, dos)) BLADFA(fatal);
  g_dozwolone.emplace(name, dos);
  return dos;
}

void DMchron(const std::string& path) { g_chron.push_back(path); }

void DMchronBaza(const std::string& path) { g_baza.push_back(path); }

void DMkatBazy(const std::string& dir) { g_katBazy = dir; }
