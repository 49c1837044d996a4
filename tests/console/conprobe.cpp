// A small program over the console services, driven by the tests through
// key files on the headless console.  Each command runs some of the
// services and prints what it returned on standard output:
//
//   keys N ALLOWED SPECIALS FLAGS   N keys through getzn (SPECIALS "=a,b,.."
//                                   accepts every special key and remaps
//                                   -a to -b)
//   script FILE N                   FILE opened as the key script, N keys
//   czykon N                        N interrupt checks
//   macro HEX N                     the macro text HEX played, N keys read
//   list N NAME...                  a macro directory of the names ("-" a
//                                   free entry), the choice loop run N times
//   call FN[:ARG[:ARG]]...          line-editor and dialog calls in turn,
//                                   with the input history loaded and saved
//   dialog                          the reader's card: frame, line editor
//                                   with history, a yes/no question and a
//                                   macro with a pause and today's date
//
// The environment variable CONPROBE_MEM=c sets the memory code page;
// CONPROBE_OUT=file sends the keys' codes to the file, so that the probe
// can run on a terminal, where it shows "klawisze" once it reads keys.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "retrieval/WEWY2.h"

namespace {

// A text with its bytes outside printable ASCII as \xHH.
std::string shown(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    }
  }
  return out;
}

std::vector<unsigned char> hex(const char* s) {
  std::vector<unsigned char> out;
  for (size_t i = 0; s[i] && s[i + 1]; i += 2) out.push_back(static_cast<unsigned char>(std::stoi(std::string(s + i, 2), nullptr, 16)));
  return out;
}

std::FILE* g_keysOut = stdout;

void print_key(int k) {
  std::fprintf(g_keysOut, "%d\n", k);
  std::fflush(g_keysOut);
}

int cmd_keys(int argc, char** argv) {
  if (argc < 6) return 2;
  int n = std::atoi(argv[2]);
  std::string specials = argv[4];
  if (!specials.empty() && specials[0] == '=') {
    std::string pairs = "*";
    for (const char* p = specials.c_str() + 1; *p;) {
      pairs += static_cast<char>(std::strtol(p, const_cast<char**>(&p), 10));
      if (*p == ',') ++p;
    }
    specials = pairs;
  }
  int flags = std::atoi(argv[5]);
  if (g_keysOut != stdout) {
    EKRpri1(0, "klawisze");
    plat::flush();
  }
  for (int i = 0; i < n; ++i) print_key(getzn(argv[3], specials.c_str(), flags));
  return 0;
}

int cmd_script(int argc, char** argv) {
  if (argc < 4) return 2;
  FDskr = plat::fopen(argv[2], "rb");
  int n = std::atoi(argv[3]);
  for (int i = 0; i < n; ++i) print_key(getzn("*", "*", 0));
  return 0;
}

int cmd_czykon(int argc, char** argv) {
  if (argc < 3) return 2;
  int n = std::atoi(argv[2]);
  for (int i = 0; i < n; ++i) {
    int r = CZYkon();
    std::printf("%d %d\n", r, CZYeof);
  }
  return 0;
}

void play(const std::vector<unsigned char>& text) {
  std::memset(HLPbuf, 0, sizeof HLPbuf);
  std::memcpy(HLPbuf, text.data(), text.size() < 2000 ? text.size() : 2000);
  MAClic = 0;
  MAClicD = -1;
  MACsta = 3;
}

int cmd_macro(int argc, char** argv) {
  if (argc < 4) return 2;
  if (argc > 4) DATjak = std::atoi(argv[4]);
  play(hex(argv[2]));
  int n = std::atoi(argv[3]);
  for (int i = 0; i < n; ++i) print_key(getzn("*", "*", 0));
  std::printf("MACsta %d\n", MACsta);
  return 0;
}

int cmd_list(int argc, char** argv) {
  if (argc < 3) return 2;
  std::memset(HLPbuf, ' ', 2100);
  for (int i = 3; i < argc && i - 3 < 40; ++i) {
    if (std::strcmp(argv[i], "-") == 0) continue;
    unsigned char* e = HLPbuf + (i - 3) * 50;
    std::memcpy(e, "00001", 5);
    std::memcpy(e + 5, argv[i], std::strlen(argv[i]) < 40 ? std::strlen(argv[i]) : 40);
  }
  MACwypX();
  int n = std::atoi(argv[2]);
  for (int i = 0; i < n; ++i) {
    int r = MACwybC();
    std::printf("%d %d\n", r, MACnr);
  }
  return 0;
}

// One line-editor or dialog call, e.g. "scanjw:230".
void call(const std::string& request) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t c = request.find(':', from);
    parts.push_back(request.substr(from, c - from));
    if (c == std::string::npos) break;
    from = c + 1;
  }
  const std::string& fn = parts[0];
  auto arg = [&](size_t i) { return i < parts.size() ? std::atoi(parts[i].c_str()) : 0; };
  char text[300];
  std::memset(text, 'Z', sizeof text);
  if (fn == "scanjw" || fn == "scanjwS") {
    int n = fn == "scanjw" ? scanjw(text, arg(1)) : scanjwS(text, arg(1));
    std::printf("%s %d [%s] %d\n", fn.c_str(), n, shown(text, static_cast<int>(std::strlen(text))).c_str(),
                static_cast<unsigned char>(text[1]));
  } else if (fn == "scanjwh") {
    int n = scanjwh(text, arg(1), arg(2));
    std::printf("scanjwh %d [%s]\n", n, shown(text, n).c_str());
  } else if (fn == "scanjwn") {
    int v = -1;
    int n = scanjwn(&v);
    std::printf("scanjwn %d %d\n", n, v);
  } else if (fn == "scanjwnL") {
    nrdok = -7;
    int n = scanjwnL(arg(1), arg(2));
    std::printf("scanjwnL %d %d\n", n, nrdok);
  } else if (fn == "scanjwl2") {
    std::printf("scanjwl2 %d\n", scanjwl2(arg(1)));
  } else if (fn == "scanjw2l") {
    std::printf("scanjw2l %d\n", scanjw2l());
  } else if (fn == "scanjw2e") {
    std::printf("scanjw2e %d\n", scanjw2e());
  } else if (fn == "CZYtak") {
    std::printf("CZYtak %d\n", CZYtak());
  } else if (fn == "CZYtak1") {
    std::printf("CZYtak1 %d\n", CZYtak1());
  } else if (fn == "CZYtak2") {
    std::printf("CZYtak2 %d\n", CZYtak2());
  } else if (fn == "RAMAodp") {
    int k = RAMAodp(MZ("Pytanie"), MZ("drugi wiersz"), MZ("trzeci"), arg(1));
    std::printf("RAMAodp %d\n", k);
  } else if (fn == "TEKSTn") {
    std::printf("TEKSTn %d\n", TEKSTn(arg(1)));
  } else if (fn == "USTsep") {
    int r = USTsep(arg(1));
    std::printf("USTsep %d [%s]\n", r, shown(SEPwe, 3).c_str());
  } else if (fn == "USTdlu") {
    USTdlu();
    std::printf("USTdlu %d\n", EKSdlw);
  } else if (fn == "WYBkol") {
    WYBkol();
    std::printf("WYBkol %02X%02X%02X%02X\n", EnoriZ, EreviZ, EinsiZ, EmrniZ);
  } else if (fn == "CZYtak4") {
    std::printf("CZYtak4 %d\n", CZYtak4());
  } else if (fn == "DajCyfre") {
    std::printf("DajCyfre %d\n", DajCyfre());
  } else if (fn == "CZYTznKN") {
    std::printf("CZYTznKN %d\n", CZYTznKN());
  } else if (fn == "KONczz") {
    CZYeof = 7;
    const int r = KONczz();
    std::printf("KONczz %d %d\n", r, CZYeof);
  } else if (fn == "BTIMsek") {
    std::printf("BTIMsek %d\n", BTIMsek(arg(1)));
  } else if (fn == "goto") {
    GOTOXY2(arg(1));
  } else {
    std::printf("unknown %s\n", fn.c_str());
  }
}

int cmd_call(int argc, char** argv) {
  IniBuf();
  for (int i = 2; i < argc; ++i) call(argv[i]);
  ZapBuf();
  return 0;
}

// The reader's card.
int cmd_dialog() {
  IniBuf();
  DATjak = 2;
  CLREKR();
  KURSOR(0);
  EKRpri2(130, MZ(" KARTA CZYTELNIKA "));
  RamkaZ(8, 71, 3, 13);
  EKRpri1(510, "Nazwisko:");
  EKRpri1(710, "Miasto:");
  EKRpri1(910, "Adres:");
  EKRpri3(1110, MZ("Zapisać kartę (T/N)? "));
  MENUsep(MZ(" KARTA CZYTELNIKA "), 1, 1);
  EKRpriNR(2212, "\x18\x19", " historia ", 1);

  char name[64], city[64], address[64];
  GOTOXY2(520 | 0x1000);
  scanjw(name, 230);
  GOTOXY2(720);
  scanjw(city, 230);
  // The address comes from a macro: "ul. ", a pause for the street, ", ",
  // today's date and Enter.
  std::vector<unsigned char> macro = {1, 'u', 1, 'l', 1, '.', 1, ' ', 1, 251, 1, ',', 1, ' ', 1, 250, 1, 10, 0};
  play(macro);
  GOTOXY2(920);
  scanjw(address, 340);
  GOTOXY2(1131);
  int answer = CZYtak1();
  KURSOR(0);
  EKRpri1a(1500, MZ("Odpowiedź: $$ (0 = tak)"), answer);
  EKRdisT(16 * 80, name, static_cast<int>(std::strlen(name)));
  EKRdisT(17 * 80, city, static_cast<int>(std::strlen(city)));
  EKRdisT(18 * 80, address, static_cast<int>(std::strlen(address)));
  ZapBuf();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  EKRust();
  NAZprog("TEST");
  // CONPROBE_MEM: a memory code page other than the keyboard's, as when a
  // database in another code page is open.
  if (const char* m = std::getenv("CONPROBE_MEM")) wsklitM = static_cast<int8_t>(std::atoi(m));
  if (const char* o = std::getenv("CONPROBE_OUT")) {
    if (std::FILE* f = std::fopen(o, "w")) g_keysOut = f;
  }
  CLREKR();
  std::string cmd = argv[1];
  int r = 2;
  if (cmd == "keys") r = cmd_keys(argc, argv);
  else if (cmd == "script") r = cmd_script(argc, argv);
  else if (cmd == "czykon") r = cmd_czykon(argc, argv);
  else if (cmd == "macro") r = cmd_macro(argc, argv);
  else if (cmd == "list") r = cmd_list(argc, argv);
  else if (cmd == "call") r = cmd_call(argc, argv);
  else if (cmd == "dialog") r = cmd_dialog();
  std::fflush(stdout);
  return r;
}
