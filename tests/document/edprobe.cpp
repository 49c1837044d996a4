// A small program over the document editor, run by the tests on the
// headless console with a key file:
//
//   edprobe FIXTURE DOC [OPTION...]
//
// builds the database KAT from FIXTURE (the text form of
// tests/support/fixture.h), opens it, lays document DOC (1-based, in the
// order of the text; 0: a new document with its first field) out for
// editing as the cataloguing program's modify does, shows it and runs the
// editor.  Copying from an index browses the real index browser through
// the program's hooks (edbrowse.cpp).  Then it prints "exit N", "changed W1 W2", "header SUP SUB" (the
// edit form's hierarchy link and subordinate count) and the edited document
// packed ("packed" and one line per entry: a field's name, a subfield as
// " $name text", bytes outside printable ASCII as \xHH; "empty" when the
// packing leaves nothing), and the outdated indexes ("outdated SYM...").
//
// Options:
//   cp=N            the memory code page
//   mask=F/S:HH     mask flags (hexadecimal) of field F or its subfield S
//                   ("F/" the field itself); rep=F/S:N repetitions
//   aux=FILE[:ST]   a database AUX built from FILE, open in slot 2 with the
//                   structure state ST (default 0)
//   ind=P           the current index position before the edit
//   inn=F/S:I       list option E=: the index preset for element F/S
//   preset=P:M      the preset copy mode of index position P (M: mode M-1)
//   confirm=N       wskdop5: 0 a chosen key takes its first document, 1 or
//                   2 its documents are shown for confirmation
//   copy=M ask=0 j=HEX i=HEX test=1 nast=1 wprmod=0
//                   wskdop2, wskdop1 = 1, MENwskI2, MENwskI, wprtst,
//                   wprnast, wprmod
//   buf=C:TEXT      keystroke buffer C (0-9, a-f)
//   list=K,K        the held document list (documents of the fixture)
//   hw=S:A:B:N      a row of the authority mapping HW=
//   k=S:F/S         the text-copy element of slot S (K=)
//   iso=N           the hook CzytISO answers N
//   dlbuf=N         the edit capacity (bytes, a multiple of 80)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "support/fixture.h"

namespace {

int g_iso = 0;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The element of "F/S" ("F/" or "F": the field) under mask 0.
int elementOf(const std::string& name) {
  const size_t slash = name.find('/');
  const std::string f = qelfix::mz(name.substr(0, slash));
  const int field = SZSTRP(reinterpret_cast<const unsigned char*>(f.data()), static_cast<int>(f.size()));
  if (slash == std::string::npos || slash + 1 == name.size()) return field;
  const std::string s = qelfix::mz(name.substr(slash + 1));
  return SZSTRQ(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()), field);
}

std::string nameOf(int e) {
  std::string s;
  if (e < 0 || e >= OPInaz.count) return "?";
  const MaskElement& m = OPInaz.el[e];
  for (int k = 0; k < m.nameLen; ++k) s += static_cast<unsigned char>(m.name[k]) == kNameFiller ? ' ' : m.name[k];
  return s;
}

std::string shown(const unsigned char* p, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) {
    if (p[k] >= 32 && p[k] < 127 && p[k] != '\\') {
      out += static_cast<char>(p[k]);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", p[k]);
      out += b;
    }
  }
  return out;
}

// Opens the database AUX into slot 2 with its indexes after slot 0's.
bool openAux(int state) {
  char* nb = reinterpret_cast<char*>(BUFOR);
  std::memset(nb, 0, 300);
  std::snprintf(nb, 100, "AUX");
  if (USTnazB(1) < 0 || OTWbaz0(2, 'r', 'r', 'r') != 0) return false;
  if (CZYTopio(2) != 0 || CZYTopii(2, &OPIind1) != 0 || CZYTopio(0) != 0) return false;
  wskzgo[2] = state;
  wskzgo[3] = 3;
  return true;
}

void option(const std::string& o) {
  const size_t eq = o.find('=');
  const std::string key = o.substr(0, eq), v = eq == std::string::npos ? "" : o.substr(eq + 1);
  if (key == "cp") {
    wsklitM = static_cast<int8_t>(std::atoi(v.c_str()));
    wsklitB[0] = wsklitM;
  } else if (key == "mask" || key == "rep") {
    const size_t c = v.rfind(':');
    const int e = elementOf(v.substr(0, c));
    if (e < 0) return;
    if (key == "mask")
      OPInaz.el[e].flags = static_cast<uint8_t>(std::stoi(v.substr(c + 1), nullptr, 16));
    else
      OPIstr.el[e].repeats = static_cast<uint8_t>(std::atoi(v.c_str() + c + 1));
  } else if (key == "ind") {
    nrind = std::atoi(v.c_str());
  } else if (key == "inn") {
    const size_t c = v.rfind(':');
    TABinnN[TABinnL++] = static_cast<int16_t>(elementOf(v.substr(0, c)));
    TABinnN[TABinnL++] = static_cast<int16_t>(std::atoi(v.c_str() + c + 1));
  } else if (key == "preset") {
    OPIindI1[std::atoi(v.c_str())] = static_cast<uint8_t>(std::atoi(v.c_str() + v.find(':') + 1));
  } else if (key == "confirm") {
    wskdop5 = std::atoi(v.c_str());
  } else if (key == "copy") {
    wskdop2 = std::atoi(v.c_str());
  } else if (key == "ask") {
    wskdop1 = v == "0" ? 1 : 0;
  } else if (key == "j") {
    MENwskI2 = static_cast<int>(std::stol(v, nullptr, 16));
  } else if (key == "i") {
    MENwskI = static_cast<int>(std::stol(v, nullptr, 16));
  } else if (key == "test") {
    wprtst = std::atoi(v.c_str());
  } else if (key == "nast") {
    wprnast = std::atoi(v.c_str());
  } else if (key == "wprmod") {
    wprmod = std::atoi(v.c_str());
  } else if (key == "buf") {
    const int c = v[0] >= 'a' ? v[0] - 'a' + 10 : v[0] - '0';
    const std::string t = qelfix::mz(v.substr(2));
    BufRob[c][0] = static_cast<unsigned char>(t.size() > 128 ? 128 : t.size());
    std::memcpy(BufRob[c] + 1, t.data(), BufRob[c][0]);
  } else if (key == "list") {
    std::stringstream s(v);
    LISPOL = 0;
    for (std::string k; std::getline(s, k, ',');) LISTA[LISPOL++] = qelfix::built()[std::atoi(k.c_str()) - 1];
  } else if (key == "hw") {
    int a = 0, b = 0, c = 0, d = 0;
    std::sscanf(v.c_str(), "%d:%d:%d:%d", &a, &b, &c, &d);
    for (int x : {a, b, c, d}) OPIkhwN[OPIkhwL++] = static_cast<int16_t>(x);
  } else if (key == "k") {
    wskdop4[std::atoi(v.c_str())] = elementOf(v.substr(v.find(':') + 1));
  } else if (key == "iso") {
    g_iso = std::atoi(v.c_str());
  } else if (key == "dlbuf") {
    DLBUF = std::atoi(v.c_str());
    BUFWY = DLBUF / 80;
    MAXpe = BUFWY - 20;
  }
}

void printPacked() {
  if (BUFCPR() != 0) {
    std::printf("empty\n");
    return;
  }
  std::printf("packed\n");
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int e = OPIdok1.e[i].element;
    if (!CZYpole(e)) {
      std::printf("%s\n", nameOf(e).c_str());
      continue;
    }
    const unsigned char* t = BUFOR1 + OPIdok1.e[i].position;
    int n = 0;
    while (t[n] != kTextEnd) ++n;
    std::printf(" $%s %s\n", nameOf(e).c_str(), shown(t, n).c_str());
  }
}

}  // namespace

// The hooks this test program needs to act (the rest come from the tests' set).
int CzytISO() { return g_iso; }

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  EKRust();
  NAZprog("TEST");
  CLREKR();
  qelfix::buffers();
  DAJAREB(1, 1);
  for (int a = 3; a < argc; ++a) {
    const std::string o = argv[a];
    if (o.rfind("aux=", 0) != 0) continue;
    const size_t c = o.find(':');
    const std::string err = qelfix::build("AUX", readFile(o.substr(4, c - 4)));
    if (!err.empty()) {
      std::printf("aux: %s\n", err.c_str());
      return 3;
    }
  }
  const std::string err = qelfix::build("KAT", readFile(argv[1]));
  if (!err.empty()) {
    std::printf("fixture: %s\n", err.c_str());
    return 3;
  }
  if (qelfix::open("KAT") != 0) return 4;
  wprmod = 1;
  for (int a = 3; a < argc; ++a) {
    const std::string o = argv[a];
    if (o.rfind("aux=", 0) == 0) {
      const size_t c = o.find(':');
      if (!openAux(c == std::string::npos ? 0 : std::atoi(o.c_str() + c + 1))) return 5;
    } else {
      option(o);
    }
  }
  const int doc = std::atoi(argv[2]);
  EKRdlw = 80;
  wsknaz = 0;
  pollit = 0;
  BUFpe = 0;
  if (doc > 0) {
    nrdok = qelfix::built()[static_cast<size_t>(doc - 1)];
    if (CZYTbaz(0, nrdok) != 0) return 4;
    BUFDPR(1);
  } else {
    nrdok = 0;
    CLRbuf();
    BUFmy = 0;
    OPIdok.h = DocumentHeader{};
    BUFxy = 0;
    DOpole(0, 0, 0);
  }
  DISPdok(0);
  DISPB0();
  MENU2a();
  DISPmasn();
  const int r = MODBUF(0);
  std::printf("exit %d\nchanged %d %d\n", r, MODwsk1, MODwsk2);
  std::string outdated;
  for (int i = 1; i < OPIind.count; ++i)
    if (OPIind.e[i].flags & kIdxOutdated) outdated += " " + std::string(OPIind.e[i].symbol, 2);
  std::printf("outdated%s\n", outdated.c_str());
  std::printf("header %d %d\n", OPIdok.h.superior, OPIdok.h.subordinates);
  printPacked();
  std::fflush(stdout);
  return 0;
}
