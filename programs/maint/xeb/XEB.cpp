// XEB: the structure copy (see XEB.h).
#include "programs/maint/xeb/XEB.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/inputcopy.h"
#include "retrieval/NUXF.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/VER.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

namespace {

// The names of the command line (up to two are used) and their count.
const char* argvM1[2] = {};
int names = 0;

// The automatic numbering of the source: its symbols, and the counters as
// the new database receives them (the count restarted at 1, the digits
// kept).
uint8_t XsymboL[16];
int32_t XsymboN[4];
// The new database's document file while its description is written.
std::string Xbaz;

// Results of one copy with two names.
constexpr int kNoSource = -1;
constexpr int kTargetExists = -2;
constexpr int kCannotCopy = -3;
constexpr int kNoRecordLength = -4;

// The existence mask of the three files (USTnazB): .baz 1, .ind 2, .org 4.
constexpr int kOrgExists = 4;

char* nameBuffer() { return reinterpret_cast<char*>(BUFOR); }

// Builds the paths of a name of the command line in the name buffer: the
// existence mask of USTnazB, or -2 after the message that refuses a name
// no database can have (taken whole, never cut into another).
int pathsOf(const char* name) {
  CLRbuf();
  // The command line's UTF-8 put in the form of every database name.
  return USTnazBn(name, 0, kNameUtf8);
}

// The path without its extension (the .org path's).
std::string stem() {
  std::string p = nameBuffer() + kNameOrg;
  return p.substr(0, plat::ext_dot(p.c_str(), p.size()));
}

// The name-hint call of the name prompts: no hints in this program.
void HLPdir() {
  unsigned char saved[4000];
  EKRscaTb(saved);
  EKRpri1(1000, MZ("\"Podpowiadanie\" zbiorów nie działa (brak pamięci)"));
  GETdow(2028);
  EKRdisTb(saved);
}

// A message of this program on row 20, then a key.
void tell(const char* text) {
  CLREKRi(20);
  EKRpri1(2010, text);
  GETdow(2228);
  CLREKRi(20);
}

// Asks a database name on the row: the existence mask, -1 for Enter.
int askName(int row, const char* what) {
  for (;;) {
    CLREKRi(row);
    EKRpri1(row * 100, MZ("Podaj nazwę"));
    EKRpri1(row * 100 + 12, what);
    const int col = 12 + static_cast<int>(std::strlen(what)) + 1;
    const int r = CZYTnazB(row, col);
    if (r == -1) return -1;
    // A name with "?" asks for the hint (CZYTnazB gives 0 for one ending
    // with it, as for a name no file has).
    if (r == -3 || std::strchr(nameBuffer(), '?') != nullptr) {
      HLPdir();
      continue;
    }
    if (r == -2) continue;
    return r;
  }
}

// ------------------------------------------------------- the description

// One optional part: read from the source, added to the new description;
// its number in the OrgRecord copy becomes the new record's, or 0 when it
// could not be read, so the new OrgRecord never names a record that is not
// there.  0, or -1 when it could not be written (the writer has said so):
// the copy stops there.
template <class Read, class Write>
int copyPart(int32_t& number, Read read, Write write) {
  if (number == 0) return 0;
  if (read() != 0) {
    number = 0;
    return 0;
  }
  return write() == 0 ? 0 : -1;
}

}  // namespace

int ZBwy01() { return copyPart(OPIorg.questionRec, [] { return CZYTopip(0); }, [] { return ZAPopip(1, 0); }); }

int ZBwy02() { return copyPart(OPIorg.sortRec, [] { return CZYTopir(0); }, [] { return ZAPopir(1, 0); }); }

int ZBwy03() {
  if (OPIorg.macroRec == 0) return 0;
  if (CZYTopim(0) != 0) {
    OPIorg.macroRec = 0;
    return 0;
  }
  MacroDirectory d;
  unpackMacroDirectory(HLPbuf, d);
  bool any = false;
  for (MacroEntry& e : d.e) {
    if (!macroNamed(e)) continue;
    int32_t rec = macroTextRecord(e);
    int32_t copy = 0;
    std::memset(rob, 0, kMacroTextMax + 1);
    if (rec > 0 && CZYTopjM(0, &rec, rob) == 0) {
      if (ZAPopjm(1, &copy, 0) != 0) return -1;
      char num[8];
      std::snprintf(num, sizeof num, "%5d", copy);
      std::memcpy(e.record, num, 5);
      any = true;
    } else {
      std::memset(&e, ' ', sizeof e);
    }
  }
  if (!any) {
    OPIorg.macroRec = 0;
    return 0;
  }
  packMacroDirectory(d, HLPbuf);
  return ZAPopim(1, 0) == 0 ? 0 : -1;
}

int ZBwy04() { return copyPart(OPIorg.loanRec, [] { return CZYTstdw(0); }, [] { return ZAPstdw(1, 0); }); }

// The masks, each as stored; mask 0 is the one every database has.  Then
// the list of their names, which the mask choice shows: without it the
// copy's masks would be offered without names.
int ZBwy05() {
  for (int m = 0; m < kMasks; ++m) {
    if (OPIorg.maskRec[m] == 0) continue;
    if (CZYTopin(0, m) != 0) {
      if (m == 0) return -1;
      OPIorg.maskRec[m] = 0;
      continue;
    }
    if (ZAPopin(1, 0, m) != 0) return -1;
  }
  const bool listed = OPIorg.maskNameRec != 0 && CZYTopit(0) == 0;
  OPIorg.maskNameRec = 0;
  if (!listed) return 0;
  ZAPopit(1);
  if (rcini == ST_OK || rcini == ST_FEWFREE) return 0;
  BLAwewyN(315);  // "Nie można dodać opisu nazw"
  return -1;
}

namespace {

// Prints a failed index definition on the console and goes on.
void indexError(int which, int status) {
  printN(1);
  printw1(MZ("błąd nr $$$$   "), which);
  BERROR("DEReriz", status);
}

}  // namespace

void ZBwy07() {
  const int32_t to = id[1][1];
  const int32_t from = id[0][1];
  if (OPIind.count > 0 && OPIind.e[0].keyLen != 0) {
    const int rc = CREATXa(to, "00", 1, "l ", 'D', 0);
    if (rc != ST_OK && rc != ST_FEWFREE) indexError(1, rc);
  }
  for (int i = 1; i < OPIind.count; ++i) {
    const IndexEntry& e = OPIind.e[i];
    if (e.keyLen == 0) continue;
    const char sym[3] = {e.symbol[0], e.symbol[1], 0};
    int32_t elements = 0, count = 0, dataLen = 0;
    char keyType[3] = {}, dups = 'D';
    if (from == 0 || INFORMd(from, sym, &elements, keyType, &dups, &count, &dataLen) != ST_OK) dups = 'D';
    const int rc = CREATXa(to, sym, e.keyLen, "a ", dups, 0);
    if (rc != ST_OK && rc != ST_FEWFREE) indexError(2, rc);
    // The source's descriptor goes without a write, so the table of open
    // index descriptors does not fill up.
    if (from != 0) DELETX(from, sym, 4);
  }
}

namespace {

// Writes the new database whose paths are in the name buffer, from the
// source open in slot 0: 0, or -1 (the caller's guard removes the files).
int ZBwy(const OrgRecord& source) {
  // The readers of stored questions and sort sets unpack into the edit
  // buffer, whose start holds the paths: the document file's is kept.
  Xbaz = nameBuffer() + kNameBaz;
  if (MAKbaz() != 0) return -1;
  if (OTWbaz0(1, 'w', 'w', 'w') != 0) return -1;
  // The OrgRecord as the source has it (opening a description file clears
  // it); its record numbers are replaced one by one as the parts are
  // written.  The texts stay in the source's code page.
  OPIorg = source;
  wsklitB[1] = static_cast<int8_t>(source.codePage);
  if (ZAPopio(1, 0) != 0) return -1;
  // A part that cannot be written stops the copy at once: said once by its
  // writer, and the copy goes.
  if (ZBwy01() != 0) return -1;
  if (ZBwy02() != 0) return -1;
  if (ZBwy03() != 0) return -1;
  if (CZYTopis(0) != 0 || ZAPopis(1, 0) != 0) return -1;
  if (CZYTopii(0, &OPIind1) != 0 || ZAPopii(1, 0) != 0) return -1;
  if (ZBwy04() != 0) return -1;
  if (copyPart(OPIorg.dupRec, [] { return CZYTdup(0); }, [] { return ZAPdup(1, 0); }) != 0) return -1;
  if (ZBwy05() != 0) return -1;
  // Masks of a forced macro that bars older programs are stored negated.
  OrgRecord kept = OPIorg;
  if (OPIorg.forcedMacro >= 1 && OPIorg.forcedMacro <= 49)
    for (int32_t& m : OPIorg.maskRec) m = -m;
  const int rc = ZAPopio(1, 1);
  OPIorg = kept;
  if (rc != 0) return -1;
  ZBwy07();
  // Both closed (a close of the new files that fails is said); the new
  // document file alone into slot 0 for its numbering symbols and
  // counters, which its close writes into its header.
  ZAMbaz(0);
  if (ZAMbaz(1) != 0) return -1;
  if (OTWbazb(Xbaz.c_str(), 0, 'w') != 0) return -1;
  std::memcpy(symboL, XsymboL, sizeof symboL);
  std::memcpy(symboN, XsymboN, sizeof symboN);
  return ZAMbaz(0) == 0 ? 0 : -1;
}

// The new help while it is being copied (empty otherwise): a run that ends
// meanwhile (a stop taken at its read) removes it, as the guard of the new
// database removes that.
std::string g_partHelp;

void removePartHelp() {
  if (!g_partHelp.empty()) plat::remove(g_partHelp);
}

}  // namespace

int ZB0() {
  const bool batch = names >= 2;
  // The source.
  int mask;
  if (names > 0) {
    // A source named on the command line that cannot be opened ends a
    // run nobody watches at its message (at a terminal the exit code
    // tells the step, as the manual lists them).
    mask = -1;
    BLAotwaj(false, [&] {
      if ((mask = pathsOf(argvM1[0])) >= 0) return 0;
      // The name as given, above the message that refused it.
      CLREKRi(23);
      EKRpri1(2300, (MZ("baza: ") + NAZkrot(argvM1[0], 6)).c_str());
      return -1;
    });
  } else {
    mask = askName(8, MZ("kopiowanej bazy (\"Enter\" gdy koniec):"));
    if (mask == -1) return -1;
  }
  if (mask < 0 || !(mask & kOrgExists)) {
    if (names > 0) {
      // The description file that the copy needs, named (a refused name
      // has said itself); the message stays on the screen, the exit code
      // tells the rest.
      if (mask >= 0) {
        const std::string t = MZ("nie ma zbioru ") + NAZkrot(nameBuffer() + kNameOrg, 14);
        const int unattended = BLAbezEsc;
        BLAbezEsc = 1;
        BLAotwNie(false, [&] {
          CLREKRi(23);
          EKRpri1(2300, t.c_str());
          BLAN(295);
        });
        BLAbezEsc = unattended;
      }
      return kNoSource;
    }
    tell(MZ("Taka baza nie istnieje"));
    return 0;
  }
  const std::string sourceStem = stem();

  // Opened read-only into slot 0: every mask and 64 indexes.
  std::memset(MISTA, 0, sizeof MISTA);
  llind[0] = 64;
  wskop4 = 0;
  const char* nb = nameBuffer();
  const bool bazOpen = OTWbazb(nb + kNameBaz, 0, 'r') == 0;
  const int32_t recordLength = bazOpen ? DLrec : 0;
  std::memcpy(XsymboL, symboL, sizeof XsymboL);
  for (int i = 0; i < 4; ++i) XsymboN[i] = bazOpen ? symboN[i] % 16 + 16 : 0;
  if (!bazOpen) std::memset(XsymboL, 0, sizeof XsymboL);
  // An index file that cannot be opened (its message said) makes no copy
  // either: nothing is done after a failed open.
  const bool indOpen = OTWbazi(nb + kNameInd, 0, 'r') == 0;
  if (!indOpen || OTWbazo(nb + kNameOrg, 0, 'r') != 0 || CZYTopio(0) != 0) {
    ZAMbaz(0);
    // A description that cannot be read is a copy that cannot be made.
    return batch ? kCannotCopy : 0;
  }
  const OrgRecord sourceOrg = OPIorg;

  // The new name.
  if (names >= 2) {
    mask = pathsOf(argvM1[1]);
    if (mask != 0) {
      ZAMbaz(0);
      // A name refused (its message shown) makes no copy; a taken one is
      // the name of files that exist.
      return mask < 0 ? kCannotCopy : kTargetExists;
    }
  } else {
    mask = askName(10, MZ("wynikowej bazy (\"Enter\" gdy rezygnować):"));
    if (mask == -1) {
      ZAMbaz(0);
      return 0;
    }
    if (mask != 0) {
      ZAMbaz(0);
      tell(MZ("Takie zbiory istnieją"));
      return 0;
    }
  }
  const std::string targetStem = stem();

  // The record length: the source's, or asked.
  DLrec = recordLength;
  DLrecB = 2048;
  if (batch && !bazOpen) {
    ZAMbaz(0);
    return kNoRecordLength;
  }
  if (!batch) {
    GOTOXY2(1100);
    DEFdlr(bazOpen ? 1 : 0);
    if (DLrec == 0) DLrec = recordLength;
  }

  // The help file, copied when the source has one.
  const std::string help = sourceStem + ".hlp";
  const bool copyHelp = plat::exists(help);
  const std::string newHelp = targetStem + ".hlp";
  const bool helpExisted = plat::exists(newHelp);

  int rc;
  {
    MadeFiles made(1);
    // A part the disk did not take (said by its writer) leaves the copy
    // without it: not the source's structure, and removed.
    const int failures = plat::write_failures();
    rc = ZBwy(sourceOrg);
    if (rc == 0 && plat::write_failures() != failures) rc = -1;
    // The help file is part of the copy: one the disk does not take leaves
    // the copy unfinished, and it is removed whole, the help with it.
    // Removed before the failure is said: a run ended at its message (a
    // key script used up, a hang-up) leaves no half-copied help behind.
    // The help is an outside input: one that is no plain file or is longer
    // than a help file can be is said naming it (1491, 1490) and fails the
    // copy; a stop taken while it is read leaves no part of it behind.
    if (rc == 0 && copyHelp) {
      // Registered once the platform's own state is made, so that it runs
      // before that state is taken down at the exit.
      static const bool registered = std::atexit(removePartHelp) == 0;
      (void)registered;
      if (!helpExisted) g_partHelp = newHelp;
      const int got = plat::copy_input(help, newHelp, kHelpFileMax);
      if (got != plat::kCopyDone) {
        const int err = errno;
        if (!helpExisted) plat::remove(newHelp);
        errno = err;
        if (got == plat::kCopyInputFailed) BLAwejN(350, help);
        else BLAwewy();
        rc = -1;
      }
      g_partHelp.clear();
    }
    if (rc == 0) made.keep();
  }
  ZAMbaz(0);
  ZAMbaz(1);
  if (rc != 0) return batch ? kCannotCopy : 0;
  if (!batch) tell(MZ("Bazę założono"));
  return 0;
}

namespace {

// The call description.
void XEBkom() {
  CLREKR();
  EKRpri1(0, MZ("Wywołanie pogramu XEB jest następujące:"));
  EKRpri1(127, "XEB [nazwa1 [nazwa2]]");
  EKRpri1(200, MZ("gdzie nazwa1 i nazwa 2 są odpowiednio nazwami bazy kopiowanej i wynikowej."));
  EKRpri1(400, MZ("   Jeśli nie podano żadnej nazwy, to program pyta o nazwę bazy kopiowanej i bazy"));
  EKRpri1(500, MZ("wynikowej oraz o długość rekordu w bazie wynikowej."));
  EKRpri1(700, MZ("   Jeśli podano nazwę NAZWA1 (czyli nazwę bazy kopiowanej), to program pyta o"));
  EKRpri1(800, MZ("nazwę bazy bazy wynikowej oraz o długość rekordu w bazie wynikowej."));
  EKRpri1(1000, MZ("   Jeśli podano obie nazwy to program o nic nie pyta i zakłada, że długość"));
  EKRpri1(1100, MZ("rekordu nie zmienia się."));
  EKRpri1(1300, MZ("   Jeśli podano choć jedną nazwę, to program wykonuje kopiowanie tylko jednej"));
  EKRpri1(1400, MZ("bazy, a wyniki są zwracane jako ERRORLEVEL wg poniższej tabelki:"));
  EKRpri1(1600, MZ("ERRORLEVEL      Objaśnienie"));
  EKRpri1(1704, MZ("0           Poprawne założenie bazy wynikowej"));
  EKRpri1(1804, MZ("1           Nie istnieje baza kopiowana"));
  EKRpri1(1904, MZ("2           Istnieje baza wynikowa"));
  EKRpri1(2004, MZ("3           Nie można skopiować danych"));
  EKRpri1(2104, MZ("4           Nie można określić długości rekordu"));
  GETdow(2326);
}

// The start-up: the record buffers only, no document list; the arguments
// are database names, not a list file; qelv.hlp and the input history.
constexpr ProgramStart kStart = {
    .word = "XEB", .ident = "7XEB", .area = 1, .help = ".\\qelv.hlp", .noHelp = 2,
    .list = false, .keys = true, .history = true, .call = nullptr, .own = nullptr};

// The end of the run; after a failed copy "Były błędy" stays on the
// screen.
int endRun(int code) {
  STARTkon();
  // A write that failed in the run does not end it with 0.
  code = BLAwewyKod(code);
  if (code != 0) {
    CLREKRi(23);
    EKRpri1(2300, MZ("Były błędy"));
    // Without a terminal the failure is said on standard error, where cron
    // keeps a night job's output, and in the session log.
    if (BLAbezNadzoru()) BLAlogWiersze();
    plat::console_say_failure();
    GOTOXY2(0x1000 + 2400);
    return code;
  }
  CLREKR0();
  GOTOXY2(0x3000);
  return code;
}

}  // namespace

int XEBmain(int argc, char** argv) {
  // A hang-up, a stop signal or the end of a key script ends the run as F10
  // would, at the next key read: files closed (a half-made copy removed).
  if (const int started = STARTprog(kStart, argc, argv); started != kStartGoOn) return started;
  names = argc - 1 < 2 ? argc - 1 : 2;
  for (int i = 0; i < names; ++i) argvM1[i] = argv[i + 1];
  std::snprintf(ROZdom, sizeof ROZdom, "baz");
  if (names >= 2 && (argvM1[0][0] == '?' || std::strncmp(argvM1[0], "/?", 2) == 0)) {
    XEBkom();
    return endRun(0);
  }
  // With both names the copy runs unattended: its outcome is the exit code,
  // and a message of a failed step waits for no key.
  BLAbezEsc = names >= 2;

  if (names > 0) {
    CLREKR();
    MENUn();
    const int rc = ZB0();
    int code = 0;
    if (names >= 2) code = -rc;
    else if (rc == kNoSource) code = 1;
    return endRun(code);
  }
  for (;;) {
    ZAMbaz(0);
    CLREKR();
    MENUn();
    if (ZB0() == -1) break;
  }
  return endRun(0);
}
