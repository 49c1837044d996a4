// Import driver: the options dialog, storing documents by number or by an
// identifier, replacing and merging, the hierarchy of a MARC import, the
// journal restarts, the counts and the log.
//
// The input arrives in the edit buffer; it is packed into the record
// buffer and held as a list of elements while the stored document it
// replaces or merges with is read.  A replaced document's old keys are
// removed only after its new form was written, so a failed write leaves
// document and keys as they were.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "batch/GRUMOD1.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/OPISTR.h"
#include "exchange/KODWAR.h"
#include "platform/dosfile.h"
#include "retrieval/OPRBUF.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/ascii.h"

int RDimp1 = -1;
int32_t NRmin = 2147000000;
int32_t ojc[2];
int32_t syn[2];

namespace {

constexpr int kJournalRestart = kBulkJournal;  // journaled blocks before a restart
constexpr int kSpare = 80;            // bytes a merged record keeps free

// The texts of the import kinds as the log names them.
const char* const kKindNames[6] = {
    MZ("pełny (z indeksami)"),          MZ("skrócony (bez indeksów)"), MZ("wymiana lub dopisanie dokumentu"),
    MZ("dopisanie pól lub dokumentu"), MZ("wymiana dokumentu"),       MZ("dopisanie pól"),
};

enum Kind { kP = 0, kS, kW, kD, kF, kT };

// A document as a list of elements with their texts (without end marks; a
// field's own text is empty, as it shares its first subfield's).
struct Record {
  DocumentHeader h{};
  std::vector<std::pair<int32_t, std::string>> e;
};

Record g_in;      // the input document
Record g_old;     // the stored document it replaces or merges with
int32_t g_target;  // the stored document found by key or number, 0 none
bool g_nothing;    // a merge of kind D or T appended nothing
int g_asked;       // the replace-or-append question was answered

Record takeRecord() {
  Record r;
  r.h = OPIdok1.h;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    if (!CZYpole(OPIdok1.e[i].element)) {
      r.e.emplace_back(OPIdok1.e[i].element, std::string());  // shares its first subfield's text
      continue;
    }
    const unsigned char* t = BUFOR1 + OPIdok1.e[i].position;
    int n = 0;
    while (t[n] != kTextEnd) ++n;
    r.e.emplace_back(OPIdok1.e[i].element, std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)));
  }
  return r;
}

// The bytes the record takes in the record buffer.
size_t recordSize(const Record& r) {
  size_t n = kDocHeaderSize;
  for (const auto& el : r.e) n += el.second.size() + 1 + kDocEntrySize;
  return n;
}

bool fits(const Record& r) {
  return r.e.size() <= static_cast<size_t>(kDocMaxEntries) && recordSize(r) + kSpare <= static_cast<size_t>(DLBUF);
}

// The record into the record buffer (texts and directory, BUFmy1 the text
// bytes), as a read leaves a document.
void putRecord(const Record& r) {
  int off = 0;
  OPIdok1.h = r.h;
  OPIdok1.h.count = static_cast<int16_t>(r.e.size());
  for (size_t i = 0; i < r.e.size(); ++i) {
    OPIdok1.e[i].element = r.e[i].first;
    OPIdok1.e[i].position = static_cast<uint16_t>(off);
    // A field's entry points at the text of its first subfield.
    if (!CZYpole(r.e[i].first) && i + 1 < r.e.size() && CZYpole(r.e[i + 1].first)) continue;
    std::memcpy(BUFOR1 + off, r.e[i].second.data(), r.e[i].second.size());
    off += static_cast<int>(r.e[i].second.size());
    BUFOR1[off++] = kTextEnd;
  }
  BUFmy1 = off;
}

void today(char* date6) {
  char d[16];
  BDAT(d, 1);
  std::memcpy(date6, d, 6);
}

// An error of the current document, reported as the import's reporting
// asks and counted.
void report(int message) {
  BLAN1(message);
  if (BLwe != 2) ++BLwe1;
  BlaWej(BLAtek);
}

bool inRanges(int32_t element) {
  for (int k = 0; k + 1 < kZMrobSize && ZMrob[k] != -1; k += 2)
    if (element >= ZMrob[k] && element < ZMrob[k + 1]) return true;
  return false;
}

// The field occurrences of a record (each: its entries) whose field lies in
// the ranges, the identifier left out, occurrences left empty dropped.
std::vector<std::pair<int32_t, std::string>> rangedOccurrences(const Record& r) {
  std::vector<std::pair<int32_t, std::string>> out;
  for (size_t i = 0; i < r.e.size();) {
    size_t j = i + 1;
    while (j < r.e.size() && CZYpole(r.e[j].first)) ++j;
    if (!CZYpole(r.e[i].first) && inRanges(r.e[i].first)) {
      std::vector<std::pair<int32_t, std::string>> occ{r.e[i]};
      for (size_t k = i + 1; k < j; ++k)
        if (r.e[k].first != RDimp1) occ.push_back(r.e[k]);
      if (occ.size() > 1) out.insert(out.end(), occ.begin(), occ.end());
    }
    i = j;
  }
  return out;
}

// The number the input names in its header for kinds P and S: the origin
// number a reader of another database leaves in the link field.
int32_t headerNumber(const Record& r) { return r.h.superior < 0 ? -r.h.superior : r.h.superior; }

// The first key the identifier's index holds for a text: the coded key in
// KLUCZ, as key upkeep codes it.
bool identifierKey(const std::string& text, uint8_t* key) {
  const int index = OPIstr.el[RDimp1].index;
  std::string t = text.substr(0, 72);
  t += static_cast<char>(kTextEnd);
  struct First {
    bool got = false;
    uint8_t key[kKeyRoom];
  } first;
  KLkeys(index, reinterpret_cast<const uint8_t*>(t.data()),
         [](int, void* ctx) {
           auto* f = static_cast<First*>(ctx);
           if (!f->got) std::memcpy(f->key, KLUCZ, kKeyRoom);
           f->got = true;
           return 0;
         },
         &first);
  if (first.got) std::memcpy(key, first.key, kKeyRoom);
  return first.got;
}

// The reference of the identifier key found exactly in its index, 0 none.
int32_t findByIdentifier() {
  for (const auto& el : g_in.e) {
    if (el.first != RDimp1 || el.second.find_first_not_of(' ') == std::string::npos) continue;
    uint8_t key[kKeyRoom];
    if (!identifierKey(el.second, key)) return 0;
    int32_t ref = 0;
    const IndexEntry& ix = OPIind.e[OPIstr.el[RDimp1].index];
    return DAJods(0, ix.symbol, key, &ref, 'E') == 0 ? ref : 0;
  }
  return 0;
}

// Adds the document's keys (record buffer); a refused key is an error and,
// with the duplicate signal on, asks whether the import goes on.
void addKeys() {
  EKRpri1(1875, "I");
  // A key the index could not take (-2) is a failed write, said where it
  // failed; only a refused one (-1) is the document's error.
  if (KLbaz(1, -1, -1) != -1) return;
  // The log takes the pair as one error; the screen shows both messages.
  if (BLwe != 2) {
    report(805);
    report(806);
  }
  blawej9();
  WPRkont();
}

// Removes the keys of the stored document as it was before the write, then
// reads the new form back.
void dropOldKeys(int32_t number) {
  putRecord(g_old);
  nrdok = number;
  KLbaz(0, -1, -1);
  CZYTbaz(0, number);
}

}  // namespace

// ------------------------------------------------------------------ storing

int WPRjedp1() {
  const bool keepLink = RDwe == 1 || (RDwe == 2 && WskNrd1);
  if (!keepLink) g_in.h.superior = 0;
  g_in.h.subordinates = 0;
  if (!WskNrd3) {
    today(g_in.h.entryDate);
    std::memset(g_in.h.modDate, ' ', sizeof g_in.h.modDate);
  }
  return 0;
}

int WPRjedp2(int byKey) {
  g_nothing = false;
  if (CZYTbaz(0, g_target) != 0) {
    report(804);
    return -1;
  }
  g_old = takeRecord();
  g_in.h.superior = 0;
  g_in.h.subordinates = 0;
  today(g_in.h.modDate);
  if (!byKey) {
    g_in.h.superior = g_old.h.superior;
    g_in.h.subordinates = g_old.h.subordinates;
    return 0;
  }
  std::memcpy(g_in.h.entryDate, g_old.h.entryDate, 6);
  if (RDimp == kD || RDimp == kT) {
    const auto extra = rangedOccurrences(g_in);
    if (extra.empty()) {
      g_nothing = true;
      return -1;
    }
    Record merged = g_old;
    merged.e.insert(merged.e.end(), extra.begin(), extra.end());
    std::memcpy(merged.h.entryDate, g_in.h.entryDate, 6);
    std::memcpy(merged.h.modDate, g_in.h.modDate, 6);
    if (!fits(merged)) {
      report(570);
      return -1;
    }
    g_in = merged;
    return 0;
  }
  // W, F: the stored document's ranged fields are kept.  When they do not
  // all fit, the document is refused rather than stored without them.
  const auto kept = rangedOccurrences(g_old);
  Record replaced = g_in;
  replaced.e.insert(replaced.e.end(), kept.begin(), kept.end());
  if (!fits(replaced)) {
    report(570);
    return -1;
  }
  g_in = replaced;
  return 0;
}

int WPRjedp0(int replace, int byKey, int withKeys, JOXzapis& guard) {
  if (!byKey) g_target = replace ? headerNumber(g_in) : 0;
  const bool replacing = replace && g_target > 0;
  if (replacing) {
    if (WPRjedp2(byKey) != 0) {
      if (!g_nothing) return -1;  // unreadable target, or no room
      if (RDimp == kD) return 0;
      g_in = g_old;  // T: the stored document with its new date
      today(g_in.h.modDate);
    }
  } else {
    WPRjedp1();
  }
  if (!fits(g_in)) {
    BLAN(665);
    return -1;
  }
  // The copies of the stored document that the loans file holds, lent or
  // reserved, keep their identifiers: a replacement without one of them is
  // refused as the deletion of a lent copy is, the stored document kept.
  // The run's guard holds the database's lock from before the stored
  // document was read (WPRall1).
  if (replacing) {
    putRecord(g_old);
    guard.look();
  }
  putRecord(g_in);
  if (const int refused = replacing ? guard.refusal() : 0) {
    report(refused);  // 715 "Książka wypożyczona", or 716
    return -1;
  }
  int rc;
  if (replacing) {
    nrdok = g_target;
    rc = PISZbaz(0, g_target);
  } else {
    rc = PISZbaz(0, RDimp == kP && !replace ? -1 : 0);
  }
  if (rc != 0) return rc;
  const int32_t number = nrdok;
  // The old keys go only now that the new form is on the disk.
  if (replacing && withKeys) dropOldKeys(number);
  if (MENwskI & kMenIListImported) DOPlis(1);
  if (!replacing && number < NRmin) NRmin = number;
  if (!(RDimp == kS && !replacing)) {
    nrdok = number;
    addKeys();
  }
  nrdok = number;
  return 0;
}

int WPRjedpW(JOXzapis& guard) {
  g_target = findByIdentifier();
  if (g_target == 0) {
    if (RDimp == kF || RDimp == kT) return -1;
    WskNrd3 = 0;  // new documents of this import get today's entry date
    g_in.h.superior = 0;
    return WPRjedp0(0, 1, 0, guard);
  }
  return WPRjedp0(1, 1, RDimp == kW || RDimp == kF, guard);
}

int WPRjedp(JOXzapis& guard) {
  if (MENwskIm & kMenImTrialImport) return 0;  // a trial run stores nothing
  if (BUFCPR() != 0) return -1;
  g_in = takeRecord();
  if (RDimp >= kW) return WPRjedpW(guard);
  int replace = 0;
  if (RDwe == 2 && headerNumber(g_in) != 0) {
    if (WskOvr1 == 0 && !g_asked) {
      EKRpri1(1500, MZ("Wśród importowanych dokumentów istnieją dokumenty pobrane z jakiejś bazy;"));
      EKRpri1(1600, MZ("czy wymieniać je w tej bazie (W), czy dopisywać (D)"));
      GOTOXY2(1656 | 0x1000);
      const int a = getznA("WwDd", 0);
      WskOvr1 = (a == 'W' || a == 'w') ? 1 : 2;
      g_asked = 1;
      CLREKRj(15, 16);
    }
    replace = WskOvr1 == 1;
  }
  EKRpri1(1875, "D");
  nrdok = 0;
  return WPRjedp0(replace, 0, replace, guard);
}

// ---------------------------------------------------------------- the run

int WPRstkro() { return OTWbazRbi('w') == 0 ? 0 : -1; }

int WPRall2() {
  if (RDwe != 1) return -1;
  const int f = SZSTRP(reinterpret_cast<const unsigned char*>("001"), 3);
  const int b = f < 0 ? -1 : SZSTRQ(reinterpret_cast<const unsigned char*>("b"), 1, f);
  if (b < 0) return -1;
  for (int i = 0; i < OPIdok.h.count; ++i) {
    if (OPIdok.e[i].element != b) continue;
    const int c = BUFOR[ADRtre(i)];
    const int u = asciiUpper(c);
    return u == 'G' ? 0 : u == 'P' ? 1 : u == 'S' ? 2 : -1;
  }
  return -1;
}

int WPRall3(int level) {
  for (int lv = 1; lv >= level && lv >= 0; --lv) {
    int32_t* state = lv == 0 ? ojc : syn;
    if (state[0] > 0 && state[1] > 0) {
      if (CZYTbaz(0, state[0]) != 0) {
        BLAN(35);
      } else {
        OPIdok1.h.subordinates = state[1];
        nrdok = state[0];
        if (PISZbaz(0, state[0]) != 0) BLAN(35);
      }
    }
    state[0] = state[1] = 0;
  }
  return 0;
}

namespace {

// The MARC level of the input and its superior, put into its header.
int32_t linkInput(int* level) {
  *level = WPRall2();
  if (*level == 2 && syn[0] == 0) *level = -1;
  if (*level <= 0) WPRall3(0);
  else if (*level == 1) WPRall3(1);
  const int32_t superior = *level == 1 ? ojc[0] : *level == 2 ? syn[0] : 0;
  OPIdok.h.superior = superior;
  return superior;
}

// A stored document of a MARC import joins its superior.
void countStored(int level, int32_t superior) {
  if (RDimp <= kS && superior > 0) {
    KLUhie(0, nrdok, superior, 1);
    if (superior == ojc[0]) ++ojc[1];
    else if (superior == syn[0]) ++syn[1];
  }
  if (level == 0) {
    ojc[0] = nrdok;
    ojc[1] = 0;
  } else if (level == 1) {
    syn[0] = nrdok;
    syn[1] = 0;
  }
}

}  // namespace

namespace {

// Where an import got to, for the line a stop from outside leaves in the
// session log (the librarian resumes from there instead of looking for the
// last document and cutting the input by hand): the input it reads, the
// records taken from it so far, and the last document stored with the
// record it came from; "on the disk" is the last one whose save has
// committed.
struct ImportPoint {
  int32_t document = 0;  // 0: none stored yet
  int32_t record = 0;    // the input's records up to and including it
};

// The batch under way: its documents go to the disk in groups, each one
// commit of the document and index files (in the write access under a
// journal, where the files stay open for writing, at each journal restart
// and at the end of the batch; in the search with modification, a run's
// group of saves).  A group is on the disk whole or not at all: its
// documents count, and the point to resume from moves past them, only once
// it has committed.
struct Batch {
  int32_t* count = nullptr;
  int32_t held = 0;   // counted, and not yet committed
  bool writeOpen = false;  // access w under a journal
  int failures = 0;   // the run's failed writes when the batch began
  int32_t commits = 0;  // OTWbazCommits at the last end of a group
  SaveRun* saves = nullptr;
  // The database's lock of the documents not yet committed: a desk lends
  // only once they are on the disk (or put back).
  JOXzapis guard;
  ImportPoint stored, onDisk;
  // The end of a group: committed (rc 0), or not on the disk (its
  // documents taken off the count).  True when committed.  The lock goes
  // with it.
  bool committed(int rc) {
    commits = OTWbazCommits();
    if (rc != 0) {
      *count -= held;
      stored = onDisk;
    } else {
      onDisk = stored;
    }
    held = 0;
    guard.release();
    shown();
    return rc == 0;
  }
  // The count on the screen: the documents on the disk, those of a group
  // not yet committed left out, so that a failure's message, shown where
  // the write failed, stands beside what the disk holds.
  void shown() const { EKRpri1a(1850, "$$$$$$", *count - held); }
};
Batch* g_batch = nullptr;
std::string g_source;  // the input file, or the database read from
int32_t g_records = 0;

// The note of an import that ended before its input did (stopped from
// outside; or by a write that failed, in the report of the session log),
// naming what the disk holds: "Import
// przerwany: ostatni zapisany dokument: 512 (rekord 40 zbioru: rec.mrc);
// wznowić od rekordu: 41".  After a failed write, said already, a log that
// cannot take the note is not said again (failed).
void notePoint(const ImportPoint& p, bool failed) {
  std::optional<LOGcicho> quiet;
  if (failed) quiet.emplace();
  std::string line = MZ("Import przerwany: ");
  if (p.document > 0) {
    line += MZ("ostatni zapisany dokument: ") + std::to_string(p.document) + " (rekord " +
            std::to_string(p.record) + " zbioru: " + g_source + ")";
  } else {
    line += MZ("nie zapisano dokumentu ze zbioru: ") + g_source;
  }
  line += MZ("; wznowić od rekordu: ") + std::to_string(p.record + 1);
  LOGzaw(line.c_str());
}

// The stop's note.  What the write opens of the write access hold is
// committed first (or, when a write of it failed, put back), so that the
// note names what the disk holds; a run's group of saves not yet committed
// is undone by the stop, its documents with it.
void keepImportPoint() {
  Batch& b = *g_batch;
  if (b.writeOpen && b.held > 0) {
    // A commit made since (the stop came at a message of the write opens
    // after it) holds the group; after a failed write (the stop came at its
    // message) the group is put back, whatever failed; else it commits now.
    if (OTWbazCommits() != b.commits) {
      b.committed(0);
    } else if (plat::write_failures() != b.failures) {
      OTWbazUndo();
      b.committed(-3);
    } else {
      b.committed(OTWbazRbi('r') == 0 ? 0 : -2);
    }
  }
  notePoint(b.onDisk, plat::write_failures() != b.failures);
}

}  // namespace

int WPRkont() {
  // Asked once: 2 is the answer that stops the import.
  if (BLwe2 != 1) return 0;
  CLREKRi(24);
  GOTOXY2((2400 + EKRpri1(2400, MZ("Czy kontynuować import (T/N, Enter = N)")) + 2) | 0x1000);
  BLwe2 = CZYtak() == 0 ? 0 : 2;
  CLREKRi(24);
  return 0;
}

namespace {

// The current record's control characters (" 09 01"), and the records of
// the current input that had some; the same for the bytes its coding does
// not read.
std::string g_ster;
int32_t g_sterRecords = 0;
std::string g_bzn;
int32_t g_bznRecords = 0;
std::string g_wsk;
int32_t g_wskRecords = 0;

// A note of the record just read, said through the import's error
// reporting (a screen line cut to the row), counted when there was one.
void sayRecord(std::string t, int32_t* records) {
  if (t.empty()) return;
  ++*records;
  if (BLwe != 2 && t.size() > 78) t = t.substr(0, 75) + "...";
  BlaWej(t.c_str());
}

// The record just read, when it held bytes its coding does not read or
// control characters.
void sayControl() {
  const std::string where = MZ("rekord nr ") + std::to_string(g_records);
  sayRecord(WPRbznTekst(where), &g_bznRecords);
  sayRecord(WPRsterTekst(where), &g_sterRecords);
  sayRecord(WPRwskTekst(where), &g_wskRecords);
}

// A note byte, once in the list.
void note(std::string& list, uint8_t byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, " %02X", byte);
  if (list.find(hex) == std::string::npos) list += hex;
}

// The message n, where, ", bajty" and the bytes of the list (cleared).
std::string noteText(std::string& list, int n, const std::string& where) {
  if (list.empty()) return "";
  BLAN1(n);
  std::string t = std::string(BLAtek) + where + ", bajty" + list;
  list.clear();
  return t;
}

}  // namespace

void WPRster(uint8_t byte) { note(g_ster, byte); }

void WPRbzn(uint8_t byte) { note(g_bzn, byte); }

std::string WPRgdzie() { return MZ(": rekord nr ") + std::to_string(g_records + 1); }

std::string WPRbznTekst(const std::string& where) { return noteText(g_bzn, 1481, where); }

int WPRzn(int c) {
  if (!kodwar::isControl(c)) return c;
  WPRster(static_cast<uint8_t>(c));
  return ' ';
}

std::string WPRsterTekst(const std::string& where) { return noteText(g_ster, 1486, where); }

int WPRwsk(int c) {
  c = WPRzn(c);
  if (c == ' ') return '.';
  if (c == '|') return '!';
  // "." and "!" are the stored forms of a blank and of "|"; a byte beyond
  // ASCII is no character of an indicator in any coding (nor one byte of
  // one in UTF-8).  Neither can be kept as it came in the indicator's one
  // place: a blank, noted.
  if (c == '.' || c == '!' || c >= 0x80) {
    note(g_wsk, static_cast<uint8_t>(c));
    return '.';
  }
  return c;
}

std::string WPRwskTekst(const std::string& where) { return noteText(g_wsk, 1510, where); }

int WPRall1(int32_t* count, int32_t* errors) {
  ojc[0] = ojc[1] = syn[0] = syn[1] = 0;
  const int kept = nrdok;
  g_records = 0;
  SaveRun saves;
  Batch b;
  b.count = count;
  b.writeOpen = wskop1 == 'w' && wskop4 != 0;
  b.saves = &saves;
  g_batch = &b;
  // A stop from outside (a closed terminal, SIGTERM) names in qel.log the
  // last document stored and the record to resume from.
  STOPnote(keepImportPoint);
  // A write that failed (said where it failed): the disk takes no more,
  // and the import stops there rather than fail at every document after.
  const int failures = plat::write_failures();
  b.failures = failures;
  b.commits = OTWbazCommits();
  bool stopped = false;
  while (CZYkon() == 0) {
    BLwe1 = 0;
    EKRpri1(1874, "(C)");
    g_ster.clear();
    g_bzn.clear();
    g_wsk.clear();
    const int r = WPRjedc();
    if (r == -1) break;
    ++g_records;
    sayControl();
    if (r != 0) continue;
    // The database's lock before the stored document a record replaces or
    // merges with is found and read, before the look at the copies the
    // loans file holds, kept until the group the write joins is committed
    // (Batch::committed): a desk's lend, made under the lock, comes before
    // the look (which then finds the copy held) or after the commit (and
    // finds the document changed), never between.  F10 at the wait for it
    // stops the import there, the record not taken.
    if (!(MENwskIm & kMenImTrialImport) && b.guard.lock() != 0) break;
    int level = -1;
    const int32_t superior = RDwe == 1 ? linkInput(&level) : 0;
    if (RDwe <= 2 && kmin < kmax && BUFCPR() == 0) BUFDPR(1);
    saves.begin();
    const int stored = WPRjedp(b.guard);
    if (stored == 0 && !(MENwskIm & kMenImTrialImport)) b.stored = ImportPoint{nrdok, g_records};
    if (stored == 0) {
      ++*count;
      ++b.held;
      EKRpri1a(1837, "$$$$$$$$", nrdok);
      b.shown();
      if (!(MENwskIm & kMenImTrialImport)) countStored(level, superior);
    }
    // A document of an access without groups is on the disk once stored.
    const int rc = saves.saved();
    if (rc != 0 || (!b.writeOpen && !saves.holding())) b.committed(rc);
    if (BLwe1 > 0) {
      LOGnrd(3);  // the number and a line end
      ++*errors;
      EKRpri1a(1940, MZ("w tym z błędami: $$$$$$"), *errors);
    }
    nrdok = kept;
    if (plat::write_failures() != failures) {
      stopped = true;
      break;
    }
    if (BLwe2 == 2) break;
    if (btKRON.count > kJournalRestart) {
      const int restart = b.writeOpen ? OTWbazCommit() : WPRstkro();
      if (b.writeOpen) b.committed(restart);
      // Committed, but the files could not be opened for writing again:
      // the import ends with what is on the disk.
      if (restart != 0 || plat::write_failures() != failures) {
        stopped = true;
        break;
      }
    }
  }
  if (plat::write_failures() != failures) {
    // What a write failed in is put back whole: the documents of the group
    // and their keys, in both files.
    if (b.writeOpen) {
      OTWbazUndo();
      b.committed(-3);
    } else if (saves.holding()) {
      b.committed(saves.undo());
    }
    STOPnote(nullptr);
    g_batch = nullptr;
    if (BLwe == 2) notePoint(b.onDisk, true);
    return -1;
  }
  // However the batch ended, the pending subordinate counts are written
  // (the superiors read and written again under the lock).
  if (RDwe == 1 && b.guard.lock() == 0) WPRall3(0);
  if (saves.holding()) b.committed(saves.end());
  if (b.writeOpen) b.committed(OTWbazCommit());
  STOPnote(nullptr);
  g_batch = nullptr;
  if (plat::write_failures() != failures) {
    // The last commit failed: put back, and said where it failed.
    if (BLwe == 2) notePoint(b.onDisk, true);
    stopped = true;
  }
  return stopped ? -1 : 0;
}

int WPRall() {
  const int kept = nrdok;
  WskSygnMod = 1;
  NRmin = 2147000000;
  g_asked = 0;
  for (;;) {
    if (RDwe == 2 && WPRbjak() == -1) break;
    EKRpri1(1800, MZ("Wprowadzono/wymieniono:  dokument nr#l(#J)"));
    int32_t count = 0, errors = 0;
    const int stopped = WPRall1(&count, &errors);
    CLREKRj(18, 20);
    if (BLwe == 2) {
      const std::string line = MZ("Liczba wprowadzonych dokumentów: ") + std::to_string(count);
      LOGwpi(0, line.c_str(), 0);
    }
    BLANa(750, count);
    // The records with control characters, said whatever the error
    // reporting, and in the session log for whoever reads it later.
    if (g_sterRecords > 0) {
      LOGzaw(BLAliczba(1487, g_sterRecords).c_str());
      BLANa(1487, g_sterRecords);
    }
    g_sterRecords = 0;
    // The records with bytes their coding does not read (stored "~N"),
    // said so too.
    if (g_bznRecords > 0) {
      LOGzaw(BLAliczba(1482, g_bznRecords).c_str());
      BLANa(1482, g_bznRecords);
    }
    g_bznRecords = 0;
    // The records whose indicators held what an indicator cannot (stored
    // as blanks), said so too.
    if (g_wskRecords > 0) {
      LOGzaw(BLAliczba(1511, g_wskRecords).c_str());
      BLANa(1511, g_wskRecords);
    }
    g_wskRecords = 0;
    if (stopped != 0) {
      nrdok = kept;
      WskSygnMod = 0;
      return -1;
    }
    if (RDwe != 2 || BLwe2 == 2) break;
  }
  nrdok = kept;
  WskSygnMod = 0;
  return 0;
}

int WEJkon() {
  const bool report = RDimp != kP && NRmin != 2147000000;
  if (BLwe == 2) {
    if (report) {
      LOGwpi(0, (MZ("Numer pierwszego wprowadzonego dokumentu: ") + std::to_string(NRmin)).c_str(), 0);
      if (RDimp == kS) LOGwpi(0, MZ("Pamiętaj o wypełnieniu indeksów    "), 0);
    }
    ZAMlog();
  }
  if (report) {
    EKRpri1a(2100, MZ("Minimalny numer dok. wprowadzonego do bazy: $$$$$$"), NRmin);
    if (RDimp == kS) BLAN(550);
    else GETesc(0);
  }
  BLwe = 1;
  return 0;
}

// ------------------------------------------------------ the options dialog

namespace {

// The rows of the options dialog ("#d" four blanks); rows 7, 12 and 16
// hold the answers of the questions above them.
const char* const TABimp[17] = {
    MZ("Jaki import wykonać:"),
    MZ("#dP - pełny (z indeksami)"),
    MZ("#dS - skrócony (bez indeksów)"),
    MZ("#dW - wymiana lub dopisanie dokumentu"),
    MZ("#dD - dopisanie pól lub dokumentu"),
    MZ("#dF - wymiana dokumentu"),
    MZ("#dT - dopisanie pól"),
    "PSWDFT",
    MZ("Jak sygnalizować błędy:"),
    MZ("#dN - pomijać informacje o błędach"),
    MZ("#dE - sygnalizować błędy na ekranie"),
    MZ("#dR - tworzyć raport o błędach w zbiorze \"qel.log\""),
    "NER",
    MZ("Czy sygnalizować 1. błąd \"podwójna wartość w indeksie\""),
    MZ("#dN - nie"),
    MZ("#dT - tak"),
    "NT",
};

// Any defined index that takes each key once.
bool anyUniqueIndex() {
  for (int k = 1; k < OPIind.count; ++k) {
    if (OPIind.e[k].keyLen == 0) continue;
    int32_t elements = 0, keys = 0, dataLen = 0;
    char type[2] = {}, dups = 0;  // the key type is two characters
    if (INFORMd(id[0][1], OPIind.e[k].symbol, &elements, type, &dups, &keys, &dataLen) == 0 && dups == 'N')
      return true;
  }
  return false;
}

// The identifier subfield ("field subfield" or "field/subfield"): its
// element, -2 cancelled.
int askIdentifier() {
  for (;;) {
    EKRpri1(1100, MZ("Podaj podpole - identyfikator"));
    GOTOXY2(1200 | 0x1000);
    char text[40] = {};
    if (scanjw(text, 30) == 0) return -2;
    std::string t = text;
    const size_t cut = t.find_first_of(" /$");
    int e = -1;
    // The field, then the subfield after the blanks, "/" or "$"; an answer
    // that ends there names no subfield.
    const size_t sub = cut == std::string::npos ? cut : t.find_first_not_of(" /$", cut);
    if (sub != std::string::npos) {
      const std::string f = t.substr(0, cut), q = t.substr(sub);
      e = SZSTRPQ(reinterpret_cast<const unsigned char*>(f.data()), static_cast<int>(f.size()),
                  reinterpret_cast<const unsigned char*>(q.data()), static_cast<int>(q.size()));
    }
    if (e >= 0 && OPIstr.el[e].index != 0) return e;
    BLAN(e >= 0 ? 1175 : 275);
    CLREKRi(12);
  }
}

// The field ranges of kinds W, D, F, T; false when D or T got none.
bool askRanges() {
  EKRpri1(1400, (RDimp == kD || RDimp == kT) ? MZ("Które pola dopisać") : MZ("Które pola zachować"));
  int n = 0;
  for (int row = 15; row <= 21 && n < 7;) {
    const int first = WEWYpp(row * 100 + 14, "od: ");
    if (first == -2) break;
    if (first < 0) continue;
    const int last = WEWYpp(row * 100 + 34, "do: ");
    if (last < 0 || last < first) {
      CLREKRi(row);
      continue;
    }
    const int end = DAJNPS(last);
    ZMrob[2 * n] = first;
    ZMrob[2 * n + 1] = end < 0 ? OPIstr.count : end;
    ++n;
    ++row;
  }
  ZMrob[2 * n] = -1;
  return n > 0 || RDimp == kW || RDimp == kF;
}

}  // namespace

// The help topics of the import and export dialogs, by their number: the
// pages of topic "imp", each dialog starting at its own page when the help
// file has one (else at the topic's first page).
const char* const TABhlp[6] = {"imp0", "imp1", "imp2", "imp3", "imp4", "imp5"};

int WEWYpp(int position, const char* label) {
  EKRpri1(position, label);
  GOTOXY2((position + static_cast<int>(std::strlen(label))) | 0x1000);
  char name[16] = {};
  if (scanjw(name, 12) == 0) return -2;
  const int f = SZSTRP(reinterpret_cast<const unsigned char*>(name), static_cast<int>(std::strlen(name)));
  if (f < 0) BLAN(275);
  return f < 0 ? -1 : f;
}

int WPRjak00(const char* answers, int position, int helpTopic) {
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k == kKeyF10 || k == kKeyCtrlF10) return -1;
    if (k == kKeyF1 || k == kKeyShiftF1) {
      HLPszu(TABhlp[helpTopic >= 0 && helpTopic < 6 ? helpTopic : 0], 0);
      continue;
    }
    if (k < 0) {
      if (position == 0) return k;
      continue;
    }
    const int u = asciiUpper(k);
    if (std::strchr(answers, u) && u != 0) {
      pric0(u);
      return u;
    }
  }
}

int WPRjak01(int row, int first, int count) {
  for (int i = 0; i < count; ++i) EKRpri1((row + i) * 100, TABimp[first + i]);
  const char* answers = TABimp[first + count];
  GOTOXY2((row * 100 + 64) | 0x1000);
  const int a = WPRjak00(answers, 1, 2);
  CLREKRj(row, row + count - 1);
  if (a < 0) return static_cast<int>(std::strlen(answers));
  const int k = static_cast<int>(std::strchr(answers, a) - answers);
  EKRpri1(row * 100, TABimp[first]);
  // The answer from column 40, moved left as far as it must to end by
  // column 80 ("R - tworzyć raport o błędach w zbiorze "qel.log"" is 48).
  const char* chosen = TABimp[first + 1 + k] + 2;
  const int len = static_cast<int>(std::strlen(chosen));
  EKRpri1(row * 100 + (len > 40 ? 80 - len : 40), chosen);
  return k;
}

int WPRjak0() {
  CLREKR();
  EKRpri1(111, MZ(" #LF1 = help, F10 = rezygnacja "));
  const int kind = WPRjak01(3, 0, 7);
  if (kind >= 6) return -1;
  RDimp = kind;
  const int errors = WPRjak01(6, 8, 4);
  if (errors >= 3) return -1;
  BLwe = errors == 0 ? 0 : errors == 1 ? 1 : 2;
  BLwe2 = 0;
  if (RDimp == kP && anyUniqueIndex()) {
    const int signal = WPRjak01(9, 13, 3);
    if (signal >= 2) return -1;
    BLwe2 = signal;
  }
  if (RDimp >= kW) {
    EKRpri1(909, " #L#H,#B ");
    const int e = askIdentifier();
    if (e < 0) return -1;
    RDimp1 = e;
    if (!askRanges()) return -1;
  }
  if (BLwe == 2) OTWlog();
  return 0;
}

int WEJlog(int fromDatabase) {
  // The input, for the line of a stopped import, whatever the routing.
  g_source = fromDatabase ? reinterpret_cast<const char*>(BUFOR + kNameBaz) : ROBtmp;
  if (BLwe != 2) return 0;
  std::string line = "Import \"";
  line += kKindNames[RDimp >= 0 && RDimp < 6 ? RDimp : 0];
  if (fromDatabase) {
    line += "\" z bazy: ";
    line += reinterpret_cast<const char*>(BUFOR + kNameBaz);
  } else {
    line += "\" ze zbioru: ";
    line += ROBtmp;
  }
  LOGwpi(0, line.c_str(), 0);
  return 0;
}
