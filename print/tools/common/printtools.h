// Helpers shared by the print utilities: buffered byte files with a write
// check, path completion from the current directory, the fatal stop, the key
// waits, and the frame of the filters (run log, input chosen through
// QELD.PAR, in-place processing).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/checkedfile.h"

namespace ptools {

// ---- keys -----------------------------------------------------------------

// Esc, also what the end of the standard input reads as.
constexpr int kEsc = 27;

// A pause ("press Esc"): waits for one key only when the standard input is a
// terminal; a batch run goes straight on.
void WaitKey();
// An answer: one key from the terminal (raw, echoed when echo is set) or one
// byte of the standard input; the end of the input reads as Esc.
int ReadKey(bool echo);
// True once ReadKey has met the end of the standard input.
bool InputEnded();

// ---- fatal stop -----------------------------------------------------------

// Shows "\nBląd fatalny - N, naciśnij esc\n", waits for a key and ends the
// program with exit code 1.
[[noreturn]] void FatalStop(int number);

// printf to the screen (standard output), flushed at once.
void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A write the disk did not take (an output, the run log): shows "\nBlad
// zapisu, prawdopodobnie nie ma miejsca na dysku" and stops with fatal 1.
[[noreturn]] void WriteFailed();
// The exit code of a run that went through to its end: code, unless a
// write of the run failed (the run's latch, plat::write_failure) without
// stopping it; then WriteFailed(), so that no such run ends as done.
int EndCode(int code);

// ---- byte files ------------------------------------------------------------

// The bounds of the inputs read whole: a print file taken by a TeX
// post-processor (MERV, NOLT, SKEL), and a list or table file (GRIV's and
// JENK's replacement lists, FALM's code table).
constexpr size_t kTexInputMax = 256 << 20;
constexpr size_t kListFileMax = 1 << 20;
// The whole content of a plain file of at most max bytes, read by
// plat::read_file_upto; false when it cannot be opened or read (a read
// error, a missing file), or is refused: a directory, a device or a pipe
// (which may never end), or a file longer than max, each said on the
// screen naming it ("\nTo nie jest zwykly zbior: ", "\nZbior dluzszy niz
// ... bajtow: ").  Never a shorter content taken for the whole.
bool ReadAll(const std::string& path, size_t max, std::string& data);

// Sequential reader with a large buffer.  A read that fails calls the
// handler given at open, which is expected not to return: an input that
// cannot be read stops the program as one that cannot be opened, instead of
// ending early as if the file ended there.
class InFile {
 public:
  using FailHandler = void (*)(const InFile&);
  InFile() = default;
  ~InFile();
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;

  // False when the file cannot be opened or is not a plain file (a
  // directory; a device or a pipe, which may never end).
  bool open(const std::string& path, FailHandler on_fail);
  void close();
  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // Next byte, or -1 at the end of the file.
  int get() {
    if (pos_ < len_) return buf_[pos_++];
    return refill();
  }
  // Appends the bytes before the next byte stop to out and reads the stop
  // too.  0: the stop was read; 1: out reached max bytes first (the next
  // byte is not read yet); -1: the end of the file came first.
  int ReadUntil(uint8_t stop, std::string& out, size_t max);
  // The same with two stop bytes: returns the stop byte that was read, -1
  // at the end of the file, -2 when out reached max bytes first.
  int ReadUntilEither(uint8_t stop1, uint8_t stop2, std::string& out, size_t max);
  // Offset of the next byte.
  int64_t tell() const { return base_ + static_cast<int64_t>(pos_); }
  // Position at an absolute offset; false when that fails.
  bool seek(int64_t offset);

 private:
  int refill();
  int fd_ = -1;
  unsigned char* buf_ = nullptr;
  size_t len_ = 0, pos_ = 0;
  int64_t base_ = 0;
  FailHandler on_fail_ = nullptr;
  std::string path_;
};

// Buffered writer; a failed write (a full disk) calls the handler given at
// open, which is expected not to return.
class OutFile {
 public:
  using FailHandler = void (*)(const OutFile&);
  OutFile() = default;
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  bool open(const std::string& path, FailHandler on_fail);
  void put(uint8_t b) {
    if (len_ == kSize) flush();
    buf_[len_++] = b;
  }
  void write(const void* data, size_t n);
  void write(const std::string& s) { write(s.data(), s.size()); }
  void flush();
  // Flushes and closes; a failure calls the handler.
  void close();
  bool is_open() const { return fd_ >= 0; }
  int handle() const { return fd_; }
  const std::string& path() const { return path_; }
  // Bytes written so far, those still in the buffer included.
  int64_t tell() const { return written_ + static_cast<int64_t>(len_); }

 private:
  static constexpr size_t kSize = 1 << 16;
  int fd_ = -1;
  unsigned char* buf_ = nullptr;
  size_t len_ = 0;
  int64_t written_ = 0;
  FailHandler on_fail_ = nullptr;
  std::string path_;
};

// The output file of a filter: ByteOutput writes one byte to it; a failed
// write shows "\nBlad zapisu, prawdopodobnie nie ma miejsca na dysku" and
// stops with fatal 1.
bool OpenByteOutput(OutFile& f, const std::string& path);
inline void ByteOutput(OutFile& f, uint8_t b) { f.put(b); }
void ByteOutputFailed(const OutFile& f);

// The files of the line filters (GRIV, KRUP, LOMB): an input that cannot be
// opened or read shows "\nNie mozna otworzyc zbioru wejsciowego: " and its
// name and stops with fatal 8; an output, "... wyjsciowego: " and fatal 9.
void OpenInputOrStop(InFile& in, const std::string& path);
void OpenOutputOrStop(OutFile& out, const std::string& path);

// One line of a filter's input: the bytes up to LF or the end of the file,
// CR bytes dropped, into line (emptied first).  A line that reaches max
// bytes is cut there; unless LF (after any CR bytes) follows at once, it
// shows "\nza dluga linia nr:" and number, and the rest is read as a further
// line.  False when the end of the file was met.
bool ReadInputLine(InFile& in, std::string& line, size_t max, int number);

// The files of the TeX post-processors MERV and NOLT: the whole input into
// data (ReadAll, to kTexInputMax) (one that cannot be opened or read shows "\nNie mozna otworzyc zbioru
// wejsciowego" and stops with fatal 3), then the output opened under its
// working name (else "\nNie mozna otworzyc zbioru wyjsc." and fatal 4).
void ReadInputOpenOutput(const std::string& input, std::string& data, const std::string& output, OutFile& out);
// Their end: the output closed and put in its place (else the same text
// and fatal 4).
void FinishOutput(OutFile& out, const std::string& output);

// ---- names -----------------------------------------------------------------

// A name without a directory part ("\", "/" or ":") gets the current
// directory and a "\" in front.  The directory is read with at most
// max_dir characters; when it cannot be read the program stops with fatal
// fatal_number.  The filters use 79 and fatal 6.
std::string PathCompletion(const std::string& name, size_t max_dir = 79, int fatal_number = 6);
// The longest field 1 of QELD.PAR taken (the database path before its "#").
constexpr size_t kQeldParName = 45;
// The start of QELD.PAR into par, as far as NameFromQeldPar reads it
// (field 1 and its "#"); false when it cannot be opened or read, or is no
// plain file (said naming it, as ReadAll says it).
bool ReadQeldPar(const std::string& path, std::string& par);
// The name of the print file that QELD.PAR selects: the base name of its
// field 1 (up to "#", at most 45 characters), a "." and the extension of
// the argument (the text after its last "."; "PRN" when none).  par is the
// file's content (its start, ReadQeldPar).  Returns false when field 1 has
// no "#" within 45 characters.
bool NameFromQeldPar(const std::string& par, const std::string& argument, std::string& name);

// The temporary files of a run (an in-place run's, an output's until it is
// complete): removed at any end of the program (a fatal stop included)
// unless they have taken the place of their targets, so that a failed run
// leaves its input as it was, no partial output and no temporary file.
void DiscardAtExit(const std::string& temp);
// SIGTERM and SIGHUP end the run where it next reads its input (and
// before a temporary file takes its target's place) through exit, so that
// the temporary files go as at any other end: the exit code is 128 + the
// signal's number.  For a program that reads its input from start to end.
void CatchStops();
// A complete temporary file takes the place of target (rename, keeping the
// target's permissions); false when that fails.
bool ReplaceFile(const std::string& temp, const std::string& target);
// Where an output named target is written until it is complete: the
// temporary file "AXAXAX.ZZZ" in target's directory (discarded at any end
// unless CommitOutput has put it in target's place), so that a run that
// stops leaves no partial output under target's name; target itself when
// its name is not one to replace (a device, a pipe, a link).
std::string WorkingName(const std::string& target);
// The complete working file (closed) takes its target's place: true, at
// once when the two are one name; false when the rename fails.
bool CommitOutput(const std::string& working, const std::string& target);

// Leading-digits number: optional blanks and sign, then digits (text that is
// not a number gives 0), into *value.  false, *value 0, when the digits run
// past what an int32_t holds: such a number is refused, never cut to the
// bound or wrapped.
bool LeadNumber(const std::string& text, int32_t* value);

// ---- run log ---------------------------------------------------------------

// The date and time text of now ("Wed Jun 30 21:49:08 1993\n").
std::string DateTimeText();
// Its time-and-year part ("21:49:08 1993\n").
std::string TimeYearText(const std::string& date_time);

// ---- the frame of GRIV, JENK and KRUP ---------------------------------------

struct FrameTexts {
  const char* log_title;     // e.g. "Zamienianie tekstow - WIN "
  const char* screen_title;  // printf format with one %s for the version
  const char* version;
  int log_fatal;             // fatal number when QELD.LOG cannot be opened
};

class Frame {
 public:
  // Starts a run: the log lines, the title, the input name (through
  // QELD.PAR for "*") and the output name ("*": in place).  Both names are
  // completed.  The program writes to a temporary file beside its target
  // (the output, or the input in place), which takes the target's place
  // only when complete.  A log that cannot be opened stops the run with the
  // program's fatal number, one that cannot be written with WriteFailed().
  Frame(const FrameTexts& texts, int argc, char** argv);

  const std::string& input() const { return input_; }
  // Where the program writes: the temporary file (or an output that is a
  // device).
  const std::string& output() const { return output_; }

  // The temporary file (already closed) takes its target's place.  On
  // failure: "\nNie mozna otworzyc zbioru wejsciowego: " (in place) or
  // "... wyjsciowego: " and the name, and fatal 10 or 9; with
  // fatal_on_error false (JENK), the text alone and exit code 1 or 2.
  void FinishOutput(bool fatal_on_error = true);
  // The closing log lines and times; exit code 0 (EndCode).
  [[noreturn]] void End();

 private:
  plat::CheckedFile log_;
  std::string start_;
  std::string input_, output_, target_;
  bool in_place_ = false;
};

// The list file of GRIV and JENK: argument 3, else "PLTEX.CEX"; a name
// without an extension gets extension (".CEX", ".CEZ"); then completed.
std::string ListName(int argc, char** argv, const char* extension);
// One replacement of their lists, "SfromStoS" with any separator character
// S (the line's first): false when the line has fewer than three of them.
bool SplitReplacement(const std::string& line, std::string& from, std::string& to);
// The limits of one replacement of GRIV and JENK: an old text over max_from
// shows "\nza dlugi tekst stary" and stops with fatal 4; a new text over
// max_to, "\nza dlugi tekst nowy" and fatal 5.
void CheckReplacement(const std::string& from, const std::string& to, size_t max_from, size_t max_to);

}  // namespace ptools
