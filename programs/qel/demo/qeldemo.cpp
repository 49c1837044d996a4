// Builds the demo catalogue for `make run` in the directory given, unless
// it is there already:
//
//   qeldemo DIR
//
// The database "katalog" comes from katalog.txt (the text form of
// tests/support/fixture.h) through the storage engine's own calls; beside
// it go the database list, the system help file and the database's own
// help (their texts converted to the Mazovia code page), the TMP folder of
// the lock files, and print scripts that only record their call.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/fixture.h"

namespace {

const std::string kSource = QEL_DEMO_DIR;

std::string readText(const std::string& name) {
  std::ifstream in(kSource + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// UTF-8 text as Mazovia bytes with CR LF line ends.
bool writeMazovia(const std::string& name, const std::string& utf8) {
  std::string out;
  for (char c : qelfix::mz(utf8)) {
    if (c == '\n') out += '\r';
    out += c;
  }
  std::ofstream f(name, std::ios::binary);
  f << out;
  return static_cast<bool>(f);
}

bool writeScript(const std::string& name, const std::string& text) {
  std::ofstream f(name, std::ios::binary);
  f << text;
  f.close();
  return f && ::chmod(name.c_str(), 0755) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qeldemo DIR\n");
    return 2;
  }
  // The storage calls may report through the console: never the terminal
  // the program is started from.
  ::setenv("QEL_CONSOLE", "headless", 1);
  ::setenv("QEL_SCREEN", "/dev/null", 1);
  const std::string dir = argv[1];
  struct stat st;
  if (::stat((dir + "/KATALOG.BAZ").c_str(), &st) == 0) return 0;
  ::mkdir(dir.c_str(), 0755);
  if (::chdir(dir.c_str()) != 0) {
    std::perror(dir.c_str());
    return 1;
  }
  ::mkdir("TMP", 0755);
  const std::string err = qelfix::build("katalog", readText("katalog.txt"));
  if (!err.empty()) {
    std::fprintf(stderr, "qeldemo: %s\n", err.c_str());
    return 1;
  }
  const std::string script = readText("druk.sh");
  bool ok = writeMazovia("bazospis", readText("bazospis")) && writeMazovia("qelv.hlp", readText("qelv.txt")) &&
            writeMazovia("KATALOG.HLP", readText("katalog.txt.hlp"));
  for (const char* name : {"vzawbaz.bat", "pzawbaz.bat", "32katkka.bat", "32katbia.bat"})
    ok = ok && writeScript(name, script);
  if (!ok) {
    std::fprintf(stderr, "qeldemo: cannot write the files in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
