// The keys of a document on the screen: scrolling the document window, the
// search for a text in it, the loans of the document's copies, the
// function keys each view lets through to its action menu (WYPDOK) and
// the ones it serves itself; and, before a found document is shown, the
// marking of the texts that matched the criteria (highlight spans).
//
// Views (type): 0 a found document, 1 its superior, 2 its subordinates,
// 3 the list view (many documents one after another in the edit buffer).
// Keys are passed on as scan codes (F1 59 ... F10 68, Shift+F1 84 ...,
// Ctrl+F1 94 ..., Alt+F1 104 ..., F11 133 ...); 0 means the key was
// consumed.
//
// Which function keys each view passes:
//   F1, Shift+F1     help (sz1, sz2, sz3, szl); consumed
//   F2               list: passed; current mode 'w' and a document from
//                    another database: consumed; else as F3
//   F3               list: passed; view 0: a document of slot 0, or of
//                    another slot in mode 'r'; views 1, 2: a document of
//                    slot 0 when the mode is not 'r'
//   Ctrl+F2          not in the list: wprmod1 = 0, then as F2 (passed as F2)
//   F4, F5           views 0 and 2
//   F6               not in the list: marks or unmarks the document in a
//                    DocumentList of numbers; consumed
//   F7               view 0, slot 0, mode not 'r', deleting allowed
//   F8               help "kry" for criteria and index searches; consumed
//   F9, Alt+F6       not in the list, when the document has subordinates
//   Shift+F2         not in the list: slot 0 opened with 'c' switches the
//                    current mode 'r' <-> 'w' and passes; else consumed
//   Shift+F3, Ctrl+F3                   views 0 and 3
//   Shift+F4, Shift+F5, Alt+F2, Alt+F3  view 0
//   Shift+F6, Ctrl+F6  not in the list, with a superior here or subordinates
//   Shift+F8, Ctrl+F8  the print menu; consumed
//   F10              passed; Ctrl+F10 sets wskmen2 and passes as F10
//   Alt+F8           asks the layout width and first column; passed
//   others           consumed
// Every function key outside the list view first sets wprmod1 to -1.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "console/keys.h"

// Scan codes of the keys these views use.
namespace scan {
constexpr int F1 = scanOf(kKeyF1), F2 = scanOf(kKeyF2), F3 = scanOf(kKeyF3), F4 = scanOf(kKeyF4),
              F5 = scanOf(kKeyF5), F6 = scanOf(kKeyF6), F7 = scanOf(kKeyF7), F8 = scanOf(kKeyF8),
              F9 = scanOf(kKeyF9), F10 = scanOf(kKeyF10);
constexpr int SF1 = scanOf(kKeyShiftF1), SF2 = scanOf(kKeyShiftF2), SF3 = scanOf(kKeyShiftF3),
              SF4 = scanOf(kKeyShiftF4), SF5 = scanOf(kKeyShiftF5), SF6 = scanOf(kKeyShiftF6),
              SF7 = scanOf(kKeyShiftF7), SF8 = scanOf(kKeyShiftF8);
constexpr int CF2 = scanOf(kKeyCtrlF2), CF3 = scanOf(kKeyCtrlF3), CF6 = scanOf(kKeyCtrlF6),
              CF8 = scanOf(kKeyCtrlF8), CF10 = scanOf(kKeyCtrlF10);
constexpr int AF2 = scanOf(kKeyAltF2), AF3 = scanOf(kKeyAltF3), AF6 = scanOf(kKeyAltF6),
              AF8 = scanOf(kKeyAltF8);
constexpr int F11 = scanOf(kKeyF11), SF11 = scanOf(kKeyShiftF11), CF11 = scanOf(kKeyCtrlF11),
              AF11 = scanOf(kKeyAltF11);
constexpr int Home = scanOf(kKeyHome), Up = scanOf(kKeyUp), PgUp = scanOf(kKeyPgUp),
              Left = scanOf(kKeyLeft), Right = scanOf(kKeyRight), End = scanOf(kKeyEnd),
              Down = scanOf(kKeyDown), PgDn = scanOf(kKeyPgDn);
constexpr int CtrlEnd = scanOf(kKeyCtrlEnd), CtrlPgDn = scanOf(kKeyCtrlPgDn),
              CtrlHome = scanOf(kKeyCtrlHome), CtrlPgUp = scanOf(kKeyCtrlPgUp);
}  // namespace scan

// Highlight spans of the document being shown: a count byte, then up to 20
// spans {edit-buffer line, first column, end column (exclusive)}; the
// document display draws them in the intense attribute.  Recomputed for
// each hit (DOKpod); the cataloguing program saves it around its editor.
constexpr int kSpans = 20;
extern uint8_t OPIpod[1 + kSpans * 3];

// The text search: byte 0 the length of the text searched (0 none); bytes
// 1-2 the line (i16, little-endian: the edit buffer has more than 255
// lines) and byte 3 the column of the position just after the start of
// the last match; the text from byte 4.  The text stays from document to
// document; the position returns to the start whenever a document is shown.
constexpr int kROBszuText = 4;
constexpr int kROBszuMax = 60;
extern uint8_t ROBszu[kROBszuText + kROBszuMax];

// Loans view: the element that identifies a copy (-1 none), the element
// that refers to an identifier (-1 none), and non-zero to show only the
// number of loans.  Set by the program when it opens the database and the
// loans file (FDjox).
extern int nrjox;
extern int nrjoxO;
extern int nrjox1;
// The loans file's key of a copy identifier of the current database (slot
// 0), from its subfield text ended by 0xFD: made as the loans programs make
// it, by the coding of the identifier element's own index (KLsyg).  0, or
// -1 when the text codes to nothing.
int JOXklu(const uint8_t* text, uint8_t* key32);
// The loans-file keys of the copies of the document in the record buffer
// (slot 0 of a books database with its loans file open; none otherwise).
std::set<std::string> JOXegzemplarze();
// Whether the loans file holds the copy (its 32-byte key): lent or
// reserved; when slot 0 is the pair's readers database (nrjox1), whether
// the reader holds a loan or a reservation.  A loans file that cannot be
// read counts as holding it.
bool JOXtrzymany(const std::string& copy);
// Whether the loans of slot 0's identifiers cannot be looked at: its
// structure marks a loans identifier (as NUXW marks a readers database's
// reader card and a books database's copy), no loans file is open for it
// (none beside it, none of a books database its list entry names next), and
// its description bears none of the marks NUXW gives a books database alone
// (the loan standards, the loans password, a reference to the identifier,
// subfields shown with it).  A readers database opened through an entry
// that names it alone: its readers' loans are in a file it cannot find.
bool JOXbezPliku();
// The copies of the document in the record buffer that the loans file
// holds, lent or reserved: a save may not change or remove their
// identifiers, and the document may not be deleted (message 715).  When
// the loans cannot be looked at (JOXbezPliku), every identifier of the
// document: any may hold a loan.
std::set<std::string> JOXtrzymane();
// Whether the document now in the record buffer lacks one of the held
// copies (JOXtrzymane of its stored version): every writer of documents
// refuses such a write with message 715, as the deletion of a lent copy.
bool JOXutracone(const std::set<std::string>& held);
// The message of such a refusal: 716 (the entry form that lets the loans
// be looked at) when they cannot be, 717 (the repair) when the last look
// found the loans file not whole, else 715 "Książka wypożyczona".
constexpr int kMsgWypozyczona = 715;
constexpr int kMsgBezKsiazek = 716;
// A loans file that is not whole (an index emptied or cut, by the judge the
// desk uses) holds no answer: every identifier of the document counts as
// held, and the refusal names the repair.
constexpr int kMsgNiespojny = 717;
int JOXodmowa();

// Whether index k of slot 0 (opened with its description) may be emptied,
// dropped or defined anew, or the identifier moved off it: 0 when it is not
// the index of the loans identifier, or when no loan can hang on its keys
// (every loans file that names the database's documents holds no loan and
// no reservation; none yet beside the books databases the list pairs a
// readers database with: a pair being prepared).  The loans file keys each
// copy and reader by that index's key of the identifier, and the desk
// finds them through it: while a loan or a reservation is out, such a
// change would leave it naming a copy or a reader nobody can find.  Else
// the refusal's message: 717 when a loans file is not whole, 718 when one
// holds a loan or a reservation, or cannot be opened, 716 (the entry that
// names the books too) for a readers database whose list names no books
// database: its readers' loans cannot be looked at.  With bezParyWolny
// such a database is free: NUXW, which prepares a database for loans
// before any pair is listed, takes it as one being prepared.
constexpr int kMsgIdentyfikator = 718;
int JOXindeksWolny(int k, bool bezParyWolny = false);
// That judgement made under the locks the desk's lend takes over the loans
// of slot 0's documents (a books database's own; a readers database's,
// those of the books databases the list pairs it with), held until the
// guard goes or zwolnij(): the change it allows, made meanwhile, then comes
// wholly before or wholly after any lend, whose desk reads the copy and
// the reader again under its lock.  Taken whatever the entry's letters, a
// lock the program holds already kept as it is, and only for the
// identifier's index.
class JOXindeksZmiana {
 public:
  JOXindeksZmiana() = default;
  ~JOXindeksZmiana() { zwolnij(); }
  JOXindeksZmiana(const JOXindeksZmiana&) = delete;
  JOXindeksZmiana& operator=(const JOXindeksZmiana&) = delete;
  // JOXindeksWolny(k) under the locks: 0 free (the locks held), the
  // refusal's message, or -1 a lock not taken (said; F10 gave it up).
  int sprawdz(int k, bool bezParyWolny = false);
  void zwolnij();

 private:
  bool own_ = false;
  std::vector<std::pair<std::string, int32_t>> inne_;
};

// The write of a document the loans file may hold (a copy's or a reader's
// identifier in it) as one step under the database's lock: the lock
// taken, the stored version read, the loans file looked at, the document
// written (or deleted), the write committed, the lock released.  A desk
// lends under the same lock, reading the book again under it: its lend
// then comes wholly before the look (which finds the copy held) or wholly
// after the commit (and finds the copy changed), never between.  Every
// program that rewrites or deletes documents goes through it: QEL's save
// and deletion, the group modification, the import of every kind (in QEL
// and DAQ), FEQ's markers and TEVA's exchange.  A run that writes many
// documents keeps the lock from its first look to the commit of the group
// its writes join: lock() while the guard holds it does nothing, and
// release() comes after the commit.  A guard inside an operation that holds
// the lock already (a macro's save within a run) neither takes nor
// releases it.  A readers database's guard takes also the lock of the
// books database whose loans file names its readers (the lock the desk's
// lend takes, the desk reading the reader again under it), and those of
// the other books databases the database list pairs with the same readers,
// whose loans files the look reads too.  The loans file is judged whole by
// the desk's judge once per lock held; not whole, every identifier counts
// as held (717).
class JOXzapis {
 public:
  JOXzapis() = default;
  ~JOXzapis() { release(); }
  JOXzapis(const JOXzapis&) = delete;
  JOXzapis& operator=(const JOXzapis&) = delete;
  // Takes the database's lock (Sema(0): the wait shown, F10 gives it up)
  // unless the guard holds it: 0, or -1 not taken (said by Sema).
  int lock();
  bool locked() const { return locked_; }
  // The look, under the lock: the identifiers of the document in the
  // record buffer, its stored version read under the lock, that the loans
  // file holds (JOXtrzymane).
  void look();
  // Whether the version now in the record buffer may be written: 0 when it
  // keeps every identifier the look found held (deleted: the document goes,
  // and keeps none), else the refusal's message (JOXodmowa), for the
  // caller to say as its reports go.
  int refusal(bool deleted = false) const;
  // Lets the lock go, once what was written under it is committed (or put
  // back).
  void release();

 private:
  bool locked_ = false;  // lock() succeeded and release() has not come
  bool owns_ = false;    // this guard took the lock file (FDsem)
  bool looked_ = false;
  std::set<std::string> held_;
  // Whether this guard took the books database's lock beside the
  // database's (a readers database's writer), and the database it is of.
  bool books_ = false;
  std::string booksStem_;
  // The other books databases sharing the readers whose locks this guard
  // took (their handles are held in one place for every guard).
  std::vector<std::string> inne_;
};
// The loans file of the database just opened into slot (0 the current
// database, else an auxiliary one): while none is open, nrjox1 becomes the
// slot; for slot 0 the identifier elements (nrjox, nrjoxO) are found anew
// in its structure; when either exists and no loans file is open, the one
// beside the database named in the work area is opened read-only (FDjox,
// -1 when there is none).  0.
int JOXotw(int slot);
// For a program that opens no auxiliary database: when slot 0 has a loans
// identifier and no loans file lies beside it (the readers database of a
// pair), the loans file of the books database its list entry names next
// (the name buffer's second group) is opened read-only, and nrjox1 says
// slot 0 is the readers database.  The name buffer is left as it was.
// 0 opened, -1 none.
int JOXotwPary();

// How the hook WPR stores new documents: -1 normal, 0 after Ctrl+F2 in a
// document view.
extern int wprmod1;

// Shows the current document for view `type` (list view: the edit buffer
// from BUFpe) and reads keys until a view passes one: its scan code.
int OPRbuf(int type);
// The key loop of OPRbuf over what is on the screen already.
int OPRbufK(int type);
// One extended key: scrolling, or a function key through KLFUNS.  0 when
// consumed, else the key (F4 or F5 also from the list view's scrolling).
int ESCAPES(int key, int type);
// Filters and serves a function key: the key when the view passes it,
// else 0.
int KLFUNS(int key, int type);

// The text search keys F11, Shift+F11, Ctrl+F11, Alt+F11 in the display.
int DAJtek(int key);
// Searches the text from edit-buffer position pos (asking it first for
// Shift+F11, Alt+F11 or when none is known): F11 and Shift+F11 at every
// position, Ctrl+F11 and Alt+F11 at pos and then at line starts.  The
// position found (shown, highlighted), -2 when no text was given, -1 after
// message 610 (the position then returns to the start).
int DAJtek1(int key, int pos);
// The first character from pos on that is not allowed in texts, or -1
// after message 612.
int DAJtek2(int pos);

// The highlight spans of the current document (edit form) for KRYT.
int DOKpod();
// Marks, for criterion row r, the text of edit-form entry i.  0.
int DOKpod1(int r, int i);
// Adds the span of edit-buffer positions [from, to), one span per line;
// spans past the 20th, and lines past 255, are dropped.  0.
int DOKpodD(int from, int to);

// The loans view of the current document ('/' and '?').  0.
int DAJjox();
// The reader of a loan on `line` (a text of up to 62 characters, blank
// padded): false when the reader's document cannot be read.
bool DAJjox1(char* line, int32_t reader);
