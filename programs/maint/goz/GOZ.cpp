// GOZ: start-up, options, the warning screen, the main loop over the
// databases, the protocol output and the log (see GOZ.h).
#include "programs/maint/goz/GOZ.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/START.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/stop.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/VER.h"

int CZYlog = 0;
int CZYkom = 0;
int CZYpyt = 0;
std::string CZYnaz;
int CZYjoxRR = 0;
int RRrc = 0;
int NrWie = 500;
int RRwskok = 0;
int GOZodlozony = 0;
int GOZkod = 0;
std::string GOZbaza;

namespace {

constexpr int kFirstRow = 5;    // the protocol area: rows 5 to 24
constexpr int kLastRow = 24;

// Where the previous protocol output ended (RRCC).
int g_pos = 500;

// --------------------------------------------------------- the title hook

}  // namespace

int MENUpro() {
  EKRpri(0, 22, MZ(" PROGRAM ODTWARZANIA BAZY PO AWARII "), EreviZ, 0);
  return 0;
}

namespace {

// ----------------------------------------------------------- the protocol

// An IBM Latin 2 text as the shadow screen holds it: each letter as the
// print calls put a program text's (Mazovia) letter there, in the memory
// code page or as a plain letter.  A character Mazovia lacks shows as '?'.
std::string forScreen(const std::string& l2) {
  std::string out;
  out.reserve(l2.size());
  const int mode = (pollit || wsklitM == 0) ? 1 : 2;
  for (unsigned char c : l2) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    const int b = plat::byte_for(0, plat::glyph(1, c));
    out += static_cast<char>(b > 0 ? KODnala(b, mode) : '?');
  }
  return out;
}

// Fills each run of "$" with the next number: right-aligned in the run,
// leading zeros blank, the last digit always shown (a number wider than
// its run is shown whole).
std::string fillNumbers(const char* text, const int32_t* n, int count) {
  std::string out;
  int next = 0;
  for (const char* p = text; *p;) {
    if (*p != '$') {
      out += *p++;
      continue;
    }
    size_t run = 0;
    while (p[run] == '$') ++run;
    p += run;
    if (next >= count) {
      out.append(run, ' ');
      continue;
    }
    std::string digits = std::to_string(n[next++]);
    if (digits.size() < run) out.append(run - digits.size(), ' ');
    out += digits;
  }
  return out;
}

// Moves the protocol to a new line: row NrWie, the area scrolling up once
// the last row is passed.
void newLine() {
  if (NrWie / 100 > kLastRow) {
    EKRmovO(0, 80, kFirstRow, kLastRow + 1, 1);
    NrWie = kLastRow * 100;
  }
  g_pos = NrWie / 100 * 100;
  NrWie = g_pos + 100;
}

// The protocol line being logged: a text shown after the previous output
// joins it, so the log's lines are the screen's.
std::string g_logLine;
bool g_logPending = false;

void flushLogLine() {
  if (!g_logPending) return;
  g_logPending = false;
  LOGwpi(1, g_logLine.c_str(), 0);
  g_logLine.clear();
}

// The protocol's last lines (IBM Latin 2), the current one last: the
// reasons of a run that ends with 1 are taken from them (GOZpowod).
std::string g_lines[2];

// The reasons the run ends with 1 (IBM Latin 2), each once, with the
// database they are of; shown on standard error at the end.
std::vector<std::string> g_powody;

// Shows a protocol text at the end of the previous output (wrapping at the
// end of a row) and logs it with /D.
void show(int row, const std::string& l2) {
  if (row >= 0) {
    newLine();
    flushLogLine();
    g_lines[0] = std::move(g_lines[1]);
    g_lines[1].clear();
  }
  g_lines[1] += l2;
  const std::string s = forScreen(l2);
  for (size_t i = 0; i < s.size();) {
    int col = g_pos % 100;
    if (col >= 80) {
      newLine();
      col = 0;
    }
    const size_t n = std::min(s.size() - i, static_cast<size_t>(80 - col));
    EKRdisT(g_pos / 100 * 80 + col, s.data() + i, static_cast<int>(n));
    g_pos += static_cast<int>(n);
    i += n;
  }
  GOTOXY2(g_pos % 100 < 80 ? g_pos : g_pos - 1);
  if (CZYlog) {
    g_logLine += l2;
    g_logPending = true;
  }
}

}  // namespace

std::string L2nazwa(const std::string& name) {
  constexpr int kMazovia = 0, kLatin2 = 1;
  const auto* p = reinterpret_cast<const uint8_t*>(name.data());
  const size_t dir = plat::dir_length(name.c_str(), name.size());
  std::string out;
  for (size_t i = 0; i < name.size();) {
    char32_t ch = p[i];
    int len = 1;
    // The folders are the system's (UTF-8); the name is in Mazovia.
    if (p[i] >= 0x80) {
      len = i < dir ? plat::decode_utf8(p + i, name.size() - i, &ch) : 0;
      if (len <= 0) {
        len = 1;
        ch = plat::glyph(kMazovia, p[i]);
      }
    }
    const int b = plat::byte_for(kLatin2, ch);
    out += static_cast<char>(b > 0 ? b : '?');
    i += static_cast<size_t>(len);
  }
  return out;
}

int Lprintf0(int row, const char* text) {
  show(row, fillNumbers(text, nullptr, 0));
  return 0;
}

int Lprintf1(int row, const char* text, int32_t n) {
  const int32_t v[1] = {n};
  show(row, fillNumbers(text, v, 1));
  return 0;
}

int Lprintf2(int row, const char* text, int32_t n1, int32_t n2) {
  const int32_t v[2] = {n1, n2};
  show(row, fillNumbers(text, v, 2));
  return 0;
}

int Sprintf(const char* text, const char* name) {
  if (!CZYlog) return 0;
  std::string s = text;
  const size_t at = s.find("%s");
  if (at != std::string::npos) s.replace(at, 2, name ? name : "");
  return GOZlog(s.c_str(), false);
}

int GOZlog(const char* text, bool newEntry) {
  if (!CZYlog) return 0;
  flushLogLine();
  return LOGwpi(newEntry ? 0 : 1, text, 0);
}

namespace {

// Waits for any key.
int anyKey() { return getzn("*", "*", 0); }

}  // namespace

void GOZpowod(int lines) {
  GOZkod = 1;
  std::string reason;
  for (int i = lines >= 2 ? 0 : 1; i < 2; ++i) {
    std::string l = g_lines[i];
    while (!l.empty() && l.back() == ' ') l.pop_back();
    size_t b = 0;
    while (b < l.size() && l[b] == ' ') ++b;
    if (b == l.size()) continue;
    if (!reason.empty()) reason += ' ';
    reason += l.substr(b);
  }
  reason = L2nazwa(GOZbaza) + ": " + reason;
  for (const std::string& r : g_powody)
    if (r == reason) return;
  g_powody.push_back(reason);
}

int GOZkom() {
  if (CZYpyt || plat::console_input_closed()) return 0;
  BUCZ();
  anyKey();
  return 0;
}

int PriGet(const char* text) {
  show(-1, std::string(text) + L2("; naciśnij jakiś klawisz"));
  if (CZYpyt || plat::console_input_closed()) return 0;
  anyKey();
  return 0;
}

bool GOZtak(bool always, bool enter) {
  bool yes;
  bool unanswered = false;
  if (!always && CZYpyt == 1) yes = true;
  else if (!always && CZYpyt == 2) yes = false;
  else if (plat::console_input_closed()) {
    // Nobody to ask: Enter's answer, which checks and changes nothing.
    yes = enter;
    unanswered = true;
  } else {
    const int k = getznA("TtNn\n", 0);
    yes = k == kKeyEnter ? enter : (k | 0x20) == 't';
  }
  show(-1, yes ? "T" : "N");
  if (unanswered && !yes) {
    // A change only a person may allow is left undone: the protocol (and
    // the log) say so and what to do, and the run ends with 1.
    Lprintf0(0, L2("Brak terminala: odpowiedź N, nic nie zmieniono; naprawa niedokończona:"));
    Lprintf0(0, L2("uruchom program GOZ na terminalu i odpowiedz na to pytanie T"));
    GOZpowod();
  }
  return yes;
}

// ------------------------------------------------------- the database name

int GOZnazwy() {
  CLRbuf();
  const int mask = USTnazBn(GOZbaza, 0);
  // The path without the extension a user may have typed with the name.
  if (mask >= 0) GOZbaza.assign(NAZbaz, static_cast<size_t>(NAZbazDL > 0 ? NAZbazDL : 0));
  return mask;
}

namespace {

// ---------------------------------------------------------------- options

}  // namespace

// Options in any place and either case, only the letter after "/" counts;
// the last other argument is the database name.  A database named by its
// absolute path (/srv/bazy/katalog) is a name, not an option, and /D, /N,
// /P and /R alone are always options (STARTopcja).
void GOZopcje(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!STARTopcja(a)) {
      CZYnaz = a;
      continue;
    }
    switch (a[1] | 0x20) {
      case 'd': CZYlog = 1; break;
      case 'n': CZYkom = 1; break;
      case 'p': CZYpyt = 1; break;
      case 'r': CZYpyt = 2; break;
      default: break;
    }
  }
  // /P and /R run unattended: the core's messages (a database that cannot
  // be opened, a description that cannot be read) wait for no Esc either.
  BLAbezEsc = CZYpyt != 0;
}

namespace {

// The warning screen: true when the user goes on with T.  F1 (and
// Shift+F1: GOZ has no database of its own help yet) shows the program's
// help page and the screen waits again; any other key ends the program.
bool warning() {
  CLREKR();
  EKRpriS(37, "Uwaga");
  EKRpri1(200, MZ("Przed wykonaniem programu GOZ należy zrobić kopię bazy!"));
  EKRpri1(400, "Program GOZ:");
  EKRpri1(505, MZ("- poprawia bazę wg kroniki i/lub"));
  EKRpri1(605, MZ("- sprawdza bazę i usuwa błędne rekordy lub indeksy."));
  EKRpri1(700, MZ("Przy usuwaniu błędnych rekordów program nie pyta o zgodę."));
  EKRpri1(900, MZ("Wystartowanie programu z opcją /D powoduje wpisywanie wszystkich komunikatów"));
  EKRpri1(1005, MZ("(w tym także początków usuwanych rekordów) do zbioru \"goz.log\""));
  EKRpri1(1200, MZ("Aby wyłączyć pojawianie się tego komunikatu należy"));
  EKRpri1(1305, MZ("wystartować program z opcją /N"));
  EKRpri1(1800, MZ("Naciśnij T aby kontynuować program, N lub inny klawisz aby go przerwać"));
  EKRpri1(2000, MZ("F1 - pomoc"));
  for (;;) {
    GOTOXY2(0x1000 + 1871);
    const int k = anyKey();
    if (k != kKeyF1 && k != kKeyShiftF1) return k == 'T' || k == 't';
    HLPszu("goz", 0);
  }
}

// The errno of the open of goz.log that failed, 0 when it opened (or was
// not asked for).
int g_logOpenErr = 0;

// The log goz.log in the current directory, in the session log's form; the
// core's session-log writer serves it (its handle is the program's log).
// A log asked for and not made is an output the run failed to write.
void openLog() {
  if (!CZYlog) return;
  errno = 0;
  FDwl = plat::open(".\\goz.log", O_WRONLY | O_APPEND | O_CREAT, 0664);
  if (FDwl < 0) {
    g_logOpenErr = errno != 0 ? errno : EIO;
    plat::note_write_failure(g_logOpenErr);
    FDwl = -1;
    CZYlog = 0;
    EKRpri1(2400, MZ("Nie można otworzyć zbioru \"goz.log\""));
    GOZkom();
    CLREKRi(24);
    return;
  }
  // The log is appended to, run after run: a run that finds earlier ones
  // in it marks where its own lines begin.
  if (plat::filelength(FDwl) > 0) {
    GOZlog("", false);
    GOZlog(L2("==================== nowe uruchomienie programu GOZ ===================="), false);
  }
  GOZlog("Otwarcie logu", true);
}

void closeLog() {
  if (FDwl == -1) return;
  flushLogLine();
  GOZlog(L2("Zamknięcie logu"), true);
  ZAMlogF();
}

// The protocol asked for with /D and not written whole (goz.log not made,
// or a write or its close failed): said on row 21 with the reason, below
// the end of the work, where the user looks last.
void protocolLost() {
  const int err = g_logOpenErr != 0 ? g_logOpenErr : LOGblad();
  if (err == 0) return;
  CLREKRi(21);
  EKRpri1(2100, (MZ("Protokół nie został zapisany do zbioru \"goz.log\": ") + BLAsys(err)).c_str());
}

// The head of the screen for a database.
void drawTitle() {
  CLREKR();
  MENUpro();
  NrWie = kFirstRow * 100;
  g_pos = NrWie;
}

// The detailed checks of the indexes of a database, on request, after its
// files are repaired.
void detailedChecks(const std::string& ind) {
  NrWie += 300;
  // The keys on a row of their own: with Enter's answer they would pass
  // the screen's 80 columns.
  Lprintf0(0, L2("Czy sprawdzić indeksy bardziej szczegółowo"));
  Lprintf0(0, L2("       (T = TAK, N = NIE, ? = wyrywkowo, Enter = T)  "));
  int answer = 'N';
  if (CZYpyt == 1) answer = 'T';
  else if (CZYpyt == 0) answer = plat::console_input_closed() ? kKeyEnter : getznA("TtNn?\n", 0);
  // Enter: the whole check, which changes nothing without another T.
  if (answer == kKeyEnter) answer = 'T';
  if (answer >= 'a') answer -= 0x20;
  show(-1, std::string(1, static_cast<char>(answer)));
  // An index file left for a later run is neither checked nor written.
  if (answer != 'N' && !GOZpozostawiony(ind.c_str())) {
    GOZnazwy();
    SPRind(answer == '?' ? 1 : 0);
    SPRpoOdtworzeniu(ind, GOZbtPonownie(ind.c_str()));
  }
  // The keys against the documents: mended with the detailed check, and
  // whenever the repair found a write left open or freed documents; on N
  // (nothing owed) only compared, so that the run's exit code says whether
  // the catalogue is whole.  Not while a file of the database is left for
  // a later run.
  if (!GOZodlozony) {
    drawTitle();
    GOZklu(answer == 'N' && !GOZklucze);
  }
  if (!CZYjoxRR || GOZjoxNienaprawiony()) return;
  drawTitle();
  const std::string jox = GOZbaza + ".jox";
  // A broken index seen already is checked without the question.
  bool check = GOZjoxBledny();
  if (!check) {
    Lprintf0(0, L2("Czy sprawdzić indeksy JOXa bardziej szczegółowo (T = TAK, N = NIE, Enter = T)  "));
    check = GOZtak(false, true);
  }
  if (GOZpozostawiony(jox.c_str())) return;
  // N: the indexes and the loans against each other are looked at all the
  // same, and nothing is changed; what is wrong is said, and the run ends
  // with 1.
  GOZnazwy();
  SPRjox(GOZbaza.c_str(), !check);
  if (check) GOZbtPonownie(jox.c_str());
}

// The work on one database whose three files exist.
void oneDatabase() {
  const char* nb = reinterpret_cast<const char*>(BUFOR);
  const std::string baz = nb + kNameBaz, ind = nb + kNameInd, org = nb + kNameOrg;
  GOZlog("Sprawdzanie bazy", true);
  GOZodlozony = 0;
  GOZpozostawZapomnij();
  GOZklucze = 0;
  GOZpuste.clear();
  GOZbezKluczy.clear();
  GOZodmowy.clear();
  drawTitle();
  GOZznacznik();
  GOZ(baz.c_str(), 0);
  GOZ(org.c_str(), 1);
  GOZ(ind.c_str(), 2);
  GOZjox(GOZbaza.c_str());
  detailedChecks(ind);
  CLREKR();
  EKRpri1(2000, MZ("Zakończono sprawdzanie tej bazy"));
  protocolLost();
  if (!CZYpyt && !plat::console_input_closed()) anyKey();
}

// One database name: from the command line, or typed.  false when the run
// ends (an empty name, or the named database done).
bool nextDatabase() {
  int mask;
  if (!CZYnaz.empty()) {
    // The command line's UTF-8 put in the form of every database name.
    std::vector<char> given(CZYnaz.begin(), CZYnaz.end());
    given.push_back(0);
    const int refused = NAZbazKod(given.data(), static_cast<int>(given.size()), kNameUtf8);
    if (refused != 0) {
      BLAN(refused);
      GOZbaza = CZYnaz;
      mask = -2;
    } else {
      GOZbaza = given.data();
      mask = GOZnazwy();
    }
  } else {
    CLREKR();
    MENUpro();
    EKRpri1(800, MZ("Podaj nazwę bazy (#C:"));
    mask = CZYTnazB(8, 42);
    if (mask == -1) return false;
    const char* nb = reinterpret_cast<const char*>(BUFOR);
    GOZbaza.assign(nb, static_cast<size_t>(NAZbazDL > 0 ? NAZbazDL : 0));
    if (mask == -2 || mask == -3) return true;
  }
  if (mask < 0 || (mask & 7) != 7) {
    // A refused name's message stays on the screen beside the protocol
    // line (under /P and /R nothing waited for it to be read).
    if (!CZYnaz.empty() && mask != -2) drawTitle();
    NrWie = 1000;
    if (mask == -2 && !CZYnaz.empty()) {
      // A name no database can have (a path over 45 characters): the
      // refusal the core showed (the reasons name the database).
      Lprintf0(0, L2nazwa(BLAtek).c_str());
    } else if (mask >= 0) {
      // The first of the three files that is missing, named.
      const int missing = (mask & 1) == 0 ? kNameBaz : (mask & 2) == 0 ? kNameInd : kNameOrg;
      Lprintf0(0, (L2("Taka baza nie istnieje: nie ma zbioru ") +
                   L2nazwa(reinterpret_cast<const char*>(BUFOR) + missing))
                      .c_str());
    } else {
      Lprintf0(0, "Taka baza nie istnieje");
    }
    // The database named on the command line was not repaired: the
    // reason (with the database's name) in the log too.
    if (!CZYnaz.empty()) {
      GOZpowod(1);
      GOZlog(g_powody.back().c_str(), true);
    }
    GOZkom();
  } else {
    oneDatabase();
  }
  return CZYnaz.empty();
}

// The start-up: a document list, qelv.hlp and the input history; the
// arguments are a database name and options, not a list file, and "?"
// shows no keys screen.  The log is closed after the shared end work,
// also when a stop from outside ends the run.
constexpr ProgramStart kStart = {
    .word = "GOZ", .ident = "9GOZ", .area = 3, .help = ".\\qelv.hlp", .noHelp = 2,
    .list = false, .keys = false, .history = true, .call = nullptr, .own = closeLog};

// The end of a run.
int endRun() {
  STARTkon();
  // The log's close (in the shared end work) may be its first failure.
  protocolLost();
  NrWie = 2200;
  Lprintf0(0, "Koniec programu");
  // Shown before the terminal is given back: nothing reads a key after it.
  plat::flush();
  // A write that failed anywhere in the run (the protocol's log included)
  // ends it with 1, as a repair left undone does.
  const int code = GOZkod != 0 ? GOZkod : plat::write_failure() != 0 ? 1 : 0;
  // The reasons of an exit code 1 on standard error too, where a night
  // job's mail or log finds them without goz.log.
  if (code != 0) {
    if (g_powody.empty()) g_powody.push_back(L2("zapis nie powiódł się (") + L2nazwa(BLAsys(plat::write_failure())) + ")");
    std::string out;
    for (const std::string& r : g_powody) {
      out += "GOZ: ";
      for (unsigned char c : r) plat::append_utf8(out, c < 0x80 ? c : plat::glyph(1, c));
      out += '\n';
    }
    std::fputs(out.c_str(), stderr);
    std::fflush(stderr);
  }
  return code;
}

}  // namespace

int GOZmain(int argc, char** argv) {
  // A hang-up, a stop signal or the end of a key script ends the run at its
  // next key read with its files closed; a file GOZ itself was mending stays
  // marked open, so that the next run of GOZ takes it up again.
  GOZopcje(argc, argv);
  // The engine's long walks (the tree check, the repair's replay and free
  // chain) look at a stop asked from outside as GOZ's own loops do.
  btStopPoll = plat::take_stop;
  if (const int started = STARTprog(kStart, argc, argv); started != kStartGoOn) return started;
  MACsta = 0;
  MAClic = 0;
  // Without a terminal the core's messages wait for no Esc either: the
  // protocol keeps them.
  if (plat::console_input_closed()) BLAbezEsc = 1;
  // Every message is answered with any key, as the protocol tells the
  // user at each file: the core's too.
  BLAkazdyKlawisz = 1;
  KURSOR(20);
  if (!CZYkom && !warning()) {
    HLPkon();
    CLREKR0();
    GOTOXY2(0x3000);
    return 0;
  }
  openLog();
  while (nextDatabase()) {
  }
  return endRun();
}
