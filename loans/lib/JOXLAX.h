// Statistics description and results files of the loans programs, and the
// small file layer that asks a file name and opens the file.  Shared by the
// loans desk's statistics and the statistics program: nothing here reads
// the desk's state.
//
// StatisticsDescription (one global record, LAXopis): the period, up to six
// rows of database (0 books "K", 1 readers "C"), classifier (1-12),
// element number of the subfield, parameter (0-99), and per row the class
// count (set by LAXprz after every load or entry) and the current class.
//
// StatisticsDescriptionFile (".lax", raw, packed and unpacked only here):
// 20-byte lines and nothing else, no CR:
//   header   "LAX" at 0-2, row count (1-6) at 10, '\n' at 19
//   row i    database at 0, classifier at 5, element at 10, parameter at 15,
//            '\n' at 19
// Each number is unsigned decimal digits from its column followed by one
// NUL; every other byte of columns 0-18 is a blank.  A number that does not
// fit before the next column (elements above 4 digits, parameters above 3,
// database and classifier above 4) is refused when saving: it would run
// into the next field and the file would read back as another description.
//
// StatisticsResultsFile (".wyn", "tmp.wyn"): a text file, every line ended
// by CR LF (written in text mode), converted character by character to
// Windows 1250 as PISZwyn1 is told: from Mazovia, from the open database's
// code page, or not at all (the subtotal lines).  Only the eighteen Polish
// letters change.
#pragma once

#include <cstdint>

namespace loans {

constexpr int kLaxRows = 6;
constexpr int kLaxLine = 20;

struct StatisticsDescription {
  char from[8];              // first day of the period, CCYYMMDD
  char to[8];                // last day of the period, CCYYMMDD
  int32_t historyPos;        // reference while stepping through st
  int16_t n;                 // row count, 1-6
  uint8_t database[kLaxRows];    // 0 books, 1 readers
  uint8_t classifier[kLaxRows];  // 1-12
  int16_t element[kLaxRows];     // ElementNumber of the row's subfield
  int16_t classCount[kLaxRows];  // classes 0 .. classCount - 1
  int16_t parameter[kLaxRows];   // 0-99
  int16_t currentClass[kLaxRows];
};

// The description of the current statistic; filled by the description
// dialog or a load, read by the classifiers, the run and the results.
extern StatisticsDescription LAXopis;
// The statistics kind: 0 loans of a period, 1 books database, 2 readers
// database.  A load keeps only the rows of the kind's database (kinds 1
// and 2).  Set by the run before the dialog; the statistics program sets 1.
extern int LAXrodz;

// ---- description file

// Writes LAXopis to the open descriptor fd (raw): 0, or -1 when a write
// failed or a number does not fit its column (then nothing is written).
int PISZlax1(int fd);
// Reads a description from fd into LAXopis: 0, or -1 when the file is not a
// description (header, count 1-6, a missing row, no row of the statistics
// kind's database left).
int CZYTlax1(int fd);

// ---- results file

// The work line of the results: a NUL-ended text built by the caller.
constexpr int kWynLine = 256;
extern char WYNlin[kWynLine];
// The open results file, -1 none.
extern int FDwyn;
// Creates the results file at path in text mode (must not exist, or when
// truncate is set is emptied): 0, or -1 after message 460.
int PISZwynOtw(const char* path, bool truncate);
// Writes WYNlin and count + 1 line ends; a negative count c writes no text
// and ~c + 1 line ends.  conversion 1 from Mazovia, 2 from the database's
// code page to Windows 1250, anything else none.  0, or -1 when a write
// failed.  WYNlin keeps its text.
int PISZwyn1(int count, int conversion);
// Closes FDwyn.
int PISZwyn2();
// 1 under list option I letter "C": every run writes "tmp.wyn" (created or
// emptied) without asking; set by the options of the list entry.
extern int WYNtmp;
// Opens the results file: "tmp.wyn" under WYNtmp, else a new file whose name
// is asked on that row (kind 3, default extension "wyn").  0, or -1.
int PISZwyn0(int row);

// ---- the dialogs of the description file

// Asks a new file's name on row (kind 1, "lax") after clearing rows 20-24
// and saves LAXopis there: 0, or -1 (given up, a number too long for its
// column, or a failed write: message 60).
int PISZlax(int row);
// Asks an existing file's name on row 6 (kind 0, "lax") after clearing rows
// 20-24 and loads it: 0, or -1 (given up, or message 355).
int CZYTlax();

// ---- the file layer: a file name asked and the file opened
//
// The name (at most 60 characters) is left in the core's ROBtmp; the
// default extension is the core's ROZdom, set by each caller ("lax", "wyn";
// empty: none).  Kinds and the words shown after "Podaj nazwę zbioru":
// 0 "z opisem statystyki", 1 "dla opisu statystyki", 2 "z opisem monitów",
// 3 "dla wyników statystyki", 4 "z tekstem skryptu"; even kinds want an
// existing file, odd kinds a new one.

// Asks the name on rows row..row+2: 1 the file exists, 0 it does not, 2 it
// exists but cannot be opened, -1 empty answer.  A name with a blank
// (message 265) or ending with "?" (the directory listing) is asked again;
// a leading "*" puts the rest in the books database's directory; the
// default extension is added unless the name has a "." among its last five
// characters (a trailing "." is dropped and means none).
int CZYTnaz1(int row, int kind);
// Asks until a usable name is given: kinds 0, 2, 4 open an existing file
// read-only (raw), kinds 1 and 3 create a new one (kind 3 in text mode).
// The descriptor, or -1 (given up, or the open failed).
int WEWYotw(int row, int kind);
// Flags of WYPope.
constexpr int kWypRaw = 1;
constexpr int kWypTrunc = 4;
// Opens ROBtmp for reading and writing, created when missing (0664): the
// descriptor, or -1 after message 460.  WYPtxt notes text mode (no raw).
int WYPope(int flags);
extern int WYPtxt;
// Opens ROBtmp read-only: the descriptor, or -1 after message 455.
int WEJope();
// Reads at most size - 1 bytes from the core's FDwe and ends them with a
// NUL: the count; a read error shows message 20 (bad descriptor) or 185
// and gives 0.
int RDFDwe(char* buffer, int size);
// The directory listing of a name ending with "?"; the help module's.
int HLPdir();

}  // namespace loans
