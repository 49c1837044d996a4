/*
 * Gives each database test an empty directory of its own and shields the layer's globals from it.
 * SetUp enters the new directory, saves the globals and only then resets them. TearDown resets
 * first, which closes what the test left open, then restores the saved values, leaves the
 * directory and removes it. The file helpers take names relative to the current directory, so
 * inside a test they act on the test's own files.
 */
#include "dbtest.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/MAKRO.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "platform/dospath.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/blockfile.h"
#include "support/headless.h"

namespace {

// Every message waits for Esc, so the key file holds plenty of them.
const bool kHeadless = (qeltest::start_headless_console(5000), true);

void resetState() {
  ZAMbazX();
  CLOSEG();
  btKRON.count = 0;
  wskext = 0;
  // -1 means not open; storing it after the closes lets the second call, from TearDown, skip them.
  if (FDsem != -1) close(FDsem);
  if (FDnrd != -1) close(FDnrd);
  if (FDwl != -1) close(FDwl);
  FDsem = FDnrd = FDwl = FDjox = -1;
  wskop1 = wskop2 = 'r';
  wskop3 = wskop4 = 0;
  std::memset(MISTA, 0, sizeof MISTA);
  for (int& n : llind) n = 64;
  MENwskI = 0;
  MENwskI1 = 0;
  wsklog = 0;
  BLwe = 1;
  nrdok = 0;
  std::memset(BUFOR, 0, sizeof BUFOR);
  std::memset(NAZbaz, 0, sizeof NAZbaz);
  unsetenv("LN");
}

}  // namespace

namespace dbtest {

void DbTest::SetUp() {
  char buf[PATH_MAX];
  ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
  oldCwd_ = buf;
  std::string root = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string tmpl = root + "/qeldb-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated array.
  std::vector<char> t(tmpl.begin(), tmpl.end());
  t.push_back(0);
  ASSERT_NE(::mkdtemp(t.data()), nullptr);
  dir = t.data();
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  saved_.emplace(BLwe, BLwe1, BUFOR, BUFmy, BUFmy1, BUFxy, DLrec, DLrecB, HLPbuf, IOPIdup, MENwskI1, OPIind, OPInaz,
                 OPIorg, OPIstd, OPIstr, llind, nrdok, symboN, wskop1, wskop3, wskop4);
  resetState();
}

void DbTest::TearDown() {
  resetState();
  saved_.reset();
  if (!oldCwd_.empty()) (void)::chdir(oldCwd_.c_str());
  // With an error code given, a failed removal is ignored instead of throwing.
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

bool fileExists(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0;
}

// A missing file reads as an empty string, just as an empty file does.
std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& name, const std::string& content) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << content;
}

std::vector<std::string> listDir(const std::string& name) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(name.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
    ::closedir(d);
  }
  // readdir promises no order.
  std::sort(out.begin(), out.end());
  return out;
}

std::string lastMessage() { return BLAtek; }

}  // namespace dbtest
