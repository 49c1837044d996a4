// The print-out program QELD: start-up, parameters, the run and its end.
#include "print/qeld/QELD.h"

#include <algorithm>
#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "platform/process.h"
#include "print/qeld/BLADFA.h"
#include "print/qeld/DMWYP.h"
#include "print/qeld/DMdeko.h"
#include "print/qeld/DMuid.h"
#include "print/qeld/DMwyj.h"
#include "print/qeld/DMwypic.h"
#include "print/qeld/QELDkon.h"
#include "print/qeld/QELDpar.h"
#include "print/qeld/exfun.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/VER.h"

namespace {
// "Błąd zapisu; prawdopodobnie nie ma miejsca na dysku".
constexpr int kWriteError = 16;
}  // namespace

plat::CheckedFile DMlog;

void DMlogLinia(const std::string& text) {
  if (!DMlog.is_open()) return;
  DMlog.format("%s\n", text.c_str());
  if (!DMlog.flush()) BLADFA(kWriteError);
}

namespace {

constexpr int kArgMax = 99;
constexpr int32_t kFirstDocument = 5;  // the first record of a new file
constexpr int32_t kAllDocuments = 1000000;

// The print file's name and the times of the run ("HH:MM:SS YYYY\n").
std::string g_wyj;
std::string g_start;

// The calendar time text of now ("Mon Mar  2 09:00:00 2026\n").
std::string timeText() {
  std::tm t = plat::local_time();
  char buf[64];
  std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y\n", &t);
  return buf;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(TOUP(static_cast<unsigned char>(c)));
  return s;
}

[[noreturn]] void startFailure(const char* text);

// The number at the start of a parameter's value, after any blanks (0 when
// it starts with no digit).  No field has negative values: a sign before
// the digits is refused, as a number past what a signed 32-bit value holds
// is: the run does not start (message with the parameter's name).
int number(const std::string& s, const char* name) {
  const size_t at = std::min(s.find_first_not_of(' '), s.size());
  const bool signed_ = at < s.size() && (s[at] == '-' || s[at] == '+');
  int32_t v = 0;
  if (signed_ || plat::number_digits(std::string_view(s).substr(at), INT32_MAX, &v) < 0) {
    static std::string text;
    text = std::string(signed_ ? "niepoprawna liczba: " : "za duza liczba: ") + name;
    startFailure(text.c_str());
  }
  return v;
}

std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// The files still open when the program ends after a stop (a fatal stop
// leaves them as they are): closed at its exit, so that what they hold
// reaches the files.  Their results change nothing: such a run does not
// end with 0.  A run that goes to its end closes every output itself
// (finish) before its exit code is chosen.
void closeAtExit() {
  DMlog.abandon();
  if (DMnrPlik != nullptr) std::fclose(DMnrPlik);
  DMnrPlik = nullptr;
  (void)DMwyjZam();
  (void)DMwyjAZam();
  DMzamCicho();
}

// A line of the run's record in QELD.LOG that says why the run ends: it
// lands whole or not at all, and a log that does not take it changes
// nothing more (the run ends with 1 at the failure it names).
void logFailure(const std::string& text) {
  if (!DMlog.is_open()) return;
  DMlog.format("%s\n", text.c_str());
  (void)DMlog.flush();
}

// A start-up failure: the text (in QELD.LOG too, once it is open), a key,
// exit code 1 (QELD.PAR is kept).
[[noreturn]] void startFailure(const char* text) {
  logFailure(text);
  DMpri("\n%s", DMtek(text).c_str());
  BLADkon();
}

// The folder of the database the parameters name ("" when its path has
// none): the catalogue's own folder, where its settings file and compiled
// formats may lie beside it.
std::string databaseFolder() { return plat::dir_part(trimmed(DMparT[kParDatabase])); }

// A file looked for in the current directory, then in QELDFORM when it is
// set, then in the catalogue's folder: "" when it is in none.  The folder
// comes last, so that a setup that found its files before finds the same.
std::string lookFor(const std::string& file) {
  const std::string here = SCIEZKA(file);
  if (plat::exists(here)) return here;
  if (const char* dir = std::getenv("QELDFORM")) {
    const std::string there = std::string(dir) + "\\" + file;
    if (plat::exists(there)) return there;
  }
  const std::string folder = databaseFolder();
  if (!folder.empty() && plat::exists(folder + file)) return folder + file;
  return std::string();
}

// Reads QELD.PAR and the settings file of the argument (looked for beside
// the database QELD.PAR names too).
void readParameters(int argc, char** argv) {
  const std::string par = SCIEZKA("QELD.PAR");
  const bool parRead = plat::exists(par);
  if (parRead) DMparCzyt(par);
  if (argc < 2) return;
  const std::string arg = argv[1];
  if (arg.size() > kArgMax) BLADFA(198);
  if (arg[0] != '=') BLADFA(502);
  const std::string path = lookFor("UST" + arg.substr(1) + ".UST");
  if (path.empty()) {
    DMpri("\nJD,nie ma zbioru USTAWIEN");
    BLADkon();
  }
  DMustCzyt(path, parRead);
}

void summary() {
  const std::string& title = DMparT[kParTitle];
  if (title.size() > 1 && title[1] == '#') return;
  DMpri("\n\nBaza:                %s", DMparT[kParDatabase].c_str());
  DMpri("\nSposob wybierania:   %s (0-sekwencyjnie, 1-wg indeksu,\n                        2-wg listy zazn., 3-wg listy zewn.)",
        DMparT[kParMode].c_str());
  DMpri("\nNazwa listy zazn.:   %s (lub nazwa indeksu, gdy sp. wybierania=1)", DMparT[kParList].c_str());
  DMpri("\nDruk:                %s (2-WORD,Epson, 3-TeX, 4-Epson 24igl.)", DMparT[kParPrinter].c_str());
  DMpri("\nFormat drukowania:   %s", DMparT[kParFormat].c_str());
  DMpri("\nOd dokumentu:        %s", DMparT[kParFrom].c_str());
  DMpri("\nLiczba dokumentow:   %s", DMparT[kParCount].c_str());
  DMpri("\nCzy pytac o l.kopii: %s", DMparT[kParCopies].c_str());
  DMpri("\nParametr 1:          %s", DMparT[kParParam1].c_str());
  DMpri("\nParametr 2:          %s", DMparT[kParParam2].c_str());
  DMpri("\n\naby kontynuowac, nacisnij Esc");
  CZYTznX0();
}

void setTextRegister(int r, const std::string& text) {
  std::snprintf(Drejt[r], kTextReg, "%s", text.c_str());
}

// Turns the parameters into the run's settings.
void normalise() {
  summary();
  std::string& db = DMparT[kParDatabase];
  db = upper(db);
  int printer = number(DMparT[kParPrinter], "Druk");
  static const char* const kCodes[] = {"X1", "CI", "EP", "TX"};
  const char* code = printer >= 0 && printer <= 3 ? kCodes[printer] : "EQ";
  if (printer < 0 || printer > 3) printer = 4;
  DRDY = printer == 3 ? 1 : 2;
  const std::string dbTrim = trimmed(db);
  g_wyj = SCIEZKA(plat::base_name(dbTrim) + (printer == 3 ? ".TEX" : ".PRN"));
  DMsposob = number(DMparT[kParMode], "Sposob wybierania");
  if (DMsposob < 0 || DMsposob > 3) DMsposob = 0;
  if (DMsposob == 2 || DMsposob == 3) {
    std::string& list = DMparT[kParList];
    list = upper(list);
    // The folders above the list's name may hold dots of their own.
    if (plat::ext_dot(list.c_str(), list.size()) == list.size()) list += ".ZAZ";
  }
  DMparT[kParFormat] = upper(DMparT[kParFormat]);
  DMformN = std::string("OP") + code + DMparT[kParFormat] + ".TTT";
  const std::string& from = DMparT[kParFrom];
  nrdok = kFirstDocument;
  if (!from.empty() && (from[0] == 's' || from[0] == 'S')) {
    const int first = number(from.substr(1), "Od dokumentu");
    nrdok = first > kFirstDocument ? first : kFirstDocument;
    DMsposob = 0;
    Doddok = 0;
  } else {
    const int n = number(from, "Od dokumentu");
    Doddok = n > 0 ? n - 1 : 0;
  }
  const std::string& count = DMparT[kParCount];
  Dliczd = !count.empty() && count[0] == '*' ? kAllDocuments : number(count, "Liczba dokumentow");
  DMpytKop = !DMparT[kParCopies].empty() && (DMparT[kParCopies][0] == 'T' || DMparT[kParCopies][0] == 't');
  DTdEk = number(DMparT[kParConversion], "Konwersja");
  if (DTdEk > 5) DTdEk = 3;
  setTextRegister(0, DMparT[kParParam1]);
  setTextRegister(1, DMparT[kParParam2]);
}

// Finds the format in the current directory, else in QELDFORM, else in
// the database's directory.
void findFormat() {
  const std::string path = lookFor(DMformN);
  if (path.empty()) {
    DMpri("\nJD,%s", DMformN.c_str());
    startFailure("nie ma takiego formatu");
  }
  DMformN = path;
}

// Opens the database, read-only, with its description under mask 0.
void openDatabase() {
  const std::string db = trimmed(DMparT[kParDatabase]);
  if (const int files = USTnazBn(db, 0); files != 7) {
    // The file that is missing named, or the name with the reason it was
    // refused for (its message, answered, is gone from the screen).
    std::string said;
    if (files >= 0) {
      const int missing = (files & 1) == 0 ? kNameBaz : (files & 2) == 0 ? kNameInd : kNameOrg;
      said = std::string("nie ma zbioru ") + (reinterpret_cast<const char*>(BUFOR) + missing);
    } else {
      said = "baza: " + db;
      if (files == -2) said += std::string("\n") + BLAtek;
    }
    DMpri("\n%s", said.c_str());
    logFailure(said);
    startFailure("nie ma zbiorow bazy");
  }
  // No format may write or copy the database's files; its directory is
  // one where a format may keep its own.
  for (int at : {kNameBaz, kNameInd, kNameOrg}) DMchronBaza(reinterpret_cast<const char*>(BUFOR) + at);
  const std::string baz = reinterpret_cast<const char*>(BUFOR) + kNameBaz;
  DMkatBazy(plat::dir_part(baz));
  wskop1 = wskop2 = 'r';
  // The storage engine's messages of the open (a file it cannot open, a
  // database needing repair or held by a writer, a description it cannot
  // read: each naming its file) go to the run's own record, QELD.LOG, as
  // its session log, whether the run ends at them or a reader reads them.
  FDwl = plat::open(SCIEZKA("QELD.LOG"), O_WRONLY | O_APPEND | O_CREAT, 0664);
  if (FDwl < 0) FDwl = -1;
  if (OTWbaz0(0, 'r', 'r', 'r') != 0) {
    (void)ZAMlogF();
    startFailure("nie mozna otworzyc bazy");
  }
  if (CZYTopi(0, 0) != 0) {
    (void)ZAMlogF();
    DMpri("\nnie mozna przeczytac op. strukt.");
    CZYTznX0();
    startFailure("nie mozna przeczytac op. strukt.");
  }
  if (ZAMlogF() != 0) BLADFA(kWriteError);
}

// Prepares what selects the documents: the index, the marked list or the
// number file.
void prepareSelection() {
  std::string name = trimmed(DMparT[kParList]);
  if (DMsposob == 1) {
    DMparLit(name);
    const int pos = SZUind(reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
    if (pos < 0) startFailure("brak takiego indeksu");
    std::memcpy(DMindSym, OPIind.e[OPIindI.index[pos]].symbol, 2);
  } else if (DMsposob == 2) {
    if (!name.empty() && name[0] == '*') {
      name = plat::dir_part(trimmed(DMparT[kParDatabase])) + name.substr(1);
    }
    std::snprintf(ROBtmp, sizeof ROBtmp, "%s", name.c_str());
    DAJAREB(1, 1);
    if (LISnrC(0) != 0) startFailure("brak listy zazn. dok.");
    DMpri("\nDl.listy:%d", LISPOL);
  } else if (DMsposob == 3) {
    // Every number is checked before anything is printed: a file with a
    // number no document can have is refused whole.  Only a plain file is
    // read (a device or a pipe, which may never end, is refused as a file
    // that is not there).
    const std::string path = SCIEZKA(name);
    DMnrPlik = plat::fopen_input(path, kNumberListMax);
    if (DMnrPlik == nullptr) {
      // No plain file, or longer than a number list may be: said so,
      // naming it; a file that is not there as before.
      static std::string text;
      if (plat::not_plain(errno)) text = "to nie jest zwykly zbior: " + name;
      else if (errno == EFBIG) text = "zbior dluzszy niz lista numerow: " + name;
      else text = kNrPlikBlad;
      startFailure(text.c_str());
    }
    if (DMnrSprawdz() != 0) startFailure(kNrPlikBlad);
  }
}

[[noreturn]] void finish() {
  if (ZAMbaz(0) != 0) BLADFA(41);
  if (!DMwyjZam()) BLADFA(44);
  if (!DMwyjOtw(g_wyj.c_str(), true)) BLADFA(36);
  DMkpost();
  if (!DMwyjZam()) BLADFA(37);
  // The alternative outputs the format left open, after the epilogue that
  // may still write to them: a run whose output did not land whole is not
  // done, and QELD.PAR stays for the run again.
  if (!DMwyjAZam()) BLADFA(kWriteError);
  if (const int r = DMparPisz(SCIEZKA("QELD.PAR"), DTdEk); r != 0) BLADFA(r == -2 ? kWriteError : 39);
  if (DMpomin > 0) DMlogLinia("Pominieto dokumentow: " + std::to_string(DMpomin));
  const std::string end = timeText().substr(11);
  DMlog.format("Czas startu: %s\n", g_start.c_str());
  DMlog.format("Czas konca: %s\n", end.c_str());
  if (!DMlog.close()) BLADFA(kWriteError);
  // A write of the run that failed on its way without stopping it: the run
  // is not done.
  if (plat::write_failure() != 0) BLADFA(kWriteError);
  DMpri("\nCzas startu: %s", g_start.c_str());
  DMpri(MZ("\nCzas końca: %s"), end.c_str());
  HLPkon();
  std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  // The program's directory, where its help file lies, also when it was
  // found through PATH.
  static const std::string self = plat::program_path(argv[0]);
  argvP = self.c_str();
  STOPinst();
  // A batch run has no one to press a key: a wait on a closed input reads
  // Esc, and the run goes on.
  plat::set_closed_input_key(27);
  std::atexit(closeAtExit);
  std::snprintf(NazwaP, sizeof NazwaP, "AQELD");
  DMparDefaults();
  DMinit();
  // The record buffers; the document list only when a marked list is
  // printed (prepareSelection).
  DAJAREA(1);
  NAZprog(NazwaP);
  DMpri("\nDURAD, %s", DMwersja);
  const std::string started = timeText();
  g_start = started.substr(11);
  if (argc > 2) BLADFA(500);
  EKRust();
  HLPotwQ(argv[0]);
  readParameters(argc, argv);
  DMchron(SCIEZKA("QELD.PAR"));
  if (!DMlog.open(SCIEZKA("QELD.LOG"), "a")) BLADFA(77);
  DMlog.format("**** DATA: %s\n", started.c_str());
  DMlog.format("DURAD, %s\n", DMwersja);
  if (!DMlog.flush()) BLADFA(kWriteError);
  normalise();
  findFormat();
  openDatabase();
  prepareSelection();
  if (!DMwyjOtw(g_wyj.c_str(), false)) startFailure("nie mozna otworzyc zbioru wyj.");
  DMekrCzysc();
  DMuid();
  DMuidLog();
  DMkpre();
  DMWYP();
  finish();
}
