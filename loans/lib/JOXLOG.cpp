/*
 * Writes the programs' text outputs. OTWlog opens a slot once and keeps its descriptor in FDmowy
 * until ZAMlog closes it, while LOGwpiL writes to the descriptor in FDeks. WPIdoZAZ holds nothing
 * open between calls: it appends one line and closes the file. WPIdoKOM passes it the comment
 * typed on the screen.
 */
#include "loans/lib/JOXLOG.h"

#include <fcntl.h>

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/ROZNE.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXREW.h"
#include "platform/dosfile.h"

namespace loans {

int FDeks = -1;

namespace {

// "\n\n\n\nCCYY.MM.DD  HH:MM:SS\n\n": 26 bytes; false when it could not be
// written.
bool header(int h) {
  char d[16] = {}, t[16] = {};
  BDATj(d, 2);
  BTIM(t);
  char line[32];
  std::snprintf(line, sizeof line, "\n\n\n\n%.10s  %.8s\n\n", d, t);
  // 4 newlines, 10 of date, 2 blanks, 8 of time and 2 newlines make the 26.
  return plat::write_whole(h, line, 26);
}

}  // namespace

int OTWlog(int slot) {
  if (slot < 0 || slot > 1) return -1;
  // A closed slot holds 0, unlike FDeks, whose closed value is -1.
  if (FDmowy[slot] != 0) return 0;
  bool bare = slot == 0 && (opcje.NIEdru1 & kOpt1RemindersRaw);
  const char* name = slot == 1 ? "joxo.txt" : bare ? "monity" : "monity.txt";
  int flags = O_WRONLY | O_CREAT | O_APPEND;
  if (slot == 0 && (opcje.NIEdru1 & kOpt1RemindersNew)) flags = O_WRONLY | O_CREAT | O_TRUNC;
  int h = plat::open(name, flags, 0664);
  if (h < 0) return BLAN(440);
  if (!bare && !header(h)) {
    // Kept before the close, which may change errno.
    const int err = errno;
    plat::close_settled(h);
    return BLANzapis(err);
  }
  // Stored only after the header is written, so a failed header leaves the slot closed and the
  // next call tries again.
  FDmowy[slot] = h;
  return 0;
}

int ZAMlog() {
  // Everything was handed over at its flush; a close that fails still
  // loses what the system held back, and is said.
  int err = 0;
  for (int s = 0; s < 2; ++s)
    if (FDmowy[s] > 0 && plat::close(FDmowy[s]) != 0 && err == 0) err = errno;
  FDmowy[0] = FDmowy[1] = FDmowy[2] = 0;
  return err != 0 ? BLANzapis(err) : 0;
}

int LOGwpiL(const char* text, int flags) {
  if (FDeks < 0) return 0;
  // Flags 9 (binary 1001) give two newlines before the text and one after.
  std::string s((flags >> 2) & 3, '\n');
  s += text;
  s.append(flags & 3, '\n');
  return plat::write_whole(FDeks, s.data(), static_cast<uint32_t>(s.size())) ? 0 : -1;
}

int WPIdoKOM() {
  RAMA(46, 8);
  EKRpri1(921, "Komentarz:");
  EKRpri1(1024, std::string(32, '.').c_str());
  GOTOXY2(0x1000 + 1024);
  char text[40] = {};
  // F1: the comment prompts' help page.
  const int n = scanjwH(text, 32, "kom", true);
  EKRdisTi();
  if (n > 0) WPIdoZAZ(3, nrdok[1], text);
  return 0;
}

int WPIdoZAZ(int kind, int32_t nrd, const char* text) {
  std::string path(NAZbazC, static_cast<size_t>(NAZbazCd > 0 && NAZbazCd < 46 ? NAZbazCd : 0));
  switch (kind) {
    case 1:
    case 2: {
      path += ".zaz";
      int c = kind == 1 ? opcje.NazZaz : opcje.NazZaz1;
      // Only the last letter changes: 'b' turns ".zaz" into ".zab".
      if (c) path.back() = static_cast<char>(c);
      break;
    }
    case 3: path += ".txt"; break;
    case 4: path += ".aaa"; break;
    default: return 0;
  }
  char line[61];
  std::memset(line, ' ', 60);
  if (nrd != 0) {
    char num[16];
    std::snprintf(num, sizeof num, "%8d", nrd);
    // The last 8 characters are taken: 123 stands right-aligned after five blanks, 1234567890
    // leaves 34567890.
    std::memcpy(line, num + std::strlen(num) - 8, 8);
  }
  int n = 8;
  if (kind == 3 && text) {
    size_t l = std::strlen(text);
    // 9 + 51 is 60, which leaves the last byte of line for the newline.
    if (l > 51) l = 51;
    std::memcpy(line + 9, text, l);
    n = 9 + static_cast<int>(l);
  }
  line[n++] = '\n';
  int h = plat::open(path, O_WRONLY | O_CREAT | O_APPEND, 0664);
  if (h < 0) return 0;
  bool ok = plat::write_whole(h, line, static_cast<uint32_t>(n));
  int err = errno;
  // The close's error counts only after a good write; otherwise the write's own errno is reported.
  if (plat::close(h) != 0 && ok) ok = false, err = errno;
  return ok ? 0 : BLANzapis(err);
}

}  // namespace loans
