// The start and the database pair shared by the loans programs JOX and
// JOXADM: the call that asks for nothing, the opening of the pair (the
// books database with its loans file and the readers database, all
// read-only) with the loans password, its closing, and the end work that a
// stop from outside runs too.
#pragma once

namespace loans {

// One argument that asks for nothing but the end: "?", "/?" or "-?" (or
// any that begins with '?').
bool STAnic(int argc, char** argv);

// The start of JOX and JOXADM once the call without a list has been
// answered: the arguments kept, the program's name, the call that asks for
// nothing, the screen, the help file, Ctrl+C ignored, the stop's end work,
// the bell off.
enum class Start {
  Dalej,      // go on with the buffers and the pairs
  Koniec,     // "?" and the like: end with 0
  BezPomocy,  // no help file: end with 2
};
// Does the start above for program; tells how the program goes on.
Start STAstart(int argc, char** argv, const char* program);

// The pairs one after another (wykon1: 0 choose again, -1 the list choice
// ended; one-database mode ends after its pair unless the list has an
// access word), then the end work, the screen cleared, the cursor at its
// foot.
void STAprzebieg(int (*wykon1)());

// The whole run of a loans program: the stop's signals taken, the screen,
// the program's name (nazwa, e.g. "6JOX"); without a list the title screen
// and usage(); then STAstart, the program's buffers (bufory) and the pairs.
// The exit code: 0, or 2 without the help file.
int STAmain(int argc, char** argv, const char* nazwa, const char* program, void (*usage)(), void (*bufory)(),
            int (*wykon1)());

// The next pair's entry chosen from the database list, the state of the
// last pair reset: 1 chosen, 0 the entry names no readers database (0305
// shown: choose again), -1 the list choice ended.
int STAwyb();

// Closes the pair, the second loans file and the loans log.
void STAzam();
// The program's end work: the pair and the log closed, the help file too.
void STAkon();

// How the pair's opening treats the loans password of the books database
// (OrgRecord +120).
enum class Haslo {
  JOX,     // asked only while the access is not restricted yet
  Zawsze,  // asked whenever one is set
};
// Asks the loans password: four keys without echo; Enter first, or any
// difference, restricts the access (NIEczyt) with "dostęp ograniczony".
// true when a password is set and was not given right.
bool STAhaslo(Haslo tryb);

// Opens the key script the chosen entry names by its option WS: the keys
// read from then on come from it, as from the keyboard.
void STAskr();

// Opens the pair of the chosen entry (books 0, readers 1, read-only), its
// masks, the password, the loans file's pointers, the second loans file
// and the receipt template's check; the key script first, so that it
// answers the password and every message of the opening.  0 open, -1 not (the
// caller closes what was opened).  *odmowa (when given): the password was
// set and not given right.
int STApara(Haslo tryb, bool* odmowa = nullptr);

}  // namespace loans
