// TRUV: answers a site batch file through its exit code: checks that the
// working directory is REZOZOZ (mode 1) or asks one yes/no question.
//
//   TRUV [mode]   exit code 0 for yes (or the right directory), 1 otherwise
#include <unistd.h>

#include <climits>
#include <string>

#include "print/tools/common/printtools.h"
#include "storage/ascii.h"

namespace {

// The working directory in DOS form on the drive C: that stands for the
// Linux root, so its real name shows ("C:\home\x\REZOZOZ").
bool WorkingDirectory(std::string& dir) {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return false;
  dir = "C:";
  for (const char* p = buf; *p; ++p) dir += *p == '/' ? '\\' : *p;
  return dir.size() <= 79;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ptools;
  Say("\nTest REZOZOZ - %s\n", "Wer.W.2");
  // A mode past what a number holds is none of the modes: the answer no.
  int32_t mode = 1;
  if (argc > 1 && !LeadNumber(argv[1], &mode)) return 1;

  static const char* const kQuestions[] = {
      "\nCzy drukowac? (T,N, Enter = N)", "\nCzy kontynuowac? (T,N, Enter = N)",
      "\nCzy pol-automat? (T,N, Enter = N)", "\nCzy zmiana globalna? (T,N, Enter = N)",
      "\nCzy przeniesc do schowka? (T,N, Enter = N)"};
  if (mode >= 2 && mode <= 6) {
    Say("%s", kQuestions[mode - 2]);
    int key = ReadKey(false);
    return key == 'T' || key == 't' ? 0 : 1;
  }
  if (mode != 1) return 1;

  std::string dir;
  if (!WorkingDirectory(dir)) {
    Say("Katalog roboczy - podejrzany, rezygnujemy");
    return 1;
  }
  if (asciiUpper(dir).find("REZOZOZ") != std::string::npos) return 0;
  Say("\nKatalogiem roboczym jest\n%s", dir.c_str());
  Say("\n==============================");
  Say("\nKatalogiem roboczym powinien byc REZOZOZ.");
  Say("\nUzywajac innego katalogu roboczego       ");
  Say("\nryzykujesz, ze beda z niego usuniete     ");
  Say("\nwszyskie pliki *.sfo, *.ttt, mar*.*, 2*.bat, *. ");
  Say("\nCzy nadal chcesz pracowac w katalogu: %s (T,N, Enter = N)", dir.c_str());
  return ReadKey(false) == 'T' ? 0 : 1;
}
