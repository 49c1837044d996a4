// Builds the loans desk demo of `make run-loans` in the directory given,
// unless it is there already:
//
//   joxdemo DIR
//
// The database pair: the books "ksiazki" (ksiazki.txt: thirty titles with
// their copies, the loans flags of the copy's identifier and status, the
// loan standards and status names) and the readers "czytelnicy"
// (czytelnicy.txt), built through the storage engine's own calls (the text
// form of programs/qel/demo/textdb.h); beside them the loans file
// ksiazki.jox with its six indexes, empty, made by the loans library; the
// database list with the pair's entry, the help files of JOX and JOXADM
// (joxv.hlp) and of LAX (laxv.hlp) in the Mazovia code page, and the TMP
// folder of the lock files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "loans/lib/JOXPLIK.h"
#include "programs/qel/demo/textdb.h"
#include "storage/btree.h"

namespace {

const std::string kSource = JOX_DEMO_DIR;

std::string readText(const std::string& name) { return textdb::readFile(kSource + "/" + name); }

using textdb::exists;
using textdb::writeMazovia;

// The loans file of the books database with its six indexes, empty (what
// JOX would make after asking).
std::string loansFile(const char* name) {
  if (MAKEX(name, loans::kJoxPage) != ST_OK) return std::string("cannot create ") + name;
  int32_t h = 0;
  if (OPENX(name, 'W', &h) != ST_OK) return std::string("cannot open ") + name;
  loans::FDjox = h;
  const int rc = loans::MAKEind();
  loans::FDjox = 0;
  if (CLOSEX(h) != ST_OK || rc != 0) return std::string("cannot define the indexes of ") + name;
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: joxdemo DIR\n");
    return 2;
  }
  // The storage calls may report through the console: never the terminal
  // the program is started from, and never keys meant for another program.
  ::setenv("QEL_CONSOLE", "headless", 1);
  ::setenv("QEL_SCREEN", "/dev/null", 1);
  ::unsetenv("QEL_KEYS");
  const std::string dir = argv[1];
  ::mkdir(dir.c_str(), 0755);
  if (::chdir(dir.c_str()) != 0) {
    std::perror(dir.c_str());
    return 1;
  }
  // The list is written last: with it the demo is whole.  (A directory
  // left half made by a failed run is deleted by hand.)
  if (exists("bazospis")) return 0;
  ::mkdir("TMP", 0755);
  for (const char* db : {"ksiazki", "czytelnicy"}) {
    const std::string err = textdb::build(db, readText(std::string(db) + ".txt"));
    if (!err.empty()) {
      std::fprintf(stderr, "joxdemo: %s: %s\n", db, err.c_str());
      return 1;
    }
  }
  if (const std::string err = loansFile("ksiazki.jox"); !err.empty()) {
    std::fprintf(stderr, "joxdemo: %s\n", err.c_str());
    return 1;
  }
  const bool ok = writeMazovia("bazospis", readText("bazospis")) && writeMazovia("joxv.hlp", readText("joxv.txt")) &&
                  writeMazovia("laxv.hlp", readText("laxv.txt"));
  if (!ok) {
    std::fprintf(stderr, "joxdemo: cannot write the files in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
