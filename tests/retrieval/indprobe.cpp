// A small program over the index browser for the tests that type keys at
// it on the headless console (the screen is dumped when the program ends or
// its keys run out):
//
//   indprobe [name=value ...]
//
// builds the database below (index AU of 100a, key length 40), opens it,
// browses AU with INDdisp(2) and prints
//   "rc R nr N lic L saved TEXT count C men2 W list D1 D2 ..."
// where TEXT is the highlighted key decoded (trailing blanks dropped) and
// the list holds the document list as indexes into the author table below.
// Settings: left, right, first, last, width (the window), min, max (the
// occurrence filter), log=1 (scans write their pairs to the log), typing=1
// (reposition while typing), merge=1 (the database "khw" is opened in slot 2
// as the authority database of AU; its headings are kAuthority), loop=1
// or loop=2 (AU damaged so that a walk forward, or backward, comes round:
// qelfix::loopIndex).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "retrieval/IND.h"
#include "tests/retrieval/indcase.h"
#include "storage/BAZAD.h"
#include "storage/NAZWY.h"
#include "tests/support/fixture.h"

namespace {

bool g_merge = false;

std::string base(const std::vector<std::string>& authors) {
  std::string text =
      "index AU autor 40\n"
      "field 100\nsub a index AU\n"
      "field 245\nsub a\n";
  for (const std::string& a : authors) text += "doc\n100 $a " + a + "\n245 $a t\n";
  return text;
}

int setting(int argc, char** argv, const char* name, int fallback) {
  const size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return std::atoi(argv[i] + n + 1);
  return fallback;
}

// Opens a built database read-only into slot 2.
int openAuthority() {
  char* nb = reinterpret_cast<char*>(BUFOR);
  std::memset(nb, 0, 300);
  std::snprintf(nb, 100, "khw");
  if (USTnazB(1) < 0) return -1;
  return OTWbaz0(2, 'r', 'r', 'r');
}

std::string decoded(const uint8_t* key) {
  char text[kIndKeyRoom + 1] = {};
  DEKODt(key, text, 40, 0);
  std::string s(text, 40);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

int OPRBsynT() { return g_merge ? 0 : -1; }
int WYPnind() {
  MENU6();
  EKRpri1(2100, " Indeks: ");
  EKRpri1(2110, "autor");
  return 0;
}

int main(int argc, char** argv) {
  EKRust();
  CLREKR();
  qelfix::buffers();
  DAJAREB(1, 1);
  g_merge = setting(argc, argv, "merge", 0) == 1;
  if (g_merge && !qelfix::build("khw", base(indcase::kAuthority)).empty()) return 3;
  if (!qelfix::build("ip", base(indcase::authorDocuments())).empty()) return 3;
  if (const int loop = setting(argc, argv, "loop", 0); loop != 0 && !qelfix::loopIndex("IP.IND", "AU", loop == 1).empty())
    return 5;
  if (qelfix::open("ip", 'w') != 0) return 3;
  if (g_merge) {
    if (openAuthority() != 0) return 4;
    MENwskI1 |= kMenI1AuthorityCheck;
    TABsynN[0] = 1;
    TABsynN[1] = 2;
    TABsynN[2] = OPIindI.index[0];
    TABsynL = 3;
  }
  const std::vector<int32_t> numbers = qelfix::built();
  nrind = 0;
  ogrind = 1;
  EKRind[0] = static_cast<int16_t>(setting(argc, argv, "left", 0));
  EKRind[1] = static_cast<int16_t>(setting(argc, argv, "right", 79));
  EKRind[2] = static_cast<int16_t>(setting(argc, argv, "first", 0));
  EKRind[3] = static_cast<int16_t>(setting(argc, argv, "last", 20));
  EKRind[4] = static_cast<int16_t>(setting(argc, argv, "width", 40));
  EKRind[5] = 1;
  EKRind[6] = 1;
  INDmin = setting(argc, argv, "min", 0);
  INDmax = setting(argc, argv, "max", 0);
  if (setting(argc, argv, "log", 0) == 1) MENwskI1 |= kMenI1IndexLog;
  if (setting(argc, argv, "typing", 0) == 1) MENwskI2 |= kMenI2IndexDisplay;
  LISPOL = 0;
  KLUust0();
  WYPnind();
  const int rc = INDdisp(2);
  std::string list;
  for (int i = 0; i < LISPOL; ++i)
    for (size_t k = 0; k < numbers.size(); ++k)
      if (numbers[k] == LISTA[i]) list += " " + std::to_string(k);
  std::printf("rc %d nr %d lic %d saved %s count %d men2 %d list%s\n", rc, KLUnr, KLUlic,
              decoded(IND0.saved).c_str(), IND0.count, wskmen2, list.c_str());
  std::fflush(stdout);
  qelfix::close();
  return 0;
}
