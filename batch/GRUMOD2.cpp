// Batch list modification: the driver that runs one operation over the
// documents of a list, a range, a list file or an index search.
#include "batch/GRUMOD2.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "batch/GRUMOD1.h"
#include "batch/GRUMOD3.h"
#include "batch/GRUMOD4.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/DRUK.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/MAS.h"
#include "document/OPISTR.h"
#include "document/PODGLAD.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/OPRBUF.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WYPDOK.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/ascii.h"

int RDpro = 0;
int LISkod = 0;

namespace {

constexpr int kDelete = 1;
constexpr int kMacro = 62;
constexpr int kFirstPrintCode = 1000;  // print codes write no change-log lines
constexpr int kPrintToFile = 1016;
constexpr int kBarcodes = 1025;

enum class Source { List, Range, File, Search };

// The text after a number of the list file (the add operation's source X):
// the rest of a line not taken by its document is passed over before the
// next number, so that no number is read out of a text; a number just read
// opens its line.
void listLineDone();
void listLineBegun();

// The state of the running loop.
struct Run {
  Source source = Source::List;
  int32_t total = 0;    // shown in the progress line, 0 unknown
  int32_t ordinal = 1;  // of the document in hand
  int position = 0;     // in the held list
  bool labelsOpen = false;
  bool outputFailed = false;  // the print into a file, or the labels, took no more
  int32_t changed = 0;  // documents written changed (for code 1: deleted)
  // Documents written changed in the run's group of saves that has not
  // committed yet: counted once it has, dropped when it is put back.
  int32_t held = 0;
  // The end of a group (or a save outside one): committed or put back.
  void settle(bool committed) {
    if (committed) changed += held;
    held = 0;
  }
};

// What the last run that changes documents did, until the menu it returns
// to takes it (LISwynik).
std::string g_result;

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
      const bool text = LISmovX() != 0;
      if (text) listLineDone();
      const int rc = OczyQ ? LISnrC3(&n) : LISnrC1(&n, text ? 1 : 0);
      if (rc != 0) return false;
      if (text) listLineBegun();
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
      // An output that takes no more ends the run after its message.
      if (PRIdokV() != 0) run.outputFailed = true;
      return 1;
    case kBarcodes:
      // The label output opens with the first document that was read; one
      // the disk does not take ends the run after its message.
      if (OPRBi1p1(run.labelsOpen ? -4 : -3) == kLabelsNotWritten) run.outputFailed = true;
      run.labelsOpen = true;
      return 1;
    default: return -1;
  }
}

// Writes the working copy; guard (none outside a document's handling) is
// the run's write guard while the document is handled: it looked, under the
// database's lock, at the copies of the document's stored version that the
// loans file holds (lent or reserved), whose identifiers the step may not
// change or remove.
bool writeWorkingCopy(const JOXzapis* guard);


// One document read into the working copy: its step, and when the step
// changed it, its sorted occurrences put in order and the document written.
// A document the delete step deleted is not written: it is gone.
void handleDocument(int op, Run& run, const JOXzapis* guard) {
  if (runStep(op, run) != 0) return;
  if (op == kDelete) {
    ++run.changed;
    return;
  }
  if (op != 55 && op != 56) LISprzW3(0, 1);
  if (writeWorkingCopy(guard)) ++run.held;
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

// A run that changes documents in the write access without a journal
// (TWMU, where every write goes to the disk at once) takes one for its
// length: the files are committed as they stand and opened for writing
// again under a journal, so that its groups commit as in the other
// accesses and a group a write failed in is put back whole, whichever way
// the run ends at the failure's message (Esc, F10, a stop from outside,
// the keys ended).  Afterwards they are opened as the access opens them.
// A write open under a journal that the disk refuses is a failed write of
// the run (said where the open failed): the run then changes nothing.
class RunJournal {
 public:
  explicit RunJournal(int op) {
    if (op >= kFirstPrintCode || wskop1 != 'w' || wskop2 != 'w' || wskop4 != 0) return;
    taken_ = true;
    wskop4 = 1;
    // The commit of the files as they stand holds nothing of the run.
    const NoSaveReopen switchOnly;
    OTWbazRbi('w');
  }
  ~RunJournal() {
    if (!taken_) return;
    wskop4 = 0;
    const NoSaveReopen switchOnly;
    OTWbazRbi('w');
  }
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;

 private:
  bool taken_ = false;
};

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
                         : op == 10    ? MZ("#d#I TESTOWAĆ")
                         : op == 11    ? MZ("#c#I TO WYKONAĆ")
                                       : MZ("#c#I NUMEROWAĆ");
  EKRpri1(822, question);
  if (op != 11) {
    EKRpri1(932, op == 3 ? "POLE lub PODPOLE" : MZ("#dDOKUMENTÓW"));
    if (op != 3) {
      // A marked range is counted as the run will take it: the numbers in
      // it that start a document.
      if (code > 0 && LISPOL >= 1) prinld1(930, 5, LISPOL);
      else if (code > 0 && LISPOL == -1) prinld1(930, 5, DOKzakres(0, LISTAp, LISTAk));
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
  writeWorkingCopy(nullptr);
  return 0;
}

namespace {

// LISpisz's work: true when the document was written.
bool writeWorkingCopy(const JOXzapis* guard) {
  BDAT(OPIdok1.h.modDate, 1);
  // The texts the step's keys were made from: the writer packs the entries
  // behind them and fills the numbering placeholders in place.
  static std::vector<unsigned char> texts;
  texts.assign(BUFOR1, BUFOR1 + BUFmy1);
  // A copy the loans file holds lost its identifier: the document is not
  // written, said as the deletion of a lent copy is.
  const int refused = guard != nullptr ? guard->refusal() : 0;
  if (refused != 0) BLAN(refused);  // 715 "Książka wypożyczona", or 716
  else if (PISZbaz(16, nrdok) == 0) return true;
  else BLAwewyN(70);
  // The stored version stays: its keys replace those of the version that
  // was not written.
  std::memcpy(BUFOR1, texts.data(), texts.size());
  BUFmy1 = static_cast<int>(texts.size());
  KLbaz(0, -1, -1);
  if (CZYTbaz(0, nrdok) == 0) KLbaz(1, -1, -1);
  return false;
}

}  // namespace

std::string LISwynik() {
  std::string r;
  r.swap(g_result);
  return r;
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
  // A failure before the run (a write open under the run's journal that
  // the disk refused) ends it before its first document.
  const int failuresBefore = plat::write_failures();
  const RunJournal journal(op);
  const bool runnable = plat::write_failures() == failuresBefore;
  // The documents a step changes go to the disk in groups, each one commit
  // (a deletion commits on its own, in its order), also where the files
  // stay open for writing: a write that fails puts back its group alone.
  SaveRun saves(100, true);
  // A write that failed (said where it failed) ends the run: the disk
  // takes no more, and the group it failed in is put back whole.
  const int failures = plat::write_failures();
  // The read of a document's stored version, the look at the copies the
  // loans file holds and the document's write are one step under the
  // database's lock, as a save's are, held until the group the write joins
  // is committed: a desk's lend, made under the lock, comes before the
  // look (which then finds the copy held) or after the commit (and finds
  // the document changed), never between.  A deletion and a macro's saves
  // take it themselves.  F10 at the wait for it stops the run there.
  const bool locked = op < kFirstPrintCode && op != kDelete && op != kMacro;
  JOXzapis guard;
  while (runnable && CZYkon() == 0) {
    NrWyst = 0;
    if (!nextDocument(run)) break;
    const int32_t listBefore = LISPOL;
    if (locked && guard.lock() != 0) break;
    const int got = LISczyt(run.ordinal, run.total);
    if (got == -2) break;
    if (got == 0) {
      if (locked) guard.look();
      if (op < kFirstPrintCode) saves.begin();
      handleDocument(op, run, locked ? &guard : nullptr);
      if (plat::write_failures() != failures) break;
      const int committed = saves.saved();
      if (!saves.holding()) run.settle(committed == 0);
      if (CZYeof == 2 || run.outputFailed || plat::write_failures() != failures) break;
    }
    // Nothing of the run waits for a commit: the lock goes.
    if (!saves.holding()) guard.release();
    ++nrdok;
    if (!(got == -1 && run.source == Source::Range)) ++run.ordinal;
    // A document deleted by its step (the deletion, or a text modification
    // that emptied it) has left the list: the next one moved into its place.
    if (!(run.source == Source::List && LISPOL < listBefore)) ++run.position;
  }
  if (plat::write_failures() != failures) {
    saves.undo();
    run.settle(false);
  } else {
    const int committed = saves.end();
    run.settle(committed == 0 && plat::write_failures() == failures);
  }
  // The lock of the last group goes once it is committed or put back.
  guard.release();
  // The superior that a hierarchy run attached documents to gets its count
  // under the lock as well.
  if (locked && guard.lock() == 0) {
    finishOperation(op);
    guard.release();
  } else {
    finishOperation(op);
  }
  // The count of a run that changes documents (a macro's actions save
  // themselves, uncounted), for the menu it returns to.
  if (op < kFirstPrintCode && op != kMacro)
    g_result = (op == kDelete ? MZ("Skreślono dokumentów: ") : MZ("Zmieniono dokumentów: ")) + std::to_string(run.changed);
  WskSygnMod = 0;
  if (op < kFirstPrintCode) LOGlog(0, 'X');
  // A stop asked for at once ended this run only: the next long operation
  // starts without a question.
  CZYeof = 0;
  return 0;
}

// ===================================================================
// Shared by the operations on the texts of documents
// ===================================================================

int MODwsk4 = 1;

namespace {

// The index an element feeds, 0 none.
int indexOf(int element) {
  if (element < 0 || element >= OPIstr.count) return 0;
  const int d = OPIstr.el[element].index;
  return d > 0 && d < kMaxIndexes ? d : 0;
}

// The index of a subfield's field that the subfield's text goes into: a
// composite index takes the subfields given a key position, any other one
// the text its field's first subfield has.  0 none.
int fieldIndexFed(int sub) {
  const int d = indexOf(DAJPPS(sub));
  if (d == 0) return 0;
  if ((OPIind.e[d].flags & kIdxComposite) && OPIstr.el[sub].composite == 0) return 0;
  return d;
}

// The document's keys of the indexes a subfield's text goes into (its own
// and its field's), removed while the guard lives and added again when it
// ends, so that whatever the change in between, the index follows it.
class KeysAside {
 public:
  KeysAside(int sub, bool active) {
    if (!active) return;
    a_ = indexOf(sub);
    b_ = fieldIndexFed(sub);
    if (b_ == a_) b_ = 0;
    for (int d : {a_, b_})
      if (d) KLbaz(0, d, -1);
  }
  ~KeysAside() {
    for (int d : {a_, b_})
      if (d) KLbaz(1, d, -1);
  }
  KeysAside(const KeysAside&) = delete;
  KeysAside& operator=(const KeysAside&) = delete;

 private:
  int a_ = 0, b_ = 0;
};

// The text of entry i of the working copy: its start and its length up to
// the 0xFD (the used bytes when none ends it).
int textStart(int i) { return OPIdok1.e[i].position; }
int textLength(int i) {
  const int p = textStart(i);
  int n = 0;
  while (p + n < BUFmy1 && BUFOR1[p + n] != kTextEnd) ++n;
  return n;
}
std::string textOf(int i) {
  return std::string(reinterpret_cast<const char*>(BUFOR1 + textStart(i)), static_cast<size_t>(textLength(i)));
}

// The entry after the field occurrence that entry i belongs to (the next
// field entry, or the count).
int occurrenceEnd(int i) { return DAJnpd(i, 3); }

// Drops the blank padding behind the last text, so that texts added at
// the end follow it directly.
void cutToLastText() {
  while (BUFmy1 > 0 && BUFOR1[BUFmy1 - 1] != kTextEnd) --BUFmy1;
}

// Inserts an entry (LISdopq, which says so when there is no room).
bool addEntry(int element, int at) { return LISdopq(element, at) == 0; }

// Takes out again the subfield just inserted at entry i with its empty
// text, leaving the texts as they were before.
void dropNewSubfield(int i) {
  const int pos = textStart(i);
  USDOKQ1(i);
  LISmod5b(pos, 1);
}

// Takes subfield entry i out (its text stays as dead bytes) and with it its
// field's entry when that occurrence has no other subfield.
void removeSubfield(int i) {
  USDOKQ1(i);
  const bool alone = i > 0 && !CZYpoleN(i - 1, 1) && (i >= OPIdok1.h.count || !CZYpoleN(i, 1));
  if (alone) USDOKQ1(i - 1);
}

// A change could not be made: the document stays as stored, and so do its
// keys (the keys of what had changed before are replaced by the stored
// version's).
void keepStored(bool changedBefore) {
  if (!changedBefore) return;
  KLbaz(0, -1, -1);
  if (CZYTbaz(0, nrdok) == 0) KLbaz(1, -1, -1);
}

// Prints a text with the first occurrence of each of the key characters in
// the intense attribute.
void printLit(int pos, const char* text, const char* keys) {
  EKRpri1(pos, text);
  for (const char* k = keys; *k; ++k)
    if (const char* at = std::strchr(text, *k))
      EKRdisCi((pos / 100) * 80 + pos % 100 + static_cast<int>(at - text), static_cast<unsigned char>(*k), EinsiZ);
}

// Reads keys until one of `allowed` (letters case-free); Enter gives 10
// when `enter` lets it.
int readChoice(const char* allowed, bool enter) {
  for (;;) {
    int k = getzn("*", "*", 0);
    if (k == kKeyEnter && enter) return 10;
    k = asciiUpper(k);
    if (k > 0 && std::strchr(allowed, k)) return k;
  }
}

// Reads a line at a screen position (line editor, code as for scanjw).
std::string readLine(int pos, int code) {
  char buf[256] = {};
  GOTOXY2(pos);
  const int n = scanjw(buf, code);
  return std::string(buf, static_cast<size_t>(n > 0 ? n : 0));
}
// The same through scanjwS ("^" at either end stands for a blank).
std::string readLineS(int pos, int width) {
  char buf[256] = {};
  GOTOXY2(pos);
  const int n = scanjwS(buf, width);
  return std::string(buf, static_cast<size_t>(n > 0 ? n : 0));
}

// Whether element e is among the chosen ones: the whole document (-1
// first), the subfield itself or its field.
bool chosen(int sub, int field) {
  if (ZMrob[0] == -1) return true;
  for (int k = 0; k < 7 && ZMrob[k] != -1; ++k)
    if (ZMrob[k] == sub || ZMrob[k] == field) return true;
  return false;
}

}  // namespace


// ===================================================================
// Text modification (code 2)
// ===================================================================

namespace {

enum class ModKind { Chars, Case, Remove, Text, List };

// The parameters of the last text modification.
struct ModParams {
  ModKind kind = ModKind::Text;
  std::string find, put;      // characters and their replacements; or the texts
  int caseChoice = 3;         // 1 the first letter, 2 from the second, 3 all
  int caseDirection = 2;      // 1 to lower case, 2 to upper case
  bool removed[256] = {};     // the codes to remove
  char mode = 'T';            // T, A, X, P, K
  bool templ = false;
  int findStar = -1, putStar = -1;
  char condition = 'E';       // E, T, R, P, X, D, W
  std::string conditionText;
  int conditionLength = 0;
  std::vector<std::pair<std::string, std::string>> pairs;
};
ModParams g_mod;
// Whether the current document has changed so far.
bool g_changed = false;

constexpr int kMaxChars = 60;
constexpr int kListBytes = 5000;
// The replacement-list file is read to this limit, never to the end of
// whatever bears its name: its pairs hold at most kListBytes, and its
// blanks, line ends and comment lines have ample room beyond.  A longer
// file is a list too long, as one whose pairs do not fit.
constexpr size_t kListFileMax = 256 * 1024;

// What a change did to one subfield occurrence.
enum class Outcome { Unchanged, Changed, Emptied, Skipped, StopDocument, Refused };

// The index-key coding of a text: key codes, a run of characters that the
// coding ignores as one 0.
std::vector<int> keyCoding(const std::string& t) {
  std::vector<int> out;
  for (unsigned char c : t) {
    const int k = KODz(c, 0);
    if (k == 0 && !out.empty() && out.back() == 0) continue;
    out.push_back(k);
  }
  return out;
}

bool hasKeyMarks(const std::string& t) {
  return t.find('|') != std::string::npos || t.find('\xBA') != std::string::npos;
}

// ---- the dialog

// The chosen elements on rows 2 to 8: 0, or -1 when the first was left.
int LISmod1() {
  CLREKR();
  EKRpri1(0, MZ("#K#N (\"*\" - cały dokument, #H, #C"));
  EKRpriS(100, "Uwaga:");
  EKRpri1(107, MZ("poprzednie ustawienie pól (jeśli było) można wywołać strzałką do góry"));
  for (int k = 0; k < 7; ++k) {
    const int e = LISnrqq(2 + k, k == 0 ? kNrqqFieldStar | kNrqqSubStar | kNrqqHistory : kNrqqSubStar);
    if (k == 0 && e == -1) return -1;
    if (k == 0 && e == -2) {
      ZMrob[0] = -1;
      return 0;
    }
    if (e < 0) break;
    ZMrob[k] = e;
    ZMrob[k + 1] = -1;
  }
  return 0;
}

// One character by its code (Esc while the characters are typed): a code
// from 127 to 249, else -1 ("?" shows the table of the codes).
int LISscan1() {
  for (;;) {
    CLREKRi(22);
    EKRpri1(2200, MZ("Podaj wartość z przedziału 127 - 249 (#H, #B):"));
    const std::string answer = readLine(2273, 3);
    if (answer.empty()) return -1;
    if (answer == "?") {
      EKRscaTi();
      CLREKR();
      for (int c = 127; c <= 249; ++c) {
        const int k = c - 127;
        char cell[16];
        std::snprintf(cell, sizeof cell, "%3d %c", c, static_cast<char>(c));
        EKRpri1((k / 10) * 100 + (k % 10) * 8, cell);
      }
      getzn("*", "*", 0);
      EKRdisTi();
      continue;
    }
    int32_t code = 0;
    size_t used = 0;
    if (plat::number_digits(answer, 249, &code, &used) == plat::kNumberRead && used == answer.size() && code >= 127) {
      CLREKRi(22);
      return code;
    }
    BLAN(510);
  }
}

// The characters to find, typed at the cursor (at most 60): Tab a blank,
// no leading or doubled blanks, Backspace erases, Enter or F10 ends (one
// trailing blank dropped), Esc asks for a code.
std::string LISscan(int pos) {
  std::string t;
  for (;;) {
    EKRpri1(pos, std::string(kMaxChars + 1, ' ').c_str());
    EKRdisT((pos / 100) * 80 + pos % 100, t.data(), static_cast<int>(t.size()));
    GOTOXY2(pos + static_cast<int>(t.size()));
    int k = getzn("*", "*", 0);
    if (k == kKeyEnter || k == kKeyF10) break;
    if (k == kKeyBackspace) {
      if (!t.empty()) t.pop_back();
      continue;
    }
    if (t.size() >= kMaxChars) continue;
    if (k == kKeyEsc) k = LISscan1();
    if (k == kKeyTab) k = ' ';
    if (k < 32) continue;
    if (k == ' ' && (t.empty() || t.back() == ' ')) continue;
    t += static_cast<char>(k);
  }
  if (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// Case or removal: 0, or -1 when left.
int LISmod2z() {
  CLREKRj(16, 20);
  EKRpri1(1600, MZ("Co zamieniać:  "));
  printLit(1700, MZ(" 1.pierwszą literę   2.od drugiej lit.   3.wszystkie litery  4.usuwanie znaków"), "1234");
  GOTOXY2(1616);
  const int what = readChoice("1234", true);
  if (what == 10) return -1;
  if (what != '4') {
    EKRpri1(1800, MZ("Jak zamieniać: "));
    printLit(1900, MZ(" 1.na małe litery    2.na duże litery"), "12");
    GOTOXY2(1816);
    const int how = readChoice("12", true);
    if (how == 10) return -1;
    g_mod.kind = ModKind::Case;
    g_mod.caseChoice = what - '0';
    g_mod.caseDirection = how - '0';
    MODwsk4 = 0;  // index keys do not depend on letter case
    return 0;
  }
  EKRpri1(1800, MZ("Jakie znaki usuwać (podaj wartości dziesiętne odzielone spacją): "));
  bool any = false;
  for (bool refused = true; refused;) {
    const std::string list = readLine(1900, 60);
    std::fill(std::begin(g_mod.removed), std::end(g_mod.removed), false);
    any = false;
    refused = false;
    for (size_t i = 0; i < list.size() && !refused;) {
      if (!std::isdigit(static_cast<unsigned char>(list[i]))) {
        ++i;
        continue;
      }
      // A code is a byte's: one past 255 is said (0935) and the list asked
      // again, never taken for another byte.
      int32_t code = 0;
      size_t used = 0;
      refused = plat::number_digits(std::string_view(list).substr(i), 255, &code, &used) != plat::kNumberRead;
      i += used;
      if (refused || code == 124 || code == 186 || code == 252 || code == 253) continue;
      g_mod.removed[code] = true;
      any = true;
    }
    if (refused) {
      BLAN(935);  // "Niepoprawny numer"
      CLREKRi(19);
    }
  }
  if (!any) return -1;
  g_mod.kind = ModKind::Remove;
  MODwsk4 = 1;
  return 0;
}

// Character mode: 0, or -1 when left.
int LISmod2a() {
  for (;;) {
    for (int r : {13, 14, 16, 17, 18, 19}) CLREKRi(r);
    EKRpri1(1300, MZ("Podaj zamieniane znaki (\"Esc\" - wartość dziesiętna, aa - inna zamiana)"));
    const std::string from = LISscan(1410);
    if (from.empty()) return -1;
    if (from.size() == 2 && from[0] == from[1]) return LISmod2z();
    EKRpri1(1600, MZ("Podaj na co zamienić"));
    const std::string to = readLine(1710, 500 + kMaxChars);
    if (to.empty()) return -1;
    if (to.size() != from.size()) {
      BLAN(515);
      continue;
    }
    g_mod.kind = ModKind::Chars;
    g_mod.find = from;
    g_mod.put = to;
    MODwsk4 = hasKeyMarks(from) || hasKeyMarks(to);
    for (size_t i = 0; i < from.size(); ++i)
      if (KODz(static_cast<unsigned char>(from[i]), 0) != KODz(static_cast<unsigned char>(to[i]), 0)) MODwsk4 = 1;
    return 0;
  }
}

}  // namespace

bool LISmodList(const unsigned char* b, int n, std::vector<std::pair<std::string, std::string>>& pairs) {
  pairs.clear();
  int pair = 0;
  int bytes = 0;
  auto lineEnd = [](int c) { return c == '\n' || c == '\r'; };
  for (int i = 0; i < n;) {
    const int c = b[i];
    if (c == ' ' || lineEnd(c)) {
      ++i;
      continue;
    }
    if (c == ';') {
      while (i < n && !lineEnd(b[i])) ++i;
      continue;
    }
    ++pair;
    ++i;
    std::string texts[2];
    for (std::string& t : texts) {
      while (i < n && b[i] != c && !lineEnd(b[i])) t += static_cast<char>(b[i++]);
      if (i >= n || b[i] != c || t.empty()) {
        BLADa(MZ("Błąd w wierszu $$$$ (liczone tylko wiersze z zamianami)"), pair);
        return false;
      }
      ++i;  // the closing character
    }
    if (texts[0].size() > kMaxChars || texts[1].size() > kMaxChars) {
      BLADa(MZ("Za długi wiersz $$$$ (liczone tylko wiersze z zamianami)"), pair);
      return false;
    }
    bytes += static_cast<int>(texts[0].size() + texts[1].size()) + 4;
    if (bytes > kListBytes) {
      BLAD(MZ("Za długa lista zamian"));
      return false;
    }
    pairs.emplace_back(texts[0], texts[1]);
  }
  return true;
}

namespace {

// The list dialog: 0, or -1 when left or the file is not a list.
int LISmod2c() {
  for (;;) {
    CLREKRi(14);
    CLREKRi(15);
    EKRpri1(1400, "Podaj nazw\xA9 zbioru zamian (#B, #H)");
    const std::string name = readLineS(1505, kMaxChars);
    if (name.empty()) return -1;
    if (name == "?") {
      HLPszu("grm1", 0);
      continue;
    }
    std::string bytes;
    if (!plat::read_file_upto(name, kListFileMax + 1, bytes)) {
      BLAwejN(350, name);
      continue;
    }
    if (bytes.size() > kListFileMax) {
      BLAD(MZ("Za długa lista zamian"));
      return -1;
    }
    if (!LISmodList(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), g_mod.pairs))
      return -1;
    g_mod.kind = ModKind::List;
    MODwsk4 = 1;
    return 0;
  }
}

// Text mode: 0, or -1 when left.
int LISmod2b() {
  int row = 0;
  const int mode = LIStabE(10, 8, TABcomo, &row, "grm", "");
  if (mode == 'L') return LISmod2c();
  g_mod.kind = ModKind::Text;
  g_mod.templ = mode == 'S';
  g_mod.mode = mode == 'S' ? 'T' : static_cast<char>(mode);
  const int cond = LIStabE(12, 8, TABwarm, &row, "", WARpp >= 0 ? "" : "W");
  g_mod.condition = cond == 10 ? 'E' : static_cast<char>(cond);
  EKRpriS(2019, MZ("Na początku i końcu tekstu: #Q"));
  const char* ask = cond == 'T' ? MZ("Początek równy (#E):")
                    : cond == 'R' ? MZ("Początek różny od (#E):")
                    : cond == 'D' ? MZ("Długość podpola mniejsza lub równa (#E):")
                                  : nullptr;
  if (ask) {
    CLREKRi(13);
    const int w = EKRpri1(1305, ask);
    for (;;) {
      g_mod.conditionText = readLineS(1305 + w, 20);
      if (cond != 'D') break;
      // A length from 0 to 255 (an empty answer 0); any other answer is
      // refused and asked again, never taken in part or modulo 256.
      int32_t length = 0;
      if (LICZodp(g_mod.conditionText.c_str(), 0, 255, &length) >= 0) {
        g_mod.conditionLength = length;
        break;
      }
      EKRpri1(1305 + w, "                    ");
    }
  }
  std::string prompt = "Podaj zamieniany tekst (";
  if (cond != 'X' && !g_mod.templ) prompt += MZ("\"*\" - całe podpole, ");
  prompt += "#B)";
  EKRpri1(1400, prompt.c_str());
  g_mod.find = readLineS(1505, kMaxChars);
  if (g_mod.find.empty()) return -1;
  if (cond == 'X') g_mod.conditionText = g_mod.find;
  EKRpri1(1600, MZ("Podaj na co zamienić (\"-\" - usunąć, #B)"));
  g_mod.put = readLineS(1705, kMaxChars);
  if (g_mod.put.empty()) return -1;
  // A template's variable part: its first "*" inside the text (a "*" at
  // either end makes it plain text).
  g_mod.findStar = -1;
  const size_t star = g_mod.find.size() > 2 ? g_mod.find.find('*', 1) : std::string::npos;
  if (g_mod.templ && star != std::string::npos && star + 1 < g_mod.find.size()) g_mod.findStar = static_cast<int>(star);
  g_mod.templ = g_mod.findStar >= 0;
  const size_t putStar = g_mod.put.find('*');
  g_mod.putStar = g_mod.templ && putStar != std::string::npos ? static_cast<int>(putStar) : -1;
  if (g_mod.put == "-") {
    g_mod.put.clear();
    MODwsk4 = 1;
  } else {
    MODwsk4 = hasKeyMarks(g_mod.find) || hasKeyMarks(g_mod.put) || g_mod.find[0] == '*' ||
              keyCoding(g_mod.find) != keyCoding(g_mod.put);
  }
  CLREKRi(20);
  return 0;
}

}  // namespace

int LISmod0() {
  MODwsk4 = 1;
  if (LISmod1() != 0) return -1;
  EKRpri1(900, MZ("Czy zamieniać pojedyncze znaki (Z), czy tekst (inny znak)"));
  GOTOXY2(959);
  const int k = getzn("*", "*", 0);
  return (k == 'Z' || k == 'z') ? LISmod2a() : LISmod2b();
}

namespace {

// ---- the per-document step

// The confirmation of one change at text position `at` of entry i: T, N, Q
// or X.
int LISmod5x(int i, int at) {
  BUFDPR(0);
  DISPdok(1);
  CLREKRj(15, 21);
  Ramka(15, 0, 20, 79);
  EKRpri1(1621, MZ("Czy modyfikować poniższy tekst [T/N/Q/X]?"));
  printLit(1903, MZ("T - tak,    N - nie,    Q - kończ mod. dokumentu,    X - kończ mod. grupową"), "TNQX");
  EKRpri1(1710, "...");
  const int start = textStart(i);
  const int end = start + textLength(i);
  const int from = std::max(start, at - 30);
  const int to = std::min(end, at + 30);
  for (int p = from; p < to; ++p) {
    const int c = BUFOR1[p] < 32 ? ' ' : BUFOR1[p];
    EKRdisCi(17 * 80 + 13 + (p - from), c, p == at ? EinsiZ : EnoriZ);
  }
  GOTOXY2(1640);
  return readChoice("TNQX", false);
}

// Replaces the bytes start .. end of the text of entry i by `put`: the
// confirmation first when the condition asks for it, the keys set aside
// around the change when it can alter them.  A text left empty or blank
// takes its entry out (and its field's, when it was the only subfield).
Outcome LISmod5(int i, int start, int end, const std::string& put, bool confirm) {
  if (confirm) {
    const int k = LISmod5x(i, textStart(i) + start);
    if (k == 'N') return Outcome::Skipped;
    if (k == 'Q') return Outcome::StopDocument;
    if (k == 'X') {
      CZYeof = 2;
      return Outcome::StopDocument;
    }
  }
  KeysAside keys(OPIdok1.e[i].element, MODwsk4 == 1);
  const int at = textStart(i) + start;
  const int grow = static_cast<int>(put.size()) - (end - start);
  if (grow > 0 && LISmod5a(at + (end - start), grow) != 0) return Outcome::Refused;
  if (grow < 0) LISmod5b(at + static_cast<int>(put.size()), -grow);
  std::memcpy(BUFOR1 + at, put.data(), put.size());
  g_changed = true;
  const std::string now = textOf(i);
  if (now.find_first_not_of(' ') == std::string::npos) {
    removeSubfield(i);
    return Outcome::Emptied;
  }
  return Outcome::Changed;
}

bool startsWith(const std::string& t, const std::string& p) { return t.compare(0, p.size(), p) == 0; }

// Whether the text to find stands at position p of t: its end in *end and,
// for a template, the variable part in *var.  In mode X the match must end
// at the end of the text.
bool matchAt(const std::string& t, size_t p, size_t* end, std::string* var) {
  const std::string& f = g_mod.find;
  const bool atEnd = g_mod.mode == 'X';
  if (!g_mod.templ) {
    if (t.compare(p, f.size(), f) != 0) return false;
    *end = p + f.size();
    return !atEnd || *end == t.size();
  }
  const std::string head = f.substr(0, static_cast<size_t>(g_mod.findStar));
  const std::string tail = f.substr(static_cast<size_t>(g_mod.findStar) + 1);
  if (t.compare(p, head.size(), head) != 0) return false;
  // The shortest variable part after which the rest matches.
  for (size_t q = p + head.size(); q + tail.size() <= t.size(); ++q) {
    if (t.compare(q, tail.size(), tail) != 0) continue;
    if (atEnd && q + tail.size() != t.size()) continue;
    *end = q + tail.size();
    *var = t.substr(p + head.size(), q - p - head.size());
    return true;
  }
  return false;
}

// Text mode on the subfield occurrence at entry i.
Outcome LISmod4(int i) {
  const std::string text = textOf(i);
  const size_t L = text.size();
  switch (g_mod.condition) {
    case 'D': if (static_cast<int>(L) > g_mod.conditionLength) return Outcome::Unchanged; break;
    case 'T': if (!startsWith(text, g_mod.conditionText)) return Outcome::Unchanged; break;
    case 'R': if (startsWith(text, g_mod.conditionText)) return Outcome::Unchanged; break;
    case 'X': if (text != g_mod.conditionText) return Outcome::Unchanged; break;
    default: break;
  }
  const bool confirm = g_mod.condition == 'P';
  if (g_mod.find == "*") {
    const Outcome r = LISmod5(i, 0, static_cast<int>(L), g_mod.put, confirm);
    return r == Outcome::Skipped ? Outcome::Unchanged : r;
  }
  bool changed = false;
  const size_t least = g_mod.templ ? g_mod.find.size() - 1 : g_mod.find.size();
  for (size_t p = 0;;) {
    const std::string t = textOf(i);
    if (p + least > t.size() || (g_mod.mode == 'A' && p > 0)) break;
    size_t end = 0;
    std::string var;
    if (!matchAt(t, p, &end, &var)) {
      ++p;
      continue;
    }
    std::string put = g_mod.put;
    if (g_mod.putStar >= 0) put.replace(static_cast<size_t>(g_mod.putStar), 1, var);
    const size_t from = g_mod.mode == 'P' ? 0 : p;
    const size_t to = g_mod.mode == 'K' ? t.size() : end;
    const Outcome r = LISmod5(i, static_cast<int>(from), static_cast<int>(to), put, confirm);
    if (r == Outcome::Skipped) {
      ++p;
      continue;
    }
    if (r != Outcome::Changed) return r;
    changed = true;
    if (g_mod.mode != 'T') break;
    p = from + put.size();
  }
  return changed ? Outcome::Changed : Outcome::Unchanged;
}

// List mode on the subfield occurrence at entry i: at each position the
// first pair whose text stands there, the search going on behind its
// replacement.
Outcome LISmod3b(int i) {
  bool changed = false;
  for (size_t p = 0;;) {
    const std::string t = textOf(i);
    if (p >= t.size()) break;
    const int k = LISmod3c(t, p, g_mod.pairs);
    if (k < 0) {
      ++p;
      continue;
    }
    const std::pair<std::string, std::string>* hit = &g_mod.pairs[static_cast<size_t>(k)];
    const Outcome r = LISmod5(i, static_cast<int>(p), static_cast<int>(p + hit->first.size()), hit->second, false);
    if (r != Outcome::Changed) return r;
    changed = true;
    p += hit->second.size();
  }
  return changed ? Outcome::Changed : Outcome::Unchanged;
}

// Character, case and removal mode on the subfield occurrence at entry i.
Outcome LISmod6(int i) {
  const int start = textStart(i);
  const int n = textLength(i);
  unsigned char* t = BUFOR1 + start;
  if (g_mod.kind == ModKind::Case) {
    LISmod6a(t, n, g_mod.caseChoice, g_mod.caseDirection);
    return Outcome::Changed;
  }
  KeysAside keys(OPIdok1.e[i].element, MODwsk4 == 1);
  bool changed = false;
  if (g_mod.kind == ModKind::Chars) {
    for (int p = 0; p < n; ++p) {
      const size_t k = g_mod.find.find(static_cast<char>(t[p]));
      if (k == std::string::npos) continue;
      t[p] = static_cast<unsigned char>(g_mod.put[k]);
      changed = true;
    }
    return changed ? Outcome::Changed : Outcome::Unchanged;
  }
  return LISmod6b(t, n, g_mod.removed) < 0 ? Outcome::Unchanged : Outcome::Changed;
}

Outcome modifySubfield(int i) {
  switch (g_mod.kind) {
    case ModKind::Text: return LISmod4(i);
    case ModKind::List: return LISmod3b(i);
    default: {
      const Outcome r = LISmod6(i);
      if (r == Outcome::Changed) g_changed = true;
      return r;
    }
  }
}

}  // namespace

namespace {

// The walk of the per-document step over the subfield occurrences the
// element choice covers (with condition W in text mode, those of the
// mask's conditional field that fail its condition passed over): 0
// changed, -1 left as stored.
int modifyDocument() {
  g_changed = false;
  bool skipOccurrence = false;
  int field = -1;
  for (int i = 0; i < OPIdok1.h.count;) {
    if (!CZYpoleN(i, 1)) {
      field = OPIdok1.e[i].element;
      skipOccurrence = g_mod.kind == ModKind::Text && g_mod.condition == 'W' && field == WARpp && WARspelP(i) != 0;
      ++i;
      continue;
    }
    if (skipOccurrence || !chosen(OPIdok1.e[i].element, field)) {
      ++i;
      continue;
    }
    const int count = OPIdok1.h.count;
    const Outcome r = modifySubfield(i);
    if (r == Outcome::Refused) {
      keepStored(g_changed);
      return -1;
    }
    if (r == Outcome::StopDocument) break;
    // An emptied subfield took its entry (and maybe its field's) out: the
    // walk goes on at what moved into its place.
    const int gone = count - OPIdok1.h.count;
    i = gone == 0 ? i + 1 : i + 1 - gone;
  }
  if (!g_changed) return -1;
  if (OPIdok1.h.count == 0) {
    BLAN(160);
    if (SKR() == 0) return -1;
  }
  return 0;
}

}  // namespace

int LISmod3() {
  if (g_mod.kind == ModKind::List) return LISmod3a();
  return modifyDocument();
}

int LISmod3a() {
  // List mode has no condition and no confirmation: the pairs alone.
  const ModKind kind = g_mod.kind;
  g_mod.kind = ModKind::List;
  const int r = modifyDocument();
  g_mod.kind = kind;
  return r;
}

int LISmod3c(const std::string& text, size_t pos, const std::vector<std::pair<std::string, std::string>>& pairs) {
  for (size_t k = 0; k < pairs.size(); ++k)
    if (text.compare(pos, pairs[k].first.size(), pairs[k].first) == 0) return static_cast<int>(k);
  return -1;
}

int LISmod6a(unsigned char* t, int n, int choice, int direction) {
  const int first = choice == 2 ? 1 : 0;
  const int last = choice == 1 ? std::min(n, 1) : std::min(n, 16001);
  for (int p = first; p < last; ++p) {
    int c = TOUP(t[p]);
    if (direction == 1) c = TOUP1(c);
    t[p] = static_cast<unsigned char>(c);
  }
  return 0;
}

int LISmod6b(unsigned char* t, int n, const bool removed[256]) {
  // What is left closes up; trailing blanks go, the first character always
  // staying; the freed bytes are dead.
  int w = 0;
  for (int p = 0; p < n; ++p) {
    if (removed[t[p]]) continue;
    t[w++] = t[p];
  }
  if (w == n) return -1;
  while (w > 1 && t[w - 1] == ' ') --w;
  t[w] = kTextEnd;
  return w;
}

// ===================================================================
// Adding subfields and fields (code 8)
// ===================================================================

namespace {

// The answers, by item of LISmov1x.
enum MovItem { kWhere, kMissing, kWhen, kPlace, kSource, kHowMany, kMovItems };

struct MovParams {
  int answer[kMovItems] = {'W', 'N', 'Z', 'S', 'S', '1'};
  bool blank = false;         // a blank between the old and the added text
  std::string content;        // constant text or zeros
  int zeros = 0;
};
MovParams g_mov;

// Groups of TABmov.
enum { kGWhere, kGMissing, kGWhen, kGUnused, kGPlace, kGAppend, kGSource, kGHowMany };

int movAnswer(int item) { return g_mov.answer[item]; }

// The list file's text for the current document, read once per document;
// whether the line of the document in hand is still partly unread.
int32_t g_listDocument = -1;
bool g_listHasText = false;
std::string g_listText;
bool g_listLineOpen = false;

// The external file of source Z for the current document, -1 none.
int g_external = -1;

// Closes the external file whatever way the document's step ends.
struct ExternalClosed {
  ~ExternalClosed() {
    if (g_external >= 0) plat::close_settled(g_external);
    g_external = -1;
  }
};

// Asks one group with the rows up to `last` (some options left out).
int askGroup(int item, int group, int row, int last = -1) {
  const int first = kTABmovGroup[group];
  return LISmov1x(item, first, last >= 0 ? last : kTABmovGroup[group + 1] - 1, row);
}

// The key letter of a TABmov option row.
int optionKey(const char* r) { return static_cast<unsigned char>(r[2 + static_cast<unsigned char>(r[0])]); }

// The date forms: the digit typed stands at place digit + 1 of this.
constexpr char kDateForms[] = "?9167248035";

// The questions that depend on the source: 0, or -1 when left.
int LISmov1() {
  const int source = movAnswer(kSource);
  switch (source) {
    case 'D': case 'W': case 'M': {
      EKRpri1(1500, MZ("Podaj postać wpisywanej daty:"));
      printLit(1600, "0. dd.mm.rrrr   1. rrmmdd       2. rrrrmmdd     3. mmddrr       4. rrrr.mm.dd", "01234");
      printLit(1700, "5. rrrr-mm-dd   6. rrrr         7. rr.mm.dd     8. rrrr/mm/dd   9. rrrr.mm", "56789");
      GOTOXY2(1531);
      const int d = readChoice("0123456789", true);
      if (d == 10) return -1;
      ZMrob[1] = kDateForms[d - '0' + 1] - '0';
      return 0;
    }
    case 'I': case 'L':
      EKRpri1(1500, "Od jakiego #N");
      if (LISnrwk(2, 16) != 0) return -1;
      EKRpri1(1700, "Do jakiego #N");
      return LISnrwk(3, 18);
    case 'P':
      EKRpri1(1100, MZ("Z jakiego #N pobierać tekst"));
      if (LISnrwk(1, 12) != 0) return -1;
      if (ZMrob[1] == ZMrob[0]) {
        BLAN(375);
        return -1;
      }
      g_mov.answer[kHowMany] = '1';
      if (DAJPPS(ZMrob[1]) == DAJPPS(ZMrob[0]) && movAnswer(kMissing) == 'N' && movAnswer(kWhen) == 'N')
        return askGroup(kHowMany, kGHowMany, 14);
      return 0;
    case 'S': {
      EKRpri1(1500, MZ("Podaj dopisywany tekst (do 80 znaków)"));
      std::string t = readLine(1600, 580);
      if (t.empty()) return -1;
      if (g_mov.blank) t = movAnswer(kPlace) == 'P' ? t + " " : " " + t;
      g_mov.blank = false;
      g_mov.content = t;
      return 0;
    }
    case 'U': {
      g_mov.answer[kWhere] = 'W';
      g_mov.answer[kMissing] = 'N';
      g_mov.answer[kWhen] = 'W';
      g_mov.answer[kPlace] = 'P';
      g_mov.blank = false;
      EKRpri1(1500, MZ("Do ilu znaków uzupełniać zerami (co najwyżej 20):"));
      // A number past 20, or none, is refused (0935), never cut to 20.
      int32_t n = 0;
      if (LICZodp(readLine(1551, 3).c_str(), 1, 20, &n) != 1) return -1;
      g_mov.zeros = n;
      g_mov.content.assign(static_cast<size_t>(g_mov.zeros), '0');
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

int LISmov1x(int item, int first, int last, int row) {
  const char* title = TABmov[first];
  EKRpri1((row + 1) * 100, title);
  std::string keys;
  for (int r = first + 1; r <= last; ++r) {
    const char* opt = TABmov[r];
    const int k = static_cast<unsigned char>(opt[0]);
    const int at = (row + 2 + (r - first - 1)) * 100 + 4;
    EKRpri1(at, opt + 2);
    if (at / 100 < 25) EKRdisCi((at / 100) * 80 + 4 + k, optionKey(opt), EinsiZ);
    keys += static_cast<char>(optionKey(opt));
  }
  int key;
  for (;;) {
    GOTOXY2((row + 1) * 100 + 37);
    key = getzn("*", "*", 0);
    if (key == kKeyEnter) return -1;
    if (key == '?') {
      HLPszu("ls1", 0);
      continue;
    }
    key = asciiUpper(key);
    if (key > 0 && keys.find(static_cast<char>(key)) != std::string::npos) break;
  }
  CLREKRj(row, 25);
  EKRpri1(row * 100, title);
  for (int r = first + 1; r <= last; ++r)
    if (optionKey(TABmov[r]) == key) EKRpri1(row * 100 + 37, TABmov[r] + 2);
  if (item >= 0 && item < kMovItems) g_mov.answer[item] = key;
  return 0;
}

int LISmov0() {
  CLREKR();
  EKRpri1(0, "#L#B, #H;");
  EKRpri1(100, MZ("Uwaga: w pyt. z \"podpowiedzią\" odpowiedzieć jedną literą (bez znaku \"Enter\")"));
  g_mov.blank = false;
  g_listDocument = -1;
  g_listLineOpen = false;
  if (LISnrwk(0, 3) != 0) return -1;
  if (askGroup(kWhere, kGWhere, 5) != 0) return -1;
  if (movAnswer(kWhere) == 'N') {
    // A new occurrence in every document, after those there are.
    g_mov.answer[kMissing] = 'S';
    g_mov.answer[kWhen] = 'N';
    g_mov.answer[kPlace] = 'P';
  } else {
    if (askGroup(kMissing, kGMissing, 6) != 0) return -1;
    if (movAnswer(kWhere) == 'B') g_mov.answer[kWhen] = 'N';
    else if (askGroup(kWhen, kGWhen, 7) != 0) return -1;
    const bool append = movAnswer(kWhen) == 'W';
    if (askGroup(kPlace, append ? kGAppend : kGPlace, 8) != 0) return -1;
    if (append) {
      const int p = movAnswer(kPlace);
      g_mov.blank = p == 'P' || p == 'K';
      if (p == 'A') g_mov.answer[kPlace] = 'P';
      if (p == 'B') g_mov.answer[kPlace] = 'K';
    }
  }
  if (movAnswer(kWhen) != 'W' && movAnswer(kPlace) == 'Z') {
    g_mov.answer[kSource] = 'P';
  } else {
    // The list file as a source only when the run reads one.
    const int last = FDlis >= 0 ? -1 : kTABmovGroup[kGSource + 1] - 2;
    if (askGroup(kSource, kGSource, 9, last) != 0) return -1;
  }
  return LISmov1();
}

int LISmovX() { return RDpro == 8 && movAnswer(kSource) == 'X' ? 1 : 0; }

namespace {

// The rest of the current line of the list file (source X): CR ignored,
// Tab a blank, no leading or doubled blanks, at most 255 characters; one
// trailing blank dropped, and a line then ending in "-" goes on with the
// next line.  Read once per document.
bool LISmov8e(std::string& out) {
  if (g_listDocument != nrdok) {
    g_listDocument = nrdok;
    g_listText.clear();
    for (;;) {
      int c;
      while ((c = LISnrCb()) >= 0 && c != '\n') {
        if (c == '\r') continue;
        if (c == '\t') c = ' ';
        if (c == ' ' && (g_listText.empty() || g_listText.back() == ' ')) continue;
        if (g_listText.size() < 255) g_listText += static_cast<char>(c);
      }
      if (!g_listText.empty() && g_listText.back() == ' ') g_listText.pop_back();
      if (c < 0 || g_listText.empty() || g_listText.back() != '-') break;
      g_listText.pop_back();
    }
    g_listLineOpen = false;
    g_listHasText = !g_listText.empty();
  }
  out = g_listText;
  return g_listHasText;
}

void listLineDone() {
  if (!g_listLineOpen) return;
  int c;
  do c = LISnrCb();
  while (c >= 0 && c != '\n');
  g_listLineOpen = false;
}

void listLineBegun() {
  g_listLineOpen = true;
  g_listDocument = -1;
}

// The next block of the external file (up to 255 bytes, CR and LF as
// blanks); false at its end.
bool externalBlock(std::string& out) {
  char buf[255];
  const int32_t n = g_external >= 0 ? plat::read_input(g_external, buf, sizeof buf) : 0;
  if (n <= 0) return false;
  out.assign(buf, static_cast<size_t>(n));
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return true;
}

// The answer typed for the document on show (source K), or the external
// file named there (source Z, opened, its first block the content).
bool LISmov8a(std::string& out) {
  const bool file = movAnswer(kSource) == 'Z';
  if (file && g_external >= 0) return externalBlock(out);
  BUFDPR(0);
  DISPdok(1);
  for (;;) {
    CLREKRj(16, 21);
    Ramka(16, 0, 20, 79);
    EKRpri1(1721, file ? "#Kzbioru" : MZ("Podaj dopisywany tekst (do 78 znaków)"));
    EKRpri1(1913, MZ("F10 - kończ mod. grupową po opracowaniu tego dokumentu"));
    char buf[104] = {};
    GOTOXY2(1801);
    const int n = scanjw(buf, 578);
    if (n <= 0) {
      if (buf[1] == 2) CZYeof = 2;
      return false;
    }
    out.assign(buf, static_cast<size_t>(n));
    if (!file) return true;
    g_external = plat::open_plain(out);
    if (g_external >= 0) return externalBlock(out);
    BLAwejN(285, out);
  }
}

// The number a text begins with (0 none); *refused when its digits pass
// what a number holds (0 then, never the bound).
int32_t leadingNumber(const std::string& t, bool* refused) {
  int32_t v = 0;
  *refused = plat::number_digits(t, INT32_MAX, &v) == plat::kNumberRefused;
  return v;
}

// The first occurrence of element e in entries from .. to (-1 none).
int findIn(int e, int from, int to) {
  for (int i = from; i < to; ++i)
    if (OPIdok1.e[i].element == e) return i;
  return -1;
}

}  // namespace

int LISmov8b(int field, int previous, std::string& out) {
  int s;
  if (previous < 0) {
    s = field >= 0 ? findIn(ZMrob[1], field + 1, occurrenceEnd(field)) : -1;
    if (s < 0) s = findIn(ZMrob[1], 0, OPIdok1.h.count);
  } else {
    s = field >= 0 ? findIn(ZMrob[1], previous + 1, occurrenceEnd(field)) : -1;
  }
  if (s >= 0) out = textOf(s).substr(0, 16384);
  return s;
}

namespace {

// The content for the occurrence of F at field entry `field` (source P
// with how many = 1: its first source subfield, else the document's).
bool LISmov8(int field, std::string& out) {
  switch (movAnswer(kSource)) {
    case 'D': case 'W': case 'M': {
      char today[8];
      const char* date = OPIdok1.h.entryDate;
      if (movAnswer(kSource) == 'D') {
        BDAT(today, 1);
        date = today;
      } else if (movAnswer(kSource) == 'M') {
        date = OPIdok1.h.modDate;
      }
      char buf[16];
      const int n = BDATk(date, buf, ZMrob[1]);
      out.assign(buf, static_cast<size_t>(n));
      return n > 0;
    }
    case 'I': case 'L': {
      int64_t sum = 0;
      int count = 0;
      for (int i = 0; i < OPIdok1.h.count; ++i) {
        const int e = OPIdok1.e[i].element;
        if (!CZYpoleN(i, 1) || e < ZMrob[2] || e > ZMrob[3]) continue;
        ++count;
        bool refused = false;
        sum += leadingNumber(textOf(i), &refused);
        // A value whose number passes what a number holds gives no sum:
        // said, and nothing is added to the document.
        if (refused && movAnswer(kSource) == 'I') {
          BLAN(935);  // "Niepoprawny numer"
          return false;
        }
      }
      if (count == 0) return false;
      out = std::to_string(movAnswer(kSource) == 'I' ? sum : count);
      return true;
    }
    case 'K': case 'Z':
      return LISmov8a(out);
    case 'N':
      out = std::to_string(nrdok);
      return true;
    case 'P':
      return LISmov8b(field, -1, out) >= 0;
    case 'X':
      return LISmov8e(out);
    default:
      out = g_mov.content;
      return true;
  }
}

// How the content goes into a text.
enum class Put { New, Start, End };

// Writes the content into the text of entry i (a new subfield, or at the
// start or the end of an existing one).  false when nothing was added.
bool LISmov9(int i, std::string content, Put how) {
  const int source = movAnswer(kSource);
  if (how != Put::New && g_mov.blank && source != 'U') content = how == Put::End ? " " + content : content + " ";
  if (source == 'U') {
    const int have = textLength(i);
    if (have >= g_mov.zeros) return false;
    content.assign(static_cast<size_t>(g_mov.zeros - have), '0');
  }
  for (;;) {
    const int at = how == Put::Start ? textStart(i) : textStart(i) + textLength(i);
    if (LISmod5a(at, static_cast<int>(content.size())) != 0) return false;
    std::memcpy(BUFOR1 + at, content.data(), content.size());
    if (source != 'Z') return true;
    // The rest of the external file, block after block, while it fits.
    if (!externalBlock(content)) return true;
    how = Put::End;
    if (BUFmy1 + static_cast<int>(content.size()) >= DLBUF) return true;
  }
}

bool occurrenceHas(int field, int e) { return findIn(e, field + 1, occurrenceEnd(field)) >= 0; }

// A new target subfield in the occurrence at field entry `field`.
bool LISmov6a(int field) {
  const int target = ZMrob[0];
  if (movAnswer(kWhen) == 'N' && occurrenceHas(field, target)) return false;
  const int end = occurrenceEnd(field);
  int at = end;
  switch (movAnswer(kPlace)) {
    case 'P': at = field + 1; break;
    case 'S':
      for (int i = field + 1; i < end; ++i)
        if (OPIdok1.e[i].element > target) {
          at = i;
          break;
        }
      break;
    case 'Z': {
      const int s = findIn(ZMrob[1], field + 1, end);
      if (s >= 0) at = s + 1;
      break;
    }
    default: break;
  }
  if (movAnswer(kSource) != 'P' || movAnswer(kHowMany) != 'W') {
    std::string content;
    if (!addEntry(target, at)) return false;
    if (!LISmov8(field, content) || !LISmov9(at, content, Put::New)) {
      dropNewSubfield(at);
      return false;
    }
    return true;
  }
  // One addition for every source occurrence of the field occurrence.
  bool added = false;
  int after = at;
  std::string content;
  for (int s = LISmov8b(field, field, content); s >= 0; s = LISmov8b(field, s, content)) {
    if (!addEntry(target, after)) break;
    if (after <= s) ++s;  // the source moved one entry on
    if (!LISmov9(after, content, Put::New)) {
      dropNewSubfield(after);
      break;
    }
    added = true;
    ++after;
  }
  return added;
}

// Text added to the target subfields of the occurrence at field entry
// `field` (the first only for where = P).
bool LISmov6b(int field) {
  bool added = false;
  for (int i = field + 1; i < occurrenceEnd(field); ++i) {
    if (OPIdok1.e[i].element != ZMrob[0]) continue;
    std::string content;
    if (!LISmov8(field, content)) continue;
    if (LISmov9(i, content, movAnswer(kPlace) == 'P' ? Put::Start : Put::End)) added = true;
    if (movAnswer(kWhere) == 'P') break;
  }
  return added;
}

// Where a new occurrence of F goes: for where = N behind the run of its
// occurrences that begins at its first one; else by the answer.
int newFieldPlace(int F) {
  const int n = OPIdok1.h.count;
  const int target = ZMrob[0];
  if (movAnswer(kWhere) == 'N') {
    int i = findIn(F, 0, n);
    if (i < 0) return LISgdzie('S', target, 0);
    while (i < n && OPIdok1.e[i].element == F) i = occurrenceEnd(i);
    return i;
  }
  switch (movAnswer(kMissing)) {
    case 'K': return n;
    case 'P': return 0;
    default: return LISgdzie('S', target, 0);
  }
}

}  // namespace

int LISmov3() {
  ExternalClosed closed;
  cutToLastText();
  const int target = ZMrob[0];
  const int F = DAJPPS(target);
  int handled = 0;
  if (movAnswer(kWhere) != 'N') {
    int count = 0;
    for (int i = 0; i < OPIdok1.h.count; i = occurrenceEnd(i)) {
      if (OPIdok1.e[i].element != F || CZYpoleN(i, 1)) continue;
      ++count;
      if (NrWyst && count != NrWyst) continue;
      if (movAnswer(kWhere) == 'B' && occurrenceHas(i, target)) continue;
      {
        KeysAside keys(target, true);
        if (movAnswer(kWhen) == 'W') LISmov6b(i);
        else LISmov6a(i);
      }
      ++handled;
      if (movAnswer(kWhere) != 'W') break;
    }
  }
  if (handled) return 0;
  if (movAnswer(kMissing) == 'N') return -1;
  KeysAside keys(target, true);
  const int at = newFieldPlace(F);
  if (!addEntry(F, at)) return -1;
  if (!addEntry(target, at + 1)) {
    USDOKQ1(at);
    return -1;
  }
  std::string content;
  if (!LISmov8(at, content) || !LISmov9(at + 1, content, Put::New)) {
    dropNewSubfield(at + 1);
    USDOKQ1(at);
    return -1;
  }
  return 0;
}

// ===================================================================
// Numbering (codes 9, 23, 29)
// ===================================================================

namespace {

// The number text written into the next numbered occurrence.
std::string g_number;

// Writes the number into the new subfield at entry i and counts it up.
bool LISnum6(int i) {
  if (LISmod5a(textStart(i), static_cast<int>(g_number.size())) != 0) return false;
  std::memcpy(BUFOR1 + textStart(i), g_number.data(), g_number.size());
  LISnumUp(g_number);
  return true;
}

// A new subfield with the number at entry `at`; false when there is no
// room for it (nothing is left of it then).
bool numberAt(int sub, int at) {
  if (!addEntry(sub, at)) return false;
  if (LISnum6(at)) return true;
  dropNewSubfield(at);
  return false;
}

}  // namespace

void LISnumUp(std::string& t) {
  int i = static_cast<int>(t.size()) - 1;
  while (i >= 0 && t[static_cast<size_t>(i)] == '9') t[static_cast<size_t>(i--)] = '0';
  if (i >= 0 && std::isdigit(static_cast<unsigned char>(t[static_cast<size_t>(i)]))) {
    ++t[static_cast<size_t>(i)];
    return;
  }
  t[static_cast<size_t>(i + 1)] = '1';
  t += '0';
}

int LISnum0() {
  CLREKR();
  EKRpri1(300, "#K#N (#H, #B)");
  if (LISnrwk(0, 5) != 0) return -1;
  const int sub = ZMrob[0];
  // Taking the subfield out does not keep index keys: not for indexed ones.
  if ((RDpro == 23 || RDpro == 29) && (indexOf(sub) || fieldIndexFed(sub))) {
    BLAN(535);
    return -1;
  }
  if (RDpro == 29) return 0;
  EKRpri1(1400, MZ("Od czego rozpocząć numerowanie (tekst musi się kończyć cyfrą,"));
  EKRpri1(1505, "#B)");
  const std::string start = readLine(1535, 80);
  if (start.empty()) return -1;
  if (!std::isdigit(static_cast<unsigned char>(start.back()))) {
    BLAN(625);
    return -1;
  }
  g_number = start;
  return 0;
}

int LISnum1() {
  cutToLastText();
  const int sub = ZMrob[0];
  const int F = DAJPPS(sub);
  // The subfields there were go; their texts are left as dead bytes.
  if (RDpro == 23 || RDpro == 29)
    for (int i = OPIdok1.h.count - 1; i >= 0; --i)
      if (OPIdok1.e[i].element == sub) USDOKQ1(i);
  if (RDpro == 29) g_number = "1";
  if (findIn(F, 0, OPIdok1.h.count) >= 0) {
    bool numbered = false;
    for (int i = 0; i < OPIdok1.h.count; i = occurrenceEnd(i)) {
      if (OPIdok1.e[i].element != F || CZYpoleN(i, 1)) continue;
      if (occurrenceHas(i, sub)) continue;
      KeysAside keys(sub, true);
      // Behind the subfields that come before it in the structure.
      int at = i + 1;
      while (at < occurrenceEnd(i) && OPIdok1.e[at].element <= sub) ++at;
      if (numberAt(sub, at)) numbered = true;
    }
    return numbered ? 0 : -1;
  }
  if (RDpro == 29) return -1;
  KeysAside keys(sub, true);
  const int at = LISgdzie('S', sub, 0);
  if (!addEntry(F, at)) return -1;
  if (numberAt(sub, at + 1)) return 0;
  USDOKQ1(at);
  return -1;
}
