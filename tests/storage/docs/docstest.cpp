/*
 * Puts the storage layer's globals into a known state around each test and reads back what the
 * test left in the change log and the message text. SetUp saves the globals before resetState
 * overwrites them; TearDown resets first, which also closes what the test left open, and then
 * restores the saved values. The log helpers take fixed columns of a line that was read by lines,
 * and lastMessage finds the text of BLAtek in TabBla.
 */
#include "docstest.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "console/MENU.h"
#include "document/BUFOR.h"
#include "platform/dospath.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "support/headless.h"
#include "tests/support/fixture.h"

namespace {

// Every message waits for Esc, so the key file holds plenty of them.
const bool kHeadless = (qeltest::start_headless_console(20000), true);

void resetState() {
  ZAMbazX();
  CLOSEG();
  btKRON.count = 0;
  wskext = 0;
  FDsem = FDnrd = FDjox = -1;
  if (FDwl != -1) close(FDwl);
  FDwl = -1;
  wskop1 = wskop2 = 'r';
  wskop3 = wskop4 = 0;
  MENwskI = MENwskI1 = MENwskI2 = MENwskIm = 0;
  WskSygnMod = 0;
  KIERsz = 1;
  wsklog = 0;
  BLwe = 1;
  BLwe2 = 0;
  nrdok = 0;
  std::memset(NAZbaz, 0, sizeof NAZbaz);
  std::memset(wsklitB, 0, sizeof wsklitB);
}

}  // namespace

namespace docstest {

const char* const kAuthorTitleBase =
    "index AU autor 40 flags 02\n"
    "index TY tytul 60 flags 04\n"
    "field 100\n"
    "sub a index AU\n"
    "field 245 index TY\n"
    "sub a key 0/1\n"
    "sub b key 0/2\n";

void DocsTest::SetUp() {
  (void)kHeadless;
  StoreTest::SetUp();
  saved_.emplace(BLAtek, BLwe, BLwe2, BUFmy1, KIERsz, MENwskI1, MENwskIm, OPIdok1, OPN, WskSygnMod, nrdok, wskop1,
                 wskop3, wskzgo);
  resetState();
  qelfix::buffers();
  clearMessage();
}

void DocsTest::TearDown() {
  resetState();
  saved_.reset();
  StoreTest::TearDown();
}

std::vector<std::string> lines(const std::string& name) {
  std::vector<std::string> out;
  std::ifstream in(name, std::ios::binary);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

char logLetter(const std::string& line) { return line.size() > 32 ? line[32] : 0; }

// The number fills the ten columns 21 to 30, counted from 0, so a line under 31 characters has
// none.
int logNumber(const std::string& line) {
  if (line.size() < 31) return 0;
  return std::atoi(line.substr(21, 10).c_str());
}

int lastMessage() {
  if (BLAtek[0] == 0) return 0;
  // An entry holds its number in the first four characters and its text from offset 5; one that
  // starts with q ends the table.
  for (const char* const* e = TabBla; (*e)[0] != 'q'; ++e)
    if (std::strcmp(*e + 5, BLAtek) == 0) return std::atoi(std::string(*e, 4).c_str());
  return -1;
}

void clearMessage() { BLAtek[0] = 0; }

}  // namespace docstest
