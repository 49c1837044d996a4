// The parameter files of the print-out program: the hand-off file
// "QELD.PAR" (read to a limit, rewritten with its first 12 fields), the
// settings files "UST" + name + ".UST", and the completion of file names
// with the current directory.  The byte layouts of both files are read and written
// here only.
//
// QELD.PAR is a sequence of fields, each ended by "#":
//   1 database path          7 format name          13-16 hand-off texts 0-3
//   2 selection mode         8 from                 17-20 hand-off texts 4-7
//   3 list or index name     9 count                21 mask number (decimal)
//   4 printer               10 copies question      22 mask flags (octal)
//   5 (not used; "T")       11 parameter 1          23 hidden marks, one
//   6 conversion mode       12 parameter 2             "0" or "2" per element
// Fields 1-16 keep every byte but "#" (at most 500); fields 17-23 drop CR
// and LF (at most 5000) and end at their first blank.  A field that meets
// the end of the file before its "#" is not taken.  The cataloguing program
// writes fields 1-3 and 13-23 (the rest empty); QELD rewrites fields 1-12.
//
// A settings file holds at most 14 lines "label:value"; line k (1-13) sets
// parameter k, line 14 is not used.  The value runs to the first "%",
// blank or line end; a line counts only when a line end follows it.
#pragma once

#include <string>

// Parameter numbers: QELD.PAR fields 1-12 and settings lines 1-13.
enum ParamNo {
  kParDatabase = 1,
  kParMode = 2,
  kParList = 3,
  kParPrinter = 4,
  kParUnused = 5,
  kParConversion = 6,
  kParFormat = 7,
  kParFrom = 8,
  kParCount = 9,
  kParCopies = 10,
  kParParam1 = 11,
  kParParam2 = 12,
  kParTitle = 13,
};
constexpr int kParamMax = 99;   // characters of a parameter text
constexpr int kTitleMax = 18;   // characters of the title kept

// The run's parameters as texts (PrintParameters), indexed by ParamNo;
// index 0 is not used.  Set by the defaults, QELD.PAR and the settings
// file at start-up; read by the normalisation and the rewrite at the end.
extern std::string DMparT[14];
// The program version, shown in the title line and written to the log.
extern const char* const DMwersja;
// Fields 21 to 23 of QELD.PAR: the mask number (-1 when the field was
// missing), its flags word and its hidden marks.
extern int DMmaskNr;
extern int DMmaskFl;
extern std::string DMmaskUk;

// The built-in defaults.
void DMparDefaults();
// A name without "\" and ":" gets the current directory in front (fatal 42
// when the directory cannot be read).  A name on another drive without a
// directory ("E:NAME") would need that drive's current directory, which is
// not known: BLADINF tells of it and the result is "" (no file).
std::string SCIEZKA(const std::string& name);
// Reads QELD.PAR to a limit its fields allow (fatal 0 when it cannot be
// opened or read, 501 for a field too long, also one still open at the
// limit): parameters 1-12, the hand-off text registers and the mask fields.
void DMparCzyt(const std::string& path);
// Reads a settings file to a limit (fatal 99 when it cannot be opened or
// read, or its lines run past the limit); a value beginning with "@" keeps
// the parameter of QELD.PAR when parRead.
void DMustCzyt(const std::string& path, bool parRead);
// Writes QELD.PAR anew with fields 1-12, whole or not at all (the file is
// as it was unless 0): 0; -1 when it cannot be created; -2 when a write
// failed (noted in the run's latch).
[[nodiscard]] int DMparPisz(const std::string& path, int conversion);
// The parameter letter table: nine bytes replaced by the lower-case Polish
// letters of Mazovia, in place.
void DMparLit(std::string& text);
