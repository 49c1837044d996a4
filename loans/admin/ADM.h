// The loans administrator's operations on the loans file of the open books
// database (loans/lib): the check and repair of the two loan indexes, the
// forced deletion of single entries, the purge of the history indexes, the
// rewriting of document numbers and book identifiers, the removal of
// reminder data, the compression into "rob.jox" and the group prolongation.
//
// They work on the loans file as the loans library keeps it (FDjox open
// read-only between changes; every change inside a write window taken with
// OTWbazRw, under the books database's lock).  What they need of the two
// databases (an identifier looked up by the identifier index, a document
// read by number) and every answer of the operator come through the small
// interfaces below, so that the program's menus ask the questions with
// their own screens, and the tests answer them from a table.
//
// Texts written to files (jox.log, the loans log) are Mazovia bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "loans/lib/JOXPARY.h"

namespace loans {

// ------------------------------------------------------------ the databases

// The two databases of the pair as the operations see them: 0 the books
// database, 1 the readers database.
struct AdmBazy {
  // The document number of a 32-byte coded identifier found by exact key in
  // the database's identifier index; 0 when it is not there.
  std::function<int32_t(int db, const uint8_t* id32)> szukaj;
  // Whether document number nr of the database can be read.
  std::function<bool(int db, int32_t nr)> czytaj;
};

// The F10 question between the steps of a long pass: true stops it.  Left
// empty, nothing stops a pass.
using AdmPrzerwij = std::function<bool()>;

// ------------------------------------------------- check and repair (POPspr)

// What one index's part of the check came to.
struct AdmSprIndeks {
  int kod = 0;           // the tree check's code (0 sound, 2 missing)
  int stan = 0;          // 0 sound, 1 damaged and emptied, -1 missing or left damaged
  int32_t zapisow = 0;   // entries after the structure check
  int32_t bledow = 0;    // faulty entries of the entry pass
  int32_t usunieto = 0;  // of them deleted
  int32_t odtworzono = 0;  // of them mended from the other side (the loan kept)
  int32_t pominieto = 0; // entries a refill of this index left out (no document)
  // Faulty entries of the entry pass left in the file (kept by the
  // operator, their change refused or not committed, or both sides of a
  // loan there whose right one cannot be told): a later check lists them
  // again.
  int32_t pozostawiono = 0;
};
// The answers the check asks for.
struct AdmSprPytania {
  // A damaged index (its symbol "PW" or "LW", the tree check's code): empty
  // it ('T') or leave it.
  std::function<bool(const char* index, int code)> usunac;
  // The one empty index of the two: refill it from the other ('T').
  std::function<bool(const char* index)> wypelnic;
  // A faulty entry with its kind letter ('Z', 'O', 'K', 'C'), asked only
  // while no standing answer holds: 'N' keep, 'Z' keep this and the later
  // ones, 'T' delete, 'Y' delete this and the later ones, 'Q' stop the pass.
  std::function<char(const char* index, char kind)> blad;
  AdmPrzerwij przerwac;
  // The progress of the entry pass over index (its symbol "pw" or "lw"):
  // done -1 when the pass starts, else the entries checked so far of
  // total, with the two identifiers of the entry just checked, decoded
  // (pw: reader, book; lw: book, reader), and the counts so far.  Left
  // empty, nothing is shown.
  std::function<void(const char* index, int32_t done, int32_t total, const std::string& first,
                     const std::string& second, const AdmSprIndeks& r)>
      postep;
};

struct AdmSpr {
  AdmSprIndeks pw, lw;
  bool wypelniono = false;  // an empty index was refilled
  int logBlad = 0;          // errno of a failed write to jox.log (0 none)
  // The loan indexes found missing or damaged and not rebuilt ("PW", "LW",
  // "PW i LW"): their entries were not checked (empty: the check ran whole).
  std::string bledny;
  // Faulty entries left in the file, of both passes: a check that leaves
  // one is not a clean one (the run does not end with 0).
  int32_t pozostawione() const { return pw.pozostawiono + lw.pozostawiono; }
};

// The whole check: the structure of pw then lw (emptying a damaged one on
// request while the other is sound, refilling the one empty index from the
// other on request), then, unless an index is left missing, damaged or
// emptied (AdmSpr::bledny), every entry of pw and of lw against the other
// index and both databases;
// everything found appended to "jox.log" in the current directory.  0, or
// -1 when jox.log cannot be opened (message 480, nothing checked).
int POPspr(const AdmBazy& bazy, const AdmSprPytania& pyt, AdmSpr* wynik = nullptr);
// What a check that left indexes bledny (AdmSpr::bledny) says, on the
// screen and in jox.log: "Indeks LW błędny - zapisów nie sprawdzono; ..."
// (Mazovia).
std::string ADMsprBledny(const std::string& bledny);
// What a check that left n faulty entries in the file says, on the screen
// and in jox.log (Mazovia).
std::string ADMsprPozostawione(int32_t n);

// ------------------------------------------------- forced deletion (USUwym)

// One entry of an index as read: key, reference, data.
using AdmWpis = JoxWpis;
// The four kinds of the forced deletion: 1 lw, 2 pw, 3 lr, 4 pr.
const char* USUwymIndeks(int kind);
// Starts the entries of a coded identifier: the key image before its first
// entry.
AdmWpis USUwymStart(int kind, const uint8_t* id32);
// The next ('N') or previous ('P') entry of the identifier from cur: 0
// (cur is that entry), -1 none (cur unchanged).
int USUwymKrok(int kind, const uint8_t* id32, AdmWpis& cur, char dir);
// Deletes that entry alone (its counterpart stays) in a write window: 0,
// -1 the loans file could not be reopened for writing, -2 refused.
int USUwymUsun(int kind, const AdmWpis& w);

// ------------------------------------------------------- purge (LAXusu)

// The date typed for the purge (rrrrmmdd): exactly 8 digits beginning with
// '2', a real date, not after today.  0 with its six key characters YYMMDD
// in yymmdd, or -1 (the caller shows desk message 21 "Niepoprawna data").
int LAXusuData(const char* text, char* yymmdd);
// The oldest entry of st (index 0) or so (1), in the order of the days of
// the desk's window (JOXDAT.h), into w: true, or false when it has none.
bool LAXusuPierwszy(int index, AdmWpis& w);
// The entry after w in the same order, into w: true, or false at the end.
bool LAXusuNastepny(int index, AdmWpis& w);
// The entries of st (index 0) or so (1) dated on or before yymmdd that the
// purge deletes: the count to go, shown for the confirmation.
int32_t LAXusuIle(int index, const char* yymmdd);
// The purge of st (0) or so (1) from its first entry up to yymmdd, in
// the order of the days; the open entry of a loan still out (st, return
// date "000000", its copy in lw lent to its reader) is kept, so that the
// history goes on agreeing with the loans; in
// batches of `partia` entries, each batch in its own write window (the lock
// released between batches, so desks keep lending).  przerwac is asked
// between batches.  0 done or stopped; -1 the loans file could not be
// reopened for writing; -2 a deletion was refused.  *usuniete: entries
// deleted.
int LAXusu3(int index, const char* yymmdd, const AdmPrzerwij& przerwac, int32_t* usuniete,
            int32_t partia = 200);

// --------------------------------------------- rewriting (POPnum, POPide)

// The references of one index set again to the documents that carry the
// other identifier of each entry today: lw and lr search the reader in the
// readers database, pw and pr the book in the books database, each entry
// rewritten in a write window of its own (JOXokno; a refused rewrite
// undone from its journal and shown as 535 for lw and lr, 540 for pw and
// pr).  1 when an entry was rewritten, 0 none, -1 the loans file could not
// be reopened for writing.  *zmienione counts the entries rewritten.
int POPnum1(const char* index, const AdmBazy& bazy, const AdmPrzerwij& przerwac, int32_t* zmienione = nullptr);
// Choice 1 (lw, lr) or 2 (pw, pr): 1 any rewritten (the caller shows
// 645), 0 none (655).
int POPnum(int choice, const AdmBazy& bazy, const AdmPrzerwij& przerwac);

// The previous and the current identifier of a book as its document keeps
// them (the subfields' texts up to their end marks, in the database's code
// page): the identifiers as the cataloguer typed them, where the coded key
// has lost their punctuation.
struct AdmTeksty {
  std::string dawny, obecny;
};
// The current identifier of a book whose document carries the previous
// identifier old32 (the first field occurrence in document order whose
// previous-identifier subfield codes to old32): true with the current
// identifier's 32 coded bytes in new32 and, when teksty is given, both
// identifiers' texts there.
using AdmPoprzedni = std::function<bool(int32_t bookDoc, const uint8_t* old32, uint8_t* new32, AdmTeksty* teksty)>;
struct AdmPopide {
  int32_t poprawiono = 0;  // loans given the current identifier
  // pw entries whose lw entry is missing or does not mirror them (left as
  // they are, for the check).
  int32_t bezLW = 0;
  // The correction could not be done whole and was undone: nothing
  // changed.  The loan whose move failed: its reader and the identifier it
  // was made under, decoded from its key; the same identifier and the
  // book's current one as the book's document keeps them (AdmTeksty); and
  // the message (535 the reader side refused, 540 the book side, 110 or
  // 635 a failed write).
  bool wycofano = false;
  int komunikat = 0;
  std::string czytelnik, stary;
  AdmTeksty teksty;
};
// One loan of the identifier correction: its pw and lw entries as read,
// the book's current identifier (32 coded bytes) and both identifiers as
// the book keeps them.
struct AdmPrzeniesienie {
  AdmWpis pw, lw;
  std::string nowy;
  AdmTeksty teksty;
};
// The loans whose book carries the loan's identifier as its previous one,
// in pw order; a pw entry whose lw entry is missing or is not its mirror is
// counted in r.bezLW and left, for the check.
std::vector<AdmPrzeniesienie> POPide1(const AdmPoprzedni& poprzedni, AdmPopide& r);
// One loan's pw and lw entries added again under the book's current
// identifier (the old ones taken out before, in the open write window): 0,
// or the message of the refusal (535 pw, 540 lw, 110 or 635 a failed
// write).  *malo set when the disk is nearly full.
int POPide3(const AdmPrzeniesienie& p, bool* malo);
// The identifier correction in one write window (JOXokno): every loan
// whose book carries the loan's identifier as its previous one gets the
// current one in its pw and lw keys.  The loans to move are found first;
// then all their entries are taken out and all added again under the new
// identifiers, so that a chain of relabelled copies (A to B while B's loan
// moves to C) and a cycle (A to B, B to A) move whole.  A step that still
// cannot be done (the new identifier is the key of a loan that does not
// move) undoes the whole window from its journal.  A pw entry without its
// sound lw entry is counted and the pass goes on.  Reservations and the history
// keep their identifiers.  0 done, -1 the loans file could not be reopened
// for writing or the window's close failed (said), -2 undone (the failed
// loan in *wynik).
int POPide(const AdmPoprzedni& poprzedni, AdmPopide* wynik);

// ------------------------------------------- reminder removal (USUmon)

// The operation word of the loans log for a rewrite that takes reminders
// back: "Usun.monitu".
extern const char* const kSlowoMon;
// Changes the loan of the lw image: mode 'M' takes back the latest
// reminder, 'W' all; a loan without reminders is left (0, no rewrite).  The
// rewrite (lw and pw) goes through INDmodW with kSlowoMon.  1 rewritten,
// 0 left.
int USUmon2(char mode);
// The pass over lw: every loan that wybrac accepts (the selection
// conditions, given the lw image filled) changed by USUmon2.  The document
// numbers are the entries' own references.  The number of loans rewritten,
// -1 stopped, or -2 when the loans file is not whole (JOXspojnyPrzed:
// said, nothing rewritten).
int32_t USUmon(char mode, const std::function<bool()>& wybrac, const AdmPrzerwij& przerwac);

// ------------------------------------------------- compression (DOPjed)

// Copy modes: 0 all (T), 1 without entries of books missing from the
// books database (K), 2 without entries of readers missing from the
// readers database (C).  The new file is kRobJox (JOXPLIK.h).
// The progress of the copy: index i (0-5 in the order of the copy, pw, lw,
// pr, lr, st, so) with symbol starts (done -1), has handled done of its
// total entries (left out ones counted too), or is complete (done ==
// total after the last).  Set by the program; left empty, nothing is
// shown.
extern std::function<void(int i, const char* symbol, int32_t done, int32_t total)> DOPjedPostep;
// Whether the identifier at byte position of the entry's key followed by
// its data exists in the database of the copy mode (1 the books, 2 the
// readers): 0 found (a position below 0 tests nothing), -1 not.
int CZYjest(const AdmWpis& w, int position, int mode, const AdmBazy& bazy);
// What a compression came to beyond its result (DOPjedA).
struct AdmKom {
  // Result 5: the index of the loans file that cannot be read whole, its
  // symbol as the check names it ("PW"), with the tree check's code (2: not
  // in the file's directory), or with code 0 the entries its directory
  // counts (zapisow) against those its tree gave up (odczytano), or with
  // code kJoxNiezgodne (JOXUKL.h) the side of a pair that counts fewer
  // entries than its twin, its count (zapisow) and the twin's (odczytano).
  std::string indeks;
  int kod = 0;
  int32_t zapisow = 0, odczytano = 0;
  // Results 3 and 6: the step of the putting in place that failed, as the
  // screen names it ("przy " and this text), and its errno (0: said where
  // it failed, as a refused lock is).
  const char* krok = nullptr;
  int blad = 0;
};
// The compression into "rob.jox" in the current directory, the books lock
// held for the whole copy and its balancing.  A loans file whose six trees
// cannot all be read whole (lw or pw missing, a tree check's fault, a
// count that disagrees with its tree, a read that fails, fewer entries
// read than counted), or the two sides of whose pairs count different
// numbers of entries, is not copied.  After a
// complete copy, with the lock released, wstawic is asked whether to put
// rob.jox in the loans file's place (DOPjedZamiana: not when a desk wrote
// the loans file since).  A stop from outside meanwhile removes rob.jox.
// 0 done; -1 rob.jox could not be created (an existing one is not
// touched); -2 making or filling rob.jox failed on a write (errno: the
// disk's refusal, noted as the run's failed write; the part made
// removed); -3 the lock could not be taken (said by the lock); 1 it could
// not be reopened; 2 a copy failed or was stopped (rob.jox removed); 3
// done but not put in place, a step failed (*opis: which; the loans file
// is the old one, rob.jox kept); 4 not put in place because a desk wrote
// the loans file after the copy (rob.jox removed: the compression is to
// be run again); 5 the loans file is not whole (*opis: its index;
// nothing copied, no rob.jox); 6 put in place, the old file kept as the backup,
// but the folder's entries could not be synced (*opis: the step).
int DOPjedA(int mode, const AdmBazy& bazy, const AdmPrzerwij& przerwac, const std::function<bool()>& wstawic = {},
            AdmKom* opis = nullptr);
// The name the old loans file keeps when rob.jox is put in its place:
// <books>.jxs (JOXkopia(JOXnaz()); the journal's <books>.jo~ stays the journal's).
std::string DOPjedKopia();
// Puts rob.jox in the place of the loans file under the lock, so that
// after a stop at any step the loans file is the old one or the new one:
// the old file first gets its second name DOPjedKopia() (an existing
// backup is replaced), then rob.jox is renamed over the loans file (which
// keeps its name as it is on the disk, case included), then the folders'
// entries are synced; the file is opened read-only again.  0; -1 (no
// rob.jox, the lock refused, or a step failed: the loans file is the old
// one, open again); -2 the loans file was written since rob.jox was copied
// from it (nothing renamed: the copy would lose those changes); -3 the new
// file is in place and the old one kept, but the folder's entries could
// not be synced after the rename.
int DOPjedZamiana();

// --------------------------------------------- group prolongation (GRUmod)

// A typed date rrrr.mm.dd later than today: 0 with its day number, or -1
// (message 270 is the caller's).
int GRUmod2a(const char* text, int32_t* day);
struct AdmGru {
  int32_t zmieniono = 0;    // loans whose lw and pw got the new period
  int32_t bezTerminu = 0;   // open-ended loans left alone
  int32_t odrzucono = 0;    // loans left because the new period would not fit
  int32_t bledy = 0;        // loans whose rewrite failed (messages 540, 535)
};
// The new period of a loan: kind 'S' the old one + value days, 'D' the day
// number value minus the loan day.  false (the loan is left) for an
// open-ended loan and for a result outside the 16-bit range or reaching
// 30000.
bool GRUokres(char kind, int32_t value, int32_t loanDay, int16_t period, int16_t* result);
// Rewrites one loan with a new period: its lw entry w (as read) and its pw
// entry together, so that a loan's two entries never disagree (a pw entry
// that cannot be rewritten takes w back).  The open write window is the
// caller's.  0, or -1 with message 540 (lw) or 535 (pw missing or not
// rewritten).
int GRUmod3(const AdmWpis& w, int16_t period);
// Moves the due day of every current loan, kind 'S' by value days, 'D' to
// the day number value, lw and pw of each loan together, in one write
// window; one summary line to the loans log.  0, or -1 when the loans file
// cannot be reopened for writing.
int GRUmod(char kind, int32_t value, AdmGru* wynik = nullptr);

}  // namespace loans
