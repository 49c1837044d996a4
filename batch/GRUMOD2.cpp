// Batch list modification: the driver that runs one operation over the
// documents of a list, a range, a list file or an index search.
#include "batch/GRUMOD2.h"

#include <cstring>
#include <string>
#include <vector>

#include "batch/GRUMOD1.h"
#include "batch/GRUMOD3.h"
#include "batch/GRUMOD4.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/DRUK.h"
#include "console/MAKRO.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/PODGLAD.h"
#include "platform/dosfile.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WYPDOK.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"

int RDpro = 0;
int LISkod = 0;

// Stand-ins, weak until text modification, adding and numbering are built
// here: their dialogs are left at once and their steps change nothing.
__attribute__((weak)) int LISmod0() { return -1; }
__attribute__((weak)) int LISmod3() { return -1; }
__attribute__((weak)) int LISmov0() { return -1; }
__attribute__((weak)) int LISmov3() { return -1; }
__attribute__((weak)) int LISmovX() { return 0; }
__attribute__((weak)) int LISnum0() { return -1; }
__attribute__((weak)) int LISnum1() { return -1; }

namespace {

constexpr int kDelete = 1;
constexpr int kMacro = 62;
constexpr int kFirstPrintCode = 1000;  // print codes write no change-log lines
constexpr int kPrintToFile = 1016;
constexpr int kBarcodes = 1025;

enum class Source { List, Range, File, Search };

// The state of the running loop.
struct Run {
  Source source = Source::List;
  int32_t total = 0;    // shown in the progress line, 0 unknown
  int32_t ordinal = 1;  // of the document in hand
  int position = 0;     // in the held list
  bool labelsOpen = false;
};

// LISczyt tells a range apart by it.
Source g_source = Source::List;

Source sourceOf(int code) {
  if (code <= 0) return Source::Search;
  if (LISPOL == -1) return Source::Range;
  if (LISPOL == -2) return Source::File;
  return Source::List;
}

// Takes the next document number of the source into nrdok; false at its
// end.
bool nextDocument(Run& run) {
  switch (run.source) {
    case Source::List:
      if (LISTA == nullptr || run.position >= LISPOL) return false;
      nrdok = LISTA[run.position];
      return true;
    case Source::Range:
      return nrdok <= LISTAk;
    case Source::File: {
      int32_t n = 0;
      const int rc = OczyQ ? LISnrC3(&n) : LISnrC1(&n, RDpro == 8 && LISmovX() ? 1 : 0);
      if (rc != 0) return false;
      nrdok = n;
      return true;
    }
    case Source::Search:
      return (wsklub == 1 ? SZUkry2() : SZUkry1()) == 0;
  }
  return false;
}

// Code 62: the found-document action menu on the document, its keys taken
// from the macro chosen before the run, replayed from its start for every
// document.  Whatever the macro's actions save, they save themselves: -1.
int macroStep() {
  BUFDPR(0);
  MAClic = 0;
  MAClicD = -1;
  MACsta = 2;
  int entered = 0;
  WYPdok1(&entered);
  MACsta &= ~2;
  return -1;
}

// The per-document step of the operation: 0 the document was changed (for
// code 1: deleted), anything else when it is to stay as stored.
int runStep(int op, Run& run) {
  switch (op) {
    case kDelete: return SKR();
    case 2: return LISmod3();
    case 3: case 60: return LISprzP3();
    case 4: return LISprzQ3();
    case 5: return LISprzV3();
    case 6: case 61: case 65: return LISprzZ3();
    case 7: return LISprzI3();
    case 8: return LISmov3();
    case 9: case 23: case 29: return LISnum1();
    case 10: return LIStst3();
    case 11: return LISwia3();
    case 51: return LISprzS3();
    case 52: return LISprzM3();
    case 53: return LISprzK3();
    case 54: case 63: return LISprzD3();
    case 55: return LISprzW3(1, 1);
    case 56: return LISprzW3(1, 2);
    case 57: return LISprzN3();
    case 58: return LISprzU3();
    case 59: return LISprzR3();
    case kMacro: return macroStep();
    case 64: return LISprzC3();
    case 66: return LISprz83();
    case 71: case 72: case 73: case 74: case 75: return LISiba3();
    case 100: return LISspeX3();
    case kPrintToFile:
      PRIdokV();
      return 1;
    case kBarcodes:
      // The label output opens with the first document that was read.
      OPRBi1p1(run.labelsOpen ? -4 : -3);
      run.labelsOpen = true;
      return 1;
    default: return -1;
  }
}

// One document read into the working copy: its step, and when the step
// changed it, its sorted occurrences put in order and the document written.
// A document the delete step deleted is not written: it is gone.
// True when the step deleted the document.
bool handleDocument(int op, Run& run) {
  const int result = runStep(op, run);
  if (result != 0) return false;
  if (op == kDelete) return true;
  if (op != 55 && op != 56) LISprzW3(0, 1);
  LISpisz();
  return false;
}

const char* progressLabel(int op) {
  if (op == kDelete) return MZ("skreślany dokument: ");
  if (op == 2) return "modyfikowany dokument: ";
  return "opracowywany dokument: ";
}

// What follows the last document of the operations that need it.
void finishOperation(int op) {
  if (op == 11) LISwia5();
  if (op == 100) LISspeX9();
  if (op == kBarcodes) OPRBi1p1(-5);
}

// The parameter dialog of an operation: 0 go on, -1 left.
int parameterDialog(int op) {
  switch (op) {
    case 2: return LISmod0();
    case 3: return LISprz0();
    case 8: return LISmov0();
    case 9: case 23: case 29: return LISnum0();
    case 10: return LIStst0();
    case 11: return LISsys0();
    default: return 0;
  }
}

// Whatever way a run ends, its reports go to the screen again afterwards
// and a session log a dialog opened is closed.
struct ReportsBack {
  ~ReportsBack() {
    if (BLwe == 2) ZAMlog();
    BLwe = 1;
  }
};

}  // namespace

int LIStak(int code) {
  const int op = code < 0 ? -code : code;
  RAMAx(2306);
  const char* question = op == kDelete ? MZ("#d#I SKREŚLIĆ")
                         : op == 2     ? MZ("#b#I ZMODYFIKOWAĆ")
                         : op == 3     ? MZ("#c#I PRZENAZWAĆ")
                         : op == 8     ? MZ("#I DODAĆ PODPOLE DO")
                         : op == 10    ? "#d#I TESTOWAĆ"
                         : op == 11    ? MZ("#c#I TO WYKONAĆ")
                                       : "#c#I NUMEROWAĆ";
  EKRpri1(822, question);
  if (op != 11) {
    EKRpri1(932, op == 3 ? "POLE lub PODPOLE" : MZ("#dDOKUMENTÓW"));
    if (op != 3) {
      if (code > 0 && LISPOL >= 1) prinld1(930, 5, LISPOL);
      else EKRpri1(930, " ???");
    }
  }
  EKRpri1(1221, MZ("tak - duże T#hnie - inny klawisz"));
  if (op == kDelete) EKRpri1(1233, "AK");
  bool yes = getzn("*", "*", 0) == 'T';
  if (yes && op == kDelete) yes = getzn("*", "*", 0) == 'A' && getzn("*", "*", 0) == 'K';
  EKRdisTi();
  return yes ? 0 : -1;
}

int LISpro(int code) {
  RDpro = code < 0 ? -code : code;
  LISkod = code;
  if (LIStak(code) != 0) return 0;
  CLREKR();
  KURSOR(1);
  BLwe = 0;
  ReportsBack reports;
  const int dialog = parameterDialog(RDpro);
  KURSOR(0);
  if (dialog != 0) return -1;
  LISpro1(code);
  return 0;
}

int LISczyt(int32_t ordinal, int32_t total) {
  prinld1(2223, 6, nrdok);
  EKRpri1(2229, "  (");
  const std::string count = std::to_string(ordinal) + "/" + (total ? std::to_string(total) : "?") + ")";
  EKRpri1(2232, count.c_str());
  const bool range = g_source == Source::Range;
  if (range && nrdok <= 0) return -1;
  const int rc = CZYTbaz(0, nrdok);
  if (rc == 0) return 0;
  if (range) return rc == -1 ? -2 : -1;
  BLAN(25);
  return -1;
}

int LISpisz() {
  BDAT(OPIdok1.h.modDate, 1);
  // The texts the step's keys were made from: the writer packs the entries
  // behind them and fills the numbering placeholders in place.
  static std::vector<unsigned char> texts;
  texts.assign(BUFOR1, BUFOR1 + BUFmy1);
  if (PISZbaz(16, nrdok) == 0) return 0;
  BLAN(70);
  // The stored version stays: its keys replace those of the version that
  // was not written.
  std::memcpy(BUFOR1, texts.data(), texts.size());
  BUFmy1 = static_cast<int>(texts.size());
  KLbaz(0, -1, -1);
  if (CZYTbaz(0, nrdok) == 0) KLbaz(1, -1, -1);
  return 0;
}

int LISpro1(int code) {
  const int op = RDpro;
  LISkod = code;
  Run run;
  run.source = g_source = sourceOf(code);
  const bool held = run.source != Source::Search;
  run.total = held && LISPOL >= 0 ? LISPOL : 0;
  CLREKRi(22);
  EKRpri1(2200, progressLabel(op));
  if (held) nrdok = LISTAp;
  if (run.source == Source::File) plat::lseek(FDlis, 0, SEEK_SET);
  if (op < kFirstPrintCode) LOGlog(0, 'G');
  WskSygnMod = 1;
  while (CZYkon() == 0) {
    NrWyst = 0;
    if (!nextDocument(run)) break;
    const int32_t listBefore = LISPOL;
    const int got = LISczyt(run.ordinal, run.total);
    if (got == -2) break;
    bool deleted = false;
    if (got == 0) {
      deleted = handleDocument(op, run);
      if (CZYeof == 2) break;
    }
    ++nrdok;
    if (!(got == -1 && run.source == Source::Range)) ++run.ordinal;
    // A deleted document has left the list: the next one moved into its
    // place.
    if (!(deleted && LISPOL < listBefore)) ++run.position;
  }
  finishOperation(op);
  WskSygnMod = 0;
  if (op < kFirstPrintCode) LOGlog(0, 'X');
  // A stop asked for at once ended this run only: the next long operation
  // starts without a question.
  CZYeof = 0;
  return 0;
}
