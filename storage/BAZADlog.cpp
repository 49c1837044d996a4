// The session log (qel.log, open while LOGwpi writes to it) and the
// change log (<db>.log, opened for each line): their lines, and a failed
// write of either said once.

#include "storage/BAZAD.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MAS.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/stop.h"
#include "platform/dospath.h"
#include "storage/BAZADint.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/ascii.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

int wsklog = 0;
char ROBlog[44];

using namespace bazad;

namespace {

// While LOGcicho scopes are open: a log's failure is noted, not said.
int g_logsQuiet = 0;

// A log that did not take a write is said once (BLAwewy), not at every
// line after it: each log keeps whether its last write failed.
struct LogState {
  bool failed = false;
  // The errno of the log's first failed write or close in the run.
  int firstErr = 0;
  // Says a failure unless the last one was said; 0, or -1 on a failure.
  // Lines of saves on the disk (afterSave) say that the save was done.
  int report(bool ok, bool afterSave = false) {
    const bool first = !ok && !failed;
    failed = !ok;
    const int err = errno;
    if (!ok && firstErr == 0) firstErr = err != 0 ? err : EIO;
    if (first && g_logsQuiet > 0) {
      plat::note_write_failure(err);
    } else if (first && afterSave) {
      plat::note_write_failure(err);
      BLAD((MZ("Zapisano; dziennika zmian nie zapisano: ") + BLAsys(err)).c_str());
    } else if (first) {
      BLAwewy();
    }
    return ok ? 0 : -1;
  }
};
LogState g_sessionLog;
LogState g_changeLog;
// Whether the last text written to the session log left its line open
// (ended with no line end).
bool g_sessionLineOpen = false;

// A piece of a log, whole or not at all (text mode).
bool writeText(int h, const std::string& s) {
  return h < 0 || s.empty() || plat::write_whole_text(h, s.data(), static_cast<uint32_t>(s.size()));
}

std::string dateText() {
  char d[16] = {};
  int n = BDAT(d, 2);
  return std::string(d, static_cast<size_t>(n > 0 && n < 16 ? n : 0));
}

std::string timeText() {
  char t[16] = {};
  BTIM(t);
  return std::string(t, 8);
}

// The 43-byte line image: date, time, number right-aligned in columns
// 21-30 (none when showNumber is false), the rest blank, "\n" at 42.
void lineImage(int32_t number, bool showNumber) {
  std::memset(ROBlog, ' ', 42);
  ROBlog[42] = '\n';
  ROBlog[43] = 0;
  std::string d = dateText();
  std::memcpy(ROBlog, d.data(), d.size() > 10 ? 10 : d.size());
  std::string t = timeText();
  std::memcpy(ROBlog + 12, t.data(), 8);
  if (showNumber) {
    char num[16];
    int n = std::snprintf(num, sizeof num, "%d", number);
    if (n > 10) n = 10;
    std::memcpy(ROBlog + 31 - n, num, static_cast<size_t>(n));
  }
}

}  // namespace

LOGcicho::LOGcicho() { ++g_logsQuiet; }

LOGcicho::~LOGcicho() { --g_logsQuiet; }

namespace {

// Appends text to the change log (opened, written whole, closed): 0, also
// when the log cannot be opened (passed over); -1 after the failure's
// message.
int appendLog(const std::string& text, bool afterSave) {
  const int h = plat::open(std::string(NAZbaz) + ".log", O_WRONLY | O_APPEND | O_CREAT, 0664);
  if (h < 0) return 0;
  const bool written = writeText(h, text);
  const bool closed = plat::close(h) == 0;
  return g_changeLog.report(written && closed, afterSave);
}

}  // namespace

int bazad::logSaved(const std::string& lines) { return appendLog(lines, true); }

int LOGdop(const std::string& text) { return appendLog(text, false); }

namespace {

// The session log for a line written outside a session's own opening of
// it: -1 it cannot be opened, 1 opened here (the caller closes it after the
// line), 0 it was open already.
int openLogForLine() {
  if (FDwl != -1) return 0;
  FDwl = plat::open(".\\qel.log", O_WRONLY | O_APPEND | O_CREAT, 0664);
  if (FDwl < 0) {
    FDwl = -1;
    return -1;
  }
  return 1;
}

// A journal that its commit could not remove: a line in the session log
// (opened for it when the run has none open).
void logJournalLeft(const char* name, int err) {
  BLAkronikaPozostala = err;
  const int opened = openLogForLine();
  if (opened < 0) return;
  const std::string t = MZ("Nie usunięto kroniki po zapisie: ") + std::string(name) + " (" + BLAsys(err) + ")";
  LOGwpi(0, t.c_str(), 0);
  if (opened) ZAMlogF();
}

const bool g_journalLeftSaid = [] {
  btJournalLeft = logJournalLeft;
  return true;
}();

}  // namespace

void bazad::logJournalAside(const char* path, const std::string& kept) {
  const int opened = openLogForLine();
  if (opened < 0) return;
  std::string t = MZ("Kronika obok zamkniętego zbioru ");
  t += path;
  t += MZ(" odłożona jako ");
  t += kept;
  LOGwpi(0, t.c_str(), 0);
  if (opened) ZAMlogF();
}

namespace {

// The line in ROBlog and the extra text after it, to the change log; held
// while a save is under way (g_groupLog), to be written at its end.  A
// line of a save (saved) that the log does not take says the save done.
void appendChangeLog(const std::string& extra, bool saved) {
  const std::string line = std::string(ROBlog, 43) + extra;
  if (g_group || g_saving) g_groupLog += line;
  else appendLog(line, saved);
}

}  // namespace

int OTWlog() {
  if (FDwl == -1) {
    FDwl = plat::open(".\\qel.log", O_WRONLY | O_APPEND | O_CREAT, 0664);
    if (FDwl < 0) {
      FDwl = -1;
      // A log the disk cannot make (full, failing, read-only) is a failed
      // write of the run; one refused for rights is the message alone.
      if (plat::store_failed(errno)) plat::note_write_failure(errno);
      return BLAN(370);
    }
  }
  g_sessionLog.failed = false;
  std::string t = "Otwarcie logu (baza ";
  t += NAZbaz;
  t += ")";
  LOGwpi(0, t.c_str(), 0);
  return 0;
}

int ZAMlog() {
  if (FDwl == -1) return 0;
  if (BLwe == 2) {
    LOGwpi(0, MZ("Zamknięcie logu"), 0);
    g_sessionLog.report(writeText(FDwl, "\n"));
  }
  return ZAMlogF();
}

int ZAMlogF() {
  if (FDwl == -1) return 0;
  const bool closed = plat::close(FDwl) == 0;
  FDwl = -1;
  // A failure said already (a write of the log) is not said again.
  if (!closed && g_sessionLog.failed) return -1;
  return g_sessionLog.report(closed);
}

int LOGzaw(const char* text) {
  const bool opened = FDwl == -1;
  if (opened && OTWlog() != 0) return -1;
  LOGwpi(0, text, 0);
  if (opened) ZAMlog();
  return 0;
}

int LOGblad() { return g_sessionLog.firstErr; }

int LOGwpi(int mode, const char* text, int ending) {
  if (FDwl == -1) return 0;
  std::string s;
  if (mode == 0) s = dateText() + "  " + timeText() + "  ";
  else if (mode != 1) s = timeText() + "  ";
  s += text ? text : "";
  if (ending == 0) s += "\n";
  else if (ending == 3) s += std::to_string(nrdok) + "\n";
  const bool written = writeText(FDwl, s);
  if (written && !s.empty()) g_sessionLineOpen = s.back() != '\n';
  return g_sessionLog.report(written);
}

int LOGnowaLinia() {
  if (FDwl == -1 || !g_sessionLineOpen) return 0;
  return LOGwpi(1, "", 0);
}

int LOGnrd(int flags) {
  if (FDwl == -1) return 0;
  std::string s;
  if (!(flags & 1)) s += "\n";
  if (!(flags & 2)) s += "dokument: ";
  s += std::to_string(nrdok);
  if (!(flags & 4)) s += "\n";
  const bool written = writeText(FDwl, s);
  if (written) g_sessionLineOpen = s.back() != '\n';
  return g_sessionLog.report(written);
}

int LOGlog(int32_t number, int letter) {
  if (!(MENwskI & kMenIChangeLog) && !wsklog) return 0;
  if (letter == 'M' && number <= 0) {
    letter = 'W';
    number = nrdok;
  }
  lineImage(number, number > 0);
  ROBlog[32] = static_cast<char>(letter);
  if (const char* ln = std::getenv("LN")) {
    for (int i = 0; i < 8 && ln[i]; ++i) ROBlog[34 + i] = ln[i];
  }
  // W, M, U and B follow a document's write that reached the file.
  appendChangeLog("", letter == 'W' || letter == 'M' || letter == 'U' || letter == 'B');
  return 0;
}

void LOGlogLine(const char* text, int32_t number) {
  lineImage(number, true);
  std::string extra;
  std::string t = text ? text : "";
  for (size_t i = 0; i < t.size(); i += 70) extra += t.substr(i, 70) + "\n";
  extra += "\n";
  appendChangeLog(extra, false);
}
