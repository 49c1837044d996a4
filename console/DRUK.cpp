// Print hand-off.
#include "console/DRUK.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "platform/checkedfile.h"
#include "platform/dosfile.h"
#include "platform/process.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"

char DRUbatK[108] = {};
char DRUbatB[108] = {};
int DRUwsk2 = 0;
int DRUwsk3 = 0;
int DRUdlw = 60;
int DRUods = 2;
int NrMARC = 0;
int DRUnrw = 0;

namespace {

constexpr int kMsgNoScript = 1480;      // "Nie ma skryptu drukowania: " and its name
constexpr int kMsgScriptFailed = 1485;  // "Skrypt drukowania zakończył się błędem ($$$): "

}  // namespace

int PRIdok1(int list) {
  plat::remove(".\\qeld.par");
  plat::CheckedFile f;
  if (!f.open(".\\qeld.par", "w")) {
    // The hand-off not made: a failed write of the run.
    BLAwewyN(400);
    return -1;
  }
  std::string s;
  s.append(NAZbaz, static_cast<size_t>(NAZbazDL > 0 && NAZbazDL < 64 ? NAZbazDL : 0));
  s += "#2#.\\tmp.zaz#";
  s += "#############";  // fields 4-16 are empty
  char b[64];
  std::snprintf(b, sizeof b, "%d numstr\n#", list ? (DRUwsk2 % 10) : 0);
  s += b;
  std::snprintf(b, sizeof b, "%d numdok\n#", list ? (DRUwsk3 % 10) : 0);
  s += b;
  std::snprintf(b, sizeof b, "%d lzn\n#", DRUdlw);
  s += b;
  std::snprintf(b, sizeof b, "%d lwmd\n#", DRUods);
  s += b;
  std::snprintf(b, sizeof b, "%02d maska\n#", NrMARC ? 0 : nrmas % 100);
  s += b;
  unsigned w = OPInaz.flags;
  std::snprintf(b, sizeof b, "%o%o%o%o%o OPInaz.wsk#", (w >> 12) & 7, (w >> 9) & 7, (w >> 6) & 7, (w >> 3) & 7, w & 7);
  s += b;
  s += "\n";
  int n = OPInaz.count > 0 ? OPInaz.count : 0;
  for (int i = 0; i < n; ++i) s += (OPInaz.el[i].flags & 2) ? '2' : '0';
  s += " OPInaz.POLE [kk].wsk\n#";
  f.write(s);
  if (!f.close()) {
    // Not whole: the print-out program must not read it.
    const int err = f.error();
    plat::remove(".\\qeld.par");
    errno = err;
    BLAwewyN(400);
    return -1;
  }
  return 0;
}

int PRIdok2(int list) {
  plat::remove("tmp.zaz");
  plat::CheckedFile f;
  if (!f.open(".\\tmp.zaz", "w")) {
    BLAwewyN(355);
    return -1;
  }
  auto put = [&](const std::string& t) { f.write(t); };
  std::string path(NAZbaz, static_cast<size_t>(NAZbazDL > 0 && NAZbazDL < 64 ? NAZbazDL : 0));
  for (char& c : path)
    if (c >= '0' && c <= '9') c = '?';
  put(path + "\n");
  if (!list) {
    put(std::to_string(nrdok) + "\n");
  } else {
    int count = 0;
    auto number = [&](int32_t v) {
      ++count;
      put(std::to_string(v) + (count % 10 == 0 ? ",\n" : ", "));
    };
    if (LISPOL >= 0) {
      for (int i = 0; i < LISPOL && LISTA; ++i) {
        if (CZYkon() != 0) break;
        number(LISTA[i]);
      }
    } else if (LISPOL == -1) {
      // The range includes its last number, as it was marked.
      for (int32_t d = LISTAp; d <= LISTAk; ++d) {
        if (CZYkon() != 0) break;
        nrdok = d;
        int r = CZYTbaz(-1, d);
        if (r < 0) break;
        if (r == 0) number(d);
      }
    } else if (LISPOL == -2) {
      // The open list file, from its start.
      int32_t v;
      if (FDlis >= 0) plat::lseek(FDlis, 0, SEEK_SET);
      while (LISnrC1(&v, 0) == 0) number(v);
    }
    put("\n");
  }
  if (!f.close()) {
    // A list cut short would print fewer documents: none is left.
    const int err = f.error();
    plat::remove("tmp.zaz");
    errno = err;
    BLAwewyN(50);
    return -1;
  }
  return 0;
}

int PRIdok(int kind) {
  const char* command;
  if (kind <= 1) command = DRUjak[0] == 0 ? DRUbatW : DRUbatP;
  else if (kind <= 3) command = DRUbatK;
  else command = DRUbatB;
  if (kind <= 1 && !command[0]) return 0;
  EKRpri(24, 0, "przekazywanie do drukowania, #P", EmrniZ, 0);
  int r = PRIdok1(kind % 2);
  if (r == 0) r = PRIdok2(kind % 2);
  EKRpri1(2400, "#z#q");
  if (r != 0) return -1;
  unsigned char save[4000];
  EKRscaTb(save);
  // The print-out program reads the database.  A database open for
  // modification keeps its files open for writing, marked as in use, and
  // no other program may read them then: while the command runs they are
  // closed and open for reading only, and open for writing again after it.
  const bool lend = wskop2 == 'w' && id[0][0] != 0;
  // (Their closes and reopens commit nothing of a save.)
  const NoSaveReopen lendOnly;
  if (lend) OTWbazRbi('r');
  // The script is the site's: one that is not there, or that ends with a
  // code other than 0, printed nothing that can be counted on, and says
  // which it was.
  const bool found = command[0] != 0 && plat::is_regular_file(command);
  const int code = found ? plat::run_script(command, {}) : -1;
  if (lend) OTWbazRbi('w');
  EKRdisTb(save);
  if (found && code == 0) {
    BLAD("Przekazano do drukowania");
    return 0;
  }
  // The print asked for was not made (a script that stopped on a full
  // disk is one): a failed output of the run, which its exit code reads.
  plat::note_write_failure(EIO);
  return BLANnaz(found ? kMsgScriptFailed : kMsgNoScript, command, code);
}

namespace {

// One line of the print output: text mode, so the line end is CR LF.
bool printLine(const unsigned char* text, int n) {
  std::string line(reinterpret_cast<const char*>(text), static_cast<size_t>(n));
  line += '\n';
  const int32_t len = static_cast<int32_t>(line.size());
  if (plat::write_text(FDwy, line.data(), static_cast<uint32_t>(len)) != len) return false;
  ++DRUnrw;
  return true;
}

}  // namespace

int PRIdokV() {
  BUFDPR(0);
  if (OPIdok.h.count <= 0) return 0;
  EKRpri(24, 0, "wpisywanie, #P", EmrniZ, 0);
  const int width = EKRdlw < 1 ? 1 : EKRdlw > 80 ? 80 : EKRdlw;
  bool ok = true;
  for (int start = 0; ok && start + 80 <= BUFmy; start += 80) {
    unsigned char text[80];
    int n = 0;
    for (int i = 0; i < width; ++i) {
      const unsigned char c = BUFOR[start + i];
      text[i] = (c == 252 || c == kTextEnd) ? ' ' : c;
      if (text[i] != ' ') n = i + 1;
    }
    ok = printLine(text, n);
  }
  static const unsigned char kEmpty[1] = {' '};
  for (int i = 0; ok && i < DRUods; ++i) ok = printLine(kEmpty, 0);
  EKRpri1(2400, "#z#g");
  if (!ok) {
    BLAwewyN(60);
    return -1;
  }
  return 0;
}
