// Reading the compiled format and walking its sections: the format file
// and its running text, the run-once prologue and epilogue, the printing of
// one document through its printing order (field and subfield sections,
// the deferred end text of a field) and the output of element text.
#pragma once

#include <cstdint>
#include <string>

#include "print/format/compiled_format.h"
#include "print/qeld/DMuid.h"

// The control bytes of the format's code variant (set by DMuid).
extern qelfmt::ControlBytes DMcb;
// Name of the format file, completed.
extern std::string DMformN;
// Phase of the reading, for the runaway report: 1-4 header, 5 prologue,
// 6 document start, 7 section, 17 document end, 19 epilogue.
extern int DMfaza;
// The byte being converted for output and, for element text, the position
// in the record buffer of the bytes after it (-1 for other text).
extern int DBch;
extern int td1;
// The number of copies of the current document (text function 5 may raise
// it during a print).
extern int DGlkop;

// Opens the format (fatal code when it cannot be opened).
void DMotw(int fatal);
// Closes it (fatal code when that fails); DMzamCicho closes it, if open,
// without a word (the end of the program).
void DMzam(int fatal);
void DMzamCicho();
// The next raw byte of the format file; its end is fatal 38 (the
// epilogue's end gives -1).
int DMgetc();
// The next raw byte of the running text: the deferred end text while one
// runs (past its end fatal 60), else the file.
int DMgetcR();
// DMgetcR with the escape 0xEF applied (the next byte plus 128).
int DMgetc1();
// DMgetcR, but -1 at the end of the file (the caller names the error).
int DMgetcE();
// Drops the deferred end text of the current field.
void DMmagUsun();
// Offset of the next byte of the file; positions the file (fatal 54).
int64_t DMtell();
void DMseek(int64_t offset);
// Where the running text is and puts it back ("Opetl" and "fi").
struct DMpoz {
  bool deferred;
  int64_t offset;
};
// The place of the running text now, and the running text put back there.
DMpoz DMgdzie();
void DMwroc(const DMpoz& p);

// The four kinds of a field occurrence: only, first, last, middle.
enum FieldKind { kOnly, kFirst, kLast, kMiddle };
// The six single sections: "Pbr" of a field and the subfield sections.
enum SingleKind { kPbr, kPPbr, kPPj, kPPwp, kPPwo, kPPws };
// A field section pair of descriptor d (number desc) for an occurrence of
// kind: from its section offset the begin section (tag begin) is run when
// it comes before the end tag, "Npp", "Np" or "KD"; the bytes after the
// end tag (end) up to its "K" are kept as the deferred end text (none while
// the field skip is on; more than 3000 bytes is fatal 78).
void ExPole(const FormatDescriptor& d, int desc, FieldKind kind, int begin, int end);
// A single section of descriptor d (a field's "Pbr" or a subfield section,
// tag): run when it comes before "KD", "Np" or "Npp".
void ExPPole(const FormatDescriptor& d, int desc, SingleKind kind, int tag);
// Runs section text from the current position up to its "K"; with a
// non-zero stop byte then skips to that byte.
void kopiuj(int stop);
// Outputs (mode 0) or collects into the working text (mode 1) the text of
// a row of the current document.
void copytext(int row, int mode);
// The prologue (first run only) and the epilogue.
void DMkpre();
void DMkpost();
// Makes the names of the entries looked up so far (text registers 4-6,
// integer registers 31-33): before anything that can see them.
void DMnazwy();
// Prints the current document once.
void DMwypic();
