// Builds the demo catalogue for `make run` in the directory given, unless
// it is there already:
//
//   qeldemo DIR
//
// The database "katalog" comes from katalog.txt (the text form of
// textdb.h) through the storage engine's own calls; beside it go the
// database list and the database's own help (their texts converted to the
// Mazovia code page) and the TMP folder of the lock files.  The system help
// is the one the build puts beside QEL.
//
// Printing as a site sets it up: the catalogue-card format OPAAKART.SFO and
// the bibliography format OPAABIBL.SFO, compiled by HOLT (found beside this
// program) into OPEPKART.TTT and OPEPBIBL.TTT; the QELD settings files
// USTKARTA.UST and USTBIBL.UST that choose them; and the print scripts QEL
// runs by the names of its print menu, each a copy of druk.sh, which finds
// the programs beside itself or on PATH (never by a path of the build, so
// that a moved checkout keeps printing).  The scripts are written anew at
// every call; the other print files are made again when a compiled format
// is missing (a demo directory from before they existed).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/process.h"
#include "programs/qel/demo/textdb.h"

namespace {

const std::string kSource = QEL_DEMO_DIR;

std::string readText(const std::string& name) { return textdb::readFile(kSource + "/" + name); }

using textdb::exists;
using textdb::writeMazovia;

bool writeScript(const std::string& name, const std::string& text) {
  std::ofstream f(name, std::ios::binary);
  f << text;
  f.close();
  return f && ::chmod(name.c_str(), 0755) == 0;
}

// The directory of this program, where the print programs are built too.
std::string programDir(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0, ec);
  return self.parent_path().string();
}

// The print scripts under the names of QEL's print menu.
bool writeScripts() {
  const std::string script = readText("druk.sh");
  bool ok = !script.empty();
  for (const char* name : {"vzawbaz.bat", "pzawbaz.bat", "32katkka.bat", "32katbia.bat"})
    ok = ok && writeScript(name, script);
  if (!ok) std::fprintf(stderr, "qeldemo: cannot write the print scripts\n");
  return ok;
}

// Compiles a format source with HOLT for the printer EP (QELD's printer 2,
// a .PRN print file) and code table 1 (Mazovia).
// HOLT's report goes to holt.out in the demo directory.
bool compile(const std::string& bin, const std::string& source, const std::string& compiled) {
  std::remove(compiled.c_str());
  std::fflush(stdout);
  const int saved = ::dup(1);
  const int report = ::open("holt.out", O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (saved < 0 || report < 0 || ::dup2(report, 1) < 0) return false;
  ::close(report);
  const int rc = plat::spawn({bin + "/HOLT", source, "EP", "0"}, true);
  ::dup2(saved, 1);
  ::close(saved);
  return rc == 0 && exists(compiled);
}

bool writePrinting(const std::string& bin) {
  bool ok = writeMazovia("OPAAKART.SFO", readText("OPAAKART.SFO")) &&
            writeMazovia("OPAABIBL.SFO", readText("OPAABIBL.SFO")) &&
            writeMazovia("USTKARTA.UST", readText("USTKARTA.UST")) &&
            writeMazovia("USTBIBL.UST", readText("USTBIBL.UST"));
  if (!ok) {
    std::fprintf(stderr, "qeldemo: cannot write the print files\n");
    return false;
  }
  for (const char* name : {"KART", "BIBL"}) {
    if (!compile(bin, std::string("OPAA") + name, std::string("OPEP") + name + ".TTT")) {
      std::fprintf(stderr, "qeldemo: HOLT did not compile OPAA%s.SFO\n", name);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qeldemo DIR\n");
    return 2;
  }
  // The storage calls and HOLT may report through the console: never the
  // terminal the program is started from, and never keys meant for another
  // program.
  ::setenv("QEL_CONSOLE", "headless", 1);
  ::setenv("QEL_SCREEN", "/dev/null", 1);
  ::unsetenv("QEL_KEYS");
  const std::string bin = programDir(argv[0]);
  const std::string dir = argv[1];
  ::mkdir(dir.c_str(), 0755);
  if (::chdir(dir.c_str()) != 0) {
    std::perror(dir.c_str());
    return 1;
  }
  // A system help file an older demo put here would hide the one beside
  // QEL, which has the pages of every screen.
  std::remove("qelv.hlp");
  if (!exists("KATALOG.BAZ")) {
    ::mkdir("TMP", 0755);
    const std::string err = textdb::build("katalog", readText("katalog.txt"));
    if (!err.empty()) {
      std::fprintf(stderr, "qeldemo: %s\n", err.c_str());
      return 1;
    }
    const bool ok = writeMazovia("bazospis", readText("bazospis")) &&
                    writeMazovia("KATALOG.HLP", readText("katalog.txt.hlp"));
    if (!ok) {
      std::fprintf(stderr, "qeldemo: cannot write the files in %s\n", dir.c_str());
      return 1;
    }
  }
  if (!writeScripts()) return 1;
  if (exists("OPEPKART.TTT") && exists("OPEPBIBL.TTT")) return 0;
  return writePrinting(bin) ? 0 : 1;
}
