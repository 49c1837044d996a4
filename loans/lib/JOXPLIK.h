// The loans file <books database>.jox: an index file of the engine
// (storage/btree.h, 2048-byte pages) holding no documents, only six indexes
// that tie a book copy to a reader.  This layer of the loans library holds
// the file's entry layouts, the 32-byte identifier, the 47-byte loan block,
// the in-memory entry images through which every loans operation reads and
// writes entries, and the creation and opening of the file.
//
// The six indexes (key type "a ", each key once; lengths in bytes):
//
//   symbol  entry                       key                      reference        data
//   lw      loan by book                book id 32               reader's doc     reader id 32, loan block 47
//   pw      loan by reader              reader id 32, book id 32 book's doc       loan block 47
//   lr      reservation by book         book id 32, date 6,      reader's doc     reader id 32, comment 32
//                                       time 6
//   pr      reservation by reader       reader id 32, book id 32 book's doc       date 6, time 6, comment 32
//   st      loan history                loan date 6, return      book's doc       -
//                                       date 6 ("000000" open),
//                                       book id, reader id,
//                                       sequence 1 (0 open, 1-9)
//   so      visit                       date 6, reader id 32     1                -
//
// Dates in keys are YYMMDD, times HHMMSS (JOXDAT.h).
//
// Entry images.  Each image holds one entry as it is stored, key then data,
// with one byte of room after its last field (where the line editor puts the
// zero after a comment typed in full).  The field pointers (PTR...) point
// into them; the offsets are those of the table in each image's comment.
// The loan block inside the lw and pw images is the stored 47 bytes; its
// integer fields are read and written only through packLoanBlock and
// unpackLoanBlock (one place for the layout).
//
// Ownership.  The images, the lengths and the handle are this program's
// globals for its whole run; the lengths and pointers are set once per
// database pair opened (WYKON2b, WYKON2c).  Names that the core uses with
// another meaning (OTWbazw, FDjox, OPIindWL, nrdok, USTdat, Sema, ...) live
// in namespace loans.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/KLUCZE.h"
#include "storage/description.h"

namespace loans {

// ------------------------------------------------------------ lengths

constexpr int kIdLen = 32;           // a coded identifier
constexpr int kBlockLen = 47;        // a stored loan block
constexpr int32_t kJoxPage = 2048;   // page (block data) length of the file

// Key and data lengths of the six indexes (WYKON2b sets them) and the
// identifier lengths of the books and readers databases.
extern int DLkluWL, DLdodWL, DLkluWP, DLdodWP, DLkluRL, DLdodRL;
extern int DLkluRP, DLdodRP, DLkluST, DLdodST, DLkluSO, DLdodSO;
extern int DLsyg, DLide;

// ------------------------------------------------------------ loan block

// The 47 bytes of loan data (offsets in the stored block):
//   +0 mark 'W'; +1 comment 32 (typed: ended by a zero byte when shorter,
//   blanks after it; rewritten at prolongation: blank-padded); +33 reserved
//   (the comment's zero when the comment fills 32); +34 i32 loan day;
//   +38 i16 period (30000 open-ended); +40 i16 reminders sent; +42 i16 days
//   from the loan day to the latest reminder; +44 i16 to the one before;
//   +46 the low byte of the days to the third-latest.
struct LoanBlock {
  uint8_t mark = 'W';
  uint8_t comment[32] = {};
  uint8_t reserved = 0;
  int32_t day = 0;
  int16_t period = 0;
  int16_t reminders = 0;
  int16_t latest = 0;
  int16_t before = 0;
  int16_t third = 0;  // only 0-255 survive the file
};
// Writes the block's 47 bytes in the stored layout above.
void packLoanBlock(const LoanBlock& b, uint8_t* out47);
// Reads 47 bytes; the third offset is the low byte alone.
void unpackLoanBlock(const uint8_t* in47, LoanBlock& b);
// Reminder count and offsets to 0 (a new loan, a prolongation).
void ZERlimo(LoanBlock& b);

// ------------------------------------------------------------ images

extern uint8_t OPIindWL[32 + 79 + 1];
extern uint8_t OPIindWP[64 + 47 + 1];
extern uint8_t OPIindRL[44 + 64 + 1];
extern uint8_t OPIindRP[64 + 44 + 1];
extern uint8_t OPIindS[77 + 1];
extern uint8_t OPIindO[38 + 1];

// lw: book id +0, reader id +32 (the data), loan block +64.
extern uint8_t *PTRsygWL, *PTRideWL, *PTRdodWL;
// pw: reader id +0, book id +32, loan block = data +64.
extern uint8_t *PTRideWP, *PTRsygWP, *PTRdodWP;
// lr: book id +0, date +32, time +38, reader id +44 (data), comment +76.
extern uint8_t *PTRsygRL, *PTRdreRL, *PTRcreRL, *PTRideRL, *PTRkomRL, *PTRdodRL;
// pr: reader id +0, book id +32, date +64 (data), time +70, comment +76.
extern uint8_t *PTRideRP, *PTRsygRP, *PTRdreRP, *PTRcreRP, *PTRkomRP, *PTRdodRP;
// st: loan date +0, return date +6, book id +12, reader id +44, sequence +76.
extern uint8_t *PTRdrwST, *PTRdrzST, *PTRsygST, *PTRideST, *PTRnumST;
// so: date +0, reader id +6.
extern uint8_t *PTRdatSO, *PTRideSO;
// Key and data of the index named last by INDptr.
extern uint8_t *ptrk, *ptro;

// The loan block of the lw image (at +64).
LoanBlock blokWL();
// Puts b into the lw image's loan block.
void ustBlokWL(const LoanBlock& b);
// The loan block of the pw image (at +64).
LoanBlock blokWP();
// Puts b into the pw image's loan block.
void ustBlokWP(const LoanBlock& b);

// Sets the key and data lengths of the six indexes and of the identifiers.
// 0.
int WYKON2b();
// Points the field pointers PTR... into the six images.  0.
int WYKON2c();
// Points ptrk/ptro at the key and data of the symbol's image; -1 for a
// symbol that is none of the six.
int INDptr(const char* symbol);
// The image of a symbol (key first) and its key and data lengths: false
// for a symbol that is none of the six.
bool INDimg(const char* symbol, uint8_t** key, int* keyLen, uint8_t** data, int* dataLen);

// Copies between the images.
void MOVstrWL();  // pw -> lw: both identifiers and the loan block
void MOVstrWP();  // lw -> pw
void MOVstrRL();  // pr -> lr: identifiers, date, time, comment
void MOVstrRP();  // lr -> pr
void MOVstrWS();  // st key from the lw image: loan day's date, "000000", ids, 0
void MOVstrWO();  // so key from the lw image: date, reader id
void MOVstrRO();  // so key: today and the lr image's reader id

// ------------------------------------------------------------ options

// What the database-list entry of the pair says for the loans file (set by
// the opening of the pair; the tests set them directly).
struct LoansOptions {
  bool journal = false;     // access letter Z: write opens under the journal
  int datjox = 0;           // DATjox: 1 or 2 when loan dates are typed by hand
  bool logLoh = false;      // option I letter H: log lines go to <books>.loh
  bool logLetter = false;   // option I letter A: only the operation's first letter
  bool visitOnRes = false;  // option I letter L: reservations and rewrites add a visit
  bool histOnMod = false;   // option I letter I: a rewrite adds the caller's st key
  bool logTime = false;     // option J letter C: the time in log lines
};
extern LoansOptions JOXopc;

// ------------------------------------------------------------ identifiers

// Coding of identifiers: each side's identifiers (0 books, 1 readers) with
// the core's coding of its own identifier index (KLjak), so that an
// identifier codes to the bytes of that catalogue's own index key: a
// readers' index that keeps punctuation tells "A-1" from "A.1" even when
// the books' index does not.  KLUkodUst takes them from an index table entry
// (nullptr: plain coding, options 1, no punctuation, no alignment).
extern KeyCoding KLUkod[2];
// Sets side d's identifier coding from the index table entry e (nullptr:
// plain coding).
void KLUkodUst(int d, const IndexEntry* e);
// The 32-byte identifier of side d of a subfield text (ended by 0xFD or
// 0xFB): the core's KLsyg under side d's coding - a trailing "(P)", "(R)",
// "(W)" or "( )" dropped, the rest coded and zero-filled; -1 when it codes
// to nothing.  The cataloguing side looks a copy up by the same routine.
int KLUbud(const uint8_t* text, uint8_t* key32, int d);
// An identifier decoded for showing (code 0 as a blank), n characters.
void KLUdek(const uint8_t* key, char* out, int n);

// ------------------------------------------------------------ the file

// Handle of the loans file (0: not open) and of a second one (-1: none).
extern int32_t FDjox;
extern int32_t FDpod;
// Path of the loans file of the books database (the core's NAZbaz + ".jox").
const char* JOXnaz();
// The compression's files: its new loans file, made in the current
// directory, and the name the old loans file keeps beside the books
// database (<books>.jxs) once the new one has taken its place.
constexpr const char* kRobJox = "rob.jox";
// The old loans file's name after a compression, from the loans file's own
// name jox (<books>.jox): <books>.jxs, beside it.
std::string JOXkopia(const std::string& jox);
// The kept copies of the loans file jox that exist: JOXkopia(jox) and
// kRobJox, in that order.
std::vector<std::string> JOXkopie(const std::string& jox);
// Of JOXkopie(jox), the one that holds the latest loans; "" when there is
// none.  Only a whole copy counts (it opens and its indexes read whole: a
// rob.jox left by a killed compression is never named).  A copy that holds
// every entry of the other and more is named (the other lost nothing it
// lacks: a compression's that left entries out, or one made before loans
// were added).  Otherwise the copies are weighed by the latest day each
// records (its loan and return dates, visits, reservations and current
// loans' days), compared as dates of the window 1992-2099 (Dat6Bi), never
// as texts; of copies that record the same day (the days have no time of
// day), the one written last.
std::string JOXnajnowsza(const std::string& jox);
// The engine's text of a failed open of file name with status rc: its
// "%s" filled with the name, on one line.
std::string JOXtekstOtw(const char* name, int rc);
// Whether the entry names its pair the other way round: a loans file lies
// beside its second database (PTRB0 + 300), where the books' lies.  The
// loans file missing beside the first is then neither asked for nor made
// (message 305): the first is the readers database.
bool JOXodwrotnie();
// Asks whether to create the loans file name, which is missing, and creates
// it with its six indexes (message 690).  Never asked while a compression's
// file lies beside it (JOXkopie): the loans are there, not lost, and an
// empty file would hide them; the copy to put back (JOXnajnowsza) is named
// instead.  0, or -1 (declined, failed or refused).
int MAKEjox(const char* name);
// Defines the six indexes in the loans file open in FDjox.  0 or -1.
int MAKEind();
// Defines one index of the loans file (key type "a ", each key once):
// 0, or -1 with message 510.
int MAKEind1(const char* symbol, int keyLen, int dataLen);
// Opens the loans file into FDjox: mode 'R' read-only, 'V' for writing
// under a journal (kept between opens, 'X', when the access has letter Z:
// one found beside the closed file that no live program holds is set
// aside first, as under a new journal), 'W' for writing without one (the
// creation); a missing file goes through
// the creation dialog.  A read open waits for another program's write open
// to end, showing that it waits (F10 stops the wait: message 555); a file
// left open by a program stopped inside a write is refused with
// kJoxNaprawa.  0, or -1.
int OTWbazw(const char* name, char mode);
// Whether the system refused the last open of OTWbazw (no rights, a
// read-only disk, no plain file in its place): a refused open, where a
// full disk met by the file or its journal is a failed write, after which
// the desk goes on.
bool JOXotwOdmowa();
// "Zbiór wypożyczeń należy naprawić programem GOZ": the loans file was left
// in the middle of a write (a program stopped inside one), or its journal
// left behind; the recovery program puts it back.
extern const char* const kJoxNaprawa;
// One round of a read's wait for another program's write open: from the
// second round on "baza chwilowo zajęta, proszę czekać (F10 - rezygnacja)"
// on row 23 and a pause of 20 ms on the console's clock (BAZczekaCzas);
// false (row 23 cleared) when the operator pressed F10 or the wait has
// lasted its time.
bool JOXczeka(int round);
// Runs op (an open or a look-up of the engine) with the engine's wait for
// another program's write open (btWriterWait) shown by JOXczeka; row 23
// cleared after a wait that was shown.  *poddano (when given): whether
// the operator gave the wait up (op then answered 264).
int JOXczekajac(const std::function<int()>& op, bool* poddano = nullptr);
// Whether the loans file open read-only is no longer the file at its path
// (another file was put in its place, as the compression does).
bool JOXwymieniony();
// Lets go of the loans file's journal kept between write opens (access
// letter Z), which a write open of this program holds from then on so
// that no other program takes it for one a stopped desk left; the pair's
// close lets go of it before it removes the journal.
void JOXpuscKronike();
// Whether a journal kept between write opens lies beside the loans file
// name with no program holding it: one the pair's close removes.  No
// journal there, or one another desk holds, leaves the close nothing to
// do (and nothing to write: no lock is taken for it).
bool JOXkronikaBezczynna(const char* name);
// Closes FDjox: 0, or the engine's status when the close of a write open
// failed (its changes may not be on the disk).
int ZAMjox();

}  // namespace loans
